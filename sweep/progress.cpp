/*
 * Turns a sweep's events into progress text that the caller writes. On a terminal, draw repaints
 * one line from the shared counters, at most every 100 ms unless forced; elsewhere only finished
 * returns text.
 */
#include "sweep/progress.hpp"

#include <unistd.h>

namespace canal::sweep {
namespace {

constexpr std::size_t barWidth = 40;
constexpr auto redrawEvery = std::chrono::milliseconds(100);  // a thousand variants a second need no more

}  // namespace

Progress::Progress(std::size_t total, std::size_t done)
    : terminal_(::isatty(STDERR_FILENO) == 1), total_(total), done_(done) {}

std::string Progress::opening() { return terminal_ ? draw(true) : std::string(); }

std::string Progress::finished(const std::string& name, const std::string& ending, bool normal) {
    ++done_;
    notNormal_ += !normal;
    // The last variant forces a redraw, so the time limit cannot drop the full bar.
    if (terminal_) return draw(done_ == total_);
    return std::to_string(done_) + "/" + std::to_string(total_) + " " + name + ": " + ending + "\n";
}

std::string Progress::choosing(int change) {
    // The count is unsigned, so lowering it stops at 0 instead of wrapping.
    choosing_ = change > 0 ? choosing_ + 1 : choosing_ - (choosing_ > 0);
    return terminal_ ? draw(true) : std::string();
}

std::string Progress::draw(bool force) {
    auto now = std::chrono::steady_clock::now();
    if (!force && drawn_ && now - lastDraw_ < redrawEvery) return {};
    lastDraw_ = now;
    drawn_ = true;
    // Rounds down: 3 of 7 gives 120 / 7 = 17 marks and 23 dots. A total of 0 shows a full bar.
    std::size_t filled = total_ == 0 ? barWidth : done_ * barWidth / total_;
    std::string line = "\r[" + std::string(filled, '#') + std::string(barWidth - filled, '.') + "] " +
                       std::to_string(done_) + "/" + std::to_string(total_) + " variants";
    if (notNormal_ > 0) line += ", " + std::to_string(notNormal_) + " not normal";
    if (choosing_ > 0) line += ", " + std::to_string(choosing_) + " choosing the step by trial runs";
    line += "\x1b[K";  // clears what a longer line left
    return line;
}

// Redraws first because the latest change may have been skipped by the time limit.
std::string Progress::closing() { return terminal_ && drawn_ ? draw(true) + "\n" : std::string(); }

}  // namespace canal::sweep
