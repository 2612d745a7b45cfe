// The list commands on a Brakka Controller MK2 model: Duplicate, Copy and Paste of pages, row drags, template
// files dropped on the list, Delete with its question and enabling, Copy To another unit, Export, New, renaming in
// place and the page rows' labels.

#include "ListsTestSupport.h"

#include "OV/Editor/EditorFileTypes.h"
#include "OV/GP/FileTypes.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Popup.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/PageClipboardScope.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/InputState.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>

namespace OV {
namespace {

using ListsTesting::labelsOf;
using ListsTesting::ListStage;
using ListsTesting::marksOf;
using Rows = std::vector<std::uint64_t>;
using Names = std::vector<std::string>;

// Runs the list commands of the template and page lists on a stage that holds models, widgets and
// a pane, then compares the model's names, the selection, the marks and the anchor with what each
// command should leave. Most tests mark rows, call a command or a menu item's action and read the
// result back; others send pointer, key or drag events. Commands take their list as a weak pointer
// to the common row list type, which the two asList overloads make. File drops go through a
// scripted drag delegate that stands in for the window system and is taken out again after each
// test.
std::weak_ptr<EditingRowList> asList(const std::shared_ptr<TemplateList>& list) {
    return std::static_pointer_cast<EditingRowList>(list);
}
// The weak pointer does not keep the list alive; that is left to the owner the shared pointer came
// from.
std::weak_ptr<EditingRowList> asList(const std::shared_ptr<PageList>& list) {
    return std::static_pointer_cast<EditingRowList>(list);
}

// Looks at the menu's own items and not into submenus, and answers the first match or null. The
// pointer leads into menu.items, so it must be used before the menu is filled again.
const QWL::MenuItem* itemOf(const QWL::MenuBar& menu, const std::string& label) {
    for (const QWL::MenuItem& item : menu.items)
        if (item.label == label)
            return &item;
    return nullptr;
}

TEST(TemplateListCommands, DuplicateSelectsTheFirstCopyAndMarksTheCopies) {
    ListStage stage;
    stage.fillTemplates(5);
    TemplateList& list = stage.templateList();
    // setMarked leaves row 1 as the one marked row, and the click on row 3 adds to it. Both copies
    // go behind the last marked row: T1 copy to 4 and T3 copy to 5, which moves T4 to 6. The
    // selection takes the first copy and the anchor the last.
    list.setMarked(1);
    list.markByClick(3, false);
    stage.lists->duplicateMarked(asList(stage.lists->getTemplateList()));
    EXPECT_EQ(stage.templateNames(), (Names{"T0", "T1", "T2", "T3", "T1 copy", "T3 copy", "T4"}));
    EXPECT_EQ(stage.model().getSelectedTemplateIndex(), 4u);
    EXPECT_EQ(marksOf(list), (Rows{4, 5}));
    EXPECT_EQ(list.anchor(), 5);
    EXPECT_FALSE(stage.lists->isCommandInProgress());

    // A mark of -1 clears the marks.
    list.setMarked(-1);
    stage.lists->duplicateMarked(asList(stage.lists->getTemplateList()));
    EXPECT_EQ(stage.model().getTemplateCount(), 7u) << "nothing marked, nothing duplicated";
}

TEST(TemplateListCommands, PastedPagesAreSelectedAndMarkedWhereTheyLand) {
    const Testing::PageClipboardScope clipboard;
    struct Case {
        const char* what;
        std::optional<std::uint64_t> marked;
        Rows marks;
        std::uint64_t selected;
        Names names;
    };
    // Pages B and C are on the clipboard in both cases. With row 0 marked they land at 1 and 2;
    // without marks they land at 0 and 1. The first pasted page is selected and the last becomes
    // the anchor.
    const std::vector<Case> cases{
        {"after the marked row 0", 0, {1, 2}, 1, {"A", "B", "C", "B", "C"}},
        {"at the start without marks", std::nullopt, {0, 1}, 0, {"B", "C", "A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListStage stage;
        Model& model = stage.model();
        // Adds pages until there are three, whatever number a new model brings along.
        while (model.getPageCount(0) < 3)
            model.addPage(0, "page");
        for (std::uint32_t page = 0; page < 3; ++page)
            model.setPageName(0, page, Names{"A", "B", "C"}[page]);
        // The pages were changed in the model directly; the list must show all three before rows 1
        // and 2 can be marked.
        stage.refresh();
        PageList& pages = stage.pageList();
        ASSERT_EQ(pages.getPageNames().size(), 3u);
        pages.setMarked(1);
        pages.markByClick(2, false);
        stage.lists->copyMarked(asList(stage.lists->getPageList(0)), stage.manager->getSelectedController());
        ASSERT_TRUE(model.canPastePages(0));
        // Replaces the marks left from the copy, which would otherwise decide where the pages
        // land.
        pages.setMarked(c.marked ? std::int64_t(*c.marked) : -1);
        stage.lists->pastePages(asList(stage.lists->getPageList(0)), stage.manager->getSelectedController());
        Names names;
        model.getPageNames(0, names);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(model.getSelectedPageIndex(0), c.selected);
        EXPECT_EQ(marksOf(pages), c.marks);
        EXPECT_EQ(pages.anchor(), std::int64_t(c.marks.back()));
    }
}

TEST(TemplateListCommands, ARowDraggedOntoAnotherRowMovesThere) {
    struct Case {
        std::uint64_t from, onto;
        Names names;
        std::uint32_t effect;
    };
    const std::uint32_t move = UIA::DragDropSupport::kDropEffectMove;
    // The dragged row lands before the row it is dropped on. From 2 onto 5, T2 goes in front of T5
    // and ends at index 4, since its own removal moved the others up; from 5 onto 2, T5 ends at
    // index 2.
    const std::vector<Case> cases{
        {2, 5, {"T0", "T1", "T3", "T4", "T2", "T5"}, move},
        {5, 2, {"T0", "T1", "T5", "T2", "T3", "T4"}, move},
        {3, 3, {"T0", "T1", "T2", "T3", "T4", "T5"}, UIA::DragDropSupport::kDropEffectNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.onto));
        ListStage stage;
        stage.fillTemplates(6);
        stage.refresh();
        TemplateList& list = stage.templateList();
        const QWL::Point at = stage.topOfRow(list, c.onto);
        UIA::DragDropReceiveEventData drop;
        // A drop's point is in the window's coordinates.
        drop.x = at.x + list.getAbsolutePosition().x;
        drop.y = at.y + list.getAbsolutePosition().y;
        // Goes in as a move, so the case of a row dropped on itself shows that the command sets
        // the effect back to none.
        drop.effect = move;
        stage.lists->dropTemplateRow(&drop, std::int32_t(c.from));
        EXPECT_EQ(stage.templateNames(), c.names);
        EXPECT_EQ(drop.effect, c.effect);
    }
}

// Template files of the family written by the model itself, and a scripted drag that carries paths.
struct FileDrops : ::testing::Test {
    FileDrops() {
        auto scripted = std::make_unique<ScriptedFiles>();
        // The delegate is handed over just below; this plain pointer stays behind so that tests
        // can change the paths. It is good until the destructor replaces the delegate.
        files = scripted.get();
        UIA::setDragDropDelegate(std::move(scripted));
        stage.fillTemplates(4);
        stage.refresh();
        const GP::FileType* type = findRegisteredFileType(stage.model().kind);
        // An EXPECT, as googletest's ASSERT macros cannot be used in a constructor. The next line
        // therefore has to cope with a null type.
        EXPECT_NE(type, nullptr);
        // Registered extensions carry no dot, so it is added here. The fallback keeps the fixture
        // going when no type was found.
        extension = type != nullptr && !type->extensions.empty() ? "." + type->extensions.front() : ".none";
    }
    // The body runs before the members are destroyed, so the delegate is taken out while the stage
    // still exists.
    ~FileDrops() override { UIA::setDragDropDelegate(nullptr); }

    // A file holding template `index` renamed to name.
    std::string templateFile(const std::string& name, std::uint64_t index = 0) {
        // The template is renamed just for the save and gets its old name back, so the list still
        // reads T0 to T3 when the drop starts. The name also names the file, so a second call with
        // the same name writes over the first file.
        const std::string old = stage.model().getTemplateName(index);
        stage.model().setTemplateName(index, name);
        const std::filesystem::path path = folder.path() / (name + extension);
        EXPECT_TRUE(stage.model().saveTemplateFile(index, path));
        stage.model().setTemplateName(index, old);
        return path.string();
    }
    // Drags the paths over the template list at the row that shows the item, then drops them; whether the
    // drag was accepted and the drop taken.
    std::pair<bool, bool> dropOn(std::uint64_t item, const std::vector<std::string>& paths) {
        TemplateList& list = stage.templateList();
        const QWL::Point at = stage.topOfRow(list, item);
        // Has to be set before the request, because the list asks the delegate for the paths while
        // it handles the event.
        files->files = paths;
        UIA::DragDropRequestEventData request;
        // The request takes the point relative to the list, unlike the drop further down.
        request.x = at.x;
        request.y = at.y;
        request.allowedEffects = UIA::DragDropSupport::kDropEffectCopy;
        const bool accepted = list.onEvent(UIA::kDragRequestEventCode, &request);
        UIA::DragDropReceiveEventData drop;
        // A drop's point is in the window's coordinates.
        drop.x = at.x + list.getAbsolutePosition().x;
        drop.y = at.y + list.getAbsolutePosition().y;
        // Sent even when the request was refused, so that a test can also see that the list does
        // not take such a drop.
        const bool taken = list.onEvent(UIA::kDropEventCode, &drop);
        // The leave ends the drag, and settling the stage comes before the return so that callers
        // see the final state of list and indicator.
        UIA::DragLeaveEventData leave;
        list.onEvent(UIA::kDragLeaveEventCode, &leave);
        stage.settle();
        return {accepted, taken};
    }

    // Offers a file list and nothing else: the queries for text, formats and internal data answer
    // no or null, and the starts of drags do nothing.
    class ScriptedFiles final : public UIA::IDragDropDelegate {
    public:
        std::vector<std::string> files;
        UIA::DragDropData* internalDataOf(const UIA::DragDropRequestEventData&, std::int32_t) override {
            return nullptr;
        }
        bool readFormat(const UIA::DataObjectHolder*, UIA::ClipBoardFormat&) override { return false; }
        bool hasInternalData(const UIA::DragDropRequestEventData&, std::int32_t) override { return false; }
        bool hasFormat(const UIA::DataObjectHolder*, const UIA::ClipBoardFormatHandle&) override { return false; }
        std::pair<std::vector<std::string>, bool> fileListOf(const UIA::DataObjectHolder*) override {
            // Reports success even for an empty list, which is how a test plays a move that
            // arrives without its paths.
            return {files, true};
        }
        std::pair<std::string, bool> textOf(const UIA::DataObjectHolder*) override { return {"", false}; }
        UIA::DragDropData* internalData(const UIA::DataObjectHolder*) override { return nullptr; }
        bool hasText(const UIA::DataObjectHolder*) override { return false; }
        bool hasFileList(const UIA::DataObjectHolder*) override { return true; }
        std::int32_t formatIdOf(const std::string& name) override { return UIA::formatIdOf(name); }
        void startTextDrag(const std::string&, std::uint32_t, std::shared_ptr<UIA::DragImage>,
                           std::function<void()>) override {}
        void startDataDrag(std::shared_ptr<UIA::DragDropData>, std::uint32_t, UIA::WindowBase*,
                           std::shared_ptr<UIA::DragImage>, std::function<void()>) override {}
        void startSourceDrag(UIA::EventTarget*, std::shared_ptr<UIA::DragDropData>, std::uint32_t, UIA::WindowBase*,
                             std::shared_ptr<UIA::DragImage>, std::function<void()>) override {}
        const UIA::DataObject* sourceOf(const UIA::DataObjectHolder*) override { return nullptr; }
    };

    ListStage stage;
    // Not owned; it points to the delegate given away in the constructor.
    ScriptedFiles* files = nullptr;
    std::string extension;
    TestSupport::ScratchFolder folder{TestSupport::temporaryFolder(), "ovlistdrops"};
};

TEST_F(FileDrops, OneFileLandsOnTheRowItWasDroppedOn) {
    // The file is made from template 0 under a new name, so the name alone tells the dropped
    // template from the T0 in the list.
    const std::string file = templateFile("Dropped");
    EXPECT_EQ(dropOn(2, {file}), std::make_pair(true, true));
    EXPECT_EQ(stage.templateNames(), (Names{"T0", "T1", "Dropped", "T2", "T3"}));
    EXPECT_FALSE(stage.templateList().getDropIndicator().isVisible());
}

TEST_F(FileDrops, ThreeFilesOnRowZeroEndInReverseOrderAndOtherFilesAreIgnored) {
    const std::string text = (folder.path() / "notes.txt").string();
    TestSupport::writeTextFile(text, "not a template");
    // The text file sits between template files: it must neither get the drag refused nor end the
    // run through the list.
    const std::vector<std::string> paths{templateFile("One"), text, templateFile("Two"), templateFile("Three")};
    EXPECT_EQ(dropOn(0, paths), std::make_pair(true, true));
    // Each file goes in at row 0 and pushes the earlier ones down: One, then Two before it, then
    // Three before both.
    EXPECT_EQ(stage.templateNames(), (Names{"Three", "Two", "One", "T0", "T1", "T2", "T3"}));
}

TEST_F(FileDrops, TheFirstFailingFileStopsTheRest) {
    const std::string broken = (folder.path() / ("Broken" + extension)).string();
    // The file has the right extension, so the drag is accepted and the failure comes when the
    // content is read.
    TestSupport::writeTextFile(broken, "<not-a-template/>");
    const std::vector<std::string> paths{templateFile("One"), broken, templateFile("Two")};
    EXPECT_EQ(dropOn(1, paths), std::make_pair(true, true));
    // One went in at row 1 before the failure and stays; Two, which follows the broken file, is
    // missing. The drop still counts as taken.
    EXPECT_EQ(stage.templateNames(), (Names{"T0", "One", "T1", "T2", "T3"}));
}

TEST_F(FileDrops, LaterMovesOfADragKeepTheAnswerOfItsPaths) {
    // The window system may hand the paths with the first move of a drag only.
    TemplateList& list = stage.templateList();
    // Sends one move of a drag without a drop or a leave, so that several calls in a row belong to
    // the same drag.
    const auto moveOver = [&](std::uint64_t item, const std::vector<std::string>& paths) {
        const QWL::Point at = stage.topOfRow(list, item);
        files->files = paths;
        UIA::DragDropRequestEventData request;
        request.x = at.x;
        request.y = at.y;
        request.allowedEffects = UIA::DragDropSupport::kDropEffectCopy;
        return list.onEvent(UIA::kDragRequestEventCode, &request);
    };
    const auto leave = [&] {
        UIA::DragLeaveEventData data;
        list.onEvent(UIA::kDragLeaveEventCode, &data);
    };
    const std::string text = (folder.path() / "notes.txt").string();
    TestSupport::writeTextFile(text, "not a template");
    EXPECT_TRUE(moveOver(1, {templateFile("One")}));
    // This move brings no paths. It is accepted on the answer of the move before, and the drop
    // indicator stays visible.
    EXPECT_TRUE(moveOver(0, {}));
    EXPECT_TRUE(list.getDropIndicator().isVisible());
    // Without the leave the next move would count as a later move of the accepted drag.
    leave();
    EXPECT_FALSE(moveOver(1, {text}));
    EXPECT_FALSE(moveOver(0, {})) << "a new drag asks its own paths";
    leave();
}

TEST_F(FileDrops, ADragWithoutTemplateFilesIsRefused) {
    const std::string text = (folder.path() / "notes.txt").string();
    TestSupport::writeTextFile(text, "not a template");
    EXPECT_EQ(dropOn(0, {text}), std::make_pair(false, false));
    EXPECT_EQ(stage.model().getTemplateCount(), 4u);
}

TEST(TemplateListCommands, DeleteIsOfferedWhileATemplateWouldBeLeft) {
    struct Case {
        std::uint64_t templates;
        Rows marks;
        bool enabled;
    };
    // Delete is on while fewer rows are marked than there are templates: 2 of 3 and 1 of 2 pass, 1
    // of 1 and 3 of 3 do not.
    const std::vector<Case> cases{{1, {0}, false}, {3, {0, 1, 2}, false}, {3, {0, 2}, true}, {2, {1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.templates) + " templates, " + std::to_string(c.marks.size()) + " marked");
        ListStage stage;
        stage.fillTemplates(c.templates);
        TemplateList& list = stage.templateList();
        // Clears any mark the list begins with, so that the count of marks is the case's own.
        list.setMarked(-1);
        for (const std::uint64_t row : c.marks)
            list.markByClick(row, false);
        QWL::ButtonMenu& edit = *stage.lists->templatesBarWidgets().templateEditMenu;
        stage.lists->fillTemplateEditMenu(edit);
        const std::string remove = c.enabled ? "Delete" : "Delete (off)";
        EXPECT_EQ(labelsOf(*edit.getMenu()), (Names{"New", "Open", "-", "Export", "Duplicate", remove}));
        // The popup is filled by another method than the edit menu, so both are checked for the
        // same state of Delete.
        QWL::MenuBar popup;
        stage.lists->fillTemplateListMenu(popup);
        EXPECT_EQ(labelsOf(popup), (Names{"Export", "Duplicate", remove}));
    }
}

TEST(TemplateListCommands, ARightPressOpensTheListsPopupAtThePointer) {
    ListStage stage;
    stage.fillTemplates(3);
    stage.refresh();
    // Searches the host's children at each call, since a popup exists only while it is open. It
    // answers the first match.
    const auto popupOf = [&]() -> QWL::PopupMenu* {
        for (const auto& child : stage.host->getChildren())
            if (child->getId().view() == "pContextMenu")
                return dynamic_cast<QWL::PopupMenu*>(child.get());
        return nullptr;
    };
    const QWL::Point at = ListStage::centreOf(*stage.rowShowing(stage.templateList(), 1));
    stage.click(at, 0, UIA::kMouseButtonRight);
    QWL::PopupMenu* popup = popupOf();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getStyleName().view(), "TemplateEditStyle");
    EXPECT_EQ(labelsOf(*popup->getMenu()), (Names{"Export", "Duplicate", "Delete"}));
    // The popup's corner sits 6 to the left of and 6 above the pointer.
    EXPECT_EQ(popup->getAnchor().left, at.x - 6);
    EXPECT_EQ(popup->getAnchor().top, at.y - 6);
    // Closed and settled before the next right press, or popupOf could find this popup again in
    // place of the page list's.
    popup->closeMenuChain();
    stage.settle();

    PageList& pages = stage.pageList();
    stage.click(ListStage::centreOf(*stage.rowShowing(pages, 0)), 0, UIA::kMouseButtonRight);
    popup = popupOf();
    ASSERT_NE(popup, nullptr);
    // The template popup begins with Export, so a first item New shows that this one belongs to
    // the page list.
    EXPECT_EQ(labelsOf(*popup->getMenu()).front(), "New");
    popup->closeMenuChain();
    stage.settle();
}

TEST(TemplateListCommands, DeletingSeveralTemplatesAsksFirst) {
    ListStage stage;
    stage.fillTemplates(5);
    TemplateList& list = stage.templateList();
    list.setMarked(1);
    list.markByClick(3, false);
    {
        TestSupport::ScopedEnvironment cancel;
        // Answers the question box without a user. With this answer the delete is cancelled; it
        // applies to this block, so the same delete further down goes through.
        cancel.set("OV_MESSAGEBOX_ANSWER", "1");
        stage.lists->deleteMarked(asList(stage.lists->getTemplateList()));
    }
    EXPECT_EQ(stage.model().getTemplateCount(), 5u);
    EXPECT_EQ(marksOf(list), (Rows{1, 3})) << "a cancelled delete keeps the marks";

    stage.lists->deleteMarked(asList(stage.lists->getTemplateList()));
    EXPECT_EQ(stage.templateNames(), (Names{"T0", "T2", "T4"}));
    EXPECT_FALSE(stage.lists->isCommandInProgress());

    // One marked template goes without a question, whatever the box would answer.
    TestSupport::ScopedEnvironment cancel;
    cancel.set("OV_MESSAGEBOX_ANSWER", "1");
    // If the box were asked now, its answer would cancel the delete and T0 would stay. That T0
    // goes shows that no question came.
    list.setMarked(0);
    stage.lists->deleteMarked(asList(stage.lists->getTemplateList()));
    EXPECT_EQ(stage.templateNames(), (Names{"T2", "T4"}));
}

TEST(TemplateListCommands, CopyToListsTheOtherUnitAndHandsItTheTemplate) {
    // A second unit is needed for the Copy To entry: with a single unit the same menu reads
    // Export, Duplicate, Delete. The submenu names the other unit and not the source itself.
    ListStage stage(2);
    stage.fillTemplates(3);
    TemplateList& list = stage.templateList();
    list.setMarked(2);
    QWL::MenuBar menu;
    stage.lists->fillTemplateListMenu(menu);
    EXPECT_EQ(labelsOf(menu), (Names{"Export", "Duplicate", "Copy To", "Delete"}));
    const QWL::MenuItem* copyTo = itemOf(menu, "Copy To");
    ASSERT_NE(copyTo, nullptr);
    ASSERT_NE(copyTo->subMenu, nullptr);
    EXPECT_EQ(labelsOf(*copyTo->subMenu), (Names{"Brakka Controller MK2 - 2"}));

    // The count before the copy is also the index of the copied template, which is added at the
    // end.
    const std::uint64_t before = stage.model(1).getTemplateCount();
    copyTo->subMenu->items.front().action();
    ASSERT_EQ(stage.model(1).getTemplateCount(), before + 1);
    EXPECT_EQ(stage.model(1).getTemplateName(before), "T2");
    EXPECT_EQ(marksOf(list), (Rows{2})) << "the source marks stay";

    pugi::xml_document document;
    // Writes template 2 alone: the document holds one midi-map element although the model has
    // three templates.
    writeTemplateCopy(stage.model(), 2, document);
    const pugi::xml_node root = document.document_element();
    EXPECT_STREQ(root.name(), "ov-controller-midi-map");
    EXPECT_EQ(root.attribute("version").as_int(), 3);
    EXPECT_EQ(std::distance(root.children("midi-map").begin(), root.children("midi-map").end()), 1);
    TestSupport::ScratchFolder folder(TestSupport::temporaryFolder(), "ovcopyto");
    const std::filesystem::path file = folder.path() / "copy.xml";
    ASSERT_TRUE(document.save_file(file.c_str()));
    // The skip comes last, so the checks above have already run on machines without xmllint.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
}

TEST(TemplateListCommands, ExportSavesEachMarkedTemplateAndNewMarksTheNewOne) {
    ListStage stage;
    stage.fillTemplates(4);
    TemplateList& list = stage.templateList();
    list.setMarked(3);
    // Marked in the order 3, 1 but exported as 1, 3: the export follows the rows, not the clicks.
    list.markByClick(1, false);
    QWL::MenuBar menu;
    stage.lists->fillTemplateListMenu(menu);
    itemOf(menu, "Export")->action();
    EXPECT_EQ(stage.exported, (Rows{1, 3}));

    QWL::ButtonMenu& edit = *stage.lists->templatesBarWidgets().templateEditMenu;
    stage.lists->fillTemplateEditMenu(edit);
    itemOf(*edit.getMenu(), "Open")->action();
    EXPECT_EQ(stage.opens, 1);
    itemOf(*edit.getMenu(), "New")->action();
    // The list had four templates, so the new one has index 4 and the number 5 in its name.
    EXPECT_EQ(stage.model().getTemplateName(4), "Template 5");
    EXPECT_EQ(stage.model().getSelectedTemplateIndex(), 4u);
    EXPECT_EQ(marksOf(list), (Rows{4}));
    // The page list follows too: its mark lies on the page selected in the new template.
    EXPECT_EQ(marksOf(stage.pageList()), (Rows{stage.model().getSelectedPageIndex(0)}));
}

TEST(TemplateListCommands, RenamingInPlaceStoresTheTypedName) {
    ListStage stage;
    stage.fillTemplates(3);
    TemplateList& list = stage.templateList();
    int changes = 0;
    // The connection ends with its scope; the counter it changes is declared before it and so
    // outlives it.
    GP::ScopedConnection counter = stage.model().templateChanged.connect([&](bool) { ++changes; });
    struct Case {
        const char* what;
        bool clear;
        std::string typed;
        std::string stored;
        int changes;
    };
    // The cases share one stage and build on each other: the third finds the "<unnamed>" that the
    // second stored, leaves it as it is, and must cause no change signal.
    const std::vector<Case> cases{
        {"a typed name", true, "Drums", "Drums", 1},
        {"an empty name", true, "", "<unnamed>", 1},
        {"an unchanged name", false, "", "<unnamed>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes = 0;
        ListBar& row = *stage.rowShowing(list, 1);
        stage.doubleClick(ListStage::centreOf(row));
        ASSERT_TRUE(stage.rowShowing(list, 1)->isRenaming());
        // The row is asked for again after the double click, so the checks go to the widget that
        // shows row 1 now.
        ListBar& renaming = *stage.rowShowing(list, 1);
        EXPECT_TRUE(renaming.rightEdit().isEditing());
        EXPECT_EQ(*renaming.findProperty(WidgetPropertyNames::mouseInput), "false");
        // Reset once more, so that signals from the double click do not count and only those from
        // storing the name do.
        changes = 0;
        if (c.clear) {
            // The edit opens with the old name in it, which has to go before typing or the new
            // text would be added to it.
            renaming.rightEdit().selectAll();
            renaming.rightEdit().deleteSelection();
            for (const char ch : c.typed)
                stage.type(std::string(1, ch));
        }
        // Taking the input away from the edit ends the renaming and stores the name; no Enter key
        // is sent.
        stage.pane.setInputWidget(nullptr);
        stage.settle();
        EXPECT_EQ(stage.model().getTemplateName(1), c.stored);
        EXPECT_EQ(changes, c.changes);
        EXPECT_FALSE(renaming.isRenaming());
        EXPECT_EQ(*renaming.findProperty(WidgetPropertyNames::mouseInput), "true");
    }
}

TEST(TemplateListCommands, PageRowsOfPageSetOneAreLettered) {
    ListStage stage;
    stage.settings().visiblePageSets = {true, true};
    for (const std::uint32_t pageSet : {0u, 1u}) {
        // The list is made here and not taken from the stage, and each row is a bare ListBar, so
        // setupPageRow is tested alone without layout.
        auto list = std::make_shared<PageList>(pageSet);
        for (std::uint64_t index = 0; index < 3; ++index) {
            ListBar row;
            stage.lists->setupPageRow(*list, row, index);
            // Index 2 gives "3" in page set 0 and "C" in page set 1.
            const std::string expected = pageSet == 1 ? std::string(1, char('A' + index)) : std::to_string(index + 1);
            EXPECT_EQ(row.leftLabel().getText(), expected);
        }
    }
}

} // namespace
} // namespace OV
