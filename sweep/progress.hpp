#pragma once
// Progress of a sweep on standard error: a bar redrawn in place on a
// terminal, otherwise one plain line per finished variant. The text is
// made here and written by the caller, outside any lock: a write to a
// standard error nobody reads can block.

#include <chrono>
#include <cstddef>
#include <string>

namespace canal::sweep {

class Progress {
public:
    /// `total` variants, `done` of them finished before this run.
    Progress(std::size_t total, std::size_t done);
    /// What shows before any variant has finished.
    std::string opening();
    /// A variant has finished with `ending`: what to show now (may be nothing).
    std::string finished(const std::string& name, const std::string& ending, bool normal);
    /// A variant starts (`+1`) or ends (`-1`) the trial runs of its "auto"
    /// step: the bar says how many choose theirs (nothing on a plain output,
    /// whose lines are the finished variants).
    std::string choosing(int change);
    /// What ends the bar's line (nothing on a plain output).
    std::string closing();

private:
    std::string draw(bool force);
    bool terminal_;
    std::size_t total_, done_, notNormal_ = 0, choosing_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

}  // namespace canal::sweep
