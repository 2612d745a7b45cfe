#include "OV/Dawlink/AgentDirixMK1.h"

#include "OV/QHL2/LEDTables.h"

namespace OV::QHL2::Plenara::DirixMK1 {

namespace {

// A lit colour's bytes: bit 7 set and the level in percent (100) or above it (127, the brightest).
constexpr uint8_t kColourLit = 228;
constexpr uint8_t kColourBrightest = 255;
constexpr uint8_t kHighestLevel = 3;

} // namespace

std::shared_ptr<Device> makeAgentDevice(DeviceEventCallback callback) {
    auto device = std::make_shared<Device>(std::move(callback));
    device->setRounding(Interfaces::LEDsV1::Rounding::HalvesToEven);
    return device;
}

std::optional<ButtonLeds::ButtonLed> ButtonLeds::find(uint32_t button) {
    ButtonLed led;
    if (!LEDTables::findButtonLED(LEDTables::PlenaraDirixMK1, button, led.first, false))
        return std::nullopt;
    uint32_t second = 0;
    if (LEDTables::findButtonLED(LEDTables::PlenaraDirixMK1, button, second, true) && second != led.first)
        led.second = second;
    return led;
}

std::optional<uint32_t> ButtonLeds::twoColourButtonOf(uint32_t led) {
    constexpr uint32_t kButtonCount = 24;
    for (uint32_t button = 0; button < kButtonCount; ++button) {
        const std::optional<ButtonLed> found = find(button);
        if (found && found->isTwoColour() && found->first == led)
            return button;
    }
    return std::nullopt;
}

bool ButtonLeds::setTwoColour(uint32_t button, uint8_t level, const Sink& sink) {
    const std::optional<ButtonLed> led = find(button);
    if (!led || !led->isTwoColour() || level > kHighestLevel)
        return false;
    const uint8_t value = level % 2 == 0 ? kColourLit : kColourBrightest;
    const bool secondColour = level >= 2;
    sink(led->first, secondColour ? 0 : value);
    sink(*led->second, secondColour ? value : 0);
    return true;
}

bool ButtonLeds::clearTwoColour(uint32_t button, const Sink& sink) {
    const std::optional<ButtonLed> led = find(button);
    if (!led || !led->isTwoColour())
        return false;
    sink(led->first, 0);
    sink(*led->second, 0);
    return true;
}

} // namespace OV::QHL2::Plenara::DirixMK1
