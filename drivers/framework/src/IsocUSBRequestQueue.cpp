/*
 * Runs a ring of isochronous USB transfers over one data buffer. init() builds the requests, and
 * resize() gives each a transfer and its own slice of m_data. A slot from nextRequest() has its
 * packets laid out by one of the format functions and goes out through send(). When the transfer
 * ends, onTransferDone() copies the results into the request and calls the completion; complete()
 * then frees the slot. m_sent and m_completed, taken modulo the number of requests, name the next
 * slot to send and the next one expected to finish.
 */
#include "OV/Drivers/IsocUSBRequestQueue.h"

#include "OV/Drivers/Pool.h"

#include <algorithm>

namespace OV::Drivers {

using Platform::UsbStatus;

namespace {

constexpr int kRequestTimeoutMs = 1000;

// The bytes of one packet an endpoint moves: the size field and, at high speed, the additional transactions.
uint32_t packetBytesOf(const UsbPipe& pipe) {
    // Bits 0 to 10 hold the size, bits 11 and 12 the extra transactions: 0x1400 gives 1024 * (1 +
    // 2) = 3072 bytes.
    return uint32_t(pipe.maximumPacketSize & 0x7FF) * (1 + ((pipe.maximumPacketSize >> 11) & 3));
}

} // namespace

uint32_t usbdStatusOf(UsbStatus status) {
    switch (status) {
    case UsbStatus::Success:
        return UsbdStatus::kSuccess;
    case UsbStatus::BadStartFrame:
        return UsbdStatus::kBadStartFrame;
    case UsbStatus::Cancelled:
        return UsbdStatus::kCanceled;
    case UsbStatus::NotConnected:
        return UsbdStatus::kDeviceGone;
    case UsbStatus::Stall:
        return UsbdStatus::kStallPid;
    case UsbStatus::Overflow:
        return UsbdStatus::kBufferOverrun;
    case UsbStatus::Timeout:
        return UsbdStatus::kTimeout;
    // These have no counterpart of their own and share the general transfer error below.
    case UsbStatus::InvalidParameter:
    case UsbStatus::NoMemory:
    case UsbStatus::Failed:
        break;
    }
    return UsbdStatus::kXactError;
}

void IsocUSBRequestQueue::formatRequest(std::span<IsoPacket> packets, uint32_t maximumPacketSize) {
    uint32_t offset = 0;
    for (IsoPacket& packet : packets) {
        packet = {offset, maximumPacketSize, 0xFFFFFFFF};
        offset += maximumPacketSize;
    }
}

// The rate is in 16.16 fixed point, frames per packet. The caller keeps the accumulator between
// requests, so the fraction carries over: at 0x58000 (5.5 frames) the packets alternate between 5
// and 6 frames.
void IsocUSBRequestQueue::formatRequestWithFeedback(std::span<IsoPacket> packets, uint32_t frameBytes, uint32_t rate,
                                                    uint32_t& accumulator, uint32_t maximumPacketSize) {
    const uint32_t fit = frameBytes == 0 ? 0 : maximumPacketSize / frameBytes;
    uint32_t offset = 0;
    for (IsoPacket& packet : packets) {
        accumulator += rate;
        // A rate the device made up never asks for more than a packet holds.
        const uint32_t frames = std::min(accumulator >> 16, fit);
        // Only the fraction is kept: whole frames cut off by the limit are not made up in later
        // packets.
        accumulator &= 0xFFFF;
        packet = {offset, frames * frameBytes, 0xFFFFFFFF};
        offset += packet.length;
    }
}

// Spreads the amount of data described by the input packets evenly over the output packets, so
// that output follows the pace of input.
void IsocUSBRequestQueue::formatRequestWithLayout(std::span<IsoPacket> packets, std::span<const IsoPacket> input,
                                                  uint32_t outputChannels, uint32_t inputChannels, uint32_t frameBytes,
                                                  uint32_t maximumPacketSize) {
    if (packets.empty() || frameBytes == 0) {
        return;
    }
    uint64_t total = 0;
    for (size_t i = 0; i < packets.size() && i < input.size(); ++i) {
        uint64_t length = input[i].length;
        if (outputChannels != inputChannels && outputChannels != 0 && inputChannels != 0) {
            // Scales by channel count, dividing first: 96 input bytes at 2 channels become 4 * 48
            // = 192 bytes at 4 channels.
            length = uint64_t(outputChannels) * (length / inputChannels);
        }
        total += length;
    }
    const uint64_t fit = maximumPacketSize / frameBytes;
    const uint64_t frames = std::min<uint64_t>(total / frameBytes, fit * packets.size());
    // Average frames per packet in 16.16. For 133 frames in 3 packets, the first two get 44 each
    // and the last takes the remaining 45.
    const uint64_t step = (frames << 16) / packets.size();
    uint64_t accumulator = 0;
    uint64_t assigned = 0;
    uint32_t offset = 0;
    for (size_t i = 0; i < packets.size(); ++i) {
        uint64_t count = 0;
        if (i + 1 < packets.size()) {
            accumulator += step;
            count = std::min<uint64_t>(std::max<uint64_t>(accumulator >> 16, 1), fit);
            accumulator &= 0xFFFF;
        } else {
            // The last packet takes what rounding left over, or nothing if the minimum of one
            // frame per earlier packet already used up the total.
            count = std::min<uint64_t>(frames > assigned ? frames - assigned : 0, fit);
        }
        assigned += count;
        packets[i] = {offset, uint32_t(count * frameBytes), 0xFFFFFFFF};
        offset += packets[i].length;
    }
}

IsocUSBRequestQueue::~IsocUSBRequestQueue() {
    free();
}

bool IsocUSBRequestQueue::init(Platform::UsbTarget& target, const UsbPipe& pipe, uint32_t requestCount,
                               uint32_t packetsPerRequest, Completion completion) {
    free();
    m_target = &target;
    m_pipe = pipe;
    m_maximumPacketSize = packetBytesOf(pipe);
    m_completion = std::move(completion);
    for (uint32_t i = 0; i < requestCount; ++i) {
        auto request = std::make_unique<IsoRequest>();
        request->index = i;
        m_requests.push_back(std::move(request));
    }
    if (!resize(packetsPerRequest)) {
        free();
        return false;
    }
    return true;
}

// Replaces the transfers and the memory they work on, so it is meant for a queue with no request
// in flight.
bool IsocUSBRequestQueue::resize(uint32_t packetsPerRequest) {
    if (m_target == nullptr || packetsPerRequest == 0) {
        return false;
    }
    if (packetsPerRequest == m_packetsPerRequest && !m_data.empty()) {
        return true;
    }
    const uint64_t bytes = uint64_t(m_maximumPacketSize) * packetsPerRequest * m_requests.size();
    // The data comes from the driver pool, as the transfers' memory would.
    void* probe = poolAllocate(size_t(std::max<uint64_t>(bytes, 1)));
    if (probe == nullptr) {
        return false;
    }
    // The block only tests whether the pool could supply this much; the data itself lives in
    // m_data. A failure therefore returns before the old buffers are touched.
    poolFree(probe);
    m_data.assign(size_t(bytes), 0);
    m_packetsPerRequest = packetsPerRequest;
    const size_t perRequest = size_t(m_maximumPacketSize) * packetsPerRequest;
    for (const auto& request : m_requests) {
        request->transfer = m_target->allocateIsoTransfer(m_pipe.endpointAddress, packetsPerRequest);
        if (!request->transfer) {
            return false;
        }
        IsoRequest* raw = request.get();
        request->transfer->completion = [this, raw](Platform::UsbIsoTransfer&) { onTransferDone(*raw); };
        request->packets.assign(packetsPerRequest, IsoPacket{});
        // The assign above may have moved the buffer, so each slice is taken anew.
        request->data = std::span<uint8_t>(m_data).subspan(request->index * perRequest, perRequest);
        request->inFlight = false;
    }
    return true;
}

void IsocUSBRequestQueue::free() {
    m_requests.clear();
    m_data.clear();
    m_data.shrink_to_fit();
    m_packetsPerRequest = 0;
    clearCounters();
}

IsoRequest* IsocUSBRequestQueue::nextRequest() {
    if (m_requests.empty()) {
        return nullptr;
    }
    IsoRequest& request = *m_requests[m_sent.load() % m_requests.size()];
    // A slot still in flight means the whole ring is busy: slots are reused strictly in turn,
    // without looking for another free one.
    return request.inFlight ? nullptr : &request;
}

bool IsocUSBRequestQueue::send(IsoRequest& request, uint32_t startFrame, bool asap) {
    Platform::UsbIsoTransfer& transfer = *request.transfer;
    transfer.data = request.data;
    transfer.packetCount = uint32_t(request.packets.size());
    for (size_t i = 0; i < request.packets.size(); ++i) {
        transfer.packets()[i].length = request.packets[i].length;
    }
    transfer.startFrame = startFrame;
    transfer.asap = asap;
    transfer.timeoutMs = kRequestTimeoutMs;
    // Marked and counted before the submit, because the completion may run before that call
    // returns, and complete() would then find nothing outstanding. A failed submit takes both
    // back.
    request.inFlight = true;
    m_sent.fetch_add(1);
    if (!m_target->submitIsoTransfer(transfer)) {
        request.inFlight = false;
        m_sent.fetch_sub(1);
        return false;
    }
    return true;
}

void IsocUSBRequestQueue::onTransferDone(IsoRequest& request) {
    Platform::UsbIsoTransfer& transfer = *request.transfer;
    request.status = usbdStatusOf(transfer.status);
    for (size_t i = 0; i < request.packets.size() && i < transfer.packetCount; ++i) {
        const Platform::UsbIsoPacket& done = transfer.packets()[i];
        // The requested length is overwritten by the bytes moved, so a request needs formatting
        // again before its next send.
        request.packets[i].length = std::min(done.actualLength, done.length);
        request.packets[i].status = usbdStatusOf(done.status);
    }
    if (m_completion) {
        m_completion(request);
    }
}

bool IsocUSBRequestQueue::complete(IsoRequest& request, bool& outOfOrder) {
    const uint32_t completed = m_completed.load();
    // Nothing is outstanding, for example after clearCounters(): the request and outOfOrder stay
    // untouched.
    if (m_sent.load() == completed) {
        return false;
    }
    // With 4 requests and 5 completed, slot 1 is due; if slot 2 arrives instead it is reported,
    // yet still counted.
    outOfOrder = request.index != completed % m_requests.size();
    request.inFlight = false;
    m_completed.fetch_add(1);
    return true;
}

void IsocUSBRequestQueue::clearCounters() {
    m_sent.store(0);
    m_completed.store(0);
}

} // namespace OV::Drivers
