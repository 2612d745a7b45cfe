// The keyboard's picture as its constructors build it: the tree of the mapping panel, the key bed (with the
// keyboard's hidden key-shape and zone-border templates) and the footer with their ids, kinds, styles and texts, the
// selection box over the mapping panel only, a picture over another family's model, the connection at creation, the
// footer's name field and insert button after a layout, and the zone-border picture table.

#include "PictureTestSupport.h"

#include "PlenaraDirix/PlenaraDirixKeyPictures.h"
#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/DevicePictures/CustomBoxDragger.h"
#include "OV/DevicePictures/WidgetTreeText.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/TextEdit.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace OV {
namespace {

using KeyZone = QHL2::Plenara::DirixMK1::KeyZone;
using PictureTesting::Stage;

// The tree's lines without the places and sizes, which the sheet decides.
std::vector<std::string> treeShape(const QWL::Widget& root) {
    // Cuts a part such as " (7, 6, 1031 x 498)" out of a line. Positions may be negative, sizes
    // may not. The static keeps the expression from being compiled at each call.
    static const std::regex place(R"( \(-?\d+, -?\d+, \d+ x \d+\))");
    std::vector<std::string> lines;
    std::istringstream text(describeWidgetTree(root));
    for (std::string line; std::getline(text, line);)
        lines.push_back(std::regex_replace(line, place, ""));
    return lines;
}

// Two spaces of indent stand for one level, and siblings come in the order they were added, so a
// widget added, moved or restyled in the constructors has to be changed here too. The knobs carry
// their default assignments, CC14 to CC21. The border templates come three to a key shape, 18 in
// all, in the order of the picture table tested last; the outermost keys have one border picture
// and repeat its name.
const std::vector<std::string> kTree = {
    R"(- Bar style="Group")",
    R"(  MappingPanel Bar style="MappingPanel")",
    R"(    MainPanel Bar style="SubPanel")",
    R"(      AssignableButton Bar style="TouchstripTstLeft" mouseInput="true" page="<Page>" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="Pitchbend")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="TouchstripTstRight" mouseInput="true" page="<Page>" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC1")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="Pedal" mouseInput="true" page="<Page>" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC11")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="FSwTip" mouseInput="true" page="<Page>" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC64")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      PageSelectionMenu ButtonMenu style="PageSelectionStyle" text="Knob")",
    R"(      AssignableButton Bar style="EndlessKnob1" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC14")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob2" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC15")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob3" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC16")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob4" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC17")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob5" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC18")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob6" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC19")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob7" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC20")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(      AssignableButton Bar style="EndlessKnob8" mouseInput="true" page="Knob" selected="false")",
    R"(        Button Button style="" text="" disabled)",
    R"(        Label SelectableTextEdit style="" mouseInput="true")",
    R"(          button Button style="" mouseInput="true" text="CC21")",
    R"(          textedit TextEdit style="" mouseInput="true")",
    R"(    BoxDragger BoxDragger style="BoxDragger")",
    R"(      label Label style="" text="" hidden disabled)",
    R"(  KeybedPanel Bar style="KeybedPanel")",
    R"(    KeyboardFrame Label style="" text="<not set>" hidden)",
    R"(    KeyzoneEditor Bar style="SubPanel")",
    R"(      KeyShape Bar style="" shape="whiteLeftMost" hidden disabled)",
    R"(      KeyShape Bar style="" shape="whiteR" hidden disabled)",
    R"(      KeyShape Bar style="" shape="whiteL" hidden disabled)",
    R"(      KeyShape Bar style="" shape="whiteRightMost" hidden disabled)",
    R"(      KeyShape Bar style="" shape="whiteB" hidden disabled)",
    R"(      KeyShape Bar style="" shape="black" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteLeftMost_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteLeftMost_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteLeftMost_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackOnRight_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackOnRight_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackOnRight_LeftRightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackOnLeft_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackOnLeft_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackOnLeft_LeftRightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteRightMost_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteRightMost_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteRightMost_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackBothSides_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackBothSides_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="WhiteWithBlackBothSides_LeftRightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="Black_LeftBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="Black_RightBorder" hidden disabled)",
    R"(      KeyZoneBorder Bar style="" shape="Black_LeftRightBorder" hidden disabled)",
    R"(    OctaveLabels Bar style="OctaveLabels")",
    R"(  FooterPanel Bar style="FooterPanel")",
    R"(    FooterPanelSection1 Bar style="FooterPanelSection1")",
    R"(    FooterPanelSection2 Bar style="FooterPanelSection2")",
    R"(      KeyZoneNameLabel Label style="KeyZoneNameLabel" text="Key Zone")",
    R"(      KeyZoneNameEdit TextEdit style="KeyZoneNameEdit" selected="false" disabled)",
    R"(    FooterPanelSection3 Bar style="FooterPanelSection3")",
    R"(      InsertKeyZoneButton Button style="InsertKeyZoneButton" text="Add")",
    R"(    FooterPanelSection4 Bar style="FooterPanelSection4")",
};

// Holds a controller and an empty style library but no picture: each test builds its own, so that
// it can first load a sheet or change the model. Without a sheet or a stage, a test sees what the
// constructors alone produce.
class KeyboardPicture : public ::testing::Test {
protected:
    // Unchecked, and right because the controller is this family's own; the test with another
    // family's model does not go through it.
    PlenaraDirixInstanceModel& model() { return static_cast<PlenaraDirixInstanceModel&>(*controller.getModel()); }
    // A zone of its own name on its key range.
    static KeyZone zone(const std::string& label, uint32_t lower, uint32_t upper) {
        KeyZone made;
        made.setLabel(label);
        // Both ends belong to the zone: 0 to 47 is shown below as "C-2 - B1", and B1 is note 47.
        made.setRange(lower, upper);
        return made;
    }
    void selectZones(const std::vector<KeyZone>& zones) {
        // Writes the model's selection directly, keyed by position in the list, without adding the
        // zones to the map handler. The name field does not follow by itself; the test refreshes
        // it after each call.
        model().selectedKeyZones.clear();
        for (size_t index = 0; index < zones.size(); ++index)
            model().selectedKeyZones.emplace(int(index), zones[index]);
    }

    // Declared before the controller, and the pictures are locals of the tests, so the library
    // outlasts both.
    QWL::Testing::LibraryScope library;
    PlenaraDirixController controller{0};
};

TEST_F(KeyboardPicture, TheTreeHoldsTheMappingPanelTheKeyBedAndTheFooterWithTheirStylesAndTexts) {
    auto picture = std::make_shared<PlenaraDirixWidget>(model());
    // Compared as whole lists, so a missing, additional or reordered widget fails as well as a
    // changed one.
    EXPECT_EQ(treeShape(*picture), kTree);
    // The picture keeps two views of one model: this pointer, which is null for another family's
    // model, and getModel(), which works for any family.
    EXPECT_EQ(picture->model, &model());
    EXPECT_EQ(&picture->getModel(), controller.getModel());

    EXPECT_EQ(picture->getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_EQ(picture->mappingPanel->getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_EQ(picture->mappingPanel->mainPanel->getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_TRUE(picture->mappingPanel->isVisible());
    EXPECT_TRUE(picture->mappingPanel->isActive());
    PlenaraDirixKeybedWidget& keybed = *picture->keybedPanel;
    EXPECT_EQ(keybed.getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_TRUE(keybed.keyboardFrame->isOutOfFlow()) << "the frame label is placed by its own position";
    // With no keyboard connected the editor covers the full range of 128 notes.
    EXPECT_EQ(keybed.keyzoneEditor->keyTotal, 128);
    EXPECT_EQ(keybed.keyzoneEditor->getDirection(), QWL::kDirectionTopToBottom);
    EXPECT_EQ(keybed.octaveLabels->getDirection(), QWL::kDirectionRightToLeft);
    EXPECT_EQ(picture->footerPanel->getDirection(), QWL::kDirectionLeftToRight);

    // Every part a member names is the tree's.
    EXPECT_EQ(keybed.picture, picture.get());
    EXPECT_EQ(keybed.keyzoneEditor->picture, picture.get());
    EXPECT_EQ(picture->mappingPanel->picture, picture.get());
    for (const auto& section : picture->footerSections)
        EXPECT_EQ(section->getParent(), picture->footerPanel.get());
    // The sections count from 0: section 1 holds the label and the field, section 2 the button,
    // while 0 and 3 stay empty at the sides.
    EXPECT_EQ(picture->keyZoneNameEdit->getParent(), picture->footerSections[1].get());
    EXPECT_EQ(picture->insertKeyZoneButton->getParent(), picture->footerSections[2].get());
    // The scratch picture starts with no size; it is given one when a key is first rendered.
    EXPECT_EQ(keybed.keyzoneEditor->keyPicture.width(), 0) << "no key rendered yet";
}

TEST_F(KeyboardPicture, TheFamilysSheetGivesEachAreaItsPlaceAndSize) {
    // Loaded before the picture is built, and fatal, because without it each place below would be
    // wrong.
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"PlenaraDirix.txt\");\n"));
    auto picture = std::make_shared<PlenaraDirixWidget>(model());
    // The stage is larger than the picture, so the 1045 x 723 expected below is the sheet's size
    // and not the stage's.
    Stage stage(picture, {1100, 800}, "PlenaraDirixSPanel");
    stage.settle();
    // (x, y, width, height) in the parent.
    const auto place = [](const QWL::Widget& widget) {
        return std::vector<std::int32_t>{widget.getPosition().x, widget.getPosition().y, widget.getSize().width,
                                         widget.getSize().height};
    };
    using Place = std::vector<std::int32_t>;
    EXPECT_EQ(place(*picture), (Place{0, 0, 1045, 723}));
    EXPECT_EQ(place(*picture->mappingPanel), (Place{0, 0, 1045, 537}));
    // The plate, 33 above the key bed.
    EXPECT_EQ(place(*picture->mappingPanel->mainPanel), (Place{7, 6, 1031, 498}));
    // The key bed begins where the mapping panel ends, at 537, and reaches 537 + 130 = 667; that
    // leaves 21 free above the footer at 688.
    EXPECT_EQ(place(*picture->keybedPanel), (Place{7, 537, 1032, 130}));
    EXPECT_EQ(place(*picture->keybedPanel->keyzoneEditor), (Place{13, 22, 1005, 85}));
    // The footer closes the picture: 688 + 35 = 723. Its sections fill the width with a gap of 1
    // between them: 423 + 1 + 145 + 1 + 51 + 1 + 423 = 1045. A change to one width has to be made
    // up in another.
    EXPECT_EQ(place(*picture->footerPanel), (Place{0, 688, 1045, 35}));
    EXPECT_EQ(place(*picture->footerSections[0]), (Place{0, 0, 423, 35}));
    EXPECT_EQ(place(*picture->footerSections[1]), (Place{424, 0, 145, 35}));
    EXPECT_EQ(place(*picture->footerSections[2]), (Place{570, 0, 51, 35}));
    EXPECT_EQ(place(*picture->footerSections[3]), (Place{622, 0, 423, 35}));
    EXPECT_EQ(place(*picture->keyZoneNameLabel), (Place{9, 0, 50, 35}));
    // The field ends at 62 + 74 = 136, which leaves 9 to the section's right edge, the same as the
    // label has on the left; 6 above, 23 and 6 below make up the height of 35.
    EXPECT_EQ(place(*picture->keyZoneNameEdit), (Place{62, 6, 74, 23}));
    EXPECT_EQ(place(*picture->insertKeyZoneButton), (Place{9, 6, 33, 23}));
}

// An area shows its children only inside its margins: each area's label, 21 high, lies whole inside them, so that
// its frame is drawn closed.
TEST_F(KeyboardPicture, EveryAreasLabelLiesWholeInsideItsAreasMargins) {
    ASSERT_TRUE(library.mainSheet().loadText("@import url(\"PlenaraDirix.txt\");\n"));
    auto picture = std::make_shared<PlenaraDirixWidget>(model());
    Stage stage(picture, {1100, 800}, "PlenaraDirixSPanel");
    stage.settle();
    int labels = 0;
    for (const auto& area : picture->mappingPanel->mainPanel->getChildren()) {
        // The page menu sits among the areas but has no label inside margins, so it is passed over
        // by its id.
        if (area->getId() != GP::InternedString::fromString("AssignableButton"))
            continue;
        // The search goes through direct children; the button and the text field inside the label
        // are not looked at.
        const QWL::Widget* label = nullptr;
        for (const auto& child : area->getChildren())
            if (child->getId() == GP::InternedString::fromString("Label"))
                label = child.get();
        ASSERT_NE(label, nullptr);
        ++labels;
        const QWL::Margins& margin = area->getMargin();
        const QWL::Point& corner = area->getAbsolutePosition();
        // Both rectangles are in absolute coordinates and given as left, top, right, bottom, so
        // the right and bottom margins are taken off the far edges.
        const QWL::Rect inner{corner.x + margin.left, corner.y + margin.top,
                              corner.x + area->getSize().width - margin.right,
                              corner.y + area->getSize().height - margin.bottom};
        const QWL::Point& at = label->getAbsolutePosition();
        const QWL::Rect own{at.x, at.y, at.x + label->getSize().width, at.y + label->getSize().height};
        EXPECT_EQ(label->getSize().height, 21) << area->getStyleName().view();
        // The intersection equals the label's own rectangle exactly when no side of it sticks out
        // of the inner one.
        EXPECT_EQ(QWL::intersectRects(own, inner), own) << area->getStyleName().view() << " shows its label in part";
    }
    // Two strips, two pedal inputs and eight knobs. Without the count, the test would pass if the
    // id changed and the loop skipped each child.
    EXPECT_EQ(labels, 12) << "the touch strips, the pedal inputs and the knobs";
}

TEST_F(KeyboardPicture, OneSelectionBoxCoversTheMappingPanelAndTheLabelsCannotAllBeShown) {
    auto picture = std::make_shared<PlenaraDirixWidget>(model());
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(picture->boxDraggers.size(), 1u);
    // The picture keeps the box by a weak pointer and its parent in the tree keeps it alive, so it
    // has to be locked before use, and the lock fails once the box is gone.
    const std::shared_ptr<CustomBoxDragger> box = picture->boxDraggers.front().lock();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), picture->mappingPanel.get());
    EXPECT_FALSE(picture->supportsShowAllLabels());
    // The two questions have different answers for the same control: a plain selection gets no
    // frame, a marked one does.
    EXPECT_FALSE(picture->framesSelection("EndlessKnob1"));
    EXPECT_TRUE(picture->framesMarkedSelection("EndlessKnob1"));
}

TEST_F(KeyboardPicture, APictureOverAnotherFamilysModelHasNoKeyboardModelAndStillLaysOut) {
    // Declared before the picture, which refers to it, so that it is destroyed after it.
    BrakkaModelBase other;
    auto picture = std::make_shared<PlenaraDirixWidget>(other);
    // The key bed and its editor hold pointers of their own to the keyboard's model, so each of
    // them has to be null here, and code that uses one has to check it first.
    EXPECT_EQ(picture->model, nullptr);
    EXPECT_EQ(picture->keybedPanel->model, nullptr);
    EXPECT_EQ(picture->keybedPanel->keyzoneEditor->model, nullptr);
    EXPECT_EQ(&picture->getModel(), &other);
    // The same tree; the areas' labels are the other model's.
    static const std::regex text(R"( text="[^"]*")");
    std::vector<std::string> expected;
    // The expected lines lose their texts too: "Key Zone" and "Add" are not compared here, though
    // the tree test does compare them.
    for (const std::string& line : kTree)
        expected.push_back(std::regex_replace(line, text, ""));
    std::vector<std::string> shown;
    for (const std::string& line : treeShape(*picture))
        shown.push_back(std::regex_replace(line, text, ""));
    EXPECT_EQ(shown, expected);
    Stage stage(picture, {1045, 723}, "PlenaraDirixSPanel");
    // Layout is where the missing model would be reached for, so settling without a crash is part
    // of the test.
    stage.settle();
    EXPECT_FALSE(picture->insertKeyZoneButton->isEffectivelyEnabled()) << "no keyboard, no zone to add";
    EXPECT_FALSE(picture->keyZoneNameEdit->isEffectivelyEnabled());
}

TEST_F(KeyboardPicture, TheConnectionAtCreationFollowsTheModel) {
    // This picture is a temporary and is gone before the model is set to connected; the flag is
    // read from the model at construction.
    EXPECT_FALSE(std::make_shared<PlenaraDirixWidget>(model())->connectedAtCreation);
    model().connected.store(true);
    const auto picture = std::make_shared<PlenaraDirixWidget>(model());
    EXPECT_TRUE(picture->connectedAtCreation);
    // No stage lays this picture out, and the notice waits for the first layout, so the flag is
    // still down although a keyboard is connected.
    EXPECT_FALSE(picture->newFeaturesNoticeShown);
    // Puts the model back to disconnected before the picture and the controller are torn down.
    model().connected.store(false);
}

TEST_F(KeyboardPicture, TheNameFieldShowsTheSelectedZonesCommonNameAndIsEnabledOnlyWithASelection) {
    struct Case {
        std::vector<KeyZone> zones;
        const char* text;
    };
    // Has no name but does have a range, so the case shows that "Off" takes precedence over the
    // range's note names.
    KeyZone off = zone("", 10, 20);
    off.setOff(true);
    // No zone gives an empty, disabled field, one shared name is shown as it is, and differing
    // names give "...". A zone without a name shows its range: note 0 is C-2, and note 47 is 3
    // octaves and 11 semitones above it, B1.
    const Case cases[] = {
        {{}, ""},
        {{zone("Bass", 0, 47), zone("Bass", 48, 127)}, "Bass"},
        {{zone("Bass", 0, 47), zone("Lead", 48, 127)}, "..."},
        {{zone("", 0, 47)}, "C-2 - B1"},
        {{off}, "Off"},
    };
    auto picture = std::make_shared<PlenaraDirixWidget>(model());
    for (const Case& c : cases) {
        selectZones(c.zones);
        // Called by hand because the selection was written straight into the model; this reads it
        // and sets the field's text, its enabled state and its "selected" property together.
        picture->refreshKeyZoneNameEdit();
        const QWL::TextEdit& edit = *picture->keyZoneNameEdit;
        EXPECT_EQ(edit.getText(), c.text) << c.zones.size() << " zones";
        EXPECT_EQ(edit.isEffectivelyEnabled(), !c.zones.empty()) << c.text;
        // Fatal, since the property is dereferenced on the next line.
        ASSERT_NE(edit.findProperty(WidgetPropertyNames::selected), nullptr);
        EXPECT_EQ(*edit.findProperty(WidgetPropertyNames::selected), c.zones.empty() ? "false" : "true") << c.text;
    }
    // Leaves no made-up zones selected while the picture and the controller are torn down.
    model().selectedKeyZones.clear();
}

TEST_F(KeyboardPicture, AZoneCanBeAddedUntilTheTemplateHoldsSixteen) {
    auto picture = std::make_shared<PlenaraDirixWidget>(model());
    Stage stage(picture, {1045, 723}, "PlenaraDirixSPanel");
    QHL2::Plenara::DirixMK1::MapHandler& handler = model().getMapHandler();
    // Zones are added through the handler and not the button, so the limit is tested on the
    // button's state alone. The loop counts from whatever the template starts with up to 15, one
    // below the limit.
    while (handler.getKeyZones().size() < 15)
        handler.addKeyZone();
    // The button's state is brought up to date by a layout, so one is requested and settled after
    // the zones change.
    picture->requestLayout();
    stage.settle();
    EXPECT_TRUE(picture->insertKeyZoneButton->isEffectivelyEnabled()) << "15 zones";
    handler.addKeyZone();
    // Fatal, because the check below would mean nothing if the handler had refused the sixteenth
    // zone.
    ASSERT_EQ(handler.getKeyZones().size(), 16u);
    picture->requestLayout();
    stage.settle();
    EXPECT_FALSE(picture->insertKeyZoneButton->isEffectivelyEnabled()) << "16 zones";
}

TEST(KeyPictures, EachKeyShapeNamesItsZoneBorderPictureByBorderKindAndNothingElseIsFound) {
    // Rows are key shapes 0 to 5; columns are border kinds 1 to 3, left, right and both, so kind 2
    // of shape 5 is expected[5][1], "Black_RightBorder". The outermost keys have the same picture
    // in each column: the leftmost has its border on the right, the rightmost on the left.
    const char* const expected[6][3] = {
        {"WhiteLeftMost_RightBorder", "WhiteLeftMost_RightBorder", "WhiteLeftMost_RightBorder"},
        {"WhiteWithBlackOnRight_LeftBorder", "WhiteWithBlackOnRight_RightBorder",
         "WhiteWithBlackOnRight_LeftRightBorder"},
        {"WhiteWithBlackOnLeft_LeftBorder", "WhiteWithBlackOnLeft_RightBorder", "WhiteWithBlackOnLeft_LeftRightBorder"},
        {"WhiteRightMost_LeftBorder", "WhiteRightMost_LeftBorder", "WhiteRightMost_LeftBorder"},
        {"WhiteWithBlackBothSides_LeftBorder", "WhiteWithBlackBothSides_RightBorder",
         "WhiteWithBlackBothSides_LeftRightBorder"},
        {"Black_LeftBorder", "Black_RightBorder", "Black_LeftRightBorder"},
    };
    // Kind 0 is left out, as it has no picture; the kinds start at 1, hence the border - 1 in the
    // index.
    for (int shape = 0; shape < 6; ++shape)
        for (int border = 1; border <= 3; ++border)
            EXPECT_EQ(PlenaraDirixKeyPictures::find(shape, border), expected[shape][border - 1])
                << "shape " << shape << " border " << border;
    EXPECT_EQ(PlenaraDirixKeyPictures::table().size(), 6u);
    // One step outside each range: shapes 6 and -1, and kinds 0 and 4. The answer is an empty
    // optional, so a caller has to check it before using the name.
    EXPECT_EQ(PlenaraDirixKeyPictures::find(6, 1), std::nullopt);
    EXPECT_EQ(PlenaraDirixKeyPictures::find(-1, 1), std::nullopt);
    EXPECT_EQ(PlenaraDirixKeyPictures::find(1, 0), std::nullopt);
    EXPECT_EQ(PlenaraDirixKeyPictures::find(5, 4), std::nullopt);
}

} // namespace
} // namespace OV
