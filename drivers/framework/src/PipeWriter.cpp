/*
 * Sends bulk writes to one USB endpoint from a thread of its own, so that writeAsync just queues
 * and returns. An accepted write gets its completion called once: on the writer thread with the
 * USB result, or on the thread calling stop with kCancelled. m_mutex guards the queue, the target
 * and m_started, and no completion runs under it.
 */
#include "OV/Drivers/PipeWriter.h"

#include "OV/Drivers/USBDevice.h"

namespace OV::Drivers {

namespace {

constexpr int kWriteTimeoutMs = 1000;

} // namespace

PipeWriter::~PipeWriter() {
    stop();
}

void PipeWriter::start(std::shared_ptr<Platform::UsbTarget> target, uint8_t endpoint) {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_target = std::move(target);
        m_endpoint = endpoint;
        m_started = m_target != nullptr;
        if (!m_started) {
            return;
        }
    }
    m_thread.start("ovpipewrite", [this] { run(); });
}

// Clears m_started and takes the queue in one hold of the lock, so a later writeAsync is refused
// instead of left waiting. The join lets a write in progress finish first; m_target goes last
// because run() still uses it.
void PipeWriter::stop() {
    std::deque<Write> cancelled;
    {
        std::lock_guard lock(m_mutex);
        m_started = false;
        cancelled.swap(m_queue);
    }
    m_changed.notify_all();
    m_thread.join();
    for (Write& write : cancelled) {
        write.completion(NtStatus::kCancelled);
    }
    std::lock_guard lock(m_mutex);
    m_target.reset();
}

NTSTATUS PipeWriter::writeAsync(std::span<const uint8_t> bytes, Completion completion) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_started) {
            return NtStatus::kInvalidDeviceState;
        }
        // The bytes are copied, so the caller may reuse its buffer at once.
        m_queue.push_back({std::vector<uint8_t>(bytes.begin(), bytes.end()), std::move(completion)});
    }
    m_changed.notify_one();
    return NtStatus::kSuccess;
}

void PipeWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_started || !m_queue.empty(); });
        if (!m_started) {
            return;
        }
        Write write = std::move(m_queue.front());
        m_queue.pop_front();
        const std::shared_ptr<Platform::UsbTarget> target = m_target;
        const uint8_t endpoint = m_endpoint;
        // Released for the transfer so that callers can go on queuing; the local shared_ptr keeps
        // the target alive meanwhile.
        lock.unlock();
        const NTSTATUS status = ntStatusFromUsb(target->bulkWrite(endpoint, write.bytes, kWriteTimeoutMs));
        write.completion(status);
        lock.lock();
    }
}

} // namespace OV::Drivers
