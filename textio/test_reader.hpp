#pragma once
// The fixture of the reader tests: answers fed through a pipe. The dialogue's
// arithmetic after a read is checked by the floating-point flags: a read must
// leave none of invalid, divide-by-zero and overflow raised.

#include <gtest/gtest.h>

#include <cfenv>
#include <optional>
#include <string>

#include "tests/util/process.hpp"
#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/reader.hpp"

namespace canal {

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleChannel().interactive = false;
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    void TearDown() override {
        EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << "a read left a failure flag raised";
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
