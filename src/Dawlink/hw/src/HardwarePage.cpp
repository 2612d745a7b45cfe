#include "OV/dawcontrol/hw/HardwarePage.h"

#include "OV/dawcontrol/ControllerHandle.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <exception>

namespace OV::dawcontrol::hw {

HardwarePage::HardwarePage(IControllerHandle& handle, const PageButton& button, std::uint16_t flags)
    : m_handle(handle), m_button(button), m_defaultPage((flags & 0x00FF) != 0),
      m_fallBackToDefault((flags & 0xFF00) != 0) {}

HardwarePage::~HardwarePage() = default;

bool HardwarePage::isSelectedBy(std::uint32_t button) const {
    const PageButton binding = buttonBinding();
    return binding.pageButton >= 0 && std::uint32_t(binding.pageButton) == button &&
           (!binding.shiftNeeded || m_handle.isShiftPressed());
}

} // namespace OV::dawcontrol::hw

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {
constexpr const char* kPageLogChannel = "Dlnk.pds2";
}

PDS2HardwarePage::PDS2HardwarePage(IControllerHandle& handle, const PageButton& button, std::uint16_t flags)
    : HardwarePage(handle, button, flags) {
    controllerHandle().setButtonLedColor(std::uint32_t(buttonBinding().buttonLed), 0, kLedColour);
}

PDS2HardwarePage::~PDS2HardwarePage() {
    if (leavesButtonLedAlone())
        return;
    try {
        controllerHandle().setButtonLedOff(std::uint32_t(HardwarePage::buttonBinding().buttonLed));
    } catch (const std::exception& failure) {
        serverTrace(QHL2::SERVER::kTraceWarning, kPageLogChannel, "%s: PDS2HardwarePage::~PDS2HardwarePage: %s\n",
                    failure.what());
    } catch (...) {
        serverTrace(QHL2::SERVER::kTraceWarning, kPageLogChannel, "%s: PDS2HardwarePage::~PDS2HardwarePage: %s\n",
                    "an exception of unknown type");
    }
}

void PDS2HardwarePage::setActive(bool active) {
    controllerHandle().setButtonLedColor(std::uint32_t(buttonBinding().buttonLed), active ? 2 : 0, kLedColour);
    if (active)
        updateLeds();
}

void PDS2HardwarePage::update() {
    updateShiftAndServerLeds();
    updateLeds();
}

void PDS2HardwarePage::updateShiftAndServerLeds() {
    IControllerHandle& handle = controllerHandle();
    handle.setButtonLedColor(kShiftLed, handle.isShiftPressed() ? 2 : 0, kLedColour);
    if (handle.pluginClient() != 0)
        handle.setButtonLedColor(kServerPageLed, 0, kLedColour);
    else
        handle.setButtonLedOff(kServerPageLed);
}

bool handlePDS2MixerButton(std::uint32_t button, bool pressed, const PDS2MixerButtonActions& actions) {
    constexpr std::uint32_t kBankRightButton = 21, kBankLeftButton = 23, kMuteButton = 24, kSoloButton = 25,
                            kLeftButton = 44, kUpButton = 45, kDownButton = 46, kRightButton = 47;
    if (button <= 3)
        return actions.strip(button + 4, pressed);
    if (button <= 7)
        return actions.strip(button - 4, pressed);
    switch (button) {
    case kBankRightButton:
        return actions.bankRight(pressed);
    case kBankLeftButton:
        return actions.bankLeft(pressed);
    case kMuteButton:
    case kSoloButton:
        return true;
    case kLeftButton:
        return actions.left(pressed);
    case kUpButton:
        return actions.up(pressed);
    case kDownButton:
        return actions.down(pressed);
    case kRightButton:
        return actions.right(pressed);
    default:
        return false;
    }
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
