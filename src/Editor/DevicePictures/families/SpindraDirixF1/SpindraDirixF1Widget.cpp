/*
 * Builds the tree of bars and controls that makes up the picture. The constructor creates the main
 * panel, has the two build functions fill it from top to bottom, and then adds the box draggers
 * and shows the shift state. Assignable controls go through addControl, which styles them and
 * stores them by control name in pageSupportMap. The page menu and the SHIFT switch are created
 * separately and connected by their own calls.
 */
#include "SpindraDirixF1/SpindraDirixF1Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/GrooveBoxPictures.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Switcher.h"

#include <array>
#include <string_view>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixF1;
using GrooveBoxTree::addBar;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr std::int32_t kUpward = QWL::kDirectionBottomToTop;
constexpr const char* kSubPanel = "SubPanel";

// The outer index is the pad row from the top, the inner one the column from the left. The doubled
// braces are needed because std::array wraps a plain array.
constexpr std::array<std::array<std::string_view, 4>, 4> kPadRows = {{
    {Names::PadA1, Names::PadA2, Names::PadA3, Names::PadA4},
    {Names::PadB1, Names::PadB2, Names::PadB3, Names::PadB4},
    {Names::PadC1, Names::PadC2, Names::PadC3, Names::PadC4},
    {Names::PadD1, Names::PadD2, Names::PadD3, Names::PadD4},
}};

// The picture's panels are all made here, so they share one style name and one sizing mode.
std::shared_ptr<QWL::Bar> addPanel(QWL::Widget& parent, const char* id, std::int32_t direction) {
    return addBar(parent, id, direction, kSubPanel, Sizing::Size);
}

} // namespace

SpindraDirixF1Widget::SpindraDirixF1Widget(Model& model) : ShiftPagePicture(model) {
    initBar(kDown, "Group");
    // Must exist before the build functions run, since both dereference it. The order in which
    // they add panels is the order from top to bottom.
    mainPanel = addPanel(*this, "MainPanel", kDown);
    buildUpperPanels();
    buildLowerPanels();
    // The picture has no owner yet while it is constructed: the box is added to it through a pointer that owns
    // nothing (the parent is only held while the box is added).
    createBoxDraggersFor(std::shared_ptr<QWL::Widget>(std::shared_ptr<void>(), this));
    // Has to follow buildUpperPanels, which creates the SHIFT switch.
    showShiftState();
}

// Creates the button with default styling, then replaces the style names of its bar and of its
// face. The control name is the key in pageSupportMap, so a second control with the same name
// would replace the first entry.
void SpindraDirixF1Widget::addControl(QWL::Widget& parent, const std::string& id, std::string_view control,
                                      const char* faceStyle, const char* barStyle) {
    const std::string name(control);
    std::shared_ptr<IAssignable> made =
        AssignableButton::create(*this, parent, name, std::string(), id, GrooveBoxTree::assignableOptions(kUpward));
    // The cast is unchecked: it relies on the widget of an AssignableButton being an
    // AssignableWidgetBase.
    auto& bar = static_cast<AssignableWidgetBase&>(*made->getWidget());
    bar.setStyleName(barStyle);
    // Static, so the id is interned once and reused for all controls. The face is the child with
    // this id; if no child has it, the face style is not applied.
    static const GP::InternedString face = GP::InternedString::fromString("Button");
    for (const auto& child : bar.getChildren())
        if (child->getId() == face)
            child->setStyleName(faceStyle);
    // Comes last because it empties made, through which the widget was reached above.
    pageSupportMap[name] = std::move(made);
}

void SpindraDirixF1Widget::buildUpperPanels() {
    const auto menuPanel = addPanel(*mainPanel, "MenuPanel", kAcross);
    pageSelectionMenu = GrooveBoxTree::addMenu(*menuPanel, "PageSelectionMenu", "Page1", "GBXPageSelectionStyle");
    // Takes no argument and so depends on pageSelectionMenu having been assigned just before.
    connectPageMenu();

    const auto knobs = addPanel(*mainPanel, "KnobPanel", kAcross);
    const std::array<std::string_view, 4> filters = {Names::Filter1, Names::Filter2, Names::Filter3, Names::Filter4};
    // Ids count from 1 while the index counts from 0, so index 0 puts Filter1 under "Knob1".
    for (std::size_t index = 0; index < filters.size(); ++index)
        addControl(*knobs, "Knob" + std::to_string(index + 1), filters[index], "F1_knob", "F1_bar_knob");
    const auto faders = addPanel(*mainPanel, "FaderPanel", kAcross);
    const std::array<std::string_view, 4> volumes = {Names::Volume1, Names::Volume2, Names::Volume3, Names::Volume4};
    for (std::size_t index = 0; index < volumes.size(); ++index)
        addControl(*faders, "Fader" + std::to_string(index + 1), volumes[index], "F1_fader", "F1_bar_fader");

    // This row is split into two nested bars: the three small buttons on the left, the display and
    // the dial on the right.
    const auto firstButtons = addPanel(*mainPanel, "Button1Panel", kAcross);
    const auto left = addPanel(*firstButtons, "Button1LeftPanel", kAcross);
    addControl(*left, "Button1", Names::Sync, "F1_btn_small", "F1_bar_btn_small");
    addControl(*left, "Button2", Names::Quant, "F1_btn_small", "F1_bar_btn_small");
    addControl(*left, "Button3", Names::Capture, "F1_btn_small", "F1_bar_btn_small");
    const auto right = addPanel(*firstButtons, "Button1RightPanel", kAcross);
    addControl(*right, "Display", Names::SevenSegment, "F1_display", "F1_bar_display");
    addControl(*right, "Dial", Names::DialTurn, "F1_dial", "F1_bar_dial");

    const auto secondButtons = addPanel(*mainPanel, "Button2Panel", kAcross);
    // Made directly instead of through addControl, so SHIFT gets no entry in pageSupportMap here.
    shiftButton = std::make_shared<QWL::Switcher>();
    secondButtons->addChild(shiftButton, "ShiftButton");
    shiftButton->initSwitcher(std::string(), 0, 2, "F1_switch");
    shiftButton->setEnabled(true);
    connectShiftSwitch();
    // Ids start at "Button2" because the SHIFT switch takes the first place in this row.
    addControl(*secondButtons, "Button2", Names::Reverse, "F1_btn_small", "F1_bar_btn_small");
    addControl(*secondButtons, "Button3", Names::Type, "F1_btn_small", "F1_bar_btn_small");
    addControl(*secondButtons, "Button4", Names::Size, "F1_btn_small", "F1_bar_btn_small");
    addControl(*secondButtons, "Button5", Names::Browse, "F1_btn_small", "F1_bar_btn_small");
}

void SpindraDirixF1Widget::buildLowerPanels() {
    const auto pads = addPanel(*mainPanel, "PadPanel", kDown);
    const std::array<const char*, 4> rowIds = {"PadRow1Panel", "PadRow2Panel", "PadRow3Panel", "PadRow4Panel"};
    // The row index selects both the id and the names, so rowIds needs one entry per row of
    // kPadRows. Row 1, column 2 puts PadB3 under "Pad3" in "PadRow2Panel".
    for (std::size_t row = 0; row < kPadRows.size(); ++row) {
        const auto bar = addPanel(*pads, rowIds[row], kAcross);
        for (std::size_t column = 0; column < kPadRows[row].size(); ++column)
            addControl(*bar, "Pad" + std::to_string(column + 1), kPadRows[row][column], "F1_pad", "F1_bar_pad");
    }
    const auto mutes = addPanel(*mainPanel, "Button3Panel", kAcross);
    const std::array<std::string_view, 4> muteNames = {Names::Mute1, Names::Mute2, Names::Mute3, Names::Mute4};
    // Index 0 gives Mute1 the id "Button1", which Sync also has in its own panel.
    for (std::size_t index = 0; index < muteNames.size(); ++index)
        addControl(*mutes, "Button" + std::to_string(index + 1), muteNames[index], "F1_btn", "F1_bar_btn");
}

} // namespace OV
