/*
 * Builds one tree of bars and assignable buttons for two related units, with a Variant supplying
 * what differs, and keeps it in step with the model's pages. build makes the main panel first,
 * since the three column builders add to it, and the box draggers last. On the way it stores the
 * pads by control name, the two menus and the group button. updateLabels and setPageWidgetVisible
 * later work on these stored widgets. Clicks on the navigation arrows go the other way, from their
 * faces through onNavLeft and onNavRight to the model.
 */
#include "BrakkaQuillWidget.h"

#include "BrakkaMK1/BrakkaWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/PageSetMenu.h"
#include "OV/Editor/ControlNames.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/SelectableTextEdit.h"

#include <array>
#include <string>

namespace OV {

namespace {

namespace Names = ControlNames::BrakkaQuill;

using GrooveBoxTree::addBar;
using GrooveBoxTree::addMenu;
using GrooveBoxTree::Sizing;

constexpr std::int32_t kAcross = QWL::kDirectionLeftToRight;
constexpr std::int32_t kDown = QWL::kDirectionTopToBottom;
constexpr const char* kSubPanel = "SubPanel";
// The page set numbers, as the menus and the model's page calls take them. The literals 0 and 1 in
// updateLabels mean the same two sets.
constexpr std::uint32_t kKnobPages = 0;
constexpr std::uint32_t kPadPages = 1;

// The faces and bars of the controls, by kind.
constexpr const char* kBlackFace = "BQ_btn_black";
constexpr const char* kSmallFace = "BQ_btn_small";
constexpr const char* kLargeFace = "BQ_btn_large";
constexpr const char* kSmallBar = "BQ_bar_btn_small";
constexpr const char* kLargeBar = "BQ_bar_btn_large";

// The pads that mark the current pad page, by page: A to D on the top row, E to H on the second.
constexpr std::array<std::string_view, 8> kPagePads = {Names::Pad13, Names::Pad14, Names::Pad15, Names::Pad16,
                                                       Names::Pad9,  Names::Pad10, Names::Pad11, Names::Pad12};

// Widget properties are set as text here, so a flag has to become one of these two words.
const char* trueOrFalse(bool value) {
    return value ? "true" : "false";
}

// The pad rows are the ones that pass a base of their own, "Panel". Despite its name the helper
// also makes the function column, with the direction set to down.
std::shared_ptr<QWL::Bar> addStyledRow(QWL::Widget& parent, const char* id, std::int32_t direction, Sizing sizing,
                                       const char* style, const char* base = kSubPanel) {
    const auto row = addBar(parent, id, direction, base, sizing);
    row->setStyleName(style);
    return row;
}

// A row that takes its length (along its direction) from its children.
std::shared_ptr<QWL::Bar> addLengthRow(QWL::Widget& parent, const char* id, const char* style) {
    const auto row = addBar(parent, id, kAcross, kSubPanel, Sizing::Fixed);
    row->setLengthFromChildren();
    row->setStyleName(style);
    return row;
}

// The cast is unchecked: this works only for a control whose widget is an AssignableButton, as
// addButton makes them. The reference is to a part of the control and must not be kept longer than
// the control.
QWL::Button& faceOf(AssignableWidgetBase& control) {
    return *std::static_pointer_cast<AssignableButton>(control.getWidget())->inner;
}

} // namespace

const BrakkaQuillWidget::Variant BrakkaQuillWidget::kMK1 = {.controllerCode = "BQMK1",
                                                            .firstRowControl = Names::Main,
                                                            .firstRowCaption = "MAIN",
                                                            .thirdRowControl = Names::Enter,
                                                            .thirdRowCaption = "ENTER",
                                                            .groupButtonFirst = false,
                                                            .gridIsTransport = true};
const BrakkaQuillWidget::Variant BrakkaQuillMK2Widget::kMK2 = {.controllerCode = "BQMK2",
                                                               .firstRowControl = ControlNames::BrakkaQuillMK2::Control,
                                                               .firstRowCaption = "CONTROL",
                                                               .thirdRowControl = ControlNames::BrakkaQuillMK2::Main,
                                                               .thirdRowCaption = "MAIN",
                                                               .groupButtonFirst = true,
                                                               .gridIsTransport = false};

// Two steps, because a shared pointer owns the picture only after its constructor has finished,
// and build needs that owner.
std::shared_ptr<BrakkaQuillWidget> BrakkaQuillWidget::create(Model& model) {
    auto picture = std::make_shared<BrakkaQuillWidget>(model);
    picture->build();
    return picture;
}

// Without its own create the class would inherit the base's, and the call would return a
// BrakkaQuillWidget with the kMK1 variant.
std::shared_ptr<BrakkaQuillMK2Widget> BrakkaQuillMK2Widget::create(Model& model) {
    auto picture = std::make_shared<BrakkaQuillMK2Widget>(model);
    picture->build();
    return picture;
}

// The variant is kept by reference, not copied, so it must outlive the picture; kMK1 and kMK2 are
// static for that reason. Bases are constructed in the order they are declared, so the
// ControllerWidget part already exists when the page support receives it.
BrakkaQuillWidget::BrakkaQuillWidget(Model& model, const Variant& variant)
    : GrooveBoxPageSupport(static_cast<ControllerWidget&>(*this), model), m_variant(variant) {
    initBar(kDown, "Group");
}

// Members are destroyed only after this body has run. The handles are therefore dropped by hand,
// so that the picture no longer holds them when releasePageWidgets runs.
BrakkaQuillWidget::~BrakkaQuillWidget() {
    groupButton.reset();
    padPanel.reset();
    mainPanel.reset();
    releasePageWidgets();
}

void BrakkaQuillWidget::build() {
    // The main panel runs left to right, so the order of the three build calls below is the order
    // of the columns on screen.
    mainPanel = addBar(*this, "MainPanel", kAcross, kSubPanel, Sizing::Breadth);
    buildLeftPanel();
    buildFunctionPanel();
    buildRightPanel();
    createBoxDraggers();
}

std::shared_ptr<AssignableWidgetBase> BrakkaQuillWidget::addButton(QWL::Widget& parent, const char* id,
                                                                   std::string_view control, std::string_view caption,
                                                                   const char* innerStyle, const char* outerStyle,
                                                                   bool breadthOnly, bool bound) {
    AssignableOptions options;
    options.direction = kDown;
    // Exactly one of these two sizing options is set: breadthOnly switches from the first to the
    // second.
    options.sizeFromChildren = !breadthOnly;
    options.breadthFromChildren = breadthOnly;
    options.unbound = !bound;
    const auto made = std::static_pointer_cast<AssignableWidgetBase>(
        AssignableButton::create(*this, parent, std::string(control), std::string(caption), id, options)->getWidget());
    made->setStyleName(outerStyle);
    BrakkaWidget::setSubPanelStyle(*made, innerStyle);
    return made;
}

void BrakkaQuillWidget::buildLeftPanel() {
    const auto left = addBar(*mainPanel, "LeftPanel", kDown, kSubPanel, Sizing::Fixed);
    buildModePanel(*left);
    buildTransportPanel(*left);
}

void BrakkaQuillWidget::addNavigationButton(QWL::Widget& row, const char* id, std::string_view control, bool right) {
    const auto made = addButton(row, id, control, "", kBlackFace, kSmallBar, true, false);
    made->getLabelEditor()->setVisible(false);
    made->setProperty(WidgetPropertyNames::ignoreWidget, "true");
    // The face takes the click, not the assignable control around it, so it is enabled and given
    // mouse input explicitly.
    QWL::Button& face = faceOf(*made);
    face.setEnabled(true);
    face.setProperty(WidgetPropertyNames::mouseInput, "true");
    // The side is captured by value, because the parameter is long gone when a click arrives.
    face.clicked.connect([this, right](QWL::Button::tSignalData* data) {
        if (right)
            onNavRight(data);
        else
            onNavLeft(data);
    });
}

void BrakkaQuillWidget::buildModePanel(QWL::Widget& parent) {
    const auto mode = addBar(parent, "ModePanel", kDown, kSubPanel, Sizing::Breadth);
    pageMenu = addMenu(*mode, "PageSelectionMenu", "Page1", "BQPageSelectionStyle");
    // The menu's own signal stores this function. A shared pointer in it would let the menu keep
    // itself alive, so it holds a weak one. The list is filled at each opening rather than once
    // here, so a change of pages in between needs no update.
    pageMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(pageMenu)] { fillPageSetMenu(*this, kKnobPages, menu); });

    const auto first = addStyledRow(*mode, "ControlRow1", kAcross, Sizing::Size, "BQ_bar_modeCR");
    addButton(*first, "Button1", Names::F1, "F1", kBlackFace, kSmallBar);
    addButton(*first, "Button2", Names::F2, "F2", kBlackFace, kSmallBar);
    addButton(*first, "Button3", Names::F3, "F3", kBlackFace, kSmallBar);
    addButton(*first, "Button4", m_variant.firstRowControl, m_variant.firstRowCaption, kSmallFace, kSmallBar);

    const auto second = addLengthRow(*mode, "ControlRow2", "BQ_bar_modeCR");
    addButton(*second, "Dial", Names::Dial, "", "BQ_knob_enc", "BQ_bar_knob");

    // All buttons of this row pass breadthOnly, unlike those of the other three mode rows.
    const auto third = addStyledRow(*mode, "ControlRow3", kAcross, Sizing::Size, "BQ_bar_modeCR");
    // "Nav" stands for the arrows' frame on the unit: bound, so that templates keep it, but never clicked.
    const auto nav = addButton(*third, "Button1", Names::Nav, "", "BQ_btn_black_dummy", kSmallBar, true);
    nav->setEnabled(false);
    nav->getLabelEditor()->setVisible(false);
    addNavigationButton(*third, "NavLeft", Names::Left, false);
    addNavigationButton(*third, "NavRight", Names::Right, true);
    addButton(*third, "Button4", m_variant.thirdRowControl, m_variant.thirdRowCaption, kSmallFace, kSmallBar, true);

    const auto fourth = addStyledRow(*mode, "ControlRow4", kAcross, Sizing::Size, "BQ_bar_modeCR");
    // A button's place in the row is the order in which it is added, so the same step runs at one
    // of two points. The MK2 gets Group, Browse, Sampling, Repeat; the MK1 gets Browse, Sampling,
    // Group, Repeat. The ids do not shift with it: Browse is "Button1" on both.
    const auto addGroupButton = [&] {
        groupButton = addButton(*fourth, "GroupButton", Names::Group, "GROUP", kLargeFace, kLargeBar);
    };
    if (m_variant.groupButtonFirst)
        addGroupButton();
    addButton(*fourth, "Button1", Names::Browse, "BROWSE", kLargeFace, kLargeBar);
    addButton(*fourth, "Button2", Names::Sampling, "SAMPLING", kLargeFace, kLargeBar);
    if (!m_variant.groupButtonFirst)
        addGroupButton();
    addButton(*fourth, "NoteRepeat", Names::Repeat, "", kLargeFace, kLargeBar);
}

void BrakkaQuillWidget::buildTransportPanel(QWL::Widget& parent) {
    // A transport panel that already exists is taken into the tree; only a missing one is made.
    if (transportPanel == nullptr)
        transportPanel = std::make_shared<QWL::Bar>();
    parent.addChild(transportPanel, "TransportPanel");
    transportPanel->initBar(kDown, kSubPanel);
    transportPanel->setSizeFromChildren();
    transportPanel->setProperty(WidgetPropertyNames::forController, m_variant.controllerCode);
    transportPanel->setProperty(WidgetPropertyNames::isTransport, "false");
    struct Transport {
        std::string_view control, caption;
        bool transport;
    };
    const auto addRow = [&](const char* id, std::initializer_list<Transport> controls) {
        const auto row = addLengthRow(*transportPanel, id, "BQ_bar_transpCR");
        // The count restarts with each row, so "Button1" to "Button3" occur in both and are unique
        // only within their row.
        int position = 0;
        for (const Transport& t : controls) {
            const std::string childId = "Button" + std::to_string(++position);
            const auto made = addButton(*row, childId.c_str(), t.control, t.caption, kLargeFace, kLargeBar);
            // With gridIsTransport off, Grid is still made like its neighbours but not registered
            // here, which leaves six transport buttons instead of seven.
            if (t.transport)
                addTransportWidget(made, false);
        }
    };
    addRow("ControlRow1", {{Names::Restart, "RESTART", true},
                           {Names::Prev, "", true},
                           {Names::Next, "", true},
                           {Names::Grid, "GRID", m_variant.gridIsTransport}});
    addRow("ControlRow2", {{Names::Play, "PLAY", true}, {Names::Rec, "REC", true}, {Names::Erase, "ERASE", true}});
}

void BrakkaQuillWidget::buildFunctionPanel() {
    const auto function = addStyledRow(*mainPanel, "FunctionPanel", kDown, Sizing::Fixed, "BQ_bar_func");
    struct Function {
        std::string_view control, caption;
    };
    // The position in this table gives the id, from "Button1" for Scene to "Button8" for Mute. An
    // entry put in between renumbers all that follow, and whatever addresses them by id must
    // change too.
    const Function functions[] = {{Names::Scene, "SCENE"},         {Names::Pattern, "PATTERN"},
                                  {Names::PadMode, "PAD MODE"},    {Names::Navigate, "VIEW"},
                                  {Names::Duplicate, "DUPLICATE"}, {Names::Select, "SELECT"},
                                  {Names::Solo, "SOLO"},           {Names::Mute, "MUTE"}};
    int position = 0;
    for (const Function& f : functions) {
        const std::string childId = "Button" + std::to_string(++position);
        addButton(*function, childId.c_str(), f.control, f.caption, kSmallFace, kSmallBar);
    }
}

void BrakkaQuillWidget::buildRightPanel() {
    const auto right = addBar(*mainPanel, "RightPanel", kDown, kSubPanel, Sizing::Breadth);
    groupMenu = addMenu(*right, "GroupSelectionMenu", "Group1", "GroupSelectionStyle");
    groupMenu->aboutToOpen.connect(
        [this, menu = std::weak_ptr<QWL::ButtonMenu>(groupMenu)] { fillPageSetMenu(*this, kPadPages, menu); });
    padPanel = addBar(*right, "PadPanel", kDown, kSubPanel, Sizing::Fixed);
    const char* const rowIds[] = {"PadRow1", "PadRow2", "PadRow3", "PadRow4"};
    for (int row = 0; row < 4; ++row) {
        const auto bar = addStyledRow(*padPanel, rowIds[row], kAcross, Sizing::Size, "BQ_bar_padRow", "Panel");
        for (int column = 0; column < 4; ++column) {
            // Rows are built from the top while the pads count from the bottom. Row 0, column 0
            // gives 3 * 4 + 0 + 1 = 13, and row 3, column 3 gives 0 * 4 + 3 + 1 = 4.
            const int number = (3 - row) * 4 + column + 1;
            const std::string control = "Pad" + std::to_string(number);
            // The id counts columns, the control name counts pads: the child "Pad1" of the top row
            // is the control "Pad13". The table is keyed by control name, which is unique over all
            // sixteen.
            const std::string childId = "Pad" + std::to_string(column + 1);
            pageSet1Widgets[control] =
                addButton(*bar, childId.c_str(), control, std::to_string(number), "BQ_pad", "BQ_bar_pad");
        }
    }
}

void BrakkaQuillWidget::updateLabels(std::int32_t pageSet) {
    if (pageSet == 0) {
        for (const auto& [control, widget] : pageSet0Widgets)
            widget->setLabelText(getAssignmentLabel(control));
        return;
    }
    if (pageSet != 1)
        return;
    for (const auto& [control, widget] : pageSet1Widgets)
        widget->setLabelText(getAssignmentLabel(control));
    std::vector<std::string> pages;
    model->getPageNames(kPadPages, pages);
    std::uint64_t current = model->getSelectedPageIndex(kPadPages);
    // This also catches an empty list, where index 0 still marks "Pad13". With two pages, an index
    // of 5 becomes 0. An index of 8 or more that lies within a longer list stays as it is and
    // marks no pad.
    if (current >= pages.size())
        current = 0;
    // Every page pad is set, not only the current one, so the old mark goes in the same pass:
    // index 4 selects "Pad9" and deselects the other seven.
    for (std::size_t index = 0; index < kPagePads.size(); ++index) {
        // Looked up with find, since the subscript operator would enter an empty widget for a
        // missing name.
        const auto found = pageSet1Widgets.find(std::string(kPagePads[index]));
        if (found == pageSet1Widgets.end())
            continue;
        faceOf(static_cast<AssignableWidgetBase&>(*found->second->getWidget())).setSelected(index == current);
    }
}

void BrakkaQuillWidget::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    if (pageSet == kPadPages) {
        // The null checks here and on the pad panel allow a call before build has made these
        // parts.
        if (groupButton != nullptr) {
            groupButton->setEnabled(!visible);
            groupButton->getLabelEditor()->setVisible(!visible);
            faceOf(*groupButton).setVisible(!visible);
            // This runs counter to the three settings above: it is "true" just while the button is
            // disabled and its face and label are hidden.
            groupButton->setProperty(WidgetPropertyNames::mouseInput, trueOrFalse(visible));
        }
        // Only switching on touches the selection; switching off does not select the group button
        // again.
        if (visible)
            model->removeFromSelection(std::string(Names::Group));
        if (padPanel != nullptr)
            padPanel->setProperty(WidgetPropertyNames::hasMenu, trueOrFalse(visible));
    }
    // Outside the branch above, so that the knob pages' menu is switched as well. A page set
    // without a menu gives null and is passed over.
    if (const std::shared_ptr<QWL::Widget> menu = getPageWidget(pageSet))
        menu->setVisible(visible);
}

// Both handlers share one function and differ only in its last argument, false for back and true
// for forward. The click's data goes along because Shift decides between template and knob page.
void BrakkaQuillWidget::onNavLeft(const QWL::Button::tSignalData* data) {
    GrooveBoxTree::stepKnobPageOrTemplate(*model, data, false);
}

void BrakkaQuillWidget::onNavRight(const QWL::Button::tSignalData* data) {
    GrooveBoxTree::stepKnobPageOrTemplate(*model, data, true);
}

} // namespace OV
