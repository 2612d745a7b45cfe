/*
 * Passes device settings on in two steps: first to the controller proxy, if the model has one,
 * then to the map handler. The second step runs whether or not the first was possible or
 * succeeded, so the handler learns the value even with no device. Each setter holds the proxy by
 * shared pointer, which keeps it alive during the call.
 */
#include "OV/Editor/GrooveBoxDeviceValues.h"

#include "OV/Editor/Model.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MapHandler.h"

#include <memory>

namespace OV::GrooveBoxDeviceValues {

void setUnsignedValue(Model& model, uint32_t code, uint32_t value) {
    if (const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared())
        static_cast<void>(proxy->setValueU(code, value)); // the map handler takes it either way
    model.getMapHandler().onValueChangedU(code, value);
}

void setPadSensitivity(Model& model, float fraction) {
    if (const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared())
        static_cast<void>(proxy->setValueF(kPadSensitivityCode, fraction)); // the map handler takes it either way
    model.getMapHandler().onValueChangedF(kPadSensitivityCode, fraction);
}

// On the device, only display 0 is given the value, and only if there is at least one display.
void setScreenBrightness(Model& model, uint32_t value) {
    if (const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared())
        if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay();
            screens != nullptr && screens->getDisplayCount() > 0)
            static_cast<void>(screens->setBrightness(0, value)); // sent only while connected
    model.getMapHandler().onValueChangedU(kBrightnessCode, value);
}

// Screen 0 is reported under the left code and any other number under the right one. The device
// gets the value only for a display it has: with two displays, screen 2 skips the device but still
// reaches the handler.
void setScreenContrast(Model& model, float fraction, int screen) {
    if (const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared())
        if (QHL2::Interfaces::LCDDisplay* screens = proxy->getLCDDisplay();
            screens != nullptr && screen >= 0 && uint32_t(screen) < screens->getDisplayCount())
            static_cast<void>(screens->setContrast(uint32_t(screen), fraction)); // sent only while connected
    model.getMapHandler().onValueChangedF(screen == 0 ? kLeftContrastCode : kRightContrastCode, fraction);
}

} // namespace OV::GrooveBoxDeviceValues
