// The message hooks of the driver-device models that work on their input state: the pedal flags and calibrations,
// the potentiometer calibration and value query, and the device settings that carry the pedal flags.

#include "controllers/FX2Controller.h"

#include "hooks/ControllerInputHooks.h"
#include "outputs/DeviceSettingsRecords.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

bool FX2Controller::handlePedalMessage(uint64_t, Message& request) {
    const Hooks::PedalAnswer answer = Hooks::answerPedalRequest(m_input.get(), request);
    if (answer.flagsChanged && isDevicePresent())
        sendDeviceSettings();
    return answer.handled;
}

bool FX2Controller::handleOutputMessage(uint64_t clientId, Message& request) {
    return Hooks::answerPotiRequest(*this, m_input.get(), Hooks::potTargetOf(*this), clientId, request);
}

bool FX2Controller::buildDeviceSettings(std::span<uint8_t> settings) {
    if (!m_input || settings.size() < std::tuple_size_v<Outputs::DeviceSettingsRecord>)
        return false;
    Outputs::DeviceSettingsRecord record{};
    const bool built =
        m_input->withInput([&](InputState& state) { return Outputs::buildDeviceSettings(state.pedals(), record); });
    if (built)
        std::copy(record.begin(), record.end(), settings.begin());
    return built;
}

bool FX2Controller::sendDeviceSettings() {
    if (!m_fx2Device.isOpened())
        return false;
    Outputs::DeviceSettingsRecord record{};
    if (!buildDeviceSettings(record))
        return false;
    return m_fx2Device.vendorCommand15(record.data());
}

} // namespace OV::QHL2::SERVER
