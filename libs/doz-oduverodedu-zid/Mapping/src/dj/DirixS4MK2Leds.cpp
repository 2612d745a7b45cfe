// The S4 MK2's colour step: its RGB LEDs take a palette, HSB or host-sent colour from the assignments' LED
// children, its single LEDs the assignments' lit state.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OV::QHL2::Spindra::DirixS4MK2 {

namespace {

constexpr uint32_t kLastPaletteIndex = Interfaces::kWhiteRow;
constexpr uint32_t kLit = 2;
constexpr uint32_t kUnlit = 0;

// The host-sent colour word: bits 0-4 the colour, bits 5-6 the brightness step.
constexpr uint32_t kPackedColourMask = 0x1F;
constexpr uint32_t kPackedLevelShift = 5;
constexpr uint32_t kPackedLevelMask = 0x3;

// The LEDs of each LED-bearing control, looked up in the device's table once.
struct ControlLEDs {
    static constexpr uint16_t kNone = 0xFFFF;
    uint16_t rgb = kNone;    // the first LED of the control's RGB element
    uint16_t single = kNone; // the control's single LED
};

const std::array<ControlLEDs, MapHandler::kLedControlCount>& controlLEDs() {
    static const std::array<ControlLEDs, MapHandler::kLedControlCount> table = [] {
        std::array<ControlLEDs, MapHandler::kLedControlCount> leds{};
        for (uint32_t i = 0; i < leds.size(); ++i) {
            uint32_t led = 0;
            if (LEDTables::findRGBButtonLED(LEDTables::SpindraDirixS4MK2, i, 0, led))
                leds[i].rgb = static_cast<uint16_t>(led);
            if (LEDTables::findButtonLED(LEDTables::SpindraDirixS4MK2, i, led, false))
                leds[i].single = static_cast<uint16_t>(led);
        }
        return leds;
    }();
    return table;
}

Interfaces::LEDsV1* ledsOf(ControllerBase* proxy) {
    if (proxy == nullptr)
        return nullptr;
    if (Interfaces::LEDsV1* leds = proxy->getLEDsV1())
        return leds;
    return dynamic_cast<Interfaces::LEDsV1*>(proxy->getLEDs());
}

// A palette index as stored (any 32-bit number), kept within the palette.
uint32_t paletteIndex(int32_t stored) {
    return std::min(static_cast<uint32_t>(stored), kLastPaletteIndex);
}

bool setPaletteColour(Interfaces::LEDsV1& leds, uint32_t led, uint32_t word) {
    return leds.setRGB(led, static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                       static_cast<uint8_t>(word));
}

// A child's value 0.0-1.0 as an HSB byte; values outside (and not-a-number) are kept within 0-127.
uint8_t hsbByte(float value) {
    const float limited = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return static_cast<uint8_t>(std::trunc(limited * 127.0f));
}

bool setFromChildren(Interfaces::LEDsV1& leds, uint32_t led, const Assignment& a) {
    const Assignment& first = *a.ledChildren[0];
    const Interfaces::Palette& palette = Interfaces::Palettes::D;
    switch (first.led.colorMode) {
    case ILEDProperties::ColorOnOffIndexes: {
        const uint32_t index = paletteIndex(a.isLit() ? first.led.colorOnIndex : first.led.colorOffIndex);
        return setPaletteColour(leds, led, palette[index].lit);
    }
    case ILEDProperties::ColorFromChildren:
        return leds.setHSB(led, hsbByte(first.normalizedValue), hsbByte(a.ledChildren[1]->normalizedValue),
                           hsbByte(a.ledChildren[2]->normalizedValue));
    case ILEDProperties::ColorFromHostValue: {
        const uint32_t packed = static_cast<uint32_t>(a.lastExtValue);
        const uint32_t colour = std::min(packed & kPackedColourMask, kLastPaletteIndex);
        return leds.setColorAndBrightness(led, colour, (packed >> kPackedLevelShift) & kPackedLevelMask);
    }
    default: {
        const Interfaces::PaletteRow& row = palette[paletteIndex(first.led.colorOnIndex)];
        return setPaletteColour(leds, led, a.isLit() ? row.lit : row.dim);
    }
    }
}

// The LEDs of one LED-bearing control (i, below kLedControlCount) from its assignment.
bool writeControlLEDs(Interfaces::LEDsV1& leds, uint32_t i, const Assignment& a) {
    const auto& table = controlLEDs();
    if (!a.ledChildren.empty()) {
        const uint32_t led = table[i].rgb;
        if (led == ControlLEDs::kNone)
            return false;
        if (!a.enabled)
            return leds.setRGB(led, 0, 0, 0);
        return a.ledChildren.size() >= 3 && setFromChildren(leds, led, a);
    }
    const uint32_t led = table[i].single;
    if (led == ControlLEDs::kNone)
        return false;
    return a.enabled ? leds.setBrightness(led, a.isLit() ? kLit : kUnlit) : leds.clearLED(led);
}

} // namespace

bool MapHandler::updateRGBLEDs(const AssignmentMap& page) {
    Interfaces::LEDsV1* leds = ledsOf(getController());
    if (leds == nullptr)
        return false;
    bool changed = false;
    // One walk over the page's assignments in place of a look-up per control: each control id is stored once, so
    // every LED-bearing control with an assignment is met exactly once.
    for (const Assignment* a : page.assignmentsUnordered()) {
        const uint32_t i = a->controlId - ControlClass::Button;
        if (i < kLedControlCount)
            changed |= writeControlLEDs(*leds, i, *a);
    }
    return changed;
}

bool MapHandler::updateRGBLEDsOf(const AssignmentMap& page, uint32_t control) {
    Interfaces::LEDsV1* leds = ledsOf(getController());
    const Assignment* a = control < kLedControlCount
                              ? page.IMapAssignmentStorage::findAssignmentByControlId(ControlClass::Button + control)
                              : nullptr;
    return leds != nullptr && a != nullptr && writeControlLEDs(*leds, control, *a);
}

} // namespace OV::QHL2::Spindra::DirixS4MK2
