#pragma once
// Output channels: the console and the two files (dialogue log, results file).
// Only textio/ touches file descriptors; everything above speaks in records.

#include <cstdint>

#include "textio/platform.hpp"

namespace canal {

inline constexpr char lineEnd[] = "\r\n";  // CR LF on every channel, untranslated
inline constexpr int blockSize = 1024;     // file output block
inline constexpr int maxNameLength = 259;
inline constexpr int maxRecordLength = 512;  // longest record a layout may produce

enum class ChannelKind : std::uint8_t { Console, File };

struct OutputChannel {
    ChannelKind kind = ChannelKind::File;
    int fd = -1;        // descriptor the bytes go to
    bool isOpen = false;

    // Console state (the console channel alone). `interactive`: standard input
    // and standard output are both terminals, decided once at start-up. The
    // console writes the line end before a record, so it must know whether a
    // line is open on the screen (`lineOpen`) and whether the last record was a
    // prompt record that no answer has followed yet (`continuing`).
    bool interactive = false;
    bool lineOpen = false;
    bool continuing = false;

    // File state.
    char name[maxNameLength + 1] = {};  // name as opened, for failure reports
    bool ownsDescriptor = false;        // false for devices connected to stdout/stderr
    bool cutAtFirstWrite = false;       // an existing file loses its content at the first block
    bool writingBegun = false;
    platform::FileIdentity identity;    // of the open file, for the same-file test
    bool hasIdentity = false;           // a regular file opened by name (not a device)
    // Read by the interrupt handlers: fill drops to 0 before blockStart moves on.
    int fill = 0;                       // bytes held in block
    std::int64_t blockStart = 0;        // file offset where block[0] goes
    std::int64_t recordsEnd = 0;        // file offset after the last line end written
    char block[blockSize];
};

/// Most channels open at once: the console is not counted; a run opens two.
inline constexpr int maxOpenChannels = 8;

/// Writes all n bytes to fd, retrying after interruptions. Returns 0, or the
/// refusal. Async-signal-safe.
int writeFully(int fd, const char* bytes, int n);

/// Appends n bytes to a file channel's block, writing the block each time it
/// is full. Returns 0, or the refusal of the cut before the first block or of
/// a block write; after a refusal the rest of the bytes is not taken.
[[nodiscard]] platform::Error appendToBlock(OutputChannel& file, const char* bytes, int n);

/// Writes the filled part of the block and empties it, whether the file takes
/// it or not. Returns 0, or the refusal.
[[nodiscard]] platform::Error flushBlock(OutputChannel& file);

/// Adds an open file channel at the end of the channel table. Returns false
/// when the table is full.
bool addToChannelTable(OutputChannel& file);

/// Number of file channels opened so far; the table keeps them in opening order.
int channelTableSize();

/// The file channel opened in position i (0-based) of the table.
OutputChannel& channelTableEntry(int i);

}  // namespace canal
