/*
 * Runs one of two start-up phases, stepped by repeated calls of isRunning until it returns false.
 * Phase 0 attaches the controllers one at a time on a worker thread, while the calling thread
 * animates the progress and joins each finished worker before the next starts. Any other phase
 * starts the controllers and waits for a connected device or a time limit. The worker reports back
 * through m_busySize and m_attachEnded; m_completed counts finished controllers, with a fraction
 * for the one in work.
 */
#include "OV/Assignery/AssigneryStartupJob.h"

#include "AppInternals.h"
#include "OV/UIA/ProgressIndicator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

namespace OV {

namespace {

constexpr const char* kQueryingText = "Querying controllers ...";

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

AssigneryStartupJob::AssigneryStartupJob(UIA::ProgressIndicator* indicator, StartupControllers& controllers,
                                         uint8_t phase, uint64_t controllerCount, uint32_t wrapValue, Clock clock)
    : TimerJob(indicator), m_controllers(controllers), m_controllerCount(controllerCount), m_wrapValue(wrapValue),
      m_phase(phase), m_clock(clock ? std::move(clock) : Clock(&steadyNanoseconds)) {}

AssigneryStartupJob::~AssigneryStartupJob() {
    // The worker's function uses this object, so it must have ended before the members go.
    m_attachThread.join();
}

int64_t AssigneryStartupJob::now() const {
    return m_clock();
}

bool AssigneryStartupJob::isRunning() {
    return m_phase == 0 ? attachStep() : waitStep();
}

bool AssigneryStartupJob::attachStep() {
    if (const uint64_t busySize = m_busySize.load(std::memory_order_acquire); busySize != 0) {
        animateProgress(busySize);
        return true;
    }
    if (m_attachThread.isStarted()) {
        // An attach without a template file is not waited for on the UI thread: its end wakes the job.
        if (!m_attachEnded.load(std::memory_order_acquire))
            return true;
        m_attachThread.join();
        // Whatever fraction the animation reached, the count becomes whole here: with index 2
        // finished it is 3.0, which the next call takes as the next index.
        m_completed = double(m_currentIndex + 1);
        m_currentIndex = -1;
        // The next controller's attach may start at once.
        wake();
        return true;
    }
    const auto index = uint64_t(m_completed);
    if (index >= m_controllerCount) {
        // Reached once all are attached, or at once for a count of 0; m_sorted keeps later calls
        // from sorting again.
        if (!m_sorted && m_completed == double(m_controllerCount)) {
            m_sorted = true;
            m_controllers.sortControllers();
        }
        return false;
    }
    // A controller without a model is tried again on the next call.
    if (m_controllers.hasModel(index))
        startAttach(index, m_controllers.templateFileSize(index));
    return true;
}

void AssigneryStartupJob::animateProgress(uint64_t busySize) {
    // The thread reads a template file: the progress moves on by the file's share of a controller.
    const int64_t time = now();
    if (double(time) / 1e6 - double(m_lastStepTime) / 1e6 < kProgressStepMilliseconds)
        return;
    m_lastStepTime = time;
    // One step per 20 KiB, rounded: 200 KiB gives 10 steps of 0.1 controller each, and the cap at
    // next keeps a slow read from counting into the following controller.
    const uint64_t steps = uint64_t(0.05 * double(busySize / 1024) + 0.5);
    const double before = m_completed;
    const double next = double(m_currentIndex + 1);
    // A file of under 10 KiB makes no step of its own: it reaches the next controller at once.
    m_completed = steps == 0 ? next : std::min(m_completed + 1.0 / double(steps), next);
    if (std::fabs(m_completed - before) >= 0.00001)
        step();
}

void AssigneryStartupJob::startAttach(uint64_t index, uint64_t templateSize) {
    m_busySize.store(templateSize, std::memory_order_relaxed);
    // Cleared before the thread starts: a true left from the previous attach could make attachStep
    // join, and so block, while this one still runs.
    m_attachEnded.store(false, std::memory_order_relaxed);
    m_lastStepTime = now();
    m_currentIndex = int64_t(index);
    m_attachThread.start(kThreadName, [this, index] {
        m_controllers.attach(index, m_wrapValue);
        m_busySize.store(0, std::memory_order_release);
        m_attachEnded.store(true, std::memory_order_release);
        // Only after the flag is set, or the woken job could still find the attach unfinished.
        wake();
    });
}

void AssigneryStartupJob::wake() const {
    if (m_wake)
        m_wake();
}

bool AssigneryStartupJob::waitStep() {
    if (!m_waitStarted) {
        m_waitStarted = true;
        m_startTime = now();
        m_controllers.start();
    }
    const int64_t time = now();
    const bool connected = m_controllers.isAnyDeviceConnected();
    // The limit ends the wait without a device too: finishStartup runs either way, only the trace
    // line needs a connection.
    if (!connected && time < m_startTime + kAttachWaitNanoseconds)
        return true;
    if (connected) {
        char line[96];
        std::snprintf(line, sizeof line, "Attaching available controller took %.3f seconds.",
                      double(time - m_startTime) / 1e9);
        traceApp(line);
    }
    m_controllers.finishStartup();
    return false;
}

void AssigneryStartupJob::step() {
    if (m_phase == 1) {
        setDetailText(kQueryingText);
        return;
    }
    // The fraction is cut off to name the controller in work: 2.5 of 10 names index 2 and shows
    // 25.00 %.
    const auto index = uint64_t(m_completed);
    if (index >= m_controllerCount)
        return;
    const double percent = m_completed * 100.0 / double(m_controllerCount);
    const std::string name = m_controllers.displayName(index);
    const int length = std::snprintf(nullptr, 0, "Loading %s ... (total: %.2f %% done)", name.c_str(), percent);
    std::string text(size_t(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, "Loading %s ... (total: %.2f %% done)", name.c_str(), percent);
    setDetailText(text);
    traceApp(text);
}

void AssigneryStartupJob::setDetailText(const std::string& text) {
    if (UIA::ProgressIndicator* indicator = owner())
        indicator->setText(text);
}

} // namespace OV
