#include "OV/TestSupport/InterfacesTestSupport.h"

#include "OV/QHL2/ControllerUpdateThread.h"
#include "OV/QHL2/Models/Spindra.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;
using namespace std::chrono_literals;

namespace {

// Update threads that reached onThreadStart and have not ended: each counts itself out as it ends.
std::atomic<int> liveUpdateThreads{0};

void countThisThreadUntilItEnds() {
    struct CountedOut {
        ~CountedOut() { liveUpdateThreads.fetch_sub(1); }
    };
    liveUpdateThreads.fetch_add(1);
    thread_local CountedOut countedOut;
}

// Writes down what the thread does; handleRequest can be held to let requests pile up during a cycle.
class RecordingUpdateThread : public ControllerUpdateThread {
public:
    ~RecordingUpdateThread() override { setRunning(false); }

    std::vector<uint32_t> masks() const {
        std::lock_guard lock(m_mutex);
        return m_masks;
    }
    int cycles() const {
        std::lock_guard lock(m_mutex);
        return m_cycles;
    }
    int starts() const {
        std::lock_guard lock(m_mutex);
        return m_starts;
    }
    std::string threadName() const {
        std::lock_guard lock(m_mutex);
        return m_threadName;
    }
    bool waitForCycles(int count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_cycles >= count; });
    }
    bool waitUntilHeld() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_inHeldRequest; });
    }
    void hold(bool held) {
        std::lock_guard lock(m_mutex);
        m_hold = held;
        m_changed.notify_all();
    }
    void stopFromHandler() { m_stopFromHandler = true; }
    bool stopOnThreadFailed() const { return m_stopOnThreadFailed; }
    void delay(uint32_t milliseconds) { delayNextCycle(milliseconds); }

protected:
    void onThreadStart() override {
        countThisThreadUntilItEnds();
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::lock_guard lock(m_mutex);
        ++m_starts;
        m_threadName = name;
    }
    void handleRequest(uint32_t mask) override {
        if (m_stopFromHandler) {
            try {
                setRunning(false);
            } catch (const std::system_error& error) {
                m_stopOnThreadFailed = error.code() == std::errc::resource_deadlock_would_occur;
            }
        }
        std::unique_lock lock(m_mutex);
        m_masks.push_back(mask);
        m_inHeldRequest = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold; });
        m_inHeldRequest = false;
    }
    void update() override {
        std::lock_guard lock(m_mutex);
        ++m_cycles;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_masks;
    int m_cycles = 0;
    int m_starts = 0;
    std::string m_threadName;
    bool m_hold = false;
    bool m_inHeldRequest = false;
    std::atomic<bool> m_stopFromHandler{false};
    std::atomic<bool> m_stopOnThreadFailed{false};
};

using Masks = std::vector<uint32_t>;

} // namespace

TEST(ControllerUpdateThread, FirstWakeServesTheStartRequestsThenCollectsBits) {
    RecordingUpdateThread thread;
    thread.setRunning(true);
    thread.setRunning(true); // already running: nothing changes
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(1));
    EXPECT_EQ(thread.masks(), Masks{1});
    EXPECT_EQ(thread.starts(), 1);
    EXPECT_EQ(thread.threadName(), "ControllerUpdat") << "the name cut to what the system keeps";

    thread.requestUpdate(1);
    thread.requestUpdate(2);
    thread.requestUpdate(4);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(2));
    thread.requestUpdate(0);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(3));
    EXPECT_EQ(thread.masks(), (Masks{1, 7, 0xFFFFFFFF}));

    thread.wake(); // nothing pending: no signal, no cycle
    thread.requestLEDRefresh();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(thread.cycles(), 3) << "requests alone do not wake the thread";
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(4));
    EXPECT_EQ(thread.masks().size(), 3u) << "a refresh without request bits calls no handleRequest";
}

TEST(ControllerUpdateThread, RequestsDuringACycleMakeOneMoreCycle) {
    RecordingUpdateThread thread;
    thread.setRunning(true);
    thread.hold(true);
    thread.wake();
    ASSERT_TRUE(thread.waitUntilHeld());
    for (uint32_t bit : {8u, 16u, 32u}) {
        thread.requestUpdate(bit);
        thread.wake();
    }
    thread.hold(false);
    ASSERT_TRUE(thread.waitForCycles(2));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(thread.cycles(), 2);
    EXPECT_EQ(thread.masks(), (Masks{1, 56}));
}

// What a cycle uses may be swapped only between cycles: holdCycles waits for the running cycle to end, and no cycle
// begins while it is held. Both are checks that something does not happen, so there is no event to wait for: the
// pauses give a faulty thread the time to show itself, and a sound one passes however long they last.
TEST(ControllerUpdateThread, HoldingTheCyclesWaitsForTheRunningOneAndKeepsTheNextBack) {
    RecordingUpdateThread thread;
    thread.setRunning(true);
    thread.hold(true);
    thread.wake();
    ASSERT_TRUE(thread.waitUntilHeld());
    std::atomic<bool> holding{false};
    std::thread swapper([&] {
        const auto cycles = thread.holdCycles();
        holding = true;
        thread.requestUpdate(2);
        thread.wake();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(thread.cycles(), 1) << "no cycle while held";
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(holding.load()) << "the running cycle ends first";
    thread.hold(false);
    swapper.join();
    EXPECT_TRUE(holding.load());
    ASSERT_TRUE(thread.waitForCycles(2));
    EXPECT_EQ(thread.masks(), (Masks{1, 2}));
}

// A wake every 50 us woke a sleeping thread each time; the wakes that come while the thread gathers after a cycle
// are served together, and every request is still served.
TEST(ControllerUpdateThread, ABurstOfWakesIsServedInFewCycles) {
    RecordingUpdateThread thread;
    thread.setRunning(true);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(1));

    constexpr int kWakes = 400;
    for (int i = 0; i < kWakes; ++i) {
        thread.requestUpdate(1u << (i % 31));
        thread.wake();
        std::this_thread::sleep_for(50us);
    }
    thread.requestUpdate(0x80000000u);
    thread.wake();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    uint32_t served = 0;
    while (served != 0xFFFFFFFFu && std::chrono::steady_clock::now() < deadline) {
        served = 0;
        for (uint32_t mask : thread.masks())
            served |= mask;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(served, 0xFFFFFFFFu) << "every requested bit reached handleRequest";
    EXPECT_LT(thread.cycles(), kWakes / 4) << "wakes in a burst share cycles";
}

TEST(ControllerUpdateThread, StartsAndStopsCleanly) {
    RecordingUpdateThread thread;
    thread.setRunning(false); // stopped: nothing happens
    EXPECT_FALSE(thread.isRunning());
    thread.setRunning(true);
    EXPECT_TRUE(thread.isRunning());
    thread.setRunning(false);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.cycles(), 0) << "stopping is no cycle";

    // A stopped thread starts again with the start requests pending.
    thread.setRunning(true);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(1));
    EXPECT_EQ(thread.masks(), Masks{1});

    // The thread cannot join itself.
    thread.stopFromHandler();
    thread.requestUpdate(2);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(2));
    EXPECT_TRUE(thread.stopOnThreadFailed());
    EXPECT_TRUE(thread.isRunning());
}

TEST(ControllerUpdateThread, AStartBesideAStopLeavesNoThreadTheObjectDoesNotKnow) {
    // A focus change starts the thread while an unplug stops it: whichever comes second wins, and a thread runs
    // exactly when the object says it runs, so that the last stop (or the destructor) joins it.
    RecordingUpdateThread thread;
    for (int round = 0; round < 300; ++round) {
        std::latch bothReady(2);
        std::thread starter([&] {
            bothReady.arrive_and_wait();
            thread.setRunning(true);
        });
        std::thread stopper([&] {
            bothReady.arrive_and_wait();
            thread.setRunning(false);
        });
        starter.join();
        stopper.join();
        thread.setRunning(false);
        ASSERT_EQ(liveUpdateThreads.load(), 0) << "a thread outlived the stop of round " << round;
    }
}

TEST(ControllerUpdateThread, WaitsTheDelayBeforeACycle) {
    RecordingUpdateThread thread;
    thread.setRunning(true);
    thread.delay(60);
    const auto start = std::chrono::steady_clock::now();
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(1));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

TEST(ControllerUpdateThread, ARefreshForcesTheLEDFlush) {
    AttachedModel<Spindra::DirixZ1::Controller> model;
    OV_ASSERT_SET_UP(model.attach());
    ASSERT_TRUE(model.proxy.getLEDs()->flush(false));
    ASSERT_FALSE(model.proxy.getLEDs()->isDirty());

    RecordingUpdateThread thread;
    thread.setController(&model.proxy);
    thread.setRunning(true);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(1));
    ASSERT_TRUE(model.waitFor(Codes::LEDUpdate, 2)) << "unchanged bytes sent again at the start";

    model.proxy.getLEDs()->setLED(3, 50);
    thread.requestUpdate(2);
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(2));
    EXPECT_EQ(model.countOf(Codes::LEDUpdate), 2u) << "a request without refresh leaves the LEDs to the subclass";
    thread.requestLEDRefresh();
    thread.wake();
    ASSERT_TRUE(thread.waitForCycles(3));
    ASSERT_TRUE(model.waitFor(Codes::LEDUpdate, 3));
    EXPECT_EQ(model.sent(Codes::LEDUpdate).at(2).at(8 + 3), 50);
    thread.setRunning(false);
}
