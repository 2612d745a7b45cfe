#pragma once

// A USB device in memory: descriptor bytes, scripted answers to control requests, bulk endpoints that record what
// the host writes and input endpoints fed by the test, and a disconnect that can be tied to a chosen request.
//
// Isochronous endpoints run on the device's bus clock, a thread that ends one 1 ms frame after another (paced by
// the frame period, held while the test's frame gate says so) and completes the transfers of each frame on that
// thread, its event thread: an input endpoint produces a signal at its nominal rate, an output endpoint records what
// it receives, a feedback endpoint reports a chosen 16.16 rate, and any endpoint can fail its next transfers with a
// chosen status or hold them in flight. A transfer whose start frame has passed completes with BadStartFrame.
//
// Without a handler's answer, standard GET_DESCRIPTOR requests are answered from the descriptors (device,
// configuration, strings) and every other request stalls.

#include "platform/usb/UsbTarget.h"

#include "platform/threads/OwnedThread.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace OV::Platform {

struct SimulatedUsbDescription {
    std::vector<uint8_t> deviceDescriptor;        // 18 bytes
    std::vector<uint8_t> configurationDescriptor; // the whole configuration
    std::map<uint8_t, std::u16string> strings;    // string descriptors by index (language 0x0409)
};

// Builds an 18-byte device descriptor.
std::vector<uint8_t> makeUsbDeviceDescriptor(uint16_t vendorId, uint16_t productId, uint16_t release,
                                             uint8_t manufacturerIndex, uint8_t productIndex, uint8_t serialIndex);

// The signal of an isochronous input endpoint: sampleRate frames a second, frameBytes bytes a frame. produce writes
// the frames from the stream's frame number first on into bytes (frames x frameBytes bytes); the stream runs with
// the bus clock, also through frames no transfer asked for.
struct SimulatedIsoInput {
    uint32_t sampleRate = 48000;
    uint32_t frameBytes = 0;
    std::function<void(std::span<uint8_t> bytes, uint64_t first, uint32_t frames)> produce;
};

// What an isochronous output endpoint received, transfer by transfer in the order their frames ended.
struct SimulatedIsoOutput {
    std::vector<uint8_t> bytes;          // every packet's bytes, back to back
    std::vector<uint32_t> packetLengths; // each packet's length
    std::vector<uint32_t> startFrames;   // each transfer's first frame (of an input endpoint's transfers too)
};

// Counts of one isochronous endpoint.
struct SimulatedIsoCounters {
    uint64_t submitted = 0;
    uint64_t completed = 0;
    uint64_t late = 0;            // submitted for a frame that had passed
    uint64_t completionCpuNs = 0; // the clock thread's CPU time inside the endpoint's completions
};

class SimulatedUsbDevice : public UsbTarget {
public:
    struct ControlAnswer {
        UsbStatus status = UsbStatus::Success;
        std::vector<uint8_t> data; // device-to-host: the bytes the device sends (cut to wLength)
    };
    // Decides a request's answer; nothing passes it to the default behaviour. Runs without the device's lock.
    using ControlHandler =
        std::function<std::optional<ControlAnswer>(const UsbSetupPacket& setup, std::span<const uint8_t> hostData)>;
    using SetupPredicate = std::function<bool(const UsbSetupPacket& setup)>;

    struct ControlRecord {
        UsbSetupPacket setup;
        std::vector<uint8_t> hostData;
    };

    explicit SimulatedUsbDevice(SimulatedUsbDescription description);
    ~SimulatedUsbDevice() override;

    // Test and script controls.
    void setControlHandler(ControlHandler handler);
    // The device leaves the bus instead of answering the first request the predicate picks (the request then
    // answers NotConnected).
    void disconnectOn(SetupPredicate predicate);
    void disconnect();
    // Told once when the device leaves.
    void setDisconnectObserver(std::function<void()> observer);
    // Hands bytes to the continuous reader of the endpoint, on the calling thread, with the time stamp the feeder
    // gives (0: none); false when no reader runs. A delivery takes no lock, so feeders on two threads deliver at
    // once, each read whole.
    bool pushInput(uint8_t endpoint, std::span<const uint8_t> data, uint64_t timestampNs = 0);
    void setBulkWriteStatus(UsbStatus status);
    // Told of every bulk write the device takes (after it is recorded, on the writing thread, without the lock).
    void setBulkWriteObserver(std::function<void(uint8_t endpoint, std::span<const uint8_t> data)> observer);
    // While held, bulk writes wait (each until the hold ends, the device stops or leaves) before they complete.
    void holdBulkWrites(bool hold);
    // Bulk writes waiting in a hold now.
    size_t heldBulkWrites() const;
    std::vector<ControlRecord> controlRequests() const;
    std::vector<std::vector<uint8_t>> bulkWrites(uint8_t endpoint) const;
    bool configured() const;

    // Isochronous endpoints (the bus clock starts with the first isochronous transfer made).
    void setIsoInput(uint8_t endpoint, SimulatedIsoInput input);
    // The 16.16 rate (samples per 125 us microframe) the feedback endpoint reports, as 4 little-endian bytes.
    void setIsoFeedback(uint8_t endpoint, uint32_t rate);
    // The next count transfers of the endpoint that end complete with status, without data.
    void failIsoTransfers(uint8_t endpoint, UsbStatus status, uint32_t count = 1);
    // While held, the endpoint's transfers stay in flight when their frames end (until released, the pipe is reset,
    // the device stops or leaves).
    void holdIsoTransfers(uint8_t endpoint, bool hold);
    SimulatedIsoOutput isoOutput(uint8_t endpoint) const;
    SimulatedIsoCounters isoCounters(uint8_t endpoint) const;
    // How long one frame lasts (1 ms by default; 0 runs the frames back to back).
    void setFramePeriod(std::chrono::nanoseconds period);
    // Asked on the clock thread before each frame ends; while it answers false the clock waits (and then goes on
    // paced from where it stood).
    void setFrameGate(std::function<bool()> gate);
    // Transfers in flight on the endpoint.
    size_t isoInFlight(uint8_t endpoint) const;

    std::vector<uint8_t> deviceDescriptor() override;
    UsbResult<std::vector<uint8_t>> configurationDescriptor() override;
    size_t interfaceCount() override;
    UsbResult<size_t> controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int timeoutMs) override;
    UsbResult<size_t> bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int timeoutMs) override;
    UsbResult<void> startContinuousReader(uint8_t endpoint, size_t transferLength, ReaderCallback callback) override;
    void stop() override;
    void start() override;
    void deconfigure() override;
    bool isConnected() override;
    std::unique_ptr<UsbIsoTransfer> allocateIsoTransfer(uint8_t endpoint, uint32_t maxPackets) override;
    UsbResult<void> submitIsoTransfer(UsbIsoTransfer& transfer) override;
    UsbResult<uint32_t> currentFrameNumber() override;
    UsbResult<void> resetPipe(uint8_t endpoint) override;

private:
    std::optional<ControlAnswer> defaultAnswer(const UsbSetupPacket& setup) const;
    void leave();

    const SimulatedUsbDescription m_description;
    mutable std::mutex m_mutex;
    ControlHandler m_handler;
    SetupPredicate m_disconnectOn;
    std::function<void()> m_disconnectObserver;
    std::vector<ControlRecord> m_controlRequests;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> m_bulkWrites;
    UsbStatus m_bulkWriteStatus = UsbStatus::Success;
    std::function<void(uint8_t, std::span<const uint8_t>)> m_bulkWriteObserver;
    bool m_holdWrites = false;
    size_t m_heldWrites = 0;
    std::condition_variable m_holdChanged;
    // The continuous reader of one input endpoint. A delivery counts itself in `delivering` and runs the callback
    // only while `active`; what ends or replaces the reader clears `active` first, then waits until no delivery
    // runs, so the callback never changes under a delivery.
    struct ReaderSlot {
        std::atomic<bool> active{false};
        std::atomic<uint32_t> delivering{0};
        ReaderCallback callback;
    };
    // Ends the slot's reader; with waitForDeliveries, returns once no delivery runs.
    static void retire(ReaderSlot& slot, bool waitForDeliveries);

    std::array<ReaderSlot, 16> m_readers; // by endpoint number
    std::mutex m_readerChangeMutex;       // one start, stop or new reader at a time; never held by a delivery
    bool m_connected = true;
    bool m_stopped = false;
    bool m_configured = true;

    // The isochronous side, under m_isoMutex (never held while a completion or the test's callbacks run).
    struct IsoEndpoint {
        SimulatedIsoInput input;
        std::optional<uint32_t> feedbackRate;
        uint32_t accumulator = 0; // 16.16 frames of the input signal, per microframe
        uint64_t streamFrame = 0; // the input signal's next frame
        UsbStatus failStatus = UsbStatus::Success;
        uint32_t failCount = 0;
        bool hold = false;
        uint32_t queuedUntil = 0; // the frame after the last one queued (where an asap transfer starts)
        SimulatedIsoOutput output;
        SimulatedIsoCounters counters;
    };
    struct IsoPending {
        UsbIsoTransfer* transfer = nullptr;
        uint32_t firstFrame = 0;
        uint32_t lastFrame = 0;
        bool late = false;
        bool cancelled = false;
    };
    void runClock();
    // Ends the current frame: fills and collects the transfers that complete with it.
    std::vector<UsbIsoTransfer*> endFrame();
    void produceInput(IsoEndpoint& endpoint, uint8_t address, uint32_t frame);
    // Marks the endpoint's (all with 0xFF) transfers cancelled and waits, off the clock thread, until they completed.
    void cancelIsoTransfers(uint8_t endpoint);

    mutable std::mutex m_isoMutex;
    std::condition_variable m_isoChanged;
    std::map<uint8_t, IsoEndpoint> m_isoEndpoints;
    std::deque<IsoPending> m_isoPending;
    uint32_t m_frame = 1000; // the frame in progress
    std::chrono::nanoseconds m_framePeriod = std::chrono::milliseconds(1);
    std::function<bool()> m_frameGate;
    bool m_clockQuit = false;
    uint64_t m_completing = 0; // transfers taken off the list whose completions have not returned yet
    OwnedThread m_clock;
};

} // namespace OV::Platform
