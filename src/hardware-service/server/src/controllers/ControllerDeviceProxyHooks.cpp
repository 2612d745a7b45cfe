// The message hooks of the wrapped-device models: they pass the codes on to what the wrapped device offers.

#include "controllers/ControllerDeviceProxy.h"

#include "OV/QHL2/MessageCodes.h"
#include "core/RequestWords.h"
#include "devices/ControllerDevice.h"
#include "devices/HIDDisplayImplementation.h"
#include "focus/FocusControl.h"
#include "outputs/FX2Screens.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr size_t kIndexWord = 16;
constexpr size_t kCommandWord = 20;
// The mode word the devices take with a calibration command.
constexpr uint32_t kCalibrationMode = 3;

} // namespace

bool ControllerDeviceProxy::sendCalibrationCommand(uint32_t command, uint32_t index) {
    return m_device->setControlMode(command, index, kCalibrationMode);
}

bool ControllerDeviceProxy::handleDisplayMessage(uint64_t, Message& request) {
    if (request.code() != makeCode('d', 's', 'D') || !Outputs::carriesScreenFrame(request))
        return false;
    if (!isDevicePresent())
        return true;
    if (auto* const screens = dynamic_cast<HIDDisplayImplementation*>(m_device->getLCDDisplay())) {
        const bool drawn = screens->writeFrameData(Outputs::screenFrameOf(request));
        request.setWord(kIndexWord, drawn ? FourCC::True : 0);
        request.setReply(kIndexWord, 4);
    }
    return true;
}

bool ControllerDeviceProxy::handlePedalMessage(uint64_t, Message& request) {
    if (request.code() != makeCode('p', 's', 'O') || !hasWord(request, kCommandWord))
        return false;
    const uint32_t index = request.word(kIndexWord) & 0xFF;
    if (isDevicePresent() && index < m_device->modelDescription().pedals)
        sendCalibrationCommand(request.word(kCommandWord), index);
    return true;
}

bool ControllerDeviceProxy::handleOutputMessage(uint64_t clientId, Message& request) {
    switch (request.code()) {
    case makeCode('o', 's', 'O'): {
        if (!hasWord(request, kCommandWord))
            return false;
        const uint32_t index = request.word(kIndexWord) & 0xFF;
        if (index < m_device->modelDescription().potentiometers)
            sendCalibrationCommand(request.word(kCommandWord), index);
        return true;
    }
    case makeCode('e', 'q', '0'):
        if (!hasWord(request, kIndexWord))
            return false;
        if (clientId != 0 && clientId == focusControl().focusClient())
            m_device->requestEncoderValues();
        return true;
    default:
        return false;
    }
}

bool ControllerDeviceProxy::handleLockMessage(uint64_t, Message& request) {
    if (request.code() != makeCode('D', 's', '@'))
        return false;
    m_device->sendDsAt();
    return true;
}

} // namespace OV::QHL2::SERVER
