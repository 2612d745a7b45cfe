// Templates and pages on real templates: the list operations and their names, the signals and their order, the
// selection rebuilt across every change of the current template or page, the page clipboard, and template files
// read back by xmllint.

#include "SelectionTestSupport.h"

#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/PageClipboard.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/PageClipboardScope.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

using Ids = std::vector<std::string>;

Ids templateNames(const Model& model) {
    Ids names;
    // The display name is read here, so a template with an empty stored name appears in the list
    // as "<unnamed>".
    for (uint64_t i = 0; i < model.getTemplateCount(); ++i)
        names.push_back(model.getTemplateDisplayName(i));
    return names;
}

Ids pageNames(const Model& model, uint32_t pageSet) {
    Ids names;
    model.getPageNames(pageSet, names);
    return names;
}

// Reads the assignment stored under the id rather than the selected one, which lets a test check
// that an edit reached the template. An unknown id fails the test but does not stop it, and the
// channel of a default assignment is returned.
uint8_t storedChannel(const Model& model, const std::string& id) {
    QHL2::Assignment copy;
    EXPECT_TRUE(model.getAssignment(id, copy));
    return copy.midiChannel;
}

// The standard output of a shell command, or nullopt when it could not run.
std::optional<std::string> commandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string output;
    char buffer[256];
    // The loop ends when fread returns 0. The buffer has no terminating zero, so exactly the n
    // bytes read are appended.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // The pipe is closed in either case, and a command with a nonzero exit status gives nullopt,
    // so its partial output can't pass for a result.
    return ::pclose(pipe) == 0 ? std::optional(output) : std::nullopt;
}

// The MK2's templates with the page answers every family starts from, before a family's editor gives its own.
class GenericPagesMK2 : public BrakkaMK2ModelBase {
public:
    // The qualified calls in this class bypass virtual dispatch and run the IPagesSupport versions
    // directly. An unqualified call would come back to the same override and recurse without end.
    std::string getPageSetName(uint32_t pageSet) const override { return IPagesSupport::getPageSetName(pageSet); }
    std::string getPageName(uint32_t pageSet, uint32_t index) const override {
        return IPagesSupport::getPageName(pageSet, index);
    }
    bool isPageSetEnabled(uint32_t pageSet) const override { return IPagesSupport::isPageSetEnabled(pageSet); }
    int64_t getMaxPageCount(uint32_t pageSet) const override { return IPagesSupport::getMaxPageCount(pageSet); }
};

// Every test of this fixture starts with the templates A, B and C, with A current, no control
// selected and an empty signal log.
class MK2Templates : public ::testing::Test {
protected:
    MK2Templates() {
        model.setTemplateName(0, "A");
        model.addTemplate("B");
        model.addTemplate("C");
        // Adding a template makes it current, so A has to be selected again before the log is
        // cleared of the signals sent during setup.
        model.selectTemplate(0);
        log.clear();
    }

    BrakkaMK2ModelBase model;
    // Declared after the model it listens to: members are built in order of declaration and
    // destroyed in reverse, so the log goes first.
    SignalLog log{model};
};

TEST_F(MK2Templates, DeletingEveryTemplateLeavesTemplate1) {
    // Three deletions send one pair of signals, not one pair for each template.
    model.deleteSelectedTemplate({0, 1, 2});
    EXPECT_EQ(templateNames(model), Ids{"Template 1"});
    EXPECT_EQ(model.getSelectedTemplateName(), "Template 1");
    EXPECT_EQ(log.names(), (Ids{"template list", "template"}));

    // Indices past the list do not count: with two templates, {1, 5} deletes one and adds none.
    model.addTemplate("Second");
    model.deleteSelectedTemplate({1, 5});
    EXPECT_EQ(templateNames(model), Ids{"Template 1"});
    model.deleteSelectedTemplate({0, 9});
    EXPECT_EQ(templateNames(model), Ids{"Template 1"}) << "the only template is replaced, never lost";
    // Index 4 matches nothing, so the single template stays and none is added.
    model.deleteSelectedTemplate({4});
    EXPECT_EQ(model.getTemplateCount(), 1u);
}

TEST_F(MK2Templates, DuplicatesFollowTheLastSourceWithCopyNames) {
    // The copies go in as a block after index 2, the highest source, and keep the order of their
    // sources.
    model.duplicateTemplates({0, 2});
    EXPECT_EQ(templateNames(model), (Ids{"A", "B", "C", "A copy", "C copy"}));
    EXPECT_EQ(model.getSelectedTemplateIndex(), 0u) << "the current template stays";
    EXPECT_EQ(log.names(), (Ids{"template list", "template"}));

    model.setTemplateName(1, "");
    EXPECT_EQ(model.getTemplateName(1), "<unnamed>");
    model.addTemplate("");
    EXPECT_EQ(model.getTemplateName(5), "");
    EXPECT_EQ(model.getTemplateDisplayName(5), "<unnamed>");
    // The suffix is added to the stored name and not to the display name, so the copy is " copy"
    // and not "<unnamed> copy". The source is at index 5 and its copy lands right behind it at 6.
    model.duplicateTemplates({5});
    EXPECT_EQ(model.getTemplateName(6), " copy");
    EXPECT_EQ(model.getTemplateDisplayName(99), "<unnamed>");
}

TEST_F(MK2Templates, SelectingMovingAndNamingEmitOnlyWhenSomethingChanges) {
    // Selecting the current template and moving a template to its own place both count as no
    // change.
    model.selectTemplate(0);
    model.moveTemplate(1, 1);
    EXPECT_TRUE(log.names().empty());

    // A goes from index 0 to index 2 and stays current, so the current index moves with it. The
    // next template after index 2 is then index 0, and the previous one before index 0 is index 2
    // again.
    model.moveTemplate(0, 2);
    EXPECT_EQ(templateNames(model), (Ids{"B", "C", "A"}));
    EXPECT_EQ(model.getSelectedTemplateName(), "A");
    model.setTemplateName(0, "Bee");
    model.selectNextTemplate();
    EXPECT_EQ(model.getSelectedTemplateName(), "Bee") << "wraps at the end by default";
    model.selectPreviousTemplate();
    EXPECT_EQ(model.getSelectedTemplateName(), "A");
    // The move sends the first two signals; the renaming and the two selections send one
    // "template" each. With no control selected, there is no "selection" signal.
    EXPECT_EQ(log.names(), (Ids{"template list", "template", "template", "template", "template"}));
}

TEST_F(MK2Templates, TheSelectionFollowsTheCurrentTemplateBeforeTheSignals) {
    model.selectControl("Button1");
    model.setSelectedChannel(4, 0);
    log.clear();
    model.selectTemplate(1);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 0) << "template B's Button1";
    // The selection is rebuilt before "template" goes out, so a listener to that signal already
    // reads the assignments of the new template.
    EXPECT_EQ(log.names(), (Ids{"selection", "template"}));

    // Channel 7 goes into template B while A holds 4. Switching away and back shows that each edit
    // is stored in the template that was current when it was made.
    model.setSelectedChannel(7, 0);
    model.selectTemplate(0);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 4);
    EXPECT_EQ(storedChannel(model, "Button1"), 4) << "template B's edit never reached template A";
    model.selectTemplate(1);
    EXPECT_EQ(storedChannel(model, "Button1"), 7);

    log.clear();
    model.addTemplate("D");
    EXPECT_EQ(log.names(), (Ids{"selection", "template list", "template"}));
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 0);
}

TEST(Pages, DefaultNamesAndLimits) {
    GenericPagesMK2 model;
    EXPECT_EQ(model.getPageName(0, 0), "Page 1");
    EXPECT_EQ(model.getPageSetKindName(1), "Group");
    EXPECT_EQ(model.getPageSetKindName(2), "Page");
    EXPECT_EQ(model.getMaxPageCount(0), IPagesSupport::kUnlimitedPages);
    EXPECT_TRUE(model.isPageCountEditable());
    EXPECT_TRUE(model.isPageSetVisible(0));
    EXPECT_FALSE(model.isPageSetEnabled(1));
    EXPECT_TRUE(model.canDeletePage(1));
    EXPECT_FALSE(model.canDeletePage(0));

    // With this property set, page set 0 is limited to two pages while page set 1 stays unlimited:
    // the limit belongs to one page set, not to the model.
    model.setIntProperty(IPagesSupport::kSmallPageSetProperty, 0, 0);
    EXPECT_FALSE(model.isPageCountEditable());
    EXPECT_EQ(model.getMaxPageCount(0), 2);
    EXPECT_EQ(model.getMaxPageCount(1), IPagesSupport::kUnlimitedPages);
}

TEST(Pages, DeletingTheLastPageLeavesAFreshPage1) {
    PlenaraDirixModelBase model(0);
    ASSERT_EQ(model.getPageCount(0), 2u);
    model.setPageName(0, 1, "Lead");
    model.selectPage(0, 0);
    SignalLog log(model);
    model.deletePage(0);
    EXPECT_EQ(pageNames(model, 0), Ids{"Lead"});
    EXPECT_EQ(log.names(), (Ids{"page list 0", "current page 0"}));

    log.clear();
    // "Lead" is the only page left. Deleting it puts a new "Page 1" in its place, so the page set
    // never becomes empty, and the pair of signals is sent twice instead of once.
    model.deletePage(0);
    EXPECT_EQ(pageNames(model, 0), Ids{"Page 1"});
    EXPECT_EQ(log.names(), (Ids{"page list 0", "current page 0", "page list 0", "current page 0"}));

    model.addPage(0, "Two");
    model.addPage(0, "Three");
    log.clear();
    // The indices refer to the list as it was before the call, here "Page 1", "Two", "Three". Once
    // page 0 is gone, "Three" sits at index 1, yet it is still the one deleted for index 2.
    model.deletePages(0, {0, 2});
    EXPECT_EQ(pageNames(model, 0), Ids{"Two"});
    EXPECT_EQ(log.count("page list 0"), 3u) << "one per page, and once more after the loop";
}

TEST(Pages, AnotherPageShowsItsOwnAssignmentsInTheSelection) {
    BrakkaMK2ModelBase model;
    model.selectControl("Button1");
    model.setSelectedChannel(5, 0);
    SignalLog log(model);
    model.selectNextPage(0);
    EXPECT_EQ(model.getSelectedPageIndex(0), 1u);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 0) << "page 2's Button1";
    EXPECT_EQ(log.names(), (Ids{"selection", "current page 0"}));
    model.selectPreviousPage(0);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 5);

    log.clear();
    // Neither call may send a signal. Page set 7 does not exist, and asking for its current page
    // gives 0 rather than failing.
    model.selectPage(0, 0);
    model.selectPage(7, 0);
    EXPECT_TRUE(log.names().empty()) << "the current page, and a page set that does not exist";
    EXPECT_EQ(model.getSelectedPageIndex(7), 0u);

    log.clear();
    model.duplicatePages(0, {9});
    EXPECT_TRUE(log.names().empty()) << "no such page: nothing added";
    // The copy goes directly behind its source: page 1 stays at index 0, its copy takes index 1
    // and the former page 2 moves to index 2. Unlike a template's copy, it keeps the name
    // unchanged.
    model.duplicatePages(0, {0});
    EXPECT_EQ(model.getPageCount(0), 3u);
    EXPECT_EQ(log.names(), (Ids{"selection", "page list 0", "current page 0"}));
    model.selectPage(0, 1);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 5) << "the copy of page 1 at position 1";
    EXPECT_EQ(pageNames(model, 0)[1], pageNames(model, 0)[0]);

    log.clear();
    // Unlike the other page operations here, a move does not rebuild the selection, so code that
    // goes on editing has to select its controls again. No "page list 0" is sent either.
    model.movePage(0, 0, 2);
    EXPECT_EQ(model.getSelectionCount(), 0u) << "a moved page leaves the selection saved and empty";
    EXPECT_EQ(log.names(), Ids{"current page 0"});
}

TEST(PageClipboard, PastesOnlyIntoThePageSetItCameFromUpToItsLimit) {
    // The clipboard is shared by all models, as pageClipboardKey is read below without one. The
    // scope object needs a name to live until the end of the test; a temporary would end on this
    // line.
    const Testing::PageClipboardScope clipboard;
    BrakkaMK2ModelBase model;
    model.addPage(0, "Three");
    ASSERT_EQ(model.getPageCount(0), 3u);
    model.selectPage(0, 0);
    model.selectControl("Button1");
    model.setSelectedChannel(6, 0);

    // The page set has three pages, so index 5 finds none and the copy leaves nothing to paste.
    model.copyPages(0, {5});
    EXPECT_EQ(pageClipboardKey, "");
    EXPECT_FALSE(model.canPastePages(0)) << "a copy without pages";

    model.copyPages(0, {0, 1, 2});
    // The key names the model family and the page set but not the model object. That is why
    // another MK2 model may paste these pages, while page set 1 and an S8 model may not.
    EXPECT_EQ(pageClipboardKey, "AX.Model.Brakka Controller MK2.PageSet.0");
    EXPECT_TRUE(model.canPastePages(0));
    EXPECT_FALSE(model.canPastePages(1));
    BrakkaMK2ModelBase sameFamily;
    EXPECT_TRUE(sameFamily.canPastePages(0));
    SpindraDirixS8ModelBase otherFamily;
    EXPECT_FALSE(otherFamily.canPastePages(0));
    // Pasting without asking canPastePages() first must change nothing: the S8 model keeps its
    // four pages, and page set 1 below keeps its eight.
    otherFamily.pastePages(0, 0);
    EXPECT_EQ(otherFamily.getPageCount(0), 4u);
    model.pastePages(1, 0);
    EXPECT_EQ(model.getPageCount(1), 8u);

    SignalLog log(sameFamily);
    // The two pages of this model become five. The pasted ones take the indices 1, 2 and 3, and
    // the last of them, 3, becomes current.
    sameFamily.pastePages(0, 1);
    EXPECT_EQ(sameFamily.getPageCount(0), 5u);
    EXPECT_EQ(sameFamily.getSelectedPageIndex(0), 3u) << "the last pasted page is current";
    sameFamily.selectPage(0, 1);
    EXPECT_EQ(storedChannel(sameFamily, "Button1"), 6) << "page 1 of the other model, pasted at position 1";
    // The paste sends the first two signals, and the selectPage() call after it sends the third.
    EXPECT_EQ(log.names(), (Ids{"page list 0", "current page 0", "current page 0"}));

    // A template whose page set 0 holds at most two pages takes one of the three.
    GenericPagesMK2 small;
    // Deleting one of the two pages leaves room for exactly one under the limit of two.
    small.deletePage(0);
    ASSERT_EQ(small.getPageCount(0), 1u);
    small.setIntProperty(IPagesSupport::kSmallPageSetProperty, 0, 0);
    small.pastePages(0, 0);
    EXPECT_EQ(small.getPageCount(0), 2u);
    // The page set is now full, so a further paste and a duplicate are both ignored.
    small.pastePages(0, 0);
    small.duplicatePages(0, {0});
    EXPECT_EQ(small.getPageCount(0), 2u);
}

TEST(TemplateFiles, ASavedTemplateIsOneMidiMapNamedAfterTheFileAndOpensAsANewTemplate) {
    TestSupport::ScratchFolder folder;
    BrakkaMK2ModelBase model;
    model.setTemplateName(0, "Studio Set");
    model.selectControl("Button1");
    model.setSelectedChannel(3, 0);
    // Collects the flag of each editingChanged signal: false for scope 0, true for scope 1. It is
    // declared before the connection, whose lambda refers to it, and so outlives it.
    std::vector<bool> edits;
    GP::ScopedConnection editing =
        model.editingChanged.connect([&](const Model*, bool templates) { edits.push_back(templates); });
    model.editingCountdown = {0, 0};

    const auto path = folder.path() / "Live Drums.mk2";
    ASSERT_TRUE(model.saveTemplateFile(0, path));
    EXPECT_EQ(model.getTemplateName(0), "Studio Set") << "the template in memory keeps its name";
    EXPECT_EQ(edits, std::vector<bool>{false}) << "a save counts as an edit of scope 0";

    // The checks on saving come before this point and run without xmllint. A skip leaves out
    // everything after it, including opening the file again.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    // The file name contains a space, so the path is quoted for the shell.
    const std::string file = "'" + path.string() + "'";
    // The expected strings end in a newline because xmllint prints one after its result.
    EXPECT_EQ(commandOutput("xmllint --xpath 'count(/ov-controller-midi-map/midi-map)' " + file), "1\n");
    EXPECT_EQ(commandOutput("xmllint --xpath 'string(/ov-controller-midi-map/midi-map/@name)' " + file),
              "Live Drums\n");

    SignalLog log(model);
    // The opened template is appended behind "Studio Set" and takes its name from the file.
    // Button1 stays selected, and its channel 3 now comes from the file.
    ASSERT_TRUE(model.openTemplateFile(path, true, false));
    EXPECT_EQ(templateNames(model), (Ids{"Studio Set", "Live Drums"}));
    EXPECT_EQ(model.getSelectedTemplateIndex(), 1u);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 3) << "the selection shows the opened template";
    EXPECT_EQ(log.names(), (Ids{"selection", "template list", "template"}));
    EXPECT_EQ(edits, (std::vector<bool>{false, true})) << "one edit of scope 1, none while the signals went out";
}

TEST(TemplateFiles, AFileThatCannotBeReadAddsNoTemplate) {
    TestSupport::ScratchFolder folder;
    const auto broken = folder.path() / "broken.mk2";
    // The root element is never closed, so this is not well-formed XML. The temporary stream is
    // destroyed at the end of the statement, which writes the text out before the model opens the
    // file.
    std::ofstream(broken) << "<ov-controller-midi-map version=\"1\"><midi-map type=\"other\"/>";
    BrakkaMK2ModelBase model;
    model.selectControl("Button1");
    SignalLog log(model);
    EXPECT_FALSE(model.openTemplateFile(broken, true, false));
    EXPECT_FALSE(model.openTemplateFile(folder.path() / "missing.mk2", false, false));
    EXPECT_EQ(model.getTemplateCount(), 1u);
    EXPECT_EQ(model.getSelectionCount(), 1u) << "the selection is rebuilt";
    EXPECT_EQ(log.count("template"), 0u);
    EXPECT_EQ(log.count("template list"), 0u);
    // Only index 0 exists, so saving template 7 reports failure.
    EXPECT_FALSE(model.saveTemplateFile(7, folder.path() / "none.mk2"));
}

TEST(TemplateXml, ATemplateWrittenAndReadBackBecomesANewCurrentTemplate) {
    BrakkaMK2ModelBase model;
    model.selectControl("Button2");
    model.setSelectedChannel(2, 0);
    std::vector<bool> edits;
    GP::ScopedConnection editing =
        model.editingChanged.connect([&](const Model*, bool templates) { edits.push_back(templates); });
    model.editingCountdown = {0, 0};

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("templates");
    // The template is added as a child of the given node. Writing it is reported with the flag
    // true, where saveTemplateFile() above reports false.
    model.writeTemplateXml(root, 0);
    EXPECT_EQ(std::distance(root.children("midi-map").begin(), root.children("midi-map").end()), 1);
    EXPECT_EQ(edits, std::vector<bool>{true});

    // Position 99 lies past the end of the list, so the template is appended at index 1. It
    // becomes current, and the selected Button2 shows the channel 2 that went through the XML.
    model.readTemplateXml(root.child("midi-map"), 99);
    EXPECT_EQ(model.getTemplateCount(), 2u);
    EXPECT_EQ(model.getSelectedTemplateIndex(), 1u);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->midiChannel, 2);
}

} // namespace
