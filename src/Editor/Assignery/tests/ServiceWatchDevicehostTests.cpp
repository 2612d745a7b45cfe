// The editor in this process beside the real hardware service on the simulated bus: the simulated Brakka MK2 is
// bound and shown connected through the event pump; the service's end shuts the models down behind the error
// overlay, and its return attaches them again and removes it; Connect in the device header takes the unit for the
// editor. The test is the UI thread: it runs the ticks' job pump (or the window's loop) itself while it waits.

#include "EditorTestSupport.h"
#include "OV/TestSupport/DevicehostTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Assignery/MainWindowContent.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using Clock = std::chrono::steady_clock;

namespace {

// Only the overlay matters here.
class OverlayContent : public MainWindowContent {
public:
    bool isErrorOverlayShown() const override { return shown; }
    void showErrorOverlay(const ErrorOverlayDescription&) override { shown = true; }
    void hideErrorOverlay() override { shown = false; }
    bool shown = false;
};

// A report of the watcher waits for one poll interval and one timed wait; a loaded machine gets room.

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The service with the simulated Brakka MK2 plugged, and the editor started beside it.
class AssigneryServiceWatchDevicehost : public ::testing::Test {
protected:
    void startBesideService() {
        OV_ASSERT_SET_UP(session.start());
        OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0001"));
        start.emplace();
        ASSERT_TRUE(start->started());
    }
    void TearDown() override { start.reset(); }

    EditorWorld world;
    EditorTesting::DevicehostSession session;
    std::optional<EditorStart> start;
};

TEST_F(AssigneryServiceWatchDevicehost, TheServicesEndShowsTheOverlayAndDisconnectsTheUnitAndItsReturnUndoesBoth) {
    OV_ASSERT_SET_UP(startBesideService());
    AssigneryApp& app = start->app();
    EXPECT_TRUE(app.serviceState().running.load()) << "the first check found the service";
    auto recording = std::make_unique<OverlayContent>();
    OverlayContent& content = *recording;
    app.mainWindow()->setContent(std::move(recording));
    ControllerManager& manager = *AssigneryApp::controllerManager();
    IController& controller = *manager.findControllerByDisplayName("Brakka Controller MK2", 0);
    // The ticks of the window: the pump runs while the test waits.
    const auto ticksUntil = [&app](const std::function<bool()>& condition) {
        return EditorTesting::waitUntil(
            [&] {
                app.processJobs();
                return condition();
            },
            kProgramDeadline);
    };

    ASSERT_TRUE(ticksUntil([&] { return controller.getModel()->isConnected(); })) << "bound and dispatched";
    manager.selectController(size_t(manager.indexOfController(&controller)));
    EXPECT_FALSE(content.shown);

    const auto killed = Clock::now();
    session.killService();
    ASSERT_TRUE(ticksUntil([&] { return content.shown; })) << "the overlay within the deadline";
    std::cout << "[ figure ] service killed to the overlay: " << millisecondsSince(killed) << " ms\n";
    EXPECT_FALSE(manager.modelsAttached);
    EXPECT_FALSE(controller.getModel()->isConnected());
    std::string saved;
    GP::registryGetString("SelectedController", "", saved, GP::kRegistryScopeUser);
    EXPECT_EQ(saved, controller.getName());

    session.unplug("OVSIM0001");
    OV_ASSERT_SET_UP(session.restartService());
    const auto restarted = Clock::now();
    ASSERT_TRUE(ticksUntil([&] { return manager.modelsAttached && !content.shown; })) << "attached again";
    std::cout << "[ figure ] service back to the models attached: " << millisecondsSince(restarted) << " ms\n";
    EXPECT_TRUE(manager.hasHardwareSubscription());
    EXPECT_EQ(manager.getSelectedController(), &controller) << "the saved selection";
    OV_ASSERT_SET_UP(session.plug("Brakka MK2", "OVSIM0002"));
    EXPECT_TRUE(ticksUntil([&] { return controller.getModel()->isConnected(); })) << "the unit is bound again";
}

TEST_F(AssigneryServiceWatchDevicehost, ConnectTakesTheUnitForTheEditorAndTheHeadersSwitchEndsOn) {
    OV_ASSERT_SET_UP(startBesideService());
    AssigneryApp& app = start->app();
    ControllerManager& manager = *AssigneryApp::controllerManager();
    IController& controller = *manager.findControllerByDisplayName("Brakka Controller MK2", 0);
    Model& model = *controller.getModel();
    ASSERT_NE(app.mainWindow()->mainWidget(), nullptr);
    LargeHeader& header = *app.mainWindow()->mainWidget()->header;
    // The window's own loop: its ticks run the job pump and the header's timer.
    const auto loopUntil = [&app](const std::function<bool()>& condition) {
        return AssigneryTesting::loopUntil(app, condition);
    };

    manager.selectController(size_t(manager.indexOfController(&controller)));
    ASSERT_TRUE(loopUntil([&] { return model.isConnected() && header.connectButton->isEffectivelyEnabled(); }))
        << "bound, and the header offers Connect";
    // On the simulated bus the service may give the editor the unit's focus on its own once it is bound, so the
    // switch can be on already. A click moves the switch to the other index, which the header answers by showing
    // the model's state again; from off it asks the service for the unit and waits for its answer.
    const int before = header.connectButton->getIndex();
    header.connectButton->setIndex(1 - before, true);
    EXPECT_EQ(header.connectButton->getIndex(), before) << "the switch shows the model, not the click";
    EXPECT_TRUE(loopUntil([&] { return model.isFocused() && header.connectButton->getIndex() == 1; }))
        << "the service granted the focus and the switch follows";
}

} // namespace
