/*
 * Runs a device manager against a simulated bus and keeps a log of what it does, so that tests can
 * plug units in, take them away and then check the outcome. The fixture's factory supplies the
 * manager with recording controllers and files each one under the type id of its class. arrive()
 * and leave() change the bus first and then hand the manager the matching event, while its
 * messages end up in the recording client table. The recorders and the controller map have their
 * own mutexes, since tests call in from several threads. Device classes are not known until a test
 * calls registerClasses().
 */
#pragma once

// The device manager under test: the service's manager on a simulated device bus, with recording controllers in
// place of the models and a client table that records what the manager and the controllers send.

#include "OV/TestSupport/DeviceAnnouncements.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "OV/VAR1/DeviceManager.h"
#include "core/RequestText.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

using SERVER::ClientManager;
using SERVER::ClientProperties;
using SERVER::ControllerBase;

// A client table that keeps the subscriber notifications and the device-state messages.
class RecordingClientManager : public ClientManager {
public:
    // The table never holds a client: additions, removals and moves are ignored and lookups answer
    // 0 or false.
    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<SERVER::Connection>&) override {}
    void removeClientById(const ControllerBase*, uint64_t) override {}
    uint64_t findClient(const ControllerBase*, const std::function<bool(const ClientProperties&)>&) override {
        return 0;
    }
    bool getClientProperties(const ControllerBase*, uint64_t, ClientProperties&) override { return false; }
    void moveClient(const ControllerBase*, uint64_t, bool) override {}
    void sendToClients(const ControllerBase* device, Message& message, uint64_t, uint64_t) override {
        std::lock_guard lock(m_mutex);
        // Each message adds one entry. The flag is true only for a DeviceState message that reads
        // true; a message with another code is stored with false.
        m_deviceStates.emplace_back(device, message.code() == Codes::DeviceState && message.isTrue());
    }
    void updateClients(const ControllerBase*) override {}
    void removeClientsOfDevice(const ControllerBase*) override {}
    void notifySubscribers(Message& message) override {
        std::lock_guard lock(m_mutex);
        m_announcements.push_back(announcementOf(message));
    }

    std::vector<Announcement> announcements() const {
        std::lock_guard lock(m_mutex);
        return m_announcements;
    }
    // The pointers own nothing, so an entry can outlast its controller. Compare them, but do not
    // follow them.
    std::vector<std::pair<const ControllerBase*, bool>> deviceStates() const {
        std::lock_guard lock(m_mutex);
        return m_deviceStates;
    }
    // Both lists are emptied under one lock, so a concurrent message lands either wholly before or
    // wholly after the clearing.
    void clear() {
        std::lock_guard lock(m_mutex);
        m_announcements.clear();
        m_deviceStates.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Announcement> m_announcements;
    std::vector<std::pair<const ControllerBase*, bool>> m_deviceStates;
};

// A controller with the generic device operations that records the manager's calls to it.
class RecordingController : public ControllerBase {
public:
    RecordingController(std::string name, uint32_t kind) : ControllerBase(std::move(name), 0, kind) {}

    void resetControls() override { record("resetControls"); }
    void setFocusClient() override { record("setFocusClient"); }
    void refreshOutputs() override { record("refreshOutputs"); }
    // Reports success without calling the base class, so no callbacks are connected.
    bool connectDeviceCallbacks() override {
        record("connectDeviceCallbacks");
        return true;
    }
    void createInternalClients(const std::shared_ptr<ControllerBase>& self) override {
        // The argument should be the shared pointer to this very controller. Any other gets a
        // different entry, which countOf("createInternalClients") does not count.
        record(self.get() == this ? "createInternalClients" : "createInternalClients(other)");
    }
    bool openMIDIDevice(const std::string& path) override {
        // Recorded before the base class runs, so an open that fails is in the log too.
        record("openMIDIDevice " + path);
        return ControllerBase::openMIDIDevice(path);
    }
    void closeMIDIDevice(const std::string& path) override {
        record("closeMIDIDevice " + path);
        ControllerBase::closeMIDIDevice(path);
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Compares whole entries, path included: after "openMIDIDevice a", a count of "openMIDIDevice"
    // is 0. calls() copies the list and releases the lock before the counting starts.
    size_t countOf(const std::string& call) const {
        const auto all = calls();
        return size_t(std::count(all.begin(), all.end(), call));
    }

private:
    void record(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The service's manager on the simulated bus, its description files in a private common-files folder. Device
// events reach the manager as the service's control handler hands them on.
class DeviceManagerFixture : public SimulatedBusFixture {
protected:
    DeviceManagerFixture() {
        // Set before the manager is created, so that it cannot see another common-files folder at
        // any point of its life.
        m_environment.set("OV_COMMONFILES_DIR", m_commonFiles.path().string());
        m_manager = std::make_shared<VAR1::DeviceManager>([this](const auto& deviceClass) {
            auto controller = std::make_shared<RecordingController>(deviceClass.name(), deviceClass.kind());
            std::lock_guard lock(m_controllersMutex);
            // The map shares ownership, so a test can still inspect a controller after the manager
            // has let go of it.
            m_controllers[deviceClass.typeId()].push_back(controller);
            return controller;
        });
        m_manager->setIPCServer(&m_clients);
    }
    ~DeviceManagerFixture() override {
        // Shut down while the client table is still set, so that messages sent meanwhile have a
        // receiver. A test may have shut the manager down already, which makes this a second call.
        m_manager->shutdown();
        m_manager->setIPCServer(nullptr);
    }

    // Not part of the constructor, which leaves a test room to write description files or set
    // another IPC server first.
    void registerClasses() { m_manager->registerDeviceClasses(); }

    // The folder the description files live in.
    std::filesystem::path descriptionFolder() const {
        return m_commonFiles.path() / "Orvanta" / "Hardware" / "Devices";
    }

    // The path is built from the ids, the revision and the serial: equal arguments give the same
    // path, and another serial gives another unit. interfaceClass counts only when hid is false.
    static SimulatedDeviceDescription unit(uint16_t product, const std::string& serial, bool hid = true,
                                           const std::string& interfaceClass = {}) {
        SimulatedDeviceDescription d;
        d.vendorId = DeviceIds::kVendorId;
        d.productId = product;
        d.revision = 0x0100;
        d.manufacturer = "Orvanta";
        d.product = "unit";
        d.serialNumber = serial;
        d.hid = hid;
        if (hid) {
            d.interfaceClass = std::string(Platform::kHidInterfaceClass);
            d.reportDescriptor = padDescriptor();
            d.path = Platform::makeSimulatedDevicePath("test\\hid", d.vendorId, product, d.revision, serial);
        } else {
            d.interfaceClass = interfaceClass;
            d.eventFormat = Platform::SimulatedEventFormat::ClassDriver;
            d.deviceMode = 0;
            d.path = Platform::makeSimulatedDevicePath("test\\usb", d.vendorId, product, d.revision, serial);
        }
        return d;
    }

    // Plugs the unit into the bus (unless it is there) and tells the manager; answers its path.
    std::string arrive(const SimulatedDeviceDescription& description) {
        // If the path is already taken, this new object is dropped, but the manager still gets the
        // event, so a repeated call delivers a duplicate arrival.
        auto device = std::make_shared<SimulatedDevice>(description);
        if (m_bus->plug(device)) {
            std::lock_guard lock(m_controllersMutex);
            m_plugged.push_back(std::move(device)); // the bus does not keep the device alive
        }
        // Sent after the lock is released: the controller factory takes the same mutex, which is
        // not recursive, and would deadlock if the event led to a new controller.
        m_manager->onDeviceInterfaceEvent(true, description.interfaceClass, description.path);
        return description.path;
    }
    void leave(const SimulatedDeviceDescription& description) {
        // The unit is off the bus before the manager hears of it. Its object stays in m_plugged
        // until the fixture ends.
        m_bus->unplug(description.path);
        m_manager->onDeviceInterfaceEvent(false, description.interfaceClass, description.path);
    }

    std::vector<std::shared_ptr<RecordingController>> controllersOf(uint16_t type) {
        std::lock_guard lock(m_controllersMutex);
        // A type without controllers yields an empty list, which operator[] also adds to the map;
        // hence the lock even for reading.
        return m_controllers[type];
    }

    std::shared_ptr<ControllerBase> attach(uint32_t code, uint32_t type, const std::string& serial,
                                           uint8_t version = kProtocolVersion) {
        Message request;
        request.initAttachRequest(code, type, 0, FourCC::Primary);
        request.setVersion(version);
        // Requests older than kProtocolVersion carry the serial as UTF-16, current ones as a plain
        // string. The serial "Don't care" asks for any unit that is present.
        if (version < kProtocolVersion) {
            request.setNameUTF16(serial);
        } else {
            request.setName(serial);
        }
        return m_manager->findDevice(request);
    }

    // Members are destroyed in reverse order: the fixture's hold on the manager goes first, then
    // the units, controllers and client table, and the folder last.
    OV::TestSupport::ScratchFolder m_commonFiles;
    OV::TestSupport::ScopedEnvironment m_environment;
    RecordingClientManager m_clients;
    std::mutex m_controllersMutex;
    std::map<uint16_t, std::vector<std::shared_ptr<RecordingController>>> m_controllers;
    std::vector<std::shared_ptr<SimulatedDevice>> m_plugged;
    std::shared_ptr<VAR1::DeviceManager> m_manager;
};

} // namespace OV::QHL2::Testing
