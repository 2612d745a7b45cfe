#pragma once

// The editor's application module: the program is one global AssigneryAppModule and the UI layer's runner. The
// runner opens the product settings ("Assignery"), reads the locale, runs init and, when it succeeded, the
// message loop, and always shutdown. init starts the base library (the locale then follows the user's language,
// not the setting "Locale"), the editor's IPC trace log when "EnableIPCTrace" is set, the window layer and the
// widget library (in design mode when the user is a "GUI designer"), then creates and registers the application.
// shutdown takes all of it down in reverse. Main thread only.

#include "OV/UIA/AppModule.h"

#include <memory>

namespace OV::QHL2 {
class EditorIPCLog;
}

namespace OV {

class AssigneryApp;
class StopSignalWatch;

class AssigneryAppModule : public UIA::AppModule {
public:
    static constexpr const char* kProductName = "Assignery";
    static constexpr const char* kDisplayName = "Orvanta Assignery";

    AssigneryAppModule();
    // Closes the trace log, which stays open until here so that the shut-down's lines still reach it.
    ~AssigneryAppModule() override;

    bool init() override;
    void shutdown(bool initOk) override;
    bool setRegistryRoot() override;

    // Hands the program's stop signals to the application it creates (main's watch; tests run without).
    void setStopSignalWatch(StopSignalWatch* watch) { m_stopSignalWatch = watch; }

    // The process's exit status after the runner: 0 for a normal end and for a second instance, 1 when init failed
    // otherwise.
    int exitStatus() const;

    // Whether the trace log file is open (tests).
    bool isTraceLogOpen() const;

private:
    std::unique_ptr<QHL2::EditorIPCLog> m_traceLog;
    bool m_secondInstance = false;
    bool m_initRan = false;
    StopSignalWatch* m_stopSignalWatch = nullptr;
};

} // namespace OV
