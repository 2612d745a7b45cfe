#include "OV/Drivers/Device.h"

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/Pool.h"

#include <atomic>

namespace OV::Drivers {

namespace {

// The process-wide driver instance.
std::atomic<Driver*> g_driver{nullptr};

} // namespace

Device::Device() = default;

Device::~Device() {
    m_latencyCheck.reset(); // gives back the timer resolution
}

NTSTATUS Device::init(DeviceInit* deviceInit) {
    deviceInit->pnpPowerCallbacksSet = true;

    ObjectAttributes requests;
    requests.contextSize = 56;
    requestAttributes(requests);
    deviceInit->requestAttributes = requests;

    ObjectAttributes files;
    fileObjectAttributes(files);
    deviceInit->fileObjectAttributes = files;
    deviceInit->fileObjectConfigSet = true;
    deviceInit->directIo = true;

    NTSTATUS status = deviceInit->injected(FrameworkCall::DeviceCreate);
    if (!ntSuccess(status)) {
        driverPrint("Device::init: DeviceCreate() failed with status %X (%s)!\n", status, statusName(status));
        return status;
    }
    auto device = std::make_shared<FrameworkDevice>(*deviceInit);
    deviceInit->createdDevice = device;
    device->setContext(this);
    m_device = device.get();

    device->setPnpCapabilities({true, 0xFFFFFFFF, 0xFFFFFFFF});

    const std::string guid = deviceInterfaceGuid();
    if (guid != kNullGuid) {
        status = deviceInit->injected(FrameworkCall::IoQueueCreate);
        if (!ntSuccess(status)) {
            driverPrint("Device::init: IoQueueCreate() failed with status %X (%s)!\n", status, statusName(status));
            return status;
        }
        FrameworkDevice* framework = device.get();
        device->setDefaultQueue(std::make_unique<IoQueue>(
            IoQueue::Dispatch::Parallel,
            [framework](IoQueue&, const RequestPtr& request, size_t, size_t, uint32_t) {
                Routing::ioControl(*framework, request);
            },
            [framework](IoQueue& queue, const RequestPtr& request) {
                std::shared_lock lock(framework->objectLock());
                if (Device* object = framework->context()) {
                    object->onRequestCanceled(queue, request);
                } else {
                    request->complete(NtStatus::kCancelled);
                }
            }));
        status = deviceInit->injected(FrameworkCall::CreateDeviceInterface);
        if (!ntSuccess(status)) {
            driverPrint("Device::init: CreateDeviceInterface() failed with status %X (%s)!\n", status,
                        statusName(status));
            return status;
        }
        device->setInterfaceGuid(guid);
    }
    return m_latencyCheck.init(*device);
}

void Device::ioDeviceControl(IoQueue&, const RequestPtr& request, size_t outputLength, size_t, uint32_t code) {
    if (!m_latencyCheck.ioDeviceControl(request, outputLength, code)) {
        request->complete(NtStatus::kInvalidDeviceRequest);
    }
}

void Device::onRequestCanceled(IoQueue&, const RequestPtr& request) {
    request->complete(NtStatus::kCancelled);
}

void Device::onFileCreate(FrameworkDevice&, const RequestPtr& request, FileObject&) {
    request->complete(NtStatus::kInvalidDeviceRequest);
}

NTSTATUS Device::selfManagedIoSuspend() {
    m_latencyCheck.stop();
    return NtStatus::kSuccess;
}

NTSTATUS Device::createChildDevice(const std::string& enumerator, const std::string& hardwareId,
                                   const std::string& location, const std::string& description,
                                   const std::string& instanceId, std::shared_ptr<ChildDevice>& child) {
    const DeviceInit& init = m_device->init();
    if (!ntSuccess(init.injected(FrameworkCall::PdoInitAllocate))) {
        driverPrint("Device::createChildDevice: PdoInitAllocate() failed!\n");
        return NtStatus::kInsufficientResources;
    }
    auto made = std::make_shared<ChildDevice>();
    made->busTypeGuid = "{9D7DEBBC-C85D-11D1-9EB4-006008C3A19A}"; // GUID_BUS_TYPE_USB
    made->legacyBusType = 15;                                     // PNPBus
    made->deviceType = 0x2A;                                      // FILE_DEVICE_BUS_EXTENDER
    const std::string deviceId = enumerator + "\\" + hardwareId;
    struct Step {
        FrameworkCall call;
        const char* message;
    };
    const Step steps[] = {
        {FrameworkCall::PdoInitAssignDeviceID,
         "Device::createChildDevice: PdoInitAssignDeviceID() failed with status %X (%s)!\n"},
        {FrameworkCall::PdoInitAssignInstanceID,
         "Device::createChildDevice: PdoInitAssignInstanceID() failed with status %X (%s)!\n"},
        {FrameworkCall::PdoInitAddHardwareID,
         "Device::createChildDevice: PdoInitAddHardwareID() failed with status %X (%s)!\n"},
        {FrameworkCall::PdoInitAddCompatibleID,
         "Device::createChildDevice: PdoInitAddCompatibleID() failed with status %X (%s)!\n"},
        {FrameworkCall::PdoInitAddDeviceText,
         "Device::createChildDevice: PdoInitAddDeviceText() failed with status %X (%s)!\n"},
        {FrameworkCall::ChildDeviceCreate,
         "Device::createChildDevice: DeviceCreate(hChildDevice) failed with status %X (%s)!\n"},
        {FrameworkCall::FdoAddStaticChild,
         "Device::createChildDevice: FdoAddStaticChild(hChildDevice) failed with status %X (%s)!\n"},
    };
    for (const Step& step : steps) {
        const NTSTATUS status = init.injected(step.call);
        if (!ntSuccess(status)) {
            driverPrint(step.message, status, statusName(status)); // the init structure or the child goes with it
            return status;
        }
    }
    made->deviceId = deviceId;
    made->instanceId = instanceId;
    made->hardwareIds.push_back(deviceId);
    made->compatibleIds.push_back(deviceId);
    made->description = description;
    made->location = location;
    made->locale = 1033;
    m_device->staticChildren().push_back(made);
    child = std::move(made);
    return NtStatus::kSuccess;
}

NTSTATUS Device::registerInterface(ChildDevice& child, void* interface, uint16_t size, uint16_t version,
                                   const std::string& interfaceGuid) {
    const NTSTATUS status = m_device->init().injected(FrameworkCall::AddQueryInterface);
    if (!ntSuccess(status)) {
        driverPrint("Device::registerInterface: AddQueryInterface() failed with status %X (%s)!\n", status,
                    statusName(status));
        return status;
    }
    child.queryInterfaces.push_back({interfaceGuid, size, version, interface});
    return NtStatus::kSuccess;
}

namespace Routing {

namespace {

template <typename Call> NTSTATUS withObject(FrameworkDevice& device, Call&& call) {
    std::shared_lock lock(device.objectLock());
    Device* object = device.context();
    return object == nullptr ? NtStatus::kInvalidParameter : call(*object);
}

template <typename Call> void withObjectVoid(FrameworkDevice& device, Call&& call) {
    std::shared_lock lock(device.objectLock());
    if (Device* object = device.context()) {
        call(*object);
    }
}

} // namespace

NTSTATUS prepareHardware(FrameworkDevice& device) {
    return withObject(device, [](Device& object) { return object.prepareHardware(); });
}

NTSTATUS releaseHardware(FrameworkDevice& device) {
    std::unique_lock lock(device.objectLock()); // waits for the callbacks that run
    Device* object = device.context();
    if (object == nullptr) {
        return NtStatus::kInvalidParameter;
    }
    const NTSTATUS status = object->releaseHardware();
    device.deleteObject();
    return status;
}

NTSTATUS d0Entry(FrameworkDevice& device, PowerState previous) {
    return withObject(device, [previous](Device& object) { return object.deviceD0Entry(previous); });
}

NTSTATUS d0Exit(FrameworkDevice& device, PowerState target) {
    return withObject(device, [target](Device& object) { return object.deviceD0Exit(target); });
}

NTSTATUS selfManagedIoInit(FrameworkDevice& device) {
    return withObject(device, [](Device& object) { return object.selfManagedIoInit(); });
}

NTSTATUS selfManagedIoSuspend(FrameworkDevice& device) {
    return withObject(device, [](Device& object) { return object.selfManagedIoSuspend(); });
}

NTSTATUS selfManagedIoRestart(FrameworkDevice& device) {
    return withObject(device, [](Device& object) { return object.selfManagedIoRestart(); });
}

void selfManagedIoFlush(FrameworkDevice& device) {
    withObjectVoid(device, [](Device& object) { object.selfManagedIoFlush(); });
}

void selfManagedIoCleanup(FrameworkDevice& device) {
    withObjectVoid(device, [](Device& object) { object.selfManagedIoCleanup(); });
}

void fileCreate(FrameworkDevice& device, const RequestPtr& request, FileObject& fileObject) {
    std::shared_lock lock(device.objectLock());
    if (Device* object = device.context()) {
        object->onFileCreate(device, request, fileObject);
    } else {
        request->complete(NtStatus::kInvalidParameter);
    }
}

void fileCleanup(FileObject& fileObject) {
    withObjectVoid(fileObject.device(), [&](Device& object) { object.onFileCleanup(fileObject); });
}

void fileClose(FileObject& fileObject) {
    withObjectVoid(fileObject.device(), [&](Device& object) { object.onFileClose(fileObject); });
}

void ioControl(FrameworkDevice& device, const RequestPtr& request) {
    IoQueue* queue = device.defaultQueue();
    std::shared_lock lock(device.objectLock());
    Device* object = device.context();
    if (queue == nullptr) {
        request->complete(NtStatus::kInvalidDeviceRequest);
    } else if (object == nullptr) {
        request->complete(NtStatus::kInvalidParameter);
    } else {
        object->ioDeviceControl(*queue, request, request->outputLength(), request->inputLength(), request->code());
    }
}

} // namespace Routing

Driver::~Driver() = default;

NTSTATUS Driver::entry(DriverObject& driverObject, const std::string&) {
    if (driverObject.failDriverCreate) {
        const NTSTATUS status = NtStatus::kInsufficientResources;
        driverPrint("Driver::entry: DriverCreate() failed!\n");
        return status;
    }
    auto driver = std::make_unique<FrameworkDriver>();
    driver->deviceAdd = [](FrameworkDriver& framework, DeviceInit* init) {
        Driver* instance = g_driver.load();
        return instance == nullptr ? NtStatus::kInvalidParameter : instance->addDevice(framework, init);
    };
    driver->unload = [](FrameworkDriver& framework) {
        if (Driver* instance = g_driver.load()) {
            instance->unload();
        }
        framework.instance.reset();
    };
    m_driver = driver.get();
    driverObject.driver = std::move(driver);
    g_driver.store(this);
    return NtStatus::kSuccess;
}

void Driver::unload() {
    g_driver.store(nullptr);
}

NTSTATUS Driver::addDevice(FrameworkDriver&, DeviceInit* deviceInit) {
    if (deviceInit == nullptr) {
        return NtStatus::kInvalidParameter;
    }
    std::unique_ptr<Device> device = createDevice();
    if (!device) {
        driverPrint("Driver::addDevice: Allocation of Device failed!\n");
        return NtStatus::kInsufficientResources;
    }
    const NTSTATUS status = device->init(deviceInit);
    if (!ntSuccess(status)) {
        if (deviceInit->createdDevice) {
            deviceInit->createdDevice->setContext(nullptr);
            deviceInit->createdDevice.reset(); // the framework deletes a device whose add failed
        }
        return status;
    }
    deviceInit->createdDevice->adoptObject(std::move(device));
    return NtStatus::kSuccess;
}

Driver* driverInstance() {
    return g_driver.load();
}

NTSTATUS DriverEntry(DriverObject& driverObject, const std::string& registryPath,
                     const std::function<std::unique_ptr<Driver>()>& factory, bool noExecutePoolCheck) {
    // This system counts as a version above 6.1: the build that checks gets no-execute pool and mappings.
    setPoolType(noExecutePoolCheck ? kNonPagedPoolNx : kNonPagedPool, noExecutePoolCheck ? kMdlMappingNoExecute : 0);
    std::unique_ptr<Driver> driver = factory ? factory() : nullptr;
    if (!driver) {
        driverPrint("DriverEntry: Allocation of DriverObject failed!\n");
        return NtStatus::kInsufficientResources;
    }
    const NTSTATUS status = driver->entry(driverObject, registryPath);
    if (!ntSuccess(status)) {
        driverPrint("DriverEntry: DriverEntry() failed!\n");
        return status;
    }
    driverObject.driver->instance = std::move(driver);
    return NtStatus::kSuccess;
}

void unloadDriver(DriverObject& driverObject) {
    if (driverObject.driver && driverObject.driver->unload) {
        driverObject.driver->unload(*driverObject.driver);
    }
    driverObject.driver.reset();
}

} // namespace OV::Drivers
