#pragma once

// The HID reports of device screens: the settings feature report, the picture output report and the colour
// calibration feature report, each a view naming its offsets once; and the facts of a screen's pixel format.

#include <cstddef>
#include <cstdint>

namespace OV::QHL2 {

// Settings of one screen: feature report 0xF8 + screen, 11 bytes with the id. Width and height 16-bit
// little-endian as the device reports them.
struct ScreenSettingsReport {
    static constexpr uint8_t kFirstId = 0xF8;
    static constexpr std::size_t kSize = 11; // the id included
    static constexpr std::size_t kWidthOffset = 1;
    static constexpr std::size_t kHeightOffset = 3;
    static constexpr std::size_t kPixelFormatOffset = 6;
    static constexpr std::size_t kBrightnessOffset = 8;
    static constexpr std::size_t kContrastOffset = 9;
    static constexpr std::size_t kFlagOffset = 10;
    static constexpr uint8_t kFlagSet = 0x80;
    static constexpr uint8_t kDefaultBrightness = 80;
    static constexpr uint8_t kDefaultContrast = 50;
};

// Pixels of one screen: output report 0xE0 + screen; x, y, width and row count 16-bit little-endian, then the
// packed pixels, then filler up to the chunk size.
struct ScreenOutputReport {
    static constexpr uint8_t kFirstId = 0xE0;
    static constexpr std::size_t kXOffset = 1;
    static constexpr std::size_t kYOffset = 3;
    static constexpr std::size_t kWidthOffset = 5;
    static constexpr std::size_t kRowsOffset = 7;
    static constexpr std::size_t kPixelsOffset = 9;
    static constexpr uint8_t kFiller = 0xCD;
    // Pixel bytes per report: the first keyboard generation takes 240, every other device 256.
    static constexpr uint32_t kChunkSize = 256;
    static constexpr uint32_t kFirstKeyboardChunkSize = 240;
};

// Colour calibration of the bulk screens: feature report 242, then red, green and blue (0-100) of each screen.
struct CalibrationReport {
    static constexpr uint8_t kId = 242;
    static constexpr std::size_t kComponents = 3;
    static constexpr std::size_t kValuesOffset = 1;
    static constexpr uint8_t kFull = 100;
    static constexpr uint8_t kReset = 255;
    static constexpr std::size_t size(std::size_t screens) { return kValuesOffset + kComponents * screens; }
};

// The format table of the screens. Starts with bytes per pixel 0 and pixels per byte 1; codes 0 and 1 give one
// byte of 8 pixels, 16-23 and 80 four bytes, 24-33, 96 and 97 two bytes; hasAlpha is 1 for 18, 19, 22, 23, 26,
// 27, 30 and 31, else 0. Another code (the whole byte compared) answers false and leaves hasAlpha as it was.
bool pixelFormatInfo(uint32_t code, uint32_t& bytesPerPixel, uint32_t& pixelsPerByte, uint8_t& hasAlpha);

} // namespace OV::QHL2
