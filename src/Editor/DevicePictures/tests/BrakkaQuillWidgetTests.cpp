// The Brakka Quill's and Quill MK2's pictures over real family models: the tree in creation order with every
// control's caption and classes, the bound controls and the navigation arrows that are none, the transport controls,
// the MK2's differences, the arrows stepping pages and templates, the upper pads marking the current pad page, and
// the pad pages switching the group button and the group menu; then a click on a laid-out pad selects it.

#include "PictureTestSupport.h"

#include "BrakkaQuill/BrakkaQuillWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/InputState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaQuillPictureTesting {

using namespace PictureTesting;
using Ids = std::vector<std::string>;

// Every widget below the root as "path id[=control]" in creation order, the assignables' own children left out.
void outline(const QWL::Widget& widget, const std::string& path, Ids& lines) {
    // Goes down depth first and writes a parent before its children. The same id may appear under
    // different parents, which is why each line carries the whole path.
    for (const auto& child : widget.getChildren()) {
        const std::string id(child->getId().view());
        // Left out together with its children, so the expected trees list only the picture's own
        // panels, menus and controls.
        if (id == "BoxDragger")
            continue;
        // Without this test the top level would start with a slash: the root passes an empty path,
        // so its child reads "MainPanel" and the next level "MainPanel/LeftPanel".
        const std::string at = path.empty() ? id : path + "/" + id;
        if (const auto* assignable = dynamic_cast<const AssignableWidgetBase*>(child.get())) {
            lines.push_back(at + "=" + assignable->getControlName());
            continue;
        }
        lines.push_back(at);
        outline(*child, at, lines);
    }
}

// The shared fixture for both models: it sets up the linked controls, has the picture created from
// the model and offers lookups by path, by control name and by role.
template <class FamilyModel, class Picture> class QuillPicture : public ::testing::Test {
protected:
    QuillPicture() {
        EXPECT_TRUE(model.initLinkedControls());
        picture = Picture::create(model);
    }
    const IControllerWidget::WidgetGroup& created() {
        return picture->getWidgetGroup(0, IControllerWidget::kCreatedGroup);
    }
    // Finds a control by its path and not by its name. This is the only way to the navigation
    // arrows, which created() does not list, and it tells apart the many widgets called "Button1".
    AssignableWidgetBase& at(std::initializer_list<const char*> path) {
        auto* widget = dynamic_cast<AssignableWidgetBase*>(find(*picture, path));
        EXPECT_NE(widget, nullptr);
        return *widget;
    }
    // The button inside an area, which carries the caption, the inner style and the selected look.
    // The area around it has the outer style and the control name.
    static QWL::Button& faceOf(AssignableWidgetBase& control) {
        return dynamic_cast<QWL::Button&>(*find(control, {"Button"}));
    }
    Ids tree() {
        Ids lines;
        outline(*picture, "", lines);
        return lines;
    }
    Ids transport() {
        Ids names;
        // The picture keeps these controls as weak references, so each is locked before use. Their
        // order in the list is the order the tests expect.
        for (const auto& entry : picture->transportWidgets)
            names.push_back(dynamic_cast<AssignableWidgetBase&>(*entry.lock()).getControlName());
        return names;
    }
    // The pads 9 to 16 whose faces show as selected.
    Ids markedPads() {
        Ids names;
        for (int pad = 9; pad <= 16; ++pad) {
            const std::string name = "Pad" + std::to_string(pad);
            if (faceOf(*created().at(name)).isSelected())
                names.push_back(name);
        }
        return names;
    }
    void select(const Ids& ids) {
        model.selectControl(ids.front());
        for (size_t i = 1; i < ids.size(); ++i)
            model.selectControlMode(ids[i], AssignmentSelectionMode::Toggle);
    }

    // Stands before the picture so that it is destroyed after it.
    FamilyModel model;
    std::shared_ptr<Picture> picture;
};

class BrakkaQuillPicture : public QuillPicture<BrakkaQuillModelBase, BrakkaQuillWidget> {};
class BrakkaQuillMK2Picture : public QuillPicture<BrakkaQuillMK2ModelBase, BrakkaQuillMK2Widget> {};

// Shared by the expected tree and built once at start-up. The rows run from the top, but the pads
// are numbered from the bottom: row 0, column 0 gives (3 - 0) * 4 + 0 + 1 = 13, and row 3, column
// 3 gives 4. The ids restart at Pad1 in each row, so "PadRow1/Pad1" is control "Pad13".
const Ids kPadLines = [] {
    Ids lines{"MainPanel/RightPanel/GroupSelectionMenu", "MainPanel/RightPanel/PadPanel"};
    for (int row = 0; row < 4; ++row) {
        const std::string bar = "MainPanel/RightPanel/PadPanel/PadRow" + std::to_string(row + 1);
        lines.push_back(bar);
        for (int column = 0; column < 4; ++column)
            lines.push_back(bar + "/Pad" + std::to_string(column + 1) + "=Pad" +
                            std::to_string((3 - row) * 4 + column + 1));
    }
    return lines;
}();

TEST_F(BrakkaQuillPicture, BuildsItsTreeInCreationOrderWithIdsRepeatedPerParent) {
    Ids expected = {
        "MainPanel",
        "MainPanel/LeftPanel",
        "MainPanel/LeftPanel/ModePanel",
        "MainPanel/LeftPanel/ModePanel/PageSelectionMenu",
        "MainPanel/LeftPanel/ModePanel/ControlRow1",
        "MainPanel/LeftPanel/ModePanel/ControlRow1/Button1=F1",
        "MainPanel/LeftPanel/ModePanel/ControlRow1/Button2=F2",
        "MainPanel/LeftPanel/ModePanel/ControlRow1/Button3=F3",
        "MainPanel/LeftPanel/ModePanel/ControlRow1/Button4=Main",
        "MainPanel/LeftPanel/ModePanel/ControlRow2",
        "MainPanel/LeftPanel/ModePanel/ControlRow2/Dial=Dial",
        "MainPanel/LeftPanel/ModePanel/ControlRow3",
        "MainPanel/LeftPanel/ModePanel/ControlRow3/Button1=Nav",
        "MainPanel/LeftPanel/ModePanel/ControlRow3/NavLeft=Left",
        "MainPanel/LeftPanel/ModePanel/ControlRow3/NavRight=Right",
        "MainPanel/LeftPanel/ModePanel/ControlRow3/Button4=Enter",
        "MainPanel/LeftPanel/ModePanel/ControlRow4",
        "MainPanel/LeftPanel/ModePanel/ControlRow4/Button1=Browse",
        "MainPanel/LeftPanel/ModePanel/ControlRow4/Button2=Sampling",
        "MainPanel/LeftPanel/ModePanel/ControlRow4/GroupButton=Group",
        "MainPanel/LeftPanel/ModePanel/ControlRow4/NoteRepeat=Repeat",
        "MainPanel/LeftPanel/TransportPanel",
        "MainPanel/LeftPanel/TransportPanel/ControlRow1",
        "MainPanel/LeftPanel/TransportPanel/ControlRow1/Button1=Restart",
        "MainPanel/LeftPanel/TransportPanel/ControlRow1/Button2=Prev",
        "MainPanel/LeftPanel/TransportPanel/ControlRow1/Button3=Next",
        "MainPanel/LeftPanel/TransportPanel/ControlRow1/Button4=Grid",
        "MainPanel/LeftPanel/TransportPanel/ControlRow2",
        "MainPanel/LeftPanel/TransportPanel/ControlRow2/Button1=Play",
        "MainPanel/LeftPanel/TransportPanel/ControlRow2/Button2=Rec",
        "MainPanel/LeftPanel/TransportPanel/ControlRow2/Button3=Erase",
        "MainPanel/FunctionPanel",
    };
    // In button order, so "Button1" is "Scene" and "Button8" is "Mute".
    const char* const functions[] = {"Scene", "Pattern", "Pad Mode", "Navigate", "Duplicate", "Select", "Solo", "Mute"};
    for (int n = 0; n < 8; ++n)
        expected.push_back("MainPanel/FunctionPanel/Button" + std::to_string(n + 1) + "=" + functions[n]);
    expected.push_back("MainPanel/RightPanel");
    expected.insert(expected.end(), kPadLines.begin(), kPadLines.end());
    EXPECT_EQ(tree(), expected);
    EXPECT_EQ(picture->getStyleName().view(), "Group");
}

TEST_F(BrakkaQuillPicture, GivesEachControlItsCaptionAndItsInnerAndOuterStyle) {
    struct Placed {
        // The table is initialised as an aggregate, so the arrays behind these lists live as long
        // as the table. Passing the paths through a constructor would leave the lists pointing at
        // arrays that are gone.
        std::initializer_list<const char*> path;
        const char* caption;
        const char* inner;
        const char* outer;
    };
    // A sample of each kind of control, chosen where caption and control name differ as well:
    // "Navigate" reads "VIEW", and the first pad of the top row reads "13". An empty caption is
    // expected for controls drawn without text.
    const Placed placed[] = {
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow1", "Button1"}, "F1", "BQ_btn_black", "BQ_bar_btn_small"},
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow1", "Button4"}, "MAIN", "BQ_btn_small", "BQ_bar_btn_small"},
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow2", "Dial"}, "", "BQ_knob_enc", "BQ_bar_knob"},
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow3", "Button1"},
         "",
         "BQ_btn_black_dummy",
         "BQ_bar_btn_small"},
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow3", "NavRight"}, "", "BQ_btn_black", "BQ_bar_btn_small"},
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow3", "Button4"},
         "ENTER",
         "BQ_btn_small",
         "BQ_bar_btn_small"},
        {{"MainPanel", "LeftPanel", "ModePanel", "ControlRow4", "NoteRepeat"}, "", "BQ_btn_large", "BQ_bar_btn_large"},
        {{"MainPanel", "LeftPanel", "TransportPanel", "ControlRow1", "Button1"},
         "RESTART",
         "BQ_btn_large",
         "BQ_bar_btn_large"},
        {{"MainPanel", "FunctionPanel", "Button4"}, "VIEW", "BQ_btn_small", "BQ_bar_btn_small"},
        {{"MainPanel", "RightPanel", "PadPanel", "PadRow1", "Pad1"}, "13", "BQ_pad", "BQ_bar_pad"},
        {{"MainPanel", "RightPanel", "PadPanel", "PadRow4", "Pad4"}, "4", "BQ_pad", "BQ_bar_pad"},
    };
    for (const Placed& p : placed) {
        // Three separate things are compared: the face's text, the face's style and the style of
        // the area around it. The control name in the message tells which row of the table failed.
        AssignableWidgetBase& control = at(p.path);
        EXPECT_EQ(faceOf(control).getText(), p.caption) << control.getControlName();
        EXPECT_EQ(faceOf(control).getStyleName().view(), p.inner) << control.getControlName();
        EXPECT_EQ(control.getStyleName().view(), p.outer) << control.getControlName();
    }
    const auto styleAt = [&](std::initializer_list<const char*> path) {
        return std::string(find(*picture, path)->getStyleName().view());
    };
    EXPECT_EQ(styleAt({"MainPanel"}), "SubPanel");
    EXPECT_EQ(styleAt({"MainPanel", "LeftPanel", "ModePanel", "ControlRow2"}), "BQ_bar_modeCR");
    EXPECT_EQ(styleAt({"MainPanel", "LeftPanel", "TransportPanel", "ControlRow2"}), "BQ_bar_transpCR");
    EXPECT_EQ(styleAt({"MainPanel", "FunctionPanel"}), "BQ_bar_func");
    EXPECT_EQ(styleAt({"MainPanel", "RightPanel", "PadPanel", "PadRow3"}), "BQ_bar_padRow");
    EXPECT_EQ(styleAt({"MainPanel", "LeftPanel", "ModePanel", "PageSelectionMenu"}), "BQPageSelectionStyle");
    EXPECT_EQ(styleAt({"MainPanel", "RightPanel", "GroupSelectionMenu"}), "GroupSelectionStyle");
    // The texts the menus have before any page name has been set.
    EXPECT_EQ(picture->pageMenu->getText(), "Page1");
    EXPECT_EQ(picture->groupMenu->getText(), "Group1");
}

// "Nav" is bound but never takes a click; the arrows are no controls of the template.
TEST_F(BrakkaQuillPicture, BindsTheTemplatesControlsButNotTheNavigationArrows) {
    Ids bound;
    for (const auto& [name, widget] : created())
        bound.push_back(name);
    Ids expected = {"Browse", "Dial", "Duplicate", "Enter",   "Erase",    "F1",    "F2",       "F3",      "Grid",
                    "Group",  "Main", "Mute",      "Nav",     "Navigate", "Next",  "Pad Mode", "Pattern", "Play",
                    "Prev",   "Rec",  "Repeat",    "Restart", "Sampling", "Scene", "Select",   "Solo"};
    for (int pad = 1; pad <= 16; ++pad)
        expected.push_back("Pad" + std::to_string(pad));
    // Sorted to match the name order in which the created group is walked. That order is plain
    // character order: "Pad Mode" comes before "Pad1" because a space sorts before a digit, and
    // "Pad10" comes before "Pad2".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bound, expected);
    EXPECT_EQ(picture->pageSet1Widgets.size(), 16u);
    // The knob page set holds no widgets in this picture, so only the 16 pads belong to a page
    // set.
    EXPECT_TRUE(picture->pageSet0Widgets.empty());

    // Listed among the created controls and yet switched off, so it can be looked up by name but
    // neither clicked nor labelled.
    AssignableWidgetBase& nav = *created().at("Nav");
    EXPECT_FALSE(nav.isEffectivelyEnabled());
    EXPECT_FALSE(nav.getLabelEditor()->isVisible());
    for (const char* id : {"NavLeft", "NavRight"}) {
        AssignableWidgetBase& arrow = at({"MainPanel", "LeftPanel", "ModePanel", "ControlRow3", id});
        EXPECT_EQ(property(arrow, WidgetPropertyNames::ignoreWidget), "true") << id;
        EXPECT_FALSE(arrow.getLabelEditor()->isVisible()) << id;
        EXPECT_EQ(arrow.getLabelEditor()->getButton().getText(), "") << id << ": no assignment label";
        // The area is ignored as a control, but its face stays enabled and takes the mouse, since
        // the arrows work as plain buttons that step pages.
        EXPECT_TRUE(faceOf(arrow).isEffectivelyEnabled()) << id;
        EXPECT_EQ(property(faceOf(arrow), WidgetPropertyNames::mouseInput), "true") << id;
    }
}

TEST_F(BrakkaQuillPicture, MarksItsTransportControlsAndItsTransportPanel) {
    EXPECT_EQ(transport(), (Ids{"Restart", "Prev", "Next", "Grid", "Play", "Rec", "Erase"}));
    // "Grid" sits in the transport list but is marked "false", so being in the list and acting as
    // transport are two different things. On the MK2 it is not in the list at all.
    EXPECT_EQ(property(*created().at("Grid"), WidgetPropertyNames::asTransport), "false");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BQMK1");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::isTransport), "false");
}

TEST_F(BrakkaQuillMK2Picture, DiffersFromTheMK1InItsModeRowsAndItsGridButton) {
    const Ids lines = tree();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("MainPanel/LeftPanel/ModePanel/ControlRow1/Button4=Control"));
    EXPECT_TRUE(has("MainPanel/LeftPanel/ModePanel/ControlRow3/Button4=Main"));
    Ids fourth;
    // rfind with position 0 matches only at the start of the line, so it works as a prefix test.
    // What follows the last slash is the id with its control name.
    for (const std::string& line : lines)
        if (line.rfind("MainPanel/LeftPanel/ModePanel/ControlRow4/", 0) == 0)
            fourth.push_back(line.substr(line.rfind('/') + 1));
    // The group button comes first here, while on the MK1 it follows "Browse" and "Sampling". The
    // button ids shift with it, so the same control has another path on each model.
    EXPECT_EQ(fourth, (Ids{"GroupButton=Group", "Button1=Browse", "Button2=Sampling", "NoteRepeat=Repeat"}));
    EXPECT_EQ(created().count("Enter"), 0u);
    EXPECT_EQ(faceOf(*created().at("Control")).getText(), "CONTROL");
    EXPECT_EQ(transport(), (Ids{"Restart", "Prev", "Next", "Play", "Rec", "Erase"}));
    EXPECT_EQ(property(*created().at("Grid"), WidgetPropertyNames::asTransport), "(none)");
    EXPECT_EQ(property(*picture->transportPanel, WidgetPropertyNames::forController), "BQMK2");
}

TEST_F(BrakkaQuillPicture, TheArrowsStepTheKnobPagesAndWithShiftTheTemplates) {
    model.addTemplate("Next template");
    model.addTemplate("Third template");
    // The pages added next go to this template. It then has three knob pages, and the middle one
    // has a neighbour on either side.
    model.selectTemplate(1);
    model.addPage(0, "Second");
    model.addPage(0, "Third");
    struct Case {
        const char* name;
        std::uint32_t modifiers;
        bool right;
        std::uint64_t templateIndex;
        std::uint64_t pageIndex;
    };
    // The cases depend on their order. Shift right goes to template 2, whose own knob page is 0;
    // Shift left comes back to template 1, which still has page 1 selected from the first round.
    // Only then do the plain arrows step from page 1 to 2 and from 1 to 0.
    const Case cases[] = {
        {"Shift right", UIA::kModifierShift, true, 2, 0},
        {"Shift left", UIA::kModifierShift, false, 1, 1},
        {"right", 0, true, 1, 2},
        {"left", 0, false, 1, 0},
    };
    for (const Case& c : cases) {
        model.selectPage(0, 1);
        // The click signal is raised directly, without a pointer, because its data is what carries
        // the modifier keys that decide between pages and templates.
        QWL::Button::tSignalData data;
        data.modifiers = c.modifiers;
        faceOf(at({"MainPanel", "LeftPanel", "ModePanel", "ControlRow3", c.right ? "NavRight" : "NavLeft"}))
            .clicked(&data);
        EXPECT_EQ(model.getSelectedTemplateIndex(), c.templateIndex) << c.name;
        EXPECT_EQ(model.getSelectedPageIndex(0), c.pageIndex) << c.name;
    }
}

TEST_F(BrakkaQuillPicture, TheUpperPadsMarkTheCurrentPadPage) {
    // The second condition ends the loop after eight tries even if adding a page does not raise
    // the count. The ASSERT then reports the wrong number instead of the test hanging.
    for (int added = 0; model.getPageCount(1) < 8 && added < 8; ++added)
        model.addPage(1, "");
    ASSERT_EQ(model.getPageCount(1), 8u);
    struct Case {
        std::uint32_t page;
        Ids marked;
    };
    // Pages 0 to 3 are marked on the top row, Pad13 to Pad16, and pages 4 to 7 on the row below
    // it, Pad9 to Pad12. Page 5 is the second of the lower row, hence Pad10. The cases jump about
    // so that an old mark left standing would show.
    for (const Case& c : {Case{5, {"Pad10"}}, Case{0, {"Pad13"}}, Case{3, {"Pad16"}}, Case{4, {"Pad9"}}}) {
        model.selectPage(1, c.page);
        picture->updateLabels(1);
        EXPECT_EQ(markedPads(), c.marked) << "page " << c.page;
    }
    // Page set 1 is still on page 4, so the mark must remain on Pad9 after both calls.
    picture->updateLabels(0);
    picture->updateLabels(2);
    EXPECT_EQ(markedPads(), Ids{"Pad9"}) << "other page sets leave the pads alone";
}

TEST_F(BrakkaQuillPicture, PadPagesSwapTheGroupButtonForTheGroupMenu) {
    AssignableWidgetBase& group = *picture->groupButton;
    const auto padPanel = [&] { return property(*picture->padPanel, WidgetPropertyNames::hasMenu); };
    EXPECT_TRUE(group.isEffectivelyEnabled()) << "at the start";
    EXPECT_TRUE(group.getLabelEditor()->isVisible());

    // Selected on purpose, to show that hiding the button also takes it out of the selection. A
    // disabled control left selected could still be edited.
    model.selectControl("Group");
    picture->setPageWidgetVisible(1, true);
    EXPECT_EQ(selectedIds(model), Ids{"Pad1"}) << "the group button leaves the selection; none falls back to Pad1";
    EXPECT_FALSE(group.isEffectivelyEnabled());
    EXPECT_FALSE(group.getLabelEditor()->isVisible());
    EXPECT_FALSE(faceOf(group).isVisible());
    EXPECT_EQ(property(group, WidgetPropertyNames::mouseInput), "true");
    EXPECT_EQ(padPanel(), "true");
    EXPECT_TRUE(picture->groupMenu->isVisible());

    picture->setPageWidgetVisible(1, false);
    EXPECT_TRUE(group.isEffectivelyEnabled());
    EXPECT_TRUE(group.getLabelEditor()->isVisible());
    EXPECT_TRUE(faceOf(group).isVisible());
    EXPECT_EQ(property(group, WidgetPropertyNames::mouseInput), "false");
    EXPECT_EQ(padPanel(), "false");
    EXPECT_FALSE(picture->groupMenu->isVisible());

    // Unlike the MK3's picture, this one has a menu for the knob pages as well, and each set's
    // visibility and name go to its own menu.
    picture->setPageWidgetVisible(0, false);
    EXPECT_FALSE(picture->pageMenu->isVisible());
    EXPECT_EQ(picture->getPageWidget(0).get(), picture->pageMenu.get());
    EXPECT_EQ(picture->getPageWidget(1).get(), picture->groupMenu.get());
    // An empty name is replaced by a placeholder text, so the menu never shows up blank.
    picture->setPageName(1, "");
    EXPECT_EQ(picture->groupMenu->getText(), "<unnamed>");
    picture->setPageName(1, "Pad Page B");
    EXPECT_EQ(picture->groupMenu->getText(), "Pad Page B");
}

// The picture as the editor shows it: under its panel id, laid out by the family's sheet.
TEST_F(BrakkaQuillPicture, AClickOnALaidOutPadSelectsItAndAFrameMarksTheSelection) {
    QWL::Testing::LibraryScope library;
    // Only the family's sheet is loaded, so the sizes and margins checked below are its own.
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"BrakkaQuill.txt\");\n"));
    Stage stage(picture, {641, 406}, "BrakkaQuillPanel");
    stage.settle();
    EXPECT_EQ(picture->getSize().width, 641);
    EXPECT_EQ(picture->getOuterMargin().left, 202);
    EXPECT_EQ(picture->getOuterMargin().top, 113);
    EXPECT_EQ(picture->getOuterMargin().bottom, 124);
    EXPECT_EQ(find(*picture, {"MainPanel"})->getSize().width, 620);
    // The click needs the finished layout: the centre is taken from the pad's place on the stage,
    // and before settling there would be no such place.
    stage.click(centreOf(*created().at("Pad6")));
    EXPECT_EQ(selectedIds(model), Ids{"Pad6"});
    stage.click(centreOf(*created().at("Nav")));
    EXPECT_EQ(selectedIds(model), Ids{"Pad6"}) << "the navigation frame takes no click";
    // The arrows' faces take the pointer past the selection box.
    model.addPage(0, "Second");
    // Sets the starting page explicitly, so that the step to page 1 can only be the arrow's work.
    model.selectPage(0, 0);
    stage.click(centreOf(faceOf(at({"MainPanel", "LeftPanel", "ModePanel", "ControlRow3", "NavRight"}))));
    EXPECT_EQ(model.getSelectedPageIndex(0), 1u);
    // The arrow steps the page without touching the selection, which still holds the pad clicked
    // earlier.
    EXPECT_EQ(selectedIds(model), Ids{"Pad6"});
    EXPECT_TRUE(picture->framesSelection("Pad6"));
    EXPECT_FALSE(picture->supportsShowAllLabels());
    stage.pane.setRootWidget(nullptr, "BrakkaQuillPanel");
}

// In the editor's whole sheet (which takes in the family's): the face of the pad that marks the current pad page is
// painted lit, the other upper pads not.
TEST_F(BrakkaQuillPicture, TheMarkingPadIsLitInTheEditorsLook) {
    QWL::Testing::LibraryScope library;
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"DefaultStyles.txt\");\n"));
    // Two pages are enough, since only Pad13 and Pad14 have to take turns.
    for (int added = 0; model.getPageCount(1) < 2 && added < 2; ++added)
        model.addPage(1, "");
    QWL::Pane pane;
    pane.setSize(641, 406);
    pane.setRootWidget(picture, "BrakkaQuillPanel");
    QWL::BackgroundDrawingCanvas canvas;
    canvas.resize({641, 406});
    // Reads one pixel of a pad's face, 30 to the right and 10 down from its corner, from pixels
    // stored row by row: (top + 10) * width + left + 30. The face's place is valid only once the
    // pane has been laid out, so it is called after painting.
    const auto faceColour = [&](const char* pad) {
        const QWL::Rect face = faceOf(*created().at(pad)).getAbsoluteRect();
        const UIA::Picture& painted = canvas.getPicture();
        return painted
            .pixels()[std::size_t(face.top + 10) * std::size_t(painted.width()) + std::size_t(face.left + 30)];
    };
    for (const std::uint32_t page : {0u, 1u}) {
        model.selectPage(1, page);
        picture->updateLabels(1);
        // Each round starts from the same fill, so no colour from the previous page's painting can
        // be read by mistake.
        canvas.fill(0xFF000000);
        QWL::Testing::updateAndPaint(pane, canvas);
        const char* lit = page == 0 ? "Pad13" : "Pad14";
        const char* unlit = page == 0 ? "Pad14" : "Pad13";
        EXPECT_NE(faceColour(lit), faceColour(unlit)) << "page " << page;
        // "Pad15" marks neither page 0 nor page 1, so it gives the unlit colour in both rounds.
        // Comparing with it shows that the former mark is really gone and not merely painted in a
        // third colour.
        EXPECT_EQ(faceColour(unlit), faceColour("Pad15")) << "page " << page;
    }
    // The pane is local to the test and the picture belongs to the fixture, so the picture is
    // taken out while the pane still exists.
    pane.setRootWidget(nullptr, "BrakkaQuillPanel");
}

} // namespace BrakkaQuillPictureTesting
} // namespace OV
