#pragma once
// The time step of a run: canal's largest admissible step DTMAX, computed
// by canal's own code on the values canal reads from the case's answers, and
// the answer that gives a fraction of the DTMAX canal shows.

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

bool relativeStepAnswer(double shown, double divisor, std::string& answer, double& seconds, std::string& reason);

}  // namespace canal::sweep
