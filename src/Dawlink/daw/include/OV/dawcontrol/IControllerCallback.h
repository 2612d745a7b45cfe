#pragma once

// What a DAW client's keyboard callback adds to the hardware server's callback: the LED refresh that the client
// runs on every controller tick.

namespace OV::dawcontrol {

class IControllerCallback {
public:
    virtual ~IControllerCallback() = default;

    // Sets the keyboard's DAW LEDs from the DAW's state (on the controller's tick).
    virtual void updateLeds() = 0;
};

} // namespace OV::dawcontrol
