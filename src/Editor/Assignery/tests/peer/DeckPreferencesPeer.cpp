// ovdeckpreferencespeer: a DJ controller's page of the preferences on the display, over a unit attached to the
// recording test server, for the end-to-end test: the Spindra Dirix S4's, or with the argument "z2" the Spindra Dirix
// Z2's. It opens the page in a window ("owner 0x<id>"), tells where the "Recalibrate" button of the "Crossfader" row
// is in the window's client area ("recalibrate <x> <y>"), and when that button starts the wizard, runs it as the
// editor does ("shown 0x<id> <x> <y>" once its window exists, with the place of its footer's right-hand button).
// After the wizard has closed it prints every pot frame the unit received ("frames <pot>:<mode> ..."), then
// "closed", and ends. A pipe folder without room for a socket prints "skip <why>" and ends with status 77.

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/PotiCalibrationDialog.h"
#include "OV/DevicePictures/FamilyPictures.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/CalibrationSteps.h"
#include "OV/Editor/DevicePictureMakers.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/GP/Init.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/Window.h"
#include "OV/TestSupport/AttachedFamilyUnit.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/CommandLineInfo.h"
#include "OV/UIA/WindowEvents.h"
#include "PeerLines.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace OV;
using AssigneryPeer::hex;
using AssigneryPeer::print;

// The unit whose page the peer shows, of the family the command line names.
class PeerUnit {
public:
    virtual ~PeerUnit() = default;
    // The unit answers the page's reads (an unanswered read waits for its time-out); then it is attached.
    virtual void attach() = 0;
    virtual IController& controller() = 0;
    virtual Model& model() = 0;
    // "frames" and each pot frame the unit received, in order.
    virtual std::string frames() = 0;
    virtual const char* pageId() const = 0;
};

template <class Controller> class FamilyPeerUnit final : public PeerUnit {
public:
    explicit FamilyPeerUnit(const char* pageId) : m_pageId(pageId) {}

    void attach() override {
        m_unit.setValue(PreferencePanel::kOnBrightnessCode, 80);
        m_unit.setValue(PreferencePanel::kOffBrightnessCode, 30);
        m_unit.setValue(PreferencePanel::kFootswitchModeCode, 0);
        m_unit.setStartsInMidiMode(false);
        m_unit.attach();
    }
    IController& controller() override { return m_unit.controller; }
    Model& model() override { return m_unit.model(); }
    std::string frames() override {
        // A round trip, so that everything the proxy sent before has reached the server.
        std::uint32_t version = 0;
        static_cast<void>(m_unit.model().getControllerShared()->getServiceVersion(version));
        std::string line = "frames";
        for (const auto& message : m_unit.requests())
            if (message.code() == QHL2::Codes::PotCalibration) {
                const QHL2::Message record = message.record();
                line += " " + std::to_string(record.word(16)) + ":" + std::to_string(record.word(20));
            }
        return line;
    }
    const char* pageId() const override { return m_pageId; }

private:
    QHL2::Testing::AttachedFamilyUnit<Controller> m_unit;
    const char* m_pageId;
};

// The S4's unit, or the Z2's when the first argument is "z2".
std::unique_ptr<PeerUnit> unitOfCommandLine() {
    UIA::CLI::CommandLineInfo arguments;
    arguments.parse();
    if (arguments.fileName == "z2")
        return std::make_unique<FamilyPeerUnit<SpindraDirixZ2Controller>>("SpindraDirixZ2PreferencePanel");
    return std::make_unique<FamilyPeerUnit<SpindraDirixS4Controller>>("SpindraDirixS4PreferencePanel");
}

// The window's client area: the preferences' page width.
constexpr std::int32_t kWidth = 560;
constexpr std::int32_t kHeight = 640;

// The button of the calibration row whose label has the text, or null.
QWL::Button* recalibrateButton(QWL::Widget& widget, const std::string& rowText) {
    if (widget.getId().view() == "CalibrationRow") {
        QWL::Button* button = nullptr;
        bool ours = false;
        for (const auto& child : widget.getChildren()) {
            if (auto* label = dynamic_cast<QWL::Label*>(child.get()); label != nullptr)
                ours = ours || label->getText() == rowText;
            if (child->getId().view() == "RecalibrateButton")
                button = dynamic_cast<QWL::Button*>(child.get());
        }
        return ours ? button : nullptr;
    }
    for (const auto& child : widget.getChildren())
        if (QWL::Button* found = recalibrateButton(*child, rowText))
            return found;
    return nullptr;
}

// The rectangle of the wizard's last footer button, in the wizard window's client area.
QWL::Rect footerRightButton(const PotiCalibrationDialog& dialog) {
    QWL::Rect found{};
    for (const auto& child : dialog.getContent()->getChildren()) {
        if (child->getId().view() != "Footer")
            continue;
        for (const auto& widget : child->getChildren())
            if (dynamic_cast<const QWL::Button*>(widget.get()) != nullptr && widget->isVisible())
                found = widget->getAbsoluteRect();
    }
    return found;
}

// The main window's wizards as the editor runs them, with the wizard's window announced, and the frames printed once
// it has closed.
class PeerWizards final : public IMainWindowServices {
public:
    PeerWizards(UIA::Application& application, PeerUnit& unit) : m_application(application), m_unit(unit) {}

    void showModelName(Model&) override {}
    void refreshListSelection() override {}
    void runMultiInstanceDialog(uint32_t, Model&, uint32_t) override {}
    void runJogwheelCalibrationDialog(const CalibrationSteps&) override { print("jog wheel wizard"); }
    void runPotiCalibrationDialog(const CalibrationSteps& steps) override {
        PotiCalibrationDialog dialog(steps.actions(), steps.conditions(), steps.texts());
        m_application.startTimer(1000, [&dialog] {
            if (dialog.nativeHandle() == 0)
                return;
            // The footer's right-hand button (NEXT, FINISH on the last page) keeps its right edge as its text
            // changes: the click goes just inside it.
            dialog.getContentHost().updateAndRepaint();
            const QWL::Rect at = footerRightButton(dialog);
            print("shown " + hex(dialog.nativeHandle()) + " " + std::to_string(at.right - 12) + " " +
                  std::to_string((at.top + at.bottom) / 2));
        });
        dialog.start();
        print(m_unit.frames());
        print("closed");
        m_application.requestQuit();
    }

private:
    UIA::Application& m_application;
    PeerUnit& m_unit;
};

// The page's window: once it has painted, and so is laid out at its size, it tells where the button is.
class PageWindow final : public QWL::Window<UIA::StandaloneWindow> {
public:
    bool onEvent(std::uint32_t code, void* data) override {
        const bool result = Window::onEvent(code, data);
        if (code == UIA::kPaintEventCode && !m_told && m_button != nullptr) {
            m_told = true;
            const QWL::Rect at = m_button->getAbsoluteRect();
            print("recalibrate " + std::to_string((at.left + at.right) / 2) + " " +
                  std::to_string((at.top + at.bottom) / 2));
        }
        return result;
    }
    void tellWhere(const QWL::Button* button) { m_button = button; }

private:
    const QWL::Button* m_button = nullptr;
    bool m_told = false;
};

class PeerApplication : public UIA::Application {
public:
    bool init() override {
        if (!Application::init())
            return false;
        setApplicationName("Deck Preferences Peer");
        m_unit->attach();
        if (::testing::Test::IsSkipped()) {
            print("skip the pipe folder has no room for a socket");
            std::exit(77);
        }
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "ovdeckpreferencespeer: the unit did not attach\n");
            return false;
        }
        m_unit->controller().setMainWindow(&m_wizards);
        // The editor's own sheet.
        QWL::Init_QWL();
        QWL::ManagerContainer::instance()->styleSheets().setMainStyleSheet(AssigneryWindow::kStyleSheet);
        // The family's page as the editor makes it: through the controller, from the family's maker.
        registerFamilyPictures(m_makers);
        m_unit->controller().setPictureMakers(&m_makers);
        std::shared_ptr<PreferencePanel> panel = m_unit->controller().createPreferencePanel();
        if (panel == nullptr) {
            std::fprintf(stderr, "ovdeckpreferencespeer: the unit has no preferences page\n");
            return false;
        }
        QWL::Button* button = recalibrateButton(*panel, "Crossfader");
        if (button == nullptr) {
            std::fprintf(stderr, "ovdeckpreferencespeer: no Recalibrate button in the Crossfader row\n");
            return false;
        }
        // As the preferences page shows a unit's page: enabled while the unit has the service's focus, rows filled.
        m_unit->model().setFocused(true);
        panel->setEnabled(m_unit->model().isFocused());
        panel->updateRows();
        // The page in a stack the size of the window, as the preferences' device stack holds it.
        panel->computeLengthFromChildren();
        panel->setMinimumSize({kWidth, panel->getSize().height});
        auto stack = std::make_shared<QWL::Stack>();
        stack->addChild(panel, m_unit->pageId());
        stack->setCurrentWidget(panel.get());
        stack->setSize({kWidth, kHeight});
        m_owner.setRootWidget(stack, "DeviceStack");
        UIA::WindowDescription description;
        description.flags =
            UIA::kDescSizeGiven | UIA::kDescPositionGiven | UIA::kDescClientSize | UIA::kDescClientPosition;
        description.left = 60;
        description.top = 60;
        description.right = 60 + kWidth;
        description.bottom = 60 + kHeight;
        description.setTitle("Deck Preferences");
        UIA::createWindowFromDescription(m_owner, description);
        if (m_owner.nativeHandle() == 0) {
            std::fprintf(stderr, "ovdeckpreferencespeer: the window could not be made\n");
            return false;
        }
        print("owner " + hex(m_owner.nativeHandle()));
        m_owner.tellWhere(button);
        m_owner.setVisible(true);
        return true;
    }

private:
    // The window goes first, with the page over the unit's controller, then the unit and the makers.
    DevicePictureMakers m_makers;
    std::unique_ptr<PeerUnit> m_unit = unitOfCommandLine();
    PeerWizards m_wizards{*this, *m_unit};
    PageWindow m_owner;
};

AssigneryPeer::PeerModule<PeerApplication> g_module;

} // namespace

int main() {
    return AssigneryPeer::runPeer(GP::fourCC('O', 'v', 'D', 'P'), "ovdeckpreferencespeer");
}
