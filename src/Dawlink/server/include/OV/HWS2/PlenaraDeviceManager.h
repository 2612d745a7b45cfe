#pragma once

// The agent's device manager: the hardware server's USB device manager with the models that Dawlink owns, the
// catalog library's list of the agent's products (OV/QHL2/AgentDevices.h) in its order. Each model's
// supported-device entry is owned and not forwardable (no description file is read); it accepts the model's own
// product id and its further sizes, serves as many units at once as the list says, and creates its controller
// through the manager's controller seam: the entry's own controller, or the creator given at construction (tests).
// Until the entries are registered the manager owns no device type and forwards none: the agent's IPC server
// refuses every attach and single-type subscription with 'ectl' and hands nothing on to another server.

#include "OV/HWS2/DeviceClassFilter.h"
#include "OV/QHL2/AgentDevices.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/QHL2/SERVER/USBDeviceManager.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace OV::HWS2 {

class PlenaraDeviceManager : public QHL2::SERVER::USBDeviceManager {
public:
    using ControllerCreator = SupportedDeviceClassImpl::ControllerCreator;

    // A supported-device entry of the agent: its product class decides which products it accepts.
    class AgentDeviceInfo : public SupportedMIDeviceClassImpl {
    public:
        AgentDeviceInfo(const QHL2::AgentProductClass& productClass, const QHL2::InterfaceDescriptor& record,
                        ControllerCreator creator);
        // Same interface kind and vendor id, and the entry's own product id or one of its further ids.
        bool matches(const QHL2::USBDeviceInfo& identity, uint32_t kind) const override;

    private:
        const QHL2::AgentProductClass& m_productClass;
    };

    // A creator given here makes every entry's controller in place of the entry's own.
    explicit PlenaraDeviceManager(ControllerCreator creator = {});
    ~PlenaraDeviceManager() override;

    // Registers the agent's supported-device entries, once, before the main port opens, and has the present HID
    // units of the maker reported to them; then runs the device-class filter on the keyboards' interface kind and
    // the maker's vendor id (any product) and answers its answer.
    bool registerSupportedDevices();
    // The library's registration slot is the same step.
    void registerDeviceClasses() override;

    // The controller of one product class in place of the entry's own: the agent's controllers that live above this
    // library (the V-OZ2's). Set before the entries are registered.
    void setEntryCreator(uint16_t productId, ControllerCreator creator);

    // The creator an entry makes its controller with: the one given at construction, else the entry's own.
    ControllerCreator controllerCreator(ControllerCreator entryCreator) const;
    // The entry's own controller: the server model of the keyboards; for the groove boxes the plain device proxy
    // over the agent's device class of the model.
    static ControllerCreator entryCreator(const QHL2::AgentProductClass& productClass);

    const DeviceClassFilter& deviceClassFilter() const { return m_classFilter; }

    // The families 'Du' subscribes to at the agent: Devicehost's, without the DJ controller that only Devicehost
    // serves (the Spindra Dirix X1 MK3), with the agent's own keyboard classes among the keyboards.
    static QHL2::SERVER::FamilyTable familyTable();

private:
    void addSupportedDevice(const QHL2::AgentProductClass& productClass);

    const ControllerCreator m_creator;
    std::map<uint16_t, ControllerCreator> m_entryCreators; // written before registration, read by it
    std::atomic<bool> m_registered{false};
    DeviceClassFilter m_classFilter{*this};
};

} // namespace OV::HWS2
