/*
 * Builds the MK2 picture in two halves and switches it when pad pages go on or off. Nearly all
 * controls pass through addControl, which makes an assignable button and gives its face a style,
 * so encoders, dial and pads differ from buttons by style name alone. The build steps store the
 * stacks, menus and group bars in inherited members; build then sets their first state from the
 * model, and setPageWidgetVisible changes it later.
 */
#include "BrakkaMK2Widget.h"

#include "BrakkaMK1/BrakkaWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Stack.h"

#include <array>
#include <string>
#include <string_view>

namespace OV {

namespace {

namespace Names = ControlNames::BrakkaMK2;

using GrooveBoxTree::addBar;
using GrooveBoxTree::addLabel;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::addPlainButton;
using GrooveBoxTree::addStack;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr std::int32_t kUp = QWL::kDirectionBottomToTop;
constexpr const char* kSubPanel = "SubPanel";
constexpr const char* kPanel = "Panel";
constexpr std::uint32_t kKnobPages = 0;
constexpr std::uint32_t kPadPages = 1;
// Shared by the assignable and the plain group buttons, so the faces keep their style when the
// stack swaps one set for the other.
constexpr const char* kGroupFace = "BRK2_button_group";

// Used both to build the group rows and to tell showPageSetState which controls are group buttons,
// so the names must match in both places.
constexpr std::array<std::string_view, GrooveBoxPageSupport::kGroupCount> kGroups = {
    Names::GroupA, Names::GroupB, Names::GroupC, Names::GroupD,
    Names::GroupE, Names::GroupF, Names::GroupG, Names::GroupH};
// The order gives the captions: the entry at index 0 is labelled "1", the one at index 7 "8". The
// encoders below follow the same rule.
constexpr std::array<std::string_view, 8> kScreenButtons = {Names::Button1, Names::Button2, Names::Button3,
                                                            Names::Button4, Names::Button5, Names::Button6,
                                                            Names::Button7, Names::Button8};
constexpr std::array<std::string_view, 8> kEncoders = {Names::Knob1, Names::Knob2, Names::Knob3, Names::Knob4,
                                                       Names::Knob5, Names::Knob6, Names::Knob7, Names::Knob8};

} // namespace

// The picture is built after make_shared returns, when a shared pointer already holds it; inside
// the constructor none would.
std::shared_ptr<BrakkaMK2Widget> BrakkaMK2Widget::create(Model& model) {
    auto picture = std::make_shared<BrakkaMK2Widget>(model);
    picture->build();
    return picture;
}

// The page support keeps to the widget part of this same object, which is constructed first
// because it is declared first among the bases.
BrakkaMK2Widget::BrakkaMK2Widget(Model& model) : GrooveBoxPageSupport(static_cast<ControllerWidget&>(*this), model) {
    initBar(kDown, "Group");
}

// Lets go of the page widgets while the bases are still whole, before their own destructors start.
BrakkaMK2Widget::~BrakkaMK2Widget() {
    releasePageWidgets();
}

void BrakkaMK2Widget::build() {
    buildNorthPanel();
    buildSouthPanel();
    // Has to wait for both halves: the group button stack comes from buildGroupButtons, the menu
    // stack and frame from buildPads. Neither of those steps picks the shown child itself.
    showPadPageState(model->isPageSetEnabled(kPadPages));
    createBoxDraggers();
}

// Makes the control in the given parent and hands it back, so that callers can store it in the
// page map or register its widget. Callers that pass no direction get the default from the
// declaration.
std::shared_ptr<IAssignable> BrakkaMK2Widget::addControl(QWL::Widget& parent, const char* id, std::string_view control,
                                                         const std::string& caption, const char* faceStyle,
                                                         std::int32_t direction) {
    std::shared_ptr<IAssignable> made = AssignableButton::create(*this, parent, std::string(control), caption, id,
                                                                 GrooveBoxTree::assignableOptions(direction));
    // The face is a child of the finished control, so it can be styled only after create. The cast
    // relies on create having made an assignable widget.
    BrakkaWidget::setSubPanelStyle(static_cast<AssignableWidgetBase&>(*made->getWidget()), faceStyle);
    return made;
}

void BrakkaMK2Widget::buildNorthPanel() {
    const auto north = addBar(*this, "PanelNorth", kAcross, kSubPanel, Sizing::Size);
    const auto west = addBar(*north, "PanelNorthWest", kDown, kSubPanel, Sizing::Size);
    struct Row {
        const char* id;
        std::string_view firstControl, firstCaption, secondControl, secondCaption;
        const char* faceStyle;
    };
    // Each row sets one face style for both of its buttons; the first is slim, the others are not.
    // The ids go from "1stRow" to "3rdRow", since this panel has no second row.
    const Row rows[] = {
        {"1stRow", Names::Control, "Control", Names::Step, "Step", "BRK2_button_slim"},
        {"3rdRow", Names::Browse, "Browse", Names::Sampling, "Sampling", "BRK2_button"},
        {"4thRow", Names::All, "All", Names::AutoWrite, "Auto Write", "BRK2_button"},
    };
    for (const Row& row : rows) {
        const auto bar = addBar(*west, row.id, kAcross, kSubPanel, Sizing::Size);
        addControl(*bar, "Button1", row.firstControl, std::string(row.firstCaption), row.faceStyle);
        addControl(*bar, "Button2", row.secondControl, std::string(row.secondCaption), row.faceStyle);
    }
    buildScreenArea(*north);
}

void BrakkaMK2Widget::buildScreenArea(QWL::Widget& parent) {
    const auto main = addBar(parent, "PanelMain", kDown, nullptr, Sizing::Size);
    pageMenu = addMenu(*main, "PageSelectionMenu", "Page1", "GBXPageSelectionStyle");
    // A weak capture, because the handler is stored in the menu's own signal and a shared pointer
    // there would keep the menu from ever being freed.
    pageMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(pageMenu)] { fillPageSetMenu(*this, kKnobPages, menu); });
    const auto center = addBar(*main, "PanelCenter", kDown, kPanel, Sizing::Fixed);
    const auto buttons = addBar(*center, "ScreenButtons", kAcross, kPanel, Sizing::Size);
    // The eight buttons share the child id "Button", so it is the control name, also the map key,
    // that tells them apart.
    for (size_t index = 0; index < kScreenButtons.size(); ++index)
        pageSet0Widgets[std::string(kScreenButtons[index])] =
            addControl(*buttons, "Button", kScreenButtons[index], std::to_string(index + 1), "BRK2_button_screen");
    const auto screens = addBar(*center, "ScreenDisplays", kAcross, "Group", Sizing::Fixed);
    // A label is no assignable and has no face child, so its style is set directly.
    addLabel(*screens, "LeftDisplay", std::string())->setStyleName("BRK2_display");
    addLabel(*screens, "RightDisplay", std::string())->setStyleName("BRK2_display");
    const auto encoders = addBar(*center, "ScreenEncoders", kAcross, kPanel, Sizing::Size);
    // The encoders are buttons here, not draggers, and therefore show their number as an ordinary
    // caption.
    for (size_t index = 0; index < kEncoders.size(); ++index)
        pageSet0Widgets[std::string(kEncoders[index])] =
            addControl(*encoders, "Button", kEncoders[index], std::to_string(index + 1), "BRK2_encoder_screen");
}

// The order of the calls is the order from left to right: the west column, the pad-mode buttons,
// then the pads. Within the west column the three sections stack downwards.
void BrakkaMK2Widget::buildSouthPanel() {
    const auto south = addBar(*this, "PanelSouth", kAcross, kSubPanel, Sizing::Size);
    const auto west = addBar(*south, "PanelSouthWest", kDown, kSubPanel, Sizing::Size);
    buildMasterSection(*west);
    buildGroupButtons(*west);
    buildTransportPanel(*west);
    buildPadModeButtons(*south);
    buildPads(*south);
}

void BrakkaMK2Widget::buildMasterSection(QWL::Widget& parent) {
    addLabel(parent, "MasterHeading", "MASTER");
    const auto master = addBar(parent, "MasterControls", kDown, kSubPanel, Sizing::Size);
    // The upper row is made of three columns: volume above swing, the dial, and note repeat. The
    // ids "Dial" and "ButtonNoteRepeat" set the last two apart from the children called just
    // "Button".
    const auto upper = addBar(*master, "MasterControlsRow1", kAcross, kSubPanel, Sizing::Size);
    const auto levels = addBar(*upper, "MasterControlsColumn1", kDown, kSubPanel, Sizing::Size);
    addControl(*levels, "Button", Names::Volume, "Volume", "BRK2_button_slim");
    addControl(*levels, "Button", Names::Swing, "Swing", "BRK2_button_slim");
    const auto dial = addBar(*upper, "MasterControlsColumn2", kDown, kSubPanel, Sizing::Size);
    addControl(*dial, "Dial", Names::Dial, "Dial", "BRK2_dial");
    const auto repeat = addBar(*upper, "MasterControlsColumn3", kDown, kSubPanel, Sizing::Size);
    addControl(*repeat, "ButtonNoteRepeat", Names::NoteRep, "Note\nRepeat", "BRK2_button");
    const auto lower = addBar(*master, "MasterControlsRow2", kAcross, kSubPanel, Sizing::Size);
    addControl(*lower, "Button", Names::Tempo, "Tempo", "BRK2_button_slim");
    // The two arrow controls have no caption; only the face style shows which is which.
    addControl(*lower, "Button", Names::MasterL, "", "BRK2_button_left");
    addControl(*lower, "Button", Names::MasterR, "", "BRK2_button_right");
    addControl(*lower, "Button", Names::Enter, "Enter", "BRK2_button_slim");
}

void BrakkaMK2Widget::buildGroupButtons(QWL::Widget& parent) {
    addLabel(parent, "GroupHeading", "GROUPS");
    // Stack and bars come first because buildGroupButtonRows takes no parent and depends on these
    // members. Which bar is shown stays open until build calls showPadPageState.
    groupButtonStack = addStack(parent, "GroupButtonStack");
    assignableGroupBar = addBar(*groupButtonStack, "AssignableGroupButtons", kDown, nullptr, Sizing::Fixed);
    groupSelectionBar = addBar(*groupButtonStack, "NotAssignableGroupButtons", kDown, nullptr, Sizing::Fixed);
    // The label lies under the face: the assignable group buttons run bottom to top.
    buildGroupButtonRows(
        "GroupButtonsAD", "GroupButtonsEH", kGroups,
        [this](QWL::Widget& row, const std::string& control, const std::string& caption, const std::string&) {
            // The child id offered by the helper is ignored, as the buttons here are all called
            // "Button".
            return addControl(row, "Button", control, caption, kGroupFace, kUp);
        },
        [](QWL::Widget& row, const std::string& letter) { return addPlainButton(row, "Button", letter, kGroupFace); });
}

void BrakkaMK2Widget::buildTransportPanel(QWL::Widget& parent) {
    addLabel(parent, "TransportHeading", "TRANSPORT");
    if (transportPanel == nullptr) {
        transportPanel = addBar(parent, "TransportPanel", kDown, kSubPanel, Sizing::Fixed);
        transportPanel->setProperty(WidgetPropertyNames::forController, kControllerCode);
        transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    }
    struct Transport {
        std::string_view control, caption;
        const char* faceStyle;
        // Decides whether the control is registered as a transport widget. Grid lies in the same
        // panel but has false, so it is built like the others and left out of the registration.
        bool transport;
    };
    // The position counts every control in the list, registered or not: Restart is "Button1" and
    // Grid still becomes "Button4". The row is returned for the caller to extend.
    const auto addRow = [&](const char* id, std::initializer_list<Transport> controls) {
        const auto row = addBar(*transportPanel, id, kAcross, kSubPanel, Sizing::Size);
        int position = 0;
        for (const Transport& t : controls) {
            const std::string childId = "Button" + std::to_string(++position);
            const auto made = addControl(*row, childId.c_str(), t.control, std::string(t.caption), t.faceStyle);
            if (t.transport)
                addTransportWidget(made->getWidget(), false);
        }
        return row;
    };
    addRow("TransportButtons1stRow", {{Names::Restart, "RESTART", "BRK2_button_mid", true},
                                      {Names::StepL, "", "BRK2_button_left", true},
                                      {Names::StepR, "", "BRK2_button_right", true},
                                      {Names::Grid, "GRID", "BRK2_button_mid", false}});
    const auto second = addRow("TransportButtons2ndRow", {{Names::Play, "PLAY", "BRK2_button_mid", true},
                                                          {Names::Rec, "REC", "BRK2_button_mid", true},
                                                          {Names::Erase, "ERASE", "BRK2_button_mid", true}});
    // Stands outside the numbering and the list, since it has no control name: a plain button that
    // is neither assignable nor registered as a transport widget.
    addPlainButton(*second, "ButtonShift", std::string());
}

void BrakkaMK2Widget::buildPadModeButtons(QWL::Widget& parent) {
    const auto center = addBar(parent, "PanelSouthCenter", kDown, kSubPanel, Sizing::Size);
    addLabel(*center, "PadsHeading", "PADS");
    const auto spacer = addBar(*center, "PadsSpacerBar", kAcross, kSubPanel, Sizing::Breadth);
    const auto buttons = addBar(*spacer, "PadsButtonBar", kDown, kSubPanel, Sizing::Size);
    struct PadMode {
        const char* id;
        std::string_view control, caption;
    };
    // The child id and the control are chosen separately: "16LvlButton" carries Names::PadMode.
    // The table order is the order down the column.
    const PadMode modes[] = {
        {"SceneButton", Names::Scene, "SCENE"},
        {"PatternButton", Names::Pattern, "PATTERN"},
        {"16LvlButton", Names::PadMode, "PAD MODE"},
        {"NavButton", Names::Navigate, "NAVIGATE"},
        {"DuplicateButton", Names::Duplicate, "DUPLICATE"},
        {"SelectButton", Names::Select, "SELECT"},
        {"SoloButton", Names::Solo, "SOLO"},
        {"MuteButton", Names::Mute, "MUTE"},
    };
    for (const PadMode& mode : modes)
        addControl(*buttons, mode.id, mode.control, std::string(mode.caption), "BRK2_button_slim");
    const auto rest = addLabel(*spacer, "PadsSpacerLabel", std::string());
    // Gives the spare width of the bar to the empty label, so the button column beside it is not
    // the one to stretch.
    spacer->setFlexChild(rest.get());
}

void BrakkaMK2Widget::buildPads(QWL::Widget& parent) {
    groupPanel = addBar(parent, "LowerRightGroupPanel", kDown, kSubPanel, Sizing::Size);
    groupMenuStack = addStack(*groupPanel, "GroupSelectionMenuStack");
    // No pointer is kept, because the bar lives on as a child of the stack. It fills the menu's
    // place while the pad pages are off.
    addBar(*groupMenuStack, "EmptyGroupSelectionMenuHeader", kAcross, nullptr, Sizing::Fixed);
    groupMenu = addMenu(*groupMenuStack, "GroupSelectionMenu", "Group1", "BRK2GroupSelectionStyle");
    groupMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(groupMenu)] { fillPageSetMenu(*this, kPadPages, menu); });

    const auto pads = addBar(*groupPanel, "LowerRightPanel", kDown, kSubPanel, Sizing::Size);
    // Takes the child ids from buildPadRows as they come. The captured this is used only while the
    // rows are being built.
    buildPadRows(*pads, [this](QWL::Widget& row, const std::string& control, const std::string& caption,
                               const std::string& childId) {
        return addControl(row, childId.c_str(), control, caption, "BRK2_button_pad");
    });
}

// Needs the members that build fills, so it is valid only on a built picture. The group names let
// the helper drop those buttons from the selection once the pad pages show.
void BrakkaMK2Widget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    showPageSetState(pageSet, visible, kGroups);
}

} // namespace OV
