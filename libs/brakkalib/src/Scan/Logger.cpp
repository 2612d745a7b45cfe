#include "OV/BRAKKA/Logger.h"

#include "OV/GP/StringUtils.h"
#include "platform/files/FileStream.h"
#include "platform/folders/FolderChain.h"
#include "platform/folders/UserFolders.h"
#include "platform/shellopen/ShellOpen.h"
#include "platform/timers/SystemTimeTicks.h"

#include <boost/lockfree/stack.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>

namespace OV::BRAKKA {

namespace {

constexpr std::int32_t kLevelThreshold = LOG_TRACE;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::size_t kBugReportRuleLength = 112;
constexpr const char* kLevelNames[] = {"FATAL", "ERROR", "WARN ", "INFO ", "DEBUG", "TRACE"};

// A log call's stamp is read from the processor's counter where it can be: reading the system clock is most of the
// cost of a call otherwise.
std::int64_t systemTicksNow() {
    return Platform::systemTimeTicks();
}

bool isLevel(std::int32_t level) {
    return level >= LOG_FATAL && level <= LOG_TRACE;
}

using SlotStack = boost::lockfree::stack<std::uint16_t, boost::lockfree::capacity<Logger::kQueueCapacity>>;

// The process-wide logger, made before the first use. Its queue is a pool of preallocated entries: a log call takes a
// free slot, copies the two texts into it (into the capacity the slot's texts kept from earlier entries, so that a
// warm logger allocates nothing) and pushes the slot's number onto the queue; a drain hands each queued slot's entry
// on and returns the slot to the free ones. Both stacks are lock-free; the slot's texts belong to whoever holds its
// number.
struct LoggerState {
    LoggerState() {
        for (std::size_t slot = Logger::kQueueCapacity; slot-- > 0;)
            freeSlots.bounded_push(static_cast<std::uint16_t>(slot));
    }

    std::array<std::atomic<std::uint64_t>, 6> counters{};
    std::array<LoggerEntry, Logger::kQueueCapacity> slots;
    SlotStack freeSlots;
    SlotStack queue;
    std::atomic<bool> drainEnabled{true};
    GP::Signal<void(const LoggerEntry&)> signal;
    // The log file.
    std::mutex fileMutex;
    bool appendSource = false;
    bool bugReportHint = false;
    std::filesystem::path path;
    std::filesystem::path trustedFolder;
    Platform::FileStream file;
    bool fileOpen = false;
    GP::ScopedConnection writer;
};

LoggerState& state() {
    static LoggerState instance;
    return instance;
}

void deliver(const LoggerEntry& entry) {
    state().signal(entry);
}

void deliverRepeatNotice(std::uint64_t count) {
    LoggerEntry notice;
    notice.time = systemTicksNow();
    notice.level = LOG_WARN;
    notice.message = GP::toWide("(last message was repeated " + std::to_string(count) + " times)");
    deliver(notice);
}

void logText(std::int32_t level, const char* message) {
    Logger::log(level, std::string_view(message), u"LoggerFile");
}

} // namespace

std::u16string loggerSource(std::string_view file, int line) {
    const auto slash = file.find_last_of("/\\");
    if (slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    const auto dot = file.find('.');
    if (dot != std::string_view::npos)
        file = file.substr(0, dot);
    return GP::toWide(std::string(file) + "(" + std::to_string(line) + ")");
}

void Logger::log(std::int32_t level, std::u16string_view message, std::u16string_view source) {
    if (!isLevel(level))
        return;
    LoggerState& logger = state();
    logger.counters[std::size_t(level)].fetch_add(1, std::memory_order_relaxed);
    if (level > kLevelThreshold)
        return;
    std::uint16_t slot = 0;
    if (!logger.freeSlots.pop(slot))
        return;
    LoggerEntry& entry = logger.slots[slot];
    entry.time = systemTicksNow();
    entry.level = level;
    entry.message.assign(message);
    entry.source.assign(source);
    logger.queue.bounded_push(slot);
}

void Logger::log(std::int32_t level, std::string_view utf8Message, std::u16string_view source) {
    log(level, std::u16string_view(GP::toWide(utf8Message)), source);
}

std::uint64_t Logger::count(std::int32_t level) {
    return isLevel(level) ? state().counters[std::size_t(level)].load(std::memory_order_relaxed) : 0;
}

void Logger::enableDrain(bool on) {
    state().drainEnabled.store(on);
}

GP::Signal<void(const LoggerEntry&)>& Logger::logSignal() {
    return state().signal;
}

void Logger::setLogFile(bool appendSource, const std::filesystem::path& path, bool bugReportHint,
                        const std::filesystem::path& trustedFolder) {
    LoggerState& logger = state();
    {
        std::lock_guard<std::mutex> hold(logger.fileMutex);
        logger.appendSource = appendSource;
        logger.path = path;
        logger.trustedFolder = trustedFolder;
        logger.bugReportHint = bugReportHint;
    }
    LoggerFile::open();
    if (LoggerFile::isOpen())
        logger.writer = logger.signal.connect(&LoggerFile::writeEntry);
}

void Logger::drain() {
    if (state().drainEnabled.load())
        foldRepeats({}, 0);
}

void Logger::foldRepeats(std::u16string lastMessage, std::uint64_t repeatCount) {
    // A pass starts with no last message, so that a first entry with an empty message is delivered too.
    std::optional<std::u16string> last;
    if (!lastMessage.empty())
        last = std::move(lastMessage);
    LoggerState& logger = state();
    auto process = [&](const LoggerEntry& entry) {
        if (last && entry.message == *last) {
            ++repeatCount;
            return;
        }
        if (repeatCount > 0) {
            deliverRepeatNotice(repeatCount);
            repeatCount = 0;
        }
        last = entry.message;
        deliver(entry);
    };
    logger.queue.consume_all_atomic_reversed([&](std::uint16_t slot) {
        // A slot that fails to deliver its entry still goes back, or the rest of the pass would be lost with it.
        try {
            process(logger.slots[slot]);
        } catch (...) {
        }
        logger.freeSlots.bounded_push(slot);
    });
    // A run that reaches the end of the pass is reported too: its count belongs to this pass alone.
    if (repeatCount > 0)
        deliverRepeatNotice(repeatCount);
}

void LoggerFile::open() {
    LoggerState& logger = state();
    std::lock_guard<std::mutex> hold(logger.fileMutex);
    // The file is appended to as a private file of this user: opened without following a link planted at its name
    // (or waiting on a FIFO), and refused unless it is a regular file with one name.
    std::error_code error;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(logger.path, error));
    // The folders below the trusted one are opened one by one without following a link either.
    const std::filesystem::path below =
        logger.trustedFolder.empty() ? std::filesystem::path() : logger.path.lexically_relative(logger.trustedFolder);
    const bool chained = !below.empty() && *below.begin() != "..";
    GP::Expected<Platform::OwnedDescriptor> opened =
        chained ? Platform::openPrivateFileBelow(logger.trustedFolder, below, true)
                : Platform::openPrivateFile(logger.path, true);
    logger.file = opened ? Platform::adoptDescriptorAsStream(opened->release(), "ab") : Platform::FileStream();
    logger.fileOpen = logger.file != nullptr;
    const std::int32_t level = logger.fileOpen ? LOG_INFO : LOG_WARN;
    if (!existed)
        logText(level, logger.fileOpen ? "Logfile created" : "Logfile creation failed");
    else
        logText(level, logger.fileOpen ? "---------  Logfile open" : "Opening logfile failed.");
}

bool LoggerFile::isOpen() {
    LoggerState& logger = state();
    std::lock_guard<std::mutex> hold(logger.fileMutex);
    return logger.fileOpen;
}

std::u16string LoggerFile::formatLine(const LoggerEntry& entry) {
    // The entry's own time: its second in local calendar time and the milliseconds into that second. (Counting the
    // milliseconds from a reference instant instead would shift every line by the reference's fraction of a second.)
    // The divisions round down, so that a time before the epoch reads right too.
    std::int64_t wholeSeconds = entry.time / kTicksPerSecond;
    if (entry.time % kTicksPerSecond < 0)
        --wholeSeconds;
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds);
    const int milliseconds = static_cast<int>((entry.time - wholeSeconds * kTicksPerSecond) / kTicksPerMillisecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d.%03d]", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds);
    const char* name = isLevel(entry.level) ? kLevelNames[entry.level] : "";
    return GP::toWide(std::string(stamp) + " " + name + " - ") + entry.message;
}

void LoggerFile::writeEntry(const LoggerEntry& entry) {
    LoggerState& logger = state();
    std::lock_guard<std::mutex> hold(logger.fileMutex);
    if (!logger.fileOpen)
        return;
    std::string line = GP::wideToUtf8(formatLine(entry));
    if (logger.appendSource && entry.level <= LOG_WARN && !entry.source.empty())
        line += " at " + GP::wideToUtf8(entry.source);
    if (line.empty())
        return;
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), logger.file.get());
    std::fflush(logger.file.get());
}

void LoggerFile::close() {
    LoggerState& logger = state();
    if (!isOpen())
        return;
    logText(LOG_INFO, "---------  Logfile close");
    Logger::drain();
    if (logger.bugReportHint && (Logger::count(LOG_FATAL) > 0 || Logger::count(LOG_ERROR) > 0)) {
        const std::string rule(kBugReportRuleLength, '-');
        Logger::log(LOG_INFO, std::string_view(rule), u"LoggerFile");
        logText(LOG_INFO, "An Error has occurred. Please file a bug report in Centercode and attach the information "
                          "contained in this file.");
        Logger::log(LOG_INFO, std::string_view(rule), u"LoggerFile");
        Logger::drain();
        std::filesystem::path path;
        {
            std::lock_guard<std::mutex> hold(logger.fileMutex);
            path = logger.path;
        }
        Platform::openWithDesktop(path.string());
    }
    logger.writer.disconnect();
    std::lock_guard<std::mutex> hold(logger.fileMutex);
    logger.file.reset();
    logger.fileOpen = false;
}

} // namespace OV::BRAKKA
