#pragma once
// Test support: a platform whose disk is in memory and whose every call can
// be refused. Tests link canal_textio_faked, where it stands in for the
// system's platform file, so that the layer above runs unchanged and meets
// the refusal a test chooses: the Nth write, read, cut, close, creation or
// opening of a named file, with a refusal of POSIX or of Windows, mapped by
// that system's table. Standard output and error go to the process's own;
// standard input is a text the test gives. One thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/platform.hpp"

namespace canal::test::fake {

enum class Call : std::uint8_t { write, read, cut, close, create, open };
enum class System : std::uint8_t { posix, windows };

/// Names of the standard streams for refuse().
inline constexpr std::string_view standardInputName = "<standard input>";
inline constexpr std::string_view standardOutputName = "<standard output>";
inline constexpr std::string_view standardErrorName = "<standard error>";

/// From now on the refusals, the platform's own (a file that exists, one that
/// does not) and those given to refuse(), are those of `system`. POSIX at start.
void useRefusalsOf(System system);

/// The nth call (1: the next one) of `call` on the file `name`, as it was
/// created or opened, is refused with `refusal`: nothing of it reaches the file.
void refuse(Call call, std::string_view name, int nth, platform::Error refusal);

/// Puts a file on the disk, or replaces it.
void putFile(std::string_view name, std::string_view bytes);

/// What the file holds on the disk; empty when there is none.
std::string contents(std::string_view name);

/// Whether the file exists on the disk.
bool exists(std::string_view name);

/// The bytes standard input delivers from now on, until it ends.
void setInput(std::string_view bytes);

/// Runs `report` with the exit status just before the process ends, so that
/// a test in a child can tell what the disk holds.
void atProcessEnd(void (*report)(int status));

}  // namespace canal::test::fake
