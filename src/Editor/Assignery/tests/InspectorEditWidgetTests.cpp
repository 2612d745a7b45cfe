// The inspector's edit widgets on their own: the options and shown texts of the choice edits, "..." for mixed
// values, the drag fields' zero and range rules, the inverted slider, the LED style options, the colour picks, and
// golden pictures of the colour matrix and the colour button's swatch.

#include "OV/Assignery/Inspector/ChoiceEdits.h"
#include "OV/Assignery/Inspector/ColorValueEdit.h"
#include "OV/Assignery/Inspector/ValueEdits.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/Pane.h"

#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV {
namespace {

using Texts = std::vector<std::string>;

// Creates inspector edits without a panel around them, gives them TriState values built by one()
// and mixed(), and checks the shown text, the held number and what valueChanged reports. Choice
// edits are driven by pickOption, which takes a position in the option list; number edits are
// driven through their inner dragger or slider, so the edit's own rules run between the move and
// the report. Handlers mostly append to local vectors, so an extra report fails as well as a wrong
// one. The last tests paint through paintAlone, check single pixels and then compare the whole
// picture with a stored PNG.
TriState one(int32_t value) {
    return {value, TriState::kOne};
}
// A mixed selection still carries a value, and it can matter: StepFieldRefusesZero passes mixed(0)
// and expects the zero to be refused before the mixed state can show as "...".
TriState mixed(int32_t value = 0) {
    return {value, TriState::kMixed};
}

// The custom text stands in for the number, as "..." does for mixed values. An empty string means
// that the field shows its plain number, which the tests then read with getValue().
const std::string& fieldText(const QWL::DraggerableValueEdit& field) {
    return field.getDragger().getCustomText();
}

TEST(InspectorChoiceEdits, ButtonTypeOptionsFollowTheMessageTypeAndShowEveryCurrentBehaviour) {
    struct Case {
        int32_t type;
        TriState behavior;
        Texts options;
        std::string shown;
    };
    const Texts all{"Toggle", "Trigger", "Gate", "Inc"};
    const Texts note{"Toggle", "Gate"};
    // Type 0x90 offers only two options, yet a current behaviour outside them is still named:
    // value 1 shows "Trigger" and value 3 shows "Inc". Value 7 has no name at all and gives an
    // empty text.
    const std::vector<Case> cases{
        {0x90, one(1), note, "Trigger"}, {0x90, one(3), note, "Inc"},  {0x90, one(2), note, "Gate"},
        {0xB0, one(0), all, "Toggle"},   {0xB0, mixed(1), all, "..."}, {0xB0, one(7), all, ""},
    };
    for (const Case& c : cases) {
        // A new edit for each case keeps the text of one case from passing for the result of the
        // next.
        ButtonTypeEdit edit(c.type, c.behavior);
        EXPECT_EQ(edit.optionTexts(), c.options) << c.type;
        EXPECT_EQ(edit.getShownText(), c.shown) << c.type << " " << c.behavior.value;
    }
    // A pick shows the option and reports its value.
    ButtonTypeEdit edit(0x90, one(1));
    std::vector<int32_t> picked;
    edit.valueChanged.connect([&](QHL2::IButtonAssignment::eButtonBehavior b) { picked.push_back(b); });
    // Position 1 in the short list is "Gate", whose value is 2. The pick has to translate the
    // position; reporting it unchanged would give 1, which is "Trigger".
    ASSERT_TRUE(edit.pickOption(1));
    EXPECT_EQ(edit.getShownText(), "Gate");
    EXPECT_EQ(picked, std::vector<int32_t>{2});
}

TEST(InspectorChoiceEdits, MixedValuesShowDotsInEveryEdit) {
    const SelectionOptions options{{0, "Off"}, {1, "On"}};
    ButtonReactionEdit reaction(false);
    reaction.setValue(mixed());
    KnobBipolarDisplayEdit bipolar;
    bipolar.setValue(mixed());
    KnobDisplayDirectionEdit direction;
    direction.setValue(mixed());
    SelectionButton selection("Walls", &options);
    selection.setValue(mixed(1));
    ButtonLEDControl control(mixed(), true);
    ButtonLEDStyle style(mixed(), 1, false, false);
    ColorModeEdit colourMode(mixed(), true, true);
    ButtonTypeEdit type(0xB0, mixed());
    // The list type is spelled out because the pointers have different types, from which a plain
    // braced list could not deduce a common one.
    for (const ChoiceEditBase* edit : std::initializer_list<const ChoiceEditBase*>{
             &reaction, &bipolar, &direction, &selection, &control, &style, &colourMode, &type})
        EXPECT_EQ(edit->getShownText(), "...");

    OneValueEdit value("Number", "", false);
    value.setValue(mixed(5), false);
    EXPECT_EQ(fieldText(value.getEdit()), "...");
    RangeEdit range("Range", "From", "To", "", 0, false);
    // Only the first end is mixed. The second must keep its own state, an empty custom text and
    // the number 9, so the two ends cannot share one mixed flag.
    range.setValues(mixed(3), one(9), false);
    EXPECT_EQ(fieldText(range.getFirstEdit()), "...");
    EXPECT_EQ(fieldText(range.getSecondEdit()), "");
    EXPECT_EQ(range.getSecondEdit().getDragger().getValue(), 9);
    ColorValueEdit colour("Color");
    colour.setCurrentColor(4, true);
    EXPECT_EQ(colour.getMenuButton().getText(), "...");
}

TEST(InspectorChoiceEdits, ChoiceTextsByTableAndVariant) {
    // The constructor's flag chooses the pair of texts: true gives "Release" and "Touch", false
    // gives "Up" and "Down". The values stay 0 and 1 in that order.
    ButtonReactionEdit touch(true);
    EXPECT_EQ(touch.optionTexts(), (Texts{"Release", "Touch"}));
    touch.setValue(one(1));
    EXPECT_EQ(touch.getShownText(), "Touch");
    ButtonReactionEdit plain(false);
    EXPECT_EQ(plain.optionTexts(), (Texts{"Up", "Down"}));
    ButtonLEDControl hybrid(one(2), true);
    EXPECT_EQ(hybrid.optionTexts(), (Texts{"For MIDI In", "For MIDI Out", "Hybrid"}));
    EXPECT_EQ(hybrid.getShownText(), "Hybrid");
    ButtonLEDControl noHybrid(one(1), false);
    EXPECT_EQ(noHybrid.optionTexts(), (Texts{"For MIDI In", "For MIDI Out"}));
    // An unknown LED control value leaves the text and is still reported.
    std::vector<int32_t> reported;
    noHybrid.valueChanged.connect([&](LEDControlType t) { reported.push_back(t); });
    noHybrid.select(5, true);
    EXPECT_EQ(noHybrid.getShownText(), "For MIDI Out");
    EXPECT_EQ(reported, std::vector<int32_t>{5});
    // Colour modes: with the extended modes but without HSB, "Indexed" is value 3.
    ColorModeEdit modes(one(0), false, true);
    EXPECT_EQ(modes.optionTexts(), (Texts{"Single", "Dual", "Indexed"}));
    std::optional<int32_t> mode;
    modes.valueChanged.connect([&](QHL2::ILEDProperties::eLEDColorMode m) { mode = m; });
    // Position 2 must report 3, not 2, because value 2 belongs to "HSB" even when that option is
    // left out of the list.
    ASSERT_TRUE(modes.pickOption(2));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(modes.getShownText(), "Indexed");
    // The HSB flag alone adds nothing: without the extended modes the list stays at two entries.
    EXPECT_EQ(ColorModeEdit(one(1), true, false).optionTexts(), (Texts{"Single", "Dual"}));
    EXPECT_EQ(ColorModeEdit(one(2), true, true).getShownText(), "HSB");
}

TEST(InspectorChoiceEdits, SelectionButtonKeepsItsTextForAValueOutsideItsOptions) {
    const SelectionOptions options{{0, "Standard"}, {1, "Spring"}, {2, "Ball"}, {3, "Stepped"}};
    SelectionButton button("Mode", &options);
    EXPECT_EQ(button.optionTexts(), (Texts{"Standard", "Spring", "Ball", "Stepped"}));
    button.setValue(one(2));
    EXPECT_EQ(button.getShownText(), "Ball");
    // Key 7 has no entry to take a text from. The edit must neither throw nor clear its text, so
    // "Ball" from the call before remains.
    EXPECT_NO_THROW(button.setValue(one(7)));
    EXPECT_EQ(button.getShownText(), "Ball");
    std::vector<uint32_t> picked;
    button.valueChanged.connect([&](uint32_t key) { picked.push_back(key); });
    // Keys and positions coincide in this table, so the pick at position 3 reports key 3.
    ASSERT_TRUE(button.pickOption(3));
    EXPECT_EQ(picked, std::vector<uint32_t>{3});
    EXPECT_EQ(button.getShownText(), "Stepped");
}

TEST(InspectorChoiceEdits, LedStyleOptionsTextsAndValues) {
    // The second argument chooses the list: 1 gives three shapes in two colours each, 0 gives two
    // plain shapes, and 2 gives three plain shapes.
    EXPECT_EQ(ButtonLEDStyle(one(1), 1, false, false).optionTexts(),
              (Texts{"Orange Dot", "Blue Dot", "Orange Bar", "Blue Bar", "Orange Pan", "Blue Pan"}));
    EXPECT_EQ(ButtonLEDStyle(one(1), 0, false, false).optionTexts(), (Texts{"Dot", "Bar"}));
    EXPECT_EQ(ButtonLEDStyle(one(1), 2, false, false).optionTexts(), (Texts{"Dot", "Bar", "Pan"}));
    // Bit 1 (pan) with the colour flag and no inversion: blue pan.
    ButtonLEDStyle blue(one(2), 1, true, false);
    EXPECT_EQ(blue.getShownText(), "Blue Pan");
    // The colour is blue when the colour flag and the inversion differ. Flag true with inversion
    // true therefore comes out orange, while the shape from bit 1 stays a pan.
    EXPECT_EQ(ButtonLEDStyle(one(2), 1, true, true).getShownText(), "Orange Pan");
    // Bit 0 stands for the dot. Value 0 has neither bit and shows "Bar"; value 3 has both, and in
    // this list without pans it shows "Dot".
    EXPECT_EQ(ButtonLEDStyle(one(0), 0, false, false).getShownText(), "Bar");
    EXPECT_EQ(ButtonLEDStyle(one(3), 0, false, false).getShownText(), "Dot");
    for (const bool invert : {false, true}) {
        ButtonLEDStyle edit(one(2), 1, true, invert);
        std::optional<std::pair<int32_t, bool>> chosen;
        // Orange needs a flag equal to the inversion, so the pick must report false without
        // inversion and true with it. This is the reverse of the rule that turns a value into its
        // text.
        edit.valueChanged.connect([&](LEDStyleType style, bool flag) { chosen.emplace(style, flag); });
        ASSERT_TRUE(edit.pickOption(2)); // "Orange Bar"
        EXPECT_EQ(edit.getShownText(), "Orange Bar");
        // The assertion ends the test here if nothing was reported, before the empty optional
        // would be read.
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->first, LEDStyleBar);
        EXPECT_EQ(chosen->second, invert);
    }
    ButtonLEDStyle edit(one(1), 1, false, false);
    // The six options have positions 0 to 5, so 6 is just past the end and must leave the text as
    // it was.
    edit.select(6, false);
    EXPECT_EQ(edit.getShownText(), "Orange Dot");
}

TEST(InspectorValueEdits, StepFieldRefusesZero) {
    OneValueEdit step("Step", "", false);
    step.setAllowZero(false);
    // The second argument is a count, so the range runs from -128 to -128 + 256 - 1 = 127. Zero
    // lies inside it, and only the zero rule keeps it out.
    step.setRange(-128, 256, false);
    std::vector<int> reported;
    step.valueChanged.connect([&](int v) { reported.push_back(v); });
    // A mixed selection whose first value is 0 shows the last accepted value, not "...".
    step.setValue(mixed(0), false);
    EXPECT_EQ(step.getEdit().getDragger().getValue(), 1);
    EXPECT_EQ(fieldText(step.getEdit()), "");
    QWL::Dragger& dragger = step.getEdit().getDragger();
    dragger.setValue(5, true);
    // The refused zero puts the dragger back to 5 and adds no report, so the list below goes
    // straight from 5 to -3.
    dragger.setValue(0, true);
    EXPECT_EQ(dragger.getValue(), 5);
    dragger.setValue(-3, true);
    EXPECT_EQ(reported, (std::vector<int>{5, -3}));
    // With zero allowed, 0 is a value like any other.
    OneValueEdit plain("Number", "", false);
    plain.valueChanged.connect([&](int v) { reported.push_back(v); });
    plain.getEdit().getDragger().setValue(7, true);
    plain.getEdit().getDragger().setValue(0, true);
    // The second edit appends to the same vector, so the two reports of the first edit still stand
    // in front.
    EXPECT_EQ(reported, (std::vector<int>{5, -3, 7, 0}));
}

TEST(InspectorValueEdits, BigValueRangesAreMarked) {
    OneValueEdit edit("Ticks", "", false);
    // A property that was never set gives an empty string, which keeps it apart from an explicit
    // "false".
    const auto big = [](const QWL::Widget& w) {
        const std::string* p = w.findProperty(WidgetPropertyNames::hasBigValues);
        return p == nullptr ? std::string() : *p;
    };
    edit.setRange(0, 16384, false);
    EXPECT_EQ(big(edit), "true");
    EXPECT_EQ(edit.getEdit().getDragger().getCount(), 16384);
    // Going back to a small range must write "false" over the earlier mark, or the field would
    // stay marked for big values.
    edit.setRange(0, 128, false);
    EXPECT_EQ(big(edit), "false");
    RangeEdit range("Range", "From", "To", "", 0, false);
    range.setRange(0, 16384, false);
    EXPECT_EQ(big(range.getFirstEdit()), "true");
    EXPECT_EQ(big(range.getSecondEdit()), "true");
    // The value is clamped into a new range.
    edit.setValue(one(100), false);
    // Start 20 with count 10 allows 20 to 29, so the held 100 comes down to 29. The range before
    // it, 0 to 127, still had room for 100.
    edit.setRange(20, 10, false);
    EXPECT_EQ(edit.getEdit().getDragger().getValue(), 29);
}

TEST(InspectorValueEdits, RangeRulesSnapBackWithoutAReport) {
    struct Case {
        // Bit 0 demands that the first value is not above the second; bit 1 demands that they
        // differ. From 10 and 20, flags 1 accept a first value of 20 but not 25, flags 3 refuse 20
        // too, and flags 2 refuse 20 but accept 21, as the order is then free. Flags 0 accept any
        // of these moves.
        uint32_t flags;
        bool moveFirst;
        int32_t to;
        bool accepted;
    };
    // Start: first 10, second 20.
    const std::vector<Case> cases{
        {1, true, 25, false},  {1, true, 20, true}, {1, false, 5, false}, {1, false, 10, true}, {3, true, 20, false},
        {3, false, 10, false}, {3, true, 15, true}, {0, true, 90, true},  {2, true, 20, false}, {2, true, 21, true},
    };
    for (const Case& c : cases) {
        RangeEdit edit("Range", "From", "To", "", c.flags, false);
        edit.setValues(one(10), one(20), false);
        std::vector<std::pair<bool, int>> reported;
        edit.firstValueChanged.connect([&](int v) { reported.emplace_back(true, v); });
        edit.secondValueChanged.connect([&](int v) { reported.emplace_back(false, v); });
        // Only one end moves in each case, so the other still holds its starting value and is the
        // limit the rule compares with.
        QWL::Dragger& moved = (c.moveFirst ? edit.getFirstEdit() : edit.getSecondEdit()).getDragger();
        moved.setValue(c.to, true);
        const std::string what =
            std::to_string(c.flags) + (c.moveFirst ? " first " : " second ") + std::to_string(c.to);
        if (c.accepted) {
            EXPECT_EQ(moved.getValue(), c.to) << what;
            // The whole list is compared, so an accepted move must report once, from the moved end
            // only.
            EXPECT_EQ(reported, (std::vector<std::pair<bool, int>>{{c.moveFirst, c.to}})) << what;
        } else {
            EXPECT_EQ(moved.getValue(), c.moveFirst ? 10 : 20) << what;
            EXPECT_TRUE(reported.empty()) << what;
        }
    }
}

TEST(InspectorValueEdits, RangeSetValuesTogetherAreNotCheckedAgainstTheFormerValues) {
    RangeEdit edit("Range", "From", "To", "", 3, false);
    edit.setValues(one(0), one(1), false);
    // Checked one at a time, 50 would be refused as the new first value, because the second is
    // still 1. The pair has to be taken as a whole.
    edit.setValues(one(50), one(60), false);
    EXPECT_EQ(edit.getFirstEdit().getDragger().getValue(), 50);
    EXPECT_EQ(edit.getSecondEdit().getDragger().getValue(), 60);
    // What was set counts as accepted: a refused move goes back to it.
    edit.getFirstEdit().getDragger().setValue(70, true);
    EXPECT_EQ(edit.getFirstEdit().getDragger().getValue(), 50);
}

TEST(InspectorValueEdits, InvertedSliderMapsByTheDistanceToTheMaximum) {
    SliderEdit inverted("Strength", 127, SliderEdit::kInverted);
    std::vector<int> reported;
    inverted.valueChanged.connect([&](int v) { reported.push_back(v); });
    // The position is the maximum less the value: value 0 sits at 127 - 0 = 127. Setting the value
    // from code moves the slider but reports nothing.
    inverted.setValue(0);
    EXPECT_EQ(inverted.getSlider().getPosition(), 127);
    EXPECT_TRUE(reported.empty());
    // The way back uses the same distance: position 100 gives 127 - 100 = 27.
    inverted.getSlider().setPosition(100, true);
    EXPECT_EQ(reported, std::vector<int>{27});
    SliderEdit plain("Gravity", 19, 0);
    plain.valueChanged.connect([&](int v) { reported.push_back(v); });
    plain.setValue(4);
    EXPECT_EQ(plain.getSlider().getPosition(), 4);
    plain.getSlider().setPosition(19, true);
    EXPECT_EQ(reported, (std::vector<int>{27, 19}));
}

TEST(InspectorColorEdit, PicksByPositionAndAllowedExtraColour) {
    struct Case {
        int32_t x, y;
        bool white, black;
        int32_t picked;
    };
    // The picks fit a grid of four columns, with index = row * 4 + column: (30, 30) is row 1,
    // column 1, so 5, and (103, 103) is row 3, column 3, so 15. Coordinates 2 and 104 fall just
    // outside the grid. Below it, x = 10 gives white (18) or black (16) if that colour is allowed,
    // and x = 30 hits nothing even with both allowed.
    const std::vector<Case> cases{
        {30, 30, true, false, 5},    {10, 115, true, false, 18}, {10, 115, false, true, 16},
        {10, 115, false, false, -1}, {2, 50, true, true, -1},    {104, 50, true, false, -1},
        {103, 103, true, false, 15}, {3, 3, true, false, 0},     {30, 115, true, true, -1},
    };
    for (const Case& c : cases) {
        ColorValueEdit edit("Color");
        edit.setAllowWhite(c.white);
        edit.setAllowBlack(c.black);
        std::vector<int32_t> chosen;
        edit.setColorChosenHandler([&](int32_t index) { chosen.push_back(index); });
        edit.onMatrixClicked(c.x, c.y);
        const std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
        if (c.picked < 0) {
            EXPECT_TRUE(chosen.empty()) << what;
        } else {
            EXPECT_EQ(chosen, std::vector<int32_t>{c.picked}) << what;
            // The edit takes over the picked colour itself as well as telling the handler.
            EXPECT_EQ(edit.getCurrentColor(), c.picked) << what;
        }
    }
    // Without a handler nothing is picked.
    ColorValueEdit silent("Color");
    // The same point picks colour 5 in the table above, so the 0 read afterwards shows that the
    // click was ignored.
    silent.onMatrixClicked(30, 30);
    EXPECT_EQ(silent.getCurrentColor(), 0);
}

TEST(InspectorColorEdit, ButtonTextNamesTheColourAfterRoomForTheSwatch) {
    ColorValueEdit edit("Color");
    edit.setCurrentColor(5, false);
    // The five leading blanks keep the name clear of the swatch painted at the left. The mixed
    // text "..." has none.
    EXPECT_EQ(edit.getMenuButton().getText(), "     Lime");
    edit.setCurrentColor(18, false);
    EXPECT_EQ(edit.getMenuButton().getText(), "     White");
    // A colour outside the table (a hostile template) leaves the text.
    edit.setCurrentColor(40, false);
    EXPECT_EQ(edit.getMenuButton().getText(), "     White");
    edit.setCurrentColor(2, true);
    EXPECT_EQ(edit.getMenuButton().getText(), "...");
}

// A widget alone in a pane of its size, painted over black.
void paintAlone(const std::shared_ptr<QWL::Widget>& widget, QWL::Size size, QWL::BackgroundDrawingCanvas& canvas) {
    QWL::Pane pane;
    pane.setSize(size.width, size.height);
    pane.setRootWidget(widget, "root");
    canvas.resize({size.width, size.height});
    // Opaque black is laid down first so that pixels the widget leaves unpainted or blends with
    // have a fixed value; the golden pictures depend on it.
    canvas.fill(0xFF000000);
    QWL::Testing::updateAndPaint(pane, canvas);
}

TEST(InspectorColorEdit, MatrixPicture) {
    // Declared first, the scope is destroyed last and so outlives the widget and the canvas.
    QWL::Testing::LibraryScope library;
    auto matrix = std::make_shared<ColorValueEdit::tMenuButton>(&QHL2::Interfaces::Palettes::Default, 5, true, false);
    QWL::BackgroundDrawingCanvas canvas;
    paintAlone(matrix, {ColorValueEdit::kMatrixWidth, ColorValueEdit::kMatrixHeight}, canvas);
    const UIA::Picture& picture = canvas.getPicture();
    // Cell 5 (Lime) is highlighted: black outer frame, grey line inside it.
    const auto pixel = [&](int x, int y) { return picture.pixels()[y * picture.width() + x]; };
    EXPECT_EQ(pixel(29, 29), 0xFF000000u);
    EXPECT_EQ(pixel(30, 30), 0xFF7F7F7Fu);
    QWL::Testing::expectGoldenPng(picture, "color-matrix.png");
}

TEST(InspectorColorEdit, SwatchPicture) {
    QWL::Testing::LibraryScope library;
    ColorValueEdit edit("Color");
    edit.setCurrentColor(10, false);
    // The button alone: the swatch of Blue, 11 by 11, centred vertically.
    std::shared_ptr<QWL::Widget> button = edit.getMenuButton().shared_from_this();
    edit.removeChild(button);
    QWL::BackgroundDrawingCanvas canvas;
    paintAlone(button, {40, 21}, canvas);
    const UIA::Picture& picture = canvas.getPicture();
    const auto pixel = [&](int x, int y) { return picture.pixels()[y * picture.width() + x]; };
    // An 11 pixel swatch centred in a height of 21 starts at row (21 - 11) / 2 = 5 and ends at row
    // 15, so row 10 is its middle, well away from its edges.
    EXPECT_EQ(pixel(8, 10), QHL2::Interfaces::Palettes::Default[10].fullScale);
    QWL::Testing::expectGoldenPng(picture, "color-swatch.png");
}

} // namespace
} // namespace OV
