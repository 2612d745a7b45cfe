/*
 * Sends each diagnostic line either to the newest live capture or to standard error. Captures form
 * a stack linked through m_previous, with its top in one process-wide state that a mutex guards.
 */
#include "platform/debugout/DebugOutput.h"

#include "platform/files/WriteAll.h"
#include <cerrno>
#include <unistd.h>

namespace OV::Platform {

namespace {

struct CaptureState {
    std::mutex mutex;
    DebugOutputCapture* active = nullptr;
};

CaptureState& captureState() {
    static CaptureState state;
    return state;
}

} // namespace

void writeToStandardError(std::string_view text) {
    writeAll(STDERR_FILENO, text); // nowhere to report a failing standard error
}

void writeDebugOutput(std::string_view line) {
    {
        CaptureState& state = captureState();
        // The state lock is held while the line is appended, so a capture on another thread cannot
        // finish its destructor in between. Lock order is state first, then capture; lines() takes
        // just the second.
        std::lock_guard lock(state.mutex);
        if (DebugOutputCapture* capture = state.active) {
            std::lock_guard captureLock(capture->m_mutex);
            capture->m_lines.emplace_back(line);
            return;
        }
    }
    // Reached after the state lock is released, so a slow standard error does not hold up
    // captures.
    writeToStandardError(line);
}

DebugOutputCapture::DebugOutputCapture() {
    CaptureState& state = captureState();
    std::lock_guard lock(state.mutex);
    m_previous = state.active;
    state.active = this;
}

DebugOutputCapture::~DebugOutputCapture() {
    CaptureState& state = captureState();
    std::lock_guard lock(state.mutex);
    // Puts back what was active at construction, so nested captures have to end in reverse order.
    state.active = m_previous;
}

std::vector<std::string> DebugOutputCapture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

} // namespace OV::Platform
