#include "OV/Drivers/DPCLatencyCheck.h"

#include "OV/Drivers/DebugPrint.h"
#include "platform/devices/LittleEndian.h"
#include "platform/sysinfo/SystemProbe.h"
#include "platform/timers/OneShotTimer.h"

#include <algorithm>
#include <cstring>

namespace OV::Drivers {

namespace {

constexpr int64_t kNsPerHns = 100;

} // namespace

LatencyClock LatencyClock::system() {
    LatencyClock clock;
    clock.counter = [] { return int64_t(Platform::SysInfo::monotonicNanoseconds()); };
    clock.frequency = 1000000000;
    // The timer fires at its due time: the granted resolution is the re-arm interval, whatever is asked.
    clock.setTimerResolution = [](uint32_t, bool) { return uint32_t(DPCLatencyCheck::kRearmIntervalHns); };
    return clock;
}

DPCLatencyCheck::DPCLatencyCheck() : m_clock(LatencyClock::system()) {}

DPCLatencyCheck::~DPCLatencyCheck() {
    stop();
    giveBackResolution();
}

NTSTATUS DPCLatencyCheck::init(FrameworkDevice& device) {
    const NTSTATUS status = device.init().injected(FrameworkCall::TimerCreate);
    if (!ntSuccess(status)) {
        driverPrint("DPCLatencyCheck::init: WdfTimerCreate() failed with status status %X (%s)!\n", status,
                    statusName(status));
        return status;
    }
    m_timer = std::make_unique<Platform::OneShotTimer>(
        "ovdpclatency", [this] { onTimer(); }, true);
    return NtStatus::kSuccess;
}

void DPCLatencyCheck::setClock(LatencyClock clock) {
    std::lock_guard lock(m_recordLock);
    m_clock = std::move(clock);
}

bool DPCLatencyCheck::isRunning() const {
    std::lock_guard lock(m_recordLock);
    return m_running;
}

void DPCLatencyCheck::reset() {
    stop();
    giveBackResolution();
    std::lock_guard lock(m_recordLock);
    m_windowStart = 0;
    m_lastTick = 0;
    m_windowMaximum = 0;
    m_overallMaximum = 0;
    m_history.fill(0);
    m_resolutionNs = 0;
    m_windowCount = 0;
}

void DPCLatencyCheck::stop() {
    {
        std::lock_guard lock(m_recordLock);
        m_running = false;
    }
    if (m_timer) {
        m_timer->stop();
    }
}

void DPCLatencyCheck::giveBackResolution() {
    std::lock_guard lock(m_recordLock);
    if (m_resolutionHeld && m_clock.setTimerResolution) {
        m_clock.setTimerResolution(0, false);
    }
    m_resolutionHeld = false;
}

void DPCLatencyCheck::start() {
    {
        std::lock_guard lock(m_recordLock);
        m_lastTick = 0;
        const uint32_t granted = m_clock.setTimerResolution(kRequestedResolution, true);
        m_resolutionHeld = true;
        m_running = true;
        m_resolutionNs = uint32_t(int64_t(granted) * kNsPerHns);
    }
    if (m_timer) {
        if (const GP::Status started = m_timer->start(uint64_t(kFirstDueHns * kNsPerHns)); !started) {
            driverPrint("DPCLatencyCheck::start: %s\n", started.error().message().c_str());
        }
    }
}

void DPCLatencyCheck::stopMeasurement() {
    {
        std::lock_guard lock(m_recordLock);
        m_lastTick = 0;
        m_running = false;
    }
    if (m_timer) {
        m_timer->stop();
    }
    giveBackResolution();
}

void DPCLatencyCheck::onTimer() {
    {
        std::lock_guard lock(m_recordLock);
        if (!m_running) {
            return;
        }
        const int64_t now = m_clock.counter();
        if (m_windowStart == 0) {
            m_windowStart = now;
        }
        if (m_lastTick != 0) {
            // In 128 bits: an interval of some seconds times 10^9 does not fit 64.
            const __int128 elapsedNs = __int128(now - m_lastTick) * 1000000000 / m_clock.frequency;
            int64_t lateness = int64_t((elapsedNs - m_resolutionNs) / 1000);
            if (lateness > kLostResolutionUs &&
                m_clock.setTimerResolution(kRequestedResolution, true) >= kLostResolutionGranted) {
                lateness = 0; // the lateness came from a lost resolution, not from a late callback
            }
            m_windowMaximum = std::max(m_windowMaximum, lateness);
            if (now - m_windowStart > m_clock.frequency) {
                m_overallMaximum = std::max(m_overallMaximum, m_windowMaximum);
                m_history[m_windowCount] = m_windowMaximum;
                m_windowStart = 0;
                m_windowMaximum = 0;
                m_windowCount = (m_windowCount + 1) % kHistorySize;
            }
        }
        m_lastTick = now;
    }
    if (m_timer) {
        // The timer was made by the first start; re-arming it cannot fail.
        static_cast<void>(m_timer->start(uint64_t(kRearmIntervalHns * kNsPerHns)));
    }
}

void DPCLatencyCheck::query(const RequestPtr& request, size_t outputLength) {
    std::span<uint8_t> output;
    const NTSTATUS status = request->retrieveOutputBuffer(LatencyRecord::kMinimumOutput, output);
    if (!ntSuccess(status)) {
        request->complete(status);
        return;
    }
    std::fill_n(output.begin(), LatencyRecord::kMinimumOutput, uint8_t(0));
    std::lock_guard lock(m_recordLock);
    Platform::storeLE16(&output[LatencyRecord::kVersionOffset], LatencyRecord::kVersion);
    output[LatencyRecord::kRunningOffset] = m_running ? 1 : 0;
    Platform::storeLE64(&output[LatencyRecord::kOverallMaximumOffset], uint64_t(m_overallMaximum));
    if (!m_running) {
        request->completeWithInformation(NtStatus::kSuccess, LatencyRecord::kMinimumOutput);
        return;
    }
    const uint32_t count = uint32_t(std::min<size_t>(outputLength / 8 - 4, LatencyRecord::kMaxEntries));
    Platform::storeLE32(&output[LatencyRecord::kCountOffset], count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t slot = (m_windowCount + kHistorySize - count + i) % kHistorySize;
        Platform::storeLE64(&output[LatencyRecord::kHistoryOffset + 8 * i], uint64_t(m_history[slot]));
    }
    request->completeWithInformation(NtStatus::kSuccess, LatencyRecord::kHistoryOffset + 8 * size_t(count));
}

bool DPCLatencyCheck::ioDeviceControl(const RequestPtr& request, size_t outputLength, uint32_t code) {
    switch (code) {
    case LatencyCode::kStart:
        start();
        request->complete(NtStatus::kSuccess);
        return true;
    case LatencyCode::kStop:
        stopMeasurement();
        request->complete(NtStatus::kSuccess);
        return true;
    case LatencyCode::kQuery:
        query(request, outputLength);
        return true;
    case LatencyCode::kReset: {
        std::lock_guard lock(m_recordLock);
        m_overallMaximum = 0;
        request->complete(NtStatus::kSuccess);
        return true;
    }
    default:
        return false;
    }
}

} // namespace OV::Drivers
