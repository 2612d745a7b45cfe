#pragma once

// Asynchronous writes on a bulk OUT pipe: each write is queued and sent in order on the pipe's own thread, then
// its completion runs there with the transfer's status. Stopping the pipe cancels what is queued (each completion
// then sees STATUS_CANCELLED) and waits for the write being sent; a stopped pipe refuses new writes.

#include "OV/Drivers/NtStatus.h"
#include "platform/threads/OwnedThread.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace OV::Platform {
class UsbTarget;
}

namespace OV::Drivers {

class PipeWriter {
public:
    using Completion = std::function<void(NTSTATUS status)>;

    PipeWriter() = default;
    ~PipeWriter();
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    // Starts sending to the endpoint of the target (WdfIoTargetStart).
    void start(std::shared_ptr<Platform::UsbTarget> target, uint8_t endpoint);
    // Cancels the queued writes and waits for the one being sent (WdfIoTargetStop, cancelling sent I/O).
    void stop();
    // Queues a write. STATUS_INVALID_DEVICE_STATE when the pipe is not started (the completion then never runs).
    NTSTATUS writeAsync(std::span<const uint8_t> bytes, Completion completion);

private:
    struct Write {
        std::vector<uint8_t> bytes;
        Completion completion;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Write> m_queue;
    std::shared_ptr<Platform::UsbTarget> m_target;
    uint8_t m_endpoint = 0;
    bool m_started = false;
    Platform::OwnedThread m_thread;
};

} // namespace OV::Drivers
