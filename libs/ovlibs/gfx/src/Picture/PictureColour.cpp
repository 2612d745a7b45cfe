/*
 * Converts between RGB and hue-based colours, with hue as a fraction of the full circle from 0 to
 * 1. The two directions use different models: hsvToRgb takes a value, while rgbToHsv yields a
 * lightness, so the result of one is not the input of the other.
 */
#include "OV/UIA/PictureColour.h"

#include <algorithm>
#include <cmath>

namespace OV::UIA {

// Each sixth of the circle holds one channel at value, one at m, and moves the third between them.
// Hue 0.25 with saturation and value 1 gives h6 = 1.5 and so (0.5, 1, 0).
RgbFloat hsvToRgb(float hue, float saturation, float value) {
    const float m = (1.0f - saturation) * value;
    const float c = value - m;
    const float h6 = 6.0f * hue;
    if (hue < 1.0f / 6.0f) {
        return {value, m + c * h6, m};
    }
    if (hue < 1.0f / 3.0f) {
        return {value - c * (h6 - 1.0f), value, m};
    }
    if (hue < 1.0f / 2.0f) {
        return {m, value, m + c * (h6 - 2.0f)};
    }
    if (hue < 2.0f / 3.0f) {
        return {m, value - c * (h6 - 3.0f), value};
    }
    if (hue < 5.0f / 6.0f) {
        return {m + c * (h6 - 4.0f), m, value};
    }
    return {value, m, value - c * (h6 - 5.0f)};
}

RgbBytes hsvToRgbBytes(float hue, float saturation, float value) {
    const RgbFloat rgb = hsvToRgb(hue, saturation, value);
    // Truncation as a byte: values outside 0..1 are limited first so that the conversion stays defined.
    auto toByte = [](float channel) { return static_cast<std::uint8_t>(std::clamp(channel * 255.0f, 0.0f, 255.0f)); };
    return {toByte(rgb.red), toByte(rgb.green), toByte(rgb.blue)};
}

HueSaturationLightness rgbToHsv(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    constexpr float kByteScale = 0.003921569f;
    // Smaller than one byte step (about 0.0039), so channels that differ by 1 still count as
    // different.
    constexpr float kTolerance = 0.0001f;
    const float r = red * kByteScale;
    const float g = green * kByteScale;
    const float b = blue * kByteScale;
    const float maximum = std::max({r, g, b});
    const float minimum = std::min({r, g, b});
    HueSaturationLightness result;
    result.lightness = (maximum + minimum) / 2.0f;
    // Greys leave here with only the lightness set; for black or white the saturation divisor
    // below would be about zero.
    if (std::fabs(minimum - maximum) < kTolerance) {
        return result;
    }
    const float range = maximum - minimum;
    result.saturation = result.lightness >= 0.5f ? range / (2.0f - maximum - minimum) : range / (maximum + minimum);
    float hue;
    if (std::fabs(r - maximum) < kTolerance) {
        hue = (g - b) / range;
    } else if (std::fabs(g - maximum) < kTolerance) {
        hue = (b - r) / range + 2.0f;
    } else {
        hue = (r - g) / range + 4.0f;
    }
    // Reds that lean to blue come out negative: (255, 0, 128) gives about -0.5, which becomes 5.5
    // and then hue 0.92.
    if (hue < 0.0f) {
        hue += 6.0f;
    }
    result.hue = hue / 6.0f;
    return result;
}

} // namespace OV::UIA
