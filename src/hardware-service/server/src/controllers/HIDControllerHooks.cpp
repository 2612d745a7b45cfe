// The message hooks of the HID models that work on their input state: the potentiometer calibration and value
// query.

#include "controllers/HIDController.h"

#include "hooks/ControllerInputHooks.h"

namespace OV::QHL2::SERVER {

bool HIDController::handleOutputMessage(uint64_t clientId, Message& request) {
    return Hooks::answerPotiRequest(*this, m_input.get(), Hooks::potTargetOf(*this), clientId, request);
}

} // namespace OV::QHL2::SERVER
