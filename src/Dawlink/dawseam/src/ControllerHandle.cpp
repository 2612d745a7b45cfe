/*
 * Small helpers over a keyboard's controller handle: version text, button light levels and a test
 * for one kind of client.
 */
#include "OV/dawcontrol/ControllerHandle.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::dawcontrol {

namespace {

constexpr std::size_t kFocusNameLength = 6;
constexpr uint8_t kBrightLevel = 2;
constexpr uint8_t kAvailableLevel = 0;

} // namespace

IControllerHandle::~IControllerHandle() = default;

std::string firmwareVersionText(uint32_t versionWord) {
    // Three 4-bit fields, each printed in decimal; higher bits are dropped. 0x1A4 gives "1.10.4".
    return std::to_string((versionWord >> 8) & 0xF) + "." + std::to_string((versionWord >> 4) & 0xF) + "." +
           std::to_string(versionWord & 0xF);
}

void setButtonLedState(IControllerHandle& handle, uint32_t led, bool bright, bool on, uint8_t colour) {
    if (!on) {
        handle.setButtonLedOff(led);
        return;
    }
    handle.setButtonLedColor(led, bright ? kBrightLevel : kAvailableLevel, colour);
}

bool isApplicationInstanceNamed(const QHL2::SERVER::ClientProperties& properties, std::string_view text) {
    // Only the name's first six characters are compared, so a longer text never matches; a shorter
    // name is compared whole.
    return properties.transport == 1 && QHL2::ClientCode::isKeyboardSoftware(properties.owner) &&
           std::string_view(properties.name).substr(0, kFocusNameLength) == text;
}

} // namespace OV::dawcontrol
