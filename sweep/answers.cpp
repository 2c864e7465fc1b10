#include "sweep/answers.hpp"

namespace canal::sweep {

AnswerParts answerParts(const Case& c) {
    AnswerParts parts;
    std::string& h = parts.head;
    for (const Number* v : {&c.B, &c.Z, &c.Jf, &c.n, &c.hn, &c.LT, &c.rise, &c.peak, &c.fall}) h += v->text + "\n";
    h += c.reachesGiven ? "N\n" + c.reaches.text + "\n" : std::string("\n");

    std::string& t = parts.tail;
    t += c.duration.text + "\n";
    t += c.stations[0].text + " " + c.stations[1].text + " " + c.stations[2].text + "\n";
    t += c.every.text + "\n";
    t += c.results + "\n";
    t += "\n";
    return parts;
}

std::string joinAnswers(const AnswerParts& parts, const std::string& step) {
    return parts.head + step + "\n" + parts.tail;
}

}  // namespace canal::sweep
