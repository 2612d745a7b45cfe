#pragma once

// The device layer's view of the machine: which device interfaces of a class are present, their arrivals and
// removals, and one open handle per opened interface. Two backends implement it: the Linux one (udev, hidraw,
// libusb) and the simulated device bus (devices made in-process or by the ovsim tool).
//
// A device path is a lower-case text carrying "#vid_xxxx&pid_xxxx&rev_xxxx"; only the backend that made it knows
// what the rest means. An interface class is a braced GUID text; backends compare classes without regard to case.

#include "OV/GP/Expected.h"
#include "platform/pipes/PipeSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace OV::Platform {

// The standard interface classes: USB devices as a whole, and HID interfaces.
inline constexpr std::string_view kUsbDeviceInterfaceClass = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";
inline constexpr std::string_view kHidInterfaceClass = "{4D1E55B2-F16F-11CF-88CB-001111000030}";

// Upper-cases a class text so that classes compare as texts.
std::string normalizeInterfaceClass(std::string_view interfaceClass);

struct HidAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
};

enum class HidStringKind { Manufacturer, Product, SerialNumber };

struct DeviceInterfaceEvent {
    bool removed = false;
    std::string interfaceClass;
    std::string path;
};

// One opened device interface. Any thread may call any operation, also several at once; a read or an I/O control
// that waits ends when its stop or abort event is set.
class DeviceHandle {
public:
    virtual ~DeviceHandle() = default;

    // Sends a driver I/O control and waits for its answer, at most timeoutMs (kWaitForever: no limit) and until
    // abort is set. A request that does not finish is cancelled at the driver and answers DeviceStatus::kWaitTimeout
    // or kCancelled; a late answer to it is dropped. `returned` receives the output bytes.
    virtual uint32_t ioControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output,
                               uint32_t& returned, int timeoutMs, const StopEvent* abort) = 0;
    // ioControl passing descriptors with the request (event handles as eventfds, a shared buffer as a memfd), which
    // the input names by their index; the driver gets copies of its own. A handle that cannot pass descriptors
    // answers DeviceStatus::kNotSupported for a request that has some.
    virtual uint32_t ioControlWithDescriptors(uint32_t code, std::span<const uint8_t> input,
                                              std::span<const int> descriptors, std::span<uint8_t> output,
                                              uint32_t& returned, int timeoutMs, const StopEvent* abort);

    // HID interfaces. Reports are whole buffers with the report id in byte 0. An interface that is no HID interface
    // (the base) fails with operation_not_supported, one whose device left with no_such_device.
    virtual GP::Expected<HidAttributes> hidAttributes();
    // A string the device does not have fails with no_such_file_or_directory.
    virtual GP::Expected<std::string> hidString(HidStringKind kind);
    virtual GP::Expected<std::vector<uint8_t>> hidReportDescriptor();
    virtual GP::Status getInputReport(std::span<uint8_t> report);
    // Reads the feature report named by byte 0 into report; answers how many bytes the device answered, id
    // included (a device may answer fewer than the buffer holds; the rest of the buffer is left as it was).
    virtual GP::Expected<size_t> getFeature(std::span<uint8_t> report);
    virtual GP::Status setFeature(std::span<const uint8_t> report);
    // Writes one output report; waits as ioControl does.
    virtual uint32_t writeReport(std::span<const uint8_t> report, int timeoutMs, const StopEvent* abort) = 0;
    // Reads the next input report into buffer, id byte first: kSuccess with its length (a longer report is cut to
    // the buffer), kDeviceNotConnected once the device is gone, kCancelled when stop is set, kWaitTimeout.
    virtual uint32_t readReport(std::span<uint8_t> buffer, size_t& length, int timeoutMs, const StopEvent* stop) = 0;
};

class DeviceBackend {
public:
    using Listener = std::function<void(const DeviceInterfaceEvent&)>;

    virtual ~DeviceBackend() = default;

    // The paths of the present interfaces of the class.
    virtual std::vector<std::string> listInterfaces(std::string_view interfaceClass) = 0;
    // Null when the path names no present interface or it cannot be opened.
    virtual std::unique_ptr<DeviceHandle> open(std::string_view path) = 0;

    // Arrivals and removals of every class, on a thread of the backend. Answers a token for removeListener, which
    // returns only when no call of that listener runs any more (unless it is called from the listener itself).
    uint64_t addListener(Listener listener);
    void removeListener(uint64_t token);

protected:
    // Calls every listener, in order of addition.
    void notifyListeners(const DeviceInterfaceEvent& event);
    // Told when the first listener comes and when the last one leaves.
    virtual void listenersChanged(bool /*any*/) {}

private:
    std::mutex m_listenerMutex;
    std::recursive_mutex m_dispatchMutex; // held while listeners run
    std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> m_listeners;
    uint64_t m_nextToken = 1;
};

// The process's backend: the one installed last, else the one the setting OV_DEVICE_BUS picks: "simulated" makes
// a simulated bus that listens for ovsim on the pipe kDeviceBusPipeName, anything else the Linux backend.
std::shared_ptr<DeviceBackend> deviceBackend();
bool isSimulatedBusSelected();
inline constexpr std::string_view kDeviceBusPipeName = "OVDeviceBus";

// A new backend of the kind OV_DEVICE_BUS picks, a simulated bus listening on the named pipe of the pipe folder.
// A second service installs one of these (ScopedDeviceBackend) under a pipe name of its own, so that two services in
// one pipe folder never take each other's simulated units.
std::shared_ptr<DeviceBackend> makeSelectedDeviceBackend(std::string_view busPipeName);

// Installs a backend for the life of the object (tests), then puts the previous one back.
class ScopedDeviceBackend {
public:
    explicit ScopedDeviceBackend(std::shared_ptr<DeviceBackend> backend);
    ~ScopedDeviceBackend();
    ScopedDeviceBackend(const ScopedDeviceBackend&) = delete;
    ScopedDeviceBackend& operator=(const ScopedDeviceBackend&) = delete;

private:
    std::shared_ptr<DeviceBackend> m_previous;
};

} // namespace OV::Platform
