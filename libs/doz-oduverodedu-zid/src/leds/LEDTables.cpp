#include "OV/QHL2/LEDTables.h"

namespace OV::QHL2::LEDTables {

namespace {

using Interfaces::LEDInfo;

const Range* rangeOf(const Table& table, uint32_t index) {
    if (index >= table.ledCount)
        return nullptr;
    if (index < table.rangeOfLED.size()) {
        const uint8_t range = table.rangeOfLED[index];
        return range == kNoEntry ? nullptr : &table.ranges[range];
    }
    for (const Range& range : table.ranges) {
        if (index >= range.first && index <= range.last)
            return &range;
    }
    return nullptr;
}

const ElementRun* runOf(const Table& table, uint32_t elementClass, uint32_t element) {
    if (elementClass == Interfaces::kButtonElement && element < table.runOfButton.size()) {
        const uint8_t run = table.runOfButton[element];
        return run == kNoEntry ? nullptr : &table.elements[run];
    }
    for (const ElementRun& run : table.elements) {
        if (run.elementClass == elementClass && element >= run.firstElement && element <= run.lastElement)
            return &run;
    }
    return nullptr;
}

const ButtonLED* listedButton(std::span<const ButtonLED> list, uint32_t button) {
    for (const ButtonLED& entry : list) {
        if (entry.button == button)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool describe(const Table& table, LEDInfo& info) {
    const Range* range = rangeOf(table, info.index);
    if (!range)
        return false;
    const bool rgb = range->kind == Interfaces::kRGBLED;
    info.kind = range->kind;
    info.component = rgb ? static_cast<uint8_t>((info.index - range->first) % 3) : 0;
    info.groupKind = range->groupKind;
    info.groupSize = range->groupSize;
    info.rows = range->rows;
    if (info.index < table.positionOfLED.size() && info.index < table.rowOfLED.size()) {
        info.position = table.positionOfLED[info.index];
        info.row = table.rowOfLED[info.index];
    } else {
        const uint32_t unit = unitInRange(*range, info.index);
        info.position = positionInRange(*range, unit);
        info.row = rowInRange(*range, unit);
    }
    return true;
}

bool findElement(const Table& table, uint32_t elementClass, uint32_t element, LEDInfo& info) {
    const ElementRun* run = runOf(table, elementClass, element);
    if (!run)
        return false;
    const int64_t index = int64_t(run->firstIndex) + int64_t(element - run->firstElement) * run->step;
    if (index < 0)
        return false;
    LEDInfo found{static_cast<uint32_t>(index)};
    if (!describe(table, found))
        return false;
    info = found;
    return true;
}

bool findButtonLED(const Table& table, uint32_t button, uint32_t& index, bool second) {
    LEDInfo own;
    if (!findElement(table, Interfaces::kButtonElement, button, own))
        return false;
    if (own.kind == Interfaces::kRGBLED && !table.buttonLookupAnswersRGB)
        return false;
    const ButtonLED* listed = listedButton(table.secondLEDs, button);
    switch (table.secondRule) {
    case SecondLEDRule::ListedIsFirst:
        index = !second && listed ? listed->index : own.index;
        return true;
    case SecondLEDRule::FirstWhenMissing:
        index = second && listed ? listed->index : own.index;
        return true;
    case SecondLEDRule::FalseWhenMissing:
        if (!second) {
            index = own.index;
            return true;
        }
        if (!listed)
            return false;
        index = listed->index;
        return true;
    case SecondLEDRule::IgnoreSecond:
    default:
        index = own.index;
        return true;
    }
}

bool findRGBButtonLED(const Table& table, uint32_t button, uint32_t base, uint32_t& index) {
    const ButtonLED* listed = listedButton(table.rgbButtons, button);
    if (!listed)
        return false;
    index = base + listed->index;
    return true;
}

} // namespace OV::QHL2::LEDTables
