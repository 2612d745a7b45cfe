#pragma once

// The framework objects the drivers are written against: requests, I/O queues, file objects, the device-init
// structure, the framework device and driver. Their behaviour follows the kernel framework the drivers were
// designed for, in user space: a request completes once, a request held in a queue can be cancelled by its caller,
// a queue that no longer accepts refuses forwarded requests with STATUS_INVALID_DEVICE_REQUEST.

#include "OV/Drivers/NtStatus.h"
#include "platform/handles/PassedHandles.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

namespace OV::Platform {
class UsbTarget;
}

namespace OV::Drivers {

class Device;
class FileObject;
class FrameworkDevice;
class IoQueue;
class Request;

using RequestPtr = std::shared_ptr<Request>;

inline constexpr const char* kNullGuid = "{00000000-0000-0000-0000-000000000000}";

// The most output a request may ask for: a larger capacity is refused before the driver sees the request.
inline constexpr uint32_t kMaxOutputCapacity = 16u * 1024 * 1024;

// One I/O request: a create or an I/O control, with one input and one output buffer.
class Request {
public:
    using Completion = std::function<void(Request& request)>;

    Request(uint32_t code, std::vector<uint8_t> input, uint32_t outputCapacity, FileObject* fileObject,
            Completion completion);
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    uint32_t code() const { return m_code; }
    FileObject* fileObject() const { return m_fileObject; }
    size_t inputLength() const { return m_input.size(); }
    size_t outputLength() const { return m_outputCapacity; }

    // STATUS_BUFFER_TOO_SMALL when the buffer is shorter than minimum.
    NTSTATUS retrieveInputBuffer(size_t minimum, std::span<const uint8_t>& buffer) const;
    NTSTATUS retrieveOutputBuffer(size_t minimum, std::span<uint8_t>& buffer);

    // The first completion counts; later ones are ignored. Answers whether this call completed the request.
    bool complete(NTSTATUS status) { return completeWithInformation(status, 0); }
    bool completeWithInformation(NTSTATUS status, size_t information);

    bool isCompleted() const { return m_completed.load(); }
    NTSTATUS status() const { return m_status; }
    size_t information() const { return m_information; }
    // The output bytes the request completed with (information bytes of the output buffer).
    std::span<const uint8_t> completedOutput() const;

    // Descriptors the caller passed with the request (event handles, shared buffers), named in the input by index.
    void attachDescriptors(std::vector<Platform::OwnedDescriptor> descriptors) {
        m_descriptors = std::move(descriptors);
    }
    // The descriptor at index; -1 when there is none.
    int descriptor(size_t index) const { return index < m_descriptors.size() ? m_descriptors[index].get() : -1; }

    // The caller no longer waits: a queue holding the request gives it to its cancel callback.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

private:
    friend class IoQueue;
    // False when the request was cancelled already (the queue must not keep it).
    bool setCancelRoutine(std::function<void()> routine);
    void clearCancelRoutine();

    const uint32_t m_code;
    const std::vector<uint8_t> m_input;
    const uint32_t m_outputCapacity;
    std::vector<uint8_t> m_output; // made when the driver first asks for it
    std::vector<Platform::OwnedDescriptor> m_descriptors;
    FileObject* const m_fileObject;
    Completion m_completion;
    std::atomic<bool> m_completed{false};
    NTSTATUS m_status = NtStatus::kPending;
    size_t m_information = 0;
    std::mutex m_cancelMutex;
    std::function<void()> m_cancelRoutine;
    std::atomic<bool> m_cancelled{false};
};

// A framework queue. The default queue dispatches in parallel: each request goes to the I/O-control callback at
// once. A manual queue holds requests until the driver takes them.
class IoQueue {
public:
    enum class Dispatch { Parallel, Manual };
    using IoControlCallback = std::function<void(IoQueue& queue, const RequestPtr& request, size_t outputLength,
                                                 size_t inputLength, uint32_t code)>;
    using CanceledCallback = std::function<void(IoQueue& queue, const RequestPtr& request)>;

    IoQueue(Dispatch dispatch, IoControlCallback ioControl, CanceledCallback canceled);
    ~IoQueue();
    IoQueue(const IoQueue&) = delete;
    IoQueue& operator=(const IoQueue&) = delete;

    // Parallel queue: presents the request to the I/O-control callback.
    void present(const RequestPtr& request);
    // Manual queue: keeps the request. STATUS_INVALID_DEVICE_REQUEST when the queue no longer accepts.
    NTSTATUS forward(const RequestPtr& request);
    // The oldest request held, or null.
    RequestPtr retrieveNext();
    // Stops accepting and completes every held request with status.
    void purge(NTSTATUS status = NtStatus::kCancelled);
    size_t heldCount() const;

    struct Core; // what a held request's cancel routine may still reach once the queue is gone

private:
    const Dispatch m_dispatch;
    IoControlCallback m_ioControl;
    std::shared_ptr<Core> m_core;
};

// Attributes of a framework object: the context type it carries.
struct ObjectAttributes {
    std::string contextTypeName;
    size_t contextSize = 0;
    std::function<std::shared_ptr<void>()> createContext;
    bool executionLevelInherit = true;
    bool synchronizationScopeInherit = true;
};

// One open handle on a device.
class FileObject {
public:
    FileObject(FrameworkDevice& device, std::string fileName, uint8_t pointerWidth, const ObjectAttributes& attributes);

    FrameworkDevice& device() const { return m_device; }
    const std::string& fileName() const { return m_fileName; }
    uint8_t pointerWidth() const { return m_pointerWidth; }
    template <typename T> T* context() const { return static_cast<T*>(m_context.get()); }

private:
    FrameworkDevice& m_device;
    const std::string m_fileName;
    const uint8_t m_pointerWidth;
    std::shared_ptr<void> m_context;
};

// Framework calls a test can make fail with a chosen status.
enum class FrameworkCall {
    DeviceCreate,
    IoQueueCreate,
    CreateDeviceInterface,
    SpinLockCreate,
    NotifyQueueCreate,
    UsbTargetDeviceCreate,
    PdoInitAllocate,
    PdoInitAssignDeviceID,
    PdoInitAssignInstanceID,
    PdoInitAddHardwareID,
    PdoInitAddCompatibleID,
    PdoInitAddDeviceText,
    ChildDeviceCreate,
    FdoAddStaticChild,
    AddQueryInterface,
    TimerCreate,
};

// A static child device (a PDO the parent enumerates), with the interfaces it offers through query-interface.
struct ChildDevice {
    struct QueryInterface {
        std::string guid;
        uint16_t size = 0;
        uint16_t version = 0;
        void* interface = nullptr;
    };
    uint32_t deviceType = 0;
    std::string busTypeGuid;
    uint32_t legacyBusType = 0;
    std::string deviceId;
    std::string instanceId;
    std::vector<std::string> hardwareIds;
    std::vector<std::string> compatibleIds;
    std::string description;
    std::string location;
    uint32_t locale = 0;
    bool removed = false;
    std::vector<QueryInterface> queryInterfaces;
};

// What the framework learns while a device is being added (WDFDEVICE_INIT).
struct DeviceInit {
    std::shared_ptr<Platform::UsbTarget> lowerDevice; // the USB device the bus found
    bool pnpPowerCallbacksSet = false;
    ObjectAttributes requestAttributes;
    bool fileObjectConfigSet = false;
    ObjectAttributes fileObjectAttributes;
    bool directIo = false;
    std::map<FrameworkCall, NTSTATUS> failures;
    std::shared_ptr<FrameworkDevice> createdDevice; // set by WdfDeviceCreate

    NTSTATUS injected(FrameworkCall call) const {
        const auto found = failures.find(call);
        return found == failures.end() ? NtStatus::kSuccess : found->second;
    }
};

struct PnpCapabilities {
    bool surpriseRemovalOK = false;
    uint32_t address = 0;
    uint32_t uiNumber = 0;
};

// The framework device: the device object's context ("tDevicePtr"), its default queue, its interface and open
// file objects. Every callback reaches the device object through the routing functions of Device.h, which find
// none after release hardware.
class FrameworkDevice {
public:
    explicit FrameworkDevice(DeviceInit& init);
    ~FrameworkDevice();
    FrameworkDevice(const FrameworkDevice&) = delete;
    FrameworkDevice& operator=(const FrameworkDevice&) = delete;

    const std::shared_ptr<Platform::UsbTarget>& lowerDevice() const { return m_lowerDevice; }
    const DeviceInit& init() const { return m_init; }

    // The "tDevicePtr" context.
    void setContext(Device* device) { m_context = device; }
    Device* context() const { return m_context; }
    // Takes ownership of the device object once add-device succeeded; it lives until release hardware.
    void adoptObject(std::unique_ptr<Device> device);
    void deleteObject();
    // Held by each routed callback while it runs, so that the object is deleted only between callbacks.
    std::shared_mutex& objectLock() { return m_objectLock; }

    void setPnpCapabilities(const PnpCapabilities& capabilities) { m_capabilities = capabilities; }
    const PnpCapabilities& pnpCapabilities() const { return m_capabilities; }

    void setDefaultQueue(std::unique_ptr<IoQueue> queue) { m_defaultQueue = std::move(queue); }
    IoQueue* defaultQueue() const { return m_defaultQueue.get(); }
    void setInterfaceGuid(std::string guid) { m_interfaceGuid = std::move(guid); }
    const std::string& interfaceGuid() const { return m_interfaceGuid; }
    const ObjectAttributes& fileObjectAttributes() const { return m_init.fileObjectAttributes; }

private:
    DeviceInit m_init;
    std::shared_ptr<Platform::UsbTarget> m_lowerDevice;
    std::shared_mutex m_objectLock;
    Device* m_context = nullptr;
    std::unique_ptr<Device> m_object;
    PnpCapabilities m_capabilities;
    std::unique_ptr<IoQueue> m_defaultQueue;
    std::string m_interfaceGuid;

public:
    // The static children, in the order they were added.
    std::vector<std::shared_ptr<ChildDevice>>& staticChildren() { return m_children; }

private:
    std::vector<std::shared_ptr<ChildDevice>> m_children;
};

class Driver;

// The framework driver: its device-add and unload callbacks, and the driver object it deletes at unload.
struct FrameworkDriver {
    std::function<NTSTATUS(FrameworkDriver& driver, DeviceInit* init)> deviceAdd;
    std::function<void(FrameworkDriver& driver)> unload;
    std::shared_ptr<Driver> instance;
};

// What DriverEntry is handed: the framework driver once created.
struct DriverObject {
    std::unique_ptr<FrameworkDriver> driver;
    bool failDriverCreate = false; // tests: WdfDriverCreate fails
};

} // namespace OV::Drivers
