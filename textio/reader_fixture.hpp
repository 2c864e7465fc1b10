#pragma once
// The fixture of the reader tests: answers fed through a pipe, with the
// floating-point failures trapping as the dialogue would see them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/util/process.hpp"
#include "textio/console.hpp"
#include "textio/reader.hpp"

namespace canal {

// The dialogue reads with invalid, divide-by-zero and overflow trapping: so do the tests.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setInteractive(false);
        test::trapFloatingPointFailures(true);
    }
    void TearDown() override {
        test::trapFloatingPointFailures(false);
        input_.reset();
    }

    // Attaches a pipe that holds `bytes`; with `keepOpen` more can be written later.
    void feed(const std::string& bytes, bool keepOpen = false) {
        input_.reset();
        input_.emplace();
        write(bytes);
        if (!keepOpen) input_->closeWriteEnd();
        attachConsoleInput(input_->readDescriptor());
    }
    void write(const std::string& bytes) { ASSERT_TRUE(input_->write(bytes)); }

    std::optional<test::InputPipe> input_;
};

}  // namespace canal
