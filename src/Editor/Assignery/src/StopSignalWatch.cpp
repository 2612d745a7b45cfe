#include "OV/Assignery/StopSignalWatch.h"

#include "OV/UIA/IApplication.h"

namespace OV {

StopSignalWatch::StopSignalWatch() {
    m_thread.start("AssigneryStops", [this] { run(); });
}

StopSignalWatch::~StopSignalWatch() {
    m_end.set();
    m_thread.join();
}

void StopSignalWatch::attach(UIA::IApplication* application) {
    std::lock_guard lock(m_mutex);
    m_application = application;
    if (m_stopPending)
        postQuit();
}

void StopSignalWatch::detach() {
    std::lock_guard lock(m_mutex);
    m_application = nullptr;
}

void StopSignalWatch::run() {
    while (m_signals.wait(m_end) != 0) {
        std::lock_guard lock(m_mutex);
        m_stopPending = true;
        postQuit();
    }
}

void StopSignalWatch::postQuit() {
    if (m_application == nullptr)
        return;
    UIA::IApplication* application = m_application;
    // Runs on the UI thread, where the application is alive as long as the posted work can run.
    application->postToUIThread([application] { application->requestQuit(); });
    m_stopPending = false;
}

} // namespace OV
