#include "platform/devices/DriverRequestTable.h"

#include "platform/devices/DeviceStatus.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>

namespace OV::Platform {

namespace {

// Each thread waits for one request at a time, so one event per thread serves every table.
StopEvent& threadEvent() {
    thread_local StopEvent event;
    return event;
}

int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Waits for the event or the abort event: 1 event, 2 abort, 0 time-out.
int waitFor(const StopEvent& event, const StopEvent* abort, int timeoutMs) {
    const int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    for (;;) {
        pollfd fds[2] = {{event.fd(), POLLIN, 0}, {abort != nullptr ? abort->fd() : -1, POLLIN, 0}};
        int wait = -1;
        if (deadline >= 0) {
            wait = int(std::max<int64_t>(0, deadline - nowMs()));
        }
        const int ready = ::poll(fds, 2, wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return 0;
        }
        if (fds[0].revents != 0) {
            return 1;
        }
        return 2;
    }
}

} // namespace

std::atomic<uint32_t> DriverRequestTable::s_nextId{1};

uint32_t DriverRequestTable::call(const Send& send, const Cancel& cancel, std::span<uint8_t> output, uint32_t& returned,
                                  int timeoutMs, const StopEvent* abort) {
    returned = 0;
    if (m_gone.load()) {
        return DeviceStatus::kDeviceNotConnected;
    }
    StopEvent& event = threadEvent();
    event.reset();
    Waiting waiting;
    waiting.output = output;
    waiting.event = &event;
    uint32_t id = s_nextId.fetch_add(1);
    if (id == 0) {
        id = s_nextId.fetch_add(1);
    }
    {
        std::lock_guard lock(m_mutex);
        m_waiting.emplace(id, &waiting);
    }
    if (!send(id)) {
        std::lock_guard lock(m_mutex);
        m_waiting.erase(id);
        return waiting.done ? waiting.status : DeviceStatus::kDeviceNotConnected;
    }
    const int woke = waitFor(event, abort, timeoutMs);
    bool cancelIt = false;
    {
        std::lock_guard lock(m_mutex);
        if (!waiting.done) {
            m_waiting.erase(id);
            waiting.status = woke == 2 ? DeviceStatus::kCancelled : DeviceStatus::kWaitTimeout;
            cancelIt = true;
        }
    }
    if (cancelIt) {
        cancel(id);
    }
    returned = waiting.returned;
    return waiting.status;
}

void DriverRequestTable::complete(uint32_t id, uint32_t status, std::span<const uint8_t> output) {
    std::lock_guard lock(m_mutex);
    const auto found = m_waiting.find(id);
    if (found == m_waiting.end()) {
        return; // nobody waits for it any more
    }
    Waiting& waiting = *found->second;
    const size_t copied = std::min(output.size(), waiting.output.size());
    if (copied > 0) {
        std::memcpy(waiting.output.data(), output.data(), copied);
    }
    waiting.returned = uint32_t(copied);
    waiting.status = output.size() > waiting.output.size() && status == 0 ? DeviceStatus::kInsufficientBuffer : status;
    waiting.done = true;
    waiting.event->set();
    m_waiting.erase(found);
}

void DriverRequestTable::markGone() {
    std::lock_guard lock(m_mutex);
    m_gone.store(true);
    for (auto& [id, waiting] : m_waiting) {
        waiting->status = DeviceStatus::kDeviceNotConnected;
        waiting->returned = 0;
        waiting->done = true;
        waiting->event->set();
    }
    m_waiting.clear();
}

size_t DriverRequestTable::waitingCount() const {
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

} // namespace OV::Platform
