#pragma once

// The agent's one shared worker thread, "ServiceThread": an asynchronous I/O context run by one thread, a tick of
// 40 ms for every connected tick function, and posted jobs. The DAW clients' polling and liveness checks, the queued
// hardware messages, the display throttles and the keyboards' device timers all run here, one at a time.
//
// Every user holds the thread by shared ownership (`instance`): it starts with the first holder and ends when the
// last one lets go. Tick functions and posted jobs always run on the service thread; one that throws is caught and
// logged (channel "Dlnk", level 2) and the thread runs on.
//
// The tick: every tick starts a 40 ms deadline before it calls the functions, so the period is 40 ms from the start
// of one tick to the start of the next while the functions take less; longer work delays the next tick and missed
// ticks are not made up. With no function connected the chain ends and the timer stays idle until the next
// `connectTick`, which ticks at once. A tick function's connection is the signal's: disconnecting returns only when
// the function is not running (from inside the function itself it returns at once).

#include "OV/GP/Signal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace boost::asio {
class io_context;
} // namespace boost::asio

namespace OV::dawcontrol {

class ServiceThread {
public:
    using Job = std::function<void()>;

    static constexpr int kTickMilliseconds = 40;

    // The running service thread, or a new one when nobody holds one. Safe from any thread: two first calls at once
    // make one thread.
    static std::shared_ptr<ServiceThread> instance();

    // Stops the I/O context and joins the thread; jobs still queued are dropped. Released on the service thread
    // itself (a job holding the last reference), the thread finishes on its own after the running job returns.
    ~ServiceThread();
    ServiceThread(const ServiceThread&) = delete;
    ServiceThread& operator=(const ServiceThread&) = delete;

    // Runs the job on the service thread: at once, inside the call, when called there; otherwise queued behind the
    // jobs posted before it. An empty job is a bad-function-call failure on the service thread (caught and logged).
    void post(Job job);
    // Connects the function to the tick and ticks once at once, so that ticking starts without waiting for the timer.
    // The connection disconnects when it goes, after a running call of the function has returned.
    GP::ScopedConnection connectTick(Job function);
    // Returns when everything posted before the call has run. Never on the service thread (it would wait for
    // itself): that is a programming fault and ends the process.
    void sync();

    bool isCurrentThread() const;
    // The I/O context the thread runs, for timers of the users (the display throttles).
    boost::asio::io_context& ioContext();

    // Diagnostics: how many ticks began (a tick that found no function counts too), and whether the timer chain is
    // running: true from a tick's re-arm until a tick that found no function has been counted.
    uint64_t tickCount() const;
    bool isTickScheduled() const;
    // When the last tick that ran the functions re-armed the timer: the start its period counts from, taken before
    // the functions (which may begin later on a busy machine).
    std::chrono::steady_clock::time_point lastTickStart() const;

    struct Core;

private:
    ServiceThread();

    // Shared with the thread's body, so that the context outlives a run that the last holder ended from inside.
    std::shared_ptr<Core> m_core;
};

} // namespace OV::dawcontrol
