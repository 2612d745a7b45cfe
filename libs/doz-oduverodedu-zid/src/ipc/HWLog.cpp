/*
 * Holds the process-wide log settings and writes finished lines to a stream, an attached debugger
 * or the system event log. Callers first ask isLogEnabled, which weighs the level against the
 * threshold and the channel list, and then call logPrint, which does not filter by threshold
 * itself. Everything lives in one LogState, with atomics for the values read on each line and
 * separate mutexes for the stream, the channels and the event source.
 */
#include "OV/QHL2/HWLog.h"

#include "platform/debugout/DebugOutput.h"
#include "platform/service/EventLog.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace OV::QHL2 {

namespace {

constexpr size_t kLogBufferSize = 1024;
// At this threshold isLogEnabled refuses every level, so it switches logging off.
constexpr uint8_t kMaxThreshold = 4;

struct LogState {
    std::atomic<uint8_t> threshold{2};
    // The default threshold of 2 has no slot here, so stream output needs the threshold lowered to
    // 0 or 1 as well as a stream set.
    std::array<std::atomic<std::FILE*>, 2> streams{}; // for thresholds 0 and 1
    std::mutex streamMutex;

    std::shared_mutex channelMutex;
    std::vector<std::string> channels; // sorted byte-wise

    std::mutex eventSourceMutex;
    bool eventSourceRegistered = false;
};

LogState& state() {
    static LogState logState;
    return logState;
}

// A debugger is attached when the process is traced.
bool isDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // Any nonzero digit means a tracer: "TracerPid: 0" gives false, "TracerPid: 4210"
            // gives true. If the status file cannot be read, the answer is false.
            const auto digits = line.find_first_of("123456789");
            return digits != std::string::npos;
        }
    }
    return false;
}

} // namespace

void logPrint(int level, const char* format, ...) {
    LogState& log = state();
    const uint8_t threshold = log.threshold.load(std::memory_order_relaxed);
    std::FILE* stream = threshold < log.streams.size() ? log.streams[threshold].load() : nullptr;

    char buffer[kLogBufferSize];
    bool formatted = false;
    va_list arguments;
    va_start(arguments, format);
    // Formats lazily and at most once, since several outputs may want the same text and vsnprintf
    // uses up the argument list.
    auto format_once = [&] {
        if (!formatted) {
            std::vsnprintf(buffer, sizeof buffer, format, arguments); // cuts at 1023 characters
            formatted = true;
        }
    };

    if (stream != nullptr) {
        format_once();
        std::lock_guard lock(log.streamMutex);
        std::fputs(buffer, stream);
        std::fflush(stream);
    }
    if (isDebuggerAttached()) {
        format_once();
        Platform::writeDebugOutput(buffer);
    }
    // The event log stands in when no stream is active, and takes warnings and errors only, once a
    // source is registered.
    if (stream == nullptr && (level == kLogWarning || level == kLogError)) {
        std::lock_guard lock(log.eventSourceMutex);
        if (log.eventSourceRegistered) {
            format_once();
            Platform::reportErrorLine(buffer);
        }
    }
    va_end(arguments);
}

// Mode 0 turns the stream off, 1 selects stderr and 2 the given stream, which the caller keeps
// owning; other modes change nothing.
void setLogOutput(int mode, std::FILE* stream) {
    LogState& log = state();
    std::FILE* target;
    switch (mode) {
    case 0:
        target = nullptr;
        break;
    case 1:
        target = stderr;
        break;
    case 2:
        target = stream;
        break;
    default:
        return;
    }
    // Makes the switch wait until a line being written is finished.
    std::lock_guard lock(log.streamMutex);
    for (auto& slot : log.streams) {
        slot.store(target);
    }
}

void setLogLevel(unsigned level) {
    // Limited before narrowing to a byte: 256 becomes 4, where a bare cast would wrap to 0 and
    // enable everything.
    state().threshold.store(uint8_t(std::min<unsigned>(level, kMaxThreshold)));
}

uint8_t logLevel() {
    return state().threshold.load(std::memory_order_relaxed);
}

void initLogChannels() {
    static constexpr std::string_view kChannels[] = {"DFUDevice",     "Debug",      "FX2Device",  "HIDDevice",
                                                     "IPC",           "MIDIParser", "OVUCDevice", "Subscription",
                                                     "USBBulkDevice", "USBDevice"};
    LogState& log = state();
    std::unique_lock lock(log.channelMutex);
    for (std::string_view channel : kChannels) {
        if (!std::binary_search(log.channels.begin(), log.channels.end(), channel)) {
            log.channels.emplace_back(channel);
            // Sorted after each insertion because the next binary search depends on the order. A
            // repeated call adds no duplicates.
            std::sort(log.channels.begin(), log.channels.end());
        }
    }
}

bool isLogChannelEnabled(std::string_view channel) {
    LogState& log = state();
    std::shared_lock lock(log.channelMutex);
    return std::binary_search(log.channels.begin(), log.channels.end(), channel);
}

bool isLogEnabled(int level, std::string_view channel) {
    const uint8_t threshold = logLevel();
    if (threshold >= kMaxThreshold || threshold > level) {
        return false;
    }
    // Channels matter only for levels up to kLogDetail; higher ones pass on the threshold alone.
    // Until initLogChannels has run the list is empty, so detail lines stay off.
    return level > kLogDetail || isLogChannelEnabled(channel);
}

void registerLogEventSource(const std::string& name) {
    LogState& log = state();
    std::lock_guard lock(log.eventSourceMutex);
    Platform::openEventLog(name);
    log.eventSourceRegistered = true;
}

void deregisterLogEventSource() {
    LogState& log = state();
    std::lock_guard lock(log.eventSourceMutex);
    if (log.eventSourceRegistered) {
        Platform::closeEventLog();
        log.eventSourceRegistered = false;
    }
}

} // namespace OV::QHL2
