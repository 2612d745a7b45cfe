#pragma once

// The master model of a family: the family's model as a whole and the owner of its instance models, one per unit.
// It registers with the controller manager, which hands it the family's device arrivals and removals; it binds an
// arriving device to its unit's instance, keeps a second device for a bound unit waiting (attached to its server,
// its events going nowhere) until the unit is free, and tells the per-unit dialog when the bound instances change.
//
// Locks, in this order: the manager's mutex (held around arrivals and removals), masterMutex (recursive: the device
// operations nest), callbackMutex. An instance's model mutex is taken inside masterMutex. The two callbacks run
// under all three, on the manager's watcher thread: they may only post, never set callbacks of the same master.

#include "OV/Editor/IControllerManager.h"
#include "OV/Editor/MultiControllerInstance.h"
#include "OV/QHL2/MessageCodes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace OV {

template <class Derived, class B, class Instance, class S, class C, class M>
class IMultiControllerMaster : public B {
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
    ~IMultiControllerMaster() override {
        releaseManager();
        instances.clear();
    }

    // The unit's instance model, built (outside the lock) on first use. Never null.
    Instance* getInstanceModel(uint32_t unit) {
        {
            std::lock_guard lock(masterMutex);
            if (auto found = instances.find(unit); found != instances.end())
                return found->second.get();
        }
        auto built = std::make_shared<Instance>(unit);
        Instance* const instance = built.get();
        auto* const self = static_cast<Derived*>(this);
        built->setMaster(this, [self, instance] { self->releaseInstance(instance); });
        std::lock_guard lock(masterMutex);
        // Another caller may have put one in meanwhile: that one stays, and this one goes with `built`.
        return instances.try_emplace(unit, std::move(built)).first->second.get();
    }

    // Binds an attached proxy to the unit's instance when the unit is free, or keeps it waiting when another device
    // holds the unit. A device that is bound or waiting already keeps its first proxy: the new one is detached.
    void addInstance(std::unique_ptr<C> controller, const std::string& deviceName, uint32_t unit) {
        std::lock_guard lock(masterMutex);
        Instance* instance = getInstanceModel(unit);
        instance->setEventListener(this->eventListener.load(std::memory_order_acquire));
        const auto bound = instanceDevices.find(instance);
        if (bound == instanceDevices.end()) {
            instance->setController(std::move(controller));
            instanceDevices.emplace(instance, deviceName);
            deviceUnits.emplace(deviceName, unit);
            if (pendingControllers.empty())
                runInstancesChanged();
            return;
        }
        if (bound->second == deviceName || pendingDeviceUnits.contains(deviceName)) {
            controller->detach();
            return;
        }
        // Equal keys keep their insertion order: the entry goes after the unit's other waiting devices.
        pendingControllers.emplace(unit, PendingController{std::move(controller), deviceName});
        pendingDeviceUnits.emplace(deviceName, unit);
        if (pendingControllers.size() == 1)
            this->notifyDeviceConflict();
    }

    // What an instance's releaseCallback runs: forgets the instance's device and the devices waiting for its unit.
    void releaseInstance(Instance* instance) {
        std::lock_guard lock(masterMutex);
        const auto bound = instanceDevices.find(instance);
        if (bound == instanceDevices.end())
            return;
        const uint32_t unit = instance->getUnitIndex();
        deviceUnits.erase(bound->second);
        instanceDevices.erase(bound);
        const auto [first, last] = pendingControllers.equal_range(unit);
        for (auto waiting = first; waiting != last; ++waiting)
            pendingDeviceUnits.erase(waiting->second.deviceName);
        pendingControllers.erase(first, last);
    }

    // Takes the unit's instance out of `instances` (its device bookkeeping dropped first) and hands over the
    // master's reference, so that the caller can destroy it outside the lock.
    std::shared_ptr<Instance> takeInstance(uint32_t unit) {
        std::lock_guard lock(masterMutex);
        const auto found = instances.find(unit);
        if (found == instances.end())
            return nullptr;
        releaseInstance(found->second.get());
        std::shared_ptr<Instance> taken = std::move(found->second);
        instances.erase(found);
        return taken;
    }

    // The master's own proxy goes to its map handler; it is never attached to a device.
    void attachMapHandler() override { this->getMapHandler().setController(this->getController()); }

    // A device of the family arrived: after the pause it is attached through a new proxy of its own connection as
    // the editor's MIDI client and offered for unit 0. A device that cannot be attached leaves nothing behind.
    void onDeviceAdded(const std::string& deviceName) override {
        std::this_thread::sleep_for(kArrivalPause);
        auto controller = std::make_unique<C>();
        if (!controller->attach(deviceName, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, nullptr))
            return;
        addInstance(std::move(controller), deviceName, 0);
    }

    // A device of the family left: a bound one frees its unit for the device that waited longest; a waiting one is
    // detached; an unknown name changes nothing.
    void onDeviceRemoved(const std::string& deviceName) override {
        std::lock_guard lock(masterMutex);
        if (const auto bound = deviceUnits.find(deviceName); bound != deviceUnits.end()) {
            const uint32_t unit = bound->second;
            removeInstance(deviceName, unit);
            promotePendingDevice(unit);
            return;
        }
        const auto waiting = pendingDeviceUnits.find(deviceName);
        if (waiting == pendingDeviceUnits.end())
            return;
        const auto [first, last] = pendingControllers.equal_range(waiting->second);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second.deviceName == deviceName) {
                entry->second.controller->detach();
                pendingControllers.erase(entry);
                break;
            }
        }
        pendingDeviceUnits.erase(waiting);
        if (pendingControllers.empty())
            runInstancesChanged();
    }

    // The given units and unit 0, less every unit with a bound device. No instance model is built for the asking.
    void collectFreeUnits(std::set<uint32_t>& units) override {
        std::lock_guard lock(masterMutex);
        units.insert(0);
        std::erase_if(units, [this](uint32_t unit) {
            const auto found = instances.find(unit);
            return found != instances.end() && instanceDevices.contains(found->second.get());
        });
    }

    // Stores the manager and registers with it once, however many instances forward the call.
    void setManager(IControllerManager* newManager) override {
        manager.store(newManager);
        if (newManager != nullptr && !registered.exchange(true))
            newManager->registerModel(this);
    }
    void releaseManager() override {
        IControllerManager* current = manager.load();
        if (current == nullptr)
            return;
        if (registered.exchange(false))
            current->unregisterModel(this);
        manager.store(nullptr);
    }
    IControllerManager* getManager() const override { return manager.load(); }

    // An empty callable clears the callback. A callback never runs while it is being replaced.
    void setInstancesChangedCallback(IMultiControllerSupport::InstancesChangedCallback callback) override {
        std::lock_guard lock(callbackMutex);
        instancesChangedCallback = std::move(callback);
    }
    void setInstanceCallback(IMultiControllerSupport::InstanceCallback callback) override {
        std::lock_guard lock(callbackMutex);
        instanceCallback = std::move(callback);
    }

    // Unit -> instance model, the master's reference.
    std::map<uint32_t, std::shared_ptr<Instance>> instances;
    // Bound device name -> unit.
    std::map<std::string, uint32_t> deviceUnits;
    // Instance -> name of its bound device; an instance is bound exactly when it has an entry.
    std::map<const Instance*, std::string> instanceDevices;
    // Unit -> waiting device, in arrival order within a unit; the master owns the proxies.
    std::multimap<uint32_t, PendingController> pendingControllers;
    // Waiting device name -> unit.
    std::map<std::string, uint32_t> pendingDeviceUnits;
    std::recursive_mutex masterMutex;
    std::mutex callbackMutex;
    std::atomic<IControllerManager*> manager{nullptr};
    IMultiControllerSupport::InstancesChangedCallback instancesChangedCallback;
    IMultiControllerSupport::InstanceCallback instanceCallback;
    std::atomic<bool> registered{false};

protected:
    // Unbinds the unit's instance from the removed device: its proxy is detached on a thread of its own when the
    // instance reads connected, and the application learns of the disconnection through the device-change event.
    void removeInstance(const std::string& deviceName, uint32_t unit) {
        std::lock_guard lock(masterMutex);
        Instance* instance = getInstanceModel(unit);
        instanceDevices.erase(instance);
        if (instance->isConnected()) {
            instance->detachController(false);
            instance->notifyDeviceChange(false);
        }
        {
            std::lock_guard callbacks(callbackMutex);
            if (instanceCallback)
                instanceCallback(unit);
        }
        deviceUnits.erase(deviceName);
    }

    // Binds the device that waited longest for the unit, under the serial number its server reports. When the
    // server does not answer, the device keeps waiting and the unit stays free.
    void promotePendingDevice(uint32_t unit) {
        std::lock_guard lock(masterMutex);
        const auto first = pendingControllers.lower_bound(unit);
        if (first == pendingControllers.end() || first->first != unit)
            return;
        std::string serialNumber;
        if (!first->second.controller->getSerialNumber(serialNumber))
            return;
        std::unique_ptr<C> controller = std::move(first->second.controller);
        pendingDeviceUnits.erase(first->second.deviceName);
        pendingControllers.erase(first);
        addInstance(std::move(controller), serialNumber, unit);
    }

    void runInstancesChanged() {
        std::lock_guard callbacks(callbackMutex);
        if (instancesChangedCallback)
            instancesChangedCallback();
    }
};

// The master of the sixteen single-unit families.
template <class B, class S, class C, class M>
class ISingleController
    : public IMultiControllerMaster<ISingleController<B, S, C, M>, B, ISingleControllerInstanceModel<B, C, M>, S, C, M> {
};

} // namespace OV
