#pragma once
// Progress of a sweep on standard error: a bar redrawn in place on a
// terminal, otherwise one plain line per finished variant.

#include <chrono>
#include <cstddef>
#include <string>

namespace canal::sweep {

class Progress {
public:
    /// `total` variants, `done` of them finished before this run.
    Progress(std::size_t total, std::size_t done);
    /// A variant has finished with `ending`.
    void finished(const std::string& name, const std::string& ending, bool normal);
    /// Ends the bar's line (nothing on a plain output).
    void close();

private:
    void draw(bool force);
    bool terminal_;
    std::size_t total_, done_, notNormal_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool drawn_ = false;
};

}  // namespace canal::sweep
