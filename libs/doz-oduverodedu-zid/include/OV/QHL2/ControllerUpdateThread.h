#pragma once

// The worker that sends a device's output state (LED bytes, screens) to the hardware server without blocking the
// threads that change it. Producers set atomic request words and wake the thread; each cycle serves every request
// made since the last one: a forced LED flush when a refresh was asked for, then handleRequest with the collected
// request bits, then update. Several wakes before a cycle give one cycle.
//
// Wakes are gathered after a cycle: for a millisecond the thread waits with a time-out and looks at the pending wake
// itself, so that a wake in that time is only an atomic store for the producer. Events come in bursts (a pad roll, a
// knob turned), and waking a sleeping thread is a kernel call that costs the producer more than its event's own work;
// a burst is then served about once a millisecond, the first event of a burst at once.
//
// A subclass must stop the thread (setRunning(false)) in its own destructor: the base destructor stops it too,
// but by then the subclass's operations are gone.

#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace OV::QHL2 {

class ControllerBase;

class ControllerUpdateThread {
public:
    // The name the thread runs under.
    static constexpr const char* kThreadName = "ControllerUpdater";

    ControllerUpdateThread() = default;
    // Stops the thread as setRunning(false) does.
    virtual ~ControllerUpdateThread();
    ControllerUpdateThread(const ControllerUpdateThread&) = delete;
    ControllerUpdateThread& operator=(const ControllerUpdateThread&) = delete;

    // true: starts the thread (unless it runs) with an LED refresh and request bit 1 pending, served at the first
    // wake. false: stops and joins it (unless it is stopped); throws std::system_error when called on the thread
    // itself. Starts and stops from several threads take turns: each finds the thread as the one before left it.
    virtual void setRunning(bool run);
    // The proxy whose LEDs are flushed; not owned.
    virtual void setController(ControllerBase* proxy);
    // Holds the thread's cycles off while the caller changes what they use (the proxy and pointers into it): waits
    // for a running cycle to end, and no cycle begins until the lock goes. Empty on the thread itself.
    std::unique_lock<std::mutex> holdCycles();

    // ORs the bits into the request mask; 0 stands for every bit. Does not wake the thread.
    void requestUpdate(uint32_t mask);
    // Every bit of mask (0: every bit) was asked for and no cycle has taken it yet. A cycle takes the request bits
    // before it handles them, so a producer that writes under a lock which handleRequest takes after it may leave
    // such a request as it is: the cycle that takes it reads the producer's writes.
    bool isUpdatePending(uint32_t mask) const {
        const uint32_t bits = mask == 0 ? 0xFFFFFFFFu : mask;
        return (m_requests.load() & bits) == bits;
    }
    // Asks for a forced LED flush in the next cycle. Does not wake the thread.
    void requestLEDRefresh();
    // Wakes the thread when it runs and something is pending.
    void wake();

    bool isRunning() const { return m_running.load(); }
    // The calling thread is the update thread.
    bool isCurrentThread() const { return m_threadId.load() == std::this_thread::get_id(); }
    // An LED refresh was asked for and no cycle has served it yet.
    bool isLEDRefreshPending() const { return m_ledRefresh.load() != 0; }
    ControllerBase* controller() const { return m_controller.load(); }

protected:
    // Called once on the thread before the first wait.
    virtual void onThreadStart() = 0;
    // Called once per cycle, after the requests.
    virtual void update() {}
    // Called with the collected request bits when any was set.
    virtual void handleRequest(uint32_t mask) = 0;

    // Waits this many milliseconds before the next cycle starts its work.
    void delayNextCycle(uint32_t milliseconds) { m_delay.store(milliseconds); }

private:
    void threadMain();
    // Sets the event for a producer's wake; while the thread gathers wakes, only marks the signal pending.
    void signal();
    // Sets the event and notifies the thread whatever it is doing (stopping).
    void signalNow();
    void waitForSignal();
    void sleepFor(uint32_t milliseconds);

    std::atomic<ControllerBase*> m_controller{nullptr};
    // Held by setRunning for the whole start or stop.
    std::mutex m_runMutex;
    Platform::OwnedThread m_thread;
    // The running thread's id, set on it before its first line: read by any thread while a start or stop may be
    // changing m_thread.
    std::atomic<std::thread::id> m_threadId{};
    // Held by the thread for its start and for each cycle's work, and by holdCycles.
    std::mutex m_cycleMutex;
    // The auto-reset event: a signal wakes one wait and is then cleared.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCondition;
    bool m_signalled = false;
    // A signal no cycle has taken yet: a wake while one is pending needs neither the mutex nor a notify.
    std::atomic<bool> m_signalPending{false};
    // The thread is gathering wakes: it takes a pending signal when its short wait ends, without being notified.
    std::atomic<bool> m_gathering{false};

    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_ledRefresh{0};
    std::atomic<uint32_t> m_requests{0};
    std::atomic<uint32_t> m_delay{0};
    std::atomic<bool> m_running{false};
};

} // namespace OV::QHL2
