// The "Preferences" dialog of the editor under Xvfb with openbox, driven with xdotool: File > "Pre&ferences..."
// chosen twice in one quick burst opens one dialog, "Read more..." hands the usage-tracking article in the user's
// support language to the desktop's opener (a recording xdg-open first on PATH), and "OK" closes the dialog. Where
// to click comes from the same editor laid out headless in this process: the menu rows as the window layer lays
// them out, the link and "OK" from the dialog's page while it runs. The program runs as its designers run it, with
// a skin beside it whose sheet gives the page its size (the same sheet is loaded headless). The families' panels
// come with their editors, so the real program's dialog shows General only; how panels are told of the closing is
// checked headless.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/PreferenceWidget.h"
#include "OV/GP/Region.h"
#include "OV/GP/Registry.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/MenuGeometry.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace OV;
using namespace OV::AssigneryTesting;
using namespace std::chrono_literals;

namespace {

// The page takes its size from the skin's sheet, as the designers' sheet gives it. The first controller's picture
// (the keyboard's) is as high as the window's client area below this sheet's 18-pixel device header, so that the
// start, which fits the window to the picture, keeps the window at the size it is made with.
constexpr const char* kPreferencesSheet =
    "Bar.Preferences { width: 900; height: 700; }\nBar#PlenaraDirixSPanel { width: 1045; height: 607; }\n";
constexpr const char* kFrenchArticle = "https://support.orvanta.example/hc/fr/articles/usage-data-tracking";

struct ClickPoint {
    int x = 0;
    int y = 0;
};

ClickPoint centre(const QWL::Rect& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Where the clicks go: the "File" title in the bar, the "Pre&ferences..." row in its drop-down (from the drop-down's
// top-left corner), and the link and "OK" in the dialog's client area.
struct ClickLayout {
    int barHeight = 0;
    int fileLeft = 0;
    ClickPoint fileTitle;
    ClickPoint preferencesRow;
    ClickPoint link;
    ClickPoint ok;
};

void measureMenus(UIA::Application& application, ClickLayout& layout) {
    const UIA::MenuHandle bar = application.menuBar().handle;
    ASSERT_NE(bar, UIA::MenuHandle{});
    layout.barHeight = UIA::menuBarHeight();
    const std::vector<UIA::MenuItemPlace> titles = UIA::menuBarPlaces(bar, AssigneryWindow::kClientWidth);
    ASSERT_FALSE(titles.empty());
    const UIA::PictureRect& file = titles.front().rect;
    layout.fileLeft = file.x0;
    layout.fileTitle = {(file.x0 + file.x1) / 2, layout.barHeight / 2};
    const UIA::MenuHandle fileMenu = titles.front().item.submenu;
    for (const UIA::MenuItemPlace& row : UIA::menuPopupPlaces(fileMenu)) {
        if (row.item.id == 30001)
            layout.preferencesRow = {(row.rect.x0 + row.rect.x1) / 2, (row.rect.y0 + row.rect.y1) / 2};
    }
    ASSERT_GT(layout.preferencesRow.y, 0) << "the File menu holds Preferences";
}

void measureDialog(AssigneryApp& app, ClickLayout& layout) {
    AssigneryWindow& window = *app.mainWindow();
    auto* application = static_cast<UIA::Application*>(UIA::getApplication());
    // While the dialog runs its page is laid out: the link on the General page and "OK" at the bottom.
    const uint64_t work = application->startTimer(1000, [&] {
        PreferenceWidget* page = window.preferencesWidget();
        if (page == nullptr)
            return;
        for (int pass = 0; pass < 3; ++pass) {
            GP::Region dirty;
            page->getPane()->update(dirty);
        }
        for (const auto& child : page->tabStack()->getChildren().front()->getChildren()) {
            if (child->getId().view() == "OverlayLink")
                layout.link = centre(child->getAbsoluteRect());
        }
        auto& ok = static_cast<QWL::Button&>(*page->getChildren()[2]->getChildren().front());
        layout.ok = centre(ok.getAbsoluteRect());
        ok.clicked(nullptr);
    });
    const uint64_t guard = application->startTimer(20'000'000, [&] {
        ADD_FAILURE() << "the headless dialog did not end in time";
        if (PreferenceWidget* page = window.preferencesWidget())
            page->setClosing(true);
    });
    QWL::ManagerContainer::instance()->styleSheets().mainSheet().loadText(kPreferencesSheet);
    window.showPreferences();
    application->stopTimer(guard);
    application->stopTimer(work);
    ASSERT_GT(layout.link.y, 0) << "the General page shows the link";
    ASSERT_GT(layout.ok.y, layout.link.y) << "the sheet gave the page its size";
}

class PreferencesX11 : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xdotool", "xwininfo", "wmctrl"}) {
            if (TestSupport::findProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
        }
        const std::filesystem::path built = std::string(OV_TEST_BIN_DIR) + "/assignery";
        if (!std::filesystem::exists(built))
            GTEST_SKIP() << built << " was not built";
        // The program beside a skin whose sheet sizes the page.
        m_editor = programBesideSkin(built, m_world.root() / "program", kPreferencesSheet);
        m_session.emplace(true, 1600, 1000);
        if (!m_session->ready())
            GTEST_SKIP() << "no X server for the test: " << m_session->why();
    }
    void TearDown() override {
        if (HasFailure() && m_session && m_session->ready())
            m_session->keepScreenshot("assignery-preferences-failure");
    }

    // The first visible window with the title, as its client area's id and top-left corner on the screen.
    bool findWindow(const std::string& title, std::string& id, int& x, int& y) {
        const std::string found = m_session->run("xdotool search --onlyvisible --name '^" + title + "$'").output;
        id = found.substr(0, found.find('\n'));
        if (id.empty())
            return false;
        const std::string info = m_session->run("xwininfo -id " + id).output;
        x = TestSupport::xwininfoField(info, "Absolute upper-left X:");
        y = TestSupport::xwininfoField(info, "Absolute upper-left Y:");
        m_height = TestSupport::xwininfoField(info, "Height:");
        return x >= 0 && y >= 0;
    }
    int visibleWindows(const std::string& title) {
        const std::string found = m_session->run("xdotool search --onlyvisible --name '^" + title + "$'").output;
        int lines = 0;
        for (char c : found)
            lines += c == '\n' ? 1 : 0;
        return lines;
    }
    static std::string moveAndClick(int x, int y) {
        return " mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1";
    }

    std::optional<TestSupport::XvfbSession> m_session;
    EditorWorld m_world;
    std::string m_editor;
    int m_height = 0;
};

TEST_F(PreferencesX11, ChosenTwiceQuicklyOneDialogReadMoreOpensTheFrenchArticleAndOkClosesIt) {
    ClickLayout layout;
    {
        EditorStart start;
        ASSERT_TRUE(start.started());
        measureMenus(*static_cast<UIA::Application*>(UIA::getApplication()), layout);
        if (HasFatalFailure())
            return;
        measureDialog(start.app(), layout);
        if (HasFatalFailure())
            return;
    }

    // A runtime folder of its own: this process's claim of the single instance stays with the start above.
    const std::filesystem::path runtime = m_world.root() / "run-editor";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // The desktop's opener: a stand-in first on PATH that writes each argument on a line of its own.
    const std::filesystem::path tools = m_world.root() / "tools";
    const std::filesystem::path record = m_world.root() / "opened.txt";
    TestSupport::writeTextFile(tools / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                                                       record.string() + "'; done\n");
    ::chmod((tools / "xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    m_world.environment()
        .set("PATH", tools.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"))
        .set("XDG_RUNTIME_DIR", runtime.string())
        .set("LANG", "fr_FR.UTF-8")
        .unset("LC_ALL")
        .unset("LC_MESSAGES");

    // A designer's run reads the skin beside the program.
    EditorWorld::writeSettings([] { GP::registrySetBool("I'm a GUI designer", true, GP::kRegistryScopeUser); });
    TestSupport::ProgramPeer editor(m_session->display(), m_editor, {});
    std::string window;
    int x = 0;
    int y = 0;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return findWindow("Orvanta Assignery", window, x, y); }, kProgramDeadline))
        << "the editor's window; the editor ended with " << editor.waitExit(100);
    m_session->run("xdotool windowactivate --sync " + window);
    // The bar is the strip above the client area; the drop-down opens below the "File" title.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            findWindow("Orvanta Assignery", window, x, y);
            return m_height == AssigneryWindow::kClientHeight + layout.barHeight;
        },
        kProgramDeadline))
        << "the window grew by the bar: " << m_height << " high";
    const int barTop = y;
    const int dropLeft = x + layout.fileLeft;
    const int dropTop = barTop + layout.barHeight;
    const std::string choosePreferences =
        moveAndClick(x + layout.fileTitle.x, barTop + layout.fileTitle.y) +
        moveAndClick(dropLeft + layout.preferencesRow.x, dropTop + layout.preferencesRow.y);
    ASSERT_EQ(m_session->run("xdotool" + choosePreferences + choosePreferences).status, 0);

    std::string dialog;
    int dx = 0;
    int dy = 0;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return findWindow("Preferences", dialog, dx, dy); }, kProgramDeadline))
        << "the Preferences dialog";
    ASSERT_EQ(m_session->run("xdotool" + moveAndClick(dx + layout.link.x, dy + layout.link.y)).status, 0);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::readTextFile(record).empty(); }, kProgramDeadline))
        << "the opener was called";
    EXPECT_EQ(TestSupport::readTextFile(record), std::string(kFrenchArticle) + "\n");
    // The clicks reached the editor in order: both choices were handled before the link's.
    EXPECT_EQ(visibleWindows("Preferences"), 1) << "one dialog for the two choices";

    ASSERT_EQ(m_session->run("xdotool" + moveAndClick(dx + layout.ok.x, dy + layout.ok.y)).status, 0);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return visibleWindows("Preferences") == 0; }, kProgramDeadline))
        << "OK closes the dialog";

    ASSERT_EQ(m_session->run("wmctrl -i -c " + window).status, 0);
    EXPECT_EQ(editor.waitExit(kProgramDeadlineMs), 0);
}

} // namespace
