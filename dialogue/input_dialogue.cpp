#include "dialogue/input_dialogue.hpp"

#include <initializer_list>

#include "dialogue/acceptance.hpp"
#include "dialogue/catalogue.hpp"
#include "solver/section.hpp"
#include "textio/failure.hpp"
#include "textio/fpmath.hpp"
#include "textio/files.hpp"
#include "textio/reader.hpp"
#include "textio/records.hpp"

namespace canal {
namespace {

// The dialogue log belongs to the dialogue alone.
OutputChannel dialogueLog;

// Every message goes to the console first, then identically to the log.
void show(RecordLayout message, std::initializer_list<FieldValue> values = {}) {
    std::span<const FieldValue> fields(values.begin(), values.size());
    writeRecords(consoleChannel(), message, fields);
    writeRecords(dialogueLog, message, fields);
}

// A failed read asks again, but input that has run out would be asked forever:
// end of input ends the run.
bool readFailed(ReadStatus status) {
    if (status == endOfInput) reportReadFailure(F::endOfInput);
    return status != readSucceeded;
}

// Asks with the question, again and again until the answer reads.
void ask(RecordLayout question, float& field) {
    do show(question);
    while (readFailed(readReal(field)));
}

void ask(RecordLayout question, std::int32_t& field) {
    do show(question);
    while (readFailed(readInteger(field)));
}

}  // namespace

void runInputDialogue(RunState& state, OutputChannel& results) {
    namespace msg = catalogue;

    openOrCreate(dialogueLog, dialogueLogName);
    for (int i = 0; i < 2; ++i) {
        writeFreeForm(consoleChannel());
        writeFreeForm(dialogueLog);
    }
    show(msg::title);
    show(msg::channel);

    ask(msg::questionB, state.B);
    ask(msg::questionZ, state.Z);
    ask(msg::questionJf, state.Jf);
    ask(msg::questionN, state.n);
    ask(msg::questionHn, state.hn);
    ask(msg::questionLT, state.LT);

    const UniformFlow uniform = computeUniformFlow(state.B, state.Z, state.Jf, state.n, state.hn);
    state.Uo = uniform.Uo;
    state.Qo = uniform.Qo;
    show(msg::discharge, {value(state.Qo)});

    show(msg::hydrograph);
    ask(msg::questionTASC, state.TASC);
    ask(msg::questionQMAX, state.QMAX);
    ask(msg::questionTDEP, state.TDEP);

    const float TEND = hydrographEnd<double>(state.TASC, state.TDEP);
    checkFloatingPoint(TEND, [&] { hydrographEnd<Checked>(state.TASC, state.TDEP); });
    show(msg::hydrographEnd, {value(TEND)});

    // The space step: MAXDIV reaches unless the user chooses the number.
    state.NDIV = MAXDIV;
    state.NN = NNMAX;
    state.DX = spaceStep(state.LT, MAXDIV);
    for (;;) {
        show(msg::spaceStep, {value(state.LT), value(MAXDIV), value(state.DX)});
        char answer[1];
        readText(answer);
        if (!choosesReaches(answer[0])) break;
        ask(msg::questionNDIV, state.NDIV);
        if (!acceptsReaches(state.NDIV)) continue;
        state.DX = spaceStep(state.LT, state.NDIV);
        state.NN = nodesOf(state.NDIV);
        show(msg::spaceStepResult, {value(state.DX), value(state.NN)});
        break;
    }

    const TimeStepLimit limit =
        computeTimeStepLimit(state.B, state.Z, state.hn, g, state.Uo, state.DX);
    state.Co = limit.Co;
    const float DTMAX = limit.DTMAX;
    state.DT = DTMAX;
    do {
        show(msg::timeStep, {value(state.Qo), value(state.Uo), value(state.Co), value(DTMAX)});
        ask(msg::questionDT, state.DT);
    } while (!acceptsTimeStep(state.DT, DTMAX));

    do ask(msg::questionTMAX, state.TMAX);
    while (!acceptsDuration(state.TMAX, state.DT));

    for (;;) {
        show(msg::stations, {value(state.NN)});
        if (readFailed(readIntegers(state.STATION))) continue;
        if (acceptsStation(state.STATION[0], state.NN) && acceptsStation(state.STATION[1], state.NN) &&
            acceptsStation(state.STATION[2], state.NN)) break;
    }

    do ask(msg::questionFREQ, state.FREQ);
    while (!acceptsFrequency(state.FREQ, state.TMAX, state.DT));

    // Any failure to create the file, an existing one included, asks for another name.
    do {
        show(msg::questionResultsFile);
        readText(state.resultsFileName);
    } while (createNew(results, std::string_view(state.resultsFileName, sizeof state.resultsFileName)) != 0);
}

}  // namespace canal
