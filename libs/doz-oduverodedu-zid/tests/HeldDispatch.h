#pragma once

// A dispatch held on the receive thread until the test lets it go, for the tests that an owner's call which sets a
// receiver aside (a proxy's callback, a subscription's callables) does not return while the receiver still runs.

#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace OV::QHL2::Testing {

class HeldDispatch {
public:
    // Inside the dispatch: tells the test it began and waits until the test releases it.
    void holdUntilReleased() {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
    }
    // At the dispatch's end: notes whether the owner had already gone on (and would now free what it uses).
    void leave() {
        std::lock_guard lock(m_mutex);
        m_ownerWentOnWhileRunning = ownerWentOn.load();
        m_left = true;
        m_changed.notify_all();
    }
    bool waitUntilEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_entered; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool left() {
        std::lock_guard lock(m_mutex);
        return m_left;
    }
    bool ownerWentOnWhileRunning() {
        std::lock_guard lock(m_mutex);
        return m_ownerWentOnWhileRunning;
    }
    std::atomic<bool> ownerWentOn{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
    bool m_left = false;
    bool m_ownerWentOnWhileRunning = false;
};

// Runs the owner's call on a thread of its own while the dispatch is held: the call must not have returned before the
// dispatch ends. An owner that does not wait gets time to go on; one that waits stays blocked until the release.
inline void expectTheOwnerWaitsForTheDispatch(HeldDispatch& held, const std::function<void()>& call) {
    std::thread owner([&] {
        call();
        held.ownerWentOn = true;
    });
    IPCTesting::waitUntil([&] { return held.ownerWentOn.load(); }, std::chrono::milliseconds(300));
    held.release();
    owner.join();
    EXPECT_TRUE(held.left());
    EXPECT_FALSE(held.ownerWentOnWhileRunning());
}

} // namespace OV::QHL2::Testing
