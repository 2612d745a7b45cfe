/*
 * Chooses a group button's colour by the colour mode of its first LED child and writes it to the
 * device, answering with the result of that write.
 */
#include "GrooveHandlerSupport.h"

#include "OV/UIA/PictureColour.h"

namespace OV::QHL2::Groove {

bool setGroupButtonRgb(Interfaces::LEDsV1& leds, uint32_t led, const Assignment& a, const uint8_t* levels) {
    // This also guards front() and the loop over children 0 to 2 below.
    if (a.ledChildren.size() < 3)
        return false;
    const Assignment& child = *a.ledChildren.front();
    const bool lit = a.isLit();
    switch (child.led.colorMode) {
    case ILEDProperties::ColorOnOffIndexes:
        return setRgb(leds, led, groupColourPalette(lit ? child.led.colorOnIndex : child.led.colorOffIndex).bright);
    case ILEDProperties::ColorFromChildren: {
        uint8_t hsb[3];
        // Clamping keeps the product within 0 to 127; a value of 0.5 gives 63.
        for (size_t i = 0; i < 3; ++i)
            hsb[i] = static_cast<uint8_t>(std::clamp(a.ledChildren[i]->normalizedValue, 0.0f, 1.0f) * 127.0f);
        return leds.setHSB(led, hsb[0], hsb[1], hsb[2]);
    }
    case ILEDProperties::ColorFromHostValue:
        if (a.isLedOnIfDown())
            return leds.setColorAndBrightness(led, 0, 0);
        // The host value packs the colour above two brightness bits: 43 gives colour 10 and
        // brightness 3.
        return leds.setColorAndBrightness(led, static_cast<uint32_t>(a.lastExtValue >> 2) & 31u,
                                          static_cast<uint32_t>(a.lastExtValue) & 3u);
    default:
        break;
    }
    const GroupColour& colour = groupColourPalette(child.led.colorOnIndex);
    if (levels == nullptr)
        return setRgb(leds, led, lit ? colour.bright : colour.dim);
    const UIA::HueSaturationLightness hsl = UIA::rgbToHsv(colour.bright[0], colour.bright[1], colour.bright[2]);
    // The level is scaled onto a base of 0.4, so even level 0 stays visible: level 50 gives 0.7.
    const float value = static_cast<float>((lit ? levels[1] : levels[0]) & 0x7F) * 0.006f + 0.4f;
    const UIA::RgbBytes rgb = UIA::hsvToRgbBytes(hsl.hue, hsl.saturation, value);
    // Halving brings the 0 to 255 bytes into 0 to 127.
    return leds.setRGB(led, rgb.red / 2, rgb.green / 2, rgb.blue / 2);
}

} // namespace OV::QHL2::Groove
