#pragma once

// The bodies of the instance, master and editor-controller templates. Only the sources that build a family's
// templates include this header (the family groups' sources, and tests with families of their own); everyone else
// uses the families' explicit instantiations.

#include "OV/Editor/EditorController.h"
#include "OV/Editor/IControllerManager.h"
#include "OV/Editor/MultiControllerInstance.h"
#include "OV/Editor/MultiControllerMaster.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/MessageCodes.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace OV {

// ---- instance models ----

template <class B, class C, class M>
IMultiControllerInstance<B, C, M>::IMultiControllerInstance(uint32_t unit) : B(unit) {
    this->setUnitIndex(unit);
}

template <class B, class C, class M>
void IMultiControllerInstance<B, C, M>::setMaster(IMultiControllerSupport* masterSupport,
                                                  std::function<void()> release) {
    master = masterSupport;
    releaseCallback = std::move(release);
}

template <class B, class C, class M>
void IMultiControllerInstance<B, C, M>::setEventListener(IAsynchronousEventListener* listener) {
    B::setEventListener(listener);
    if (auto* masterModel = dynamic_cast<IAsynchronousEventNotifier*>(master))
        masterModel->setEventListener(listener);
}

template <class B, class C, class M>
void IMultiControllerInstance<B, C, M>::setController(std::unique_ptr<QHL2::Controller> proxy) {
    M& handler = this->getMapHandler();
    // The previous proxy's asynchronous detach tells the handler that its device went off; the next proxy is bound
    // after that, so that its state is news to the handler and no late "off" of the previous one follows it.
    this->waitForDetach();
    std::lock_guard lock(this->modelMutex());
    std::shared_ptr<C> previous = this->exchangeControllerLocked(nullptr);
    // A detach that outlasted the wait has not reached the handler yet: the handler hears the previous device go
    // off here, as the detach would have told it, before it stops following that proxy.
    if (previous != nullptr && handler.getController() == previous.get())
        handler.onDeviceStateChanged(false);
    retire(std::move(previous), handler);
    std::shared_ptr<C> adopted;
    if (auto* ofFamily = dynamic_cast<C*>(proxy.get())) {
        proxy.release();
        adopted.reset(ofFamily);
    }
    if (adopted == nullptr)
        return;
    this->exchangeControllerLocked(adopted);
    announceEditor(*adopted);
    adopted->setCallback(&handler);
    handler.attachController(adopted.get(), adopted->isConnected());
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::releaseController() {
    std::shared_ptr<C> released;
    {
        std::lock_guard lock(this->modelMutex());
        released = this->exchangeControllerLocked(nullptr);
    }
    // Outside the mutex: the handler waits for its update thread's cycle to end.
    retire(released, this->getMapHandler());
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::attachMapHandler() {
    M& handler = this->getMapHandler();
    clearCurrentSectionList();
    handler.loadTemplates();
    bindNotifications(handler);
    this->selectDefaultControl();
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::getFreeUnits(std::set<uint32_t>& units) {
    if (master != nullptr)
        master->getFreeUnits(units);
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::setManager(IControllerManager* manager) {
    if (master != nullptr)
        master->setManager(manager);
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::releaseManager() {
    if (master != nullptr)
        master->releaseManager();
}

template <class B, class C, class M> bool IMultiControllerInstance<B, C, M>::initLinkedControlsWithFreshProxy() {
    if (!B::initLinkedControls())
        return false;
    // setController releases the proxy held before as releaseController would, and lets the handler go of it.
    this->setController(std::make_unique<C>());
    return true;
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::clearCurrentSectionList() {
    const uint32_t section = this->getMapHandler().getCurrentSection();
    if (section < this->currentSelection.size())
        this->currentSelection[section].clear();
}

template <class B, class C, class M>
void IMultiControllerInstance<B, C, M>::retire(std::shared_ptr<C> previous, M& handler) {
    if (previous == nullptr)
        return;
    previous->setCallback(nullptr);
    if (handler.getController() == previous.get())
        handler.setController(nullptr);
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::announceEditor(C& proxy) {
    IControllerManager* manager = master != nullptr ? master->getManager() : nullptr;
    if (manager != nullptr && proxy.isConnected())
        proxy.setClientMode(manager->isWithinStartupWindow() ? QHL2::FourCC::Start : QHL2::FourCC::Installed);
    proxy.setInstanceName(kEditorInstanceName);
}

template <class B, class C, class M> void IMultiControllerInstance<B, C, M>::bindNotifications(M& handler) {
    handler.setDeviceChangedCallback([this](bool on) { this->notifyDeviceChange(on); });
    handler.setFocusChangedCallback([this](bool on) { this->notifyFocusChange(on); });
    handler.setPageChangedCallback([this](uint32_t pageSet, bool notify) { this->notifyPageChange(pageSet, notify); });
    handler.setControlTouchedCallback(
        [this](uint32_t controlId, bool, bool) { this->notifyControlTouched(controlId); });
    handler.setMidiActivityCallback([this](uint8_t in, uint8_t out) { this->notifyMidiActivity(in, out); });
    handler.setTemplateChangedCallback([this](bool notify) { this->notifyTemplateChange(notify); });
    handler.setPropertyChangedCallback(
        [this](const QHL2::TemplateProperty& property) { this->notifyPropertyChange(property); });
    handler.setAnyTouchChangedCallback([this](bool touched) { this->notifyAnyCapacitiveTouchChange(touched); });
    handler.setTemplatesNotSavedCallback(
        [this](const std::string& reason) { this->notifyTemplatesNotSavedUnlessShuttingDown(reason); });
}

template <class B, class C, class M> void ISingleControllerInstanceModel<B, C, M>::shutdown() {
    if (this->releaseCallback)
        this->releaseCallback();
    this->clearCurrentSectionList();
    Model::shutdown();
}

// ---- masters ----

template <class Derived, class B, class Instance, class S, class C, class M>
IMultiControllerMaster<Derived, B, Instance, S, C, M>::~IMultiControllerMaster() {
    releaseManager();
    instances.clear();
}

template <class Derived, class B, class Instance, class S, class C, class M>
Instance* IMultiControllerMaster<Derived, B, Instance, S, C, M>::getInstanceModel(uint32_t unit) {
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

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::addInstance(std::unique_ptr<C> controller,
                                                                        const std::string& deviceName, uint32_t unit) {
    std::lock_guard lock(masterMutex);
    Instance* instance = getInstanceModel(unit);
    instance->setEventListener(this->eventListener.load(std::memory_order_acquire));
    const auto bound = attachedDevices.find(instance);
    if (bound == attachedDevices.end()) {
        instance->setController(std::move(controller));
        attachedDevices.emplace(instance, deviceName);
        deviceUnits.emplace(deviceName, unit);
        if (pendingDevices.empty())
            runInstancesChanged();
        return;
    }
    if (bound->second == deviceName || pendingIds.contains(deviceName)) {
        controller->detach();
        return;
    }
    // Equal keys keep their insertion order: the entry goes after the unit's other waiting devices.
    pendingDevices.emplace(unit, PendingController{std::move(controller), deviceName});
    pendingIds.emplace(deviceName, unit);
    if (pendingDevices.size() == 1)
        this->notifyDeviceConflict();
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::releaseInstance(Instance* instance) {
    std::lock_guard lock(masterMutex);
    const auto bound = attachedDevices.find(instance);
    if (bound == attachedDevices.end())
        return;
    const uint32_t unit = instance->getUnitIndex();
    deviceUnits.erase(bound->second);
    attachedDevices.erase(bound);
    const auto [first, last] = pendingDevices.equal_range(unit);
    for (auto waiting = first; waiting != last; ++waiting)
        pendingIds.erase(waiting->second.deviceName);
    pendingDevices.erase(first, last);
}

template <class Derived, class B, class Instance, class S, class C, class M>
std::shared_ptr<Instance> IMultiControllerMaster<Derived, B, Instance, S, C, M>::takeInstance(uint32_t unit) {
    std::lock_guard lock(masterMutex);
    const auto found = instances.find(unit);
    if (found == instances.end())
        return nullptr;
    releaseInstance(found->second.get());
    std::shared_ptr<Instance> taken = std::move(found->second);
    instances.erase(found);
    return taken;
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::attachMapHandler() {
    this->getMapHandler().setController(this->getController());
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::onDeviceAdded(const std::string& deviceName) {
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + kArrivalPause);
    std::shared_ptr<QHL2::IPCConnection> connection;
    {
        std::lock_guard lock(masterMutex);
        if (!servicePortName.empty())
            connection = std::make_shared<QHL2::IPCConnection>(servicePortName);
    }
    auto controller = std::make_unique<C>();
    if (!controller->attach(deviceName, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, nullptr,
                            std::move(connection)))
        return;
    const std::optional<uint32_t> unit = askUnit(*controller);
    if (!unit) {
        controller->detach();
        return;
    }
    addInstance(std::move(controller), deviceName, *unit);
}

template <class Derived, class B, class Instance, class S, class C, class M>
std::optional<uint32_t> IMultiControllerMaster<Derived, B, Instance, S, C, M>::askUnit(C& controller) {
    const uint32_t count = this->getUnitCount();
    if (count < 2)
        return 0u;
    uint8_t stored = 0;
    if (!controller.getUnitNumber(stored))
        return std::nullopt;
    // A device that was never given a number reports one past the family's units (the service's 255): it is shown
    // as the first unit rather than bound to a unit that no editor controller shows.
    const uint32_t unit = stored < count ? stored : 0u;
    controller.setInstanceName(std::string(kEditorInstanceName) + " #" + std::to_string(unit));
    return unit;
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::onDeviceRemoved(const std::string& deviceName) {
    std::lock_guard lock(masterMutex);
    if (const auto bound = deviceUnits.find(deviceName); bound != deviceUnits.end()) {
        const uint32_t unit = bound->second;
        removeInstance(deviceName, unit);
        promotePendingDevice(unit);
        return;
    }
    const auto waiting = pendingIds.find(deviceName);
    if (waiting == pendingIds.end())
        return;
    const auto [first, last] = pendingDevices.equal_range(waiting->second);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second.deviceName == deviceName) {
            entry->second.controller->detach();
            pendingDevices.erase(entry);
            break;
        }
    }
    pendingIds.erase(waiting);
    if (pendingDevices.empty())
        runInstancesChanged();
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::getFreeUnits(std::set<uint32_t>& units) {
    std::lock_guard lock(masterMutex);
    for (uint32_t unit = 0; unit < this->getUnitCount(); ++unit)
        units.insert(unit);
    std::erase_if(units, [this](uint32_t unit) {
        const auto found = instances.find(unit);
        return found != instances.end() && attachedDevices.contains(found->second.get());
    });
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::setServicePortName(std::string portName) {
    std::lock_guard lock(masterMutex);
    servicePortName = std::move(portName);
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::setManager(IControllerManager* newManager) {
    manager.store(newManager);
    if (newManager != nullptr && !registered.exchange(true))
        newManager->registerModel(this);
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::releaseManager() {
    IControllerManager* current = manager.load();
    if (current == nullptr)
        return;
    if (registered.exchange(false))
        current->unregisterModel(this);
    manager.store(nullptr);
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::setInstancesChangedCallback(
    IMultiControllerSupport::InstancesChangedCallback callback) {
    std::lock_guard lock(callbackMutex);
    instancesChangedCallback = std::move(callback);
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::setInstanceCallback(
    IMultiControllerSupport::InstanceCallback callback) {
    std::lock_guard lock(callbackMutex);
    instanceCallback = std::move(callback);
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::removeInstance(const std::string& deviceName,
                                                                           uint32_t unit) {
    std::lock_guard lock(masterMutex);
    Instance* instance = getInstanceModel(unit);
    attachedDevices.erase(instance);
    // The service may have reported the device off before it announced the removal, so that the model already
    // reads disconnected: its proxy is let go all the same.
    if (instance->isConnected() || hasConnectedController(*instance)) {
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

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::promotePendingDevice(uint32_t unit) {
    std::lock_guard lock(masterMutex);
    const auto first = pendingDevices.lower_bound(unit);
    if (first == pendingDevices.end() || first->first != unit)
        return;
    std::string serialNumber;
    if (!first->second.controller->getSerialNumber(serialNumber))
        return;
    std::unique_ptr<C> controller = std::move(first->second.controller);
    pendingIds.erase(first->second.deviceName);
    pendingDevices.erase(first);
    addInstance(std::move(controller), serialNumber, unit);
}

template <class Derived, class B, class Instance, class S, class C, class M>
void IMultiControllerMaster<Derived, B, Instance, S, C, M>::runInstancesChanged() {
    std::lock_guard callbacks(callbackMutex);
    if (instancesChangedCallback)
        instancesChangedCallback();
}

// ---- editor controllers ----

template <class Master, class Instance, class Widget>
IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::IControllerWithMCSModelsAndWidget(uint32_t unit,
                                                                                               ModelBuild build)
    : m_unit(unit) {
    if (build == ModelBuild::WithController) {
        createModel();
        markModelReady();
    }
}

template <class Master, class Instance, class Widget>
Model* IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::createModel() {
    if (instance != nullptr)
        return instance;
    if (sharedMaster == nullptr)
        sharedMaster = std::make_unique<Master>();
    Master* const shared = sharedMaster.get();
    try {
        std::lock_guard lock(shared->masterMutex);
        instance = shared->getInstanceModel(m_unit);
        ++shared->unitControllers[m_unit];
    } catch (...) {
        if (masterRefCount == 0)
            sharedMaster.reset();
        throw;
    }
    master = shared;
    ++masterRefCount;
    return instance;
}

template <class Master, class Instance, class Widget>
Model* IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::getModel() {
    if (Model* ready = builtModel())
        return ready;
    if (m_builder)
        m_builder(*this);
    if (builtModel() == nullptr) {
        createModel();
        markModelReady();
    }
    return builtModel();
}

template <class Master, class Instance, class Widget>
bool IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::handlesProduct(uint32_t productId) {
    if (const Model* built = readyModel())
        return built->handlesProduct(productId);
    if constexpr (requires { Instance::handlesFamilyProduct(productId); })
        return Instance::handlesFamilyProduct(productId);
    // The family's product is its proxy's; a proxy is small and talks to nothing until it is attached.
    static const uint16_t familyProduct = typename Master::ControllerType().modelProfile().productId;
    return productId == familyProduct;
}

template <class Master, class Instance, class Widget>
IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::~IControllerWithMCSModelsAndWidget() {
    if (master == nullptr)
        return;
    std::shared_ptr<typename Master::InstanceType> dropped;
    {
        std::lock_guard lock(master->masterMutex);
        if (const auto holders = master->unitControllers.find(m_unit);
            holders != master->unitControllers.end() && --holders->second == 0) {
            master->unitControllers.erase(holders);
            dropped = master->takeInstance(m_unit);
        }
        --masterRefCount;
    }
    dropped.reset();
    if (masterRefCount == 0) {
        sharedMaster->releaseManager();
        sharedMaster.reset();
    }
    instance = nullptr;
    m_ready.store(nullptr, std::memory_order_release);
}

template <class Master, class Instance, class Widget>
std::string IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::getName() const {
    const Model* built = readyModel();
    const uint32_t units = built != nullptr ? built->getMaxUnitCount() : familyUnitCount();
    if (units < 2)
        return this->getDisplayName();
    return this->getDisplayName() + " - " + std::to_string((built != nullptr ? built->getUnitIndex() : m_unit) + 1);
}

template <class Master, class Instance, class Widget>
std::string IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::getPanelName() const {
    std::string name = this->getDisplayName();
    std::erase(name, ' ');
    return name + "Panel";
}

template <class Master, class Instance, class Widget>
void IControllerWithMCSModelsAndWidget<Master, Instance, Widget>::changeUnit(uint32_t newUnit) {
    if (builtModel() == nullptr)
        return;
    const uint32_t currentUnit = instance->getUnitIndex();
    if (newUnit == currentUnit || !hasConnectedController(*instance))
        return;
    if (m_mainWindow != nullptr)
        m_mainWindow->showModelName(*master->getInstanceModel(newUnit));
    Instance* current = master->getInstanceModel(currentUnit);
    current->setDeviceProperty(PropertyRecord::ofUnsigned(kUnitNumberPropertyKey, newUnit, 0));
    if (m_mainWindow != nullptr)
        m_mainWindow->runMultiInstanceDialog(0, *master, currentUnit);
    current->setFocused(false);
    current->setController(std::make_unique<typename Master::ControllerType>());
    if (m_mainWindow != nullptr)
        m_mainWindow->refreshListSelection();
}

} // namespace OV
