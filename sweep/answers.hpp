#pragma once
// The answer stream of a case: one line per answer of canal's dialogue, in
// the order of its questions.

#include <string>

#include "sweep/case_file.hpp"

namespace canal::sweep {

/// The answers split around the time step, which may only be known once
/// canal has shown DTMAX: `head` runs from B to the space-step answer,
/// `tail` from the duration to the end.
struct AnswerParts {
    std::string head;
    std::string tail;     // FREQ given as every
    bool byInterval = false;  // rows every `interval` seconds, FREQ from the step
    double interval = 0;
    std::string intervalText;
    double duration = 0;  // TMAX, s
    std::string beforeEvery, afterEvery;  // the tail around FREQ's line
};

/// The answers of `c`. The space step is an empty line (accept the 100
/// reaches proposed) or "N" and the number of reaches; the stream ends with
/// an empty line, which an error stop waits for.
AnswerParts answerParts(const Case& c);

/// The answers after the step `step`: with an interval, FREQ is
/// interval / step, said after a slash (where canal's reader ends an answer):
/// "24 / FREQ = 60 s / 2.5 s".
std::string tailAnswers(const AnswerParts& parts, const std::string& step);

/// The whole stream, with `step` as the answer to the time-step question.
std::string joinAnswers(const AnswerParts& parts, const std::string& step);

}  // namespace canal::sweep
