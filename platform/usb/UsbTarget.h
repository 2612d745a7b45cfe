#pragma once

// A USB device as a driver sees it: its descriptors, control transfers on the default pipe, bulk writes,
// continuous readers on input pipes, and isochronous transfers. Two implementations: LibusbTarget (a real device,
// through libusb) and SimulatedUsbDevice (descriptor bytes and scripted answers, for tests and the drivers' --simulate
// mode).
//
// Any thread may call any operation, also several at once.

#include "OV/GP/Expected.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace OV::Platform {

enum class UsbStatus {
    Success,
    Timeout,          // the device did not finish within the time-out
    NotConnected,     // the device left the bus
    Stall,            // the device refused the request
    Cancelled,        // the transfer was cancelled (the target stopped)
    Overflow,         // the device sent more than the buffer holds
    InvalidParameter, // the request cannot be made as asked
    NoMemory,
    Failed,        // any other error
    BadStartFrame, // an isochronous transfer asked for a frame that has passed
};

// A transfer's result: its value, or the status that says why it did not happen (never Success).
template <class T> using UsbResult = GP::Expected<T, UsbStatus>;

// Success, or the status the result failed with.
template <class T> UsbStatus usbStatusOf(const UsbResult<T>& result) {
    return result ? UsbStatus::Success : result.error();
}

struct UsbSetupPacket {
    uint8_t requestType = 0; // bmRequestType
    uint8_t request = 0;     // bRequest
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0; // wLength

    bool isDeviceToHost() const { return (requestType & 0x80) != 0; }
};

inline constexpr uint8_t kUsbGetDescriptor = 6;
inline constexpr uint8_t kUsbDeviceDescriptorType = 1;
inline constexpr uint8_t kUsbConfigurationDescriptorType = 2;
inline constexpr uint8_t kUsbStringDescriptorType = 3;
inline constexpr uint8_t kUsbInterfaceDescriptorType = 4;
inline constexpr uint8_t kUsbEndpointDescriptorType = 5;
inline constexpr size_t kUsbDeviceDescriptorSize = 18;

// One packet of an isochronous transfer: the bytes asked for (input) or sent (output), and once the transfer
// completed, the bytes that moved and the packet's status.
struct UsbIsoPacket {
    uint32_t length = 0;
    uint32_t actualLength = 0;
    UsbStatus status = UsbStatus::Success;
};

// An isochronous transfer over memory of the caller's, made by a target for one endpoint and reused: the caller
// sets the data, the packets and the start frame, submits it, and is told once per submission, on the target's
// event thread, with the transfer's status and every packet's result filled in. A transfer is not destroyed while it
// is in flight.
class UsbIsoTransfer {
public:
    using Completion = std::function<void(UsbIsoTransfer& transfer)>;

    UsbIsoTransfer(uint8_t endpoint, uint32_t maxPackets) : m_endpoint(endpoint), m_packets(maxPackets) {}
    virtual ~UsbIsoTransfer() = default;
    UsbIsoTransfer(const UsbIsoTransfer&) = delete;
    UsbIsoTransfer& operator=(const UsbIsoTransfer&) = delete;

    uint8_t endpoint() const { return m_endpoint; }
    uint32_t maxPackets() const { return uint32_t(m_packets.size()); }

    // The packets' bytes, back to back from the start (valid while in flight).
    std::span<uint8_t> data;
    // Packets used of the submission (at most maxPackets()).
    uint32_t packetCount = 0;
    // The USB frame (1 ms) of the first packet; with asap, right after what the endpoint has queued.
    uint32_t startFrame = 0;
    bool asap = false;
    int timeoutMs = 1000;
    Completion completion;
    // After completion.
    UsbStatus status = UsbStatus::Success;

    std::span<UsbIsoPacket> packets() { return std::span<UsbIsoPacket>(m_packets).first(packetCount); }

private:
    const uint8_t m_endpoint;
    std::vector<UsbIsoPacket> m_packets;
};

class UsbTarget {
public:
    // One read of a continuous reader: the bytes and a CLOCK_MONOTONIC time stamp in nanoseconds (the simulated
    // device hands on the stamp its feeder gives, 0 for none).
    using ReaderCallback = std::function<void(std::span<const uint8_t> data, uint64_t timestampNs)>;

    virtual ~UsbTarget() = default;

    // The 18-byte device descriptor.
    virtual std::vector<uint8_t> deviceDescriptor() = 0;
    // The whole descriptor of the active configuration.
    virtual UsbResult<std::vector<uint8_t>> configurationDescriptor() = 0;
    virtual size_t interfaceCount() = 0;

    // A control transfer on the default pipe. data holds wLength bytes (sent or received); answers how many moved.
    virtual UsbResult<size_t> controlTransfer(const UsbSetupPacket& setup, std::span<uint8_t> data, int timeoutMs) = 0;
    // Answers how many bytes moved.
    virtual UsbResult<size_t> bulkWrite(uint8_t endpoint, std::span<const uint8_t> data, int timeoutMs) = 0;

    // Reads the input endpoint over and over, transferLength bytes a time, and hands each read to callback, until
    // stop(). Succeeds when the reader runs.
    virtual UsbResult<void> startContinuousReader(uint8_t endpoint, size_t transferLength, ReaderCallback callback) = 0;
    // Stops every reader and cancels the transfers in flight; waits until no callback runs. Later transfers answer
    // Cancelled until start() is called again.
    virtual void stop() = 0;
    virtual void start() = 0;

    // Deconfigures the device (the release of a driver's hardware).
    virtual void deconfigure() = 0;

    virtual bool isConnected() = 0;

    // Isochronous transfers. A target without isochronous endpoints refuses them (the defaults).
    // A transfer for the endpoint with room for maxPackets packets; null when none can be made.
    virtual std::unique_ptr<UsbIsoTransfer> allocateIsoTransfer(uint8_t /*endpoint*/, uint32_t /*maxPackets*/) {
        return nullptr;
    }
    // Queues the transfer; its completion follows on the event thread. Fails (and nothing follows) when it cannot be
    // queued.
    virtual UsbResult<void> submitIsoTransfer(UsbIsoTransfer& /*transfer*/) {
        return GP::Unexpected(UsbStatus::InvalidParameter);
    }
    // The bus's current USB frame number (1 ms frames).
    virtual UsbResult<uint32_t> currentFrameNumber() { return GP::Unexpected(UsbStatus::InvalidParameter); }
    // Cancels the endpoint's isochronous transfers in flight and clears a halt. Returns once their completions ran
    // (on the event thread itself, at once).
    virtual UsbResult<void> resetPipe(uint8_t /*endpoint*/) { return {}; }
};

} // namespace OV::Platform
