#include "sweep/relay.hpp"

#include <cerrno>
#include <string_view>
#include <unistd.h>

#include "common/write_all.hpp"
#include "sweep/messages.hpp"
#include "sweep/run_files.hpp"
#include "sweep/time_step.hpp"

namespace canal::sweep {
namespace {

void giveStep(const std::string& name, VariantRun& r, ShownDTMAX found, double shown) {
    if (found == ShownDTMAX::notYet) return;
    std::string answer, reason;
    double seconds = 0.0;
    if (found == ShownDTMAX::number &&
        relativeStepAnswer(shown, r.divisor, r.parts.interval, r.parts.duration, answer, seconds, reason)) {
        const std::string rest = answer + "\n" + tailAnswers(r.parts, answer);
        if (common::writeAll(r.child.in.get(), rest)) r.answers += rest;
    } else {
        // canal finds the end of its answers at the step question and stops.
        if (found != ShownDTMAX::number) reason = "canal's DTMAX cannot be read";
        reportWarning(name + ": " + reason);
    }
    r.child.in.reset();
}

}  // namespace

bool relayOutput(const std::string& name, VariantRun& r, std::string& error) {
    ShownDTMAXWatch watch;
    bool stepGiven = false;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(r.child.out.get(), block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::string_view bytes(block, static_cast<std::size_t>(got));
        if (!common::writeAll(r.console.get(), bytes)) {
            error = systemError(r.folder.pathOf(consoleName));
            return false;
        }
        if (!stepGiven) {
            double shown = 0.0;
            const ShownDTMAX found = watch.feed(bytes, shown);
            giveStep(name, r, found, shown);
            stepGiven = !r.child.in;
        }
    }
    if (r.child.in) {
        // The output ended before DTMAX showed (a --canal that sends it
        // elsewhere): canal finds the end of its answers at the step question
        // and stops, instead of waiting for them for ever.
        reportWarning(name + ": canal's output ended before it showed DTMAX");
        r.child.in.reset();
    }
    if (!r.console.close()) {
        error = systemError(r.folder.pathOf(consoleName));
        return false;
    }
    return true;
}

}  // namespace canal::sweep
