#pragma once
// The files of a sweep: what each variant's folder holds and what the
// sweep's folder holds, and the writes of a descriptor that may have to
// give up.

#include <string>
#include <string_view>

#include "common/read_all.hpp"
#include "dialogue/input_dialogue.hpp"

namespace canal::sweep {

// In each variant's folder:
inline constexpr std::string_view answersName = "answers.txt";   // the stream given to canal
inline constexpr std::string_view consoleName = "console.txt";   // canal's standard output
inline constexpr std::string_view errorsName = "errors.txt";     // canal's standard error
inline constexpr std::string_view statusName = "status.txt";     // canal's exit status: the variant is finished
inline constexpr std::string_view stepName = "step.txt";         // how an "auto" step was chosen
using canal::dialogueLogName;  // written by canal itself

// In the sweep's folder:
inline constexpr std::string_view variantsName = "variants.csv";  // the variants and their swept values
inline constexpr std::string_view summaryName = "summary.csv";
inline constexpr std::string_view jobsName = "jobs.txt";
inline constexpr std::string_view slurmName = "slurm.sh";
inline constexpr std::string_view caseCopyName = "case.toml";

/// The files of a variant's folder that a run writes or removes (the
/// results file aside), and those of the sweep's folder; each is written
/// through NAME.part.
inline constexpr std::string_view runFileNames[] = {answersName, consoleName, errorsName,
                                                    statusName,  stepName,    dialogueLogName};

/// The folders of the trial runs of an "auto" step: trial-1 to trial-64.
inline constexpr int mostTrialFolders = 64;
std::string trialFolderName(int index);
inline constexpr std::string_view sweepFileNames[] = {variantsName, summaryName, jobsName, slurmName, caseCopyName};

/// The file a file is written through: NAME.part.
std::string asideName(std::string_view name);

/// Whether canal-sweep writes a file of this name in a variant's folder,
/// or writes one of them through it (NAME.part), or makes a trial folder of it.
bool isRunFileName(std::string_view name);

/// Whether canal-sweep writes a file of this name in the sweep's folder, or
/// writes one of them through it.
bool isSweepFileName(std::string_view name);

// Reading a descriptor or one of the user's files to its end.
using common::readAll;
using common::readWholeFile;

/// Writes `bytes` to `fd` (a terminal or a pipe that may be full) as far as
/// it takes them: it gives up when `stop` (a descriptor, or -1) becomes
/// readable while the write would wait, or when `timeoutMs` (unless
/// negative) passes without room. False when it gave up or failed.
bool writeUnlessStopped(int fd, std::string_view bytes, int stop, int timeoutMs);

/// "PATH: reason of errno".
std::string systemError(const std::string& path);

}  // namespace canal::sweep
