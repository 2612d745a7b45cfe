#pragma once

// The asking side of a driver control interface: each request gets an id, its caller waits on its own thread's
// event for the answer, a time-out or an abort, and a request that did not finish is cancelled at the driver. An
// answer whose id is no longer waited for (cancelled, timed out) is dropped.

#include "platform/pipes/PipeSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <unordered_map>

namespace OV::Platform {

class DriverRequestTable {
public:
    // Hands the request with its id to the driver; false when it cannot be sent (the device is gone).
    using Send = std::function<bool(uint32_t id)>;
    using Cancel = std::function<void(uint32_t id)>;

    // Sends and waits. The answer's output is copied into output (cut to its size; an answer longer than output
    // answers DeviceStatus::kInsufficientBuffer). Answers the driver's status, kWaitTimeout, kCancelled (abort set)
    // or kDeviceNotConnected.
    uint32_t call(const Send& send, const Cancel& cancel, std::span<uint8_t> output, uint32_t& returned, int timeoutMs,
                  const StopEvent* abort);

    // The driver's answer to the request id.
    void complete(uint32_t id, uint32_t status, std::span<const uint8_t> output);

    // The device left: every waiting request and every later one answers kDeviceNotConnected.
    void markGone();
    bool isGone() const { return m_gone.load(); }

    size_t waitingCount() const;

private:
    struct Waiting {
        std::span<uint8_t> output;
        uint32_t returned = 0;
        uint32_t status = 0;
        bool done = false;
        StopEvent* event = nullptr;
    };

    static std::atomic<uint32_t> s_nextId;

    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, Waiting*> m_waiting;
    std::atomic<bool> m_gone{false};
};

} // namespace OV::Platform
