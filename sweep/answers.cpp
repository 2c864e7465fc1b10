/*
 * Lays a case out as the text canal reads, split where the time step goes. answerParts writes what
 * is known beforehand, and joinAnswers puts head, step and tail together once the step is known.
 * When the case gives its rows by interval, tailAnswers works out the FREQ line from the step.
 */
#include "sweep/answers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "sweep/time_step.hpp"

namespace canal::sweep {

AnswerParts answerParts(const Case& c) {
    AnswerParts parts;
    std::string& h = parts.head;
    for (const Number* v : {&c.B, &c.Z, &c.Jf, &c.n, &c.hn, &c.LT, &c.rise, &c.peak, &c.fall}) h += v->text + "\n";
    h += c.reachesGiven ? "N\n" + c.reaches.text + "\n" : std::string("\n");

    std::string& t = parts.tail;
    t += c.duration.text + "\n";
    t += c.stations[0].text + " " + c.stations[1].text + " " + c.stations[2].text + "\n";
    parts.beforeEvery = t;
    parts.afterEvery = c.results + "\n\n";
    if (c.intervalGiven) {
        parts.byInterval = true;
        parts.interval = c.interval.value;
        parts.intervalText = c.interval.text;
        parts.duration = c.duration.value;
        // FREQ's line needs the step, so the tail stays empty here and tailAnswers builds it from
        // beforeEvery and afterEvery.
        t.clear();
    } else {
        t += c.every.text + "\n" + parts.afterEvery;
    }
    return parts;
}

std::string tailAnswers(const AnswerParts& parts, const std::string& step) {
    if (!parts.byInterval) return parts.tail;
    double seconds = 0.0;
    std::from_chars(step.data(), step.data() + step.size(), seconds, std::chars_format::fixed);
    // An interval of 60 s at step 2.5 gives k = 24. A step that is not positive gives 1, and the
    // rounded quotient is kept from falling below 1.
    std::int64_t k = 0;
    std::string ignored;
    // A step that does not divide the interval is refused before any run;
    // the nearest FREQ stands in for it here.
    if (!(seconds > 0.0) || !(parts.interval > 0.0) || !stepDividesInterval(parts.interval, seconds, k, ignored))
        k = seconds > 0.0 ? std::max<std::int64_t>(1, std::llround(parts.interval / seconds)) : 1;
    return parts.beforeEvery + std::to_string(k) + " / FREQ = " + parts.intervalText + " s / " + step + " s\n" +
           parts.afterEvery;
}

std::string joinAnswers(const AnswerParts& parts, const std::string& step) {
    return parts.head + step + "\n" + tailAnswers(parts, step);
}

}  // namespace canal::sweep
