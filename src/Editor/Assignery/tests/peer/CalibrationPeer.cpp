// ovcalibrationpeer: the potentiometer calibration wizard on the display, for the end-to-end test. It opens an owner
// window ("owner 0x<id>"), then the wizard over it ("shown 0x<id>" once the wizard's window exists) with tables that
// print every call ("action 3", "query 1 false") and ends after the wizard has closed ("closed"). Query 1 answers
// false, so that the centre page shows.

#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/GP/Init.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/Window.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace OV;

constexpr const char* kSheet =
    "Bar.Root { background-color: rgb(36, 38, 46); }\n"
    "Bar.Header { margin: 4; }\n"
    "Bar.Header :: Label { height: 22; foreground-color: rgb(240, 240, 245); }\n"
    "Bar.Body { margin: 8; }\n"
    "MultilineLabel { foreground-color: rgb(210, 214, 225); }\n"
    "Bar.Footer { height: 30; margin: 4; spacing: 6; }\n"
    "Button { background-color: rgb(70, 74, 90); foreground-color: rgb(255, 255, 255); margin: 6; }\n"
    "Button[isFinished=true] { background-color: rgb(40, 120, 200); }\n";

void print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(std::uint64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

class PeerApplication : public UIA::Application {
public:
    bool init() override {
        if (!Application::init())
            return false;
        setApplicationName("Calibration Peer");
        QWL::Init_QWL();
        QWL::ManagerContainer::instance()->styleSheets().mainSheet().loadText(kSheet);
        UIA::WindowDescription description;
        description.flags = UIA::kDescSizeGiven | UIA::kDescPositionGiven | UIA::kDescClientSize |
                            UIA::kDescClientPosition;
        description.left = 60;
        description.top = 60;
        description.right = 60 + 640;
        description.bottom = 60 + 400;
        description.setTitle("Calibration Owner");
        UIA::createWindowFromDescription(m_owner, description);
        if (m_owner.nativeHandle() == 0) {
            std::fprintf(stderr, "ovcalibrationpeer: the owner window could not be made\n");
            return false;
        }
        m_owner.setVisible(true);
        print("owner " + hex(m_owner.nativeHandle()));
        startTimer(1000, [this] { runWizard(); });
        return true;
    }

private:
    void runWizard() {
        ICalibrationDialog::Actions actions;
        for (std::uint8_t key = 0; key <= 5; ++key)
            actions[key] = [key] { print("action " + std::to_string(key)); };
        ICalibrationDialog::Queries queries{{1, [] {
                                                 print("query 1 false");
                                                 return false;
                                             }}};
        PotiCalibrationDialog dialog(actions, queries, {});
        startTimer(1000, [this, &dialog] {
            if (dialog.nativeHandle() != 0)
                print("shown " + hex(dialog.nativeHandle()));
        });
        dialog.start();
        print("closed");
        requestQuit();
    }

    QWL::Window<UIA::StandaloneWindow> m_owner;
};

class PeerModule : public UIA::AppModule {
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

PeerModule g_module;

} // namespace

int main() {
    GP::setUseDeviceNotifications(false);
    if (!GP::Init_GP(GP::fourCC('O', 'v', 'C', 'P'), nullptr)) {
        std::fprintf(stderr, "ovcalibrationpeer: the base library did not start\n");
        return 1;
    }
    const int status = UIA::runApplicationModule();
    GP::shutdownGP();
    return status;
}
