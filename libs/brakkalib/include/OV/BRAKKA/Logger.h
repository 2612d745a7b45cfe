#pragma once

// The scanner's logger. Any thread calls Logger::log: the entry is copied into a node of a lock-free stack of 1024
// preallocated nodes, with no lock and no I/O (a full stack drops the entry). A drain takes every queued entry at
// once, folds runs of one message into a repeat notice and hands each entry to the log signal, to which the log file
// writer connects; draining belongs to one thread at a time. The logger is process-wide.

#include "OV/GP/Signal.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace OV::BRAKKA {

enum LoggerLevel : std::int32_t {
    LOG_FATAL = 0,
    LOG_ERROR = 1,
    LOG_WARN = 2,
    LOG_INFO = 3,
    LOG_DEBUG = 4,
    LOG_TRACE = 5,
};

struct LoggerEntry {
    std::int64_t time = 0; // system time, 100-ns ticks since 1970-01-01 UTC
    std::int32_t level = LOG_INFO;
    std::u16string message;
    std::u16string source; // "File(line)", may be empty
};

class Logger {
public:
    static constexpr std::size_t kQueueCapacity = 1024;

    // Counts the entry's level; queues a copy stamped with the current time unless the level is above the
    // threshold (5) or the queue is full. Levels outside 0 to 5 are neither counted nor queued.
    static void log(std::int32_t level, std::u16string_view message, std::u16string_view source = {});
    static void log(std::int32_t level, std::string_view utf8Message, std::u16string_view source = {});
    // The number of log calls of the level so far (0 for a level outside 0 to 5).
    static std::uint64_t count(std::int32_t level);

    // While off, a drain does nothing. On at start.
    static void enableDrain(bool on);
    // Stores the settings and opens the file (LoggerFile::open); when it opened, connects the file writer to the
    // log signal. A trusted folder that holds the path is opened as its path names it, and every folder from there
    // to the file without following a link; without one, the file's own folder is the trusted one.
    static void setLogFile(bool appendSource, const std::filesystem::path& path, bool bugReportHint,
                           const std::filesystem::path& trustedFolder = {});
    // One fold pass over everything queued, when delivery is on.
    static void drain();
    // Takes all queued entries at once and delivers them oldest first; an entry whose message equals the last one
    // delivered in this pass is counted instead, and the count goes out as a WARN notice
    // "(last message was repeated N times)" before the next different message and at the end of the pass.
    static void foldRepeats(std::u16string lastMessage, std::uint64_t repeatCount);

    static GP::Signal<void(const LoggerEntry&)>& logSignal();
};

class LoggerFile {
public:
    // Under the file mutex: creates the file when it does not exist, else opens it for appending; logs INFO
    // "Logfile created" or "---------  Logfile open", or WARN "Logfile creation failed" or "Opening logfile failed.".
    // Creates no folder; a link among the folders below the trusted one leaves the file closed, with the WARN line.
    static void open();
    static bool isOpen();
    // Under the file mutex: appends the entry's line in UTF-8 with CR LF and flushes; nothing while closed.
    static void writeEntry(const LoggerEntry& entry);
    // "[YYYY-MM-DD hh:mm:ss.mmm] LEVEL - message", in local time.
    static std::u16string formatLine(const LoggerEntry& entry);
    // Logs INFO "---------  Logfile close" and drains; with the bug-report hint and any FATAL or ERROR, adds the
    // bug-report lines, drains and opens the file in the shell; disconnects the writer and closes the file.
    static void close();
};

// "File(line)" for a source file path and a line: the file's name without folders and extension.
std::u16string loggerSource(std::string_view file, int line);

} // namespace OV::BRAKKA

// Logs with the calling source file and line as the entry's source; the source text is made once per call site.
#define OV_BRAKKA_LOG(level, message)                                                                                  \
    do {                                                                                                               \
        static const std::u16string ov_brakka_log_source = ::OV::BRAKKA::loggerSource(__FILE__, __LINE__);             \
        ::OV::BRAKKA::Logger::log((level), (message), ov_brakka_log_source);                                           \
    } while (false)
