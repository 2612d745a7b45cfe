// The S4 MK2's colour step: its RGB LEDs take a palette, HSB or host-sent colour from the assignments' LED
// children, its single LEDs the assignments' lit state.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/Palette.h"

#include <algorithm>
#include <cmath>

namespace OV::QHL2::Spindra::DirixS4MK2 {

namespace {

constexpr uint32_t kLastPaletteIndex = Interfaces::kPaletteRows - 1;
constexpr uint32_t kLit = 2;
constexpr uint32_t kUnlit = 0;

// The host-sent colour word: bits 0-4 the colour, bits 5-6 the brightness step.
constexpr uint32_t kPackedColourMask = 0x1F;
constexpr uint32_t kPackedLevelShift = 5;
constexpr uint32_t kPackedLevelMask = 0x3;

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

} // namespace

bool MapHandler::updateRGBLEDs(const IMapAssignmentStorage& page) {
    Interfaces::LEDsV1* leds = ledsOf(getController());
    if (leds == nullptr)
        return false;
    const LEDTables::Table& table = LEDTables::SpindraDirixS4MK2;
    bool changed = false;
    for (uint32_t i = 0; i < kLedControlCount; ++i) {
        const Assignment* a = page.findAssignmentByControlId(ControlClass::Button + i);
        if (a == nullptr)
            continue;
        uint32_t led = 0;
        if (!a->ledChildren.empty()) {
            if (!LEDTables::findRGBButtonLED(table, i, 0, led))
                continue;
            if (!a->enabled)
                changed |= leds->setRGB(led, 0, 0, 0);
            else if (a->ledChildren.size() >= 3)
                changed |= setFromChildren(*leds, led, *a);
            continue;
        }
        if (!LEDTables::findButtonLED(table, i, led, false))
            continue;
        changed |= a->enabled ? leds->setBrightness(led, a->isLit() ? kLit : kUnlit) : leds->clearLED(led);
    }
    return changed;
}

} // namespace OV::QHL2::Spindra::DirixS4MK2
