#pragma once

// The two timer jobs of the editor's start behind its splash screen.
//
// The attach job (phase 0) attaches the controllers one after another, each on a short-lived thread of its own
// ("AttachCtrl"), so that reading a controller's template file never stops the splash from painting. Each call of
// isRunning does one step: start an attach, move the progress on, join an ended attach, or end the job. While a
// thread reads a template file, the job moves the progress on every 100 ms of its clock by a share of a controller
// that follows from the file's size (about 20 KiB per step), never past the controller being attached; the join
// then counts the controller as done. After the last controller the list is sorted once, when every controller was
// attached.
//
// So that the controllers follow each other as fast as they attach rather than one step per 40 ms tick, the job
// asks for its next call at once through its wake function (when one is set): from the attach thread when the
// attach is done, and after a join, which the next attach may follow at once.
//
// The wait job (phase 1) starts the device link, waits up to 3 s for a device to answer and then finishes the
// start: the saved selection is restored and the main window shown.
//
// Threads: the jobs run on the UI thread. An attach thread shares only the busy size and the ended flag with it:
// the thread stores them (release) when its attach is done, calls the wake function, and the UI thread reads them
// (acquire); everything else of the job is the UI thread's. The destructor joins a thread that is still held.

#include "OV/UIA/TimerJob.h"
#include "platform/threads/OwnedThread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV {

class AssigneryApp;
class ControllerManager;

// What start-up asks of the editor's controllers and of the application; the editor's own answers are
// makeStartupControllers' (StartupControllers.cpp).
class StartupControllers {
public:
    virtual ~StartupControllers() = default;
    virtual uint64_t controllerCount() const = 0;
    // Whether the controller at the index has a model (a controller without one is tried again).
    virtual bool hasModel(uint64_t index) const = 0;
    virtual std::string displayName(uint64_t index) const = 0;
    // The size in bytes of the controller's template collection file; 0 when there is none.
    virtual uint64_t templateFileSize(uint64_t index) const = 0;
    // On the attach thread: attaches the controller's model and gives it the list wrap mode.
    virtual void attach(uint64_t index, uint32_t wrapValue) = 0;
    virtual void sortControllers() = 0;
    // The device link: its watcher thread and subscriptions.
    virtual void start() = 0;
    virtual bool isAnyDeviceConnected() const = 0;
    // Restores the saved selection and shows the main window.
    virtual void finishStartup() = 0;
};

class AssigneryStartupJob : public UIA::TimerJob {
public:
    // Steady-clock nanoseconds; tests give their own clock.
    using Clock = std::function<int64_t()>;
    // Any thread: has isRunning called again soon on the UI thread, without waiting for the next tick.
    using Wake = std::function<void()>;

    static constexpr int64_t kAttachWaitNanoseconds = 3'000'000'000;
    static constexpr double kProgressStepMilliseconds = 100.0;
    static constexpr const char* kThreadName = "AttachCtrl";

    // The controllers must outlive the job. Phase 0 attaches controllerCount controllers with the wrap value;
    // phase 1 waits for a device.
    AssigneryStartupJob(UIA::ProgressIndicator* indicator, StartupControllers& controllers, uint8_t phase,
                        uint64_t controllerCount, uint32_t wrapValue, Clock clock = {});
    // Joins an attach thread that is still held.
    ~AssigneryStartupJob() override;

    // Set before the first call of isRunning; the function must stay callable while the job lives.
    void setWake(Wake wake) { m_wake = std::move(wake); }

    // One step of work; true while the job goes on.
    bool isRunning();
    // The detail text of the splash.
    void step() override;
    bool advance() override { return isRunning(); }

    double completed() const { return m_completed; }
    int64_t currentIndex() const { return m_currentIndex; }
    bool holdsAttachThread() const { return m_attachThread.isStarted(); }

private:
    bool attachStep();
    void animateProgress(uint64_t busySize);
    void startAttach(uint64_t index, uint64_t templateSize);
    bool waitStep();
    void wake() const;
    void setDetailText(const std::string& text);
    int64_t now() const;

    Platform::OwnedThread m_attachThread;
    StartupControllers& m_controllers;
    uint64_t m_controllerCount;
    double m_completed = 0.0;
    uint32_t m_wrapValue;
    // When the wait began; m_waitStarted tells whether it did.
    int64_t m_startTime = 0;
    bool m_waitStarted = false;
    int64_t m_lastStepTime = 0;
    uint8_t m_phase;
    std::atomic<uint64_t> m_busySize{0};
    // Set by the attach thread when its attach is done (with or without a template file).
    std::atomic<bool> m_attachEnded{false};
    bool m_sorted = false;
    int64_t m_currentIndex = -1;
    Clock m_clock;
    Wake m_wake;
};

// The editor's controllers in the manager's list, attached with the application as their event listener; the
// start is finished by the application. Both must outlive the answer.
std::unique_ptr<StartupControllers> makeStartupControllers(ControllerManager& manager, AssigneryApp& application);

} // namespace OV
