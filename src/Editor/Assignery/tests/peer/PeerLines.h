#pragma once

// What the end-to-end tests' peer programs share: their lines on standard output, read by the test one at a time,
// the small sheet that gives the wizard's window its fixed size (380 x 152) and its footer buttons their place, and
// the program's module and entry around its application.

#include "OV/GP/Init.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace OV::AssigneryPeer {

inline constexpr const char* kSheet =
    "Bar.Root { background-color: rgb(36, 38, 46); }\n"
    "Bar.Header { margin: 4; }\n"
    "Bar.Header :: Label { height: 22; foreground-color: rgb(240, 240, 245); }\n"
    "Bar.Body { margin: 8; }\n"
    "MultilineLabel { foreground-color: rgb(210, 214, 225); }\n"
    "Bar.Footer { height: 30; margin: 4; spacing: 6; }\n"
    "Button { background-color: rgb(70, 74, 90); foreground-color: rgb(255, 255, 255); margin: 6; }\n"
    "Button[isFinished=true] { background-color: rgb(40, 120, 200); }\n";

// One line, flushed at once: the test waits for it.
inline void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A window id as xdotool and xwininfo take it ("0x<hex>").
inline std::string hex(std::uint64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

// The program's module: the application made at init; at the end the application goes, then the widget library.
template <class PeerApplication> class PeerModule : public UIA::AppModule {
public:
    bool init() override {
        std::unique_ptr<UIA::IApplication> application = std::make_unique<PeerApplication>();
        return registerApplication(application);
    }
    void shutdown(bool) override {
        unregisterApplication();
        QWL::shutdownWidgetLibrary();
    }
};

// The program's main: the base library with the program's code around the module's run; its exit status.
inline int runPeer(std::uint32_t applicationCode, const char* programName) {
    GP::setUseDeviceNotifications(false);
    if (!GP::Init_GP(applicationCode, nullptr)) {
        std::fprintf(stderr, "%s: the base library did not start\n", programName);
        return 1;
    }
    const int status = UIA::runApplicationModule();
    GP::shutdownGP();
    return status;
}

} // namespace OV::AssigneryPeer
