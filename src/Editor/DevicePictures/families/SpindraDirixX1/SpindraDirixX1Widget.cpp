/*
 * Builds the X1 picture as nested bars from the outside in: a page bar takes the page menu and a
 * controller bar, which takes the effect, encoder and deck panels in that order. The effect and
 * deck panels are loops over constant tables of widget ids and control names, while the encoder
 * panel is written out row by row. addButton() and addDragger() create the assignables and file
 * them in the inherited pageSupportMap. The menu and the SHIFT switch are connected as they are
 * created, and the shift state is shown last, when the whole tree stands.
 */
#include "SpindraDirixX1/SpindraDirixX1Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/GrooveBoxPictures.h"
#include "OV/Editor/ControlNames.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <array>
#include <string>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixX1;
using GrooveBoxTree::addBar;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;

// The column bars of four controls take their length from them; the other bars their whole size.
std::shared_ptr<QWL::Bar> addColumn(QWL::Widget& parent, const char* id, const char* style) {
    auto bar = addBar(parent, id, kDown, style, Sizing::Fixed);
    // The column is still empty here; its length comes from the buttons or knobs the caller adds
    // afterwards.
    bar->setLengthFromChildren();
    return bar;
}

// One effect unit: its buttons' column and its knobs' column, in the order they stand.
struct EffectSide {
    const char* id;
    const char* buttonsId;
    const char* knobsId;
    // Decides which column is created first, and so which one stands on the left in the
    // left-to-right bar.
    bool buttonsFirst;
    // Paired with buttons by index: on side A, index 0 gives the id "ButtonFXA1" to the control
    // LeftOn. Reordering one array alone would put ids on the wrong controls.
    std::array<const char*, 4> buttonIds;
    std::array<std::string_view, 4> buttons;
    // Without an id array of their own, because the knobs share one id.
    std::array<std::string_view, 4> knobs;
};
constexpr std::array<EffectSide, 2> kEffectSides = {{
    {"PageFXA",
     "PageFXAButtons",
     "PageFXAKnobs",
     true,
     {"ButtonFXA1", "ButtonFXA2", "ButtonFXA3", "ButtonFXA4"},
     {Names::LeftOn, Names::Left1, Names::Left2, Names::Left3},
     {Names::LeftDW, Names::LeftP1, Names::LeftP2, Names::LeftP3}},
    {"PageFXB",
     "PageFXBButtons",
     "PageFXBKnobs",
     false,
     {"ButtonFXB1", "ButtonFXB2", "ButtonFXB3", "ButtonFXB4"},
     {Names::RightOn, Names::Right1, Names::Right2, Names::Right3},
     {Names::RightDW, Names::RightP1, Names::RightP2, Names::RightP3}},
}};

// The two columns of one deck's buttons, top to bottom.
struct DeckColumn {
    const char* id;
    // The index is the row, and it must match the index in buttons.
    std::array<const char*, 4> buttonIds;
    std::array<std::string_view, 4> buttons;
};
struct Deck {
    const char* id;
    // Left column first, since the deck's bar runs left to right.
    std::array<DeckColumn, 2> columns;
};
// The button ids count across the rows, not down the columns: the first column has the odd
// numbers, the second the even ones. Deck A's third row is therefore "ButtonDeckA5" for LeftCue
// beside "ButtonDeckA6" for LeftCup.
constexpr std::array<Deck, 2> kDecks = {{
    {"PageDeckA",
     {{{"PageDeckAButtons1",
        {"ButtonDeckA1", "ButtonDeckA3", "ButtonDeckA5", "ButtonDeckA7"},
        {Names::LeftIn, Names::LeftBeatBack, Names::LeftCue, Names::LeftPlay}},
       {"PageDeckAButtons2",
        {"ButtonDeckA2", "ButtonDeckA4", "ButtonDeckA6", "ButtonDeckA8"},
        {Names::LeftOut, Names::LeftBeatForward, Names::LeftCup, Names::LeftSync}}}}},
    {"PageDeckB",
     {{{"PageDeckBButtons1",
        {"ButtonDeckB1", "ButtonDeckB3", "ButtonDeckB5", "ButtonDeckB7"},
        {Names::RightIn, Names::RightBeatBack, Names::RightCue, Names::RightPlay}},
       {"PageDeckBButtons2",
        {"ButtonDeckB2", "ButtonDeckB4", "ButtonDeckB6", "ButtonDeckB8"},
        {Names::RightOut, Names::RightBeatForward, Names::RightCup, Names::RightSync}}}}},
}};

// Shared by addButton() and addDragger(), so that both kinds are laid out alike.
AssignableOptions controlOptions() {
    AssignableOptions options;
    options.direction = kDown;
    options.sizeFromChildren = true;
    return options;
}

} // namespace

SpindraDirixX1Widget::SpindraDirixX1Widget(Model& model) : ShiftPagePicture(model) {
    initBar(kDown, "Group");
    const auto page = addBar(*this, "LoopFXPage", kDown, nullptr, Sizing::Size);
    // Stored in the inherited member before connectPageMenu(), which is given no argument to find
    // the menu by.
    pageSelectionMenu = GrooveBoxTree::addMenu(*page, "PageSelectionMenu", "Basic", "LoopFXPageSelectionStyle");
    connectPageMenu();
    const auto controller = addBar(*page, "PageController", kDown, "Panel", Sizing::Size);
    // The controller bar runs top to bottom, so the order of these three calls is the order of the
    // panels on the screen.
    buildEffectPanels(*controller);
    buildEncoderPanels(*controller);
    buildDeckPanels(*controller);
    // The picture has no owner yet while it is constructed: the box is added to it through a pointer that owns
    // nothing (the parent is only held while the box is added).
    createBoxDraggersFor(std::shared_ptr<QWL::Widget>(std::shared_ptr<void>(), this));
    // Comes after the panels because the SHIFT switch and the assignables are created there.
    showShiftState();
}

void SpindraDirixX1Widget::addButton(QWL::Widget& parent, const char* id, std::string_view control) {
    const std::string name(control);
    // The control name is the map's key, so adding the same control twice would replace the first
    // entry and leave its widget out of the map.
    pageSupportMap[name] = AssignableButton::create(*this, parent, name, std::string(), id, controlOptions());
}

void SpindraDirixX1Widget::addDragger(QWL::Widget& parent, const char* id, std::string_view control) {
    const std::string name(control);
    // Goes into the same map as the buttons, so a dragger and a button must not share a control
    // name.
    pageSupportMap[name] = AssignableDragger::create(*this, parent, name, std::string(), id, controlOptions());
}

void SpindraDirixX1Widget::buildEffectPanels(QWL::Widget& page) {
    const auto effects = addBar(page, "PageFX", kAcross, "SubPanel1", Sizing::Size);
    for (const EffectSide& side : kEffectSides) {
        const auto bar = addBar(*effects, side.id, kAcross, "SubPanel2", Sizing::Size);
        // Side A's buttons stand outside its knobs on the left, side B's on the right.
        const auto addButtons = [&] {
            const auto column = addColumn(*bar, side.buttonsId, "SubPanel3");
            for (std::size_t i = 0; i < side.buttons.size(); ++i)
                addButton(*column, side.buttonIds[i], side.buttons[i]);
        };
        // Exactly one of the two checks on buttonsFirst calls the lambda, so each side gets one
        // button column, either before or after its knobs.
        if (side.buttonsFirst)
            addButtons();
        const auto knobs = addColumn(*bar, side.knobsId, "SubPanel3");
        // The knobs differ only in their control name, which is also what keeps their map entries
        // apart.
        for (const std::string_view knob : side.knobs)
            addDragger(*knobs, "LoopFXKnob", knob);
        if (!side.buttonsFirst)
            addButtons();
    }
}

void SpindraDirixX1Widget::buildEncoderPanels(QWL::Widget& page) {
    const auto encoders = addBar(page, "PageEncoder", kDown, "SubPanel1", Sizing::Size);
    const auto upper = addBar(*encoders, "PageEncoderUpper", kAcross, "SubPanel2", Sizing::Size);
    addDragger(*upper, "LoopFXDial", Names::LeftBrowse);
    // The switch sits between the two browse dials because it is added between them. It is a plain
    // switcher, not an assignable, and is not filed in pageSupportMap. The member is set before
    // connectShiftSwitch(), which gets no argument.
    shiftButton = std::make_shared<QWL::Switcher>();
    upper->addChild(shiftButton, "ShiftButton");
    shiftButton->initSwitcher("Shift", 0, 2, "LoopFXButton");
    shiftButton->setEnabled(true);
    connectShiftSwitch();
    addDragger(*upper, "LoopFXDial", Names::RightBrowse);

    const auto middle = addBar(*encoders, "PageEncoderMiddle", kAcross, "SubPanel2", Sizing::Size);
    // Left to right in the order added: the "BtnA" ids go with the Left controls, the "BtnB" ids
    // with the Right ones.
    addButton(*middle, "BtnALeft", Names::LeftFX1);
    addButton(*middle, "BtnARight", Names::LeftFX2);
    addButton(*middle, "BtnBLeft", Names::RightFX1);
    addButton(*middle, "BtnBRight", Names::RightFX2);

    const auto lower = addBar(*encoders, "PageEncoderLower", kAcross, "SubPanel2", Sizing::Size);
    addDragger(*lower, "LoopFXDial", Names::LeftSize);
    // Only a caption between the two size dials; it has no control name and no map entry.
    auto caption = std::make_shared<QWL::Label>();
    lower->addChild(caption, "HotcueLabel");
    caption->initLabel("Hotcue", nullptr);
    addDragger(*lower, "LoopFXDial", Names::RightSize);
}

void SpindraDirixX1Widget::buildDeckPanels(QWL::Widget& page) {
    const auto decks = addBar(page, "PageDeck", kAcross, "SubPanel", Sizing::Size);
    for (const Deck& deck : kDecks) {
        const auto bar = addBar(*decks, deck.id, kAcross, "SubPanel", Sizing::Size);
        for (const DeckColumn& column : deck.columns) {
            const auto buttons = addColumn(*bar, column.id, "SubPanel");
            // In deck B's second column, i = 3 gives the id "ButtonDeckB8" to RightSync.
            for (std::size_t i = 0; i < column.buttons.size(); ++i)
                addButton(*buttons, column.buttonIds[i], column.buttons[i]);
        }
    }
}

} // namespace OV
