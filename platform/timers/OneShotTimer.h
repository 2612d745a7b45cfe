#pragma once

// A one-shot timer on its own thread (timerfd): start() arms it for a relative due time, also from its own
// callback; callbacks never overlap; stop() disarms it and waits for a callback that runs. The thread is made at
// the first start and asks for real-time scheduling when told to (skipped without the right).

#include "OV/GP/Expected.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace OV::Platform {

class OneShotTimer {
public:
    OneShotTimer(std::string threadName, std::function<void()> callback, bool realTime);
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // Arms the timer dueNs from now (at least 1 ns). Fails when the timer cannot be made (the first start makes it).
    GP::Status start(uint64_t dueNs);
    // Disarms the timer and waits for a running callback. Not from the callback.
    void stop();
    // The thread runs with real-time scheduling.
    bool isRealTime() const { return m_realTime.load(); }

private:
    GP::Status open();
    void run();

    const std::string m_threadName;
    const std::function<void()> m_callback;
    const bool m_wantRealTime;
    std::mutex m_openLock;
    int m_timerFd = -1;
    int m_quitFd = -1;
    std::mutex m_callbackLock; // held while the callback runs
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_realTime{false};
    OwnedThread m_thread;
};

} // namespace OV::Platform
