#pragma once

// The latency measurement every device object carries: a one-shot timer that re-arms itself every 0.5 ms from its
// own callback and measures by how much each callback comes late, as the worst lateness per one-second window.
// User mode starts, stops, resets and reads it with four I/O controls (0x80892844-0x80892850).
//
// The counter is CLOCK_MONOTONIC in nanoseconds. A Linux timer fires at its due time rather than on a system tick,
// so the resolution granted at start is the re-arm interval itself (0.5 ms): lateness keeps its meaning, the time
// by which a callback exceeds its interval. Tests inject the counter and the granted resolution.

#include "OV/Drivers/Framework.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace OV::Platform {
class OneShotTimer;
}

namespace OV::Drivers {

namespace LatencyCode {
inline constexpr uint32_t kStart = 0x80892844;
inline constexpr uint32_t kStop = 0x80892848;
inline constexpr uint32_t kQuery = 0x8089284C;
inline constexpr uint32_t kReset = 0x80892850;
} // namespace LatencyCode

// Measurement record (output of 0x8089284C).
struct LatencyRecord {
    static constexpr size_t kVersionOffset = 0;
    static constexpr size_t kRunningOffset = 2;
    static constexpr size_t kOverallMaximumOffset = 4;
    static constexpr size_t kCountOffset = 28;
    static constexpr size_t kHistoryOffset = 32;
    static constexpr size_t kMinimumOutput = 40;
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kMaxEntries = 20;
};

// Where the measurement takes its time and its timer resolution from.
struct LatencyClock {
    std::function<int64_t()> counter; // the performance counter
    int64_t frequency = 1000000000;   // counts per second
    // ExSetTimerResolution: the desired resolution (100 ns units) when set is true, else gives the request back;
    // answers the resolution in force.
    std::function<uint32_t(uint32_t desired, bool set)> setTimerResolution;

    static LatencyClock system();
};

class DPCLatencyCheck {
public:
    static constexpr uint32_t kHistorySize = 64;
    static constexpr int64_t kRearmIntervalHns = 5000; // 0.5 ms, 100-ns units
    static constexpr int64_t kFirstDueHns = 10000;     // 1 ms
    static constexpr uint32_t kRequestedResolution = 10000;
    static constexpr int64_t kLostResolutionUs = 10000; // lateness above which the resolution is asked again
    static constexpr uint32_t kLostResolutionGranted = 20001;

    DPCLatencyCheck();
    ~DPCLatencyCheck();
    DPCLatencyCheck(const DPCLatencyCheck&) = delete;
    DPCLatencyCheck& operator=(const DPCLatencyCheck&) = delete;

    // Creates the timer (FrameworkCall::TimerCreate can make it fail).
    NTSTATUS init(FrameworkDevice& device);
    // Back to construction: stopped, history and maxima cleared, the resolution request given back.
    void reset();
    // Clears the running flag and stops the timer, waiting for a running callback.
    void stop();
    // False for a code it does not serve (the request is then the caller's to complete).
    bool ioDeviceControl(const RequestPtr& request, size_t outputLength, uint32_t code);

    // Tests: the counter and resolution to use, and one timer callback run by hand.
    void setClock(LatencyClock clock);
    void onTimer();
    bool isRunning() const;

private:
    void start();
    void stopMeasurement();
    void query(const RequestPtr& request, size_t outputLength);
    void giveBackResolution();

    LatencyClock m_clock;
    std::unique_ptr<Platform::OneShotTimer> m_timer;
    mutable std::mutex m_recordLock; // the record against the I/O controls
    bool m_running = false;
    bool m_resolutionHeld = false;
    int64_t m_windowStart = 0;
    int64_t m_lastTick = 0;
    int64_t m_windowMaximum = 0;
    int64_t m_overallMaximum = 0;
    std::array<int64_t, kHistorySize> m_history{};
    uint32_t m_resolutionNs = 0;
    uint32_t m_windowCount = 0;
};

} // namespace OV::Drivers
