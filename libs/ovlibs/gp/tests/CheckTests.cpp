/*
 * Runs the check macros in forked children, so that a failed check ends the child and the test can
 * read its exit code and output.
 */
#include "OV/GP/Check.h"

#include "ChildProcessOutput.h"

#include <gtest/gtest.h>

#include <string>

using OV::GP::Testing::runInChildProcess;

TEST(Check, AFailedCheckEndsTheProcessWithItsPlaceAndCondition) {
    const auto child = runInChildProcess([] {
        const int index = 4;
        const int size = 4;
        // The expected line number is computed as three lines above its own __LINE__, so the
        // distance between the two must stay the same.
        OV_CHECK(index < size);
    });
    EXPECT_EQ(child.exitCode, 1);
    const std::string line = std::to_string(__LINE__ - 3);
    EXPECT_NE(child.output.find("CheckTests.cpp:" + line + "\n\nCheck failed: index < size\n"), std::string::npos)
        << child.output;
    // Searching backwards from position 0 can match at the very start alone, so nothing may
    // precede the box title.
    EXPECT_EQ(child.output.rfind("[Orvanta]\nError ", 0), 0u) << child.output;
}

TEST(Check, AHeldCheckRunsItsConditionOnceAndGoesOn) {
    const auto child = runInChildProcess([] {
        int calls = 0;
        OV_CHECK(++calls == 1);
        // Code 3 tells a wrong call count from a failed check, which exits with 1.
        if (calls != 1)
            _exit(3);
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "");
}

TEST(Check, DebugChecksRunInDebugAndSanitizerBuildsOnly) {
    const auto child = runInChildProcess([] { OV_DCHECK(1 + 1 == 3); });
#if defined(OV_DCHECK_ON)
    EXPECT_EQ(child.exitCode, 1);
    EXPECT_NE(child.output.find("Check failed: 1 + 1 == 3"), std::string::npos) << child.output;
#else
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.output, "");
    int calls = 0;
    OV_DCHECK(++calls == 1);
    EXPECT_EQ(calls, 0) << "a compiled-out check never runs its condition";
#endif
}
