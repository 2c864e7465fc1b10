#include "textio/records.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace canal {
namespace {

// Captures what a channel writes: the console, or a file channel, on a pipe.
// The console is the process's one console, with its line state as at the
// start of a run.
struct Capture {
    int fds[2];
    OutputChannel& channel;
    OutputChannel file;
    int savedConsoleFd = -1;
    bool savedLineOpen = false;
    bool savedContinuing = false;

    explicit Capture(ChannelKind kind) : channel(kind == ChannelKind::Console ? consoleChannel() : file) {
        EXPECT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        if (kind == ChannelKind::Console) {
            savedConsoleFd = channel.fd;
            savedLineOpen = channel.lineOpen;
            savedContinuing = channel.continuing;
            channel.lineOpen = channel.continuing = false;
        }
        channel.kind = kind;
        channel.fd = fds[1];
        channel.isOpen = true;
    }
    ~Capture() {
        if (savedConsoleFd >= 0) {
            channel.fd = savedConsoleFd;
            channel.lineOpen = savedLineOpen;
            channel.continuing = savedContinuing;
        }
        close(fds[0]);
        close(fds[1]);
    }

    // Bytes written so far (file channels: only the blocks already written).
    std::string bytes() {
        std::string out;
        char buf[4096];
        ssize_t k;
        while ((k = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(k));
        return out;
    }
    // Everything, the part of the block still held included.
    std::string flushed() {
        if (channel.kind == ChannelKind::File) writeBlock(channel);
        return bytes();
    }
};

struct LayoutCase {
    const char* name;
    std::vector<Item> layout;
    std::vector<FieldValue> values;
    std::string file;     // bytes in a file
    std::string console;  // bytes on a console at the start of the run
};

TEST(WriteRecords, CutsLayoutsIntoRecordsOnFileAndConsole) {
    const std::vector<LayoutCase> cases = {
        {"one record", {text(" ABC")}, {}, " ABC\r\n", "ABC"},
        {"empty layout is one empty record", {}, {}, "\r\n", ""},
        {"k ends give k + 1 records",
         {text(" A"), endRecord, text(" B"), endRecord, text(" C")}, {},
         " A\r\n B\r\n C\r\n", "A\r\nB\r\nC"},
        {"leading and trailing ends give empty records",
         {endRecord, text(" A"), endRecord}, {}, "\r\n A\r\n\r\n", "\r\nA\r\n"},
        {"n ends in a row give n - 1 empty records between",
         {text(" A"), endRecord, endRecord, endRecord, text(" B")}, {},
         " A\r\n\r\n\r\n B\r\n", "A\r\n\r\n\r\nB"},
        {"the normal end after an answer: two empty lines, then the text",
         {endRecord, endRecord, text(" FIM NORMAL DO PROGRAMA")}, {},
         "\r\n\r\n FIM NORMAL DO PROGRAMA\r\n", "\r\n\r\nFIM NORMAL DO PROGRAMA"},
        {"a first character other than a blank is dropped on the console only",
         {text("O CANAL PODE TER")}, {}, "O CANAL PODE TER\r\n", " CANAL PODE TER"},
        {"blanks and fields",
         {text(" X ="), blanks(3), fixedField(8, 3), text(" N="), integerField(3)},
         {value(0.5f), value(std::int32_t{101})}, " X =       .500 N=101\r\n", "X =       .500 N=101"},
        {"a text field is written whole, trailing blanks included",
         {text(" ["), textField(), text("]")}, {value(std::string_view("ab  "))}, " [ab  ]\r\n", "[ab  ]"},
        {"a repeat group repeats its items",
         {text(" "), repeatGroup(3, 2), text("ab"), integerField(2), text("!")},
         {value(std::int32_t{1}), value(std::int32_t{2}), value(std::int32_t{3})},
         " ab 1ab 2ab 3!\r\n", "ab 1ab 2ab 3!"},
        {"a repeat group may hold ends of record",
         {repeatGroup(2, 2), text(" R"), endRecord, text(" E")}, {},
         " R\r\n R\r\n E\r\n", "R\r\nR\r\nE"},
        {"a prompt record leaves its line open",
         {endRecord, text(" Q ? = "), promptEnd}, {}, "\r\n Q ? = ", "\r\nQ ? = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Capture file(ChannelKind::File), console(ChannelKind::Console);
        writeRecords(file.channel, c.layout, c.values);
        writeRecords(console.channel, c.layout, c.values);
        EXPECT_EQ(file.flushed(), c.file);
        EXPECT_EQ(console.bytes(), c.console);
    }
}

TEST(WriteRecords, RecordAfterPromptContinuesTheLine) {
    constexpr Item question[] = {text(" B (m) = "), promptEnd};
    constexpr Item next[] = {text(" Z (-) = "), promptEnd};
    constexpr Item empty[] = {endRecord, text(" END")};
    Capture file(ChannelKind::File), console(ChannelKind::Console);
    for (OutputChannel* ch : {&file.channel, &console.channel}) {
        writeRecords(*ch, question);
        writeRecords(*ch, next);
        writeRecords(*ch, empty);
    }
    // Files: successive questions stand on one line, the first character kept.
    EXPECT_EQ(file.flushed(), " B (m) =  Z (-) = \r\n END\r\n");
    // Console without answers read: the record after a prompt is written whole, an empty
    // record there shows as one blank, and the line advance comes back after it.
    EXPECT_EQ(console.bytes(), "B (m) =  Z (-) =  \r\nEND");
}

TEST(WriteFreeForm, IsOneBlankAndTheText) {
    Capture file(ChannelKind::File), console(ChannelKind::Console);
    for (OutputChannel* ch : {&file.channel, &console.channel}) {
        writeFreeForm(*ch);
        writeFreeForm(*ch);
        writeFreeForm(*ch, "TAPER RETURN POUR TERMINER LE PROGRAMME.");
    }
    EXPECT_EQ(file.flushed(), " \r\n \r\n TAPER RETURN POUR TERMINER LE PROGRAMME.\r\n");
    // The first console record has no line end before it: two empty free-form records
    // show as a single empty line.
    EXPECT_EQ(console.bytes(), "\r\n\r\nTAPER RETURN POUR TERMINER LE PROGRAMME.");
}

TEST(FileChannel, WritesWholeBlocksOnly) {
    Capture file(ChannelKind::File);
    std::string line(98, 'x');  // 100 bytes with CR LF
    constexpr Item record[] = {textField()};
    FieldValue v[] = {value(std::string_view(line))};
    for (int i = 0; i < 10; ++i) writeRecords(file.channel, record, v);
    EXPECT_EQ(file.bytes(), "") << "1000 bytes are less than a block";
    writeRecords(file.channel, record, v);
    std::string first = file.bytes();
    EXPECT_EQ(first.size(), 1024u);  // a record straddles the block boundary
    EXPECT_EQ(file.channel.fill, 1100 - 1024);
    EXPECT_EQ(first + file.flushed(), [&] {
        std::string all;
        for (int i = 0; i < 11; ++i) all += line + "\r\n";
        return all;
    }());
}

TEST(ConsoleHooks, KeepTheLineStateInInteractiveMode) {
    // The hooks act on the process's console channel: run them in a child whose
    // standard output is captured.
    auto result = test::runInChild([] {
        consoleChannel().interactive = true;
        OutputChannel& console = consoleChannel();
        constexpr Item message[] = {text(" TAPER")};
        constexpr Item question[] = {text(" Q ? = "), promptEnd};
        writeRecords(console, message);
        ASSERT_EQ(beforeAnswer(), 0);  // after a complete record: the answer starts on a new line
        afterAnswer();   // the Enter key ended that line
        writeRecords(console, question);
        ASSERT_EQ(beforeAnswer(), 0);  // after a prompt: the answer follows on the same line
        writeRecords(console, question);  // a failed read left the line open
        ASSERT_EQ(beforeAnswer(), 0);
        afterAnswer();
        writeRecords(console, message);
        ASSERT_EQ(endOpenLine(), 0);
        ASSERT_EQ(endOpenLine(), 0);  // nothing more: the line is already ended
    });
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "TAPER\r\nQ ? = \r\nQ ? = TAPER\r\n");
}

TEST(ConsoleHooks, DoNothingOutsideInteractiveMode) {
    auto result = test::runInChild([] {
        consoleChannel().interactive = false;
        constexpr Item question[] = {text(" Q ? = "), promptEnd};
        constexpr Item message[] = {text(" NEXT")};
        writeRecords(consoleChannel(), question);
        ASSERT_EQ(beforeAnswer(), 0);
        afterAnswer();
        writeRecords(consoleChannel(), message);
        ASSERT_EQ(endOpenLine(), 0);
    });
    EXPECT_EQ(result.out, "Q ? =  NEXT\r\n");
}

}  // namespace
}  // namespace canal
