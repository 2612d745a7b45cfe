#pragma once

// The device base class of the drivers' class chain and the driver object. Every framework callback is a routing
// function that finds the device object in its framework device's context and calls the matching virtual
// operation; after release hardware there is no object, and the callbacks do nothing (or answer
// STATUS_INVALID_PARAMETER where they answer a status).

#include "OV/Drivers/DPCLatencyCheck.h"
#include "OV/Drivers/Framework.h"

#include <memory>
#include <string>

namespace OV::Drivers {

enum class PowerState { D0 = 1, D3 = 4, D3Final = 5 };

class Device {
public:
    Device();
    // Slot 0.
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Slot 1.
    virtual NTSTATUS init(DeviceInit* deviceInit);
    // Slots 2-5.
    virtual NTSTATUS prepareHardware() { return NtStatus::kSuccess; }
    virtual NTSTATUS releaseHardware() { return NtStatus::kSuccess; }
    virtual NTSTATUS deviceD0Entry(PowerState) { return NtStatus::kSuccess; }
    virtual NTSTATUS deviceD0Exit(PowerState) { return NtStatus::kSuccess; }
    // Slots 6-7.
    virtual void requestAttributes(ObjectAttributes&) {}
    virtual void fileObjectAttributes(ObjectAttributes&) {}
    // Slot 8.
    virtual void ioDeviceControl(IoQueue& queue, const RequestPtr& request, size_t outputLength, size_t inputLength,
                                 uint32_t code);
    // Slot 9.
    virtual void onRequestCanceled(IoQueue& queue, const RequestPtr& request);
    // Slot 10: the braced interface GUID; the all-zero GUID gives no queue and no interface.
    virtual std::string deviceInterfaceGuid() const { return kNullGuid; }
    // Slots 11-13.
    virtual void onFileCreate(FrameworkDevice& device, const RequestPtr& request, FileObject& fileObject);
    virtual void onFileCleanup(FileObject&) {}
    virtual void onFileClose(FileObject&) {}
    // Slots 14-18.
    virtual NTSTATUS selfManagedIoInit() { return NtStatus::kSuccess; }
    virtual NTSTATUS selfManagedIoSuspend();
    virtual NTSTATUS selfManagedIoRestart() { return NtStatus::kSuccess; }
    virtual void selfManagedIoFlush() {}
    virtual void selfManagedIoCleanup() {}

    // A static child device of the bus extender type: its device id is enumerator\hardwareId, added once as
    // hardware id and once as compatible id. Each failing step prints its message.
    NTSTATUS createChildDevice(const std::string& enumerator, const std::string& hardwareId,
                               const std::string& location, const std::string& description,
                               const std::string& instanceId, std::shared_ptr<ChildDevice>& child);
    // Publishes an interface on the child for query-interface.
    NTSTATUS registerInterface(ChildDevice& child, void* interface, uint16_t size, uint16_t version,
                               const std::string& interfaceGuid);

    FrameworkDevice* frameworkDevice() const { return m_device; }
    DPCLatencyCheck& latencyCheck() { return m_latencyCheck; }

protected:
    FrameworkDevice* m_device = nullptr;
    DPCLatencyCheck m_latencyCheck;
};

// The framework callbacks, routed to the device object of the framework device.
namespace Routing {
NTSTATUS prepareHardware(FrameworkDevice& device);
// Calls slot 3, then deletes the device object.
NTSTATUS releaseHardware(FrameworkDevice& device);
NTSTATUS d0Entry(FrameworkDevice& device, PowerState previous);
NTSTATUS d0Exit(FrameworkDevice& device, PowerState target);
NTSTATUS selfManagedIoInit(FrameworkDevice& device);
NTSTATUS selfManagedIoSuspend(FrameworkDevice& device);
NTSTATUS selfManagedIoRestart(FrameworkDevice& device);
void selfManagedIoFlush(FrameworkDevice& device);
void selfManagedIoCleanup(FrameworkDevice& device);
// A create request on the file object: completed by slot 11, or with STATUS_INVALID_PARAMETER without object.
void fileCreate(FrameworkDevice& device, const RequestPtr& request, FileObject& fileObject);
void fileCleanup(FileObject& fileObject);
void fileClose(FileObject& fileObject);
// An I/O control on the default queue (STATUS_INVALID_DEVICE_REQUEST without a queue).
void ioControl(FrameworkDevice& device, const RequestPtr& request);
} // namespace Routing

class Driver {
public:
    Driver() = default;
    // Slot 0.
    virtual ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Slot 1: creates the framework driver with its device-add and unload callbacks.
    virtual NTSTATUS entry(DriverObject& driverObject, const std::string& registryPath);
    // Slot 2: a new device object of the build; null when it cannot be allocated.
    virtual std::unique_ptr<Device> createDevice() = 0;
    // Slot 3.
    virtual void unload();
    // Slot 4.
    virtual NTSTATUS addDevice(FrameworkDriver& driver, DeviceInit* deviceInit);

protected:
    FrameworkDriver* m_driver = nullptr;
};

// The process-wide driver instance (null before entry and after unload).
Driver* driverInstance();

// The driver's entry: selects the pool type (no-execute pool when the build asks for the version check), makes the
// build's driver object through factory and calls its entry. The driver object belongs to the framework driver from
// then on: its unload callback deletes it.
NTSTATUS DriverEntry(DriverObject& driverObject, const std::string& registryPath,
                     const std::function<std::unique_ptr<Driver>()>& factory, bool noExecutePoolCheck);

// Unloads the driver: the framework's unload callback.
void unloadDriver(DriverObject& driverObject);

} // namespace OV::Drivers
