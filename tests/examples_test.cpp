// The example answer files (examples/*.txt) label every answer but the
// results-file name with `value / comment`: they must run exactly as the bare
// answers do.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/util/process.hpp"

namespace {

using canal::test::readFile;
using canal::test::runExecutable;
using canal::test::TempDir;

const std::string examplesDir = std::string(CANAL_SOURCE_DIR) + "/examples";

std::vector<std::string> exampleFiles() {
    std::vector<std::string> names;
    if (DIR* d = opendir(examplesDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.ends_with(".txt")) names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Split {
    std::string bare;          // the answers without their labels
    std::string resultsFile;   // the one answer without a label
    int unlabelled = 0;        // answers without a label (empty lines left out)
};

// Every line loses its label: the first slash, the blank before it and the
// rest of the line.
Split strip(const std::string& labelled) {
    Split split;
    std::istringstream lines(labelled);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t slash = line.find('/');
        if (line.empty()) {
            // The Enter that an error stop waits for at the end of the file.
        } else if (slash == std::string::npos) {
            ++split.unlabelled;
            split.resultsFile = line;
        } else {
            line.erase(slash);
            line.erase(line.find_last_not_of(' ') + 1);  // npos + 1 is 0: a blank line empties
        }
        split.bare += line + "\n";
    }
    return split;
}

struct ExampleRun {
    canal::test::ChildResult child;
    std::string dialog;
    std::string results;
};

ExampleRun runIn(const TempDir& dir, const std::string& answers, const std::string& resultsFile) {
    ExampleRun run;
    run.child = runExecutable({CANAL_EXE}, answers, dir.path());
    run.dialog = readFile(dir.file("DIALOG.DAT"));
    run.results = readFile(dir.file(resultsFile));
    return run;
}

TEST(Examples, LabelledAnswersGiveTheBytesOfTheBareAnswers) {
    const std::vector<std::string> files = exampleFiles();
    ASSERT_GE(files.size(), 4u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string labelled = readFile(examplesDir + "/" + name);
        const Split split = strip(labelled);
        EXPECT_EQ(split.unlabelled, 1) << "every line but the results-file name has a label";
        EXPECT_TRUE(split.resultsFile.ends_with("-results.txt")) << split.resultsFile;
        ASSERT_NE(split.bare, labelled);

        TempDir labelledDir, bareDir;
        const ExampleRun withLabels = runIn(labelledDir, labelled, split.resultsFile);
        const ExampleRun bare = runIn(bareDir, split.bare, split.resultsFile);
        // The run ends as an example should: normally, or with the scheme's stop.
        EXPECT_TRUE(bare.child.exitStatus == 0 || bare.child.exitStatus == 2) << bare.child.exitStatus;
        EXPECT_EQ(bare.child.err, "");
        EXPECT_NE(bare.results, "");

        EXPECT_EQ(withLabels.child.exitStatus, bare.child.exitStatus);
        EXPECT_TRUE(withLabels.child.out == bare.child.out) << "console";
        EXPECT_TRUE(withLabels.child.err == bare.child.err) << "standard error";
        EXPECT_TRUE(withLabels.dialog == bare.dialog) << "DIALOG.DAT";
        EXPECT_TRUE(withLabels.results == bare.results) << split.resultsFile;
    }
}

}  // namespace
