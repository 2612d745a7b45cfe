// The design tool's shell: its parts, the tabs, "next Pane", the manifest files, the editor path and the editor.

#include "DesignTestSupport.h"

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/MemoryStream.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/ProductRegistryKey.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/TextEdit.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "platform/debugout/DebugOutput.h"
#include "platform/messagebox/MessageBoxProvider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace OV::QWL {
namespace {

namespace fs = std::filesystem;
using Testing::DesignFixture;

// The child widget reached by ids from the widget, null when a step is missing.
const Widget* childAt(const Widget& from, std::initializer_list<std::pair<const char*, int>> steps) {
    // The walk keeps non-owning pointers, so the result is valid only as long as the tree under
    // the starting widget stays as it is.
    const Widget* widget = &from;
    for (const auto& [id, occurrence] : steps) {
        const Widget* found = nullptr;
        // Only children whose id matches are counted, because the comparison short-circuits before
        // the increment. So {"tabButton", 2} passes two matches with seen at 0 and 1 and takes the
        // third, whatever other children stand between them.
        int seen = 0;
        for (const auto& child : widget->getChildren())
            if (child->getId().view() == id && seen++ == occurrence) {
                found = child.get();
                break;
            }
        // An id that is absent and an occurrence past the last match both end here, so a caller
        // has to check the result before using it.
        if (found == nullptr)
            return nullptr;
        widget = found;
    }
    return widget;
}

// Null is allowed: each cast then gives null and the result is "". A type without text gives the
// same "", so an empty expectation does not tell a container from an empty text field. The table
// below therefore compares the type name as well.
std::string textOf(const Widget* widget) {
    if (const auto* button = dynamic_cast<const Button*>(widget))
        return button->getText();
    if (const auto* label = dynamic_cast<const Label*>(widget))
        return label->getText();
    if (const auto* edit = dynamic_cast<const TextEdit*>(widget))
        return edit->getText();
    return "";
}

TEST(DesignShell, BuildsItsPartsUnderTheirIds) {
    DesignFixture f;
    const Widget& tool = *f.tool;
    EXPECT_EQ(tool.getTypeName().view(), "Bar");
    EXPECT_EQ(tool.getStyleName().view(), "Design");
    struct Case {
        // The list refers to a backing array that lives as long as the table, because the rows are
        // initialized in place. A Case built elsewhere and copied in would not prolong it.
        std::initializer_list<std::pair<const char*, int>> path;
        const char* type;
        const char* text;
    };
    // The first three tab buttons share the id "tabButton" and differ only in their occurrence,
    // while the fourth has the id "tab3". The page for that button is also called "tab3" but hangs
    // under "m_pTabs", so the full path is needed to tell them apart.
    const Case cases[] = {
        {{{"dotted_background", 0}}, "Bar", ""},
        {{{"dotted_background", 0}, {"top", 0}, {"rescan", 0}}, "Button", "next Pane"},
        {{{"dotted_background", 0}, {"top", 0}, {"refresh", 0}}, "Button", "Reload"},
        {{{"dotted_background", 0}, {"top", 0}, {"show", 0}}, "Button", "Show"},
        {{{"dotted_background", 0}, {"top", 0}, {"create", 0}}, "Button", "Create YAML"},
        {{{"dotted_background", 0}, {"top", 0}, {"spacer", 0}}, "Label", "Skin from:(linked resources)"},
        {{{"dotted_background", 0}, {"middle", 0}, {"debugtree", 0}}, "ScrollableWidget<tree<Bar>>", ""},
        {{{"dotted_background", 0}, {"middle", 0}, {"debugtree", 0}, {"scrolledwidget", 0}}, "tree<Bar>", ""},
        {{{"dotted_background", 0}, {"splitter", 0}}, "Splitter", ""},
        {{{"dotted_background", 0}, {"lower", 0}, {"tabs", 0}, {"tabButton", 0}}, "Button", "Style Inspector"},
        {{{"dotted_background", 0}, {"lower", 0}, {"tabs", 0}, {"tabButton", 1}}, "Button", "State Inspector"},
        {{{"dotted_background", 0}, {"lower", 0}, {"tabs", 0}, {"tabButton", 2}}, "Button", "Search by Selector"},
        {{{"dotted_background", 0}, {"lower", 0}, {"tabs", 0}, {"tab3", 0}}, "Button", "Settings"},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}}, "Stack", ""},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab0", 0}}, "DesignWidgetStyleInspector", ""},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab1", 0}}, "DesignWidgetStateInspector", ""},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab2", 0}}, "Bar", ""},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab2", 0}, {"selector_entry", 0}}, "TextEdit", "*"},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab3", 0}}, "DesignWidgetSettings", ""},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab3", 0}, {"label", 0}},
         "Label",
         "Full path to editor for stylesheets:"},
        {{{"dotted_background", 0}, {"lower", 0}, {"m_pTabs", 0}, {"tab3", 0}, {"pTextEditorPath", 0}}, "TextEdit", ""},
    };
    for (const Case& c : cases) {
        // Spells the path for failure messages, for example
        // "/dotted_background[0]/top[0]/show[0]".
        std::string where;
        for (const auto& [id, occurrence] : c.path)
            where += std::string("/") + id + "[" + std::to_string(occurrence) + "]";
        SCOPED_TRACE(where);
        const Widget* widget = childAt(tool, c.path);
        // Has to be an ASSERT, since the next lines dereference the widget. One missing part
        // therefore ends the test and leaves the later rows unchecked.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->getTypeName().view(), c.type);
        EXPECT_EQ(textOf(widget), c.text);
    }
    // The tool's own place and size before its pane lays it out.
    DesignWidget fresh(f.root);
    EXPECT_EQ(fresh.getPosition(), (Point{200, 10}));
    EXPECT_EQ(fresh.getSize(), (Size{128, 256}));
    EXPECT_EQ(fresh.getPages().getCurrentIndex(), 0);
}

TEST(DesignShell, SelectTabMarksOnlyItsButtonAndShowsItsPage) {
    DesignFixture f;
    // Writes one digit for each child of the tab bar, in order. Comparing the whole string catches
    // a second marked tab as well as a missing mark: "0010" is the third tab and no other.
    const auto selectedTabs = [&] {
        std::string marks;
        for (const auto& tab : f.tool->getTabBar().getChildren())
            marks += tab->isSelected() ? '1' : '0';
        return marks;
    };
    EXPECT_EQ(selectedTabs(), "1000");
    f.tool->selectTab(2);
    EXPECT_EQ(selectedTabs(), "0010");
    EXPECT_EQ(f.tool->getPages().getCurrentIndex(), 2);
    // Marks and index are checked straight after selectTab, but the pages' activity is read only
    // after the fixture has settled.
    f.settle();
    EXPECT_TRUE(f.tool->getPages().getChildren()[2]->isActive());
    EXPECT_FALSE(f.tool->getPages().getChildren()[0]->isActive());

    // The mark is removed by hand so that the repeated call has something to restore. Without this
    // step "0010" would still stand from before, even if selecting the current tab did nothing.
    f.tool->getTabBar().getChildren()[2]->setSelected(false);
    f.tool->selectTab(2);
    EXPECT_EQ(selectedTabs(), "0010") << "the current tab again: only the marks change";
    EXPECT_EQ(f.tool->getPages().getCurrentIndex(), 2);

    // Reaches the second tab without selectTab being called here: showing a widget in the state
    // inspector has to switch the page and also make that widget the selected one.
    f.tool->showInStateInspector(f.leaf);
    EXPECT_EQ(selectedTabs(), "0100");
    EXPECT_EQ(f.tool->getSelectedWidget(), f.leaf);
}

// Presses "next Pane" and answers whether the tree shows the root of the pane the cursor should reach.
void expectNextPane(DesignWidget& tool) {
    const std::size_t count = registeredPanes().size();
    // Worked out before the press, because nextPane moves the cursor. With three panes, cursor 1
    // gives 2 and cursor 2 gives 0. A cursor already past the end, such as 5, gives 0 too, so a
    // value left by an earlier test does no harm.
    const std::size_t expected = DesignWidget::paneCursor() + 1 >= count ? 0 : DesignWidget::paneCursor() + 1;
    tool.nextPane();
    EXPECT_EQ(DesignWidget::paneCursor(), expected);
    EXPECT_EQ(tool.getTree().getRootWidget(), registeredPanes()[expected]->getRootWidget());
}

TEST(DesignShell, NextPaneStepsThroughTheLivingPanesAndWraps) {
    Testing::LibraryScope library;
    // The tool is put in no pane, so the list of registered panes holds just the panes this test
    // makes.
    auto tool = std::make_shared<DesignWidget>(nullptr);
    {
        // This pane ends with the block and leaves the list, which the count of three further down
        // depends on.
        Pane only;
        only.setRootWidget(Testing::designTestBar(), "only");
        ASSERT_EQ(registeredPanes().size(), 1u);
        // The cursor belongs to the class and may start anywhere. With a single pane cursor + 1 is
        // at least 1, so each press lands on 0, the second as well as the first.
        for (int press = 0; press < 2; ++press) {
            tool->nextPane();
            EXPECT_EQ(tool->getTree().getRootWidget(), only.getRootWidget()) << "one pane: always that one";
        }
    }
    Pane first;
    Pane second;
    // Held by pointer so that it can be destroyed in the middle of the test while the other two
    // live on.
    auto third = std::make_unique<Pane>();
    for (Pane* pane : {&first, &second, third.get()})
        pane->setRootWidget(Testing::designTestBar(), "root");
    ASSERT_EQ(registeredPanes().size(), 3u);
    // Four presses over three panes visit each pane and wrap at least once, whatever the starting
    // cursor. From 0 the cursor goes 1, 2, 0, 1.
    for (int press = 0; press < 4; ++press)
        expectNextPane(*tool);
    // Onto the third pane, then it closes: the cursor is past the end and wraps to the first.
    while (DesignWidget::paneCursor() != 2)
        tool->nextPane();
    // The cursor stays at 2 while two panes are left. The next press finds 2 + 1 >= 2 and goes to
    // 0.
    third.reset();
    tool->nextPane();
    EXPECT_EQ(DesignWidget::paneCursor(), 0u);
    EXPECT_EQ(tool->getTree().getRootWidget(), first.getRootWidget());
    // The tool was declared before these panes and is destroyed after them, so the tree lets go of
    // the first pane's root while that pane still exists.
    tool->getTree().setRootWidget(nullptr);
}

TEST(DesignShell, ReloadTakesTheFocusToTheInspectedRoot) {
    DesignFixture f;
    f.root->setFocusable(true);
    // The fixture's "off" widget starts inactive, so it is activated and made focusable before it
    // is given the focus.
    f.off->setActive(true);
    f.off->setFocusable(true);
    f.settle();
    // The focus starts on a widget other than the root, otherwise the check after reload would
    // hold even if reload left the focus alone.
    f.inspected.setFocusWidget(f.off.get());
    f.tool->reload();
    EXPECT_EQ(f.inspected.getFocusWidget(), f.root.get());
}

// ---------------------------------------------------------------------------------------------------------------
// Manifest

std::string dumpedBytes(GP::MemoryStream& stream) {
    // The length is the storage's position after writing, so anything beyond the written bytes is
    // left out. Passing the length explicitly also keeps zero bytes that would end a C string.
    return std::string(reinterpret_cast<const char*>(stream.memoryStorage()->data()),
                       std::size_t(stream.memoryStorage()->position()));
}

// Asks the live container for the same dump, manifest first and batch second. The tests thus
// compare the files with the current resource index and not with fixed text, and a container has
// to exist when this is called.
std::pair<std::string, std::string> expectedManifest() {
    GP::MemoryStream manifest;
    GP::MemoryStream batch;
    manifest.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    batch.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    ManagerContainer::instance()->dumpResourceIndex(manifest, batch);
    return {dumpedBytes(manifest), dumpedBytes(batch)};
}

TEST(DesignManifest, TheProposalIsResourcesTwoFoldersAboveTheProgramsFolder) {
    // The program's folder is /t/a/b/c, and two folders above it is /t/a, to which
    // resources/RZT.yaml is added. The paths need not exist on disk.
    EXPECT_EQ(DesignWidget::proposedManifestPath("/t/a/b/c/prog"), fs::path("/t/a/resources/RZT.yaml"));
    EXPECT_EQ(DesignWidget::proposedManifestPath("/t/a/b/c/prog").parent_path().parent_path(), fs::path("/t/a"));
}

TEST(DesignManifest, AConfirmedDialogWritesBothFilesAndACancelledOneNothing) {
    DesignFixture f;
    TestSupport::ScratchFolder folder;
    const fs::path chosen = folder / "out" / "RZT.yaml";
    // The folder has to exist before the first dialog, because fs::is_empty throws for a missing
    // path.
    fs::create_directories(chosen.parent_path());

    // No answer has been set on the pane yet, so this first dialog counts as cancelled. The
    // request is recorded all the same and can be examined.
    f.tool->createManifest();
    ASSERT_EQ(f.designPane.requests.size(), 1u);
    EXPECT_TRUE(f.designPane.requests[0].save);
    EXPECT_EQ(f.designPane.requests[0].title, "Select RZT.yaml location");
    // The dialog starts from the path of the running test program, put through the same rule as in
    // the test above.
    EXPECT_EQ(f.designPane.requests[0].initialPath, DesignWidget::proposedManifestPath(GP::moduleHandle().path));
    EXPECT_TRUE(fs::is_empty(chosen.parent_path())) << "cancelled: nothing";

    f.designPane.answer = chosen.string();
    f.tool->createManifest();
    const auto [manifest, batch] = expectedManifest();
    // Guards the comparison that follows: an empty dump would match an empty file and prove
    // nothing.
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(TestSupport::readTextFile(chosen), manifest);
    // Only the manifest's path is chosen in the dialog. The batch file goes into the same folder
    // under a fixed name.
    EXPECT_EQ(TestSupport::readTextFile(chosen.parent_path() / "copy_skin.bat"), batch);
    // Exactly two entries, so a leftover file with the ".partial" ending would be counted and fail
    // the test.
    EXPECT_EQ(std::distance(fs::directory_iterator(chosen.parent_path()), fs::directory_iterator()), 2)
        << "no partial file is left";
}

TEST(DesignManifest, AWriteThatFailsKeepsTheOldFile) {
    DesignFixture f;
    TestSupport::ScratchFolder folder;
    const fs::path chosen = folder / "RZT.yaml";
    TestSupport::writeTextFile(chosen, "old manifest");
    // The partial file cannot be made where a folder has its name.
    fs::create_directories(folder / "RZT.yaml.partial");
    // Called directly, without a dialog, since only the writing matters here. The manifest goes
    // through "RZT.yaml.partial", whose name is taken, so the existing file must not have been
    // touched by then.
    f.tool->writeManifestFiles(chosen);
    EXPECT_EQ(TestSupport::readTextFile(chosen), "old manifest");
    EXPECT_EQ(TestSupport::readTextFile(folder / "copy_skin.bat"), expectedManifest().second)
        << "the batch file is written on its own";
}

// Run by the test below in a copy of this program: asks for the manifest and prints what it was asked.
TEST(DesignManifestChild, PrintsTheProposal) {
    // The variable is both the switch and the dialog's answer. In an ordinary run of the whole
    // program it is unset, and the test is skipped instead of failing.
    const char* answer = std::getenv("OV_DESIGN_MANIFEST_ANSWER");
    if (answer == nullptr)
        GTEST_SKIP() << "runs only in the program copy that the manifest test starts";
    DesignFixture f;
    f.designPane.answer = answer;
    f.tool->createManifest();
    ASSERT_EQ(f.designPane.requests.size(), 1u);
    // The parent compares whole lines, so the words "title" and "proposed" and the single space
    // after them must match what it looks for.
    std::printf("title %s\nproposed %s\n", f.designPane.requests[0].title.c_str(),
                f.designPane.requests[0].initialPath.c_str());
    // Standard output that does not go to a terminal is buffered in blocks, so the lines are
    // pushed out here.
    std::fflush(stdout);
}

TEST(DesignManifest, AProgramInABCProposesResourcesBesideA) {
    TestSupport::ScratchFolder folder;
    const fs::path program = folder / "a" / "b" / "c" / "prog";
    fs::create_directories(program.parent_path());
    std::error_code linked;
    // Links the program into the a/b/c folder, or copies it when linking fails, for example across
    // file systems. The error code keeps such a failure from throwing. A symbolic link would not
    // serve: /proc/self/exe names the file it points to, while a hard link or a copy gives the
    // child a path of its own.
    fs::create_hard_link(fs::canonical("/proc/self/exe"), program, linked);
    if (linked)
        fs::copy_file(fs::canonical("/proc/self/exe"), program);
    const fs::path chosen = folder / "chosen" / "RZT.yaml";
    fs::create_directories(chosen.parent_path());
    ::setenv("OV_DESIGN_MANIFEST_ANSWER", chosen.c_str(), 1);
    // The answer is in the environment only while the child is started. It is removed straight
    // afterwards, so that the child's test still skips if it runs later in this process.
    TestSupport::ProgramPeer child("", program.string(), {"--gtest_filter=DesignManifestChild.*"});
    ::unsetenv("OV_DESIGN_MANIFEST_ANSWER");
    std::vector<std::string> lines;
    // Reading stops at the first empty string. Both wanted lines come from the body of the child's
    // test, ahead of the blank line that gtest prints after a suite.
    for (std::string line = child.line(60'000); !line.empty(); line = child.line(60'000))
        lines.push_back(line);
    // Zero shows that the child's own assertions held, but a skipped test ends with zero too. The
    // printed lines checked below show that the test really ran.
    EXPECT_EQ(child.waitExit(60'000), 0);
    const auto has = [&](const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    };
    EXPECT_TRUE(has("title Select RZT.yaml location"));
    // The program lies in a/b/c, so two folders up is a, and the proposal is a/resources/RZT.yaml.
    EXPECT_TRUE(has("proposed " + (folder / "a" / "resources" / "RZT.yaml").string()));
    EXPECT_TRUE(fs::is_regular_file(chosen));
    EXPECT_TRUE(fs::is_regular_file(chosen.parent_path() / "copy_skin.bat"));
}

// ---------------------------------------------------------------------------------------------------------------
// Editor path

std::string storedEditorPath() {
    // Reads the registry itself and not a tool, so it shows what was really stored. "(none)" stays
    // when the key cannot be opened, which keeps that case apart from a stored empty path.
    GP::RegistryKey key;
    std::string value = "(none)";
    if (GP::openProductRegistryKey(key, "QWL", GP::kProductKeyUserRead))
        key.getString("EditorPath", value);
    return value;
}

DETAIL::DesignWidgetSettings& settingsOf(DesignWidget& tool) {
    // The cast is unchecked and relies on the settings page being the fourth, which the parts
    // table above confirms by type name. With fewer pages at() throws.
    return static_cast<DETAIL::DesignWidgetSettings&>(*tool.getPages().getChildren().at(3));
}

TEST(DesignEditorPath, ReadAtConstructionAndWrittenWhenTheFieldCommits) {
    DesignFixture f;
    EXPECT_EQ(f.tool->getEditorPath(), "");
    {
        // The key object ends with this block, before the second tool is built and reads the
        // value.
        GP::RegistryKey key;
        ASSERT_TRUE(GP::openProductRegistryKey(key, "QWL", GP::kProductKeyUserWrite));
        ASSERT_TRUE(key.setString("EditorPath", "/opt/ed itor/bin/edit"));
    }
    // The fixture's tool was built before the value existed, so a new one is needed to see the
    // path read at construction.
    DesignWidget second(f.root);
    EXPECT_EQ(second.getEditorPath(), "/opt/ed itor/bin/edit");
    EXPECT_EQ(settingsOf(second).getPathField().getText(), "/opt/ed itor/bin/edit");

    // With true as its second argument the call counts as a commit, so the tool's path and the
    // stored value must both have changed when it returns.
    settingsOf(second).getPathField().setText("/usr/bin/other", true);
    EXPECT_EQ(second.getEditorPath(), "/usr/bin/other");
    EXPECT_EQ(storedEditorPath(), "/usr/bin/other");
}

TEST(DesignEditorPath, KeptInMemoryWhenTheKeyCannotBeWritten) {
    DesignFixture f;
    // A file where the user's settings folder belongs: no key can be made there, not even by root.
    fs::remove_all(f.settings.user());
    TestSupport::writeTextFile(f.settings.user(), "in the way");
    settingsOf(*f.tool).getPathField().setText("/usr/bin/kept", true);
    EXPECT_EQ(f.tool->getEditorPath(), "/usr/bin/kept");
    // The key cannot be opened for reading either, so the helper returns its starting text. The
    // new path exists only in the tool.
    EXPECT_EQ(storedEditorPath(), "(none)");
}

// ---------------------------------------------------------------------------------------------------------------
// Launching the editor

class RecordingBoxes : public Platform::MessageBoxProvider {
public:
    // Answers at once, so no real box appears and no test waits for a click. Each request is kept
    // for the test to examine.
    Platform::MessageBoxAnswer show(const Platform::MessageBoxRequest& request) override {
        requests.push_back(request);
        return Platform::MessageBoxButton::Ok;
    }
    std::vector<Platform::MessageBoxRequest> requests;
};

// A skin beside a program folder whose name a shell would read, with the sheet sub/x.css, and a stub editor that
// writes its argument count and arguments to a file.
class LaunchEditor : public ::testing::Test {
protected:
    LaunchEditor() : m_library(true) {
        // Holds a space, double quotes and a command substitution. Pasted into a shell command,
        // the name would split the argument or create a file called x.
        m_program = m_folder / "prog dir \"q\" $(touch x)";
        TestSupport::writeTextFile(m_program / "skin" / "stylesheets" / "sub" / "x.css", "Label { spacing: 1; }");
        m_library.container().setProgramFolder(m_program);
        // The stream itself is not used. The first test below relies on the container naming this
        // skin folder as its source afterwards.
        m_library.container().getResourceStream("sub/x.css", kStyleSheetResource, false);
        m_editor = m_folder / "editor";
        // The stub writes the argument count and then one argument per line. It fills a partial
        // file and renames it at the end, so whoever sees the ".args" file sees all of it.
        TestSupport::writeTextFile(m_editor, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > "
                                             "\"$0.args.partial\" && mv \"$0.args.partial\" \"$0.args\"\n");
        // A newly written text file is not executable, so the owner gets that right before the
        // script can be started.
        fs::permissions(m_editor, fs::perms::owner_all);
        m_tool = std::make_shared<DesignWidget>(nullptr);
    }

    // Builds a list with a single entry, so 0 is the only valid index into it. One test passes 1
    // on purpose.
    static std::vector<StyleSheet::tRuleEntry> entriesOf(const char* file, std::int32_t line) {
        return {StyleSheet::tRuleEntry{StyleRule(GP::InternedString::fromString(file), line), {}}};
    }

    std::vector<std::string> editorArguments() const {
        const fs::path recorded = m_editor.string() + ".args";
        // The editor is a process of its own and may finish after launchEditor returns, so its
        // file is polled for. After 30 seconds the text returned matches no expectation, and the
        // test fails instead of hanging.
        if (!TestSupport::waitUntil([&] { return fs::exists(recorded); }, std::chrono::seconds(30)))
            return {"(the editor did not run)"};
        std::vector<std::string> lines;
        std::istringstream in(TestSupport::readTextFile(recorded));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Members are built in this order and destroyed in reverse. The settings folder therefore
    // exists before the tool reads its editor path, the recorder exists before the override that
    // refers to it, and the tool goes first, while the library is still there.
    Platform::Testing::SettingsTestFolder m_settings;
    TestSupport::ScratchFolder m_folder;
    Testing::LibraryScope m_library;
    fs::path m_program;
    fs::path m_editor;
    RecordingBoxes m_boxes;
    Platform::MessageBoxProviderOverride m_boxOverride{m_boxes};
    std::shared_ptr<DesignWidget> m_tool;
};

TEST_F(LaunchEditor, TheEditorGetsOneArgumentPathColonLineAndNothingRunsFromThePath) {
    // If the skin came from elsewhere, the sheet's path would lack the awkward folder name and the
    // rest would prove nothing.
    ASSERT_EQ(m_library.container().skinSourceName(), (m_program / "skin").string());
    m_tool->setEditorPath(m_editor.string());
    const std::string sheet = fs::canonical(m_program / "skin" / "stylesheets" / "sub" / "x.css").string();
    Platform::DebugOutputCapture trace;
    m_tool->launchEditor(entriesOf("sub/x.css", 12), 0);
    // The count "1" shows that neither the space nor the quotes split the path. This call also
    // waits for the editor, so the searches for x below run after it has finished.
    EXPECT_EQ(editorArguments(), (std::vector<std::string>{"1", sheet + ":12"}));
    // The quotes round the argument belong to the trace line only. The editor received the path
    // without them.
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"launch text editor with argument: \"" + sheet + ":12\"\n"});
    EXPECT_TRUE(m_boxes.requests.empty());
    // Looks in the places where a "touch x" could have left its file: the current folder, the
    // scratch folder and the program folder.
    EXPECT_FALSE(fs::exists("x"));
    EXPECT_FALSE(fs::exists(m_folder / "x"));
    EXPECT_FALSE(fs::exists(m_program / "x"));
}

TEST_F(LaunchEditor, AMissingSheetDoesNothing) {
    m_tool->setEditorPath(m_editor.string());
    Platform::DebugOutputCapture trace;
    // Two ways to have no sheet: a name that is not in the skin, and then an existing sheet with
    // index 1 where the list has one entry.
    m_tool->launchEditor(entriesOf("sub/missing.css", 3), 0);
    m_tool->launchEditor(entriesOf("sub/x.css", 3), 1);
    EXPECT_TRUE(trace.lines().empty());
    EXPECT_TRUE(m_boxes.requests.empty());
    EXPECT_FALSE(fs::exists(m_editor.string() + ".args"));
}

TEST_F(LaunchEditor, AnEditorThatCannotStartIsSaidInABox) {
    const std::string sheet = fs::canonical(m_program / "skin" / "stylesheets" / "sub" / "x.css").string();
    struct Case {
        const char* label;
        std::string editor;
    };
    const Case cases[] = {{"no editor set", ""}, {"a missing editor", (m_folder / "nowhere").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The recorder is shared by both cases, so without clearing the second one would count two
        // boxes.
        m_boxes.requests.clear();
        m_tool->setEditorPath(c.editor);
        m_tool->launchEditor(entriesOf("sub/x.css", 7), 0);
        ASSERT_EQ(m_boxes.requests.size(), 1u);
        // Matched character for character, including the line break after the editor's path and
        // the doubled quotes on both sides of the argument.
        EXPECT_EQ(m_boxes.requests[0].text,
                  "Can't launch application \"" + c.editor + "\n\" with arguments\"\"" + sheet + ":7\"\"\n");
        EXPECT_EQ(m_boxes.requests[0].icon, Platform::MessageBoxIcon::None);
        EXPECT_EQ(m_boxes.requests[0].buttons, std::vector<Platform::MessageBoxButton>{Platform::MessageBoxButton::Ok});
    }
}

} // namespace
} // namespace OV::QWL
