#include "platform/service/EventLog.h"

#include <mutex>
#include <syslog.h>

namespace OV::Platform {

namespace {

struct EventLogState {
    std::mutex mutex;
    std::string sourceName; // the system log keeps a pointer to it
    bool open = false;
};

EventLogState& state() {
    static EventLogState eventLog;
    return eventLog;
}

} // namespace

void openEventLog(const std::string& sourceName) {
    EventLogState& log = state();
    std::lock_guard lock(log.mutex);
    if (log.open) {
        ::closelog();
    }
    log.sourceName = sourceName;
    ::openlog(log.sourceName.c_str(), LOG_PID, LOG_DAEMON);
    log.open = true;
}

bool isEventLogOpen() {
    EventLogState& log = state();
    std::lock_guard lock(log.mutex);
    return log.open;
}

void reportErrorEvent(uint32_t eventId, const std::string& text) {
    EventLogState& log = state();
    std::lock_guard lock(log.mutex);
    if (log.open) {
        ::syslog(LOG_ERR, "[0x%08X] %s", eventId, text.c_str());
    }
}

namespace {

void reportLine(int priority, const std::string& text) {
    EventLogState& log = state();
    std::lock_guard lock(log.mutex);
    if (log.open) {
        ::syslog(priority, "%s", text.c_str());
    }
}

} // namespace

void reportErrorLine(const std::string& text) {
    reportLine(LOG_ERR, text);
}

void reportWarningLine(const std::string& text) {
    reportLine(LOG_WARNING, text);
}

void reportDebugLine(const std::string& text) {
    reportLine(LOG_DEBUG, text);
}

void closeEventLog() {
    EventLogState& log = state();
    std::lock_guard lock(log.mutex);
    if (log.open) {
        ::closelog();
        log.open = false;
    }
}

} // namespace OV::Platform
