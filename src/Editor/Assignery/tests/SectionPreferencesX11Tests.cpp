// The Spindra Dirix S5's page of the preferences as a user works it: the editor in this process beside the real
// hardware service on the simulated bus with a simulated S5. With Connect on, the "Preferences" dialog shows the S5's
// page with "Display" and "Brightness"; a drag of the "Brightness" slider to its right end sets the unit's screen
// brightness, which a second client of the service then reads as 100. When the test runs alone in its process (as
// ctest runs it) the windows go to an X server of its own (Xvfb with openbox), xdotool drags the slider and a failed
// run keeps a screenshot; run beside other tests, or without Xvfb, the drag is the same pointer events sent to the
// headless dialog. The test is the UI thread: the dialog's own loop runs while it waits.

#include "EditorTestSupport.h"
#include "OV/TestSupport/DevicehostTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Region.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/Models/Spindra.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Grip.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Slider.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/Switcher.h"
#include "OV/QWL/Window.h"
#include "OV/TestSupport/DeviceProxyRecorder.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kSerial = "OVS50001";
constexpr const char* kFamily = "Spindra Dirix S5";

// The panel's "Display" header and the caption of its display brightness row.
std::string displayTexts(const PreferencePanel& panel) {
    std::string texts;
    for (const auto& row : panel.getChildren()) {
        const auto* header = dynamic_cast<const QWL::Label*>(row.get());
        if (header != nullptr && row->getId().view() == "Display")
            texts += header->getText() + ";";
    }
    const std::shared_ptr<QWL::Widget> slider = panel.rowWidget(PreferencePanel::kDisplayBrightnessCode);
    if (slider != nullptr && slider->getParent() != nullptr) {
        for (const auto& part : slider->getParent()->getChildren())
            if (const auto* caption = dynamic_cast<const QWL::Label*>(part.get()))
                texts += caption->getText() + ";";
    }
    return texts;
}

class S5PreferencesX11 : public ::testing::Test {
protected:
    void SetUp() override {
        OV_ASSERT_SET_UP(session.start());
        screen = screenOfThisProcess();
        if (screen != nullptr)
            world.environment().set("OV_WINDOW_SYSTEM", "x11").set("DISPLAY", screen->display());
        OV_ASSERT_SET_UP(session.plug(kFamily, kSerial));
        ASSERT_TRUE(session.awaitNotice(kSerial, true)) << "the service announces the S5";
        start.emplace();
        ASSERT_TRUE(start->started());
    }
    void TearDown() override {
        if (HasFailure() && screen != nullptr)
            screen->keepScreenshot("assignery-s5-preferences-failure");
        start.reset();
    }

    bool loopUntil(const std::function<bool()>& condition) {
        return AssigneryTesting::loopUntil(start->app(), condition);
    }

    // Drags the slider's thumb to past the slider's right end: with xdotool on the X server, else as the pointer
    // events of the headless window system.
    void drag(const QWL::Slider& slider, QWL::Pane& pane) {
        const QWL::Rect thumb = slider.getThumb().getAbsoluteRect();
        const int y = (thumb.top + thumb.bottom) / 2;
        const int from = (thumb.left + thumb.right) / 2;
        const int to = slider.getAbsoluteRect().right + 40;
        if (screen == nullptr) {
            auto* windowing = dynamic_cast<QWL::WindowingPane*>(&pane);
            ASSERT_NE(windowing, nullptr);
            UIA::MouseEventData press{from, y, 0, UIA::kMouseButtonLeft, UIA::kMousePress};
            windowing->onEvent(UIA::kPointerButtonEventCode, &press);
            UIA::MouseEventData move{to, y, 0, 0, 0};
            windowing->onEvent(UIA::kPointerCapturedMoveEventCode, &move);
            UIA::MouseEventData release{to, y, 0, UIA::kMouseButtonLeft, UIA::kMouseRelease};
            windowing->onEvent(UIA::kPointerButtonEventCode, &release);
            return;
        }
        const std::string found = screen->run("xdotool search --onlyvisible --name '^Preferences$'").output;
        const std::string window = found.substr(0, found.find('\n'));
        ASSERT_FALSE(window.empty()) << "the Preferences dialog on the screen";
        const std::string info = screen->run("xwininfo -id " + window).output;
        const int left = TestSupport::xwininfoField(info, "Absolute upper-left X:");
        const int top = TestSupport::xwininfoField(info, "Absolute upper-left Y:");
        const auto at = [&](int x) {
            return " mousemove --sync " + std::to_string(left + x) + " " + std::to_string(top + y);
        };
        ASSERT_EQ(
            screen->run("xdotool" + at(from) + " mousedown 1" + at((from + to) / 2) + at(to) + " mouseup 1").status, 0);
    }

    EditorWorld world;
    EditorTesting::DevicehostSession session;
    TestSupport::XvfbSession* screen = nullptr;
    std::optional<EditorStart> start;
};

TEST_F(S5PreferencesX11, DraggingTheDisplayBrightnessToTheRightEndSetsTheUnitsScreenToAHundred) {
    AssigneryApp& app = start->app();
    ControllerManager& manager = *AssigneryApp::controllerManager();
    IController* controller = manager.findControllerByDisplayName(kFamily, 0);
    ASSERT_NE(controller, nullptr);
    Model& model = *controller->getModel();
    ASSERT_NE(app.mainWindow()->mainWidget(), nullptr);
    LargeHeader& header = *app.mainWindow()->mainWidget()->header;
    manager.selectController(size_t(manager.indexOfController(controller)));
    ASSERT_TRUE(loopUntil([&] { return model.isConnected() && header.connectButton->isEffectivelyEnabled(); }))
        << "bound, and the header offers Connect";
    if (header.connectButton->getIndex() == 0)
        header.connectButton->setIndex(1, true);
    ASSERT_TRUE(loopUntil([&] { return PreferencePanel::focusedProxyOf(&model) != nullptr; })) << "Connect is on";

    AssigneryWindow& window = *app.mainWindow();
    auto& application = static_cast<UIA::Application&>(*UIA::getApplication());
    std::string texts;
    int position = -1;
    bool enabled = false;
    // Inside the dialog's loop, one step per timer so that the loop paints and takes input between them: the S5's
    // tab pressed; once its page is laid out and enabled, the drag; once the slider reached its end (or by the
    // deadline), "OK".
    enum class Stage { ShowPage, Drag, AwaitEnd } stage = Stage::ShowPage;
    const auto deadline = Clock::now() + kProgramDeadline;
    std::uint64_t pending = 0;
    std::function<void()> step = [&] {
        PreferenceWidget* page = window.preferencesWidget();
        if (page == nullptr)
            return;
        PreferencePanel* panel = nullptr;
        for (PreferencePanel* shown : page->devicePanels())
            if (shown->getController() == controller)
                panel = shown;
        auto* slider = panel != nullptr
                           ? dynamic_cast<QWL::Slider*>(panel->rowWidget(PreferencePanel::kDisplayBrightnessCode).get())
                           : nullptr;
        bool done = Clock::now() > deadline || slider == nullptr;
        if (!done && stage == Stage::ShowPage) {
            for (std::size_t n = 0; n < page->tabButtons().size(); ++n)
                if (page->tabButtons()[n]->getText() == kFamily)
                    page->selectDeviceButton(n);
            stage = Stage::Drag;
        } else if (!done && stage == Stage::Drag) {
            // Laid out on the shown page (right of the tab buttons) and enabled.
            if (slider->isEffectivelyEnabled() &&
                slider->getAbsoluteRect().left > page->tabButtons().front()->getAbsoluteRect().right) {
                texts = displayTexts(*panel);
                enabled = true;
                drag(*slider, *page->getPane());
                stage = Stage::AwaitEnd;
            }
        } else if (!done) {
            done = slider->getPosition() == slider->maximumPosition();
        }
        if (done) {
            position = slider != nullptr ? slider->getPosition() : -1;
            static_cast<QWL::Button&>(*page->getChildren()[2]->getChildren().front()).clicked(nullptr);
            return;
        }
        pending = application.startTimer(50'000, step);
    };
    pending = application.startTimer(200'000, step);
    window.showPreferences();
    application.stopTimer(pending);

    EXPECT_EQ(texts, "Display;Brightness;");
    EXPECT_TRUE(enabled) << "the row is laid out and enabled while the editor holds the unit";
    EXPECT_EQ(position, 100);

    // A second client of the service reads the unit's screen 0.
    QHL2::Testing::RecordingCallback callback;
    QHL2::Spindra::DirixS5::Controller second;
    ASSERT_TRUE(second.attach(kSerial, QHL2::FourCC::EditorApplication, QHL2::FourCC::MidiClient, &callback))
        << second.getErrorText();
    QHL2::Interfaces::LCDDisplay* screens = second.getLCDDisplay();
    ASSERT_NE(screens, nullptr);
    std::uint32_t brightness = 0;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return screens->readBrightness(0, brightness) && brightness == 100; },
                                       std::chrono::milliseconds(kProgramDeadlineMs)))
        << "'dgB' for screen 0 answers " << brightness;
}

} // namespace
