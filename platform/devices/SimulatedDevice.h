#pragma once

// The device side of a simulated device: what it tells about itself, how its driver answers I/O controls, the
// input reports and driver events it sends, and a record of what the host wrote to it. The same class serves
// devices made in-process by tests and devices that the ovsim tool plugs in over the bus socket.
//
// Driver behaviour without a handler: USB descriptors and strings from the description, the driver information
// record, the FX2 information command and device memory (256 blocks of 32 bytes), the device mode, the
// firmware-update status, and event reads that wait for queued events in the format of the device's driver.
// Writes (vendor commands, MIDI, bulk data, control transfers, output and feature reports) are recorded.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OV::Platform {

enum class SimulatedRequestOp : uint32_t {
    IoControl = 1,
    WriteReport = 2,
    GetFeature = 3,
    SetFeature = 4,
    GetInputReport = 5,
};

struct SimulatedRequest {
    uint32_t id = 0;
    SimulatedRequestOp op = SimulatedRequestOp::IoControl;
    uint32_t code = 0; // I/O control code
    std::vector<uint8_t> input;
    uint32_t outputCapacity = 0;
};

// How the driver queues events for event reads.
enum class SimulatedEventFormat : uint8_t {
    None = 0,        // event reads wait until the host gives up
    FX2Current = 1,  // count, then records of length, time stamp and payload
    FX2Older = 2,    // the current read is unknown to the driver; one payload per older read
    ClassDriver = 3, // records of a 12-byte header and the payload
};

struct SimulatedDeviceDescription {
    std::string
        path; // lower-case, carrying "#vid_xxxx&pid_xxxx&rev_xxxx"; SimulatedDevice makes it from the ids when empty
    std::string interfaceClass;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t revision = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    // The language ids the string descriptors are answered in (string 0 lists them); empty: 0x0409, and any
    // language id is answered.
    std::vector<uint16_t> stringLanguages;
    bool hid = false;
    std::vector<uint8_t> reportDescriptor; // HID only
    // Driver side.
    uint8_t driverMajor = 1;
    uint8_t driverMinor = 0;
    uint32_t driverPatch = 0;
    uint8_t firmwareRevision = 0;                   // byte 3 of the FX2 information record
    std::array<uint8_t, 2> eventParameterSupport{}; // bytes 4 and 5 of that record
    std::optional<uint32_t> deviceMode;             // none: the driver refuses the mode query
    std::optional<std::array<uint8_t, 7>> firmwareUpdateStatus;
    SimulatedEventFormat eventFormat = SimulatedEventFormat::None;
};

// "<prefix>#vid_xxxx&pid_xxxx&rev_xxxx#<serial>", lower-cased.
std::string makeSimulatedDevicePath(std::string_view prefix, uint16_t vendorId, uint16_t productId, uint16_t revision,
                                    std::string_view serial);

// One thing the host did to the device.
struct SimulatedHostWrite {
    SimulatedRequestOp op = SimulatedRequestOp::IoControl;
    uint32_t code = 0;
    std::vector<uint8_t> bytes;
};

class SimulatedDevice {
public:
    using Completion = std::function<void(uint32_t status, std::span<const uint8_t> output)>;
    using InputSink = std::function<void(std::span<const uint8_t> report)>;

    // What a request handler decides: pass the request on to the default behaviour, answer it now, or hold it
    // (answered later with answerHeld, or never).
    struct Decision {
        enum Kind { PassOn, Answer, Hold } kind = PassOn;
        uint32_t status = 0;
        std::vector<uint8_t> output;
        static Decision passOn() { return {}; }
        static Decision answer(uint32_t status, std::vector<uint8_t> output = {}) {
            return {Answer, status, std::move(output)};
        }
        static Decision hold() { return {Hold, 0, {}}; }
    };
    // Runs under the device's lock: it decides, and must not call the device (answer held requests later, from
    // another thread, with answerHeld).
    using RequestHandler = std::function<Decision(const SimulatedRequest& request)>;

    explicit SimulatedDevice(SimulatedDeviceDescription description);
    ~SimulatedDevice();
    SimulatedDevice(const SimulatedDevice&) = delete;
    SimulatedDevice& operator=(const SimulatedDevice&) = delete;

    const SimulatedDeviceDescription& description() const { return m_description; }

    // Test and script controls.
    void setRequestHandler(RequestHandler handler);
    void answerHeld(uint32_t id, uint32_t status, std::span<const uint8_t> output);
    std::vector<uint32_t> heldRequests() const;
    void setFeatureReport(std::span<const uint8_t> report); // byte 0 the id
    void setInputReportForGet(std::span<const uint8_t> report);
    // Sends an input report to the host (dropped while no host listens).
    void sendInputReport(std::span<const uint8_t> report);
    // Queues a driver event (payload: type byte first); answers a waiting event read at once.
    void queueEvent(std::span<const uint8_t> payload, uint64_t timestamp = 0);
    // The most recent host writes (the log keeps the last few thousand).
    std::vector<SimulatedHostWrite> hostWrites() const;
    // Every host write made so far, also those the log no longer keeps.
    uint64_t hostWriteCount() const;
    void setWriteObserver(std::function<void(const SimulatedHostWrite&)> observer);
    // Waits until the host made at least count writes in all (hostWriteCount); false after timeoutMs.
    bool waitForWrites(uint64_t count, int timeoutMs) const;
    std::array<uint8_t, 256 * 32> memory() const;

    // The host side.
    void submit(const SimulatedRequest& request, Completion done);
    void cancel(uint32_t id);
    void setInputSink(InputSink sink);
    // The host went away: held requests are dropped without an answer.
    void dropHeld();

private:
    struct Held {
        SimulatedRequest request;
        Completion done;
        bool eventRead = false;
    };
    struct QueuedEvent {
        std::vector<uint8_t> payload;
        uint64_t timestamp = 0;
    };

    // Default behaviour; answers through done or holds the request. Called with m_mutex held: it must not call
    // out, so answers are collected in `answers`.
    using Answers = std::vector<std::pair<Completion, std::pair<uint32_t, std::vector<uint8_t>>>>;
    void handleDefault(const SimulatedRequest& request, Completion& done, Answers& answers);
    void record(const SimulatedRequest& request);
    std::vector<uint8_t> stringDescriptor(uint8_t index, uint16_t language) const;
    std::vector<uint8_t> deviceDescriptor() const;
    bool isEventRead(uint32_t code) const;
    // Moves queued events into the first waiting event read; adds its answer.
    void serveEventReads(Answers& answers);
    std::vector<uint8_t> takeEvents(uint32_t code, uint32_t capacity);

    const SimulatedDeviceDescription m_description;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_written;
    RequestHandler m_handler;
    std::map<uint32_t, Held> m_held;
    std::deque<QueuedEvent> m_events;
    std::map<uint8_t, std::vector<uint8_t>> m_features;
    std::vector<uint8_t> m_inputForGet;
    std::vector<SimulatedHostWrite> m_writes;
    uint64_t m_writeCount = 0;
    std::function<void(const SimulatedHostWrite&)> m_observer;
    std::array<uint8_t, 256 * 32> m_memory{};

    std::mutex m_sinkMutex;
    InputSink m_sink;
};

} // namespace OV::Platform
