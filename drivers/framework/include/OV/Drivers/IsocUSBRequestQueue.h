#pragma once

// A pool of isochronous requests on one pipe: one data allocation divided among the requests, taken round-robin,
// with the counts of requests sent and completed since the stream started; and the packet sizes of each kind of
// request.

#include "OV/Drivers/USBAudioFormat.h"
#include "OV/Drivers/USBDevice.h"
#include "platform/usb/UsbTarget.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace OV::Drivers {

// URB statuses of isochronous requests and packets.
namespace UsbdStatus {
inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kStallPid = 0xC0000004;
inline constexpr uint32_t kBufferOverrun = 0xC000000C;
inline constexpr uint32_t kXactError = 0xC0000011;
inline constexpr uint32_t kBadStartFrame = 0xC0000A00;
inline constexpr uint32_t kTimeout = 0xC0006000;
inline constexpr uint32_t kDeviceGone = 0xC0007000;
inline constexpr uint32_t kCanceled = 0xC0010000;
} // namespace UsbdStatus

uint32_t usbdStatusOf(Platform::UsbStatus status);

// One request of a pool.
struct IsoRequest {
    uint32_t index = 0;
    std::unique_ptr<Platform::UsbIsoTransfer> transfer;
    std::vector<IsoPacket> packets; // as the engine formats them; on completion, the lengths received
    std::span<uint8_t> data;
    uint32_t status = UsbdStatus::kSuccess; // of the last completion
    bool inFlight = false;

    IsoRequestData view() { return {data, packets, transfer ? transfer->startFrame : 0}; }
};

class IsocUSBRequestQueue {
public:
    using Completion = std::function<void(IsoRequest& request)>;

    IsocUSBRequestQueue() = default;
    ~IsocUSBRequestQueue();
    IsocUSBRequestQueue(const IsocUSBRequestQueue&) = delete;
    IsocUSBRequestQueue& operator=(const IsocUSBRequestQueue&) = delete;

    // Every packet has the maximum packet size (input and feedback requests).
    static void formatRequest(std::span<IsoPacket> packets, uint32_t maximumPacketSize);
    // Output without input: per packet the accumulator gains the 16.16 rate (samples per microframe); its integer
    // part is the packet's frame count and is removed. A packet holds at most maximumPacketSize bytes.
    static void formatRequestWithFeedback(std::span<IsoPacket> packets, uint32_t frameBytes, uint32_t rate,
                                          uint32_t& accumulator, uint32_t maximumPacketSize = UINT32_MAX);
    // Output for a completed input request: the input's packet lengths converted to the output channels, their
    // frames spread evenly over the packets (at least one each), the remainder in the last; no more frames than
    // the packets hold at maximumPacketSize bytes each.
    static void formatRequestWithLayout(std::span<IsoPacket> packets, std::span<const IsoPacket> input,
                                        uint32_t outputChannels, uint32_t inputChannels, uint32_t frameBytes,
                                        uint32_t maximumPacketSize = UINT32_MAX);

    // Makes requestCount requests of packetsPerRequest packets on the pipe; false when memory or a transfer cannot
    // be had (nothing kept then). completion is told of each completed request on the target's event thread.
    bool init(Platform::UsbTarget& target, const UsbPipe& pipe, uint32_t requestCount, uint32_t packetsPerRequest,
              Completion completion);
    // New data for packetsPerRequest packets a request (no request may be in flight).
    bool resize(uint32_t packetsPerRequest);
    void free();
    bool isConfigured() const { return !m_requests.empty(); }

    const UsbPipe& pipe() const { return m_pipe; }
    uint32_t maximumPacketSize() const { return m_maximumPacketSize; }
    uint32_t packetsPerRequest() const { return m_packetsPerRequest; }
    uint32_t requestCount() const { return uint32_t(m_requests.size()); }

    // The request at sent count modulo request count; null when it is still in flight.
    IsoRequest* nextRequest();
    // Sends the request for startFrame (or as soon as possible) with a 1 s time-out; counts it sent. False when the
    // transfer cannot be queued (nothing counted).
    bool send(IsoRequest& request, uint32_t startFrame, bool asap);
    // Books a completion: false when nothing was pending. outOfOrder tells whether it was not the oldest request.
    bool complete(IsoRequest& request, bool& outOfOrder);

    uint32_t sent() const { return m_sent.load(); }
    uint32_t completed() const { return m_completed.load(); }
    bool idle() const { return m_sent.load() == m_completed.load(); }
    void clearCounters();

private:
    void onTransferDone(IsoRequest& request);

    Platform::UsbTarget* m_target = nullptr;
    UsbPipe m_pipe;
    uint32_t m_maximumPacketSize = 0;
    uint32_t m_packetsPerRequest = 0;
    std::vector<std::unique_ptr<IsoRequest>> m_requests;
    std::vector<uint8_t> m_data;
    Completion m_completion;
    std::atomic<uint32_t> m_sent{0};
    std::atomic<uint32_t> m_completed{0};
};

} // namespace OV::Drivers
