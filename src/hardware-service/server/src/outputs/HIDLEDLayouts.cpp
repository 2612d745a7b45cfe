/*
 * Holds a constant table that describes, for each supported device class, how its LEDs are spread
 * over HID reports and which LEDs get special levels. Callers walk the whole table or look up one
 * row by class name. The rows refer to the range and run arrays above them, and all of it has
 * static lifetime, so returned spans and pointers stay valid.
 */
#include "outputs/HIDLEDLayouts.h"

namespace OV::QHL2::SERVER::Outputs {

namespace {

using R = LEDReportRange;
using L = LEDRun;
using F = LevelFunction;

// Each entry is report id, first LED and LED count. The ranges follow one another without a gap
// and add up to the LED count in the device's row: 48 + 56 + 31 = 135.
constexpr R kBrakkaMK2Reports[] = {{0x80, 0, 48}, {0x81, 48, 56}, {0x82, 104, 31}};
constexpr R kStudioReports[] = {{0x80, 0, 62}, {0x81, 62, 44}, {0x82, 106, 52}, {0x83, 158, 55}};
constexpr R kQuillMK1Reports[] = {{0x80, 0, 60}};
constexpr R kQuillMK2Reports[] = {{0x80, 0, 78}};
constexpr R kD2Reports[] = {{0x80, 0, 122}};
constexpr R kF1Reports[] = {{0x80, 0, 80}};
constexpr R kS2MK1Reports[] = {{0x80, 0, 61}};
constexpr R kS2MK2Reports[] = {{0x80, 0, 37}, {0x81, 37, 32}};
constexpr R kS4MK2Reports[] = {{0x80, 0, 52}, {0x81, 52, 62}, {0x82, 114, 60}};
constexpr R kS5Reports[] = {{0x80, 0, 104}, {0x81, 104, 104}, {0x82, 208, 73}};
constexpr R kS8Reports[] = {{0x80, 0, 118}, {0x81, 118, 118}, {0x82, 236, 73}};
constexpr R kX1MK2Reports[] = {{0x80, 0, 51}, {0x81, 51, 90}};
constexpr R kZ1Reports[] = {{0x80, 0, 21}};
constexpr R kZ2Reports[] = {{0x80, 0, 94}, {0x81, 94, 40}};

// Runs include both ends, so this one is the last four of 122 LEDs.
constexpr L kD2SecondFactor[] = {{118, 121}};
constexpr L kF1FullOrOff[] = {{0, 15}};
constexpr L kS2MK1FullOrOff[] = {{0, 0}, {16, 23}, {36, 36}};
constexpr L kS2MK1AlwaysOn[] = {{48, 49}};
constexpr L kS2MK2FullOrOff[] = {{0, 9}};
constexpr L kS2MK2AlwaysOn[] = {{28, 29}};
constexpr L kS4MK2FullOrOff[] = {{0, 6}, {8, 14}, {16, 22}, {24, 30}, {140, 173}};
constexpr L kS4MK2AlwaysOn[] = {{41, 41}};
constexpr L kS5FullOrOff[] = {{227, 270}};
constexpr L kS5AlwaysOn[] = {{273, 273}};
constexpr L kS8FullOrOff[] = {{236, 279}};
constexpr L kS8AlwaysOn[] = {{308, 308}};
constexpr L kX1MK2FullOrOff[] = {{51, 98}};
constexpr L kZ1FullOrOff[] = {{0, 13}};
// Runs count LEDs over the whole device, not within a report: 52 to 126 crosses from the first
// report into the second at 94.
constexpr L kZ2FullOrOff[] = {{0, 1}, {10, 11}, {52, 126}, {133, 133}};

// Rows are filled by position, so the order of the values matters. The second value must change
// together with the report ranges, and the run lists must stay below it.
constexpr HIDLEDLayout kLayouts[] = {
    {"BrakkaMK2", 135, kBrakkaMK2Reports, true, F::Standard, 1.0f, {}, 1.0f, {}, {}},
    {"BrakkaStudio", 213, kStudioReports, true, F::Standard, 1.0f, {}, 1.0f, {}, {}},
    {"BrakkaQuillMK1", 60, kQuillMK1Reports, false, F::Standard, 1.0f, {}, 1.0f, {}, {}},
    {"BrakkaQuillMK2", 78, kQuillMK2Reports, false, F::Standard, 1.0f, {}, 1.0f, {}, {}},
    {"SpindraDirixD2", 122, kD2Reports, false, F::Scaled, 1.0f, kD2SecondFactor, 0.125f, {}, {}},
    {"SpindraDirixF1", 80, kF1Reports, false, F::Standard, 1.0f, {}, 1.0f, kF1FullOrOff, {}},
    {"SpindraDirixS2MK1", 61, kS2MK1Reports, false, F::Standard, 1.0f, {}, 1.0f, kS2MK1FullOrOff, kS2MK1AlwaysOn},
    {"SpindraDirixS2MK2", 69, kS2MK2Reports, true, F::Standard, 1.0f, {}, 1.0f, kS2MK2FullOrOff, kS2MK2AlwaysOn},
    {"SpindraDirixS4MK2", 174, kS4MK2Reports, true, F::Standard, 1.0f, {}, 1.0f, kS4MK2FullOrOff, kS4MK2AlwaysOn},
    {"SpindraDirixS5", 281, kS5Reports, true, F::Scaled, 0.64f, {}, 1.0f, kS5FullOrOff, kS5AlwaysOn},
    {"SpindraDirixS8", 309, kS8Reports, true, F::Scaled, 0.64f, {}, 1.0f, kS8FullOrOff, kS8AlwaysOn},
    {"SpindraDirixX1MK2", 141, kX1MK2Reports, true, F::Standard, 1.0f, {}, 1.0f, kX1MK2FullOrOff, {}},
    {"SpindraDirixZ1", 21, kZ1Reports, false, F::Standard, 1.0f, {}, 1.0f, kZ1FullOrOff, {}},
    {"SpindraDirixZ2", 134, kZ2Reports, true, F::Standard, 1.0f, {}, 1.0f, kZ2FullOrOff, {}},
};

} // namespace

std::span<const HIDLEDLayout> hidLEDLayouts() {
    return kLayouts;
}

// The name must match exactly, including case; an unknown class gives nullptr, which the caller
// has to check.
const HIDLEDLayout* findHIDLEDLayout(std::string_view className) {
    for (const auto& layout : kLayouts) {
        if (layout.className == className)
            return &layout;
    }
    return nullptr;
}

} // namespace OV::QHL2::SERVER::Outputs
