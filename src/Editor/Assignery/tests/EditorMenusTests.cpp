// The editor's menus on the headless window system: the bar's items and shortcuts, the command dispatch with its
// repeat guard, the item states, the "Select Device" popup, the documents beside the program and the translated
// menu texts.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/EditorDocuments.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/GP/Init.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/HMenu.h"
#include "OV/UIA/WindowEvents.h"

#include "platform/messagebox/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;

namespace {

// Starts the editor inside the test's own process, sends it the events that a menu opening, an
// item query or a command gives, and checks the menus, the flags and the calls that come out. Two
// recorders take the place of the desktop's opener and the message boxes, so nothing leaves the
// process and no box waits for an answer. The fixture installs them together with a clock that
// only the tests move, which makes the repeat guard exact to the millisecond. The document tests
// need no running editor: they call the document code directly on a scratch folder. The
// translation test starts its editor in a child process.
class RecordingOpener final : public DocumentOpener {
public:
    // Files and links share one list, told apart by the prefix, so a single comparison checks the
    // kind, the target, the order and the number of calls.
    std::vector<std::string> opened;
    void openFile(const std::filesystem::path& path) override { opened.push_back("file " + path.string()); }
    void openLink(const std::string& address) override { opened.push_back("link " + address); }
};

class RecordingMessageBox final : public Platform::MessageBoxProvider {
public:
    std::vector<Platform::MessageBoxRequest> shown;
    // Answers Ok at once, so the code that asked carries on and the test can look at the stored
    // request afterwards.
    Platform::MessageBoxAnswer show(const Platform::MessageBoxRequest& request) override {
        shown.push_back(request);
        return Platform::MessageBoxButton::Ok;
    }
};

// One expected item: menu is the position of a submenu on the bar, and position is the item's
// place within it. The id is compared for Text rows only; the 0 on submenus and separators is a
// filler.
struct ItemRow {
    int menu; // -1: the bar
    int position;
    UIA::MenuItemInfo::Kind kind;
    const char* text;
    int32_t id;
};

// Gives 0 when the item cannot be read. Calls can be nested to go down a level:
// submenuOf(submenuOf(bar, 1), 1) is the "Select Device" popup under "&View".
UIA::MenuHandle submenuOf(UIA::MenuHandle menu, int position) {
    UIA::MenuItemInfo item;
    return UIA::readMenuItem(menu, position, item) ? item.submenu : 0;
}

// The started editor with a recording opener and message box, and a clock the test moves.
class EditorMenusTest : public ::testing::Test {
protected:
    // The opener and the clock go in before the test body sends its first command. A failed ASSERT
    // here keeps GoogleTest from running the body, so the tests can use manager without a check of
    // their own.
    void SetUp() override {
        ASSERT_TRUE(m_start.started());
        app().setDocumentOpener(&opener);
        app().setMenuClock([this] { return now; });
        manager = AssigneryApp::controllerManager();
        ASSERT_NE(manager, nullptr);
    }
    // Takes the opener away while it still exists: it is declared after m_start, so it is
    // destroyed before m_start's destructor runs the editor's loop to its end.
    void TearDown() override { app().setDocumentOpener(nullptr); }

    AssigneryApp& app() { return m_start.app(); }
    // A menu command as a click or shortcut gives it, a second later than the one before.
    bool command(uint32_t id) {
        // A second is well beyond the guard's 300 ms, so commands sent through here are never
        // taken for repeats. A test of the guard itself has to move the clock and send the event
        // on its own.
        now += std::chrono::seconds(1);
        UIA::CommandEventData data{id};
        return app().sendEvent(UIA::kCommandEventCode, &data);
    }
    bool openSelectDevice() {
        UIA::MenuItemQuery opening{-1, &app().selectDeviceMenu()};
        return app().sendEvent(UIA::kMenuOpeningEventCode, &opening);
    }

    // The order of these members matters. The world sets the environment and the settings that the
    // start reads, so it comes before m_start and, destroyed in reverse order, outlasts the
    // editor's shut-down. In the same way boxes has to exist before the override that is built
    // from it.
    EditorWorld m_world;
    EditorStart m_start;
    RecordingOpener opener;
    RecordingMessageBox boxes;
    Platform::MessageBoxProviderOverride m_boxOverride{boxes};
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    ControllerManager* manager = nullptr;
};

TEST_F(EditorMenusTest, TheBarHoldsTheFileViewAndHelpMenusWithTheirIdsAndShortcuts) {
    using K = UIA::MenuItemInfo::Kind;
    const std::vector<ItemRow> rows = {
        {-1, 0, K::Submenu, "&File", 0},
        {-1, 1, K::Submenu, "&View", 0},
        {-1, 2, K::Submenu, "&Help", 0},
        {0, 0, K::Text, "&Open Configuration...", 101},
        {0, 1, K::Text, "&Save Configuration...", 102},
        {0, 2, K::Separator, "", 0},
        {0, 3, K::Text, "&Open Template...", 103},
        {0, 4, K::Separator, "", 0},
        {0, 5, K::Text, "Pre&ferences...", 30001},
        {0, 6, K::Separator, "", 0},
        {0, 7, K::Text, "E&xit", 30002},
        {1, 0, K::Text, "Toggle &Labels\tCtrl+L", 109},
        {1, 1, K::Submenu, "&Select Device", 0},
        {2, 0, K::Text, "&Open Manual...\tF1", 30004},
        {2, 1, K::Text, "&Open Template Documentation...", 107},
        {2, 2, K::Text, "&Open Ableton Live Template Manual...", 108},
        {2, 3, K::Separator, "", 0},
        {2, 4, K::Text, "&Visit the Knowledge Base...", 105},
        {2, 5, K::Text, "&Visit Orvanta on the web...", 106},
        {2, 6, K::Separator, "", 0},
        {2, 7, K::Text, "&About...", 30003},
    };
    const UIA::MenuHandle bar = app().menuBar().handle;
    ASSERT_TRUE(UIA::isMenuBar(bar));
    EXPECT_EQ(UIA::menuItemCount(bar), 3);
    // The rows below prove only the positions they name; these totals catch an item added after
    // the last one.
    const std::vector<int> counts = {8, 2, 8};
    for (int menu = 0; menu < 3; ++menu)
        EXPECT_EQ(UIA::menuItemCount(submenuOf(bar, menu)), counts[size_t(menu)]) << menu;
    for (const ItemRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.menu) + "/" + std::to_string(row.position));
        UIA::MenuItemInfo item;
        ASSERT_TRUE(UIA::readMenuItem(row.menu < 0 ? bar : submenuOf(bar, row.menu), row.position, item));
        EXPECT_EQ(item.kind, row.kind);
        EXPECT_EQ(item.text, row.text);
        if (row.kind == K::Text) {
            EXPECT_EQ(item.id, row.id);
        }
    }
    // The submenu in the bar and the app's own popup are one menu, so what is filled in when the
    // popup opens shows up under "&View".
    EXPECT_EQ(submenuOf(submenuOf(bar, 1), 1), app().selectDeviceMenu().handle);
    // The text after the tab is only what the user reads. These lookups check that the keys really
    // lead to the same ids as the rows for Ctrl+L (109) and F1 (30004).
    EXPECT_EQ(app().acceleratorMap().lookup(0x2000004C), 109);
    EXPECT_EQ(app().acceleratorMap().lookup(0x10001), 30004);
}

TEST_F(EditorMenusTest, SelectDeviceListsEveryControllerOnceInRegistryOrderAtEachOpening) {
    // The second round shows that opening rebuilds the list: if entries were merely appended, the
    // count would be twice the number of controllers.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        EXPECT_TRUE(openSelectDevice());
        const UIA::MenuHandle menu = app().selectDeviceMenu().handle;
        ASSERT_EQ(size_t(UIA::menuItemCount(menu)), manager->getControllerCount());
        for (size_t i = 0; i < manager->getControllerCount(); ++i) {
            UIA::MenuItemInfo item;
            ASSERT_TRUE(UIA::readMenuItem(menu, int(i), item));
            EXPECT_EQ(item.text, manager->getController(i)->getName());
            // An entry's id is 110 plus the controller's index, so the command 113 sent below has
            // to select controller 3.
            EXPECT_EQ(item.id, int32_t(110 + i));
        }
    }
    // Choosing an entry selects its controller.
    command(uint32_t(110 + 3));
    EXPECT_EQ(manager->getSelectedController(), manager->getController(3));
}

TEST_F(EditorMenusTest, TheLabelsToggleFollowsItsAvailabilityAndRepeatsWithin300msRunOnce) {
    const UIA::MenuHandle view = submenuOf(app().menuBar().handle, 1);
    UIA::HMenu wrapper;
    wrapper.handle = view;
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available);
        app().labelsAvailable = available;
        UIA::MenuItemQuery query{109, &wrapper};
        // The query is sent first and the flag is then read from the menu itself, so the check
        // covers what the user would see.
        EXPECT_TRUE(app().sendEvent(UIA::kMenuItemQueryEventCode, &query));
        UIA::MenuItemInfo item;
        ASSERT_TRUE(UIA::readMenuItem(view, 0, item));
        EXPECT_EQ((item.flags & UIA::kMenuItemGreyed) != 0, !available);
        const bool before = app().showAllLabels;
        EXPECT_TRUE(command(109)) << "handled either way";
        // An unavailable toggle still reports the command as handled but leaves the setting as it
        // was.
        EXPECT_EQ(app().showAllLabels, available ? !before : before);
    }

    const bool before = app().showAllLabels;
    EXPECT_TRUE(command(109));
    // At 299 ms the repeat is refused, and 1 ms later, at 300 ms, the same command runs and flips
    // the setting back. This also shows that a refused repeat does not restart the wait: counted
    // from the refused one, only 1 ms would have passed.
    now += std::chrono::milliseconds(299);
    UIA::CommandEventData data{109};
    EXPECT_FALSE(app().sendEvent(UIA::kCommandEventCode, &data)) << "the repeat is not handled";
    EXPECT_EQ(app().showAllLabels, !before) << "ran once";
    now += std::chrono::milliseconds(1);
    EXPECT_TRUE(app().sendEvent(UIA::kCommandEventCode, &data));
    EXPECT_EQ(app().showAllLabels, before);
}

TEST_F(EditorMenusTest, WebPagesOpenWithTheDesktopAndTheExitCommandQuits) {
    EXPECT_TRUE(command(105));
    EXPECT_TRUE(command(106));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"link https://www.orvanta.example/knowledge/",
                                                       "link https://www.orvanta.example/"}));
    EXPECT_TRUE(command(30002));
    // Only the request is checked here; the loop runs to its end when the fixture's EditorStart is
    // destroyed.
    EXPECT_TRUE(app().quitRequested());
}

TEST(EditorDocumentsTest, DocumentsOpenInTheUsersLanguageElseEnglishElseAWarning) {
    TestSupport::ScratchFolder folder(TestSupport::temporaryFolder(), "ovassignery-docs");
    const std::filesystem::path docs = folder.path();
    struct Case {
        const char* what;
        const char* locale;
        std::vector<const char*> files;
        int command;        // 30004, 107, 108
        std::string opened; // empty: the warning
        const char* warning;
    };
    // The manual and the template documentation are tried in the user's language, then in English,
    // then give the warning. The Live template manual is looked for in English only: with a French
    // and an English file present, the locale FRA still opens the English one, and the French file
    // alone gives the warning.
    const std::vector<Case> cases = {
        {"French present",
         "FRA",
         {"Assignery Manual French.pdf", "Assignery Manual English.pdf"},
         30004,
         "Assignery Manual French.pdf",
         nullptr},
        {"only English", "FRA", {"Assignery Manual English.pdf"}, 30004, "Assignery Manual English.pdf", nullptr},
        {"unknown locale", "XYZ", {"Assignery Manual English.pdf"}, 30004, "Assignery Manual English.pdf", nullptr},
        {"no manual", "FRA", {}, 30004, "", "The documentation was not found!"},
        {"template documentation",
         "DEU",
         {"Assignery Template Documentation German.pdf", "Assignery Template Documentation English.pdf"},
         107,
         "Assignery Template Documentation German.pdf",
         nullptr},
        {"template documentation English",
         "DEU",
         {"Assignery Template Documentation English.pdf"},
         107,
         "Assignery Template Documentation English.pdf",
         nullptr},
        {"no template documentation", "DEU", {}, 107, "", "The template documentation was not found!"},
        {"live manual in English only",
         "FRA",
         {"Assignery Ableton Live Template Manual French.pdf", "Assignery Ableton Live Template Manual English.pdf"},
         108,
         "Assignery Ableton Live Template Manual English.pdf",
         nullptr},
        {"no live manual",
         "FRA",
         {"Assignery Ableton Live Template Manual French.pdf"},
         108,
         "",
         "The Ableton Live template manual was not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder; a file left by the case before could satisfy the
        // fallback and hide a warning. The recorders are new in each round for the same reason.
        std::filesystem::remove_all(docs);
        std::filesystem::create_directories(docs);
        for (const char* file : c.files)
            TestSupport::writeTextFile(docs / file, "%PDF");
        RecordingOpener opener;
        RecordingMessageBox boxes;
        Platform::MessageBoxProviderOverride boxOverride(boxes);
        const EditorDocuments documents(docs, manualLanguageName(c.locale), opener);
        if (c.command == 30004)
            documents.openManual();
        else if (c.command == 107)
            documents.openTemplateDocumentation();
        else
            documents.openLiveTemplateManual();
        if (c.warning == nullptr) {
            EXPECT_EQ(opener.opened, std::vector<std::string>{"file " + (docs / c.opened).string()});
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            EXPECT_TRUE(opener.opened.empty());
            // Stops the test unless there is exactly one box, because the next lines index
            // shown[0].
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, c.warning);
            EXPECT_EQ(boxes.shown[0].title, "Assignery");
            EXPECT_EQ(boxes.shown[0].icon, Platform::MessageBoxIcon::Warning);
        }
    }
    // Without the program's folder the manual is not looked for at all.
    RecordingOpener opener;
    RecordingMessageBox boxes;
    Platform::MessageBoxProviderOverride boxOverride(boxes);
    // An empty folder path gives neither a file nor a warning, unlike the "no manual" case, where
    // the folder exists but holds nothing.
    EditorDocuments({}, "English", opener).openManual();
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(EditorDocumentsTest, LocaleNamesGiveTheDocumentsLanguageAndTheSupportSitesCode) {
    struct Case {
        const char* locale;
        const char* language;
        const char* code;
    };
    // Locale names are matched with their case: "FRA" gives French, while "fra", an unknown name
    // and an empty one all fall back to English and "en-us".
    for (const Case& c : {Case{"", "English", "en-us"}, Case{"DEU", "German", "de"}, Case{"SPA", "Spanish", "es"},
                          Case{"JPN", "Japanese", "ja"}, Case{"FRA", "French", "fr"}, Case{"ITA", "Italian", "it"},
                          Case{"fra", "English", "en-us"}, Case{"XYZ", "English", "en-us"}}) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(manualLanguageName(c.locale), c.language);
        EXPECT_EQ(supportLocale(c.locale), c.code);
    }
    // Compares the last path component only, since the part before it depends on where the test
    // program lies.
    EXPECT_EQ(documentationFolder().filename(), "Documentation");
}

// Compiles a catalogue with msgfmt; empty when that fails.
std::vector<uint8_t> compileCatalogue(const std::filesystem::path& folder, const std::string& po) {
    // The stream is a temporary, closed at the end of this statement, so the text is fully on disk
    // before msgfmt reads it.
    std::ofstream(folder / "in.po", std::ios::binary) << po;
    const std::string command =
        "msgfmt -o '" + (folder / "out.mo").string() + "' '" + (folder / "in.po").string() + "' 2>/dev/null";
    // A msgfmt that is not installed and one that rejects the input both end here, and the caller
    // skips its test.
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(folder / "out.mo", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EditorMenuTranslation, AFrenchCatalogueTranslatesTheMenuTextsAtTheStart) {
    TestSupport::ScratchFolder folder(TestSupport::temporaryFolder(), "ovassignery-mo");
    // The registered resource is a range over this vector's bytes. Static storage keeps them in
    // place for as long as the process may read them.
    static std::vector<uint8_t> catalogue;
    // The second msgid leaves out the tab and the shortcut, yet the expected output has
    // "&Etiquettes" followed by the tab and Ctrl+L: the shortcut is kept apart from the translated
    // text. "&Help" has no entry and so stays in English.
    catalogue = compileCatalogue(folder.path(), "msgid \"&File\"\nmsgstr \"&Fichier\"\n\n"
                                                "msgid \"Toggle &Labels\"\nmsgstr \"&Etiquettes\"\n");
    if (catalogue.empty())
        GTEST_SKIP() << "msgfmt (gettext) is not installed";
    // The translators read their catalogue once per process: a fresh process of this test starts the editor.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the "threadsafe" style the child runs this test again from its top, so it compiles a
    // catalogue of its own before it gets here. The texts go to standard error because the parent
    // can check only that output and the exit code. The editor is ended by hand, as std::_Exit
    // runs no destructors.
    EXPECT_EXIT(
        {
            EditorWorld world;
            world.environment().set("LANG", "fr_FR.UTF-8").unset("LC_ALL").unset("LC_MESSAGES").unset("LANGUAGE");
            GP::ResourceRegistry::add(GP::InternedString::fromString("LOCA"),
                                      GP::InternedString::fromString("application_FRA"), 9201,
                                      GP::ByteRange{catalogue.data(), catalogue.size()});
            EditorStart start;
            UIA::MenuItemInfo file;
            UIA::MenuItemInfo toggle;
            UIA::MenuItemInfo help;
            const UIA::MenuHandle bar = start.app().menuBar().handle;
            UIA::readMenuItem(bar, 0, file);
            UIA::readMenuItem(bar, 2, help);
            UIA::readMenuItem(submenuOf(bar, 1), 0, toggle);
            std::fprintf(stderr, "[%s|%s|%s]\n", file.text.c_str(), toggle.text.c_str(), help.text.c_str());
            start.end();
            std::_Exit(file.text == "&Fichier" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "\\[&Fichier\\|&Etiquettes\tCtrl\\+L\\|&Help\\]");
}

} // namespace
