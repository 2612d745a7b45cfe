#include "OV/dawcontrol/ControllerHandle.h"

namespace OV::dawcontrol {

namespace {

constexpr std::size_t kFocusNameLength = 6;
// The keyboard application's two application ids.
constexpr uint32_t kKeyboardApplication = QHL2::makeFourCC('O', 'v', 'P', 'D');
constexpr uint32_t kKeyboardApplicationD = QHL2::makeFourCC('O', 'D', 'P', 'D');
constexpr uint8_t kBrightLevel = 2;
constexpr uint8_t kAvailableLevel = 0;

} // namespace

IControllerHandle::~IControllerHandle() = default;

std::string firmwareVersionText(uint32_t versionWord) {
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
    const bool keyboardApplication =
        properties.owner == kKeyboardApplication || properties.owner == kKeyboardApplicationD;
    return properties.transport == 1 && keyboardApplication &&
           std::string_view(properties.name).substr(0, kFocusNameLength) == text;
}

} // namespace OV::dawcontrol
