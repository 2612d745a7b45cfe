// The editor's main window under Xvfb with openbox, clicked with xdotool: the service error's "Close", the logo
// "OVButton" that shows the about panel, a click that puts the panel away, and a device picked in the device menu,
// whose name the button shows and the editor keeps at its end. Where to click comes from the same window laid out on
// the headless window system in this process (the same fonts, the same 1266 x 625 client area). The program runs as
// its designers run it, with a style sheet from the "skin" folder beside it that only colours the about panel and
// the device menu's text, so that a screenshot sees them. A failed run keeps a screenshot in the temporary folder.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/GP/Region.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using namespace std::chrono_literals;

namespace {

constexpr auto kDeadline = 30s;
constexpr int kDeadlineMs = 30'000;

// Colours only: the layout stays the one measured headless with the program's own sheet.
constexpr const char* kSheet = R"(Button#AboutPanel { background-color: rgb(200, 40, 40); }
ButtonMenu#ControllerSelectionMenu { foreground-color: rgb(255, 255, 255); }
)";

struct Spot {
    QWL::Rect rect;
    int x() const { return (rect.left + rect.right) / 2; }
    int y() const { return (rect.top + rect.bottom) / 2; }
};

// The first live button under the widget whose text is the text.
QWL::Button* buttonWithText(QWL::Widget& widget, const std::string& text) {
    if (auto* button = dynamic_cast<QWL::Button*>(&widget); button != nullptr && button->getText() == text &&
                                                              button->isLive() && button->isVisible())
        return button;
    for (const auto& child : widget.getChildren()) {
        if (QWL::Button* found = buttonWithText(*child, text))
            return found;
    }
    return nullptr;
}

QWL::Button* popupButton(QWL::Pane& pane, const std::string& text) {
    for (const auto& popup : pane.getPopups()) {
        if (QWL::Button* found = buttonWithText(*popup, text))
            return found;
    }
    return nullptr;
}

// Where the clicks go, from the window laid out headless.
struct Layout {
    Spot close;
    Spot link;
    Spot logo;
    Spot version;
    Spot menuButton;
    Spot family;
    Spot device;
    std::string deviceName;
    std::string firstName;
};

void settle(AssigneryWindow& window) {
    GP::Region dirty;
    window.update(dirty);
}

void clickAt(AssigneryWindow& window, const Spot& spot) {
    settle(window);
    UIA::MouseEventData move{spot.x(), spot.y(), 0, 0, 0};
    window.onEvent(UIA::kPointerMoveEventCode, &move);
    UIA::MouseEventData press{spot.x(), spot.y(), 0, 1, UIA::kMousePress};
    window.onEvent(UIA::kPointerButtonEventCode, &press);
    UIA::MouseEventData release{spot.x(), spot.y(), 0, 1, UIA::kMouseRelease};
    window.onEvent(UIA::kPointerButtonEventCode, &release);
    settle(window);
}

void measureLayout(Layout& layout) {
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryWindow& window = *start.app().mainWindow();
    MainWidget& widget = *window.mainWidget();
    // The first tick finds the service missing, takes the models down and shows the error again.
    start.app().processJobs();
    settle(window);
    ASSERT_NE(widget.errorOverlay, nullptr) << "the start without the service shows the error";
    QWL::Button* close = buttonWithText(*widget.errorOverlay, "Close");
    ASSERT_NE(close, nullptr);
    layout.close = {close->getAbsoluteRect()};
    QWL::Widget& link = *widget.errorOverlay->getChildren().front()->getChildren()[2];
    ASSERT_EQ(link.getId().view(), "OverlayLink");
    layout.link = {link.getAbsoluteRect()};
    clickAt(window, layout.close);
    ASSERT_FALSE(widget.isErrorOverlayShown());

    layout.logo = {widget.inspectorHeader->logoButton->getAbsoluteRect()};
    clickAt(window, layout.logo);
    ASSERT_TRUE(widget.aboutPanel->isActive());
    layout.version = {widget.aboutLabel->getAbsoluteRect()};
    clickAt(window, layout.version);
    ASSERT_FALSE(widget.aboutPanel->isActive());

    LargeHeader& header = *widget.header;
    layout.firstName = header.controllerSelectionMenu->getText();
    layout.menuButton = {header.controllerSelectionMenu->getAbsoluteRect()};
    clickAt(window, layout.menuButton);
    QWL::Button* family = popupButton(window, "Brakka");
    ASSERT_NE(family, nullptr) << "the device menu opened";
    layout.family = {family->getAbsoluteRect()};
    clickAt(window, layout.family);
    // The family's first device that is an item of its own.
    const auto& familyMenu = header.controllerSelectionMenu->getMenu()->items[1].subMenu;
    ASSERT_TRUE(familyMenu);
    for (const QWL::MenuItem& item : familyMenu->items) {
        if (item.kind == QWL::kMenuItemAction && item.label != layout.firstName) {
            layout.deviceName = item.label;
            break;
        }
    }
    ASSERT_FALSE(layout.deviceName.empty());
    QWL::Button* device = popupButton(window, layout.deviceName);
    ASSERT_NE(device, nullptr) << "the family's sub-menu opened";
    layout.device = {device->getAbsoluteRect()};
    clickAt(window, layout.device);
    ASSERT_EQ(header.controllerSelectionMenu->getText(), layout.deviceName) << "the headless run picks it";
}

class MainWindowX11 : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "xwininfo", "import", "convert", "wmctrl"}) {
            if (TestSupport::findProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
        }
        const std::filesystem::path built = std::string(OV_TEST_BIN_DIR) + "/assignery";
        if (!std::filesystem::exists(built))
            GTEST_SKIP() << built << " was not built";
        // The program beside a skin whose sheet colours what the screenshots look at.
        m_editor = programBesideSkin(built, m_folder.path() / "program", kSheet);
        m_session.emplace(true, 1600, 1000);
        if (!m_session->ready())
            GTEST_SKIP() << "no X server for the test: " << m_session->why();
    }
    void TearDown() override {
        if (HasFailure() && m_session && m_session->ready()) {
            const auto shot = TestSupport::temporaryFolder() / "assignery-main-window-failure.png";
            m_session->run("import -window root png:" + shot.string());
            std::printf("the screen at the failure: %s\n", shot.c_str());
        }
    }

    // The client area's top-left corner on the screen: below the menu bar's strip of the window.
    bool findWindow() {
        const std::string found =
            m_session->run("xdotool search --onlyvisible --name '^Orvanta Assignery$'").output;
        m_window = found.substr(0, found.find('\n'));
        if (m_window.empty())
            return false;
        const std::string info = m_session->run("xwininfo -id " + m_window).output;
        m_x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
        m_y = TestSupport::xwininfoField(info, "Absolute upper-left Y:") + TestSupport::xwininfoField(info, "Height:") - AssigneryWindow::kClientHeight;
        return m_x >= 0 && m_y >= 0;
    }
    void click(const Spot& spot) {
        m_session->run("xdotool mousemove --sync " + std::to_string(m_x + spot.x()) + " " +
                       std::to_string(m_y + spot.y()) + " click 1");
    }
    // A signature of the screen's pixels in the spot.
    std::string pixels(const Spot& spot) {
        const auto shot = m_folder.path() / "shot.png";
        m_session->run("import -window root png:" + shot.string());
        const QWL::Rect& r = spot.rect;
        return m_session
            ->run("convert " + shot.string() + " -crop " + std::to_string(r.right - r.left) + "x" +
                  std::to_string(r.bottom - r.top) + "+" + std::to_string(m_x + r.left) + "+" +
                  std::to_string(m_y + r.top) + " +repage -format %# info:")
            .output;
    }

    EditorWorld m_world;
    std::string m_editor;
    std::optional<TestSupport::XvfbSession> m_session;
    TestSupport::ScratchFolder m_folder{TestSupport::temporaryFolder(), "ovmainwindow"};
    std::string m_window;
    int m_x = 0;
    int m_y = 0;
};

} // namespace

TEST_F(MainWindowX11, TheLogoShowsTheAboutPanelAndTheDeviceMenuPicksADevice) {
    Layout layout;
    measureLayout(layout);
    if (HasFatalFailure())
        return;

    // A runtime folder of its own: this process's claim of the single instance stays with the one above.
    const std::filesystem::path runtime = m_folder.path() / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    m_world.environment().set("XDG_RUNTIME_DIR", runtime.string());
    // The headless run's pick is not the start's selection.
    EditorWorld::writeSettings([&] {
        GP::registrySetBool("I'm a GUI designer", true, GP::kRegistryScopeUser);
        GP::registrySetString("SelectedController", layout.firstName, GP::kRegistryScopeUser);
    });
    TestSupport::ProgramPeer editor(m_session->display(), m_editor, {});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return findWindow(); }, kDeadline))
        << "the editor's window; the editor ended with " << editor.waitExit(100);
    m_session->run("xdotool windowactivate --sync " + m_window);

    // The error of the missing service goes with its "Close" (clicked again should the first tick show it anew).
    const std::string withError = pixels(layout.link);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            if (pixels(layout.link) != withError)
                return true;
            click(layout.close);
            return false;
        },
        kDeadline))
        << "the error overlay and its link went";
    const std::string withoutAbout = pixels(layout.version);

    click(layout.logo);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.version) != withoutAbout; }, kDeadline))
        << "the version shows where the about panel puts it";
    click(layout.version);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.version) == withoutAbout; }, kDeadline))
        << "a click puts the panel away";

    const std::string beforeName = pixels(layout.menuButton);
    click(layout.menuButton);
    click(layout.family);
    click(layout.device);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.menuButton) != beforeName; }, kDeadline))
        << "the button shows another name";

    ASSERT_EQ(m_session->run("wmctrl -i -c " + m_window).status, 0);
    EXPECT_EQ(editor.waitExit(kDeadlineMs), 0);
    EXPECT_EQ(EditorWorld::readString("SelectedController"), layout.deviceName) << "the device picked";
}
