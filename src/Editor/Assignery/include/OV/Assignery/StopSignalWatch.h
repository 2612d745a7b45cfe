#pragma once

// SIGTERM (a session's end, a terminal's kill) and SIGINT end the editor as closing its window does: the watch's
// thread turns each into a quit request posted to the application's UI thread, so the preferences are saved and
// everything is taken down in order. A stop that comes before the application is attached is kept and passed on
// at the attach.
//
// Made in main before any other thread exists (the signals are blocked for every thread started afterwards); the
// application attaches itself at the end of its init and detaches at the start of its exit, both on the UI thread.

#include "platform/pipes/PipeSocket.h"
#include "platform/service/StopSignals.h"
#include "platform/threads/OwnedThread.h"

#include <mutex>

namespace OV::UIA {
class IApplication;
}

namespace OV {

class StopSignalWatch {
public:
    StopSignalWatch();
    // Ends and joins the thread.
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

    void attach(UIA::IApplication* application);
    void detach();

private:
    void run();
    // The mutex is held.
    void postQuit();

    Platform::StopSignals m_signals;
    Platform::StopEvent m_end;
    std::mutex m_mutex;
    UIA::IApplication* m_application = nullptr;
    bool m_stopPending = false;
    Platform::OwnedThread m_thread;
};

} // namespace OV
