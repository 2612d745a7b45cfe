#pragma once

// The host's writes to a simulated unit, told briefly: one line per kind of write (the LED reports, each screen, the
// screens' settings, any other report, feature or I/O control by its id or code), decoded, and at most one line per
// kind in a while. The first write of a kind is told after a short gathering time (a burst of strips is one line);
// what follows within the quiet time after a line is gathered and told at its end, or not at all when it changed
// nothing. The screens' pictures are saved as PNG files in a folder when one is given, their paths told once.

#include "DisplayScreens.h"

#include "platform/devices/SimulatedDevice.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace OV::Tools {

class HostWriteLog {
public:
    using Clock = std::chrono::steady_clock;
    using Say = std::function<void(const std::string&)>;

    struct Timing {
        Clock::duration gather = std::chrono::milliseconds(250);
        Clock::duration quiet = std::chrono::seconds(2);
    };

    // colourScreens: the unit's colour screens, which the log's frames build up; pictures: the folder of the screens'
    // PNG files (made when missing), or empty for none; name: the start of their file names (the unit's serial).
    HostWriteLog(Say say, Timing timing, DisplayScreens& colourScreens, std::filesystem::path pictures,
                 std::string name);
    // Tells what is still gathered.
    ~HostWriteLog();
    HostWriteLog(const HostWriteLog&) = delete;
    HostWriteLog& operator=(const HostWriteLog&) = delete;

    void onWrite(const Platform::SimulatedHostWrite& write);
    // Tells every gathered kind now (for the end of the program and for tests).
    void flush();

private:
    enum class Shape { LEDs, ReportScreen, ScreenSettings, ColourScreen, Other };
    // The op, the code of an I/O control and the id of a report (the colour screen's number for its frames).
    using Key = std::tuple<int, uint32_t, int>;

    struct Kind {
        Shape shape = Shape::Other;
        std::string name;
        std::vector<uint8_t> told;                        // the bytes at the last line (LEDs, settings, other)
        std::vector<uint8_t> latest;                      // the newest bytes
        unsigned writes = 0;                              // since the last line
        int32_t left = 0, top = 0, right = 0, bottom = 0; // the region drawn since the last line (screens)
        bool broken = false;                              // a colour frame that did not decode
        bool due = false;
        Clock::time_point dueAt;
        Clock::time_point quietUntil;
        bool pictureTold = false;      // its picture's path, or why it has none
        bool setUpMissingTold = false; // that its screen was not set up
    };

    Key keyOf(const Platform::SimulatedHostWrite& write) const;
    Kind makeKind(const Platform::SimulatedHostWrite& write) const;
    void gather(Kind& kind, const Platform::SimulatedHostWrite& write);
    // The line of what the kind gathered, or nothing when it changed nothing; restarts its gathering.
    std::string lineOf(Kind& kind);
    void tellDue(std::unique_lock<std::mutex>& lock, bool all);
    void run(std::stop_token stop);

    Say m_say;
    Timing m_timing;
    DisplayScreens& m_colourScreens;
    std::filesystem::path m_pictures;
    std::string m_name;
    ReportScreens m_reportScreens;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<Key, Kind> m_kinds;
    uint64_t m_generation = 0; // counts the kinds that became due, so that the teller sees an earlier one
    std::jthread m_teller;     // last: stops before the rest goes
};

} // namespace OV::Tools
