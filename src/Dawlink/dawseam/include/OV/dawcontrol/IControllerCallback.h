#pragma once

// A DAW client's keyboard callback: the keyboard's messages as `dispatchControllerMessage` hands them over, and
// the keyboard's DAW LEDs set from the client's state on every controller tick.

#include "OV/QHL2/ControllerCallback.h"

namespace OV::dawcontrol {

class IControllerCallback : public QHL2::ControllerCallback {
public:
    virtual void updateLeds() = 0;
};

} // namespace OV::dawcontrol
