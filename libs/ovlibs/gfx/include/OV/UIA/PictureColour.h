#pragma once

// Colour-space conversions of picture colours, used for LED colours and colour pickers.

#include <cstdint>

namespace OV::UIA {

struct RgbFloat {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct RgbBytes {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Hue and saturation with the lightness of the lightness model, each 0..1.
struct HueSaturationLightness {
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

// Hue, saturation and value in 0..1 to red, green and blue in 0..1.
RgbFloat hsvToRgb(float hue, float saturation, float value);
// The same, each channel times 255 truncated.
RgbBytes hsvToRgbBytes(float hue, float saturation, float value);
// Red, green and blue bytes to hue, saturation and lightness; grey gives hue and saturation 0.
HueSaturationLightness rgbToHsv(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

} // namespace OV::UIA
