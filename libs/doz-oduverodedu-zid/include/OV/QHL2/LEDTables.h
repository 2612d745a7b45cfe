#pragma once

// Which LED byte of a device belongs to which control, and what kind of LED it is.
//
// A model's table lists its LED bytes as ranges (kind, and for grouped LEDs the group kind, LEDs per row, rows and
// the position rule), the first LED of each element (button, knob, encoder, pad, touch strip, key) as runs, the
// second LEDs of buttons that have two, and the offsets of its RGB buttons. An index that no range covers has no
// LED. The lookups fill the LED information record that the LED interface hands to the map handlers.

#include "OV/QHL2/LEDInterface.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace OV::QHL2::LEDTables {

// How the position of an LED inside its row is numbered.
enum class PositionRule : uint8_t {
    Sequential, // 0, 1, 2, ... restarting with each row of groupSize LEDs
    Listed,     // a listed pattern, repeated along the range
    Paired,     // 0, 0, 1, 1, 2, 2, ...: two interleaved rows
};

// How the row of an LED is numbered.
enum class RowRule : uint8_t {
    PerGroup,       // each run of groupSize LEDs is the next row, counted modulo the rows
    PairsInBlock,   // (index - first) / 2
    AlternateFours, // rows alternate every four LEDs
    Alternate,      // rows alternate with every LED (interleaved rows)
};

struct Range {
    uint16_t first = 0;
    uint16_t last = 0; // inclusive
    uint8_t kind = Interfaces::kMonoLED;
    uint8_t groupKind = Interfaces::kSingleLED;
    uint8_t groupSize = 0;
    uint8_t rows = 0;
    PositionRule positions = PositionRule::Sequential;
    RowRule rowRule = RowRule::PerGroup;
    uint8_t listedCount = 0;
    std::array<uint8_t, 8> listed{};
};

// Element numbers firstElement..lastElement of one class have their first LED at firstIndex + n * step.
struct ElementRun {
    uint8_t elementClass = 0;
    uint16_t firstElement = 0;
    uint16_t lastElement = 0;
    uint16_t firstIndex = 0;
    int16_t step = 1;
};

// A button and an LED index (its second LED), or a button and an offset (its RGB triple).
struct ButtonLED {
    uint16_t button = 0;
    uint16_t index = 0;
};

// What the direct button lookup answers for a button without a listed second LED when the second one is asked for.
enum class SecondLEDRule : uint8_t {
    FirstWhenMissing, // the button's own LED
    FalseWhenMissing, // nothing
    IgnoreSecond,     // the second flag is not looked at
    ListedIsFirst,    // the list holds the LEDs of "second false"; the button column those of "second true"
};

struct Table {
    uint32_t ledCount = 0;
    std::span<const Range> ranges{};
    std::span<const ElementRun> elements{};
    std::span<const ButtonLED> secondLEDs{};
    SecondLEDRule secondRule = SecondLEDRule::IgnoreSecond;
    // The direct button lookup answers buttons whose LED is an RGB triple (with the triple's first byte).
    bool buttonLookupAnswersRGB = false;
    std::span<const ButtonLED> rgbButtons{};
    // Direct lookups made from ranges and elements at compile time (makeLookups): per LED index its range,
    // position and row, and per button number below kButtonLookupSize its run, kNoEntry where none covers it. A
    // table without them is searched front to back and computes each record; both answer the same.
    std::span<const uint8_t> rangeOfLED{};
    std::span<const uint8_t> positionOfLED{};
    std::span<const uint8_t> rowOfLED{};
    std::span<const uint8_t> runOfButton{};
};

inline constexpr uint8_t kNoEntry = 0xFF;
inline constexpr size_t kButtonLookupSize = 256;

// The position inside its row and the row of the unit-th LED (RGB triple) of a range.
constexpr uint8_t positionInRange(const Range& range, uint32_t unit) {
    switch (range.positions) {
    case PositionRule::Listed:
        return range.listedCount ? range.listed[unit % range.listedCount] : 0;
    case PositionRule::Paired:
        return static_cast<uint8_t>(unit / 2);
    case PositionRule::Sequential:
    default:
        return range.groupSize ? static_cast<uint8_t>(unit % range.groupSize) : 0;
    }
}
constexpr uint8_t rowInRange(const Range& range, uint32_t unit) {
    switch (range.rowRule) {
    case RowRule::PairsInBlock:
        return static_cast<uint8_t>(unit / 2);
    case RowRule::AlternateFours:
        return static_cast<uint8_t>((unit / 4) % 2);
    case RowRule::Alternate:
        return static_cast<uint8_t>(unit % 2);
    case RowRule::PerGroup:
    default:
        if (range.rows == 0 || range.groupSize == 0)
            return 0;
        return static_cast<uint8_t>((unit / range.groupSize) % range.rows);
    }
}
constexpr uint32_t unitInRange(const Range& range, uint32_t index) {
    const uint32_t offset = index - range.first;
    return range.kind == Interfaces::kRGBLED ? offset / 3 : offset;
}

template <size_t LEDCount> struct Lookups {
    std::array<uint8_t, LEDCount> rangeOfLED{};
    std::array<uint8_t, LEDCount> positionOfLED{};
    std::array<uint8_t, LEDCount> rowOfLED{};
    std::array<uint8_t, kButtonLookupSize> runOfButton{};
};

// The first range and the first button run that cover an index win, as in the search front to back. A table
// with 255 or more ranges or runs does not compile.
template <size_t LEDCount>
consteval Lookups<LEDCount> makeLookups(std::span<const Range> ranges, std::span<const ElementRun> elements) {
    if (ranges.size() >= kNoEntry || elements.size() >= kNoEntry)
        throw "too many ranges or element runs for one-byte lookups";
    Lookups<LEDCount> made;
    made.rangeOfLED.fill(kNoEntry);
    made.runOfButton.fill(kNoEntry);
    for (size_t r = ranges.size(); r-- > 0;) {
        for (uint32_t index = ranges[r].first; index <= ranges[r].last && index < LEDCount; ++index) {
            const uint32_t unit = unitInRange(ranges[r], index);
            made.rangeOfLED[index] = static_cast<uint8_t>(r);
            made.positionOfLED[index] = positionInRange(ranges[r], unit);
            made.rowOfLED[index] = rowInRange(ranges[r], unit);
        }
    }
    for (size_t r = elements.size(); r-- > 0;) {
        const ElementRun& run = elements[r];
        if (run.elementClass != Interfaces::kButtonElement)
            continue;
        for (uint32_t button = run.firstElement; button <= run.lastElement && button < kButtonLookupSize; ++button)
            made.runOfButton[button] = static_cast<uint8_t>(r);
    }
    return made;
}

// --- building blocks of the model tables ---

constexpr Range leds(uint16_t first, uint16_t last, uint8_t kind) {
    Range range;
    range.first = first;
    range.last = last;
    range.kind = kind;
    return range;
}
constexpr Range grouped(Range range, uint8_t groupKind, uint8_t groupSize, uint8_t rows = 0) {
    range.groupKind = groupKind;
    range.groupSize = groupSize;
    range.rows = rows;
    return range;
}
constexpr Range positions(Range range, std::initializer_list<uint8_t> pattern) {
    range.positions = PositionRule::Listed;
    range.listedCount = 0;
    for (uint8_t position : pattern)
        range.listed[range.listedCount++] = position;
    return range;
}
constexpr Range pairedPositions(Range range) {
    range.positions = PositionRule::Paired;
    return range;
}
constexpr Range rowRule(Range range, RowRule rule) {
    range.rowRule = rule;
    return range;
}
constexpr ElementRun one(uint8_t elementClass, uint16_t element, uint16_t index) {
    return ElementRun{elementClass, element, element, index, 1};
}
constexpr ElementRun run(uint8_t elementClass, uint16_t firstElement, uint16_t lastElement, uint16_t firstIndex,
                         int16_t step = 1) {
    return ElementRun{elementClass, firstElement, lastElement, firstIndex, step};
}

// --- lookups ---

// Fills kind, component, group fields and row of the LED at info.index; false when the index has no LED.
bool describe(const Table& table, Interfaces::LEDInfo& info);
// Fills the whole record of the first LED of an element; false when the element has no LED.
bool findElement(const Table& table, uint32_t elementClass, uint32_t element, Interfaces::LEDInfo& info);
// The direct button lookup: the button's LED, or with second set its second LED, by the table's rule.
bool findButtonLED(const Table& table, uint32_t button, uint32_t& index, bool second);
// base + the offset of an RGB button; false for other buttons.
bool findRGBButtonLED(const Table& table, uint32_t button, uint32_t base, uint32_t& index);

// --- the tables of the supported models ---
extern const Table BrakkaMK1;
extern const Table BrakkaMK2;
extern const Table BrakkaMK3;
extern const Table BrakkaPlus;
extern const Table BrakkaQuillMK1;
extern const Table BrakkaQuillMK2;
extern const Table BrakkaQuillMK3;
extern const Table BrakkaStudio;
extern const Table BrakkaRove;
extern const Table PlenaraDirixMK1;
extern const Table PlenaraDirixAM; // the A and M keyboards
extern const Table SpindraDirixD2;
extern const Table SpindraDirixF1;
extern const Table SpindraDirixS2MK1;
extern const Table SpindraDirixS2MK2;
extern const Table SpindraDirixS4MK1;
extern const Table SpindraDirixS4MK2;
extern const Table SpindraDirixS5;
extern const Table SpindraDirixS8;
extern const Table SpindraDirixX1MK1;
extern const Table SpindraDirixX1MK2;
extern const Table SpindraDirixZ1;
extern const Table SpindraDirixZ2;
// The DJ models whose LEDs only the hardware service drives.
extern const Table SpindraDirixS2MK3;
extern const Table SpindraDirixS3;
extern const Table SpindraDirixS4MK3;
extern const Table SpindraDirixX1MK3;

} // namespace OV::QHL2::LEDTables
