/*
 * Checks which categories let a trace message through and the exact text each one writes.
 * isTraceEnabled is asked directly, while the output of trace is collected by a DebugOutputCapture
 * and compared line by line. The last test writes from several threads at once to show that lines
 * are not mixed.
 */
#include "OV/GP/Trace.h"

#include "platform/debugout/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using OV::GP::isTraceEnabled;
using OV::GP::trace;

TEST(Trace, OnlyNullEmptyAndPlusCategoriesAreEnabled) {
    const struct {
        const char* category;
        bool enabled;
    } cases[] = {
        {nullptr, true},
        {"", true},
        {"+", true},
        {"+GP.VolumeInfo.rescanInternal", true},
        {"AX.Automation", false},
        {"AX.App", false},
        {"-QHL.Mapping.Updates.S8", false},
        {"-", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isTraceEnabled(c.category), c.enabled) << (c.category ? c.category : "(null)");
}

// A leading plus is dropped and the rest goes before ": ", so "+A.B" with an empty message gives
// "A.B: " and a newline. With no name left, the message stands alone. Malformed UTF-8 bytes
// vanish, while a well-formed two-byte letter stays.
TEST(Trace, WritesOneLinePerEnabledMessage) {
    const struct {
        const char* category;
        std::string message;
        const char* line; // nullptr: nothing written
    } cases[] = {
        {"+GP.VolumeInfo.rescanInternal", "drives: 3", "GP.VolumeInfo.rescanInternal: drives: 3\n"},
        {"+", "bare", "bare\n"},
        {nullptr, "", "\n"},
        {"", "x", "x\n"},
        {"+A.B", "", "A.B: \n"},
        {"+A", "bad \xff byte \xe2\x82", "A: bad  byte \n"},
        {"+A", "\xc3\xa9t\xc3\xa9", "A: \xc3\xa9t\xc3\xa9\n"},
        {"+\xc3\xa9\xc0", "m", "\xc3\xa9: m\n"}, // the category is converted leniently too
        {"AX.App", "Service: ALIVE.", nullptr},
        {"-QHL.Mapping.Updates.S8", "x", nullptr},
    };
    for (const auto& c : cases) {
        OV::Platform::DebugOutputCapture capture;
        trace(c.category, c.message.data(), c.message.size());
        if (c.line == nullptr)
            EXPECT_TRUE(capture.lines().empty()) << c.category;
        else
            EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line});
    }
}

TEST(Trace, MessageLengthBoundsAnUnterminatedBuffer) {
    OV::Platform::DebugOutputCapture capture;
    const char buffer[] = {'a', 'b', 'c', 'd'};
    trace("+T", buffer, 2);
    trace("+T", nullptr, 0);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"T: ab\n", "T: \n"}));
}

TEST(Trace, ConcurrentLinesStayWhole) {
    OV::Platform::DebugOutputCapture capture;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const std::string message(200, char('a' + t));
            for (int i = 0; i < 100; ++i)
                trace("+T", message.data(), message.size());
        });
    // Destroying a jthread joins it, so all 400 messages are written before the lines are read.
    threads.clear();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines) {
        // "T: " takes 3 bytes, the message 200 and the newline 1.
        ASSERT_EQ(line.size(), 3 + 200 + 1u);
        // From index 3 on, the first byte unlike the message's letter must be the final newline; a
        // letter from another thread would show up earlier.
        EXPECT_EQ(line.find_first_not_of(line[3], 3), line.size() - 1) << line;
    }
}
