#pragma once

// The screens the driver-device models drive themselves: the Zeffa's one 128 x 64 page screen and the first groove
// box's two 255 x 64 grey screens. Pictures are accepted only between the device's start and its stop (the ready
// flag); contrast, inversion and backlight are kept at any time and sent while the device is open. The backlight
// is an LED byte of the model's store (30 on the Zeffa, 57 on the groove box), so it travels with the LEDs.

#include "OV/QHL2/LEDInterface.h"
#include "devices/FX2Display.h"
#include "devices/HIDDisplayImplementation.h"

#include <functional>

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/Message.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

namespace OV::QHL2::SERVER::Outputs {

// The frame of a 'dsD' message: the screen word at 16, left << 16 | top at 20, width << 16 | height at 24, the byte
// count at 28 and the bytes from 32 as far as the request and the message reach.
ScreenFrameData screenFrameOf(const Message& message);
// The request reaches the frame's byte count (its four words were received).
bool carriesScreenFrame(const Message& message);

// The smallest rectangle holding every pixel in which the two pictures differ, within region; nothing when none
// differs. The pictures have the same size.
std::optional<Rect> changedRect(const UIA::Picture& picture, const UIA::Picture& previous, const Rect& region);

class ZeffaScreen : public Interfaces::LCDDisplay {
public:
    static constexpr uint32_t kPixelFormat = 9;
    static constexpr uint32_t kBacklightMaximum = 63;
    static constexpr uint32_t kBacklightLED = 30;

    // leds: the model's LED store; deviceOpen: whether its device is open (a changed backlight is then sent).
    ZeffaScreen(Interfaces::LEDsV1& leds, std::function<bool()> deviceOpen)
        : m_leds(leds), m_deviceOpen(std::move(deviceOpen)) {}

    FX2MonoDisplay& display() { return m_display; }
    // The device's start: the screen's start sequence, then pictures are taken. The stop ends that.
    void start();
    void stop() { m_ready.store(false); }
    bool isReady() const { return m_ready.load(); }
    // The refresh: the whole screen cleared.
    void refresh() { m_display.clear(); }
    uint8_t backlight() const { return m_backlight.load(); }
    // Keeps a backlight level (limited to 0-63) for the next LED update without sending anything.
    void storeBacklight(uint32_t level) { m_backlight.store(uint8_t(std::min(level, kBacklightMaximum))); }

    uint32_t getDisplayCount() const override { return 1; }
    uint32_t getPixelFormat() const override { return kPixelFormat; }
    float getContrast(uint32_t screen) override;
    bool setContrast(uint32_t screen, float contrast) override;
    uint32_t getBrightness(uint32_t screen) override;
    // min(value, 63), kept as LED 30; sent at once when that changed the store and the device is open.
    bool setBrightness(uint32_t screen, uint32_t brightness) override;
    bool isInverted(uint32_t screen) override;
    bool setInverted(uint32_t screen, bool inverted) override;
    bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) override;
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture* previous) override;
    bool auxiliaryUpload() override { return false; }

    // A 'dsD' frame: format 1 only (another format draws nothing), the rectangle inside the screen and a byte count
    // that is exactly its pages' (top / 8 to bottom / 8 - 1, a byte per column) and present. Answers whether the
    // screen is started; a refused frame draws nothing and answers false.
    bool writeFrame(const ScreenFrameData& frame);

private:
    Interfaces::LEDsV1& m_leds;
    std::function<bool()> m_deviceOpen;
    FX2MonoDisplay m_display;
    std::atomic<bool> m_ready{false};
    std::atomic<uint8_t> m_backlight{kBacklightMaximum};
};

class GreyScreens : public Interfaces::LCDDisplay {
public:
    static constexpr uint32_t kPixelFormat = 9;
    static constexpr uint32_t kBacklightLED = 57;
    static constexpr uint32_t kDefaultBacklight = 92;
    static constexpr uint32_t kBacklightMaximum = 127;

    GreyScreens(Interfaces::LEDsV1& leds, std::function<bool()> deviceOpen);

    FX2GreyDisplay& display(uint32_t screen) { return m_displays[screen & 1]; }
    // The device's start: each screen takes the screen type the device reports (2 for 0) and runs its start
    // sequence; then pictures are taken.
    void start(uint16_t screenType);
    void stop() { m_ready.store(false); }
    bool isReady() const { return m_ready.load(); }
    // The refresh: the start sequence again, each screen switched off first.
    void refresh();

    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return kPixelFormat; }
    float getContrast(uint32_t screen) override;
    bool setContrast(uint32_t screen, float contrast) override;
    uint32_t getBrightness(uint32_t screen) override;
    // One backlight for both screens, limited to 0-127 and kept as LED 57.
    bool setBrightness(uint32_t screen, uint32_t brightness) override;
    bool isInverted(uint32_t screen) override;
    bool setInverted(uint32_t screen, bool inverted) override;
    bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) override;
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture* previous) override;
    bool auxiliaryUpload() override { return false; }

    // A 'dsD' frame: screen 0 or 1 (2 and 3 draw nothing), format 1 in the first pixel-data form, any other in the
    // second. Answers whether the screens are started (false for a refused frame).
    bool writeFrame(const ScreenFrameData& frame);

private:
    Interfaces::LEDsV1& m_leds;
    std::function<bool()> m_deviceOpen;
    std::array<FX2GreyDisplay, 2> m_displays;
    std::atomic<bool> m_ready{false};
    std::atomic<uint32_t> m_backlight{kDefaultBacklight};
};

} // namespace OV::QHL2::SERVER::Outputs
