/*
 * Gives a device picture its shared behaviour: looking up the widget bound to a control, filling
 * labels from the model, turning box drags into selections and holding one overlay. A drag enters
 * at onBoxDragged, which shifts the rectangle into absolute coordinates and passes it to
 * selectControlsInRect. While the drag runs, the names found are only announced through a signal;
 * on release they go to the model. The box draggers also ask boxAcceptsPointer whether a pointer
 * belongs to them or to a widget underneath. Slots hold a raw pointer to the picture, so the
 * destructor cuts them before the members go.
 */
#include "OV/DevicePictures/ControllerWidget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/DevicePictures/CustomBoxDragger.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>

namespace OV {

namespace {

// Assignment names shown in full: the display name takes no limit of its own here.
constexpr size_t kUnlimitedLabel = static_cast<size_t>(-1);
// Where a widget that was never laid out still sits: the library's initial 18 by 18 at (0, 0).
constexpr std::int32_t kInitialExtent = 18;

} // namespace

// Listeners are cut off before the maps release their widgets, so nothing set off by a widget's
// destruction can reach them through these signals.
IControllerWidget::~IControllerWidget() {
    editRequested.disconnectAll();
    boxSelectionChanged.disconnectAll();
    boxSelectionEmpty.disconnectAll();
    widgetMap.clear();
    pageWidgetMap.clear();
}

// Looks through the groups of the shown section only, and the first group holding the name wins.
// It uses find rather than indexing, so a lookup never adds an entry; an unknown section or name
// gives null.
std::shared_ptr<AssignableWidgetBase> IControllerWidget::findAssignableWidget(const std::string& controlName) const {
    const auto section = widgetMap.find(getShownSection());
    if (section == widgetMap.end())
        return nullptr;
    for (const auto& [group, widgets] : section->second)
        if (const auto found = widgets.find(controlName); found != widgets.end())
            return found->second;
    return nullptr;
}

// Creates the section and the group on first use, so callers can file a widget without checking
// first.
IControllerWidget::WidgetGroup& IControllerWidget::getWidgetGroup(std::uint32_t section, std::int32_t group) {
    return widgetMap[section][group];
}

// The map is keyed by section first and page set second, the reverse of the parameter order. A
// slot nobody has filled yet comes back as a null pointer that the caller may assign through.
std::shared_ptr<QWL::Widget>& IControllerWidget::getPageWidgetSlot(std::uint32_t pageSet, std::uint32_t section) {
    return pageWidgetMap[section][pageSet];
}

ControllerWidget::ControllerWidget() = default;

ControllerWidget::~ControllerWidget() {
    // The overlay's closed slot and the box slots capture this picture, and the boxes belong to a
    // parent widget that may live longer. They are disconnected while all members still exist.
    m_overlayClose.disconnect();
    for (const auto& weakBox : boxDraggers)
        if (const auto box = weakBox.lock()) {
            box->selectionChanging.disconnectAll();
            box->selectionFinished.disconnectAll();
        }
    boxDraggers.clear();
    overlay.reset();
    afterLayoutHook = nullptr;
}

void ControllerWidget::layoutChildren() {
    Bar::layoutChildren();
    for (const auto& weakBox : boxDraggers)
        if (const auto box = weakBox.lock())
            box->requestLayout();
}

void ControllerWidget::afterLayout() {
    // The hook runs before the overlay is centred, so the centring uses the size the hook leaves
    // behind.
    if (afterLayoutHook)
        afterLayoutHook();
    centerOverlay();
}

// The widget that label rectangles are measured from. Overrides return a smaller container, such
// as the current deck page or the transport panel. The picture must be owned by a shared_ptr for
// shared_from_this to work.
std::shared_ptr<QWL::Widget> ControllerWidget::getContainerFor(const std::string& /*controlName*/) {
    return shared_from_this();
}

// Gives the label's rectangle relative to the container's corner inside its margin, or all zeros
// when the control has no widget here or its container is hidden. With the container at x 100, a
// left margin of 5 and a label starting at x 130, the result starts at 25.
QWL::Rect ControllerWidget::getControlLabelRect(const std::string& controlName) {
    const auto widget = findAssignableWidget(controlName);
    if (widget == nullptr)
        return {0, 0, 0, 0};
    const auto container = getContainerFor(controlName);
    if (!container->isVisible())
        return {0, 0, 0, 0};
    const QWL::Point& at = container->getAbsolutePosition();
    const QWL::Size& size = container->getSize();
    // Far edges at exactly 18 mean the container still has its initial place and size, so a layout
    // is forced before anything is measured. The test is on sums, so a container at (8, 8) of 10
    // by 10 matches too, which costs one extra layout and no more.
    if (at.x + size.width == kInitialExtent && at.y + size.height == kInitialExtent && container->getPane() != nullptr)
        container->getPane()->updateLayoutOnly();
    QWL::Rect rect = widget->getLabelRect();
    // Position and margin are read after the possible layout, as is the label rectangle, so all
    // three describe the same state.
    const QWL::Point& origin = container->getAbsolutePosition();
    const QWL::Margins& margin = container->getMargin();
    const std::int32_t dx = origin.x + margin.left;
    const std::int32_t dy = origin.y + margin.top;
    return {rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy};
}

std::string ControllerWidget::getAssignmentLabel(const std::string& controlName) {
    QHL2::Assignment assignment;
    // A control without an assignment yields an empty text, so updateAllLabels clears its label
    // instead of leaving an old one standing.
    if (!getModel().getAssignment(controlName, assignment))
        return std::string();
    std::string label;
    assignment.getDisplayNameOrId(label, kUnlimitedLabel);
    return label;
}

void ControllerWidget::updateAllLabels() {
    forEachShownWidget([this](const std::string& name, AssignableWidgetBase& widget) {
        widget.setLabelText(getAssignmentLabel(name));
    });
}

// Appends to names without clearing it, and a name already in the list is not added again.
void ControllerWidget::collectControlsInRect(const QWL::Rect& rect, std::vector<std::string>& names) {
    const auto overlaps = [](const QWL::Rect& a, const QWL::Rect& b) {
        // Strict comparisons: rectangles that merely touch do not overlap. A label from 0 to 10
        // and a box from 10 to 20 fail at 10 < 10.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const auto isEmpty = [](const QWL::Rect& r) { return r.left >= r.right || r.top >= r.bottom; };
    if (isEmpty(rect)) {
        // Indexing creates the section's entry if it is absent, just as the size test below does,
        // so both paths leave the map in the same state.
        widgetMap[currentSection];
        return;
    }
    // A name is filed at most once per group: only names given or several groups can repeat one.
    const bool mayRepeat = !names.empty() || widgetMap[currentSection].size() > 1;
    // The cheap tests first: a box drag asks on every pointer move, and most widgets lie outside the box.
    forEachShownWidget([&](const std::string&, AssignableWidgetBase& widget) {
        const QWL::Rect label = widget.getLabelRect();
        if (isEmpty(label) || !overlaps(label, rect) || !widget.isEffectivelyEnabled())
            return;
        const std::string* ignore = widget.findProperty(WidgetPropertyNames::ignoreWidget);
        // Only the exact text "true" excludes a widget; a missing property or any other text
        // leaves it selectable.
        if (ignore != nullptr && *ignore == "true")
            return;
        if (!mayRepeat || std::find(names.begin(), names.end(), widget.controlName) == names.end())
            names.push_back(widget.controlName);
    });
}

// During a drag the names are reduced by the model's filter and then only announced; the selection
// itself changes on release. If the model reports that nothing was selected, boxSelectionEmpty
// tells the listeners.
void ControllerWidget::selectControlsInRect(const QWL::Rect& rect, bool dragging) {
    std::vector<std::string> names;
    collectControlsInRect(rect, names);
    Model& model = getModel();
    if (dragging) {
        model.filterByDominantKind(names);
        boxSelectionChanged(names);
        return;
    }
    // A plain click arrives here as a box of one pixel and so usually finds a single control. In
    // pictures that can show all labels, the modifier keys then decide how that control joins the
    // selection.
    if (supportsShowAllLabels() && names.size() == 1) {
        model.selectControlMode(names.front(), firstBoxSelectionMode());
        return;
    }
    if (!model.selectControls(names))
        boxSelectionEmpty();
}

AssignmentSelectionMode ControllerWidget::firstBoxSelectionMode() const {
    // Only the first box dragger is asked, and its key state is that of its latest pointer event.
    // Ctrl wins when both keys are held; without a living box the selection is replaced.
    const auto box = boxDraggers.empty() ? nullptr : boxDraggers.front().lock();
    if (box == nullptr)
        return AssignmentSelectionMode::Replace;
    if (box->ctrlHeld)
        return AssignmentSelectionMode::Toggle;
    return box->shiftHeld ? AssignmentSelectionMode::Extend : AssignmentSelectionMode::Replace;
}

void ControllerWidget::createBoxDraggers() {
    createBoxDraggersFor(shared_from_this());
}

void ControllerWidget::createBoxDraggersFor(std::shared_ptr<QWL::Widget> parent) {
    auto box = std::make_shared<CustomBoxDragger>();
    box->initStyleName("BoxDragger");
    parent->addChild(box, "BoxDragger");
    // The slots are stored inside the box, so they hold it weakly; a shared pointer there would
    // make the box keep itself alive.
    const std::weak_ptr<QWL::BoxDragger> weakBox = box;
    ControllerWidget* picture = this;
    box->selectionFinished.connect(
        [picture, weakBox](const QWL::Rect& rect) { picture->onBoxDragged(weakBox, rect, false); });
    box->selectionChanging.connect(
        [picture, weakBox](const QWL::Rect& rect) { picture->onBoxDragged(weakBox, rect, true); });
    const std::weak_ptr<QWL::Widget> hitBox = box;
    box->setHitTest([picture, hitBox](const QWL::Point& point) { return boxAcceptsPointer(*picture, hitBox, point); });
    boxDraggers.push_back(box);
    parent.reset();
}

void ControllerWidget::onBoxDragged(const std::weak_ptr<QWL::BoxDragger>& box, const QWL::Rect& rect, bool dragging) {
    const auto shown = box.lock();
    if (shown == nullptr)
        return;
    const QWL::Point& origin = shown->getAbsolutePosition();
    const std::int32_t left = origin.x + rect.left;
    const std::int32_t top = origin.y + rect.top;
    // A click without movement has no extent, so each side is raised to at least one pixel. For a
    // box at (100, 50), a rectangle of {5, 5, 5, 5} becomes {105, 55, 106, 56}, which can still
    // hit a label.
    const std::int32_t width = std::max(1, rect.right - rect.left);
    const std::int32_t height = std::max(1, rect.bottom - rect.top);
    selectControlsInRect({left, top, left + width, top + height}, dragging);
}

void CustomBoxDragger::onPointer(unsigned code, void* data) {
    // The keys are stored before the base class handles the event, because that handling can emit
    // the selection signals whose slots read them. An event without data leaves the last state in
    // place.
    if (const auto* event = static_cast<const UIA::MouseEventData*>(data)) {
        shiftHeld = (event->modifiers & UIA::kModifierShift) != 0;
        ctrlHeld = (event->modifiers & UIA::kModifierCtrl) != 0;
    }
    BoxDragger::onPointer(code, data);
}

void ControllerWidget::showOverlay(std::shared_ptr<QWL::Widget> content) {
    // One overlay at a time: a second request is ignored until hideOverlay has run.
    if (content == nullptr || overlay != nullptr)
        return;
    overlay = std::make_shared<QWL::Bar>();
    overlay->initBar(QWL::kDirectionTopToBottom, "ControllerWidgetOverlayBar");
    overlay->setFreePosition(true);
    overlay->setPosition({0, 0});
    overlay->setSize(getSize());
    // The closing signal has to be connected here, while content still holds the widget; the
    // addChild call below moves it away.
    if (auto* closing = dynamic_cast<IClosingOverlay*>(content.get()))
        m_overlayClose = closing->closed.connect([this] { hideOverlay(); });
    overlay->addChild(std::move(content), "ControllerWidgetOverlay");
    addChild(overlay, "ControllerWidgetOverlayBackground");
    overlay->setActive(true);
    requestLayout();
}

void ControllerWidget::hideOverlay() {
    if (overlay == nullptr)
        return;
    m_overlayClose.disconnect();
    // The overlay goes before its removal can run this again from a slot.
    const std::shared_ptr<QWL::Bar> shown = std::move(overlay);
    overlay.reset();
    shown->setActive(false);
    // The local pointer keeps the bar alive until the removal has finished, even when the call
    // came from a signal of the bar's own content.
    removeChild(shown);
}

bool ControllerWidget::isOverlayShown() const {
    return overlay != nullptr && overlay->isEffectivelyActive();
}

void ControllerWidget::centerOverlay() {
    if (overlay == nullptr)
        return;
    const QWL::Size size = getSize();
    overlay->setPosition({0, 0});
    overlay->setSize(size);
    const auto& children = overlay->getChildren();
    if (children.empty())
        return;
    const QWL::Size content = children.front()->getSize();
    // Halves are taken separately: a picture 800 wide with content 301 wide gives 400 - 150 = 250.
    // Content larger than the picture gets a negative position and sticks out on both sides.
    children.front()->setPosition({size.width / 2 - content.width / 2, size.height / 2 - content.height / 2});
}

namespace {

bool isTrue(const QWL::Widget& widget, GP::InternedString name) {
    const std::string* value = widget.findProperty(name);
    return value != nullptr && *value == "true";
}

// Button menus are known by their type name, which the widget library gives them.
bool isButtonMenu(const QWL::Widget& widget) {
    static const GP::InternedString type = GP::InternedString::fromString("ButtonMenu");
    return widget.getTypeName() == type;
}

} // namespace

// Decides whether the box takes a pointer or leaves it to a widget lying beneath it. False means
// that an earlier sibling has, at that point, a widget marked for mouse input, one marked as
// ignored, or a button menu.
bool ControllerWidget::boxAcceptsPointer(ControllerWidget& /*picture*/, const std::weak_ptr<QWL::Widget>& box,
                                         const QWL::Point& point) {
    const std::shared_ptr<QWL::Widget> shown = box.lock();
    // While the box is pressed it keeps the pointer, so a drag is not lost when it crosses a
    // button.
    if (shown == nullptr || shown->isDown() || shown->getParent() == nullptr)
        return true;
    const QWL::Point at{shown->getAbsolutePosition().x + point.x, shown->getAbsolutePosition().y + point.y};
    const QWL::Widget::ChildList& siblings = shown->getParent()->getChildren();
    // The siblings are walked from the back to find the box and then onwards to those added before
    // it. For children page, bar, box the loop below asks bar first and then page; siblings added
    // after the box are not asked.
    auto own = siblings.rbegin();
    while (own != siblings.rend() && !((*own)->getId() == shown->getId()))
        ++own;
    if (own == siblings.rend())
        return true;
    for (auto below = std::next(own); below != siblings.rend(); ++below) {
        const std::shared_ptr<QWL::Widget> hit = (*below)->widgetAt(at);
        if (hit != nullptr && (isTrue(*hit, WidgetPropertyNames::mouseInput) ||
                               isTrue(*hit, WidgetPropertyNames::ignoreWidget) || isButtonMenu(*hit)))
            return false;
    }
    return true;
}

bool isShowAllLabelsEnabled() {
    // A cast of null gives null, so a missing application and one without this setting both count
    // as off.
    const auto* setting = dynamic_cast<const IShowAllLabelsSetting*>(UIA::getApplication());
    return setting != nullptr && setting->getShowAllLabels();
}

} // namespace OV
