/*
 * Moves values between a Case and the key names used for it. Looking up a number by key gives a
 * pointer into the case itself, and putting a swept value in place writes through that pointer, so
 * both go by one list of names. The step is handled apart, since it is not a plain number.
 */
#include "sweep/case_values.hpp"

#include <charconv>
#include <cmath>

namespace canal::sweep {

Number* numberField(Case& c, std::string_view key) {
    if (key == "B") return &c.B;
    if (key == "Z") return &c.Z;
    if (key == "Jf") return &c.Jf;
    if (key == "n") return &c.n;
    if (key == "hn") return &c.hn;
    if (key == "Q0") return &c.Q0;
    if (key == "LT") return &c.LT;
    if (key == "rise") return &c.rise;
    if (key == "peak") return &c.peak;
    if (key == "fall") return &c.fall;
    if (key == "reaches") return &c.reaches;
    if (key == "duration") return &c.duration;
    if (key == "every") return &c.every;
    if (key == "interval") return &c.interval;
    return nullptr;
}

// The lookup only takes addresses, so casting const away here changes nothing, and the result is
// const again.
const Number* numberField(const Case& c, std::string_view key) { return numberField(const_cast<Case&>(c), key); }

// "DTMAX/4" leaves "/4" and then "4", giving divisor 4. On any refusal `divisor` keeps its old
// value.
bool parseRelativeStep(const std::string& text, double& divisor) {
    constexpr std::string_view name = "DTMAX";
    std::string_view rest(text);
    if (rest.substr(0, name.size()) != name) return false;
    rest.remove_prefix(name.size());
    if (rest.empty()) {
        divisor = 1.0;
        return true;
    }
    if (rest.front() != '/') return false;
    rest.remove_prefix(1);
    // from_chars would also take "-4", ".5" or "inf"; asking for a leading digit refuses them.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest.front())))) return false;
    double k = 0.0;
    // The fixed format stops at an exponent, so "DTMAX/1e2" leaves "e2" unread and is refused by
    // the end check.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), k, std::chars_format::fixed);
    if (ec != std::errc() || end != rest.data() + rest.size() || !std::isfinite(k) || k < 1.0) return false;
    divisor = k;
    return true;
}

// Outside the step kind, the rule's key must be one numberField knows, because its pointer is used
// unchecked.
void applySweptValue(Case& c, const KeyRule& rule, const SweptValue& value) {
    if (rule.kind == KeyKind::step) {
        c.step = value.step;
        return;
    }
    *numberField(c, rule.key) = value.number;
    // A swept key may be left out of its table, so the flag that says it was given has to be set
    // here.
    if (rule.key == "reaches") c.reachesGiven = true;
    if (rule.key == "Q0") c.Q0Given = true;
    if (rule.key == "interval") c.intervalGiven = true;
}

const std::string& sweptText(const KeyRule& rule, const SweptValue& value) {
    return rule.kind == KeyKind::step ? value.step.text : value.number.text;
}

}  // namespace canal::sweep
