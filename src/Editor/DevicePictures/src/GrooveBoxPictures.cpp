/*
 * Supplies the building blocks for pictures of pad devices: small functions that add bars, buttons
 * and menus, a flat table of control leaves, transport buttons and two sets of pages. Selection
 * and transport state are written as text properties on the widgets. For pages, the build methods
 * fill the widget tables, updateLabels refreshes texts and group buttons, and showPageSetState
 * switches between assignable group buttons and page selectors. The page methods tolerate most
 * parts being null, so a device may leave some out.
 */
#include "OV/DevicePictures/GrooveBoxPictures.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/StringUtils.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateProperties.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Stack.h"
#include "OV/UIA/InputState.h"

#include <algorithm>

namespace OV {

namespace {

const char* trueOrFalse(bool value) {
    return value ? "true" : "false";
}

// Whether the current template lets the transport buttons drive the host: 'MpTm' present and not 0, read under the
// map handler's lock.
bool isHostTransportOn(const Model& model) {
    QHL2::TemplateProperty property =
        QHL2::TemplateProperty::ofUnsigned(QHL2::PropertyKey::HandleTransport, 0, QHL2::PropertyFlagLocked);
    // The value is looked at only after the lookup succeeded, so a template without the property
    // counts as off.
    return model.getMapHandler().getTemplateProperty(property) && property.value != 0;
}

} // namespace

// ---- GrooveBoxTree ----

namespace GrooveBoxTree {

// Adds the bar to its parent first and initialises it afterwards, the order the builders below
// follow too. A sizing other than Size or Breadth leaves the bar's size settings as initBar made
// them.
std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const char* id, std::int32_t direction, const char* style,
                                 Sizing sizing) {
    auto bar = std::make_shared<QWL::Bar>();
    parent.addChild(bar, id);
    bar->initBar(direction, style);
    if (sizing == Sizing::Size)
        bar->setSizeFromChildren();
    else if (sizing == Sizing::Breadth)
        bar->setBreadthFromChildren();
    return bar;
}

std::shared_ptr<QWL::Label> addLabel(QWL::Widget& parent, const char* id, const std::string& text) {
    auto label = std::make_shared<QWL::Label>();
    parent.addChild(label, id);
    label->initLabel(text, nullptr);
    return label;
}

std::shared_ptr<QWL::Button> addPlainButton(QWL::Widget& parent, const std::string& id, const std::string& text,
                                            const char* style) {
    auto button = std::make_shared<QWL::Button>();
    parent.addChild(button, id);
    button->initTextPanel(text, style);
    return button;
}

std::shared_ptr<QWL::Stack> addStack(QWL::Widget& parent, const char* id) {
    auto stack = std::make_shared<QWL::Stack>();
    parent.addChild(stack, id);
    return stack;
}

std::shared_ptr<QWL::ButtonMenu> addMenu(QWL::Widget& parent, const char* id, const std::string& text,
                                         const char* style) {
    auto menu = std::make_shared<QWL::ButtonMenu>();
    parent.addChild(menu, id);
    menu->initTextPanel(text, style);
    return menu;
}

AssignableOptions assignableOptions(std::int32_t direction) {
    AssignableOptions options;
    options.direction = direction;
    options.sizeFromChildren = true;
    return options;
}

void stepKnobPageOrTemplate(Model& model, const void* clickData, bool forward) {
    // The pointer must come from a button's clicked signal, as the cast is unchecked. Null is
    // allowed and counts as a click without Shift.
    const auto* click = static_cast<const QWL::Button::tSignalData*>(clickData);
    const bool shift = click != nullptr && (click->modifiers & UIA::kModifierShift) != 0;
    if (shift && forward)
        model.selectNextTemplate();
    else if (shift)
        model.selectPreviousTemplate();
    else if (forward)
        model.selectNextPage(0);
    else
        model.selectPreviousPage(0);
}

} // namespace GrooveBoxTree

// ---- FlatLeaves ----

namespace FlatLeaves {

std::shared_ptr<IAssignable> add(ControllerWidget& owner, Table& leaves, QWL::Widget& parent,
                                 const std::string& controlName, std::string_view styleClass, const char* page) {
    AssignableOptions options;
    options.direction = QWL::kDirectionTopToBottom;
    const std::shared_ptr<IAssignable> made =
        AssignableButton::create(owner, parent, controlName, std::string(), "AssignableButton", options);
    const std::shared_ptr<QWL::Widget> leaf = made->getWidget();
    // A string_view need not end in a NUL character, so the style is copied into a string that
    // lives until initBar has read it.
    const std::string style = GP::asciiOnly(std::string(styleClass));
    // Relies on the widget of an AssignableButton being a Bar; nothing checks this at run time.
    static_cast<QWL::Bar&>(*leaf).initBar(QWL::kDirectionRightToLeft, style.c_str());
    leaf->setProperty(WidgetPropertyNames::page, page);
    // The property has to exist from the start, because showLabels passes over leaves without it.
    leaf->setProperty(WidgetPropertyNames::selected, "false");
    leaves[controlName] = leaf;
    return made;
}

void markSelected(const Table& leaves, const std::string& controlName) {
    if (const auto found = leaves.find(controlName); found != leaves.end())
        found->second->setProperty(WidgetPropertyNames::selected, "true");
}

void clearMarks(const Table& leaves) {
    for (const auto& [name, leaf] : leaves)
        leaf->setProperty(WidgetPropertyNames::selected, "false");
}

// Shows a leaf when it is enabled and either all labels are wanted or it is marked. With all off,
// an enabled leaf marked "true" is shown and one marked "false" is hidden; a disabled leaf is
// hidden in both cases.
void showLabels(const Table& leaves, bool all) {
    for (const auto& [name, leaf] : leaves) {
        const std::string* selected = leaf->findProperty(WidgetPropertyNames::selected);
        if (selected == nullptr)
            continue;
        leaf->setVisible(leaf->isEffectivelyEnabled() && (all || *selected != "false"));
    }
}

void showTakenOver(const Table& leaves, Model& model, std::string_view controlName, bool shown, bool pageSetOn) {
    const auto found = leaves.find(std::string(controlName));
    // A name that is not in the table changes neither a widget nor the model's selection.
    if (found == leaves.end())
        return;
    found->second->setVisible(shown);
    // Visibility and enabling are set independently, but a leaf disabled here is hidden by the
    // next showLabels, whatever its mark.
    found->second->setEnabled(!pageSetOn);
    if (!pageSetOn)
        model.removeFromSelection(std::string(controlName));
}

// Tells the caller whether to check the connection after this layout. The first layout inside a
// pane is skipped and uses up the flag; layouts without a pane leave the flag alone. Calls with no
// pane, a pane and a pane again give false, false, true.
bool checksConnectionAfterLayout(const ControllerWidget& picture, bool& skipFirst) {
    if (picture.getPane() == nullptr)
        return false;
    if (!skipFirst)
        return true;
    skipFirst = false;
    return false;
}

} // namespace FlatLeaves

// ---- IGuiTransportSupport ----

template <class Base> IGuiTransportSupport<Base>::~IGuiTransportSupport() {
    transportPanel.reset();
    transportWidgets.clear();
}

template <class Base>
void IGuiTransportSupport<Base>::addTransportWidget(const std::weak_ptr<QWL::Widget>& widget, bool asTransport) {
    // Sets the state the button starts with; refresh overwrites it later. The widget is held
    // weakly, so the list does not keep it alive, and every user of the list has to cope with
    // expired entries.
    if (const std::shared_ptr<QWL::Widget> shown = widget.lock())
        shown->setProperty(WidgetPropertyNames::asTransport, trueOrFalse(asTransport));
    transportWidgets.push_back(widget);
}

template <class Base> bool IGuiTransportSupport<Base>::isTransportControl(const std::string& controlName) const {
    return std::any_of(transportWidgets.begin(), transportWidgets.end(), [&](const std::weak_ptr<QWL::Widget>& entry) {
        const std::shared_ptr<QWL::Widget> widget = entry.lock();
        // An expired entry gives a null pointer, which the cast passes on as null, so it simply
        // does not match.
        const auto* assignable = dynamic_cast<const AssignableWidgetBase*>(widget.get());
        return assignable != nullptr && assignable->getControlName() == controlName;
    });
}

template <class Base>
std::shared_ptr<QWL::Widget> IGuiTransportSupport<Base>::getContainerFor(const std::string& controlName) {
    // Label rectangles of transport controls are thereby measured from the transport panel, as
    // getControlLabelRect asks this method for its reference widget.
    if (transportPanel != nullptr && isTransportControl(controlName))
        return transportPanel;
    return Base::getContainerFor(controlName);
}

template <class Base> void IGuiTransportSupport<Base>::refresh() {
    // Without a controller manager the version reads as 0. Below the first version with transport
    // support, the properties keep the values addTransportWidget gave them.
    if (hardwareServiceVersion() < kFirstTransportServiceVersion)
        return;
    const char* const hostTransport = trueOrFalse(isHostTransportOn(this->getModel()));
    for (const std::weak_ptr<QWL::Widget>& entry : transportWidgets)
        if (const std::shared_ptr<QWL::Widget> widget = entry.lock()) {
            widget->setProperty(WidgetPropertyNames::asTransport, hostTransport);
            widget->requestLayout();
        }
    if (transportPanel != nullptr) {
        transportPanel->setProperty(WidgetPropertyNames::isTransport, hostTransport);
        // The layout is requested from the parent, so the panel's neighbours can be placed anew
        // along with it.
        if (QWL::Widget* parent = transportPanel->getParent())
            parent->requestLayout();
    }
}

template <class Base> std::uint32_t IGuiTransportSupport<Base>::hardwareServiceVersion() const {
    const ControllerManager* manager = ControllerManager::existingInstance();
    return manager != nullptr ? manager->serviceVersion.load() : 0;
}

// The member templates are defined in this source file, so each base class in use needs an
// explicit instantiation here, or its users fail to link.
template class IGuiTransportSupport<ControllerWidget>;

// ---- GrooveBoxPageSupport ----

void GrooveBoxPageSupport::updateTableLabels(const std::map<std::string, std::shared_ptr<IAssignable>>& table) {
    for (const auto& [controlName, widget] : table)
        widget->setLabelText(m_picture.getAssignmentLabel(controlName));
}

// Only page sets 0 and 1 exist here; other numbers do nothing. Set 1 also brings the group buttons
// into line with the model's pages.
void GrooveBoxPageSupport::updateLabels(std::int32_t group) {
    if (group == 0) {
        updateTableLabels(pageSet0Widgets);
        return;
    }
    if (group != 1)
        return;
    updateTableLabels(pageSet1Widgets);
    const std::uint64_t pageCount = model->getPageCount(1);
    const std::uint64_t selectedPage = model->getSelectedPageIndex(1);
    for (std::uint32_t index = 0; index < kGroupCount; ++index) {
        const std::shared_ptr<QWL::Button>& button = groupSelectionButtons[index];
        if (button == nullptr)
            continue;
        // With three pages and page 1 selected, buttons 0 to 2 are enabled, button 1 is selected
        // and the rest are disabled. The check also keeps a button without a page from being
        // marked when the selected index lies beyond the page count.
        const bool exists = index < pageCount;
        button->setEnabled(exists);
        button->setSelected(exists && index == selectedPage);
    }
}

void GrooveBoxPageSupport::setPageName(std::uint32_t pageSet, const std::string& name) {
    // Takes effect only when the page widget is a button menu; a null or different widget makes
    // the cast fail and the name is dropped.
    if (const auto menu = std::dynamic_pointer_cast<QWL::ButtonMenu>(getPageWidget(pageSet)))
        menu->setText(name.empty() ? std::string("<unnamed>") : name);
}

std::shared_ptr<QWL::Widget> GrooveBoxPageSupport::getPageWidget(std::uint32_t pageSet) {
    // Every page set other than 0 gets the group menu. Either menu may be null, so callers check
    // the result.
    if (pageSet == 0)
        return pageMenu;
    return groupMenu;
}

void GrooveBoxPageSupport::setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet,
                                         std::uint32_t section, bool active) {
    storePageWidget(m_picture, std::move(widget), pageSet, section, active);
}

// Builds two parallel sets of rows, one with assignable controls and one with page selectors,
// which showPadPageState later swaps. Both parent bars must exist beforehand, since they are
// dereferenced unchecked.
void GrooveBoxPageSupport::buildGroupButtonRows(
    const char* upperRowId, const char* lowerRowId, const std::array<std::string_view, kGroupCount>& controls,
    const LeafMaker& makeLeaf,
    const std::function<std::shared_ptr<QWL::Button>(QWL::Widget& row, const std::string& letter)>& makeButton) {
    using namespace GrooveBoxTree;
    std::shared_ptr<QWL::Bar> assignableRow;
    std::shared_ptr<QWL::Bar> selectionRow;
    for (std::uint32_t index = 0; index < kGroupCount; ++index) {
        // A new pair of rows starts at every fourth index: index 0 opens the upper row and index 4
        // the lower one.
        if (index % 4 == 0) {
            const char* rowId = index == 0 ? upperRowId : lowerRowId;
            assignableRow = addBar(*assignableGroupBar, rowId, QWL::kDirectionLeftToRight, "SubPanel", Sizing::Size);
            selectionRow = addBar(*groupSelectionBar, rowId, QWL::kDirectionLeftToRight, "SubPanel", Sizing::Size);
        }
        // The letter follows the index, so 0 gives A and 5 gives F.
        const std::string letter(1, static_cast<char>('A' + index));
        makeLeaf(*assignableRow, std::string(controls[index]), letter, std::string());
        groupSelectionButtons[index] = makeButton(*selectionRow, letter);
        // This mark makes boxAcceptsPointer leave the pointer to the button when a box dragger
        // lies over it; without it the click would start a box.
        groupSelectionButtons[index]->setProperty(WidgetPropertyNames::mouseInput, "true");
        groupSelectionButtons[index]->clicked.connect(
            [this, index](QWL::Button::tSignalData*) { model->selectPage(1, index); });
    }
}

void GrooveBoxPageSupport::buildPadRows(QWL::Widget& parent, const LeafMaker& makeLeaf) {
    const char* const rowIds[] = {"Group1stBar", "Group2ndBar", "Group3rdBar", "Group4thBar"};
    for (int row = 0; row < 4; ++row) {
        const auto bar = GrooveBoxTree::addBar(parent, rowIds[row], QWL::kDirectionLeftToRight, "Panel",
                                               GrooveBoxTree::Sizing::Size);
        for (int column = 0; column < 4; ++column) {
            // Numbers run from the bottom left, while rows are built from the top. Row 0, column 0
            // gives 3 * 4 + 0 + 1 = 13, and row 3 holds pads 1 to 4.
            const int number = (3 - row) * 4 + column + 1;
            const std::string control = "Pad" + std::to_string(number);
            // Filing the pads under set 1 is what lets updateLabels(1) refresh their texts.
            pageSet1Widgets[control] =
                makeLeaf(*bar, control, std::to_string(number), "Buton" + std::to_string(column + 1));
        }
    }
}

void GrooveBoxPageSupport::showPadPageState(bool padPagesOn) {
    if (groupButtonStack != nullptr)
        groupButtonStack->setCurrentWidget(padPagesOn ? groupSelectionBar.get() : assignableGroupBar.get());
    // The menu stack is switched only when it holds exactly two children: the second for pad
    // pages, the first otherwise. This prevents indexing past the end of a stack that is not fully
    // built.
    if (groupMenuStack != nullptr && groupMenuStack->getChildren().size() == 2)
        groupMenuStack->setCurrentWidget(groupMenuStack->getChildren()[padPagesOn ? 1 : 0].get());
    if (groupPanel != nullptr)
        groupPanel->setSelected(padPagesOn);
}

void GrooveBoxPageSupport::showPageSetState(std::uint32_t pageSet, bool visible,
                                            std::span<const std::string_view> groupButtons) {
    if (pageSet == 1) {
        showPadPageState(visible);
        // Once the page selectors replace the group buttons, those controls can no longer be seen,
        // so they are taken out of the selection.
        if (visible)
            for (std::string_view group : groupButtons)
                model->removeFromSelection(std::string(group));
    }
    if (const std::shared_ptr<QWL::Widget> menu = getPageWidget(pageSet))
        menu->setVisible(visible);
}

// Drops this object's references to the page widgets. Later calls to updateLabels or
// showPageSetState then skip the empty members, but buildGroupButtonRows needs both group bars to
// be set again first.
void GrooveBoxPageSupport::releasePageWidgets() {
    groupMenu.reset();
    pageMenu.reset();
    groupPanel.reset();
    for (std::shared_ptr<QWL::Button>& button : groupSelectionButtons)
        button.reset();
    groupMenuStack.reset();
    assignableGroupBar.reset();
    groupSelectionBar.reset();
    groupButtonStack.reset();
    pageSet1Widgets.clear();
    pageSet0Widgets.clear();
}

} // namespace OV
