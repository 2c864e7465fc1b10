#include "sweep/normal_depth.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "dialogue/acceptance.hpp"
#include "sweep/canal_reading.hpp"
#include "textio/fields.hpp"

namespace canal::sweep {
namespace {

// canal's discharge at the depth of bit pattern `bits`; infinite where its
// computation fails (at depths so large that it overflows).
double dischargeAt(float B, float Z, float Jf, float n, std::uint32_t bits) {
    const UniformFlowData data = deriveUniformFlow(B, Z, Jf, n, std::bit_cast<float>(bits));
    return data.failed ? HUGE_VAL : double{data.flow.Qo};
}

bool readsBackAs(const std::string& text, float value) {
    float read = 0.0f;
    return readRealLine(text + "\n", read) == readSucceeded &&
           std::bit_cast<std::uint32_t>(read) == std::bit_cast<std::uint32_t>(value);
}

// B, Z, Jf and n as canal reads the answers canal-sweep writes for them.
bool readChannel(const Case& c, float& B, float& Z, float& Jf, float& n) {
    for (auto [number, value] : {std::pair{&c.B, &B}, std::pair{&c.Z, &Z}, std::pair{&c.Jf, &Jf}, std::pair{&c.n, &n}})
        if (readRealLine(number->text + "\n", *value) != readSucceeded) return false;
    return true;
}

}  // namespace

NormalDepth normalDepthFor(float B, float Z, float Jf, float n, double Q0) {
    NormalDepth depth;
    if (!(Q0 > 0.0) || !std::isfinite(Q0)) {
        depth.reason = "must be above 0";
        return depth;
    }
    // The positive single-precision depths in the order of their bit
    // patterns, along which the discharge grows: the first depth whose
    // discharge reaches Q0, then the nearest of it and its neighbours (the
    // stored discharge may step back by a unit in its last place).
    constexpr std::uint32_t smallest = 1, largest = 0x7f7fffff;
    std::uint32_t low = smallest, high = largest;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (dischargeAt(B, Z, Jf, n, middle) >= Q0) high = middle;
        else low = middle + 1;
    }
    constexpr std::uint32_t around = 4;
    double nearest = HUGE_VAL;
    for (std::uint32_t bits = low > smallest + around ? low - around : smallest;
         bits <= low + around && bits <= largest; ++bits) {
        const double Qo = dischargeAt(B, Z, Jf, n, bits);
        if (!std::isfinite(Qo) || !(Qo > 0.0) || !(std::fabs(Qo - Q0) < nearest)) continue;
        nearest = std::fabs(Qo - Q0);
        depth.found = true;
        depth.hn = std::bit_cast<float>(bits);
        depth.Qo = static_cast<float>(Qo);
    }
    if (!depth.found)
        depth.reason = "no normal depth gives a discharge above 0 in this channel (canal's uniform flow at every depth is 0 or fails)";
    return depth;
}

std::string depthAnswer(float hn) {
    char text[128];
    auto shortest = std::to_chars(text, text + sizeof text, hn, std::chars_format::fixed);
    if (shortest.ec == std::errc()) {
        std::string answer(text, shortest.ptr);
        if (readsBackAs(answer, hn)) return answer;
    }
    return numberText(double{hn}, false);
}

void resolveNormalDepth(Case& c) {
    if (!c.Q0Given) return;
    c.hn = Number{};
    c.Q0Refusal.clear();
    float B = 0.0f, Z = 0.0f, Jf = 0.0f, n = 0.0f;
    if (!readChannel(c, B, Z, Jf, n)) {
        c.Q0Refusal = "the channel's data are not numbers canal reads";
        return;
    }
    const NormalDepth depth = normalDepthFor(B, Z, Jf, n, c.Q0.value);
    if (!depth.found) {
        c.Q0Refusal = depth.reason;
        return;
    }
    c.hn.text = depthAnswer(depth.hn);
    c.hn.value = double{depth.hn};
    if (!readsBackAs(c.hn.text, depth.hn)) {
        c.hn = Number{};
        c.Q0Refusal = "no answer text found that canal reads back as the depth found";
    }
}

std::string baseFlowWarning(const Case& c) {
    if (!c.Q0Given || !c.Q0Refusal.empty() || c.hn.text.empty()) return {};
    float B = 0.0f, Z = 0.0f, Jf = 0.0f, n = 0.0f;
    if (!readChannel(c, B, Z, Jf, n)) return {};
    const UniformFlowData data = deriveUniformFlow(B, Z, Jf, n, static_cast<float>(c.hn.value));
    if (data.failed) return {};
    // The discharge with its three decimals as canal edits it, in a field
    // wide enough for any base flow, against Q0 rounded to three decimals.
    std::string shown(editFixed(data.flow.Qo, EditedField::capacity, 3).view());
    shown.erase(0, shown.find_first_not_of(' '));
    if (shown.front() == '.') shown.insert(0, "0");
    const double wanted = std::round(c.Q0.value * 1000.0) / 1000.0;
    if (std::strtod(shown.c_str(), nullptr) == wanted) return {};
    return "Q0 = " + c.Q0.text + " m3/s: the nearest canal can take is " + shown +
           " m3/s (the normal depth in single precision)";
}

}  // namespace canal::sweep
