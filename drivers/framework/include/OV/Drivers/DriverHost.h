#pragma once

// Runs a driver build in a process: the driver's entry, a simulated PnP and power manager that adds each plugged
// USB device and takes it through prepare hardware, D0 entry and self-managed I/O init, suspends and restarts it on
// request and, when the device leaves, ends its published interface and then takes it through D0 exit and release
// hardware. Each device's interface can be published as a socket (the driver programs) and opened in-process
// (tests).

#include "OV/Drivers/DriverBuild.h"
#include "OV/Drivers/FileHandle.h"
#include "OV/Drivers/Framework.h"
#include "OV/GP/Expected.h"
#include "platform/threads/OwnedThread.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace OV::Platform {
class MidiBus;
class UsbTarget;
} // namespace OV::Platform

namespace OV::Drivers {

class Device;
class Driver;
class InterfaceServer;
class KeyboardDevice;
class MidiChildFunction;

// One I/O control through an in-process handle.
struct HostAnswer {
    NTSTATUS status = NtStatus::kPending;
    size_t information = 0;
    std::vector<uint8_t> output;
};

// A request sent without waiting (event reads that stay pending).
class PendingCall {
public:
    bool isDone() const;
    // Waits up to timeoutMs for the answer; false when it did not come.
    bool wait(int timeoutMs) const;
    HostAnswer answer() const;
    void cancel();

private:
    friend class HostHandle;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    HostAnswer m_answer;
    bool m_finished = false;
    std::weak_ptr<Request> m_request;
};

class HostHandle {
public:
    explicit HostHandle(std::unique_ptr<FileHandle> handle) : m_handle(std::move(handle)) {}

    // Sends and waits for the answer (a request that stays pending waits until something completes it).
    HostAnswer ioControl(uint32_t code, std::span<const uint8_t> input = {}, uint32_t outputCapacity = 0,
                         std::vector<Platform::OwnedDescriptor> descriptors = {});
    std::shared_ptr<PendingCall> send(uint32_t code, std::span<const uint8_t> input = {}, uint32_t outputCapacity = 0,
                                      std::vector<Platform::OwnedDescriptor> descriptors = {});
    void close() { m_handle->close(); }
    FileHandle& fileHandle() { return *m_handle; }

private:
    std::unique_ptr<FileHandle> m_handle;
    std::atomic<uint32_t> m_nextId{1};
};

class HostDevice {
public:
    const std::shared_ptr<FrameworkDevice>& framework() const { return m_framework; }
    // The device object while hardware is prepared; null after release.
    KeyboardDevice* keyboard() const;
    Device* device() const;
    // The device path its interface is published under.
    const std::string& path() const { return m_path; }
    bool isPresent() const { return m_present.load(); }
    const std::shared_ptr<Platform::UsbTarget>& target() const { return m_target; }

    // Opens a handle; null with the create's status when refused.
    std::unique_ptr<HostHandle> open(const std::string& fileName = {}, uint8_t pointerWidth = 8,
                                     NTSTATUS* status = nullptr);
    // Broadcasts an event to the device's open handles (the test event of the tools).
    void broadcastTestEvent(uint8_t kind, std::span<const uint8_t> payload, uint64_t value = 0);
    NTSTATUS suspend();
    NTSTATUS restart();
    size_t connectionCount() const;
    // The functions bound to the device's MIDI children.
    const std::vector<std::unique_ptr<MidiChildFunction>>& midiFunctions() const { return m_midiFunctions; }

    HostDevice();
    ~HostDevice();

private:
    friend class DriverHost;
    std::vector<std::unique_ptr<MidiChildFunction>> m_midiFunctions;
    std::shared_ptr<Platform::UsbTarget> m_target;
    std::shared_ptr<FrameworkDevice> m_framework;
    std::unique_ptr<InterfaceServer> m_server;
    std::string m_path;
    std::atomic<bool> m_present{false};
    std::mutex m_pnpMutex; // one PnP or power transition at a time
};

class DriverHost {
public:
    explicit DriverHost(const DriverBuild& build);
    // A host whose driver object comes from factory (a driver of device classes of the caller's).
    DriverHost(const DriverBuild& build, const std::function<std::unique_ptr<Driver>()>& factory);
    ~DriverHost();
    DriverHost(const DriverHost&) = delete;
    DriverHost& operator=(const DriverHost&) = delete;

    NTSTATUS entryStatus() const { return m_entryStatus; }
    const DriverBuild& build() const { return m_build; }

    // From now on, each added device's interface is served as a socket in folder (created when missing).
    // Fails with the error of preparing the folder.
    GP::Status publishInterfaces(const std::string& folder);
    // From now on, each added device's MIDI child gets its function: a port pair on the bus (under the build's
    // name), removed again with the device.
    void bindMidiChildren(Platform::MidiBus* bus) { m_midiBus = bus; }

    // Adds the device; null with the failing status when add-device or prepare hardware fails. failures lets a
    // test make framework calls fail. A simulated device that disconnects is removed on the host's PnP thread.
    std::shared_ptr<HostDevice> plug(std::shared_ptr<Platform::UsbTarget> target, NTSTATUS* status = nullptr,
                                     std::map<FrameworkCall, NTSTATUS> failures = {});
    // The device left: its interface closes (its connections end first), then D0 exit and release hardware.
    void unplug(const std::shared_ptr<HostDevice>& device);
    // Removes the device on the PnP thread (from a callback that runs inside the device).
    void unplugLater(const std::shared_ptr<HostDevice>& device);
    // Waits until the PnP thread has done what was asked before.
    void settle();
    std::vector<std::shared_ptr<HostDevice>> devices() const;

private:
    void pnpLoop();

    const DriverBuild& m_build;
    DriverObject m_driverObject;
    NTSTATUS m_entryStatus = NtStatus::kSuccess;
    std::string m_folder;
    Platform::MidiBus* m_midiBus = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<HostDevice>> m_devices;

    std::mutex m_pnpMutex;
    std::condition_variable m_pnpChanged;
    std::deque<std::shared_ptr<HostDevice>> m_removals;
    size_t m_pnpBusy = 0;
    bool m_pnpStop = false;
    Platform::OwnedThread m_pnpThread;
};

} // namespace OV::Drivers
