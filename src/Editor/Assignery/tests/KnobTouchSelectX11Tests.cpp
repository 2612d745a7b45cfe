// A knob turned on the unit selects it in the editor: the editor in this process beside the real hardware service on
// the simulated bus, the Brakka MK2's controls plugged by an ovsim whose input the test writes. With Connect on and
// the "Assign" tab open, turning knob 1 selects "Knob1", and the tab's message-type menu shows its "Control Change".
// When the test runs alone in its process (as ctest runs it), the windows go to an X server of its own (Xvfb with
// openbox) and a failed run keeps a screenshot in the temporary folder; run beside other tests, or without Xvfb,
// they stay headless, which the widget checks do not mind. The test is the UI thread: the window's own loop runs
// while it waits.

#include "EditorTestSupport.h"
#include "OV/TestSupport/DevicehostTestSupport.h"
#include "PanelTestSupport.h"
#include "PlayedUnitTestSupport.h"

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

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using OV::PanelTesting::typeMenuOf;
using Clock = std::chrono::steady_clock;

namespace {

// Between two turns of the knob while the test waits for the selection: the unit's clients may still be starting
// when the first turn goes out, so the knob is turned again until the editor answers.
constexpr std::chrono::milliseconds kTurnAgainAfter{300};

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

TEST_F(KnobTouchSelectX11, TurningKnobOneWithConnectOnSelectsItAndTheAssignTabShowsItsControlChange) {
    AssigneryApp& app = start->app();
    Model* connected = connectedBrakkaMK2(app);
    ASSERT_NE(connected, nullptr);
    Model& model = *connected;
    MainWidget& widget = *app.mainWindow()->mainWidget();
    const auto loopUntil = [&app](const std::function<bool()>& condition) {
        return AssigneryTesting::loopUntil(app, condition);
    };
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
    })) << "the turned knob is selected; selected: "
        << model.getSelectionCount() << " " << firstSelectedId(model);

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
