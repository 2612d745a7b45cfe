#pragma once

// The drivers' debug messages. A message goes to syslog (or to a test's capture) when the debug level is 1 or more;
// the frequent ones need level 3. With the break flag set, the process stops in the debugger (SIGTRAP) after each
// failure message. Both are program options; 0 by default.

#include <functional>
#include <string>
#include <vector>

namespace OV::Drivers {

inline constexpr unsigned kDebugComponentId = 79;

void setDebugLevel(int level);
int debugLevel();
void setBreakOnFailure(bool enabled);

// Prints at level 1 (DbgPrintEx with the component id and level 0 of the drivers).
void DbgPrintEx(unsigned componentId, unsigned level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A failure message: printed from debug level 1.
void driverPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A very frequent failure message: printed from debug level 3.
void driverPrintFrequent(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Collects the printed lines for the life of the object, in place of syslog, at the given debug level.
class ScopedDebugCapture {
public:
    explicit ScopedDebugCapture(int level = 1);
    ~ScopedDebugCapture();
    ScopedDebugCapture(const ScopedDebugCapture&) = delete;
    ScopedDebugCapture& operator=(const ScopedDebugCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;

private:
    int m_previousLevel;
};

} // namespace OV::Drivers
