#pragma once

// The device manager of a hardware server: one device class per supported model, each knowing the model's
// catalog record, how many units may be attached at once and how to create the model's controller. The manager
// opens and closes units as they arrive and leave, tells subscribers with 'DN+' and 'DN-', finds the controller
// an attach request means, and suspends and resumes the open controllers.
//
// A class whose instance limit is 1 makes its one controller when first needed, not at its registration: the start
// builds none of the models whose units are not here.
//
// Locks: each class has a recursive mutex at lock level 100, held over every walk of its controller list and every
// open, close and creation; the client table (level 10000) may be taken under it, never the other way round. The
// manager's class maps are filled at registration and emptied at shut-down; readers copy what they need out of
// them and call the classes without holding the maps.

#include "OV/QHL2/InterfaceDescriptor.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/DeviceManager.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace OV::QHL2 {
class USBDeviceFactory;
struct USBDeviceInfo;
using USBDeviceFilter = InterfaceDescriptor;
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {

class ClientManager;
class Connection;
class ControllerBase;
class USBDeviceManager;

class USBDeviceClass {
public:
    using ControllerVisitor = std::function<void(const std::shared_ptr<ControllerBase>&)>;

    USBDeviceClass(std::string name, const USBDeviceFilter& filter, uint32_t instanceLimit);
    virtual ~USBDeviceClass();
    USBDeviceClass(const USBDeviceClass&) = delete;
    USBDeviceClass& operator=(const USBDeviceClass&) = delete;

    virtual std::shared_ptr<ControllerBase> createController() = 0;

    // The class name; it names the class's description file.
    const std::string& name() const { return m_name; }
    const USBDeviceFilter& filter() const { return m_filter; }
    uint32_t kind() const { return m_filter.kind; }
    // The catalog product id.
    uint32_t typeId() const { return m_filter.productId; }
    uint32_t instanceLimit() const { return m_instanceLimit; }
    // A second id the class is looked up by and announced under (0: none).
    uint32_t aliasId() const { return m_aliasId; }
    void setAliasId(uint16_t alias) { m_aliasId = alias; }
    // The type id of the class's 'DN+' and 'DN-': the alias when it has one.
    uint32_t notifiedTypeId() const { return m_aliasId != 0 ? m_aliasId : typeId(); }
    USBDeviceFactory& factory() { return *m_factory; }

    // The manager link, set while the class is attached.
    void attach(USBDeviceManager* manager);
    void detach();
    USBDeviceManager* deviceManager() const { return m_deviceManager.load(); }

    void onDeviceArrival(const std::string& path, uint32_t kind);
    void onDeviceRemoval(const std::string& path);
    void onClassDriverArrival(const std::string& path);
    void onClassDriverRemoval(const std::string& path);
    void addDevice(const std::string& path, const USBDeviceInfo& identity);
    // 'DC': the one controller of a single-instance class (made now if its unit never came); 'DI': the controller of
    // the serial text, or the first one for "Don't care". Anything else: none.
    std::shared_ptr<ControllerBase> findController(const Message& request);
    // Every open controller refreshes its outputs and closes; the list is emptied.
    void closeAll();

    // Calls the visitor for each controller in list order, under the class mutex.
    void forEachController(const ControllerVisitor& visitor);
    size_t controllerCount() const;

private:
    std::shared_ptr<ControllerBase> newController();
    // The one controller of a class whose instance limit is 1, made at its first need (its unit's arrival or a 'DC')
    // while the class is attached; null when it cannot be made. Called under the class mutex.
    std::shared_ptr<ControllerBase> singleController();
    void notifySubscribers(uint32_t code, const std::string& serial);

    const std::string m_name;
    const USBDeviceFilter m_filter;
    const uint32_t m_instanceLimit;
    uint32_t m_aliasId = 0;
    std::unique_ptr<USBDeviceFactory> m_factory;
    std::atomic<USBDeviceManager*> m_deviceManager{nullptr};
    mutable std::recursive_mutex m_mutex; // lock level 100
    std::vector<std::shared_ptr<ControllerBase>> m_controllers;
};

class USBDeviceManager : public DeviceManager {
public:
    class SupportedDeviceClass;
    class SupportedDeviceClassImpl;
    class SupportedMIDeviceClassImpl;
    using ClassPointer = std::shared_ptr<SupportedDeviceClass>;

    USBDeviceManager();
    // Shuts down as shutdown does.
    ~USBDeviceManager() override;
    USBDeviceManager(const USBDeviceManager&) = delete;
    USBDeviceManager& operator=(const USBDeviceManager&) = delete;

    // --- DeviceManager ---
    bool isOwnedDeviceType(uint32_t deviceType) override;
    // One 'DN+' per open controller of the type whose serial text can be read.
    void forEachDeviceOfType(uint32_t deviceType, Connection& connection) override;
    bool forwardPortOf(uint32_t deviceType, std::string& portName) override;
    std::shared_ptr<ControllerBase> findDevice(const Message& request) override;
    // The manager itself registers no class.
    void registerDeviceClasses() override;

    // The IPC server the controllers reach their clients through; null before start-up and after stop.
    void setIPCServer(ClientManager* server) { m_ipcServer.store(server); }
    ClientManager* ipcServer() const { return m_ipcServer.load(); }

    // Stores the class under its type id and its interface classes, settles whether it is served from its
    // description and, when served, attaches it and opens its present units.
    void addDeviceClass(const ClassPointer& deviceClass);
    // Lets the HID factory report the present HID interfaces of the maker's vendor id to onHIDDeviceArrival.
    void enumerateHIDDevices();

    // A device interface arrived or left: the interface class as a braced GUID text, the device path.
    virtual void onDeviceInterfaceEvent(bool arrival, const std::string& classGuid, const std::string& path);
    void onHIDDeviceArrival(const std::string& path, const USBDeviceFilter& filter);
    void onHIDDeviceRemoval(const std::string& path);
    // A second suspend without a resume, or a resume without a suspend, changes nothing.
    virtual void suspendDevices();
    virtual void resumeDevices();
    bool isSuspended() const { return m_suspended.load(); }
    // Closes every controller and forgets the classes; no device event is handled afterwards.
    virtual void shutdown();

    // The class of the type id (the alias replaced by its class's id), or null.
    ClassPointer deviceClass(uint32_t deviceType) const;
    // The classes in ascending type id.
    std::vector<ClassPointer> deviceClasses() const;

private:
    ClassPointer servedClass(uint32_t deviceType) const;
    ClassPointer classByText(const std::map<std::string, ClassPointer>& map, const std::string& text) const;
    // Suspends (resetControls) or resumes (setFocusClient) every open controller, with its trace line.
    void visitOpenControllers(bool suspending);

    std::unique_ptr<USBDeviceFactory> m_hidFactory;
    std::atomic<ClientManager*> m_ipcServer{nullptr};
    std::atomic<bool> m_suspended{false};
    std::mutex m_suspendMutex; // one suspend or resume walk at a time
    mutable std::shared_mutex m_mapMutex;
    std::map<uint32_t, ClassPointer> m_classes;
    std::map<uint32_t, uint32_t> m_aliases;
    std::map<std::string, ClassPointer> m_classesByGuid;
    std::map<std::string, ClassPointer> m_classesByClassDriverGuid;
};

// A class this server may serve; whether it does, or forwards its clients to another server's port, is settled by
// its description file.
class USBDeviceManager::SupportedDeviceClass : public USBDeviceClass {
public:
    SupportedDeviceClass(std::string name, const USBDeviceFilter& filter, bool owned, bool readsDescription,
                         uint32_t instanceLimit);
    ~SupportedDeviceClass() override;

    // Settles served and the forward-port name from the owned and reads-description flags and the file.
    virtual void loadDeviceDescription();
    // The identity belongs to this class: same kind, vendor id and product id.
    virtual bool matches(const USBDeviceInfo& identity, uint32_t kind) const;

    bool isOwned() const { return m_owned; }
    bool readsDescription() const { return m_readsDescription; }
    bool isServed() const { return m_served.load(); }
    const std::string& forwardPortName() const { return m_forwardPortName; }

private:
    const bool m_owned;
    const bool m_readsDescription;
    std::atomic<bool> m_served;
    std::string m_forwardPortName; // written only before the class is added
};

// A supported class whose controllers a creator makes (the model's controller, or a stand-in for a model that is
// not built); the creator is given the class.
class USBDeviceManager::SupportedDeviceClassImpl : public SupportedDeviceClass {
public:
    using ControllerCreator = std::function<std::shared_ptr<ControllerBase>(const SupportedDeviceClass&)>;

    SupportedDeviceClassImpl(std::string name, const USBDeviceFilter& filter, bool owned, bool readsDescription,
                             uint32_t instanceLimit, ControllerCreator creator);
    std::shared_ptr<ControllerBase> createController() override;

private:
    ControllerCreator m_creator;
};

// The variant for the models of which several units may be attached; it behaves as SupportedDeviceClassImpl.
class USBDeviceManager::SupportedMIDeviceClassImpl : public SupportedDeviceClassImpl {
public:
    using SupportedDeviceClassImpl::SupportedDeviceClassImpl;
};

} // namespace OV::QHL2::SERVER
