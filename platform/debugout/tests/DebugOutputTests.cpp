/*
 * Checks debug output from both ends: lines written by many threads arrive whole in a redirected
 * standard error, and live captures keep lines away from it.
 */
#include "platform/debugout/DebugOutput.h"
#include "platform/debugout/tests/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace OV::Platform;

TEST(PlatformDebugOutput, LinesFromManyThreadsStayWhole) {
    OV::TestSupport::StandardErrorCapture redirected;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            // Each thread repeats one letter of its own, so a line holding two different letters,
            // or one not 300 long, betrays mixed writes.
            const std::string line = std::string(300, char('a' + t)) + "\n";
            for (int i = 0; i < 200; ++i)
                writeDebugOutput(line);
        });
    // Destroying the jthreads joins them, so all 8 * 200 = 1600 lines are written before the
    // redirection ends.
    threads.clear();
    std::istringstream text(redirected.finish());
    std::string line;
    int count = 0;
    while (std::getline(text, line)) {
        ++count;
        ASSERT_EQ(line.size(), 300u);
        ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "interleaved line";
    }
    EXPECT_EQ(count, 8 * 200);
}

TEST(PlatformDebugOutput, CaptureTakesLinesWhileAlive) {
    OV::TestSupport::StandardErrorCapture redirected;
    {
        DebugOutputCapture outer;
        writeDebugOutput("one\n");
        {
            DebugOutputCapture inner;
            writeDebugOutput("two\n");
            EXPECT_EQ(inner.lines(), std::vector<std::string>{"two\n"});
        }
        writeDebugOutput("three\n");
        EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one\n", "three\n"}));
    }
    writeDebugOutput("four\n");
    // Lines one to three went to captures, so standard error holds the fourth alone.
    EXPECT_EQ(redirected.finish(), "four\n");
}
