/*
 * Checks the process-wide logger: its queue, the folding of repeated messages, the layout of lines
 * and time stamps, and the opening and closing of the log file. Entries wait in the queue until a
 * drain delivers them to the signal, where the fixture records them. File contents are read back
 * after the file has been closed, since closing also writes what is still queued. Because queue,
 * counters and file are shared by the process, the fixture resets the queue and the file around
 * each test.
 */
#include "OV/BRAKKA/Logger.h"

#include "OV/GP/StringUtils.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OV::BRAKKA;
using ::testing::ElementsAre;

// The logger is process-wide: each test starts with an empty queue and no log file, and records what is delivered.
class LoggerTests : public ::testing::Test {
protected:
    LoggerTests() {
        // The file is closed first, so that anything closing leaves in the queue is removed by the
        // drain. The recorder is connected last and therefore sees nothing from before the test.
        LoggerFile::close();
        Logger::enableDrain(true);
        Logger::drain();
        m_recorder = Logger::logSignal().connect([this](const LoggerEntry& entry) { delivered.push_back(entry); });
    }
    ~LoggerTests() override {
        // Disconnecting first keeps entries of the clean-up out of a fixture that is going away.
        // The file is closed before the scratch folder member is destroyed, and draining is
        // switched on again in case a test ended while it was off.
        m_recorder.disconnect();
        LoggerFile::close();
        Logger::enableDrain(true);
        Logger::drain();
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : delivered)
            texts.push_back(OV::GP::wideToUtf8(entry.message));
        return texts;
    }

    // The log file's lines without their time stamps ("LEVEL - message"), and whether every line ends in CR LF.
    static std::vector<std::string> fileLines(const std::filesystem::path& file, bool* crlf = nullptr) {
        const std::string text = OV::TestSupport::readTextFile(file);
        std::vector<std::string> lines;
        bool allCrlf = true;
        std::size_t start = 0;
        while (start < text.size()) {
            // Text after the last line feed counts as a line too, but without a carriage return it
            // makes crlf false.
            auto end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (line.empty() || line.back() != '\r')
                allCrlf = false;
            else
                line.pop_back();
            // The stamp "[YYYY-MM-DD hh:mm:ss.mmm] " takes 26 characters. Shorter lines have no
            // stamp and are kept whole, such as "earlier" in the append test.
            lines.push_back(line.size() > 26 ? line.substr(26) : line);
            start = end + 1;
        }
        if (crlf != nullptr)
            *crlf = allCrlf;
        return lines;
    }

    std::vector<LoggerEntry> delivered;
    OV::TestSupport::ScratchFolder folder;

private:
    // Declared last and so destroyed first, before the vector its callback writes to.
    OV::GP::ScopedConnection m_recorder;
};

TEST_F(LoggerTests, RepeatsFoldWithinOnePassOnly) {
    Logger::log(LOG_INFO, "A");
    // The level differs from the entry before, yet the equal text makes it a repeat.
    Logger::log(LOG_TRACE, "A");
    Logger::log(LOG_INFO, "B");
    Logger::drain();
    EXPECT_THAT(messages(), ElementsAre("A", "(last message was repeated 1 times)", "B"));
    // The summary is an entry of its own, with its own level and no source, and not a copy of the
    // repeated one.
    EXPECT_EQ(delivered[1].level, LOG_WARN);
    EXPECT_TRUE(delivered[1].source.empty());

    delivered.clear();
    // "B" was also the last message of the previous pass, but it is delivered again because
    // folding starts afresh with each drain.
    Logger::log(LOG_INFO, "B");
    Logger::drain();
    EXPECT_THAT(messages(), ElementsAre("B"));

    // A run that reaches the end of a pass is reported there; an empty first message is delivered.
    delivered.clear();
    Logger::log(LOG_INFO, "");
    Logger::log(LOG_INFO, "C");
    Logger::log(LOG_INFO, "C");
    Logger::log(LOG_INFO, "C");
    Logger::drain();
    EXPECT_THAT(messages(), ElementsAre("", "C", "(last message was repeated 2 times)"));
}

TEST_F(LoggerTests, TheQueueHoldsTheFirst1024EntriesAndCountsEveryCall) {
    // The counters run on for the whole process, so the test compares a difference.
    const std::uint64_t debugBefore = Logger::count(LOG_DEBUG);
    // One entry more than the queue holds: 0 to 1023 stay, and 1024 is dropped but still counted.
    for (int i = 0; i < 1025; ++i)
        Logger::log(LOG_DEBUG, std::to_string(i));
    // Numbers outside the known levels have no counter, and asking for one gives 0.
    Logger::log(7, "no level");
    Logger::log(-1, "no level");
    EXPECT_EQ(Logger::count(LOG_DEBUG) - debugBefore, 1025u);
    EXPECT_EQ(Logger::count(7), 0u);
    Logger::drain();
    ASSERT_EQ(delivered.size(), 1024u);
    EXPECT_EQ(messages().front(), "0");
    EXPECT_EQ(messages().back(), "1023");
}

TEST_F(LoggerTests, DrainDoesNothingWhileSwitchedOff) {
    Logger::log(LOG_INFO, "kept");
    Logger::enableDrain(false);
    // A drain that is switched off must leave the queue alone, or "kept" would be lost before the
    // next one.
    Logger::drain();
    EXPECT_TRUE(delivered.empty());
    Logger::enableDrain(true);
    Logger::drain();
    EXPECT_THAT(messages(), ElementsAre("kept"));
}

TEST_F(LoggerTests, LineLayoutAndSources) {
    LoggerEntry entry;
    // Entry times are counts of 100-nanosecond ticks since the system clock's epoch.
    entry.time = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    entry.level = LOG_INFO;
    entry.message = u"Logfile created";
    const std::string line = OV::GP::wideToUtf8(LoggerFile::formatLine(entry));
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] INFO  - Logfile created)")))
        << line;

    // The folder and the extension are dropped, and the line number follows in brackets.
    EXPECT_EQ(loggerSource("/work/src/Scan/LoggerFile.cpp", 104), u"LoggerFile(104)");
    EXPECT_EQ(loggerSource("Bare.h", 7), u"Bare(7)");

    const auto file = folder / "sources.log";
    Logger::setLogFile(true, file, false);
    Logger::log(LOG_WARN, "warned", u"LoggerFile(104)");
    Logger::log(LOG_INFO, "informed", u"LoggerFile(105)");
    Logger::log(LOG_ERROR, "unplaced");
    // There is no drain before this, so the expected lines also show that closing writes the
    // queued entries ahead of its own last line. The source is appended to the warning but not to
    // the info line.
    LoggerFile::close();
    bool crlf = false;
    EXPECT_THAT(fileLines(file, &crlf),
                ElementsAre("INFO  - Logfile created", "WARN  - warned at LoggerFile(104)", "INFO  - informed",
                            "ERROR - unplaced", "INFO  - ---------  Logfile close"));
    EXPECT_TRUE(crlf);
}

// The seconds and milliseconds of a line's stamp ("ss.mmm"), which no time zone of whole minutes changes.
std::string secondsOfStamp(const std::string& line) {
    // In "[2024-03-05 14:07:09.042]" the seconds start at index 18 and six characters reach to the
    // last millisecond digit. A line too short for a stamp gives an empty text, which matches no
    // expected value.
    return line.size() >= 25 && line[0] == '[' ? line.substr(18, 6) : "";
}

std::string secondsOfMilliseconds(std::int64_t milliseconds) {
    char text[16];
    // Expects a time at or after the epoch, as the remainder of a negative number would be
    // negative. For example, 61042 gives "01.042".
    std::snprintf(text, sizeof text, "%02d.%03d", int(milliseconds / 1000 % 60), int(milliseconds % 1000));
    return text;
}

std::int64_t systemClockTicks() {
    return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A line shows its entry's own time, whatever the instant the logger started at.
TEST_F(LoggerTests, ALinesStampIsItsEntrysTime) {
    constexpr std::int64_t kSecond = 10'000'000;
    constexpr std::int64_t kStart = 1'709'647'629 * kSecond; // 2024-03-05 14:07:09 UTC
    // 420,000 ticks are 42 ms. One tick before the next second still shows .999, so times are cut
    // off and not rounded. 59.5 s after second 09 is 08.500 of the next minute. The tick before
    // the epoch must round down to 59.999, where plain division towards zero would give 00.000.
    const struct {
        std::int64_t time;
        const char* seconds;
    } cases[] = {
        {kStart + 420'000, "09.042"},
        {kStart, "09.000"},
        {kStart + kSecond - 1, "09.999"},
        {kStart + kSecond, "10.000"},
        {kStart + 59 * kSecond + 5'000'000, "08.500"},
        {-1, "59.999"}, // the last tick before the epoch
    };
    for (const auto& c : cases) {
        LoggerEntry entry;
        entry.time = c.time;
        entry.level = LOG_INFO;
        EXPECT_EQ(secondsOfStamp(OV::GP::wideToUtf8(LoggerFile::formatLine(entry))), c.seconds) << c.time;
    }

    // Entries logged now: each line's stamp lies between the clock's readings around its call.
    const auto file = folder / "stamps.log";
    Logger::setLogFile(false, file, false);
    Logger::drain();
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    for (int i = 0; i < 20; ++i) {
        // The clock is read before and after the call, so the entry's own time must lie between
        // the two readings.
        const std::int64_t before = systemClockTicks();
        Logger::log(LOG_INFO, "stamped " + std::to_string(i));
        calls.emplace_back(before, systemClockTicks());
    }
    LoggerFile::close();
    const std::string text = OV::TestSupport::readTextFile(file);
    std::vector<std::string> lines;
    // Just lines ending in CR LF are collected, so a line with another ending would make the count
    // below wrong.
    for (std::size_t start = 0, end = 0; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // This has to stop the test on failure, because the loop below indexes lines by the number of
    // calls.
    ASSERT_EQ(lines.size(), calls.size() + 2) << text; // after "Logfile created", before "Logfile close"
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const std::string shown = secondsOfStamp(lines[i + 1]);
        bool within = false;
        // 10,000 ticks make a millisecond. Each millisecond between the readings is tried as text,
        // since comparing seconds as numbers would fail when the minute turns from 59.999 to
        // 00.000.
        for (std::int64_t ms = calls[i].first / 10'000; ms <= calls[i].second / 10'000 && !within; ++ms)
            within = shown == secondsOfMilliseconds(ms);
        EXPECT_TRUE(within) << lines[i + 1] << " outside " << secondsOfMilliseconds(calls[i].first / 10'000) << " to "
                            << secondsOfMilliseconds(calls[i].second / 10'000);
    }
}

TEST_F(LoggerTests, AnExistingFileIsAppendedToAndAMissingFolderLeavesNoFile) {
    const auto file = folder / "append.log";
    // With content already in the file, the first line written says "open" instead of "created",
    // and the old text stays in front.
    OV::TestSupport::writeTextFile(file, "earlier\r\n");
    Logger::setLogFile(false, file, false);
    EXPECT_TRUE(LoggerFile::isOpen());
    Logger::log(LOG_TRACE, "\xC3\xA4 umlaut");
    LoggerFile::close();
    EXPECT_THAT(fileLines(file), ElementsAre("earlier", "INFO  - ---------  Logfile open", "TRACE - \xC3\xA4 umlaut",
                                             "INFO  - ---------  Logfile close"));

    const auto lost = folder / "missing" / "lost.log";
    // Opening does not create the missing folder. The failure is itself logged, so it reaches the
    // recorder through the queue with the next drain.
    Logger::setLogFile(false, lost, false);
    EXPECT_FALSE(LoggerFile::isOpen());
    Logger::log(LOG_INFO, "nowhere");
    Logger::drain();
    EXPECT_THAT(messages(), ::testing::Contains("Logfile creation failed"));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(LoggerTests, WithoutTheHintClosingWritesNoBugReportLines) {
    const auto file = folder / "hint.log";
    Logger::setLogFile(false, file, false);
    Logger::log(LOG_FATAL, "fatal");
    Logger::log(LOG_ERROR, "error");
    LoggerFile::close();
    const auto lines = fileLines(file);
    // The four lines are the opening line, the two messages and the closing line; a bug report
    // hint would add to them.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "INFO  - ---------  Logfile close");
    // Once closed, the file receives nothing more.
    Logger::log(LOG_INFO, "after");
    // The drain still delivers the entry to the signal, but there is no open file to write it to.
    Logger::drain();
    EXPECT_EQ(fileLines(file).size(), 4u);
}

} // namespace
