#pragma once

// FxcensusApp, the plug-in scanner: a windowless program of the UI layer that an outside plug-in host starts. Its
// application arms a 180 ms event timer (160 ms once fitted to the 40 ms tick); the first tick runs the whole scan
// exchange, and every tick after it asks the program to quit.

#include "OV/BRAKKA/HOSTING/ScanMediator.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace OV::Platform {
class ParentWatch;
}

namespace OV::UIA {
struct TimerNode;
}

namespace OV::BRAKKA::HOSTING {

inline constexpr std::int32_t kScanTimerInterval = 180;

class FxcensusApplication : public OV::UIA::Application {
public:
    enum RunState : std::int32_t { Constructed = 0, TimerArmed = 1, Running = 2, Finished = 3 };

    FxcensusApplication() = default;
    ~FxcensusApplication() override;

    bool init() override { return startScanTimer(); }
    void exit(bool initOk) override { stopScanTimer(initOk); }
    bool onEvent(std::uint32_t code, void* data) override { return onTimerEvent(code, data); }

    // The base init, then run state 1 and the scan timer (180 ms requested, priority 0).
    bool startScanTimer();
    // Removes the scan timer when one is armed, then the base exit.
    void stopScanTimer(bool initOk);
    // A tick in run state 1 runs the scan; a tick in run state 3 requests quit. Every event then goes to the base.
    bool onTimerEvent(std::uint32_t code, void* data);

    RunState runState() const { return m_runState; }
    void setRunState(RunState state) { m_runState = state; }
    OV::UIA::TimerNode* scanTimer() const { return m_scanTimer; }
    // The watch on the host that the scan run's waits ask; none: they ask whether the parent changed.
    void setHostWatch(const OV::Platform::ParentWatch* watch) { m_hostWatch = watch; }
    const OV::Platform::ParentWatch* hostWatch() const { return m_hostWatch; }
    // The memory limit the program set on itself before any plug-in is opened, in bytes; 0: none. Under a limit, an
    // allocation that fails during the scan run answers the request as failed and ends the scanner (status 5).
    void setMemoryLimit(std::uint64_t bytes) { m_memoryLimit = bytes; }
    std::uint64_t memoryLimit() const { return m_memoryLimit; }

private:
    OV::UIA::TimerNode* m_scanTimer = nullptr;
    const OV::Platform::ParentWatch* m_hostWatch = nullptr;
    std::uint64_t m_memoryLimit = 0;
    RunState m_runState = Constructed;
};

// The scan run: opens the host's section, runs the request loop over it (polling as given), closes it; run state 3
// at the end. True when the host ended the exchange.
class HostFxcensusApp {
public:
    static bool run(FxcensusApplication& application, const MediatorPolling& polling = {});
};

// The program's module: starts the base library, settings, UI layer and logger, then registers the application.
// The module also watches the host for the program's whole life: a scanner never outlives its host, also when a
// plug-in never returns.
class FxcensusMainModule : public OV::UIA::AppModule {
public:
    FxcensusMainModule();
    ~FxcensusMainModule() override;
    bool init() override;
    void shutdown(bool initOk) override;

private:
    std::unique_ptr<OV::Platform::ParentWatch> m_hostWatch;
};

// <local application data>/FxcensusApp/FxcensusApp.log.
std::filesystem::path scannerLogFilePath();

// The setting of the scanner's memory limit, in MB (the user's, then the machine's value): 0 or less turns it off.
// By default 2048 MB, far more than discovering a plug-in takes.
inline constexpr const char* kMemoryLimitSetting = "PluginMemoryLimitMB";
inline constexpr std::int32_t kDefaultMemoryLimitMB = 2048;

} // namespace OV::BRAKKA::HOSTING
