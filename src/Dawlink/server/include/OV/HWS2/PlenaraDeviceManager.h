#pragma once

// The agent's device manager: the hardware server's USB device manager with the models that Dawlink owns. Each
// model's supported-device entry creates its controller through the manager's controller seam: the entry's own
// controller, or the creator given at construction (tests). Until the entries are registered the manager owns no
// device type and forwards none: the agent's IPC server refuses every attach and single-type subscription with
// 'ectl' and hands nothing on to another server.

#include "OV/HWS2/DeviceClassFilter.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/SERVER/USBDeviceManager.h"

#include <memory>

namespace OV::HWS2 {

class PlenaraDeviceManager : public QHL2::SERVER::USBDeviceManager {
public:
    using ControllerCreator = SupportedDeviceClassImpl::ControllerCreator;

    // A creator given here makes every entry's controller in place of the entry's own.
    explicit PlenaraDeviceManager(ControllerCreator creator = {});
    ~PlenaraDeviceManager() override;

    // Registers the agent's supported-device entries, once, before the main port opens; then runs the device-class
    // filter on the keyboards' interface kind and the maker's vendor id (any product) and answers its answer.
    bool registerSupportedDevices();
    // The library's registration slot is the same step.
    void registerDeviceClasses() override;

    // The creator an entry makes its controller with: the one given at construction, else the entry's own.
    ControllerCreator controllerCreator(ControllerCreator entryCreator) const;

    const DeviceClassFilter& deviceClassFilter() const { return m_classFilter; }

    // The families 'Du' subscribes to at the agent: Devicehost's, without the DJ controller that only Devicehost
    // serves (the Spindra Dirix X1 MK3).
    static QHL2::SERVER::FamilyTable familyTable();

private:
    const ControllerCreator m_creator;
    DeviceClassFilter m_classFilter{*this};
};

} // namespace OV::HWS2
