#pragma once

// How each HID controller model sends its LED store: the output reports that carry consecutive LED ranges (ids
// counting up from 0x80), whether a report goes out only when its bytes changed, the brightness levels of the
// conversion, and the LEDs that show only full or nothing (digits and meters) or are always lit.

#include <cstdint>
#include <span>
#include <string_view>

namespace OV::QHL2::SERVER::Outputs {

struct LEDRun {
    uint16_t first = 0;
    uint16_t last = 0; // inclusive
};

struct LEDReportRange {
    uint8_t reportId = 0;
    uint16_t first = 0;
    uint16_t count = 0;
};

enum class LevelFunction : uint8_t {
    Standard, // computeLevels
    Scaled,   // computeLevelsScaled with the layout's factor
};

struct HIDLEDLayout {
    std::string_view className;
    uint32_t ledCount = 0;
    std::span<const LEDReportRange> reports;
    bool changeDetection = false; // only reports whose bytes changed are written
    LevelFunction levels = LevelFunction::Standard;
    float factor = 1.0f;
    // LEDs converted with computeLevelsScaled(secondFactor) in place of the layout's levels.
    std::span<const LEDRun> secondFactorLEDs;
    float secondFactor = 1.0f;
    std::span<const LEDRun> fullOrOff; // shown only when the stored value is exactly the full value
    std::span<const LEDRun> alwaysOn;  // shown at the full value whatever is stored
};

// The full value of a stored percentage byte (100 %).
inline constexpr uint8_t kFullValue = 228;

// Every HID model's layout.
std::span<const HIDLEDLayout> hidLEDLayouts();
// The layout of a model class, or null.
const HIDLEDLayout* findHIDLEDLayout(std::string_view className);

} // namespace OV::QHL2::SERVER::Outputs
