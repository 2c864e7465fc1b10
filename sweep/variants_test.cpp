// The variants of a sweep: their order, side by side, and their folder names.

#include <gtest/gtest.h>

#include "sweep/case_values.hpp"
#include "sweep/test_sweep.hpp"
#include "sweep/validate.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {
namespace {

std::vector<std::string> namesOf(const std::string& sweepTable, const std::string& before = "") {
    canal::test::TempDir dir;
    canal::test::writeFile(dir.file("case.toml"),
                           before + test::trapezoidCase("step = 2\nduration = 3600\n", sweepTable));
    CaseFile file;
    std::string error;
    EXPECT_TRUE(readCaseFile(dir.file("case.toml"), file, error)) << error;
    std::vector<std::string> names;
    for (const Variant& v : listVariants(file)) names.push_back(v.name);
    return names;
}

// The product follows the file's order of keys, the first varying slowest.
TEST(SweepVariants, ProductInTheOrderOfTheFile) {
    EXPECT_EQ(namesOf("[sweep]\npeak = [20, 40]\nn = [0.02, 0.03]\n"),
              (std::vector<std::string>{"peak-20_n-0.02", "peak-20_n-0.03", "peak-40_n-0.02", "peak-40_n-0.03"}));
    // The same written as an inline table: the order along the line.
    EXPECT_EQ(namesOf("", "sweep = { peak = [20, 40], n = [0.02, 0.03] }\n"),
              (std::vector<std::string>{"peak-20_n-0.02", "peak-20_n-0.03", "peak-40_n-0.02", "peak-40_n-0.03"}));
}

TEST(SweepVariants, SideBySide) {
    EXPECT_EQ(namesOf("[sweep]\ncombine = \"side-by-side\"\nn = [0.02, 0.03]\nstep = [\"DTMAX/4\", 1.5]\n"),
              (std::vector<std::string>{"n-0.02_step-DTMAX_4", "n-0.03_step-1.5"}));
}

TEST(SweepVariants, NothingSweptIsOneVariantNamedAfterTheFile) {
    EXPECT_EQ(namesOf(""), (std::vector<std::string>{"case"}));
    // Never a name of the sweep folder's own files.
    for (const char* stem : {"summary.csv", "case.toml", "variants.csv", "jobs.txt", "slurm.sh", "summary.csv.part"}) {
        canal::test::TempDir dir;
        const std::string path = dir.file(std::string(stem) + ".toml");
        canal::test::writeFile(path, test::trapezoidCase("step = 2\nduration = 3600\n", ""));
        CaseFile file;
        std::string error;
        ASSERT_TRUE(readCaseFile(path, file, error)) << error;
        EXPECT_EQ(listVariants(file).at(0).name, "case-" + std::string(stem));
    }
}

// A name of up to 200 bytes is made of the values; a longer one falls back
// to the variant's number, name by name.
TEST(SweepVariants, LongNamesFallBackToTheNumber) {
    const std::string k200 = "4." + std::string(186, '0') + "1";  // "step-DTMAX_" and it: 200 bytes
    const std::string k201 = k200 + "1";
    ASSERT_EQ(("step-DTMAX_" + k200).size(), longestVariantName);
    EXPECT_EQ(namesOf("[sweep]\nstep = [\"DTMAX/" + k200 + "\", \"DTMAX/5\"]\n"),
              (std::vector<std::string>{"step-DTMAX_" + k200, "step-DTMAX_5"}));
    EXPECT_EQ(namesOf("[sweep]\nstep = [\"DTMAX/5\", \"DTMAX/" + k201 + "\"]\n"),
              (std::vector<std::string>{"step-DTMAX_5", "variant-2"}));
    // Every key counts, with the underscores between them.
    EXPECT_EQ(namesOf("[sweep]\nn = [0.02]\nstep = [\"DTMAX/" + k200.substr(7) + "\"]\n").at(0).size(), 200u);
    EXPECT_EQ(namesOf("[sweep]\nn = [0.02]\nstep = [\"DTMAX/" + k200.substr(6) + "\"]\n"),
              (std::vector<std::string>{"variant-1"}));
}

// A sweep of a million variants is taken, one more is refused, counted
// before any variant is listed.
TEST(SweepVariants, AtMostAMillion) {
    auto list = [](int first, int count) {
        std::string values;
        for (int i = 0; i < count; ++i) values += (i ? ", " : "") + std::to_string(first + i);
        return "[" + values + "]";
    };
    const struct {
        std::string sweep;
        bool taken;
    } sweeps[] = {
        {"peak = " + list(20, 1000) + "\nrise = " + list(600, 1000) + "\n", true},  // 1000000
        {"peak = " + list(20, 101) + "\nrise = " + list(600, 9901) + "\n", false},  // 1000001
        {"peak = " + list(20, 10) + "\nrise = " + list(600, 10) + "\nfall = " + list(1800, 10) +
             "\nLT = " + list(2000, 1000) + "\n", true},
        {"peak = " + list(20, 10) + "\nrise = " + list(600, 10) + "\nfall = " + list(1800, 10) +
             "\nLT = " + list(2000, 1001) + "\n", false},
        {"peak = " + list(20, 2) + "\nrise = " + list(600, 1000) + "\nfall = " + list(1800, 1000) +
             "\nLT = " + list(2000, 1000) + "\n", false},  // past the bound before the last key
        {"peak = " + list(20, 256) + "\nrise = " + list(600, 256) + "\nfall = " + list(1800, 256) +
             "\nLT = " + list(2000, 256) + "\nB = " + list(1, 256) + "\nZ = " + list(0, 256) +
             "\nreaches = " + list(1, 256) + "\nduration = " + list(3600, 256) + "\n",
         false},  // 256^8, one past the largest count a 64-bit product holds
    };
    for (const auto& s : sweeps) {
        CaseFile file;
        std::string error;
        ASSERT_TRUE(parseCaseFile("case.toml", test::trapezoidCase("step = 2\nduration = 3600\n", "[sweep]\n" + s.sweep),
                                  file, error))
            << error;
        std::size_t count = 0;
        EXPECT_EQ(countVariants(file, count, error), s.taken) << s.sweep.substr(0, 40);
        if (s.taken) {
            EXPECT_EQ(count, 1000000u);
        } else {
            EXPECT_EQ(error, "case.toml: sweep: the lists give more than 1000000 variants");
        }
    }
}

// Only letters, digits, '.', '+' and '-' stay; nothing can climb out of the
// sweep's folder or start an option.
TEST(SweepVariants, SafeFileNames) {
    EXPECT_EQ(safeFileName("step-DTMAX/4"), "step-DTMAX_4");
    EXPECT_EQ(safeFileName("../x"), "_._x");
    EXPECT_EQ(safeFileName("-j"), "_j");
    EXPECT_EQ(safeFileName("a b;$(c)"), "a_b___c_");
    EXPECT_EQ(safeFileName(""), "_");
}

}  // namespace
}  // namespace canal::sweep
