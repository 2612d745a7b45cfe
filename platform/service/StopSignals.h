#pragma once

// The signals that stop a service running in the foreground: SIGTERM from the service manager and SIGINT from a
// terminal. They are blocked and read from a descriptor, so that they arrive as ordinary events of one thread.

#include <csignal>

namespace OV::Platform {

class StopEvent;

class StopSignals {
public:
    // Blocks SIGTERM and SIGINT in the calling thread; threads it starts afterwards inherit the mask, so create
    // this object before any other thread exists.
    StopSignals();
    // Drops the stop signals still pending and restores the earlier mask.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable while a stop signal is pending; -1 when the descriptor could not be made.
    int fd() const { return m_fd; }
    // Takes one pending stop signal without waiting: its number, or 0 when none is pending.
    int take();
    // Waits until a stop signal arrives (answers its number) or the event is set (answers 0).
    int wait(const StopEvent& event);

private:
    int m_fd = -1;
    sigset_t m_savedMask{};
};

} // namespace OV::Platform
