#include "core/ServerTrace.h"

#include "OV/GP/KnownFolders.h"
#include "OV/QHL2/HWLog.h"

#include "platform/debugout/DebugOutput.h"
#include "platform/files/WriteAll.h"
#include "platform/service/EventLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace OV::QHL2::SERVER {

namespace {

void writeLine(int fd, std::string_view line) {
    Platform::writeAll(fd, line); // a log file that cannot take the line loses it
}

} // namespace

TraceSettings& TraceSettings::instance() {
    static TraceSettings settings;
    return settings;
}

void TraceSettings::setTraceReportLevel(unsigned level) {
    m_reportLevel.store(uint8_t(std::min<unsigned>(level, kMaxReportLevel)));
    mirrorToPipeLayer();
}

bool TraceSettings::isCategoryEnabled(std::string_view category) const {
    std::shared_lock lock(m_categoryMutex);
    return m_categories.find(category) != m_categories.end();
}

void TraceSettings::addTraceCategory(std::string_view category) {
    std::unique_lock lock(m_categoryMutex);
    m_categories.emplace(category);
}

void TraceSettings::removeCategory(std::string_view category) {
    std::unique_lock lock(m_categoryMutex);
    if (const auto found = m_categories.find(category); found != m_categories.end()) {
        m_categories.erase(found);
    }
}

void TraceSettings::clearTraceCategories() {
    std::unique_lock lock(m_categoryMutex);
    m_categories.clear();
}

std::vector<std::string> TraceSettings::categories() const {
    std::shared_lock lock(m_categoryMutex);
    return {m_categories.begin(), m_categories.end()};
}

TraceDestination TraceSettings::destination(size_t index) const {
    return m_destinations[std::min(index, kTraceDestinationCount - 1)].load();
}

void TraceSettings::setDestination(size_t index, TraceDestination destination) {
    if (index < kTraceDestinationCount) {
        m_destinations[index].store(destination);
        mirrorToPipeLayer();
    }
}

bool TraceSettings::openLogFile(const std::filesystem::path& path) {
    const int fd = GP::openPrivateFile(path, GP::PrivateFileMode::Truncate);
    std::lock_guard lock(m_writeMutex);
    if (m_logFile >= 0) {
        ::close(m_logFile);
    }
    m_logFile = fd;
    return fd >= 0;
}

bool TraceSettings::isLogFileOpen() const {
    std::lock_guard lock(m_writeMutex);
    return m_logFile >= 0;
}

void TraceSettings::closeLogFile() {
    std::lock_guard lock(m_writeMutex);
    if (m_logFile >= 0) {
        ::close(m_logFile);
        m_logFile = -1;
    }
}

bool TraceSettings::isEnabled(int level, std::string_view category) const {
    const uint8_t reportLevel = m_reportLevel.load();
    if (reportLevel >= kMaxReportLevel || int(reportLevel) > level) {
        return false;
    }
    return level > kTraceInfo || isCategoryEnabled(category);
}

void TraceSettings::write(int level, std::string_view line) {
    const TraceDestination target = destination(m_reportLevel.load());
    switch (target) {
    case TraceDestination::StandardError:
        Platform::writeToStandardError(line);
        return;
    case TraceDestination::LogFile: {
        std::lock_guard lock(m_writeMutex);
        if (m_logFile >= 0) {
            writeLine(m_logFile, line);
        }
        return;
    }
    case TraceDestination::None:
        break;
    }
    if (level == kTraceWarning || level == kTraceError) {
        std::string text(line);
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        Platform::reportErrorEvent(level == kTraceError ? kTraceEventId | 1u : kTraceEventId, text);
    }
}

void TraceSettings::reset() {
    m_reportLevel.store(kDefaultReportLevel);
    clearTraceCategories();
    for (auto& destination : m_destinations) {
        destination.store(TraceDestination::None);
    }
    closeLogFile();
    mirrorToPipeLayer();
}

// The pipe layer keeps its own threshold and, for report levels 0 and 1, its own stream: it follows the report
// level, and standard error when that is the destination of both. It never gets the log file, which this object
// may close while the pipe layer writes.
void TraceSettings::mirrorToPipeLayer() {
    setLogLevel(m_reportLevel.load());
    const bool toStandardError = m_destinations[0].load() == TraceDestination::StandardError &&
                                 m_destinations[1].load() == TraceDestination::StandardError;
    setLogOutput(toStandardError ? 1 : 0);
}

void serverLogPrint(int level, const char* format, ...) {
    char buffer[kMaxTraceLineLength];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return;
    }
    TraceSettings::instance().write(level, std::string_view(buffer, std::min(size_t(length), sizeof buffer - 1)));
}

} // namespace OV::QHL2::SERVER
