#pragma once

// One opened device interface: its path, its handle on the device backend, the identity read from it, and the
// platform object (OSImpl) that owns the handle, the device's worker thread and its stop event. Requests to the
// maker's drivers all go through deviceIoControl, which waits with a time-out and an optional abort event and
// cancels what did not finish. Every request answers the driver status numbers of DeviceStatus (0 success).

#include "OV/QHL2/InterfaceDescriptor.h"
#include "OV/QHL2/SERVER/USBDeviceInfo.h"

#include "platform/devices/DeviceBackend.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/DriverControlCodes.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace OV::QHL2 {

// The catalog record of one interface of one product, as discovery filters by it.
using USBDeviceFilter = InterfaceDescriptor;

inline constexpr uint32_t kDefaultIoControlTimeoutMs = 500;
inline constexpr uint32_t kInfiniteTimeout = 0xFFFFFFFF;
// A "direct" request (short probes and identity reads) is bounded too, so that a driver that never answers cannot
// hold its caller for good.
inline constexpr int kDirectRequestTimeoutMs = 5000;

struct USBControlTransfer {
    uint8_t requestType = 0; // bit 7 direction (1 device to host), bits 5-6 type, bits 0-1 recipient
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    uint8_t* data = nullptr;
    uint32_t transferred = 0;
};

// The 16-byte header of a control transfer sent to the driver.
struct ControlTransferHeader {
    static constexpr size_t kDirectionOffset = 0;
    static constexpr size_t kTypeOffset = 1;
    static constexpr size_t kRecipientOffset = 5;
    static constexpr size_t kRequestOffset = 9;
    static constexpr size_t kValueOffset = 10;
    static constexpr size_t kIndexOffset = 12;
    static constexpr size_t kLengthOffset = 14;
    static constexpr size_t kSize = 16;

    static void write(uint8_t* header, const USBControlTransfer& transfer);
};

class USBDevice {
public:
    enum Kind : uint32_t {
        kGenericKind = 0,
        kFX2Kind = 1,
        kHIDKind = 2,
        kOVUCKind = 3,
    };

    class OSImpl;

    USBDevice();
    virtual ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    bool open(const std::string& path);
    virtual void close();
    virtual uint32_t controlTransfer(USBControlTransfer& transfer);
    virtual void onOpened() {}

    // deviceIoControl with this device's platform object.
    uint32_t deviceIoControl(uint32_t code, const void* input, uint32_t inputSize, void* output, uint32_t outputSize,
                             uint32_t* returned, uint32_t timeoutMs = 0, const Platform::StopEvent* abort = nullptr);

    // "major.minor.patch" from the driver's version word; false when the driver information cannot be read.
    bool getDriverVersionString(std::string& text);

    bool isOpened() const { return m_opened.load(); }
    uint32_t kind() const { return m_kind; }
    const std::string& path() const { return m_path; }
    const USBDeviceInfo& info() const { return m_info; }
    OSImpl* osImpl() const { return m_osImpl.get(); }

protected:
    // Subclasses pass their kind and their own platform object.
    USBDevice(uint32_t kind, std::unique_ptr<OSImpl> osImpl);

private:
    std::unique_ptr<OSImpl> m_osImpl;
    std::atomic<bool> m_opened{false};
    uint32_t m_kind = kGenericKind;
    std::string m_path;
    USBDeviceInfo m_info;
};

class USBDevice::OSImpl {
public:
    explicit OSImpl(USBDevice& owner);
    // Closes (joining any worker thread).
    virtual ~OSImpl();
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    virtual bool open(const std::string& path);
    virtual void close();
    virtual bool readDeviceInfo(USBDeviceInfo& info);
    virtual bool getDriverInfo(uint32_t& version);

    // The open handle, shared with the callers that use it; null while closed.
    std::shared_ptr<Platform::DeviceHandle> handle() const;
    bool isOpen() const { return handle() != nullptr; }
    USBDevice& owner() const { return m_owner; }

    // The worker thread slot: one thread at a time, stopped through the stop flag and the stop event.
    // The thread is named "OV::QHL (" + the device's product text + ")". The stop event lives as long as one worker:
    // a device that is not open holds no descriptor for it.
    void startWorker(std::function<void()> body);
    void stopWorker();
    bool isWorkerRunning() const { return m_worker.isStarted(); }
    bool stopRequested() const { return m_stopFlag.load(); }
    // For the worker only, while it runs.
    const Platform::StopEvent& stopEvent() const { return *m_stopEvent; }
    // Waits up to ms milliseconds; returns early (true) when the stop event is set. For the worker only.
    bool waitForStop(int ms) const;

protected:
    bool openHandle(const std::string& path);
    void closeHandle();

private:
    USBDevice& m_owner;
    mutable std::mutex m_handleMutex;
    std::shared_ptr<Platform::DeviceHandle> m_handle;
    uint32_t m_driverInfo = 0;
    Platform::OwnedThread m_worker;
    std::atomic<bool> m_stopFlag{false};
    std::unique_ptr<Platform::StopEvent> m_stopEvent; // while a worker runs
};

// Sends one I/O control through the platform object and waits: timeoutMs 0 means 500 ms, 0xFFFFFFFF no limit;
// abort ends the wait (ERROR_CANCELLED). A request that did not finish is cancelled. Callable from any thread.
uint32_t deviceIoControl(USBDevice::OSImpl* osImpl, uint32_t code, const void* input, uint32_t inputSize, void* output,
                         uint32_t outputSize, uint32_t* returned, uint32_t timeoutMs, const Platform::StopEvent* abort);

// Stand-alone operations on an open handle or a path.
bool readDeviceDescriptor(Platform::DeviceHandle* handle, USBDeviceInfo& info, bool withStrings);
// A string descriptor's text in the process's language (below); false and empty when the device did not answer.
bool readStringDescriptor(Platform::DeviceHandle* handle, uint8_t index, std::string& text);
// The language id the string descriptors are asked in: 0x0409 unless the program sets another before it opens
// devices (the agent asks with 0). The HID texts do not use it.
void setStringDescriptorLanguage(uint16_t language);
uint16_t stringDescriptorLanguage();
// Vendor id, product id and revision from "#vid_", "&pid_" and "&rev_" of the path; always true.
bool parseDevicePath(std::string_view path, USBDeviceInfo& info);

// Raises the calling worker thread's priority (a process without the right keeps the normal one).
void prepareWorkerThread();

// The version word of a driver information record: major << 24 | minor << 16 | patch << 8, in 32 bits.
uint32_t driverVersionWord(const uint8_t* record);

} // namespace OV::QHL2
