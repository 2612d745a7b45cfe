#pragma once

// The agent's device manager: the hardware server's USB device manager with the models that Dawlink owns. No model
// is registered yet, so the manager owns no device type and forwards none: the agent's IPC server refuses every
// attach and single-type subscription with 'ectl' and hands nothing on to another server.

#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/SERVER/USBDeviceManager.h"

namespace OV::HWS2 {

class PlenaraDeviceManager : public QHL2::SERVER::USBDeviceManager {
public:
    PlenaraDeviceManager();
    ~PlenaraDeviceManager() override;

    // Registers the agent's supported device classes, once, before the main port opens. Answers whether the
    // registration went through.
    bool registerSupportedDevices();
    // The library's registration slot is the same step.
    void registerDeviceClasses() override;

    // The families 'Du' subscribes to at the agent: Devicehost's, without the DJ controller that only Devicehost
    // serves (the Spindra Dirix X1 MK3).
    static QHL2::SERVER::FamilyTable familyTable();
};

} // namespace OV::HWS2
