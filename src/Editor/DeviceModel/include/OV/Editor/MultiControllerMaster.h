#pragma once

// The master model of a family: the family's model as a whole and the owner of its instance models, one per unit.
// It registers with the controller manager, which hands it the family's device arrivals and removals; it binds an
// arriving device to the instance of the unit stored in the device (a single-unit family: unit 0), keeps a second
// device for a bound unit waiting (attached to its server, its events going nowhere) until the unit is free, and
// tells the per-unit dialog when the bound instances change. A family of several units answers the device-name
// menu's unit registry with its free units.
//
// Locks, in this order: the manager's mutex (held around arrivals and removals), masterMutex (recursive: the device
// operations nest), callbackMutex. An instance's model mutex is taken inside masterMutex. The two callbacks run
// under all three, on the manager's watcher thread: they may only post, never set callbacks of the same master.
//
// The operations' bodies are in MultiControllerModelsImpl.h, which only the sources that build a family include.

#include "OV/Editor/MultiControllerInstance.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace OV {

template <class Derived, class B, class Instance, class S, class C, class M>
class IMultiControllerMaster : public B, private UnitRegistry {
public:
    using InstanceType = Instance;
    using SubscriptionType = S;

    // The pause before an arriving device is attached, so that the server has set it up.
    static constexpr std::chrono::milliseconds kArrivalPause{300};

    // A device that waits for its unit: its attached proxy and the name the server announced it under.
    struct PendingController {
        std::unique_ptr<C> controller;
        std::string deviceName;
    };

    // Every master builds its family class with unit 0.
    IMultiControllerMaster() : B(0) {}
    // The instances go first, while everything else is intact; a registered master leaves the manager's list.
    ~IMultiControllerMaster() override;

    // The unit's instance model, built (outside the lock) on first use. Never null.
    Instance* getInstanceModel(uint32_t unit);

    // Binds an attached proxy to the unit's instance when the unit is free, or keeps it waiting when another device
    // holds the unit. A device that is bound or waiting already keeps its first proxy: the new one is detached.
    void addInstance(std::unique_ptr<C> controller, const std::string& deviceName, uint32_t unit);

    // What an instance's releaseCallback runs: forgets the instance's device and the devices waiting for its unit.
    void releaseInstance(Instance* instance);

    // Takes the unit's instance out of `instances` (its device bookkeeping dropped first) and hands over the
    // master's reference, so that the caller can destroy it outside the lock.
    std::shared_ptr<Instance> takeInstance(uint32_t unit);

    // The master's own proxy goes to its map handler; it is never attached to a device.
    void attachMapHandler() override;

    // A device of the family arrived: after the pause it is attached through a new proxy as the editor's MIDI client
    // (through a connection of its own to servicePortName when that is set) and offered for its unit. A family of
    // several units asks the device for its unit number ('Cg#'), counts a number at or above the unit count as
    // unit 0, and names the device's client "Assignery #<unit>" ('IsN'); a single-unit family offers unit 0. A device
    // that cannot be attached, or that does not tell its unit, leaves nothing behind.
    void onDeviceAdded(const std::string& deviceName) override;

    // A device of the family left: a bound one frees its unit for the device that waited longest; a waiting one is
    // detached; an unknown name changes nothing.
    void onDeviceRemoved(const std::string& deviceName) override;

    // The given units and the family's units 0 to count - 1, less every unit with a bound device. No instance model
    // is built for the asking.
    void getFreeUnits(std::set<uint32_t>& units) override;
    // The device-name menu's registry: the free units, for a family of several units; none for a single unit.
    UnitRegistry* getUnitRegistry() override { return this->getUnitCount() > 1 ? this : nullptr; }

    // Kept for the next arrivals; the controller manager sets it on its watcher thread before it hands one over.
    void setServicePortName(std::string portName) override;

    // Stores the manager and registers with it once, however many instances forward the call.
    void setManager(IControllerManager* newManager) override;
    void releaseManager() override;
    IControllerManager* getManager() const override { return manager.load(); }

    // An empty callable clears the callback. A callback never runs while it is being replaced.
    void setInstancesChangedCallback(IMultiControllerSupport::InstancesChangedCallback callback) override;
    void setInstanceCallback(IMultiControllerSupport::InstanceCallback callback) override;

    // Unit -> instance model, the master's reference.
    std::map<uint32_t, std::shared_ptr<Instance>> instances;
    // Bound device name -> unit.
    std::map<std::string, uint32_t> deviceUnits;
    // Instance -> name of its bound device; an instance is bound exactly when it has an entry.
    std::map<const Instance*, std::string> attachedDevices;
    // Unit -> waiting device, in arrival order within a unit; the master owns the proxies.
    std::multimap<uint32_t, PendingController> pendingDevices;
    // Waiting device name -> unit.
    std::map<std::string, uint32_t> pendingIds;
    // Unit -> the editor controllers that show its instance: the instance goes with the last of them.
    std::map<uint32_t, uint32_t> unitControllers;
    std::recursive_mutex masterMutex;
    std::mutex callbackMutex;
    std::atomic<IControllerManager*> manager{nullptr};
    IMultiControllerSupport::InstancesChangedCallback instancesChangedCallback;
    IMultiControllerSupport::InstanceCallback instanceCallback;
    std::atomic<bool> registered{false};
    // The main port that arriving devices are attached at through a connection of their own; empty: the proxy's own
    // port. Guarded by masterMutex.
    std::string servicePortName;

protected:
    // Unbinds the unit's instance from the removed device: its proxy is detached on a thread of its own when the
    // instance reads connected or the proxy still is, and the application learns of it through the device-change
    // event.
    void removeInstance(const std::string& deviceName, uint32_t unit);

    // Binds the device that waited longest for the unit, under the serial number its server reports. When the
    // server does not answer, the device keeps waiting and the unit stays free.
    void promotePendingDevice(uint32_t unit);

    void runInstancesChanged();

private:
    void collectUnits(std::set<uint32_t>& units) override { getFreeUnits(units); }
    // The unit an attached device is offered for; nullopt when the device does not tell it.
    std::optional<uint32_t> askUnit(C& controller);
};

// The master of the sixteen single-unit families.
template <class B, class S, class C, class M>
class ISingleController : public IMultiControllerMaster<ISingleController<B, S, C, M>, B,
                                                        ISingleControllerInstanceModel<B, C, M>, S, C, M> {};

} // namespace OV
