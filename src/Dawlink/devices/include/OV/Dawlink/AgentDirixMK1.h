#pragma once

// The first-generation S keyboard as the agent opens it: the hardware service's device class, with the LED level
// conversions rounding exact halves to the even neighbour (Devicehost's round them away from zero), and the
// keyboard's button-LED interface.

#include "OV/QHL2/SERVER/devices/PlenaraKeyboardDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace OV::QHL2::Plenara::DirixMK1 {

std::shared_ptr<Device> makeAgentDevice(DeviceEventCallback callback = {});

// The keyboard's button LEDs by button number, from its LED table: whether a button has an LED, whether that LED is
// a two-colour one (a button with two LEDs side by side, one per colour: buttons 6 and 7), and such an LED set or
// cleared as a whole. The LED bytes go to the sink it is handed, so that a caller keeps them where it composes its
// LEDs (the agent's controller: its DAW layer).
class ButtonLeds {
public:
    using Sink = std::function<void(uint32_t led, uint8_t value)>;

    struct ButtonLed {
        uint32_t first = 0;
        std::optional<uint32_t> second; // the second colour's LED of a two-colour LED
        bool isTwoColour() const { return second.has_value(); }
    };

    // The button's LED; none for a button without one (or whose LED is an RGB triple).
    static std::optional<ButtonLed> find(uint32_t button);
    // The button whose two-colour LED has `led` as its first colour; none for any other LED.
    static std::optional<uint32_t> twoColourButtonOf(uint32_t led);
    // Levels 0 and 1 light the first colour (228, 255), levels 2 and 3 the second; the other colour goes dark.
    // False, and nothing written, for a level above 3 or a button without a two-colour LED.
    static bool setTwoColour(uint32_t button, uint8_t level, const Sink& sink);
    // Both colours dark; false for a button without a two-colour LED.
    static bool clearTwoColour(uint32_t button, const Sink& sink);
};

} // namespace OV::QHL2::Plenara::DirixMK1
