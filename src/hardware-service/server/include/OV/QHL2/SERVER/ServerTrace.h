#pragma once

// The hardware server's trace output: which lines appear (the report level and the enabled categories) and where
// each report level's lines go (nowhere, standard error or the server's log file). Lines that have nowhere to go
// and are warnings or errors are reported to the event log.
//
// A line of level L (1 information, 2 warning, 3 error) is produced only when the report level is at most L, and
// an information line only when its category is enabled. Writers read the settings through shared locks and
// atomics, so a change never races a writer.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2::SERVER {

enum TraceLevel : int {
    kTraceInfo = 1,
    kTraceWarning = 2,
    kTraceError = 3,
};

enum class TraceDestination : uint8_t {
    None = 0,
    StandardError = 1,
    LogFile = 2,
};

inline constexpr uint8_t kDefaultReportLevel = 2;
inline constexpr uint8_t kMaxReportLevel = 4;
inline constexpr size_t kTraceDestinationCount = 4; // one per report level 0-3; level 4 writes nothing
// Event id of a warning reported to the event log; an error's has bit 0 set.
inline constexpr uint32_t kTraceEventId = 0xC0000102;
inline constexpr size_t kMaxTraceLineLength = 1024; // with the terminating zero

// The process's trace settings; starts at report level 2, no category, no destination, log file closed.
class TraceSettings {
public:
    static TraceSettings& instance();

    uint8_t reportLevel() const { return m_reportLevel.load(); }
    // Values above 4 are stored as 4.
    void setTraceReportLevel(unsigned level);

    bool isCategoryEnabled(std::string_view category) const;
    void addTraceCategory(std::string_view category);
    void removeCategory(std::string_view category);
    void clearTraceCategories();
    // The enabled categories in set order.
    std::vector<std::string> categories() const;

    // The destination of the report level; indexes above 3 read entry 3.
    TraceDestination destination(size_t index) const;
    void setDestination(size_t index, TraceDestination destination);

    // Creates or truncates the log file (mode 0600, never through a link). False when that failed: the file stays
    // closed and lines routed to it are lost.
    bool openLogFile(const std::filesystem::path& path);
    bool isLogFileOpen() const;
    void closeLogFile();

    // Held by every trace command while it reads or changes the settings.
    std::mutex& commandMutex() { return m_commandMutex; }

    bool isEnabled(int level, std::string_view category) const;

    // Writes one line to the destination of the current report level; without one, a warning or an error goes to
    // the event log.
    void write(int level, std::string_view line);

    // Back to the start state (tests and a service that starts again in the same process).
    void reset();

private:
    TraceSettings() = default;
    void mirrorToPipeLayer();

    std::atomic<uint8_t> m_reportLevel{kDefaultReportLevel};
    mutable std::shared_mutex m_categoryMutex;
    std::set<std::string, std::less<>> m_categories;
    std::array<std::atomic<TraceDestination>, kTraceDestinationCount> m_destinations{};
    mutable std::mutex m_writeMutex; // one line at a time; guards the log file
    int m_logFile = -1;
    std::mutex m_commandMutex;
};

// Formats one line (at most 1023 bytes are kept) and writes it as TraceSettings::write does. Does not filter:
// callers test the level and the category first, as serverTrace does.
void serverLogPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace OV::QHL2::SERVER

// One trace line whose format begins with "%s: " for the category, when its level and category are enabled. A
// macro, so that the compiler checks the format against the category and the arguments as they are written.
#define serverTrace(level, category, format, ...)                                                                      \
    do {                                                                                                               \
        if (::OV::QHL2::SERVER::TraceSettings::instance().isEnabled((level), (category))) {                            \
            ::OV::QHL2::SERVER::serverLogPrint((level), format, (category)__VA_OPT__(, ) __VA_ARGS__);                 \
        }                                                                                                              \
    } while (false)
