#pragma once
// The time step of a run: canal's largest admissible step DTMAX, computed
// by canal's own code on the values canal reads from the case's answers, and
// the answer that gives a fraction of the DTMAX canal shows.

#include <cstdint>
#include <string>
#include <string_view>

#include "sweep/case_file.hpp"

namespace canal::sweep {

enum class ShownDTMAX { notYet, number, unreadable };

/// DTMAX (s) of the channel and grid of `c`, as canal computes it from the
/// values its reader takes from the answers. Not a number when canal would
/// not read those answers or its own computation fails on them.
float estimateDTMAX(const Case& c);

/// The DTMAX canal shows in its time-step message for `DTMAX`, read back
/// from canal's own edit of the field (unreadable: asterisks).
ShownDTMAX shownDTMAX(float DTMAX, double& shown);

/// Reads the DTMAX that canal's time-step message shows ("... DTMAX= DX /
/// (ABS(Uo) + Co) : " and a field of 8 characters with 3 decimals) from
/// `console`. Returns false while the message has not been seen whole, or
/// when its field is not a number (asterisks): `shown` then says which.
ShownDTMAX findShownDTMAX(std::string_view console, double& shown);

/// The answer to canal's step question for DTMAX / `divisor`, given the
/// DTMAX canal shows (rounded to 3 decimals, so the true one may lie up to
/// 0.0005 s below). For the whole DTMAX it is "/", which keeps canal's own
/// value; otherwise a decimal that stays below every DTMAX that shows so.
/// Returns false, with the reason, when no such decimal above 0 exists.
/// findShownDTMAX on an output read piece by piece: only the end of what
/// was fed that may hold the start of the message is kept, so that an
/// output of any length is searched once, in little memory.
class ShownDTMAXWatch {
public:
    /// Feeds the next `piece` of the output; the result of findShownDTMAX
    /// on all fed so far.
    ShownDTMAX feed(std::string_view piece, double& shown);

private:
    std::string kept_;
};

/// With `interval` above 0 (rows every so many seconds), that step is
/// lowered as lowerToInterval lowers it for a run of `duration` seconds.
bool relativeStepAnswer(double shown, double divisor, double interval, double duration, std::string& answer,
                        double& seconds, std::string& reason);

/// The step `seconds` it would have been, lowered to interval / k for the
/// smallest whole k that keeps it at or below, so that the rows fall on the
/// multiples of `interval`: the answer (a decimal that reads back as
/// interval / k) and its value. canal's clock adds the step in single
/// precision and takes a row's step number from the sum: where a k misses
/// rows of a run of `duration` s that way, the next k that does not (among
/// a few) is taken.
void lowerToInterval(double interval, double seconds, double duration, std::string& answer, double& lowered);

/// Whether canal, marching with the step `DT` to `TMAX`, writes its rows at
/// the steps that are multiples of `FREQ` and at no others.
bool rowsOnMultiples(float DT, std::int32_t FREQ, float TMAX);

/// Whether the step `seconds` given in the case divides `interval` (to
/// canal's single precision): FREQ in `k`. Otherwise the reason names the
/// two nearest steps that do, or says that the interval is below the step.
bool stepDividesInterval(double interval, double seconds, std::int64_t& k, std::string& reason);

}  // namespace canal::sweep
