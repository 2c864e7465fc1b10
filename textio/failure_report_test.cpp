/*
 * Checks through failureMessage that the listed numbers have distinct messages, and spells out
 * four of them.
 */
#include "textio/failure_report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace canal {
namespace {

TEST(FailureMessage, EachNumberHasItsOwnMessage) {
    const std::int32_t numbers[] = {6100, 6101, 6102, 6103, 6104, 6302, 6303, 6407, 6412, 6413, 6414, 6415,
                                    6416, 6417, 6418, 6420, 6421, 6422,
                                    6500, 6501, 6502, 6503, 6504};
    std::set<std::string> seen;
    for (std::int32_t number : numbers) {
        std::string message(failureMessage(number).view());
        // No entry has the number 1, so this is the fallback text, which a listed number without
        // an entry would also get.
        EXPECT_NE(message, failureMessage(1).view()) << number;
        // The insertion fails if an earlier number gave the same text.
        EXPECT_TRUE(seen.insert(message).second) << number << ": " << message;
    }
    EXPECT_EQ(failureMessage(6501).view(), "end of file");
    EXPECT_EQ(failureMessage(6415).view(), "file already exists");
    EXPECT_EQ(failureMessage(6417).view(), "too many files open");
    EXPECT_EQ(failureMessage(6407).view(), "input line too long");
}

}  // namespace
}  // namespace canal
