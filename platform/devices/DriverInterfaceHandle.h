#pragma once

// The device layer's side of a user-space driver's interface: a handle is one connection to the interface socket
// (one file object at the driver), and the folder of those sockets is listed and watched for arrivals and
// removals. Both device backends serve the driver interfaces through DriverInterfaces.

#include "platform/devices/DeviceBackend.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/threads/OwnedThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace OV::Platform {

class DriverInterfaceHandle : public DeviceHandle {
public:
    // Connects to the socket and opens a file object named fileName ("" for the interface itself). Null when the
    // socket does not answer or the driver refuses the open; openStatus (when given) receives the driver's NTSTATUS
    // (0xC000009D when nothing answered).
    static std::unique_ptr<DriverInterfaceHandle> open(const std::string& socketPath, const std::string& fileName = {},
                                                       uint32_t* openStatus = nullptr);
    ~DriverInterfaceHandle() override;

    uint32_t ioControl(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output, uint32_t& returned,
                       int timeoutMs, const StopEvent* abort) override;
    uint32_t ioControlWithDescriptors(uint32_t code, std::span<const uint8_t> input, std::span<const int> descriptors,
                                      std::span<uint8_t> output, uint32_t& returned, int timeoutMs,
                                      const StopEvent* abort) override;

    // A driver interface is no HID interface: the HID calls fail as the base's do.
    uint32_t writeReport(std::span<const uint8_t>, int, const StopEvent*) override;
    uint32_t readReport(std::span<uint8_t>, size_t&, int, const StopEvent*) override;

    // The NTSTATUS of the last answer this handle received (tools print it beside the converted code).
    uint32_t lastNtStatus() const { return m_lastNtStatus.load(); }

private:
    // A caller waiting for its answer.
    struct Waiting {
        std::span<uint8_t> output;
        uint32_t returned = 0;
        uint32_t status = 0;
        bool done = false;
        StopEvent* event = nullptr;
    };

    DriverInterfaceHandle() = default;
    PipeResult send(const std::vector<uint8_t>& frame, std::span<const int> descriptors);
    // How a caller's wait for its answer ended. Answered also when the interface went away meanwhile.
    enum class WaitOutcome { Answered, TimedOut, Aborted };
    // Reads the socket for every waiting caller until this caller's answer came, its time ran out or abort was set.
    WaitOutcome readAsLeader(const Waiting& waiting, int64_t deadline, const StopEvent* abort);
    void dispatch(std::span<const uint8_t> frame);
    void markGone();

    PipeConnection m_connection;
    std::mutex m_writeMutex;
    // Callers read their answers themselves: the one holding the read lock reads the socket and hands each answer
    // to its caller; when it leaves with others still waiting, it wakes them so that one takes over. One caller
    // alone thus waits in its own read, with no thread between the driver and it.
    std::mutex m_readMutex;
    StopEvent m_readerFree;
    std::mutex m_mutex;
    std::unordered_map<uint32_t, Waiting*> m_waiting;
    bool m_gone = false;
    std::atomic<uint32_t> m_nextId{1};
    std::atomic<uint32_t> m_lastNtStatus{0};
    std::vector<uint8_t> m_frame; // the leader's frame buffer
};

// The driver interfaces in the interface folder, for a device backend.
class DriverInterfaces {
public:
    using Notify = std::function<void(const DeviceInterfaceEvent&)>;

    // folder "" is driverInterfaceFolder().
    explicit DriverInterfaces(std::string folder = {});
    ~DriverInterfaces();
    DriverInterfaces(const DriverInterfaces&) = delete;
    DriverInterfaces& operator=(const DriverInterfaces&) = delete;

    // Appends the paths of the interfaces of the class (upper-cased braced text) to paths.
    void list(std::string_view interfaceClass, std::vector<std::string>& paths) const;
    // Whether path names a driver interface (so that no other backend should try it).
    static bool isDriverInterfacePath(std::string_view path);
    // Opens the interface at path; null when it is not there or refuses.
    std::unique_ptr<DeviceHandle> open(std::string_view path) const;

    // Starts (notify set) or stops watching the folder; arrivals and removals reach notify on the watcher's thread.
    void watch(Notify notify);

    const std::string& folder() const { return m_folder; }

private:
    void watchLoop();

    std::string m_folder;
    Notify m_notify;
    StopEvent m_stop;
    OwnedThread m_watcher;
};

} // namespace OV::Platform
