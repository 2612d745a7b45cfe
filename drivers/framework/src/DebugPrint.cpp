#include "OV/Drivers/DebugPrint.h"

#include "platform/service/EventLog.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace OV::Drivers {

namespace {

// The debug level and the break flag are the drivers' two global switches.
std::atomic<int> g_debugLevel{0};
std::atomic<bool> g_breakOnFailure{false};

struct Capture {
    std::mutex mutex;
    bool active = false;
    std::vector<std::string> lines;
};

Capture& capture() {
    static Capture instance;
    return instance;
}

void emit(int minimumLevel, const char* format, va_list arguments) {
    if (g_debugLevel.load(std::memory_order_relaxed) < minimumLevel) {
        return;
    }
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    {
        Capture& sink = capture();
        std::lock_guard lock(sink.mutex);
        if (sink.active) {
            sink.lines.emplace_back(text);
        } else {
            Platform::reportDebugLine(text);
        }
    }
    if (g_breakOnFailure.load(std::memory_order_relaxed)) {
        std::raise(SIGTRAP);
    }
}

} // namespace

void setDebugLevel(int level) {
    g_debugLevel.store(level);
}

int debugLevel() {
    return g_debugLevel.load();
}

void setBreakOnFailure(bool enabled) {
    g_breakOnFailure.store(enabled);
}

void DbgPrintEx(unsigned, unsigned, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    emit(1, format, arguments);
    va_end(arguments);
}

void driverPrint(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    emit(1, format, arguments);
    va_end(arguments);
}

void driverPrintFrequent(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    emit(3, format, arguments);
    va_end(arguments);
}

ScopedDebugCapture::ScopedDebugCapture(int level) : m_previousLevel(debugLevel()) {
    Capture& sink = capture();
    std::lock_guard lock(sink.mutex);
    sink.active = true;
    sink.lines.clear();
    g_debugLevel.store(level);
}

ScopedDebugCapture::~ScopedDebugCapture() {
    Capture& sink = capture();
    std::lock_guard lock(sink.mutex);
    sink.active = false;
    sink.lines.clear();
    g_debugLevel.store(m_previousLevel);
}

std::vector<std::string> ScopedDebugCapture::lines() const {
    Capture& sink = capture();
    std::lock_guard lock(sink.mutex);
    return sink.lines;
}

bool ScopedDebugCapture::contains(const std::string& text) const {
    for (const std::string& line : lines()) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace OV::Drivers
