// The bounds a case file is held to before it is parsed: its size and its
// nesting, each accepted at its value and refused one above, whatever kind
// of nesting reaches it; text in strings and comments is no nesting.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "sweep/case_bounds.hpp"
#include "sweep/test_sweep.hpp"

namespace canal::sweep {
namespace {

std::string repeated(const std::string& piece, std::size_t times, const std::string& between = "") {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += (i > 0 ? between : "") + piece;
    return text;
}

// A file whose deepest place is `depth` levels down, for each kind of
// nesting, after two lines; one level too deep is told on `line`.
struct Kind {
    const char* name;
    std::string (*make)(std::size_t depth);
    std::size_t line = 3;
};
const Kind kinds[] = {
    {"dotted key", [](std::size_t d) { return repeated("a", d, ".") + " = 1\n"; }},
    {"dotted key with blanks and quotes",
     [](std::size_t d) { return "\"q.q\" . " + repeated("'a'", d - 1, " . ") + " = 1\n"; }},
    {"table name", [](std::size_t d) { return "[" + repeated("a", d, ".") + "]\n"; }},
    {"array of tables", [](std::size_t d) { return "[[" + repeated("a", d, ".") + "]]\n"; }},
    {"key under a table", [](std::size_t d) { return "[" + repeated("t", d - 2, ".") + "]\nb.c = 1\n"; }, 4},
    {"array", [](std::size_t d) { return "a = " + repeated("[", d - 1) + "1" + repeated("]", d - 1) + "\n"; }},
    {"array over lines with comments",
     [](std::size_t d) {
         return "a = " + repeated("[ # [\n", d - 1) + "\"]\"" + repeated("\n]", d - 1) + "\n";
     },
     3 + deepestNesting - 1},
    {"inline tables",
     [](std::size_t d) {
         // a = { b = { b = ... } }: each key and each brace is a level.
         std::string text = "a";
         std::size_t level = 1, braces = 0;
         while (level < d) {
             text += level % 2 == 1 ? " = {" : " b";
             braces += level % 2 == 1;
             ++level;
         }
         text += level % 2 == 1 ? " = 1" : "";
         return text + repeated(" }", braces) + "\n";
     }},
    {"arrays and inline tables",
     [](std::size_t d) {
         // a = [{b = [{b = ...}]}]: the array, the brace and the key.
         std::string text = "a = ";
         std::size_t level = 1, opened = 0;
         std::string closers;
         while (level + 3 <= d) {
             text += "[{b = ";
             closers = "}]" + closers;
             level += 3;
             ++opened;
         }
         text += repeated("[", d - level) + "1" + repeated("]", d - level);
         return text + closers + "\n";
     }},
};

TEST(SweepCaseBounds, EveryKindOfNestingAtTheBoundAndOneAbove) {
    for (const Kind& kind : kinds) {
        for (std::size_t depth : {deepestNesting - 1, deepestNesting, deepestNesting + 1}) {
            const std::string text = "# a case\nB = 3\n" + kind.make(depth);
            std::string error;
            const bool accepted = checkCaseBytes("case.toml", text, error);
            EXPECT_EQ(accepted, depth <= deepestNesting) << kind.name << " at " << depth << ":\n" << text;
            if (!accepted) {
                EXPECT_EQ(error.rfind("case.toml:" + std::to_string(kind.line) + ": nested more than 64 levels deep", 0), 0u)
                    << kind.name << error;
            }
        }
    }
}

// What only looks like nesting: brackets, braces and dots in strings of the
// four kinds and in comments, a quoted key with dots, numbers with a point,
// and CR LF line ends.
TEST(SweepCaseBounds, StringsCommentsAndNumbersAreNoNesting) {
    const std::string many = repeated("[{.", 200);
    const std::string texts[] = {
        "a = \"" + many + "\"\n",
        "a = '" + many + "'\n",
        "a = \"\"\"\n" + many + "\n\\\" \"\"\"\n",
        "a = '''" + many + "\n'''\n",
        "a = \"\\\"" + many + "\"\n",
        "# " + many + "\n[b]\nc = 1 # " + many + "\n",
        "\"" + repeated("x.", 200) + "\" = 1\n",
        "[t]\r\na = [" + repeated("1.5", 200, ", ") + "]\r\nb = 1979-05-27 07:32:00\r\n",
        "a = [" + repeated("\"[\"", 200, ", ") + "]\n",
        "a = {k = '" + many + "'}\n",
    };
    for (const std::string& text : texts) {
        std::string error;
        EXPECT_TRUE(checkCaseBytes("case.toml", text, error)) << error << "\n" << text;
    }
}

// A file of exactly the largest size passes; one byte more is refused,
// before anything else is looked at.
TEST(SweepCaseBounds, SizeAtTheBoundAndOneAbove) {
    std::string text = "[channel]\nB = 3\n# ";
    text.resize(largestCaseFile, 'x');
    std::string error;
    EXPECT_TRUE(checkCaseBytes("case.toml", text, error)) << error;
    text += 'x';
    EXPECT_FALSE(checkCaseBytes("case.toml", text, error));
    EXPECT_EQ(error, "case.toml: larger than 1048576 bytes (1 MiB), the most a case file may hold");
}

// Through every command: a file far too deep is one line and exit 2, never
// a crash; each kind at the bound reaches the parser and its checks, which
// take it safely.
TEST(SweepCaseBounds, EveryCommandRefusesBeforeParsing) {
    canal::test::TempDir dir;
    const std::string deep = dir.file("deep.toml");
    canal::test::writeFile(deep, "[" + repeated("a", 50000, ".") + "]\n");
    std::filesystem::create_directory(dir.file("planned"));
    canal::test::writeFile(dir.file("planned/case.toml"), "[" + repeated("a", 50000, ".") + "]\n");
    const std::vector<std::vector<std::string>> commands = {
        {"answers", deep}, {"run", deep, "-o", dir.file("out")}, {"plan", deep, "-o", dir.file("out")},
        {"collect", dir.file("planned")}};
    for (const auto& args : commands) {
        auto result = test::sweep(args);
        EXPECT_EQ(result.exitStatus, 2) << args[0] << " " << result.err;
        EXPECT_NE(result.err.find(":1: nested more than 64 levels deep"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << args[0];
    }
    for (const Kind& kind : kinds) {
        canal::test::writeFile(dir.file("kind.toml"), kind.make(deepestNesting) + test::trapezoidCase());
        auto result = test::sweep({"answers", dir.file("kind.toml")});
        EXPECT_EQ(result.exitStatus, 2) << kind.name << result.err;
        EXPECT_EQ(result.err.find("nested"), std::string::npos) << kind.name << result.err;
    }
}

// The size bound on a file and on a pipe, whose reads come in pieces of
// any size: a case of exactly the largest size runs, one byte more is refused.
TEST(SweepCaseBounds, EveryReadOfACaseFileHoldsTheSizeBound) {
    canal::test::TempDir dir;
    std::string text = test::trapezoidCase() + "# ";
    text.resize(largestCaseFile - 1, 'x');
    text += '\n';
    for (bool oneMore : {false, true}) {
        const std::string bytes = oneMore ? text + "\n" : text;
        canal::test::writeFile(dir.file("case.toml"), bytes);
        // collect reads the copy in the sweep's folder.
        std::filesystem::create_directory(dir.file("out"));
        canal::test::writeFile(dir.file("out/case.toml"), bytes);
        auto collected = test::sweep({"collect", dir.file("out")});
        if (oneMore) {
            EXPECT_EQ(collected.exitStatus, 2);
            EXPECT_EQ(collected.err, "canal-sweep: " + dir.file("out/case.toml") +
                                         ": larger than 1048576 bytes (1 MiB), the most a case file may hold\n");
        } else {
            EXPECT_EQ(collected.err, "canal-sweep: " + dir.file("out/variants.csv") + ": No such file or directory\n");
        }
        for (const std::string& path : {dir.file("case.toml"), std::string("/dev/stdin")}) {
            auto result = canal::test::runExecutable({CANAL_SWEEP_EXE, "answers", path}, bytes);
            EXPECT_EQ(result.exitStatus, oneMore ? 2 : 0) << path << result.err;
            if (oneMore) {
                EXPECT_EQ(result.err, "canal-sweep: " + path + ": larger than 1048576 bytes (1 MiB), the most a case "
                                                               "file may hold\n");
            }
        }
    }
}

}  // namespace
}  // namespace canal::sweep
