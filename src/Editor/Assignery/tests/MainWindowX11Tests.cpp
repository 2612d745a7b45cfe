// The editor's main window under Xvfb with openbox, clicked with xdotool: the service error's "Close", the logo
// "OVButton" that shows the about panel, a click that puts the panel away, and a device picked in the device menu,
// whose name the button shows and the editor keeps at its end. Where to click comes from the same window laid out on
// the headless window system in this process (the same fonts, the same 1266 x 625 client area). The program runs as
// its designers run it, with a style sheet from the "skin" folder beside it that colours the about panel and the
// device menu's text, so that a screenshot sees them, before the editor's own rules. Beside the hardware service on the
// simulated bus, a GTK program drags a template file and a text file onto the first row of the "Templates" tab; the
// editor's automation keywords tell what its list holds. A failed run keeps a screenshot of the screen at the failure
// in its folder.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/DeviceHeader.h"
#include "OV/Assignery/InspectorHeader.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Assignery/TemplatesAndPages.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Region.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Stack.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"
#include "OV/UIA/MenuGeometry.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;
using namespace std::chrono_literals;

namespace {

// Colours only: the layout stays the one measured headless with the program's own sheet.
constexpr const char* kSheet =
    R"(Button#AboutPanel, Button#AboutPanel:over, Button#AboutPanel:down { background-color: rgb(200, 40, 40); }
ButtonMenu#ControllerSelectionMenu { foreground-color: rgb(255, 255, 255); }
Label#OverlayLink, Label#OverlayLink:over { background-color: rgb(40, 200, 40); }
)";
// The error overlay's link in that sheet, as the screenshot tool writes a pixel.
constexpr const char* kLinkColour = "srgb(40,200,40)";

struct Spot {
    QWL::Rect rect;
    int x() const { return (rect.left + rect.right) / 2; }
    int y() const { return (rect.top + rect.bottom) / 2; }
};

// The first live button under the widget whose text is the text.
QWL::Button* buttonWithText(QWL::Widget& widget, const std::string& text) {
    if (auto* button = dynamic_cast<QWL::Button*>(&widget);
        button != nullptr && button->getText() == text && button->isLive() && button->isVisible())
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
    // The client area's height once the start has fitted the window to the first controller's picture.
    int clientHeight = 0;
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
    // The first pass fitted the window to the first controller's picture; the window lays itself out at that size
    // once the resize reaches it, here at once.
    layout.clientHeight = window.size(1).height;
    window.setSize(window.size(1).width, layout.clientHeight);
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
        m_editor = programBesideSkin(built, m_folder.path() / "program", kSheet, true);
        m_session.emplace(true, 1600, 1000);
        if (!m_session->ready())
            GTEST_SKIP() << "no X server for the test: " << m_session->why();
    }
    void TearDown() override { keepScreenshotOfAFailure(); }

    // Once a check failed, the screen goes into the test's folder, which then keeps it alone (once: a test calls it
    // before it closes the editor, the tear-down after an early end, while the programs still show their windows).
    void keepScreenshotOfAFailure() {
        if (!HasFailure() || m_screenshotKept || !m_session || !m_session->ready())
            return;
        m_screenshotKept = true;
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::filesystem::path shot = m_folder.path() / ("screen-at-failure-" + test + ".png");
        m_session->keepScreenshotAs(shot);
        m_folder.keepOnly(shot);
    }
    // The editor on the test's display; it lives until after the tear-down's screenshot.
    TestSupport::ProgramPeer& startEditor() {
        m_program.emplace(m_session->display(), m_editor, std::vector<std::string>{});
        return *m_program;
    }

    // The editor started below gets a runtime folder of its own: this process's claim of the single instance stays
    // with the headless start.
    void useRuntimeFolderOfItsOwn() {
        const std::filesystem::path runtime = m_folder.path() / "run";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        m_world.environment().set("XDG_RUNTIME_DIR", runtime.string());
    }
    // The client area's top-left corner on the screen: below the menu bar's strip of the window.
    bool findWindow() {
        const std::string found = m_session->run("xdotool search --onlyvisible --name '^Orvanta Assignery$'").output;
        m_window = found.substr(0, found.find('\n'));
        if (m_window.empty())
            return false;
        const std::string info = m_session->run("xwininfo -id " + m_window).output;
        m_x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
        // The client area lies below the window's own menu bar; the window fits its height to the device picture.
        m_y = TestSupport::xwininfoField(info, "Absolute upper-left Y:") + UIA::menuBarHeight();
        return m_x >= 0 && m_y >= 0;
    }
    void click(const Spot& spot) {
        m_session->run("xdotool mousemove --sync " + std::to_string(m_x + spot.x()) + " " +
                       std::to_string(m_y + spot.y()) + " click 1");
    }
    // A signature of the screen's pixels in the spot.
    std::string pixels(const Spot& spot) {
        const std::string shot = screenshot();
        const QWL::Rect& r = spot.rect;
        return m_session
            ->run("convert " + shot + " -crop " + std::to_string(r.right - r.left) + "x" +
                  std::to_string(r.bottom - r.top) + "+" + std::to_string(m_x + r.left) + "+" +
                  std::to_string(m_y + r.top) + " +repage -format %# info:")
            .output;
    }
    // The colour of the spot's top-left inner pixel, which a text's glyphs leave alone ("srgb(40,200,40)").
    std::string cornerPixel(const Spot& spot) {
        const std::string shot = screenshot();
        return m_session
            ->run("convert " + shot + " -format '%[pixel:p{" + std::to_string(m_x + spot.rect.left + 1) + "," +
                  std::to_string(m_y + spot.rect.top + 1) + "}]' info:")
            .output;
    }
    std::string screenshot() {
        const std::string shot = (m_folder.path() / "shot.png").string();
        m_session->run("import -window root png:" + shot);
        return shot;
    }

    EditorWorld m_world;
    std::string m_editor;
    std::optional<TestSupport::XvfbSession> m_session;
    TestSupport::ScratchFolder m_folder{TestSupport::temporaryFolder(), "ovmainwindow"};
    std::string m_window;
    int m_x = 0;
    int m_y = 0;
    // The client area's height, as the headless start laid it out (measureLayout).
    int m_clientHeight = AssigneryWindow::kClientHeight;
    bool m_screenshotKept = false;
    std::optional<TestSupport::ProgramPeer> m_program;
};

TEST_F(MainWindowX11, TheLogoShowsTheAboutPanelAndTheDeviceMenuPicksADevice) {
    Layout layout;
    measureLayout(layout);
    if (HasFatalFailure())
        return;
    m_clientHeight = layout.clientHeight;

    useRuntimeFolderOfItsOwn();
    // The headless run's pick is not the start's selection.
    EditorWorld::writeSettings([&] {
        GP::registrySetBool("I'm a GUI designer", true, GP::kRegistryScopeUser);
        GP::registrySetString("SelectedController", layout.firstName, GP::kRegistryScopeUser);
    });
    TestSupport::ProgramPeer& editor = startEditor();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return findWindow(); }, kProgramDeadline))
        << "the editor's window; the editor ended with " << editor.waitExit(100);
    m_session->run("xdotool windowactivate --sync " + m_window);

    // The error of the missing service shows (the window is mapped before it is painted: a click before that goes
    // to the overlay about to cover it), then goes with its "Close" (clicked again should the first tick show it anew).
    const auto overlayShown = [&] { return cornerPixel(layout.link) == kLinkColour; };
    ASSERT_TRUE(TestSupport::waitUntil(overlayShown, kProgramDeadline)) << "the error overlay and its link";
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            if (!overlayShown())
                return true;
            click(layout.close);
            return false;
        },
        kProgramDeadline))
        << "the error overlay and its link went";
    const std::string withoutAbout = pixels(layout.version);

    click(layout.logo);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.version) != withoutAbout; }, kProgramDeadline))
        << "the version shows where the about panel puts it";
    click(layout.version);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.version) == withoutAbout; }, kProgramDeadline))
        << "a click puts the panel away";

    // Each click waits for what the one before opened: on a loaded machine the menu is mapped well after the click
    // that opens it, and a click before that lands on the picture behind it.
    const std::string beforeName = pixels(layout.menuButton);
    const std::string beforeMenu = pixels(layout.family);
    click(layout.menuButton);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.family) != beforeMenu; }, kProgramDeadline))
        << "the device menu opened";
    const std::string beforeSubMenu = pixels(layout.device);
    click(layout.family);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.device) != beforeSubMenu; }, kProgramDeadline))
        << "the family's sub-menu opened";
    click(layout.device);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return pixels(layout.menuButton) != beforeName; }, kProgramDeadline))
        << "the button shows another name";

    keepScreenshotOfAFailure();
    ASSERT_EQ(m_session->run("wmctrl -i -c " + m_window).status, 0);
    EXPECT_EQ(editor.waitExit(kProgramDeadlineMs), 0);
    EXPECT_EQ(EditorWorld::readString("SelectedController"), layout.deviceName) << "the device picked";
}

constexpr const char* kModelName = "Brakka Controller MK2";
constexpr const char* kDroppedName = "Dropped from the desktop";
// The GTK program's window: 200 x 200 at the screen's bottom right corner, off the editor's window.
constexpr int kPeerX = 1380;
constexpr int kPeerY = 780;

// Where the drop goes, from the window laid out headless with the model picked, and the template file dropped.
struct ListLayout {
    Spot templatesTab;
    Spot firstRow;
    // The model's controller as the selection setting names it, and the template on the first row.
    std::string controllerName;
    std::string firstName;
    std::filesystem::path templateFile;
};

// Lays the window out as with the service running (the models attached) and writes the first template, renamed,
// into a file of the family's extension in the folder, as "Copy To" writes one.
void measureTemplateList(ListLayout& layout, const std::filesystem::path& folder) {
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryWindow& window = *start.app().mainWindow();
    MainWidget& widget = *window.mainWidget();
    start.app().onServiceStatus(true);
    if (widget.isErrorOverlayShown())
        widget.hideErrorOverlay();
    ControllerManager& manager = *AssigneryApp::controllerManager();
    const int index = manager.indexOfDisplayName(kModelName);
    ASSERT_GE(index, 0);
    widget.selectControllerByIndex(index);
    settle(window);
    ASSERT_NE(manager.getSelectedController(), nullptr);
    layout.controllerName = manager.getSelectedController()->getName();
    Model& model = *manager.getSelectedModel();
    ASSERT_GE(model.getTemplateCount(), 1u);

    layout.templatesTab = {widget.tabButtons[MainWidget::kTemplatesTab]->getAbsoluteRect()};
    clickAt(window, layout.templatesTab);
    ASSERT_EQ(widget.inspectorTabStack->getCurrentIndex(), MainWidget::kTemplatesTab) << "the \"Templates\" tab shows";
    TemplateList& list = *widget.lists()->getTemplateList();
    ASSERT_EQ(list.firstShownItem(), 0);
    layout.firstRow = {list.getRows().getChildren().front()->getAbsoluteRect()};
    layout.firstName = model.getTemplateName(0);
    ASSERT_NE(layout.firstName, kDroppedName);

    const GP::FileType* type = findRegisteredFileType(model.kind);
    ASSERT_TRUE(type != nullptr && !type->extensions.empty());
    layout.templateFile = folder / (kDroppedName + ("." + type->extensions.front()));
    model.setTemplateName(0, kDroppedName);
    ASSERT_TRUE(model.saveTemplateFile(0, layout.templateFile));
    model.setTemplateName(0, layout.firstName);
}

// A file URI of the path: every byte but the unreserved ones and the slashes percent-encoded.
std::string fileUri(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

// The main window beside the hardware service on the simulated device bus, so that its models stay attached, with
// the automation marker beside the program: its keywords are served on a port of its own.
class MainWindowX11Drops : public MainWindowX11 {
protected:
    void SetUp() override {
        MainWindowX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (m_session
                ->run("/usr/bin/python3 -c 'import gi; gi.require_version(\"Gtk\", \"3.0\"); "
                      "from gi.repository import Gtk'")
                .status != 0)
            GTEST_SKIP() << "GTK 3 for Python is not installed (Debian packages python3-gi and gir1.2-gtk-3.0)";
        if (!std::filesystem::exists(m_serviceProgram))
            GTEST_SKIP() << m_serviceProgram << " was not built";
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_world.pipeFolder());
        std::filesystem::create_directory(m_folder.path() / "program" / "Assignery.robot_enable");
        m_port = TestSupport::freeLoopbackPort();
        ASSERT_GT(m_port, 0);
        m_world.environment().set("OV_AUTOMATION_PORT", std::to_string(m_port)).set("OV_DEVICE_BUS", "simulated");
    }
    void TearDown() override {
        MainWindowX11::TearDown();
        if (m_service) {
            m_service->kill(SIGTERM);
            m_service->wait();
        }
    }

    void startService() {
        m_service.emplace(m_serviceProgram, std::vector<std::string>{});
        ASSERT_TRUE(m_service->started());
        ASSERT_TRUE(m_world.serviceListensWithin(kProgramDeadline)) << "the service's main port and device bus";
    }
    // What the keyword returned, through python3's xmlrpc.client; "FAIL: " and the error for a keyword that
    // failed, empty without an answer.
    std::string keyword(const std::string& name, const std::string& argument = {}) const {
        std::string command = "/usr/bin/python3 -c 'import sys, xmlrpc.client; "
                              "r = xmlrpc.client.ServerProxy(\"http://127.0.0.1:%s/RPC2\" % sys.argv[1])"
                              ".run_keyword(sys.argv[2], sys.argv[3:]); "
                              "sys.stdout.write(str(r[\"return\"]) if r[\"status\"] == \"PASS\" else "
                              "\"FAIL: \" + r[\"error\"])' " +
                              std::to_string(m_port) + " " + name;
        if (!argument.empty())
            command += " " + argument;
        return m_session->run(command).output;
    }
    void moveTo(int x, int y, const std::string& then = {}) {
        ASSERT_EQ(m_session->run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " " + then)
                      .status,
                  0);
    }

    const std::string m_serviceProgram = std::string(OV_TEST_BIN_DIR) + "/devicehost";
    std::optional<QHL2::IPCTesting::ChildProcess> m_service;
    int m_port = -1;
    // The GTK program that drags, alive until after the tear-down's screenshot.
    std::optional<TestSupport::ProgramPeer> m_peer;
};

// A GTK program drags a template file and a text file from its window onto the first row of the template list:
// the list takes the drag, the template lands on the first row and the text file adds nothing.
TEST_F(MainWindowX11Drops, ATemplateFileAndATextFileDroppedOnTheFirstRowAddOneTemplateThere) {
    const std::filesystem::path files = m_folder.path() / "files with spaces";
    std::filesystem::create_directories(files);
    ListLayout layout;
    measureTemplateList(layout, files);
    if (HasFatalFailure())
        return;
    const std::filesystem::path text = files / "notes.txt";
    TestSupport::writeTextFile(text, "not a template");

    useRuntimeFolderOfItsOwn();
    EditorWorld::writeSettings([&] {
        GP::registrySetBool("I'm a GUI designer", true, GP::kRegistryScopeUser);
        GP::registrySetString("SelectedController", layout.controllerName, GP::kRegistryScopeUser);
    });
    startService();
    if (HasFatalFailure())
        return;
    TestSupport::ProgramPeer& editor = startEditor();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return findWindow(); }, kProgramDeadline))
        << "the editor's window; the editor ended with " << editor.waitExit(100);
    m_session->run("xdotool windowactivate --sync " + m_window);
    // The models attached beside the service, the model of the setting selected.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return keyword("device.query.selected.name") == kModelName; }, kProgramDeadline))
        << keyword("device.query.selected.name");
    const int before = std::atoi(keyword("template.query.count").c_str());
    ASSERT_GE(before, 1);
    ASSERT_EQ(keyword("template.query.name", "0"), layout.firstName);
    click(layout.templatesTab);

    const std::string script = std::string(OV_TEST_SOURCE_DIR) + "/platform/window/tests/data/xdnd_peer.py";
    TestSupport::ProgramPeer& peer =
        m_peer.emplace(m_session->display(), "/usr/bin/python3",
                       std::vector<std::string>{script, "watchedsource", std::to_string(kPeerX), std::to_string(kPeerY),
                                                fileUri(layout.templateFile), fileUri(text)});
    ASSERT_EQ(peer.line(kProgramDeadlineMs), "ready");
    // In the row's upper half: a drop there goes before the row's template.
    const int toX = m_x + layout.firstRow.x();
    const int toY = m_y + layout.firstRow.rect.top + (layout.firstRow.rect.bottom - layout.firstRow.rect.top) / 4;
    ASSERT_FALSE(toX >= kPeerX && toY >= kPeerY) << "the GTK window covers the row";
    // A press and a glide inside the GTK window start its drag; from there, where no target is, the drag goes onto
    // the row in one move. GTK sends a target one move at a time and drops the moves made while it waits for the
    // answer to the one before: a glide across the editor's window could end with the list never told of the row.
    moveTo(kPeerX + 100, kPeerY + 100, "mousedown 1");
    ASSERT_EQ(m_session
                  ->run("xdotool mousemove --sync " + std::to_string(kPeerX + 115) + " " +
                        std::to_string(kPeerY + 110) + " mousemove --sync " + std::to_string(kPeerX + 130) + " " +
                        std::to_string(kPeerY + 120))
                  .status,
              0);
    ASSERT_EQ(peer.line(kProgramDeadlineMs), "dragging");
    moveTo(toX, toY);
    ASSERT_EQ(peer.line(kProgramDeadlineMs), "accepted") << "the template list took the drag";
    // The release after a last small move, once the list has taken the drag (released before, nothing would be
    // dropped).
    moveTo(toX + 2, toY, "mouseup 1");
    EXPECT_EQ(peer.line(kProgramDeadlineMs), "end");

    EXPECT_TRUE(TestSupport::waitUntil([&] { return std::atoi(keyword("template.query.count").c_str()) != before; },
                                       kProgramDeadline));
    EXPECT_EQ(keyword("template.query.count"), std::to_string(before + 1)) << "one template more, none for the text";
    EXPECT_EQ(keyword("template.query.name", "0"), kDroppedName) << "the dropped template on the first row";
    EXPECT_EQ(keyword("template.query.name", "1"), layout.firstName);

    keepScreenshotOfAFailure();
    ASSERT_EQ(m_session->run("wmctrl -i -c " + m_window).status, 0);
    EXPECT_EQ(editor.waitExit(kProgramDeadlineMs), 0);
}

} // namespace
