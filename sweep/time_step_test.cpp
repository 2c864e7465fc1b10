// The time step: canal's DTMAX as estimated before a run, and the answers
// that give a share of the DTMAX canal shows.

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <gtest/gtest.h>

#include "sweep/answers.hpp"
#include "sweep/test_sweep.hpp"
#include "sweep/time_step.hpp"
#include "sweep/validate.hpp"

namespace canal::sweep {
namespace {

using namespace test;

Number number(double v) { return {v, numberText(v, v == std::floor(v))}; }

Case channel(double B, double Z, double Jf, double n, double hn, double LT, int reaches) {
    Case c;
    c.B = number(B);
    c.Z = number(Z);
    c.Jf = number(Jf);
    c.n = number(n);
    c.hn = number(hn);
    c.LT = number(LT);
    c.rise = number(60);
    c.peak = number(2 * hn + 5);
    c.fall = number(120);
    c.reachesGiven = true;
    c.reaches = number(reaches);
    c.duration = number(50);
    c.stations = {number(1), number(2), number(reaches + 1)};
    c.every = number(1);
    c.results = "r.txt";
    return c;
}

// How often canal has shown its time-step message: once when the step is
// accepted at the first answer.
std::size_t timeStepMessages(const std::string& console) {
    std::size_t count = 0;
    for (std::size_t at = console.find("PASSO DE TEMPO, DT"); at != std::string::npos;
         at = console.find("PASSO DE TEMPO, DT", at + 1))
        ++count;
    return count;
}

// The two worked cases of the section hydraulics: DTMAX shows as 2.588 with
// DX = 10 (LT 100 in 10 reaches) and 18.556 with DX = 100.
TEST(SweepTimeStep, EstimateShowsAsCanalShowsIt) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", estimateDTMAX(channel(2, 1, 0.001, 0.02, 1, 100, 10)));
    EXPECT_STREQ(text, "2.588");
    std::snprintf(text, sizeof text, "%.3f", estimateDTMAX(channel(5, 0, 0.0005, 0.025, 2, 1000, 10)));
    EXPECT_STREQ(text, "18.556");
}

// The estimate agrees with canal to the last bit: the step equal to it is
// accepted at once, the one a unit in the last place above is asked again,
// and the checks before a run say the same.
TEST(SweepTimeStep, EstimateIsCanalsLimitToTheBit) {
    const Case channels[] = {channel(3, 1.5, 0.0008, 0.025, 1.2, 2000, 20), channel(5, 0, 0.0005, 0.025, 2, 1000, 10),
                             channel(0, 2, 0.002, 0.03, 0.8, 500, 100), channel(2, 1, 0, 0.02, 1, 100, 3)};
    for (Case c : channels) {
        const float DTMAX = estimateDTMAX(c);
        for (float step : {DTMAX, std::nextafter(DTMAX, 1e9f)}) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", step);
            c.step.seconds = {step, text};
            c.step.text = text;
            std::string key, reason;
            const bool admitted = checkCase(c, key, reason);
            EXPECT_EQ(admitted, step == DTMAX) << text << " " << key << ": " << reason;
            TempDir dir;
            auto run = runExecutable({CANAL_EXE}, joinAnswers(answerParts(c), text), dir.path());
            if (step == DTMAX) {
                EXPECT_EQ(timeStepMessages(run.out), 1u) << text;
            } else {
                EXPECT_GE(timeStepMessages(run.out), 2u) << text;
            }
        }
    }
}

TEST(SweepTimeStep, ShownDTMAXIsReadFromTheMessage) {
    double shown = 0.0;
    const std::string message = " O VALOR MAXIMO DE DT EH DADO POR: DTMAX= DX / (ABS(Uo) + Co) : ";
    EXPECT_EQ(findShownDTMAX(message + "  18.5", shown), ShownDTMAX::notYet);
    EXPECT_EQ(findShownDTMAX(message + "  18.556 s", shown), ShownDTMAX::number);
    EXPECT_EQ(shown, 18.556);
    EXPECT_EQ(findShownDTMAX(message + "    .250 s", shown), ShownDTMAX::number);
    EXPECT_EQ(shown, 0.25);
    EXPECT_EQ(findShownDTMAX(message + "******** s", shown), ShownDTMAX::unreadable);
}

// Read piece by piece, the message is found wherever the pieces cut it,
// after any amount of output before it, and found once it is whole: not
// before, not later.
TEST(SweepTimeStep, ShownDTMAXIsFoundAcrossPiecesAtAnyCut) {
    const std::string before(70000, 'x');
    const std::string message = "\r\n DTMAX= DX / (ABS(Uo) + Co) :   18.556 s\r\n";
    const std::size_t whole = before.size() + message.find(" s\r\n", 5);  // the end of the field
    const std::string output = before + message;
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{36}, std::size_t{37}, std::size_t{4096}}) {
        for (std::size_t first = whole - 45; first <= whole + 1; ++first) {
            ShownDTMAXWatch watch;
            double shown = 0.0;
            ShownDTMAX found = watch.feed(std::string_view(output).substr(0, first), shown);
            std::size_t fed = first;
            while (found == ShownDTMAX::notYet && fed < output.size()) {
                found = watch.feed(std::string_view(output).substr(fed, piece), shown);
                fed = std::min(output.size(), fed + piece);
            }
            ASSERT_EQ(found, ShownDTMAX::number) << piece << " " << first;
            EXPECT_EQ(shown, 18.556) << piece << " " << first;
            EXPECT_GE(fed, whole) << piece << " " << first;
            EXPECT_LT(fed, std::max(whole, first) + piece) << piece << " " << first;
        }
    }
}

// The whole DTMAX is answered with a slash, which keeps canal's own value;
// a share is a decimal below every DTMAX that shows as that value; a DTMAX
// that shows too coarsely for a share gives none.
TEST(SweepTimeStep, RelativeAnswers) {
    std::string answer, reason;
    double seconds = 0.0;
    ASSERT_TRUE(relativeStepAnswer(18.556, 1, 0.0, 0.0, answer, seconds, reason));
    EXPECT_EQ(answer, "/");
    ASSERT_TRUE(relativeStepAnswer(18.556, 4, 0.0, 0.0, answer, seconds, reason));
    EXPECT_EQ(answer, "4.639");
    ASSERT_TRUE(relativeStepAnswer(1.0, 3, 0.0, 0.0, answer, seconds, reason));
    EXPECT_EQ(answer, "0.333333333");
    ASSERT_TRUE(relativeStepAnswer(0.002, 2, 0.0, 0.0, answer, seconds, reason));
    EXPECT_EQ(answer, "0.001");
    // 0.001 shows every DTMAX from 0.0005 on: half of it may lie above.
    EXPECT_FALSE(relativeStepAnswer(0.001, 2, 0.0, 0.0, answer, seconds, reason));
    EXPECT_NE(reason.find("too coarse"), std::string::npos);
    EXPECT_FALSE(relativeStepAnswer(0.0, 4, 0.0, 0.0, answer, seconds, reason));
}

}  // namespace
}  // namespace canal::sweep
