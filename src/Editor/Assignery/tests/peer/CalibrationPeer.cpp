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
#include "PeerLines.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace OV;

using AssigneryPeer::hex;
using AssigneryPeer::kSheet;
using AssigneryPeer::print;

class PeerApplication : public UIA::Application {
public:
    bool init() override {
        if (!Application::init())
            return false;
        setApplicationName("Calibration Peer");
        QWL::Init_QWL();
        QWL::ManagerContainer::instance()->styleSheets().mainSheet().loadText(kSheet);
        UIA::WindowDescription description;
        description.flags =
            UIA::kDescSizeGiven | UIA::kDescPositionGiven | UIA::kDescClientSize | UIA::kDescClientPosition;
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
        startTimer(1000, [&dialog] {
            if (dialog.nativeHandle() != 0)
                print("shown " + hex(dialog.nativeHandle()));
        });
        dialog.start();
        print("closed");
        requestQuit();
    }

    QWL::Window<UIA::StandaloneWindow> m_owner;
};

AssigneryPeer::PeerModule<PeerApplication> g_module;

} // namespace

int main() {
    return AssigneryPeer::runPeer(GP::fourCC('O', 'v', 'C', 'P'), "ovcalibrationpeer");
}
