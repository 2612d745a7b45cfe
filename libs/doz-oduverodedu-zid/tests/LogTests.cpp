/*
 * Checks the logger's thresholds, channels and outputs, the formatting of durations, the clock,
 * and the trace file that a registry setting switches on. The log level and output are
 * process-wide, so the fixture and the trace test put them back for the tests that follow. Logged
 * text goes to a temporary file and is read back through the contentsOf helpers.
 */
#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/Timestamp.h"

#include "OV/GP/Registry.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "platform/debugout/DebugOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace OV::QHL2;

namespace {

// Flushing and rewinding are needed before a stream that was written can be read. Reading to the
// end leaves the position there, so later log lines are appended and a second call returns the old
// and new text together.
std::string contentsOf(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
    }
    return text;
}

// A file that cannot be opened gives an empty string, not an error.
std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The way callers log: test first, format only when produced.
void logAsCaller(int level, const char* channel, const char* text) {
    // The channel is tested only here; logPrint gets just the level, and the channel reaches it as
    // ordinary text.
    if (isLogEnabled(level, channel)) {
        logPrint(level, "%s: %s\n", channel, text);
    }
}

class LogTest : public ::testing::Test {
protected:
    LogTest() : m_file(std::tmpfile()) {}
    // The output has to be switched off before the file is closed, or the logger would keep a
    // stream that no longer exists.
    ~LogTest() override {
        setLogOutput(0);
        setLogLevel(2);
        std::fclose(m_file);
    }
    std::FILE* m_file;
};

TEST_F(LogTest, DetailsNeedTheirChannelWarningsAndErrorsDoNot) {
    setLogOutput(2, m_file);
    setLogLevel(1);
    // Switches on IPC, Subscription and USBBulkDevice, but not Controller. The warning on
    // Controller still comes through because only details depend on their channel.
    initLogChannels();
    logAsCaller(kLogDetail, "IPC", "detail on IPC");
    logAsCaller(kLogDetail, "Elsewhere", "detail elsewhere");
    logAsCaller(kLogWarning, "Controller", "warning");
    logAsCaller(kLogError, "Elsewhere", "error");
    EXPECT_EQ(contentsOf(m_file), "IPC: detail on IPC\nController: warning\nElsewhere: error\n");
    EXPECT_TRUE(isLogChannelEnabled("Subscription"));
    EXPECT_TRUE(isLogChannelEnabled("USBBulkDevice"));
    EXPECT_FALSE(isLogChannelEnabled("Controller"));
}

TEST_F(LogTest, ThresholdsDecideWhatIsProduced) {
    initLogChannels();
    struct Case {
        unsigned threshold;
        uint8_t stored;
        bool detail;
        bool warning;
        bool error;
    };
    // A message passes when its level is not below the threshold: 2 drops details, 3 drops
    // warnings too and 4 drops everything. Larger values are stored as 4, as with 9.
    for (const Case& c :
         {Case{0, 0, true, true, true}, Case{1, 1, true, true, true}, Case{2, 2, false, true, true},
          Case{3, 3, false, false, true}, Case{4, 4, false, false, false}, Case{9, 4, false, false, false}}) {
        setLogLevel(c.threshold);
        SCOPED_TRACE(c.threshold);
        EXPECT_EQ(logLevel(), c.stored);
        EXPECT_EQ(isLogEnabled(kLogDetail, "IPC"), c.detail);
        EXPECT_EQ(isLogEnabled(kLogWarning, "IPC"), c.warning);
        EXPECT_EQ(isLogEnabled(kLogError, "IPC"), c.error);
    }
}

TEST_F(LogTest, StreamsServeOnlyThresholdsZeroAndOne) {
    setLogOutput(2, m_file);
    setLogLevel(2);
    logPrint(kLogError, "%s: at threshold 2\n", "IPC");
    EXPECT_EQ(contentsOf(m_file), "") << "no stream slot above threshold 1";

    // The output chosen at the start stays in force across level changes, so lowering the
    // threshold is enough to make the file receive text again.
    setLogLevel(0);
    logPrint(kLogWarning, "%s: at threshold 0\n", "IPC");
    setLogOutput(7, nullptr); // an unknown mode changes nothing
    logPrint(kLogWarning, "%s: still there\n", "IPC");
    setLogOutput(0);
    logPrint(kLogWarning, "%s: gone\n", "IPC");
    EXPECT_EQ(contentsOf(m_file), "IPC: at threshold 0\nIPC: still there\n");
}

TEST_F(LogTest, LongTextsAreCutTo1023Characters) {
    setLogOutput(2, m_file);
    setLogLevel(1);
    // The first 1023 characters are kept and the other 477 are dropped, with no mark or line end
    // added.
    const std::string text(1500, 'x');
    logPrint(kLogWarning, "%s", text.c_str());
    EXPECT_EQ(contentsOf(m_file), text.substr(0, 1023));
}

TEST_F(LogTest, WithoutStreamOrDebuggerNothingIsWritten) {
    // On Linux TracerPid is 0 unless a debugger is attached, so any digit from 1 to 9 means one
    // is. Its presence would change where messages go. Where the file does not exist, the loop
    // ends at once and the test runs.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0 && line.find_first_of("123456789") != std::string::npos) {
            GTEST_SKIP() << "runs under a debugger";
        }
    }
    OV::Platform::DebugOutputCapture capture;
    logAsCaller(kLogError, "IPC", "nobody listens");
    logPrint(kLogWarning, "%s: printed without a test\n", "IPC");
    EXPECT_TRUE(capture.lines().empty());
}

TEST(TimestampTest, FormatDuration) {
    struct Case {
        int64_t nanoseconds;
        int style;
        int decimals;
        const char* text;
    };
    // Style 0 picks the unit by size and moves to the next one at a tenth of it: 100000 ns is
    // already 0.10 ms. From minutes on it uses colons, so 3725.5 s becomes 1 h, 2 min and 5.5 s.
    // Decimals stop at nine, and an unknown style such as 9 falls back to nanoseconds. The two
    // escaped bytes are the micro sign in UTF-8.
    const Case cases[] = {
        {50, 0, 2, "50 ns"},
        {99, 0, 2, "99 ns"},
        {1500, 0, 2, "1.50\xC2\xB5s"},
        {100000, 0, 2, "0.10 ms"},
        {12345678, 0, 2, "12.35 ms"},
        {100000000, 0, 2, "0.10 s"},
        {5250000000, 0, 2, "5.25 s"},
        {65500000000, 0, 2, "01:05.50"},
        {75000000000, 0, 2, "01:15.00"},
        {3725500000000, 0, 2, "01:02:05.50"},
        {5250000000, 0, 0, " 5 s"},
        {1500000000, 0, 12, "1.500000000 s"},
        {59000000000, 1, 2, "00:00:59.00"},
        {65000000000, 2, 2, "01:05.00"},
        {1500, 3, 2, "0.00 s"},
        {2500000, 4, 2, "2.50 ms"},
        {2500000, 5, 1, "2500.0\xC2\xB5s"},
        {2500000, 9, 2, "2500000 ns"},
        {-5, 0, 2, "-5 ns"},
    };
    for (const Case& c : cases) {
        std::string text;
        Timestamp::formatDuration(c.nanoseconds, text, c.style, c.decimals);
        EXPECT_EQ(text, c.text) << c.nanoseconds << " style " << c.style << " decimals " << c.decimals;
    }
}

TEST(TimestampTest, NowIsMonotonicNanoseconds) {
    const int64_t first = Timestamp::now();
    const int64_t second = Timestamp::now();
    EXPECT_GT(first, 0);
    // Equality is allowed, since two calls in a row may read the same clock value.
    EXPECT_GE(second, first);
}

TEST(EditorIPCLogTest, TraceSettingOpensAPrivateLogFile) {
    OV::QHL2::IPCTesting::TempFolder home;
    ::setenv("OV_SETTINGS_DIR", (home.path() + "/settings").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home.path() + "/state").c_str(), 1);
    ASSERT_TRUE(OV::GP::setRegistryRoot("Assignery"));
    const std::filesystem::path logFile = home.path() + "/state/Orvanta/logs/Assignery.log";

    struct Case {
        const char* what;
        bool flag;
        bool plantLink;
        bool logged;
    };
    for (const Case& c : {Case{"flag off", false, false, false}, Case{"flag on", true, false, true},
                          Case{"a link in place of the file", true, true, false}}) {
        SCOPED_TRACE(c.what);
        // Each case starts without a log file. For a link, this removes the link itself and not
        // its target.
        std::filesystem::remove(logFile);
        // Must come before setUp, which takes the trace setting into account when it chooses the
        // level and opens the file.
        ASSERT_TRUE(OV::GP::registrySetBool("EnableIPCTrace", c.flag, OV::GP::kRegistryScopeUser));
        const std::filesystem::path target = home.path() + "/target";
        if (c.plantLink) {
            std::ofstream(target) << "keep";
            std::filesystem::create_directories(logFile.parent_path());
            std::filesystem::create_symlink(target, logFile);
        }
        {
            // The block ends the life of the log before its file is read below. With the link in
            // place the level still becomes 1, but no file is opened.
            auto log = EditorIPCLog::setUp();
            EXPECT_EQ(logLevel(), c.flag ? 1 : 2);
            EXPECT_TRUE(isLogChannelEnabled("IPC"));
            logAsCaller(kLogDetail, "IPC", "traced");
            EXPECT_EQ(log->file() != nullptr, c.logged);
        }
        setLogLevel(2);
        if (c.logged) {
            EXPECT_EQ(contentsOf(logFile), "IPC: traced\n");
            struct stat info {};
            // The mask strips the file type bits. Only the owner may read and write the file or
            // enter its folder.
            ASSERT_EQ(::stat(logFile.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
            ASSERT_EQ(::stat(logFile.parent_path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        } else if (c.plantLink) {
            EXPECT_EQ(contentsOf(target), "keep") << "never written through a link";
        } else {
            EXPECT_FALSE(std::filesystem::exists(logFile));
        }
    }
    // The registry is shut down while its settings folder still exists; home is removed only when
    // the test returns.
    OV::GP::shutdownRegistry();
    ::unsetenv("OV_SETTINGS_DIR");
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace
