// The Spindra Dirix Z2's picture on the headless pane with its family's sheet: the frame and the five panels in
// order, every assignable's id, kind, control, direction and style set, the eight selectable buttons and how the
// selection shows (their own mark, or the main window's frame), and the page menu.

#include "PictureTestSupport.h"

#include "SpindraDirixZ2/SpindraDirixZ2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/TextEdit.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OV {
namespace {

using PictureTesting::Stage;
using Ids = std::vector<std::string>;

// Each style set as "widget/button/label/text button/text edit", "-" for a style not set.
const std::map<std::string, std::string> kStyleSets = {
    {"knob", "Z2_bar_knob/Z2_knob/Z2_label_knob/-/-"},
    {"bigknob", "Z2_bar_knob/Z2_knob/Z2_label_knob_big/-/-"},
    {"dial", "Z2_bar_dial/Z2_dial/Z2_label_knob_big/-/-"},
    {"left", "Z2_bar_btn_small/Z2_btn_small_left/Z2_label_down_left/Z2_textbutton_down/Z2_textedit_down"},
    {"right", "Z2_bar_btn_small/Z2_btn_small_right/Z2_label_up_right/Z2_textbutton_up/Z2_textedit_up"},
    {"middle", "Z2_bar_btn_small/Z2_btn_small/Z2_label_up_mid/Z2_textbutton_up/Z2_textedit_up"},
    {"fader", "Z2_bar_fader/-/Z2_label_Fader/Z2_textbutton_fader/Z2_textedit_fader"},
    {"xfader", "Z2_bar_xfader/-/Z2_label_Xfader/-/-"},
    {"select", "Z2_bar_btn/-/Z2_label_OnButton/-/-"},
    {"pad", "Z2_bar_btn_big/-/-/-/-"},
    {"macro", "Z2_bar_btn/-/-/-/-"},
};

// One line per child of a panel, in order: an inner bar as "id bar <direction>" followed by its children indented,
// an assignable as "id <button|plain> <control> <direction> <style set>".
const char* const kFXLeft = R"(KnobDW button DwAC 256 knob
KnobFX button FxAC 256 knob
ButtonSelect plain SelectAC 256 select
KnobDeckC button DeckC 256 knob
Dial button LoopAC 256 dial
ButtonsAC bar 16
  ButtonC button FocusC 16 left
  ButtonA button FocusA 256 right
Button1 plain Pad1AC 256 pad
Button2 plain Pad2AC 256 pad
Button3 plain Pad3AC 256 pad
Button4 plain Pad4AC 256 pad
ButtonMacro plain MacroAC 256 macro
)";
// Twelve controls, as on the left side. Apart from the two knobs named after decks, the inner bar
// and its buttons, the widget ids are the same on both sides, so an id says something only
// together with its panel.
const char* const kFXRight = R"(KnobDW button DwBD 256 knob
KnobFX button FxBD 256 knob
ButtonSelect plain SelectBD 256 select
KnobDeckD button DeckD 256 knob
Dial button LoopBD 256 dial
ButtonsBD bar 16
  ButtonD button FocusB 16 left
  ButtonB button FocusD 256 right
Button1 plain Pad1BD 256 pad
Button2 plain Pad2BD 256 pad
Button3 plain Pad3BD 256 pad
Button4 plain Pad4BD 256 pad
ButtonMacro plain MacroBD 256 macro
)";
// Eight controls. The fader is plain: it has no inner button, so the second part of its style set
// is "-".
const char* const kEqLeft = R"(KnobGain button GainAC 256 knob
KnobHi button HiAC 256 knob
KnobMid button MidAC 256 knob
KnobLow button LowAC 256 knob
KnobFilter button FilterAC 256 bigknob
ButtonsFX bar 16
  ButtonFX1 button FX1AC 16 left
  ButtonFX2 button FX2AC 256 right
Fader plain FaderAC 256 fader
)";
// Every id here also occurs in the left table, and only the control names differ. A lookup by id
// therefore has to start from the right panel.
const char* const kEqRight = R"(KnobGain button GainBD 256 knob
KnobHi button HiBD 256 knob
KnobMid button MidBD 256 knob
KnobLow button LowBD 256 knob
KnobFilter button FilterBD 256 bigknob
ButtonsFX bar 16
  ButtonFX1 button FX1BD 16 left
  ButtonFX2 button FX2BD 256 right
Fader plain FaderBD 256 fader
)";
// Ten controls, eight of them in pairs on four inner bars. These bars have direction 1, while the
// inner bars of the other panels have 16.
const char* const kMiddle = R"(ButtonsTop bar 1
  ButtonSnap button Snap 256 middle
  ButtonQuantize button Quantize 256 middle
Dial button Browse 256 dial
ButtonsLoad bar 1
  ButtonLoadA button LoadA 256 middle
  ButtonLoadB button LoadB 256 middle
ButtonsRel bar 1
  ButtonRelA button RelA 256 middle
  ButtonRelB button RelB 256 middle
ButtonsSync bar 1
  ButtonSyncA button SyncA 256 middle
  ButtonSyncB button SyncB 256 middle
XFader plain XFader 256 xfader
)";

// A missing widget and a widget with an empty style name both come out as "-", so the style table
// need not tell them apart.
std::string styleOf(const QWL::Widget* widget) {
    if (widget == nullptr || widget->getStyleName().view().empty())
        return "-";
    return std::string(widget->getStyleName().view());
}

// Joins five style names and looks the result up in kStyleSets. A plain control has no inner
// button and gets "-" in second place. For example, "Z2_bar_btn/-/Z2_label_OnButton/-/-" gives
// "select", while the same bar without a label style gives "macro".
std::string styleSetName(const AssignableWidgetBase& control) {
    const auto* button = dynamic_cast<const AssignableButton*>(&control);
    const QWL::SelectableTextEdit& label = *control.getLabelEditor();
    const std::string set = styleOf(&control) + "/" + styleOf(button != nullptr ? button->inner.get() : nullptr) + "/" +
                            styleOf(&label) + "/" + styleOf(&label.getButton()) + "/" + styleOf(&label.getTextEdit());
    for (const auto& [name, styles] : kStyleSets)
        if (styles == set)
            return name;
    // An unknown combination is returned as it is, so the failed comparison prints the actual
    // style names.
    return set;
}

// The panel's children as the tables above write them.
void describe(const QWL::Widget& panel, const std::string& indent, std::ostringstream& out) {
    for (const auto& child : panel.getChildren()) {
        out << indent << child->getId().view();
        // Assignables are tested for before bars, so a control that is itself a Bar is written as
        // a control and its inner widgets are not listed.
        if (const auto* control = dynamic_cast<const AssignableWidgetBase*>(child.get())) {
            out << (dynamic_cast<const AssignableButton*>(control) != nullptr ? " button " : " plain ")
                << control->getControlName() << " " << control->getDirection() << " " << styleSetName(*control) << "\n";
        } else if (const auto* bar = dynamic_cast<const QWL::Bar*>(child.get())) {
            out << " bar " << bar->getDirection() << "\n";
            // The written line has no room for the bar's style, so it is checked here, on the way
            // down.
            EXPECT_EQ(bar->getStyleName().view(), "SubPanel") << child->getId().view();
            // Each level adds two blanks, matching the indented lines of the tables.
            describe(*bar, indent + "  ", out);
        } else {
            // None of the tables contains such a line, so an unexpected child makes the panel
            // comparison fail.
            out << " other\n";
        }
    }
}

std::string describePanel(const QWL::Widget& panel) {
    std::ostringstream out;
    describe(panel, "", out);
    return out.str();
}

// Shared by the stage and the canvas of the ring test, so that a pixel's place in the painting
// equals its place on the pane.
constexpr QWL::Size kZ2PaneSize{990, 700};

// The controller comes before the picture because the picture is made from its model and must not
// outlive it. The stage is built last and dropped first.
class Z2Picture : public ::testing::Test {
protected:
    Z2Picture() {
        EXPECT_TRUE(library.mainSheet().loadText("@import url(\"SpindraDirixZ2.txt\");\n"));
        picture = std::make_shared<SpindraDirixZ2Widget>(*controller.getModel());
        stage = std::make_unique<Stage>(picture, kZ2PaneSize, "SpindraDirixZ2Panel");
        stage->settle();
    }
    ~Z2Picture() override {
        stage.reset();
        picture.reset();
    }
    Model& model() { return *controller.getModel(); }
    // Counts from the left, 0 to 4; an index past the end throws.
    QWL::Widget& panel(std::size_t index) { return *picture->itemPanel->getChildren().at(index); }
    // Asks the widgets themselves whether they are selected, and lists them in the order of
    // selectableButtons, not in the order of marking.
    Ids selectedButtons() {
        Ids selected;
        for (const auto& button : picture->selectableButtons)
            if (button->isSelected())
                selected.push_back(button->getControlName());
        return selected;
    }

    QWL::Testing::LibraryScope library;
    SpindraDirixZ2Controller controller;
    std::shared_ptr<SpindraDirixZ2Widget> picture;
    std::unique_ptr<Stage> stage;
};

TEST_F(Z2Picture, TheFrameHoldsThePageMenuOverFivePanelsInOrder) {
    EXPECT_EQ(picture->getStyleName().view(), "Group");
    EXPECT_EQ(picture->getDirection(), QWL::kDirectionTopToBottom);
    ASSERT_EQ(picture->getChildren().front(), picture->mainPanel);
    EXPECT_EQ(picture->mainPanel->getId().view(), "MainPanel");
    EXPECT_EQ(picture->mainPanel->getDirection(), QWL::kDirectionTopToBottom);
    ASSERT_EQ(picture->mainPanel->getChildren().size(), 1u);
    const auto& menuPanel = static_cast<const QWL::Bar&>(*picture->mainPanel->getChildren().front());
    EXPECT_EQ(menuPanel.getId().view(), "MenuPanel");
    EXPECT_EQ(menuPanel.getStyleName().view(), "SubPanel");
    EXPECT_EQ(menuPanel.getDirection(), QWL::kDirectionTopToBottom);
    ASSERT_EQ(menuPanel.getChildren().size(), 2u);
    EXPECT_EQ(menuPanel.getChildren()[0], picture->pageSelectionMenu);
    EXPECT_EQ(picture->pageSelectionMenu->getId().view(), "PageSelectionMenu");
    EXPECT_EQ(picture->pageSelectionMenu->getStyleName().view(), "GBXPageSelectionStyle");
    EXPECT_EQ(picture->getPageWidget(0), picture->pageSelectionMenu);
    EXPECT_EQ(menuPanel.getChildren()[1], picture->itemPanel);
    EXPECT_EQ(picture->itemPanel->getId().view(), "ItemPanel");
    EXPECT_EQ(picture->itemPanel->getDirection(), QWL::kDirectionLeftToRight);

    const Ids panels = {"FXPanelLeft", "EqPanelLeft", "MiddlePanel", "EqPanelRight", "FXPanelRight"};
    // Fatal, because panel(i) is called for each of the five names.
    ASSERT_EQ(picture->itemPanel->getChildren().size(), panels.size());
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const auto& bar = static_cast<const QWL::Bar&>(panel(i));
        EXPECT_EQ(bar.getId().view(), panels[i]);
        EXPECT_EQ(bar.getStyleName().view(), "SubPanel");
        EXPECT_EQ(bar.getDirection(), QWL::kDirectionTopToBottom);
    }
    // The right side mirrors the left: the equalizer panel stands next to the middle and the
    // effect panel at the outer edge, so index 3 belongs to kEqRight and index 4 to kFXRight.
    EXPECT_EQ(describePanel(panel(0)), kFXLeft);
    EXPECT_EQ(describePanel(panel(1)), kEqLeft);
    EXPECT_EQ(describePanel(panel(2)), kMiddle);
    EXPECT_EQ(describePanel(panel(3)), kEqRight);
    EXPECT_EQ(describePanel(panel(4)), kFXRight);
    // Every control but the three pushes, which their turns' links reach.
    EXPECT_EQ(picture->labelMap.size(), 50u);
    // The 50 entries are the sum of the tables: 12 + 8 + 10 + 8 + 12. The three names here would
    // push the size to 53 if they had labels of their own.
    for (const char* push : {"LoopPushAC", "BrowsePush", "LoopPushBD"})
        EXPECT_EQ(picture->labelMap.count(push), 0u) << push;
    EXPECT_FALSE(picture->supportsShowAllLabels());
}

TEST_F(Z2Picture, TheEffectAndFocusButtonsMarkTheirSelectionAndEveryOtherControlIsFramed) {
    Ids selectable;
    for (const auto& button : picture->selectableButtons)
        selectable.push_back(button->getControlName());
    // Two buttons from each outer panel, in panel order from left to right; the middle panel
    // contributes none.
    EXPECT_EQ(selectable, (Ids{"FocusC", "FocusA", "FX1AC", "FX2AC", "FX1BD", "FX2BD", "FocusB", "FocusD"}));
    EXPECT_EQ(selectedButtons(), Ids{});

    // "FocusB" is the right inner bar's first button.
    EXPECT_FALSE(picture->framesSelection("FocusB"));
    // Both questions are answered with false, so the button's own mark is all that shows its
    // selection.
    EXPECT_FALSE(picture->framesMarkedSelection("FocusB"));
    picture->markSelected("FocusB");
    EXPECT_EQ(selectedButtons(), Ids{"FocusB"});
    // Finds the widget by its ids, independently of the control name, to make sure the mark went
    // to that button in the tree.
    const QWL::Widget* first = PictureTesting::find(panel(4), {"ButtonsBD", "ButtonD"});
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isSelected());

    // "FaderBD" is framed, and marks nothing.
    EXPECT_TRUE(picture->framesSelection("FaderBD"));
    // A control outside selectableButtons is ignored, and the mark set before stays where it was.
    picture->markSelected("FaderBD");
    EXPECT_EQ(selectedButtons(), Ids{"FocusB"});
    picture->clearSelectedMarks();
    EXPECT_EQ(selectedButtons(), Ids{});

    // "LoopAC" frames the left dial; its push has no widget of its own.
    EXPECT_TRUE(picture->framesSelection("LoopAC"));
    const QWL::Widget* dial = PictureTesting::find(panel(0), {"Dial"});
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(picture->findAssignableWidget("LoopAC").get(), dial);
    // A control without a widget gives null here and an all-zero rectangle from
    // getControlLabelRect below, not an exception.
    EXPECT_EQ(picture->findAssignableWidget("LoopPushAC"), nullptr);
    const QWL::Rect frame = picture->getControlLabelRect("LoopAC");
    EXPECT_GT(frame.right - frame.left, 0);
    EXPECT_EQ(picture->getControlLabelRect("LoopPushAC"), (QWL::Rect{0, 0, 0, 0}));
}

// The sheet draws a marked button's accent ring round its face and label.
TEST_F(Z2Picture, AMarkedButtonShowsTheSheetsRingAndAnUnmarkedOneNone) {
    // The rectangle is absolute because it is used to index pixels of the whole pane. It is read
    // once, so all three samples hit the same pixel.
    const QWL::Rect bar = PictureTesting::find(panel(1), {"ButtonsFX", "ButtonFX2"})->getAbsoluteRect();
    // The painted pixel on the ring's left edge, halfway down the bar; with OV_PICTURE_DIR set, each painting is also
    // written there.
    int paints = 0;
    // Every sample is painted from scratch: a new canvas, a settled stage, the whole pane as
    // region and all layers. The result does not depend on what an earlier painting left behind.
    const auto paintedRingPixel = [&] {
        QWL::BackgroundDrawingCanvas canvas;
        canvas.resize({kZ2PaneSize.width, kZ2PaneSize.height});
        stage->settle();
        GP::Region whole(GP::Rect{0, 0, kZ2PaneSize.width, kZ2PaneSize.height});
        stage->pane.paint(canvas, whole, QWL::kPaintAllLayers);
        const UIA::Picture& painted = canvas.getPicture();
        // Without the variable getenv returns null and nothing is written. The counter numbers the
        // files from 1, so the three paintings do not overwrite one another.
        if (const char* folder = std::getenv("OV_PICTURE_DIR"))
            UIA::writePNGFile(painted,
                              std::filesystem::path(folder) / ("z2-mark-" + std::to_string(++paints) + ".png"));
        // Pixels lie row after row, so the index is row * width + column. For a bar from 100 to
        // 120 the row is 110, and in a painting 990 wide the index is 110 * 990 + left + 1.
        return painted.pixels()[std::size_t(bar.top + (bar.bottom - bar.top) / 2) * std::size_t(painted.width()) +
                                std::size_t(bar.left + 1)];
    };
    // The test compares samples with each other and names no colour, so the sheet may change the
    // ring's colour without breaking it.
    const auto before = paintedRingPixel();
    picture->markSelected("FX2AC");
    EXPECT_NE(paintedRingPixel(), before);
    picture->clearSelectedMarks();
    // Clearing the mark must bring back exactly the first value, which shows that nothing of the
    // ring remains.
    EXPECT_EQ(paintedRingPixel(), before);
}

TEST_F(Z2Picture, ThePageMenuShowsPage1UntilThePageIsNamedAndTheLabelsFollowTheirAssignments) {
    // Before any name is set the menu shows its own default text; an empty name set later gives
    // the placeholder instead.
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "Page1");
    picture->setPageName(0, "Loops");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "Loops");
    picture->setPageName(0, "");
    EXPECT_EQ(picture->pageSelectionMenu->getText(), "<unnamed>");

    // One plain control and one selectable button are renamed, so both kinds of widget are covered
    // by the single update below.
    model().selectControl("XFader");
    model().renameAssignment("XFader", "Blend");
    model().selectControl("FocusD");
    model().renameAssignment("FocusD", "DeckD");
    picture->updateLabels(0);
    // The map is keyed by control name, and at() throws if the control has no label.
    EXPECT_EQ(picture->labelMap.at("XFader")->getLabelEditor()->getButton().getText(), "Blend");
    EXPECT_EQ(picture->labelMap.at("FocusD")->getLabelEditor()->getButton().getText(), "DeckD");
}

} // namespace
} // namespace OV
