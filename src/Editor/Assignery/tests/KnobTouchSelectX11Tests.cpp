// A knob turned on the unit selects it in the editor: the editor in this process beside the real hardware service on
// the simulated bus, the Brakka MK2's controls plugged by an ovsim whose input the test writes. With Connect on and
// the "Assign" tab open, turning knob 1 selects "Knob1", and the tab's message-type menu shows its "Control Change".
// When the test runs alone in its process (as ctest runs it), the windows go to an X server of its own (Xvfb with
// openbox) and a failed run keeps a screenshot in the temporary folder; run beside other tests, or without Xvfb,
// they stay headless, which the widget checks do not mind. The test is the UI thread: the window's own loop runs
// while it waits.

#include "OV/TestSupport/DevicehostTestSupport.h"
#include "EditorTestSupport.h"
#include "PanelTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/XvfbSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

using namespace OV;
using namespace OV::AssigneryTesting;
using OV::PanelTesting::typeMenuOf;
using Clock = std::chrono::steady_clock;

namespace {

// Between two turns of the knob while the test waits for the selection: the unit's clients may still be starting
// when the first turn goes out, so the knob is turned again until the editor answers.
constexpr std::chrono::milliseconds kTurnAgainAfter{300};

// One ovsim plugging a unit's controls, its standard input a pipe the test writes command lines into. The unit
// leaves the bus with the process, which ends with the object.
class ScriptedUnit {
public:
    ScriptedUnit(const std::string& model, const std::string& serial) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_input = fds[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        // What the host writes to the unit, which ovsim prints, is not the test's concern.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string program = EditorTesting::DevicehostSession::ovsim();
        std::vector<std::string> arguments{program, "--model", model, "--serial", serial};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
    }
    ~ScriptedUnit() {
        if (m_input >= 0)
            ::close(m_input);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    ScriptedUnit(const ScriptedUnit&) = delete;
    ScriptedUnit& operator=(const ScriptedUnit&) = delete;

    bool started() const { return m_pid > 0 && m_input >= 0; }
    bool say(const std::string& line) {
        const std::string text = line + "\n";
        return ::write(m_input, text.data(), text.size()) == ssize_t(text.size());
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
};

class KnobTouchSelectX11 : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        screen = screenOfThisProcess();
        if (screen != nullptr)
            world.environment().set("OV_WINDOW_SYSTEM", "x11").set("DISPLAY", screen->display());
        unit.emplace("Brakka MK2", "OVSIM0074");
        ASSERT_TRUE(unit->started()) << "ovsim with its input";
        start.emplace();
        ASSERT_TRUE(start->started());
    }
    void TearDown() override {
        if (HasFailure() && screen != nullptr)
            screen->keepScreenshot("assignery-knob-touch-failure");
        start.reset();
        unit.reset();
    }

    EditorWorld world;
    EditorTesting::DevicehostSession session;
    TestSupport::XvfbSession* screen = nullptr;
    std::optional<ScriptedUnit> unit;
    std::optional<EditorStart> start;
};

std::string firstSelectedId(Model& model) {
    const QHL2::Assignment* first = model.getSelectionCount() == 1 ? model.getSelectedAssignment(0, 0) : nullptr;
    return first == nullptr ? std::string() : first->id;
}

TEST_F(KnobTouchSelectX11, TurningKnobOneWithConnectOnSelectsItAndTheAssignTabShowsItsControlChange) {
    AssigneryApp& app = start->app();
    ControllerManager& manager = *AssigneryApp::controllerManager();
    IController* controller = manager.findControllerByDisplayName("Brakka Controller MK2", 0);
    ASSERT_NE(controller, nullptr);
    Model& model = *controller->getModel();
    ASSERT_NE(app.mainWindow()->mainWidget(), nullptr);
    MainWidget& widget = *app.mainWindow()->mainWidget();
    LargeHeader& header = *widget.header;
    const auto loopUntil = [&app](const std::function<bool()>& condition) {
        const auto deadline = Clock::now() + kProgramDeadline;
        app.runModalLoop([&] { return condition() || Clock::now() > deadline; });
        return condition();
    };

    manager.selectController(size_t(manager.indexOfController(controller)));
    ASSERT_TRUE(loopUntil([&] { return model.isConnected() && header.connectButton->isEffectivelyEnabled(); }))
        << "bound, and the header offers Connect";
    // The service may have given the editor the unit already; else Connect asks for it.
    if (header.connectButton->getIndex() == 0)
        header.connectButton->setIndex(1, true);
    ASSERT_TRUE(loopUntil([&] { return model.isFocused() && header.connectButton->getIndex() == 1; }))
        << "Connect is on";
    model.clearSelection();
    // The user has the "Assign" tab open (as a click on its button opens it).
    widget.showAssignTab();
    ASSERT_EQ(widget.currentTab(), 2) << "the \"Assign\" tab";

    auto lastTurn = Clock::now() - kTurnAgainAfter;
    int direction = 1;
    EXPECT_TRUE(loopUntil([&] {
        if (firstSelectedId(model) == "Knob1")
            return true;
        if (Clock::now() - lastTurn >= kTurnAgainAfter) {
            EXPECT_TRUE(unit->say("knob 0 " + std::to_string(20 * direction)));
            direction = -direction;
            lastTurn = Clock::now();
        }
        return false;
    })) << "the turned knob is selected; selected: " << model.getSelectionCount() << " " << firstSelectedId(model);

    ASSERT_NE(widget.midiAssignmentPanel, nullptr);
    const MidiAssignmentPanel& panel = *widget.midiAssignmentPanel;
    EXPECT_TRUE(loopUntil([&] {
        const QWL::ButtonMenu* menu = typeMenuOf(panel);
        return menu != nullptr && menu->getText() == "Control Change";
    })) << "the panel's message type: "
        << (typeMenuOf(panel) == nullptr ? std::string("(no menu)") : typeMenuOf(panel)->getText());
    EXPECT_EQ(widget.currentTab(), 2) << "the \"Assign\" tab stays";
}

} // namespace
