#include "SpindraDirixZ2/SpindraDirixZ2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/GrooveBoxPictures.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/QWL/TextEdit.h"

#include <algorithm>
#include <array>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixZ2;
using GrooveBoxTree::addBar;
using GrooveBoxTree::Sizing;
using StyleSet = SpindraDirixZ2Widget::StyleSet;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr const char* kSubPanel = "SubPanel";
constexpr std::uint32_t kPageSet = 0;
constexpr std::uint32_t kOnlySection = 0;

constexpr StyleSet kKnob = {"Z2_bar_knob", "Z2_knob", "Z2_label_knob", nullptr, nullptr};
constexpr StyleSet kBigKnob = {"Z2_bar_knob", "Z2_knob", "Z2_label_knob_big", nullptr, nullptr};
constexpr StyleSet kDial = {"Z2_bar_dial", "Z2_dial", "Z2_label_knob_big", nullptr, nullptr};
constexpr StyleSet kSmallLeft = {"Z2_bar_btn_small", "Z2_btn_small_left", "Z2_label_down_left", "Z2_textbutton_down",
                                 "Z2_textedit_down"};
constexpr StyleSet kSmallRight = {"Z2_bar_btn_small", "Z2_btn_small_right", "Z2_label_up_right", "Z2_textbutton_up",
                                  "Z2_textedit_up"};
constexpr StyleSet kSmallMiddle = {"Z2_bar_btn_small", "Z2_btn_small", "Z2_label_up_mid", "Z2_textbutton_up",
                                   "Z2_textedit_up"};
constexpr StyleSet kFader = {"Z2_bar_fader", nullptr, "Z2_label_Fader", "Z2_textbutton_fader", "Z2_textedit_fader"};
constexpr StyleSet kCrossfader = {"Z2_bar_xfader", nullptr, "Z2_label_Xfader", nullptr, nullptr};
constexpr StyleSet kSelect = {"Z2_bar_btn", nullptr, "Z2_label_OnButton", nullptr, nullptr};
constexpr StyleSet kPad = {"Z2_bar_btn_big", nullptr, nullptr, nullptr, nullptr};
constexpr StyleSet kMacro = {"Z2_bar_btn", nullptr, nullptr, nullptr, nullptr};

// A focus button of the effect and deck section: its id and its control.
struct Focus {
    const char* id;
    std::string_view control;
};

// One side's effect and deck section: the left one's (AC) or the right one's (BD).
struct FXSide {
    const char* panel;
    std::string_view dw, fx, select;
    const char* deckId;
    std::string_view deck, loop;
    const char* focusBar;
    Focus first, second;
    std::array<std::string_view, 4> pads;
    std::string_view macro;
};

// On the right the first focus button (id "ButtonD") stands for "FocusB" and the second ("ButtonB") for "FocusD".
constexpr FXSide kFXLeft = {.panel = "FXPanelLeft",
                            .dw = Names::DwAC,
                            .fx = Names::FxAC,
                            .select = Names::SelectAC,
                            .deckId = "KnobDeckC",
                            .deck = Names::DeckC,
                            .loop = Names::LoopAC,
                            .focusBar = "ButtonsAC",
                            .first = {"ButtonC", Names::FocusC},
                            .second = {"ButtonA", Names::FocusA},
                            .pads = {Names::Pad1AC, Names::Pad2AC, Names::Pad3AC, Names::Pad4AC},
                            .macro = Names::MacroAC};
constexpr FXSide kFXRight = {.panel = "FXPanelRight",
                             .dw = Names::DwBD,
                             .fx = Names::FxBD,
                             .select = Names::SelectBD,
                             .deckId = "KnobDeckD",
                             .deck = Names::DeckD,
                             .loop = Names::LoopBD,
                             .focusBar = "ButtonsBD",
                             .first = {"ButtonD", Names::FocusB},
                             .second = {"ButtonB", Names::FocusD},
                             .pads = {Names::Pad1BD, Names::Pad2BD, Names::Pad3BD, Names::Pad4BD},
                             .macro = Names::MacroBD};

// One side's channel strip: the knobs top to bottom, the effect buttons and the fader.
struct EqSide {
    const char* panel;
    std::array<std::string_view, 4> knobs;
    std::string_view filter, fx1, fx2, fader;
};

constexpr EqSide kEqLeft = {.panel = "EqPanelLeft",
                            .knobs = {Names::GainAC, Names::HiAC, Names::MidAC, Names::LowAC},
                            .filter = Names::FilterAC,
                            .fx1 = Names::FX1AC,
                            .fx2 = Names::FX2AC,
                            .fader = Names::FaderAC};
constexpr EqSide kEqRight = {.panel = "EqPanelRight",
                             .knobs = {Names::GainBD, Names::HiBD, Names::MidBD, Names::LowBD},
                             .filter = Names::FilterBD,
                             .fx1 = Names::FX1BD,
                             .fx2 = Names::FX2BD,
                             .fader = Names::FaderBD};

void setStyle(QWL::Widget& widget, const char* style) {
    if (style != nullptr)
        widget.setStyleName(style);
}

} // namespace

SpindraDirixZ2Widget::SpindraDirixZ2Widget(Model& model) : m_model(model) {
    initBar(kDown, "Group");
    mainPanel = addPanel(*this, "MainPanel", kDown);
    const auto menuPanel = addPanel(*mainPanel, "MenuPanel", kDown);
    pageSelectionMenu = GrooveBoxTree::addMenu(*menuPanel, "PageSelectionMenu", "Page1", "GBXPageSelectionStyle");
    pageSelectionMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(pageSelectionMenu)] { fillPageSetMenu(*this, kPageSet, menu); });
    setPageWidget(pageSelectionMenu, kPageSet, kOnlySection, true);
    itemPanel = addPanel(*menuPanel, "ItemPanel", kAcross);
    createFXPanel(true);
    createEqPanel(true);
    createMiddlePanel();
    createEqPanel(false);
    createFXPanel(false);
    // The picture has no owner yet while it is constructed: the box is added to it through a pointer that owns
    // nothing (the parent is only held while the box is added).
    createBoxDraggersFor(std::shared_ptr<QWL::Widget>(std::shared_ptr<void>(), this));
}

SpindraDirixZ2Widget::~SpindraDirixZ2Widget() {
    selectableButtons.clear();
    itemPanel.reset();
    mainPanel.reset();
    pageSelectionMenu.reset();
    labelMap.clear();
}

std::shared_ptr<QWL::Bar> SpindraDirixZ2Widget::addPanel(QWL::Widget& parent, const char* id, std::int32_t direction) {
    return addBar(parent, id, direction, kSubPanel, Sizing::Size);
}

std::shared_ptr<AssignableWidgetBase> SpindraDirixZ2Widget::addControl(QWL::Widget& parent, const char* id,
                                                                       std::string_view control, Kind kind,
                                                                       const StyleSet& styles, std::int32_t direction) {
    const std::string name(control);
    const std::shared_ptr<IAssignable> made =
        kind == Kind::Button ? AssignableButton::create(*this, parent, name, std::string(), id,
                                                        GrooveBoxTree::assignableOptions(direction))
                             : AssignableWidgetBase::create(*this, parent.shared_from_this(), name, id,
                                                            GrooveBoxTree::assignableOptions(direction));
    auto widget = std::static_pointer_cast<AssignableWidgetBase>(made->getWidget());
    const std::shared_ptr<QWL::SelectableTextEdit> label = widget->getLabelEditor();
    setStyle(*label, styles.label);
    if (kind == Kind::Button)
        setStyle(*std::static_pointer_cast<AssignableButton>(widget)->inner, styles.button);
    setStyle(*widget, styles.widget);
    setStyle(label->getButton(), styles.textButton);
    setStyle(label->getTextEdit(), styles.textEdit);
    labelMap[name] = widget;
    return widget;
}

void SpindraDirixZ2Widget::addSelectableButton(std::shared_ptr<AssignableWidgetBase> button) {
    selectableButtons.push_back(std::move(button));
}

void SpindraDirixZ2Widget::createFXPanel(bool left) {
    const FXSide& side = left ? kFXLeft : kFXRight;
    const auto panel = addPanel(*itemPanel, side.panel, kDown);
    addControl(*panel, "KnobDW", side.dw, Kind::Button, kKnob);
    addControl(*panel, "KnobFX", side.fx, Kind::Button, kKnob);
    addControl(*panel, "ButtonSelect", side.select, Kind::Plain, kSelect);
    addControl(*panel, side.deckId, side.deck, Kind::Button, kKnob);
    addControl(*panel, "Dial", side.loop, Kind::Button, kDial);
    const auto focus = addPanel(*panel, side.focusBar, kDown);
    addSelectableButton(addControl(*focus, side.first.id, side.first.control, Kind::Button, kSmallLeft, kDown));
    addSelectableButton(addControl(*focus, side.second.id, side.second.control, Kind::Button, kSmallRight));
    constexpr const char* kPadIds[] = {"Button1", "Button2", "Button3", "Button4"};
    for (std::size_t pad = 0; pad < side.pads.size(); ++pad)
        addControl(*panel, kPadIds[pad], side.pads[pad], Kind::Plain, kPad);
    addControl(*panel, "ButtonMacro", side.macro, Kind::Plain, kMacro);
}

void SpindraDirixZ2Widget::createEqPanel(bool left) {
    const EqSide& side = left ? kEqLeft : kEqRight;
    const auto panel = addPanel(*itemPanel, side.panel, kDown);
    constexpr const char* kKnobIds[] = {"KnobGain", "KnobHi", "KnobMid", "KnobLow"};
    for (std::size_t knob = 0; knob < side.knobs.size(); ++knob)
        addControl(*panel, kKnobIds[knob], side.knobs[knob], Kind::Button, kKnob);
    addControl(*panel, "KnobFilter", side.filter, Kind::Button, kBigKnob);
    const auto effects = addPanel(*panel, "ButtonsFX", kDown);
    addSelectableButton(addControl(*effects, "ButtonFX1", side.fx1, Kind::Button, kSmallLeft, kDown));
    addSelectableButton(addControl(*effects, "ButtonFX2", side.fx2, Kind::Button, kSmallRight));
    addControl(*panel, "Fader", side.fader, Kind::Plain, kFader);
}

void SpindraDirixZ2Widget::createMiddlePanel() {
    const auto panel = addPanel(*itemPanel, "MiddlePanel", kDown);
    const auto top = addPanel(*panel, "ButtonsTop", kAcross);
    addControl(*top, "ButtonSnap", Names::Snap, Kind::Button, kSmallMiddle);
    addControl(*top, "ButtonQuantize", Names::Quantize, Kind::Button, kSmallMiddle);
    addControl(*panel, "Dial", Names::Browse, Kind::Button, kDial);
    const auto load = addPanel(*panel, "ButtonsLoad", kAcross);
    addControl(*load, "ButtonLoadA", Names::LoadA, Kind::Button, kSmallMiddle);
    addControl(*load, "ButtonLoadB", Names::LoadB, Kind::Button, kSmallMiddle);
    const auto rel = addPanel(*panel, "ButtonsRel", kAcross);
    addControl(*rel, "ButtonRelA", Names::RelA, Kind::Button, kSmallMiddle);
    addControl(*rel, "ButtonRelB", Names::RelB, Kind::Button, kSmallMiddle);
    const auto sync = addPanel(*panel, "ButtonsSync", kAcross);
    addControl(*sync, "ButtonSyncA", Names::SyncA, Kind::Button, kSmallMiddle);
    addControl(*sync, "ButtonSyncB", Names::SyncB, Kind::Button, kSmallMiddle);
    addControl(*panel, "XFader", Names::XFader, Kind::Plain, kCrossfader);
}

bool SpindraDirixZ2Widget::framesSelection(const std::string& controlName) const {
    return std::none_of(selectableButtons.begin(), selectableButtons.end(),
                        [&](const auto& button) { return button->getControlName() == controlName; });
}

void SpindraDirixZ2Widget::markSelected(const std::string& controlName) {
    for (const auto& button : selectableButtons)
        if (button->getControlName() == controlName)
            button->setSelected(true);
}

void SpindraDirixZ2Widget::clearSelectedMarks() {
    for (const auto& button : selectableButtons)
        button->setSelected(false);
}

void SpindraDirixZ2Widget::updateLabels(std::int32_t /*group*/) {
    for (const auto& [name, widget] : labelMap)
        widget->setLabelText(getAssignmentLabel(name));
}

} // namespace OV
