#pragma once

// A tick source for the event-timer manager's tests: no timer behind it, only a record of how the manager drives it
// (starts, stops, resumes with the time of their first tick, and the loop wakes that other threads asked for).

#include "OV/UIA/EventTimerManager.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace OV::TestSupport {

class RecordingTickSource : public UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t periodMs) override {
        if (!isRunning) {
            ++starts;
            period = periodMs;
            isRunning = true;
        }
    }
    void stop() override {
        if (isRunning) {
            ++stops;
            isRunning = false;
        }
    }
    bool running() const override { return isRunning; }
    void resume(int32_t periodMs, int64_t firstTick) override {
        period = periodMs;
        resumedAt.push_back(firstTick);
        isRunning = true;
    }
    void wakeLoop() override { ++loopWakes; }

    int starts = 0;
    int stops = 0;
    int32_t period = 0;
    bool isRunning = false;
    std::vector<int64_t> resumedAt; // the first tick of each resume, on the manager's clock
    std::atomic<int> loopWakes{0};
};

} // namespace OV::TestSupport
