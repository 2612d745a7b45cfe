#pragma once

// The output interfaces a device proxy hands to its users: LEDs (LEDInterface.h), screens, seven-segment digits,
// level meters and the pad mark. A model proxy derives from the interfaces its device has; Controller's interface
// getters answer them, or none.

#include "OV/QHL2/LEDInterface.h"

#include <cstdint>

namespace OV::UIA {
class Picture;
}

namespace OV::QHL2 {

struct Rect;

namespace Interfaces {

// Pixel-format codes of device screens.
enum ScreenFormat : uint32_t {
    kMonoPagesFormat = 0,    // one bit per pixel in pages of eight rows
    kMonoRowsFormat = 1,     // one bit per pixel in rows
    kSettingsOnlyFormat = 9, // takes brightness, contrast and inversion, but no pictures from a client
    kColourRunsFormat = 96,  // RGB565, run-encoded against the previous picture
    kGrey3In16Format = 255,  // three grey pixels in 16 bits
};

// The screens of a device, numbered from 0. Brightness, contrast and inversion are kept by the service: the
// getters ask it and answer a default (contrast 0.5, brightness 0, not inverted) when the proxy is not connected
// or the request fails.
class LCDDisplay {
public:
    virtual ~LCDDisplay() = default;

    virtual uint32_t getDisplayCount() const = 0;
    virtual uint32_t getPixelFormat() const = 0;
    virtual float getContrast(uint32_t screen) = 0;
    virtual bool setContrast(uint32_t screen, float contrast) = 0;
    virtual uint32_t getBrightness(uint32_t screen) = 0;
    virtual bool setBrightness(uint32_t screen, uint32_t brightness) = 0;
    // The brightness and the float settings (contrast of a screen, or another screen parameter such as a colour
    // gain) as the getters answer them, and whether the device answered at all.
    virtual bool readBrightness(uint32_t screen, uint32_t& brightness) {
        brightness = getBrightness(screen);
        return true;
    }
    virtual bool readContrast(uint32_t screen, float& value) {
        value = getContrast(screen);
        return true;
    }
    virtual bool isInverted(uint32_t screen) = 0;
    virtual bool setInverted(uint32_t screen, bool inverted) = 0;
    // Uploads a rectangle of the picture (the whole screen without one). channel selects the pixel byte that the
    // 1-bit and grey formats read (0 blue, 1 green, 2 red).
    virtual bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) = 0;
    // Uploads only what differs from previous, the picture the screen shows now (all of it without one).
    virtual bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                    const UIA::Picture* previous) = 0;
    // Not available to clients: answers false and sends nothing.
    virtual bool auxiliaryUpload() = 0;
};

// Seven-segment digits made of LEDs. Segment bits: bit 0 the extra bit (a decimal point where there is one),
// bit 1 g, bit 2 c, bit 3 b, bit 4 a, bit 5 f, bit 6 e, bit 7 d.
class LEDDisplay {
public:
    // The segment bits of the digits 0-9.
    static constexpr uint8_t kDigitCodes[10] = {252, 12, 218, 158, 46, 182, 246, 28, 254, 190};

    virtual ~LEDDisplay() = default;
    virtual uint32_t getDigitCount() const = 0;
    // Lights the segments whose bits are set and clears the others; false for a digit the model does not have.
    virtual bool setSegments(uint32_t digit, uint32_t bits) = 0;
    // The code of value modulo 10 with the extra bits ORed in.
    virtual bool setDigit(uint32_t digit, uint32_t value, uint32_t extraBits) {
        return setSegments(digit, kDigitCodes[value % 10] | (extraBits & 0xFF));
    }
};

// Level meters made of LED chains.
class LevelMeter {
public:
    virtual ~LevelMeter() = default;
    virtual uint32_t getMeterCount() const = 0;
    // Shows a level 0.0-1.0 (above 1.0 is clipping); true when an LED changed; false for a meter the model does
    // not have.
    virtual bool setLevel(uint32_t meter, float level, bool peak) = 0;
};

// The mark of the pad devices; the pad sensitivity itself is a device value of the proxy.
class PadControl {
public:
    virtual ~PadControl() = default;
};

} // namespace Interfaces
} // namespace OV::QHL2
