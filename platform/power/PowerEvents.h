#pragma once

// Suspend and resume of the machine, as logind announces them (its PrepareForSleep signal on the system bus), for
// services that must quiet their devices before the machine sleeps and wake them afterwards.

#include "platform/threads/OwnedThread.h"

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace OV::Platform {

class StopEvent;

enum class PowerEvent { Suspend, Resume };

// Called on the monitor's thread (or on the caller's thread for injected events).
using PowerEventHandler = std::function<void(PowerEvent)>;

class PowerEventMonitor {
public:
    explicit PowerEventMonitor(PowerEventHandler handler);
    // Stops and joins the monitor's thread.
    ~PowerEventMonitor();
    PowerEventMonitor(const PowerEventMonitor&) = delete;
    PowerEventMonitor& operator=(const PowerEventMonitor&) = delete;

    // Starts listening on the system bus. False where logind cannot be reached (no system bus, no libsystemd):
    // then only injected events arrive.
    bool start();
    void stop();
    bool isListening() const;

    // Hands an event to the handler on the calling thread, as if logind had announced it.
    void inject(PowerEvent event);

private:
    void run(std::promise<bool>* started);

    PowerEventHandler m_handler;
    mutable std::mutex m_mutex;
    std::unique_ptr<StopEvent> m_stop;
    OwnedThread m_thread;
    bool m_listening = false;
};

} // namespace OV::Platform
