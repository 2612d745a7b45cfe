/*
 * Builds the MK1 picture as a tree of bars, stacks, labels and controls, and later switches parts
 * of that tree when pad pages go on or off. create makes the shared pointer and then calls build,
 * which fills the upper panel, then the lower one, and ends with the selection boxes. On the way
 * the build steps store the menus, stacks, group bars and page controls in inherited members, and
 * setPageWidgetVisible relies on these being filled. Assignable controls are tied to the unit by
 * control name, while the plain buttons carry no assignment.
 */
#include "BrakkaWidget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/InternedString.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Stack.h"

#include <array>
#include <string>
#include <string_view>

namespace OV {

namespace {

namespace Names = ControlNames::Brakka;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr const char* kSubPanel = "SubPanel";
constexpr const char* kPanel = "Panel";
// Page set numbers as the model and the page menus take them. Set 0 also owns the entries of
// pageSet0Widgets, which buildPageArea fills.
constexpr std::uint32_t kKnobPages = 0;
constexpr std::uint32_t kPadPages = 1;
// The same list builds the group buttons and is handed to showPageSetState, so the two cannot
// drift apart. Its length is fixed by kGroupCount: a ninth name would not compile, but a missing
// one would leave an empty name at the end.
constexpr std::array<std::string_view, GrooveBoxPageSupport::kGroupCount> kGroups = {
    Names::A, Names::B, Names::C, Names::D, Names::E, Names::F, Names::G, Names::H};

using GrooveBoxTree::addBar;
using GrooveBoxTree::addLabel;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::addPlainButton;
using GrooveBoxTree::addStack;
using GrooveBoxTree::Sizing;

AssignableOptions assignableOptions() {
    return GrooveBoxTree::assignableOptions(kDown);
}

// A knob's face shows its caption alone (a blank for a knob without one), where the sheet puts it: the face of an
// assignable is never turned, so the value a dragger shows beside its label means nothing there.
void showCaptionAlone(const std::shared_ptr<IAssignable>& made) {
    // The cast is unchecked, so this may be called only with what AssignableDragger::create
    // returned. The reference stays good because made holds the assignable for the whole call.
    QWL::Dragger& face = *std::static_pointer_cast<AssignableDragger>(made->getWidget())->inner;
    // The caption has to be read before the label is cleared, or each knob would end up blank.
    // "Volume" leaves an empty label and the custom text "Volume"; a page knob, made with an empty
    // caption, gets a single space.
    const std::string caption = face.getLabel();
    face.setLabel(std::string());
    face.setCustomText(caption.empty() ? std::string(" ") : caption);
}

} // namespace

// Searches the direct children alone and stops at the first one whose id matches, so deeper
// widgets and later children with the same id keep their style.
void BrakkaWidget::setSubPanelStyle(AssignableWidgetBase& control, const std::string& styleName) {
    // Interned once, on the first call; later calls compare child ids with the stored one.
    static const GP::InternedString face = GP::InternedString::fromString("Button");
    for (const auto& child : control.getChildren())
        if (child->getId() == face) {
            child->setStyleName(styleName);
            return;
        }
}

// build cannot run in the constructor, since no shared pointer holds the object until make_shared
// has returned.
std::shared_ptr<BrakkaWidget> BrakkaWidget::create(Model& model) {
    auto picture = std::make_shared<BrakkaWidget>(model);
    picture->build();
    return picture;
}

// Bases are constructed in the order they are declared, so the widget part already exists when the
// page support receives a reference to it. Swapping the bases in the header would break that.
BrakkaWidget::BrakkaWidget(Model& model) : GrooveBoxPageSupport(static_cast<ControllerWidget&>(*this), model) {
    initBar(kDown, "Group");
}

// Done in the body, while the bases are still whole: the page support is destroyed before the
// widget part it refers to.
BrakkaWidget::~BrakkaWidget() {
    releasePageWidgets();
}

// Order counts: the upper panel enters the tree before the lower one, and the boxes are made when
// the controls of both are in place.
void BrakkaWidget::build() {
    buildUpperPanel();
    buildLowerPanel();
    createBoxDraggers();
}

void BrakkaWidget::buildUpperPanel() {
    const auto upper = addBar(*this, "UpperPanel", kAcross, kSubPanel, Sizing::Size);
    const auto left = addBar(*upper, "UpperLeftPanel", kDown, kSubPanel, Sizing::Breadth);
    const AssignableOptions options = assignableOptions();
    struct Row {
        const char* id;
        std::string_view firstControl, firstCaption, secondControl, secondCaption;
    };
    // Captures by reference, which is fine because it is called only while this function runs. The
    // two controls of a row always get the child ids "Button1" and "Button2".
    const auto addRow = [&](const Row& row) {
        const auto bar = addBar(*left, row.id, kAcross, kSubPanel, Sizing::Size);
        AssignableButton::create(*this, *bar, std::string(row.firstControl), std::string(row.firstCaption), "Button1",
                                 options);
        AssignableButton::create(*this, *bar, std::string(row.secondControl), std::string(row.secondCaption), "Button2",
                                 options);
    };
    // The row ids are names, not positions: "3rdRow" goes into the tree before the two "2ndRow"
    // parts, and "4thRow" comes last.
    addRow({"1stRow", Names::Control, "Control", Names::Step, "Step"});
    addRow({"3rdRow", Names::Browse, "Browse", Names::Sample, "Sampling"});
    addLabel(*left, "2ndRowLabel", std::string());
    const auto steps = addBar(*left, "2ndRowButtons", kAcross, kSubPanel, Sizing::Fixed);
    // The step buttons are plain, so they have no control name and act through these handlers. The
    // handlers hold a bare this, as the buttons belong to the picture's own tree.
    addPlainButton(*steps, "2ndRowLeftButton", std::string())->clicked.connect([this](QWL::Button::tSignalData* data) {
        onPreviousButtonClicked(data);
    });
    addPlainButton(*steps, "2ndRowRightButton", std::string())->clicked.connect([this](QWL::Button::tSignalData* data) {
        onNextButtonClicked(data);
    });
    addRow({"4thRow", Names::F1, "Snap", Names::F2, "Auto Write"});
    buildPageArea(*upper);
}

void BrakkaWidget::buildPageArea(QWL::Widget& parent) {
    const auto page = addBar(parent, "BrakkaPage", kDown, nullptr, Sizing::Size);
    pageMenu = addMenu(*page, "PageSelectionMenu", "Page1", "GBXPageSelectionStyle");
    // The menu is filled anew at each opening, so it follows changes to the pages. It is captured
    // weakly because a shared pointer inside the menu's own signal would keep the menu alive for
    // good.
    pageMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(pageMenu)] { fillPageSetMenu(*this, kKnobPages, menu); });
    const auto control = addBar(*page, "PageControlPanel", kDown, kPanel, Sizing::Fixed);
    const AssignableOptions options = assignableOptions();
    const std::array<std::string_view, 8> buttons = {Names::Button1, Names::Button2, Names::Button3, Names::Button4,
                                                     Names::Button5, Names::Button6, Names::Button7, Names::Button8};
    const std::array<std::string_view, 8> knobs = {Names::Knob1, Names::Knob2, Names::Knob3, Names::Knob4,
                                                   Names::Knob5, Names::Knob6, Names::Knob7, Names::Knob8};
    const auto upperButtons = addBar(*control, "Page1stBar", kAcross, kPanel, Sizing::Breadth);
    for (std::string_view name : buttons) {
        // From here to the end of the loop body, control is the name and hides the bar called
        // control outside. The name serves as map key, control name and child id at once.
        const std::string control(name);
        pageSet0Widgets[control] = AssignableButton::create(*this, *upperButtons, control, "", control, options);
    }
    const auto screens = addBar(*control, "DisplayRow", kAcross, "Group", Sizing::Breadth);
    addLabel(*screens, "LeftDisplay", std::string());
    addLabel(*screens, "RightDisplay", std::string());
    const auto lowerKnobs = addBar(*control, "Page2ndBar", kAcross, kPanel, Sizing::Breadth);
    for (std::string_view name : knobs) {
        const std::string control(name);
        pageSet0Widgets[control] = AssignableDragger::create(*this, *lowerKnobs, control, "", control, options);
        // These knobs are made without a caption, so this puts the blank on their faces.
        showCaptionAlone(pageSet0Widgets[control]);
    }
}

void BrakkaWidget::buildLowerPanel() {
    const auto lower = addBar(*this, "LowerPanel", kAcross, kSubPanel, Sizing::Size);
    const auto left = addBar(*lower, "LowerLeftPanel", kDown, kSubPanel, Sizing::Size);
    buildMasterAndGroups(*left);
    buildTransportPanel(*left);
    buildPadModeButtons(*lower);
    buildPads(*lower);
}

void BrakkaWidget::buildMasterAndGroups(QWL::Widget& parent) {
    const AssignableOptions options = assignableOptions();
    addLabel(parent, "MasterHeading", "MASTER");
    const auto master = addBar(parent, "MasterControls", kAcross, kSubPanel, Sizing::Size);
    // The dragger ids do not count along the row: volume is "Dragger1", tempo "Dragger3" and swing
    // "Dragger2". Renumbering them by position would swap the ids of tempo and swing.
    showCaptionAlone(
        AssignableDragger::create(*this, *master, std::string(Names::Volume), "Volume", "Dragger1", options));
    showCaptionAlone(
        AssignableDragger::create(*this, *master, std::string(Names::Tempo), "TEMPO", "Dragger3", options));
    showCaptionAlone(
        AssignableDragger::create(*this, *master, std::string(Names::Swing), "Swing", "Dragger2", options));
    AssignableButton::create(*this, *master, std::string(Names::Repeat), "Note\nRepeat", "Button1", options);

    addLabel(parent, "GroupHeading", "GROUPS");
    // The stack and both bars must be in their members before buildGroupButtonRows runs, since
    // that call is given no parent to build into.
    groupButtonStack = addStack(parent, "GroupButtonStack");
    assignableGroupBar = addBar(*groupButtonStack, "AssignableGroupButtons", kDown, nullptr, Sizing::Fixed);
    groupSelectionBar = addBar(*groupButtonStack, "NotAssignableGroupButtons", kDown, nullptr, Sizing::Fixed);
    // The first maker fills the assignable bar, the second the selection bar. The first holds
    // options by reference, so it must not be kept beyond this function. A control named "A" gets
    // the child id "ButtonA".
    buildGroupButtonRows(
        "UpperGroupButtons", "LowerGroupButtons", kGroups,
        [this, &options](QWL::Widget& row, const std::string& control, const std::string& caption, const std::string&) {
            return AssignableButton::create(*this, row, control, caption, "Button" + control, options);
        },
        [](QWL::Widget& row, const std::string& letter) { return addPlainButton(row, "Button" + letter, letter); });
    // Asks the model instead of assuming the pad pages are off, so a picture opened while they are
    // on starts with the selection buttons. buildPads does the same for its stack.
    const bool padPagesOn = model->isPageSetEnabled(kPadPages);
    groupButtonStack->setCurrentWidget(padPagesOn ? groupSelectionBar.get() : assignableGroupBar.get());
}

void BrakkaWidget::buildTransportPanel(QWL::Widget& parent) {
    addLabel(parent, "TransportHeading", "TRANSPORT");
    if (transportPanel == nullptr) {
        transportPanel = addBar(parent, "TransportPanel", kDown, kSubPanel, Sizing::Size);
        // Both properties are set before any row is added. The second one is the text "false", not
        // a bool.
        transportPanel->setProperty(WidgetPropertyNames::forController, kControllerCode);
        transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    }
    const AssignableOptions options = assignableOptions();
    struct Transport {
        std::string_view control, caption;
    };
    // Numbers the children from 1 in list order: in the first row Loop is "Button1" and Grid
    // "Button4". Each control made here is also registered as a transport widget. The row is
    // returned so that the caller can append to it.
    const auto addTransportRow = [&](const char* id, std::initializer_list<Transport> controls) {
        const auto row = addBar(*transportPanel, id, kAcross, kSubPanel, Sizing::Size);
        int position = 0;
        for (const Transport& transport : controls) {
            const auto made =
                AssignableButton::create(*this, *row, std::string(transport.control), std::string(transport.caption),
                                         "Button" + std::to_string(++position), options);
            addTransportWidget(made->getWidget(), false);
        }
        return row;
    };
    addTransportRow("TransportButtons1stRow",
                    {{Names::Loop, "RESTART"}, {Names::Prev, ""}, {Names::Next, ""}, {Names::Grid, "GRID"}});
    const auto second = addTransportRow("TransportButtons2ndRow",
                                        {{Names::Play, "PLAY"}, {Names::Record, "REC"}, {Names::Erase, "ERASE"}});
    // Takes the fourth place after the three numbered controls. It is plain, so it has no control
    // name, is not registered as a transport widget and gets no click handler here.
    addPlainButton(*second, "Button4", std::string());
}

void BrakkaWidget::buildPadModeButtons(QWL::Widget& parent) {
    const auto middle = addBar(parent, "LowerMiddlePanel", kDown, kSubPanel, Sizing::Size);
    addLabel(*middle, "PadsHeading", "PADS");
    const auto spacer = addBar(*middle, "PadsSpacerBar", kAcross, kSubPanel, Sizing::Breadth);
    const auto buttons = addBar(*spacer, "PadsButtonBar", kDown, kSubPanel, Sizing::Size);
    const AssignableOptions options = assignableOptions();
    struct PadMode {
        const char* id;
        std::string_view control, caption;
    };
    // Ids and control names differ in places: "16LvlButton" carries Names::Keyboard and shows "PAD
    // MODE". Change one without the other only on purpose.
    const PadMode modes[] = {
        {"SceneButton", Names::Scene, "SCENE"},
        {"PatternButton", Names::Pattern, "PATTERN"},
        {"16LvlButton", Names::Keyboard, "PAD MODE"},
        {"NavButton", Names::Navigate, "NAVIGATE"},
        {"DuplicateButton", Names::Duplicate, "DUPLICATE"},
        {"SelectButton", Names::Select, "SELECT"},
        {"SoloButton", Names::Solo, "SOLO"},
        {"MuteButton", Names::Mute, "MUTE"},
    };
    for (const PadMode& mode : modes)
        AssignableButton::create(*this, *buttons, std::string(mode.control), std::string(mode.caption), mode.id,
                                 options);
    const auto rest = addLabel(*spacer, "PadsSpacerLabel", std::string());
    // The empty label is the flexible child, so it takes up the spare width beside the button
    // column.
    spacer->setFlexChild(rest.get());
}

void BrakkaWidget::buildPads(QWL::Widget& parent) {
    groupPanel = addBar(parent, "LowerRightGroupPanel", kDown, kSubPanel, Sizing::Size);
    groupMenuStack = addStack(*groupPanel, "GroupSelectionMenuStack");
    const auto emptyHeader = addBar(*groupMenuStack, "EmptyGroupSelectionMenuHeader", kAcross, nullptr, Sizing::Fixed);
    groupMenu = addMenu(*groupMenuStack, "GroupSelectionMenu", "Group1", "GroupSelectionStyle");
    groupMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(groupMenu)] { fillPageSetMenu(*this, kPadPages, menu); });

    const auto pads = addBar(*groupPanel, "LowerRightPanel", kDown, kSubPanel, Sizing::Size);
    const AssignableOptions options = assignableOptions();
    // Rows and child ids come from buildPadRows; this maker just creates the control it is asked
    // for, with options borrowed for the length of the call.
    buildPadRows(*pads, [this, &options](QWL::Widget& row, const std::string& control, const std::string& caption,
                                         const std::string& childId) {
        return AssignableButton::create(*this, row, control, caption, childId, options);
    });
    const bool padPagesOn = model->isPageSetEnabled(kPadPages);
    // The menu and the header are of different pointer types, so one is cast to the common base to
    // give the conditional a single type. The empty header stands in while the pad pages are off.
    groupMenuStack->setCurrentWidget(padPagesOn ? static_cast<QWL::Widget*>(groupMenu.get()) : emptyHeader.get());
    groupPanel->setSelected(padPagesOn);
}

// Works on the stacks, menus and frame that build stored, so it must not be called before build.
void BrakkaWidget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    showPageSetState(pageSet, visible, kGroups);
}

// The click data is passed on because it tells the helper whether Shift was held; false steps
// back, true in the next handler steps forward.
void BrakkaWidget::onPreviousButtonClicked(const QWL::Button::tSignalData* data) {
    GrooveBoxTree::stepKnobPageOrTemplate(*model, data, false);
}

void BrakkaWidget::onNextButtonClicked(const QWL::Button::tSignalData* data) {
    GrooveBoxTree::stepKnobPageOrTemplate(*model, data, true);
}

} // namespace OV
