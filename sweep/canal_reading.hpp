#pragma once
// A case's answers read back by canal's own reader: the values canal will
// take from the answer text canal-sweep writes, question by question, so
// that the checks before a run apply canal's rules to what canal will see.

#include <cstdint>
#include <span>
#include <string>

#include "solver/run_state.hpp"
#include "sweep/case_file.hpp"
#include "textio/read_status.hpp"

namespace canal::sweep {

/// canal's reader on one answer line (textio/answer_text.hpp), one thread at
/// a time: canal's reader has one console input in a process, and the
/// workers of a sweep prepare their variants side by side.
canal::ReadStatus readRealLine(const std::string& line, float& value);
canal::ReadStatus readIntegerLine(const std::string& line, std::int32_t& value);
canal::ReadStatus readIntegersLine(const std::string& line, std::span<std::int32_t> values);

/// The values canal reads from the answers of a case, the time step aside.
struct CanalValues {
    float B = 0.0f, Z = 0.0f, Jf = 0.0f, n = 0.0f, hn = 0.0f, LT = 0.0f;
    float TASC = 0.0f, QMAX = 0.0f, TDEP = 0.0f;
    std::int32_t NDIV = MAXDIV;  // the reaches canal proposes, unless chosen
    float TMAX = 0.0f;
    std::int32_t STATION[3] = {};
    std::int32_t FREQ = 0;
};

/// Reads every answer of `c` but the time step (which may wait for the
/// DTMAX canal shows) and, with an interval, FREQ (which follows from the
/// step: `FREQ` stays 0) with canal's reader. Returns false with the key and
/// the reason at the first answer canal would not take as it is written.
bool readAsCanal(const Case& c, CanalValues& values, std::string& key, std::string& reason);

/// Reads `answer`, the text of the time-step answer, as canal reads it with
/// DTMAX as the value in place ("/" keeps it). False with the reason when
/// canal does not take it as a number.
bool readStepAsCanal(const std::string& answer, float DTMAX, float& DT, std::string& reason);

}  // namespace canal::sweep
