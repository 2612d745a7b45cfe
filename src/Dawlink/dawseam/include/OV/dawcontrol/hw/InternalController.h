#pragma once

// What an in-process client of the agent's hardware server owns to act on its keyboard: a client-side controller
// object to which it hands the messages it receives, and whose periodic work a client with a timed worker runs.

#include "OV/QHL2/Message.h"

namespace OV::dawcontrol::hw {

class InternalController {
public:
    virtual ~InternalController();
    // One message as the client received it, to the controller's message dispatch.
    virtual void handleMessage(QHL2::Message& message) = 0;
    // The periodic work, on every tick of the owning client's timed worker; none in the base.
    virtual void update() {}
};

} // namespace OV::dawcontrol::hw
