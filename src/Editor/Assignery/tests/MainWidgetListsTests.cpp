// The template and page lists in the editor's main window, with "Brakka Controller MK2" picked: a user adds,
// renames, duplicates, moves and deletes templates and selects pages through the window's own wiring of the model's
// notifications.

#include "MainWidgetTestSupport.h"

#include "OV/Assignery/TemplatesAndPages.h"
#include "OV/DevicePictures/ModalOverlay.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/KeyTranslation.h"

#include <gtest/gtest.h>

namespace OV::AssigneryTesting {
namespace {

using Names = std::vector<std::string>;

// Drives the template and page lists through the real main window: the helpers turn a test's steps
// into clicks and text events on the window's widgets, and the tests then compare the model with
// what the lists show. A step that may rebuild the lists or move focus is followed by settle(), so
// rows are read in their updated state. Rows are fetched by item number at each use and not kept
// across steps.
class MainWidgetListsTest : public MainWidgetTest {
protected:
    Model& pickMk2() {
        const int index = manager->indexOfDisplayName("Brakka Controller MK2");
        // An ASSERT macro returns void and can't be used in a function that returns a reference,
        // so a missing device is recorded here and the helper carries on.
        EXPECT_GE(index, 0);
        widget->selectControllerByIndex(index);
        settle();
        return *manager->getSelectedModel();
    }
    Names templateNames(const Model& model) const {
        Names names;
        for (std::uint64_t n = 0; n < model.getTemplateCount(); ++n)
            names.push_back(model.getTemplateName(n));
        return names;
    }
    ListBar& row(EditingRowList& list, std::uint64_t item) const {
        // Turns an item number into a child position: with item 2 the first one shown, item 5 is
        // child 3. An item above the first shown one wraps to a huge index, and at() throws. The
        // helper doesn't check getUsedRows(), so callers must know that the row is in use.
        return static_cast<ListBar&>(*list.getRows().getChildren().at(std::size_t(item - list.firstShownItem())));
    }
    // Opens the menu with a click and clicks the item's row.
    void choose(QWL::ButtonMenu& menu, const std::string& label) {
        click(menu);
        settle();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(menu.getOpenMenu(), nullptr) << "the menu opens on a click";
        for (const auto& child : menu.getOpenMenu()->getItemList().getRows().getChildren()) {
            const auto& item = static_cast<const QWL::Button&>(*child);
            // Inactive rows are passed over, so text left in one can't match.
            if (child->isActive() && item.getText() == label) {
                ASSERT_TRUE(item.isEffectivelyEnabled()) << label;
                click(item);
                settle();
                EXPECT_EQ(menu.getOpenMenu(), nullptr) << "choosing closes the menu";
                // Returns at once, since the rows being walked belong to the menu that has just
                // closed.
                return;
            }
        }
        ADD_FAILURE() << "no item " << label;
    }
    void type(const std::string& text) {
        for (const char c : text) {
            // One event per byte, so the text must be plain ASCII: a multi-byte UTF-8 character
            // would be split.
            const std::string one(1, c);
            window->onEvent(UIA::kTextEventCode, const_cast<char*>(one.c_str()));
        }
    }
};

TEST_F(MainWidgetListsTest, TemplatesAreAddedRenamedDuplicatedMovedAndDeleted) {
    Model& model = pickMk2();
    TemplatesAndPages& lists = *widget->lists();
    TemplateList& list = *lists.getTemplateList();
    QWL::ButtonMenu& edit = *lists.templatesBarWidgets().templateEditMenu;
    // Later indices count from here, so the test doesn't depend on how many templates the model
    // starts with. With 8, the new one gets index 8 and its copy index 9.
    const std::uint64_t start = model.getTemplateCount();
    EXPECT_EQ(list.getUsedRows(), std::int32_t(start));

    choose(edit, "New");
    ASSERT_EQ(model.getTemplateCount(), start + 1);
    EXPECT_EQ(model.getSelectedTemplateIndex(), start);
    EXPECT_EQ(list.getUsedRows(), std::int32_t(start + 1));
    EXPECT_TRUE(row(list, start).isSelected());

    // Renamed in place: a double click, the typed name, and Return ends the edit.
    click(row(list, start));
    // The position is filled in below with the centre of the row; the fourth value is the button.
    UIA::MouseEventData twice{0, 0, 0, 1, UIA::kMouseDoubleClick};
    const QWL::Rect r = row(list, start).getAbsoluteRect();
    twice.x = (r.left + r.right) / 2;
    twice.y = (r.top + r.bottom) / 2;
    window->onEvent(UIA::kPointerButtonEventCode, &twice);
    UIA::MouseEventData release{twice.x, twice.y, 0, 1, UIA::kMouseRelease};
    window->onEvent(UIA::kPointerButtonEventCode, &release);
    ASSERT_TRUE(row(list, start).isRenaming());
    // The edit is emptied first, so that the typed text replaces the old name instead of joining
    // it.
    row(list, start).rightEdit().selectAll();
    row(list, start).rightEdit().deleteSelection();
    type("Drums");
    UIA::KeyDownEventData enter{UIA::kKeyEnter};
    window->onEvent(UIA::kKeyDownEventCode, &enter);
    settle();
    EXPECT_FALSE(row(list, start).isRenaming());
    EXPECT_EQ(model.getTemplateName(start), "Drums");

    choose(edit, "Duplicate");
    EXPECT_EQ(model.getTemplateName(start + 1), "Drums copy");
    EXPECT_EQ(model.getSelectedTemplateIndex(), start + 1);

    // The copy dragged onto the first row; a drop names its point in the window's coordinates.
    const QWL::Rect first = row(list, 0).getAbsoluteRect();
    // At the origin, window and list coordinates would be equal, and the drop below couldn't tell
    // whether the conversion is made.
    ASSERT_NE(list.getAbsolutePosition(), QWL::Point{}) << "the list lies inside the window";
    UIA::DragDropReceiveEventData drop;
    drop.x = first.left + 4;
    // Two pixels below the row's top edge, so that the copy lands before the first template.
    drop.y = first.top + 2;
    lists.dropTemplateRow(&drop, std::int32_t(start + 1));
    settle();
    EXPECT_EQ(model.getTemplateName(0), "Drums copy");

    click(row(list, 0));
    EXPECT_EQ(model.getSelectedTemplateIndex(), 0u);
    EXPECT_EQ(std::vector<std::uint64_t>(list.marks().begin(), list.marks().end()), (std::vector<std::uint64_t>{0}));
    choose(edit, "Delete");
    EXPECT_EQ(model.getTemplateCount(), start + 1);
    // With start 8, the move shifts "Drums" from index 8 to 9, and deleting the copy at index 0
    // brings it back to 8.
    EXPECT_EQ(model.getTemplateName(start), "Drums");
}

TEST_F(MainWidgetListsTest, ThePagesTabShowsPageSetZeroAndAClickSelectsAPage) {
    Model& model = pickMk2();
    click(*widget->tabButtons[1]);
    settle();
    const std::shared_ptr<SimplePagePanel> panel = widget->getPagePanel(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isActive());
    EXPECT_EQ(panel->heading()->getText(), "Knob Pages");
    PageList& pages = *widget->getPageList(0);
    ASSERT_EQ(pages.getPageNames().size(), model.getPageCount(0));
    // Stops the test here, because row 1 is fetched next.
    ASSERT_GE(pages.getUsedRows(), 2);
    click(row(pages, 1));
    settle();
    EXPECT_EQ(model.getSelectedPageIndex(0), 1u);
    EXPECT_EQ(pages.getCurrentPage(), 1u);
    EXPECT_EQ(std::vector<std::uint64_t>(pages.marks().begin(), pages.marks().end()), (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(row(pages, 1).isSelected());
}

TEST_F(MainWidgetListsTest, SetAsStandaloneDefaultAsksTheStandaloneQuestionAndYesStoresIt) {
    const int index = addTestController();
    widget->selectControllerByIndex(index);
    TestModel& model = test->model;
    // The case with two marks needs a template at index 1.
    while (model.getTemplateCount() < 2)
        model.addTemplate("Template " + std::to_string(model.getTemplateCount() + 1));
    settle();
    TemplatesAndPages& lists = *widget->lists();
    TemplateList& list = *lists.getTemplateList();

    struct Case {
        bool supported, connected, focused, twoMarked;
        bool shown, enabled;
    };
    // The first four cases each break one condition of the last. Without support, a connection or
    // a single mark the item is absent; without focus it is shown but disabled. The last case must
    // stay last: it leaves the model and the marks in the state in which the item can be chosen
    // below.
    for (const Case& c : {Case{false, true, true, false, false, false}, Case{true, false, true, false, false, false},
                          Case{true, true, true, true, false, false}, Case{true, true, false, false, true, false},
                          Case{true, true, true, false, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.supported << c.connected << c.focused << c.twoMarked);
        model.standaloneDefault = c.supported;
        model.setConnected(c.connected);
        model.setFocused(c.focused);
        // Drops the second mark left by an earlier case.
        list.setMarked(0);
        if (c.twoMarked)
            list.addMark(1);
        QWL::MenuBar menu;
        lists.fillTemplateListMenu(menu);
        const QWL::MenuItem* item = nullptr;
        for (const QWL::MenuItem& candidate : menu.items)
            if (candidate.label == "Set as Standalone Default")
                item = &candidate;
        EXPECT_EQ(item != nullptr, c.shown);
        if (item != nullptr) {
            EXPECT_EQ(item->enabled, c.enabled);
        }
    }

    // Chosen from the Edit menu, it asks the question over the device picture; "Yes" stores the default once.
    ASSERT_FALSE(test->picture->isOverlayShown());
    choose(*lists.templatesBarWidgets().templateEditMenu, "Set as Standalone Default");
    ASSERT_TRUE(test->picture->isOverlayShown());
    auto& overlay = static_cast<IModalOverlay&>(*test->picture->overlay->getChildren().front());
    EXPECT_EQ(overlay.title->getText(), "Standalone Mode");
    EXPECT_EQ(model.standaloneDefaultsStored, 0) << "asking stores nothing";
    auto& yes = static_cast<QWL::Button&>(*overlay.buttonBar->getChildren().front());
    // Makes sure that the first button is the one meant before it is clicked.
    ASSERT_EQ(yes.getText(), "Yes");
    click(yes);
    EXPECT_FALSE(test->picture->isOverlayShown());
    EXPECT_EQ(model.standaloneDefaultsStored, 1);
}

} // namespace
} // namespace OV::AssigneryTesting
