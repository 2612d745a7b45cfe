#pragma once

// Helpers of the older devices' tests: real LED bytes without a model table (every index a single mono LED), a
// screen interface that records its settings, a proxy that offers both with seven-segment digits and records the
// device mode it is asked for, and a rig that brings a handler online.

#include "../MappingTestSupport.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2::OlderTesting {

// The plain LED bytes of a model without LED table: on is 228 (step 2), off 0, levels as given (at most 127).
class PlainLEDs : public Interfaces::LEDsV1 {
public:
    explicit PlainLEDs(uint32_t count) : LEDsV1(count, nullptr, nullptr, 127) {}
    bool flush(bool force) override {
        ++flushes;
        forced += force ? 1 : 0;
        return true;
    }
    int flushes = 0;
    int forced = 0;
};

class RecordingLCD : public Interfaces::LCDDisplay {
public:
    uint32_t getDisplayCount() const override { return 1; }
    uint32_t getPixelFormat() const override { return 0; }
    float getContrast(uint32_t) override { return contrast; }
    bool setContrast(uint32_t, float value) override {
        contrast = value;
        ++contrastWrites;
        return true;
    }
    uint32_t getBrightness(uint32_t) override { return brightness; }
    bool setBrightness(uint32_t, uint32_t value) override {
        brightness = value;
        ++brightnessWrites;
        return true;
    }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const Rect*) override { return true; }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override { return true; }
    bool auxiliaryUpload() override { return false; }

    float contrast = 0.5f;
    uint32_t brightness = 32;
    int contrastWrites = 0;
    int brightnessWrites = 0;
};

class OlderController : public Testing::FakeController {
public:
    explicit OlderController(uint32_t ledCount = 32) : plainLeds(ledCount), digits(4) { leds = &plainLeds; }
    Interfaces::LEDsV1* getLEDsV1() override { return &plainLeds; }
    Interfaces::LCDDisplay* getLCDDisplay() override { return withScreen ? &lcd : nullptr; }
    Interfaces::LEDDisplay* getLEDDisplay() override { return withDigits ? &digits : nullptr; }
    bool setDeviceMode(uint32_t mode) override {
        deviceModes.push_back(mode);
        return true;
    }
    bool getValueF(uint32_t key, float& value) override {
        if (key != makeFourCC('K', 'N', 'T', 'S'))
            return false;
        value = touchSensitivity;
        return true;
    }
    bool setValueF(uint32_t key, float value) override {
        if (key != makeFourCC('K', 'N', 'T', 'S'))
            return false;
        touchSensitivity = value;
        return true;
    }

    uint8_t led(uint32_t index) const { return plainLeds.ledByte(index); }

    PlainLEDs plainLeds;
    RecordingLCD lcd;
    Testing::FakeDigits digits;
    bool withScreen = true;
    bool withDigits = true;
    float touchSensitivity = 0.25f;
    std::vector<uint32_t> deviceModes;
};

// A handler of type H over an OlderController, online as the service's mapping client brings it up.
template <class H> struct OlderRig {
    OlderRig() : handler(std::make_unique<H>(&proxy)) {}
    ~OlderRig() { handler->setController(nullptr); }

    void online() {
        handler->setInService(true);
        handler->attachController(&proxy, true);
        handler->onConnectionStateChanged(true);
        handler->onMapChanged(MapChange{ChangeRefresh, 0});
        // The first wheel and knob events after a device update go to the assignments unseen by the navigation;
        // two empty event messages use that up, so that the tests' events meet the navigation.
        handler->onWheelEvents(Testing::wheelMessage({}));
        handler->onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {}));
        proxy.takeSent();
    }
    void press(uint32_t button, bool down = true) { handler->onButtonEvents(Testing::buttonMessage({{button, down}})); }
    void click(uint32_t button) {
        press(button, true);
        press(button, false);
    }
    void wheel(int32_t ticks) { handler->onWheelEvents(Testing::wheelMessage({{0, ticks}})); }
    void knob(uint32_t index, float delta) {
        handler->onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {{index, delta}}));
    }

    OlderController proxy;
    std::unique_ptr<H> handler;
};

// "Knob1 20000000 k0 t176 n12" (with " off" when disabled and " b<behaviour>" for button kinds).
inline std::string describeOlder(const Assignment* a) {
    if (a == nullptr)
        return "missing";
    char text[160];
    std::snprintf(text, sizeof text, "%s %08X k%d t%d c%d n%d", a->id.c_str(), a->controlId, a->kind,
                  a->messageType.value(), int(a->midiChannel), int(a->midiNumber));
    std::string line = text;
    if (a->kind == KindButton || a->kind == KindFootswitch)
        line += " b" + std::to_string(a->button.behavior);
    if (!a->enabled)
        line += " off";
    return line;
}

} // namespace OV::QHL2::OlderTesting
