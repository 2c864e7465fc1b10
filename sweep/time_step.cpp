#include "sweep/time_step.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dialogue/acceptance.hpp"
#include "solver/clock.hpp"
#include "sweep/canal_reading.hpp"
#include "textio/fields.hpp"

namespace canal::sweep {
namespace {

// The end of the time-step message that shows DTMAX, and the field after it.
constexpr std::string_view dtmaxLabel = "DTMAX= DX / (ABS(Uo) + Co) : ";
constexpr std::size_t dtmaxWidth = static_cast<std::size_t>(shownDTMAXWidth);

// A step of a message, to six significant digits: given back as it is
// written, it divides the interval to canal's precision.
std::string stepText(double value) {
    const int magnitude = static_cast<int>(std::floor(std::log10(value)));
    const int decimals = std::max(0, 5 - magnitude);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string t = text;
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    return t;
}

// DTMAX / divisor as an answer, below every DTMAX that shows as `shown`.
bool shareOfShown(double shown, double divisor, std::string& answer, double& seconds, std::string& reason);

}  // namespace

float estimateDTMAX(const Case& c) {
    CanalValues v;
    std::string key, reason;
    if (!readAsCanal(c, v, key, reason)) return std::numeric_limits<float>::quiet_NaN();
    const TimeStepData data = deriveTimeStepData(v.B, v.Z, v.Jf, v.n, v.hn, v.LT, v.NDIV);
    return data.failed ? std::numeric_limits<float>::quiet_NaN() : data.DTMAX;
}

ShownDTMAX shownDTMAX(float DTMAX, double& shown) {
    const EditedField field = editFixed(DTMAX, shownDTMAXWidth, shownDTMAXDecimals);
    return findShownDTMAX(std::string(dtmaxLabel) + std::string(field.view()), shown);
}

ShownDTMAX findShownDTMAX(std::string_view console, double& shown) {
    std::size_t at = console.find(dtmaxLabel);
    if (at == std::string_view::npos || console.size() < at + dtmaxLabel.size() + dtmaxWidth)
        return ShownDTMAX::notYet;
    std::string_view field = console.substr(at + dtmaxLabel.size(), dtmaxWidth);
    std::size_t first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return ShownDTMAX::unreadable;
    std::string text(field.substr(first));
    if (text[0] == '.') text.insert(0, "0");
    if (text.size() > 1 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), shown, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return ShownDTMAX::unreadable;
    return ShownDTMAX::number;
}

ShownDTMAX ShownDTMAXWatch::feed(std::string_view piece, double& shown) {
    kept_.append(piece);
    const ShownDTMAX found = findShownDTMAX(kept_, shown);
    // A message not seen whole starts in the last bytes: all but its last.
    constexpr std::size_t mayHoldAStart = dtmaxLabel.size() + dtmaxWidth - 1;
    if (found == ShownDTMAX::notYet && kept_.size() > mayHoldAStart) kept_.erase(0, kept_.size() - mayHoldAStart);
    return found;
}

bool relativeStepAnswer(double shown, double divisor, double interval, double duration, std::string& answer,
                        double& seconds, std::string& reason) {
    if (!shareOfShown(shown, divisor, answer, seconds, reason)) return false;
    if (!(interval > 0.0)) return true;
    // "/" keeps canal's own DTMAX, which may lie up to half a unit of the
    // shown decimal below it: a step in seconds stays below that.
    if (answer == "/") seconds = (shown - 0.0005) * (1.0 - 1e-6);
    lowerToInterval(interval, seconds, duration, answer, seconds);
    return true;
}

void lowerToInterval(double interval, double seconds, double duration, std::string& answer, double& lowered) {
    double k = std::ceil(interval / seconds);
    if (k < 1.0) k = 1.0;
    // The quotient's rounding may leave interval / k a hair above the step.
    while (interval / k > seconds) k += 1.0;
    const float TMAX = static_cast<float>(duration);
    constexpr int candidates = 16;
    for (int i = 0; i < candidates && k + i <= double{INT32_MAX}; ++i) {
        const std::string text = numberText(interval / (k + i), false);
        float DT = 0.0f;
        std::string ignored;
        if (readStepAsCanal(text, 0.0f, DT, ignored) && DT > 0.0f &&
            rowsOnMultiples(DT, static_cast<std::int32_t>(k + i), TMAX)) {
            k += i;
            break;
        }
    }
    lowered = interval / k;
    answer = numberText(lowered, false);
}

bool rowsOnMultiples(float DT, std::int32_t FREQ, float TMAX) {
    // canal's own clock; on a clock that stands still canal stops, with no
    // row after it.
    float T = 0.0f;
    for (std::int64_t n = 0;; ++n) {
        if ((rowStepNumber(T, DT) % FREQ == 0) != (n % FREQ == 0)) return false;
        if (stepClock(T, DT, TMAX) != ClockStep::advanced) return true;
    }
}

bool stepDividesInterval(double interval, double seconds, std::int64_t& k, std::string& reason) {
    if (interval < seconds) {
        reason = "the interval " + numberText(interval, false) + " s is below the step " + numberText(seconds, false) +
                 " s: a row needs at least one step";
        return false;
    }
    const double quotient = interval / seconds;
    const double whole = std::round(quotient);
    // canal holds the step in single precision: a step given to its
    // precision divides the interval.
    constexpr double precision = 1e-6;
    if (std::fabs(whole * seconds - interval) <= precision * interval && whole <= double{INT32_MAX}) {
        k = static_cast<std::int64_t>(whole);
        return true;
    }
    const double below = std::floor(quotient);
    reason = "the step " + numberText(seconds, false) + " s does not divide the interval " +
             numberText(interval, false) + " s: the nearest steps that do are " +
             stepText(interval / (below + 1.0)) + " s and " + stepText(interval / below) + " s";
    return false;
}

namespace {

bool shareOfShown(double shown, double divisor, std::string& answer, double& seconds, std::string& reason) {
    if (!(shown > 0.0)) {
        reason = "canal shows DTMAX as " + std::to_string(shown) + " s: no step is admissible";
        return false;
    }
    if (divisor == 1.0) {
        answer = "/";  // leaves canal's own DTMAX in place, to the last bit
        seconds = shown;
        return true;
    }
    // The true DTMAX is at least the shown one less half a unit of its last
    // decimal; stay below that, float rounding of the answer included.
    const double lowest = shown - 0.0005;
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", shown / divisor);
    std::string t = text;
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    double value = 0.0;
    std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::fixed);
    if (!(value > 0.0) || value * (1.0 + 1e-6) > lowest) {
        char shownText[32];
        std::snprintf(shownText, sizeof shownText, "%.3f", shown);
        reason = std::string("canal shows DTMAX as ") + shownText +
                 " s, too coarse to take a fraction of it safely: give the step in seconds";
        return false;
    }
    answer = t;
    seconds = value;
    return true;
}

}  // namespace

}  // namespace canal::sweep
