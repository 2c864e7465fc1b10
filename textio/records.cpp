/*
 * Turns a layout and its field values into records of bounded length and emits them on a console
 * or file channel. A layout is walked item by item into one buffer, which is emitted at each
 * end-of-record item and once more at the end. Both record writers pass through emitRecord, where
 * the channel kind decides how the line ends and a refused write is reported.
 */
#include "textio/records.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "textio/failure.hpp"
#include "textio/fields.hpp"

namespace canal {
namespace {

// A record being built: at most maxRecordLength characters.
struct RecordBuffer {
    char text[maxRecordLength];
    int length = 0;

    void append(std::string_view s) {
        // Overflow stops a build with assertions; without them the text is cut to the room left,
        // so the copy stays inside the buffer.
        assert(length + static_cast<int>(s.size()) <= maxRecordLength);
        const int n = std::min(static_cast<int>(s.size()), maxRecordLength - length);
        if (n <= 0) return;  // an empty text may have no storage at all
        std::memcpy(text + length, s.data(), static_cast<std::size_t>(n));
        length += n;
    }
    void appendBlanks(int count) {
        assert(length + count <= maxRecordLength);
        const int n = std::min(count, maxRecordLength - length);
        std::memset(text + length, ' ', static_cast<std::size_t>(n));
        length += n;
    }
    std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

// State of one walk over a layout. Nested calls of run share nextValue and record, so a repeat
// group goes on with the next values and the same partly filled record.
struct Cutter {
    OutputChannel& channel;
    std::span<const FieldValue> values;
    std::size_t nextValue = 0;
    RecordBuffer record;

    const FieldValue& take() {
        assert(nextValue < values.size() && "a field without a value");
        return values[nextValue++];
    }

    // Appends the items [first, last) to the current record, expanding repeat groups.
    void run(RecordLayout items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            switch (item.kind) {
                case ItemKind::Text: record.append(item.text); break;
                case ItemKind::Blanks: record.appendBlanks(item.a); break;
                case ItemKind::FixedField: {
                    const FieldValue& v = take();
                    assert(v.kind == FieldValue::Kind::Real);
                    // The edited text is a temporary that ends with this statement, so append has
                    // to copy it here.
                    record.append(editFixed(v.real, item.a, item.b).view());
                    break;
                }
                case ItemKind::IntegerField: {
                    const FieldValue& v = take();
                    assert(v.kind == FieldValue::Kind::Integer);
                    record.append(editInteger(v.integer, item.a).view());
                    break;
                }
                case ItemKind::TextField: {
                    const FieldValue& v = take();
                    assert(v.kind == FieldValue::Kind::Text);
                    record.append(v.text);
                    break;
                }
                case ItemKind::EndOfRecord:
                    emitRecord(channel, record.view(), false);
                    // Resetting the length is enough, since view never reads past it. The walk
                    // goes on with an empty record, so two ends in a row emit an empty one.
                    record.length = 0;
                    break;
                case ItemKind::RepeatGroup: {
                    RecordLayout group = items.subspan(i + 1, static_cast<std::size_t>(item.b));
                    // With repeatGroup(3, 2) at index 1, items 2 and 3 run three times; i then
                    // becomes 3 and the loop's increment moves to item 4. For a nested group, b
                    // must also count the inner group's items.
                    for (int k = 0; k < item.a; ++k) run(group);
                    i += static_cast<std::size_t>(item.b);
                    break;
                }
                case ItemKind::PromptEnd:
                    // Adds nothing to the record: writeRecords looks for this item itself, at the
                    // end of the whole layout.
                    assert(&item == &items.back() && "prompt end is the last item");
                    break;
            }
        }
    }
};

}  // namespace

void writeRecords(OutputChannel& channel, RecordLayout layout, std::span<const FieldValue> values) {
    Cutter cutter{channel, values, 0, {}};
    cutter.run(layout);
    bool prompt = !layout.empty() && layout.back().kind == ItemKind::PromptEnd;
    // Emitted even when empty, so k ends of record give k + 1 records and an empty layout gives
    // one.
    emitRecord(channel, cutter.record.view(), prompt);
}

void writeFreeForm(OutputChannel& channel, std::string_view text) {
    RecordBuffer record;
    // The console may take the first character as line control; this blank keeps the text's own
    // first letter from being lost.
    record.append(" ");
    record.append(text);
    emitRecord(channel, record.view(), false);
}

void emitRecord(OutputChannel& channel, std::string_view record, bool prompt) {
    assert(record.size() <= maxRecordLength);
    record = record.substr(0, maxRecordLength);
    if (channel.kind == ChannelKind::File) {
        platform::Error error = appendToBlock(channel, record.data(), static_cast<int>(record.size()));
        // After a prompt no line end is added, so the next record in the file continues the same
        // line.
        if (error == 0 && !prompt) error = appendToBlock(channel, lineEnd, 2);
        if (error != 0) reportWriteFailure(channel.name, error);
        return;
    }
    if (platform::Error error = writeConsoleRecord(record, prompt)) reportWriteFailure("CON", error);
}

void writeBlock(OutputChannel& file) {
    if (platform::Error error = flushBlock(file)) reportWriteFailure(file.name, error);
}

}  // namespace canal
