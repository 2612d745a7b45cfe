#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

#include "OV/BRAKKA/HOSTING/ScanEventLoop.h"
#include "OV/BRAKKA/HOSTING/ScanMediator.h"
#include "OV/BRAKKA/Logger.h"
#include "OV/UIA/EventTimerManager.h"
#include "platform/process/ParentWatch.h"

#include <cstdio>
#include <cstdlib>

namespace OV::BRAKKA::HOSTING {

namespace {

constexpr std::uint32_t kExitWriteLimit = 1000;
// The status of a scanner that ended itself because a plug-in's work passed the request's time limit.
constexpr int kRequestTimedOutExitStatus = 4;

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
        polling.requestTimedOut = [&mediator, sectionWhole = polling.sectionWhole] {
            if (sectionWhole())
                writeMediatorState(mediator.view(), EXIT_STATE);
            std::fputs("FxcensusApp: a plug-in's work passed the request's time limit: the scanner ends\n", stderr);
            std::_Exit(kRequestTimedOutExitStatus);
        };
    }
    if (openScanMediator(mediator))
        OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() opened shared memory");
    else
        OV_BRAKKA_LOG(LOG_TRACE, "HostFxcensusApp::run() error: could not open shared memory");
    bool ok = false;
    if (mediator.view() != nullptr) {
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
