#pragma once
// The files of a sweep: what each variant's folder holds, and the checked
// writes that leave a file complete or absent.

#include <string>
#include <string_view>

namespace canal::sweep {

// In each variant's folder:
inline constexpr std::string_view answersName = "answers.txt";   // the stream given to canal
inline constexpr std::string_view consoleName = "console.txt";   // canal's standard output
inline constexpr std::string_view errorsName = "errors.txt";     // canal's standard error
inline constexpr std::string_view statusName = "status.txt";     // canal's exit status: the variant is finished
inline constexpr std::string_view dialogueLogName = "DIALOG.DAT";  // written by canal itself

// In the sweep's folder:
inline constexpr std::string_view variantsName = "variants.csv";  // the variants and their swept values
inline constexpr std::string_view summaryName = "summary.csv";
inline constexpr std::string_view jobsName = "jobs.txt";
inline constexpr std::string_view slurmName = "slurm.sh";
inline constexpr std::string_view caseCopyName = "case.toml";

/// Whether canal-sweep writes a file of this name in a variant's folder,
/// or writes one of them through it (NAME.part).
bool isRunFileName(std::string_view name);

/// Whether canal-sweep writes a file of this name in the sweep's folder, or
/// writes one of them through it.
bool isSweepFileName(std::string_view name);

/// Writes `content` to `path` through a file beside it that is renamed into
/// place once written and closed. Returns false with "PATH: reason" in
/// `error`; the file is then left as it was.
bool writeFileAside(const std::string& path, std::string_view content, std::string& error);

/// The whole content of a file; false with "PATH: reason" when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content, std::string& error);

/// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, std::string_view bytes);

/// "PATH: reason of errno".
std::string systemError(const std::string& path);

}  // namespace canal::sweep
