#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

#include "OV/BRAKKA/HOSTING/ScanEventLoop.h"
#include "OV/BRAKKA/HOSTING/ScanMediator.h"
#include "OV/BRAKKA/Logger.h"
#include "OV/UIA/EventTimerManager.h"
#include "platform/process/ParentWatch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

namespace OV::BRAKKA::HOSTING {

namespace {

constexpr std::uint32_t kExitWriteLimit = 1000;
// The status of a scanner that ended itself because a plug-in's work passed the request's time limit.
constexpr int kRequestTimedOutExitStatus = 4;
// The status of a scanner that ended itself because an allocation passed its memory limit.
constexpr int kMemoryLimitExitStatus = 5;

// While the scan runs under a memory limit: an allocation that fails (the plug-in's, or the scanner's own on any
// thread) answers the host's request as failed with the reason and ends the scanner with status 5, as a plug-in that
// crashes ends it; neither the plug-in that asked nor the scanner after it can count on memory any more. The
// allocator's failure handler takes no argument, so it reaches the one answer in force through a process-wide
// pointer, set for the run's length. The reason is made beforehand: the handler allocates nothing.
class MemoryLimitAnswer {
public:
    MemoryLimitAnswer(const ScanMediator& mediator, std::uint64_t limitBytes) : m_mediator(mediator) {
        std::snprintf(m_reason, sizeof m_reason, "the plug-in passed the scanner's memory limit of %llu MB",
                      static_cast<unsigned long long>(limitBytes >> 20));
        s_active.store(this);
        m_previous = std::set_new_handler(&MemoryLimitAnswer::allocationFailed);
    }
    ~MemoryLimitAnswer() {
        std::set_new_handler(m_previous);
        s_active.store(nullptr);
    }
    MemoryLimitAnswer(const MemoryLimitAnswer&) = delete;
    MemoryLimitAnswer& operator=(const MemoryLimitAnswer&) = delete;

private:
    static void allocationFailed() {
        if (const MemoryLimitAnswer* active = s_active.load()) {
            if (active->m_mediator.section.holdsView())
                answerMediatorFailure(active->m_mediator.view(), active->m_reason);
            std::fprintf(stderr, "FxcensusApp: %s: the scanner ends\n", active->m_reason);
        }
        std::_Exit(kMemoryLimitExitStatus);
    }

    static inline std::atomic<const MemoryLimitAnswer*> s_active{nullptr};
    const ScanMediator& m_mediator;
    std::new_handler m_previous = nullptr;
    char m_reason[96] = {};
};

} // namespace

FxcensusApplication::~FxcensusApplication() {
    stopScanTimer(false);
}

bool FxcensusApplication::startScanTimer() {
    if (!Application::init())
        return false;
    m_runState = TimerArmed;
    m_scanTimer = eventTimerManager().addTarget(this, kScanTimerInterval, 0);
    return true;
}

void FxcensusApplication::stopScanTimer(bool initOk) {
    if (m_scanTimer != nullptr) {
        eventTimerManager().removeTarget(this, m_scanTimer);
        m_scanTimer = nullptr;
    }
    Application::exit(initOk);
}

bool FxcensusApplication::onTimerEvent(std::uint32_t code, void* data) {
    if (code == OV::UIA::kTickEventCode) {
        if (m_runState == TimerArmed) {
            m_runState = Running;
            HostFxcensusApp::run(*this);
        } else if (m_runState == Finished) {
            requestQuit();
        }
    }
    return Application::onEvent(code, data);
}

bool HostFxcensusApp::run(FxcensusApplication& application, const MediatorPolling& given) {
    OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() called");
    ScanMediator mediator;
    MediatorPolling polling = given;
    if (!polling.hostAlive && application.hostWatch() != nullptr)
        polling.hostAlive = [watch = application.hostWatch()] { return watch->parentAlive(); };
    if (!polling.sectionWhole)
        polling.sectionWhole = [&mediator] { return mediator.section.holdsView(); };
    if (!polling.requestTimedOut) {
        // The plug-in holds the only thread and may never give it back: the failed request's 10 is written from
        // here and the process ends, with its log line on the standard error stream (the log file needs the
        // thread).
        const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(polling.requestTimeLimit).count();
        polling.requestTimedOut = [&mediator, sectionWhole = polling.sectionWhole,
                                   reason = "the plug-in's work passed the request's time limit of " +
                                            std::to_string(seconds) + " s"] {
            if (sectionWhole())
                answerMediatorFailure(mediator.view(), reason);
            std::fprintf(stderr, "FxcensusApp: %s: the scanner ends\n", reason.c_str());
            std::_Exit(kRequestTimedOutExitStatus);
        };
    }
    if (openScanMediator(mediator))
        OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() opened shared memory");
    else
        OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() error: could not open shared memory");
    bool ok = false;
    if (mediator.view() != nullptr) {
        std::optional<MemoryLimitAnswer> memoryLimit;
        if (application.memoryLimit() > 0)
            memoryLimit.emplace(mediator, application.memoryLimit());
        OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() entering event loop");
        ScanEventLoop loop(mediator.view(), polling);
        ok = loop.runScanEventLoop();
        if (ok) {
            OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() Event Loop successfully returned");
        } else {
            OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() Event Loop returned false -> entering: EXIT_STATE");
            MediatorPolling exitWrite;
            exitWrite.poll = polling.poll;
            exitWrite.sectionWhole = polling.sectionWhole; // the host may be gone: the exit is written all the same
            setStateAndWaitFor(mediator.view(), EXIT_STATE, kExitWriteLimit, exitWrite);
        }
    } else {
        OV_BRAKKA_LOG(LOG_TRACE, "could not access mediator object in shared memory");
    }
    OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() closing shared memory");
    closeScanMediator(mediator);
    application.setRunState(FxcensusApplication::Finished);
    return ok;
}

} // namespace OV::BRAKKA::HOSTING
