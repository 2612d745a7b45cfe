// The widget: tree operations, setters and the requests they record.

#include "OV/QWL/Widget.h"

#include "OV/QWL/Pane.h"
#include "Saturate.h"
#include "StyleMatchCache.h"
#include "ZOrder.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// Keeps the widget tree and turns each change into requests for later work. Setters compare first,
// store the value and then mark the widget for repaint, layout or restyling; the pane is told
// through invalidate and requestLayout. Widgets outside the managed layout take their geometry at
// once in placeNow. Three things must stay in step when children change: the pane pointer of the
// whole subtree, the cached z order, which is cleared to mark it stale, and the count of flagged
// descendants on every ancestor.
constexpr Size kInitMinimumSize{18, 18};

// The text must not be null, since its length is found by reading up to the terminator.
GP::InternedString intern(const char* text) {
    return GP::InternedString::fromText(text, std::char_traits<char>::length(text));
}

} // namespace

Widget::Widget() = default;

Widget::~Widget() {
    // The children outlive this widget only when someone else holds them: they leave the tree as detached widgets.
    // A dying parent cannot take the focus of a child, so the children forget it before they leave the pane.
    for (const auto& child : m_children) {
        // Cleared before detachChild runs the child's handlers, so they cannot climb into the
        // widget being destroyed.
        child->m_parent = nullptr;
        detachChild(*child);
    }
    m_children.clear();
    m_zOrderedChildren.clear();
    if (m_pane != nullptr)
        m_pane->requestLayoutAndRepaint();
    forgetWidgetStyle(*this);
}

// Passes the wheel on to the parent; at the root it ends without effect.
void Widget::onWheel(UIA::MouseWheelEventData* data) {
    if (m_parent != nullptr)
        m_parent->onWheel(data);
}

void Widget::setWidth(std::int32_t width) {
    setSize({width, m_size.height});
}

void Widget::setHeight(std::int32_t height) {
    setSize({m_size.width, height});
}

// Picks the first case that applies: the whole clip, the inner rectangle cut to the clip, or the
// region of the children. On false, out is left untouched and there is nothing to clip to.
bool Widget::getClipRegion(GP::Region& out) {
    if (m_clipRect.isEmpty())
        return false;
    if (hasFlag(kWidgetClipChildren)) {
        out.setRect(m_clipRect);
        return true;
    }
    if (hasFlag(kWidgetClipToInner)) {
        out.setRect(intersectRects(innerRect(), m_clipRect));
        return true;
    }
    if (m_childrenRegion.isEmpty())
        return false;
    m_childrenRegion.copyTo(out);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Builder steps

void Widget::initStyleName(const char* name) {
    // A null name keeps the current style name; the size and style steps below still run.
    if (name != nullptr) {
        m_styleName = intern(name);
        restyle();
    }
    if (m_minimumSize != kInitMinimumSize) {
        m_minimumSize = kInitMinimumSize;
        // Applies the new minimum to the current size, and the call below then brings the widget
        // to the minimum itself: 100 by 40 passes here unchanged and ends at 18 by 18, as long as
        // no smaller maximum is set.
        setSize(m_size);
    }
    setSize(m_minimumSize);
    changeFlag(kWidgetStyleDirty, true);
    // Asked for explicitly because setSize returns early when the size stays the same.
    requestLayout();
    markChildrenStyleDirty();
    // restyle is skipped for a null name and does nothing without a pane, so the widget's own
    // entry is dropped here in any case.
    forgetStyleMatches(*this);
}

Widget& Widget::init(const char* name) {
    initStyleName(name);
    return *this;
}

// ---------------------------------------------------------------------------------------------------------------
// Tree

void Widget::addChild(std::shared_ptr<Widget> child, const std::string& id) {
    // A null child is ignored. A child that already has a parent leaves it first, so adding a
    // widget again to the same parent moves it to the end under the new id.
    if (!child)
        return;
    child->m_id = GP::InternedString::fromString(id);
    if (child->m_parent != nullptr)
        child->m_parent->removeChildByPointer(child.get());
    child->m_parent = this;
    // The pane is set before the layout request, which could not reach it otherwise.
    child->setPaneRecursive(m_pane);
    child->changeFlag(kWidgetStyleDirty, true);
    child->requestLayout();
    child->markChildrenStyleDirty();
    forgetStyleMatches(*this);
    requestLayout();
    // Counted before the move below empties the pointer. A flagged child with 2 flagged
    // descendants adds 3 to this widget and to each ancestor.
    const std::int32_t flagged = child->m_flaggedDescendants + (child->hasFlag(kWidgetWantsAfterPaint) ? 1 : 0);
    m_children.push_back(std::move(child));
    // sortChildrenByZ compares only the sizes of the two lists, so every change to the children or
    // their z indexes must clear this one.
    m_zOrderedChildren.clear();
    addToAncestorsFlaggedCount(flagged);
}

bool Widget::removeChild(const std::shared_ptr<Widget>& child) {
    return removeChildByPointer(child.get());
}

bool Widget::removeChildByPointer(Widget* child) {
    const auto found = std::find_if(m_children.cbegin(), m_children.cend(),
                                    [child](const std::shared_ptr<Widget>& c) { return c.get() == child; });
    return removeChildAt(found);
}

bool Widget::removeChildAt(ChildList::const_iterator position) {
    if (position == m_children.cend())
        return false;
    // Keeps the child alive after the erase, which may drop its last other owner.
    std::shared_ptr<Widget> child = *position;
    m_children.erase(position);
    m_zOrderedChildren.clear();
    addToAncestorsFlaggedCount(-(child->m_flaggedDescendants + (child->hasFlag(kWidgetWantsAfterPaint) ? 1 : 0)));
    // Runs while m_parent is still set, so the child's handlers can still reach the parent they
    // are leaving.
    child->setPaneRecursive(nullptr);
    child->m_parent = nullptr;
    requestLayout();
    return true;
}

bool Widget::removeFromParent() {
    return m_parent != nullptr && m_parent->removeChildByPointer(this);
}

// Takes the child and its subtree out of the pane, descendants first. The parent's child list, z
// order and flagged count are left to the caller.
void Widget::detachChild(Widget& child) {
    for (const auto& grandChild : child.m_children)
        grandChild->setPaneRecursive(nullptr);
    if (child.m_pane != nullptr) {
        child.onLiveChanged(false);
        Pane* pane = child.m_pane;
        // Cleared before forgetWidget, so the pane finds the child already gone; setPaneRecursive
        // does it the other way round.
        child.m_pane = nullptr;
        pane->forgetWidget(&child);
        forgetStyleMatches(child);
        child.changeFlag(kWidgetLive, false);
    }
    child.m_parent = nullptr;
}

void Widget::removeAllChildren() {
    // Moved to a local list so that handlers run by detachChild find this widget without children,
    // and the loop does not walk a list they could change.
    const ChildList children = std::move(m_children);
    m_children.clear();
    for (const auto& child : children)
        detachChild(*child);
    // Passed by value, so the walk can change this widget's own count first. A count of 4 here
    // drops to 0, and an ancestor with 6 keeps 2.
    addToAncestorsFlaggedCount(-m_flaggedDescendants);
    m_zOrderedChildren.clear();
    requestLayout();
}

void Widget::swapChildren(Widget* a, Widget* b) {
    const auto find = [this](Widget* w) {
        return std::find_if(m_children.begin(), m_children.end(),
                            [w](const std::shared_ptr<Widget>& c) { return c.get() == w; });
    };
    const auto first = find(a);
    const auto second = find(b);
    // Both must be children of this widget; otherwise the order stays as it is.
    if (first == m_children.end() || second == m_children.end())
        return;
    std::iter_swap(first, second);
    m_zOrderedChildren.clear();
}

void Widget::setZIndex(std::int32_t zIndex) {
    if (zIndex == m_zIndex)
        return;
    m_zIndex = zIndex;
    if (m_parent != nullptr) {
        requestLayoutUp();
        // The parent's sorted list has the right size but the wrong order now, so it must be
        // cleared to be rebuilt.
        m_parent->m_zOrderedChildren.clear();
    }
}

void Widget::bringToFront() {
    if (m_parent == nullptr)
        return;
    m_parent->sortChildrenByZ();
    // The sorted list holds at least this widget, so back() is valid. A highest index of 5 gives
    // 6, even if that 5 is this widget's own.
    setZIndex(m_parent->m_zOrderedChildren.back()->m_zIndex + 1);
}

void Widget::sendToBack() {
    if (m_parent == nullptr)
        return;
    m_parent->sortChildrenByZ();
    setZIndex(m_parent->m_zOrderedChildren.front()->m_zIndex - 1);
}

void Widget::sortChildrenByZ() {
    // Equal sizes mean the sorted list is current, which holds only because every change clears
    // it.
    if (m_zOrderedChildren.size() == m_children.size())
        return;
    m_zOrderedChildren = m_children;
    stableSortByZ(m_zOrderedChildren);
}

void Widget::setPaneRecursive(Pane* pane) {
    // Children go first, and before the early return, so a subtree is walked even if this widget
    // already has the pane.
    for (const auto& child : m_children)
        child->setPaneRecursive(pane);
    if (pane == m_pane)
        return;
    if (Pane* old = m_pane; old != nullptr) {
        // The handler and forgetWidget run while m_pane still names the old pane.
        if (isLive())
            onLiveChanged(false);
        old->forgetWidget(this);
    }
    m_pane = pane;
    forgetStyleMatches(*this);
    // Joining a pane does not make the widget live here; the flag is cleared on entering as well
    // as on leaving.
    changeFlag(kWidgetLive, false);
}

void Widget::addToAncestorsFlaggedCount(std::int32_t delta) {
    // Starts at this widget, not at its parent, so the count of the widget itself is changed too.
    for (Widget* w = this; w != nullptr; w = w->m_parent)
        w->m_flaggedDescendants += delta;
}

void Widget::markChildrenStyleDirty() {
    for (const auto& child : m_children)
        child->markStyleDirty();
}

// ---------------------------------------------------------------------------------------------------------------
// Setters

void Widget::setActive(bool active) {
    const std::uint32_t before = getFlags();
    changeFlag(kWidgetActive, active);
    if (m_parent != nullptr)
        changeFlag(kWidgetInheritedActive, m_parent->isEffectivelyActive());
    // Compares all flags after both changes, so a call that alters only the inherited bit still
    // asks for layout, and one that alters nothing costs none.
    if (getFlags() != before)
        requestLayoutUp();
}

void Widget::setVisible(bool visible) {
    if (isVisible() == visible)
        return;
    changeFlag(kWidgetVisible, visible);
    invalidate();
}

void Widget::setEnabled(bool enabled) {
    if (isEffectivelyEnabled() == enabled)
        return;
    changeFlag(kWidgetEnabled, enabled);
    requestLayout();
}

void Widget::setSelected(bool selected) {
    if (isSelected() == selected)
        return;
    changeFlag(kWidgetSelected, selected);
    invalidate();
}

void Widget::setHoverSensitive(bool sensitive) {
    changeFlag(kWidgetHoverSensitive, sensitive);
    // A widget that stops being sensitive gives up a hover it already has.
    if (!sensitive && m_pane != nullptr && m_pane->getHoverWidget() == this)
        m_pane->setHoverWidget(nullptr);
}

void Widget::setFocusable(bool focusable) {
    changeFlag(kWidgetFocusable, focusable);
}

void Widget::setAcceptsInput(bool accepts) {
    changeFlag(kWidgetAcceptsInput, accepts);
}

void Widget::setFreePosition(bool free) {
    changeFlag(kWidgetFreePosition, free);
}

void Widget::setLayoutManaged(bool managed) {
    changeFlag(kWidgetLayoutManaged, managed);
}

void Widget::setPopupLayer(bool popupLayer) {
    m_popupLayer = popupLayer;
    if (m_pane != nullptr) {
        // shared_from_this throws if no shared pointer owns the widget, so a popup in a pane must
        // be a shared object. Without a pane only the member is recorded, which still changes how
        // setSize works.
        if (popupLayer)
            m_pane->addPopup(shared_from_this());
        else
            m_pane->removePopup(this);
    }
    requestLayout();
    requestLayoutUp();
}

// Records the rectangle the widget is about to leave in its parent's region, so it must run before
// position or size change. Nothing is recorded for a widget that is not shown or whose parent is
// not.
void Widget::vacateOldRectangle() {
    if (m_parent == nullptr || !isVisible() || !m_parent->isVisible())
        return;
    const Point& origin = m_parent->m_absolutePosition;
    const std::int64_t left = std::int64_t(m_absolutePosition.x) - origin.x;
    const std::int64_t top = std::int64_t(m_absolutePosition.y) - origin.y;
    // In the parent's coordinates: a parent at (100, 50) and a widget at (130, 70) of 40 by 20
    // give left 30, top 20, right 70, bottom 40.
    m_parent->m_vacatedRegion.addRect(
        {saturated(left), saturated(top), saturated(left + m_size.width), saturated(top + m_size.height)});
    if (m_pane != nullptr)
        m_pane->requestRepaint();
}

void Widget::setPosition(const Point& position) {
    if (position == m_position)
        return;
    vacateOldRectangle();
    m_position = position;
    requestLayout();
}

// The minimum is applied first and the maximum last, so the maximum wins a conflict: minimum 50
// and maximum 30 give 30. A maximum of 0 or less means no limit on that axis.
Size Widget::limitedSize(const Size& requested) const {
    Size size = requested;
    size.width = std::max(size.width, m_minimumSize.width);
    if (m_maximumSize.width > 0 && m_maximumSize.width < size.width)
        size.width = m_maximumSize.width;
    size.height = std::max(size.height, m_minimumSize.height);
    if (m_maximumSize.height > 0 && m_maximumSize.height < size.height)
        size.height = m_maximumSize.height;
    return size;
}

void Widget::setSize(const Size& requested) {
    const Size size = limitedSize(requested);
    // Compared after limiting, so repeating a request that is too large changes nothing: with a
    // maximum of 120, asking for 200 again still gives 120.
    if (size == m_size)
        return;
    // A widget placed by its parent can shift its siblings, so the parent is laid out too. A free
    // or popup widget moves nobody and only has to give up its old rectangle.
    if (!hasFlag(kWidgetFreePosition) && !m_popupLayer) {
        m_size = size;
        requestLayoutUp();
        return;
    }
    vacateOldRectangle();
    m_size = size;
    requestLayout();
}

void Widget::setMinimumSize(const Size& size) {
    if (size == m_minimumSize)
        return;
    m_minimumSize = size;
    setSize(m_size);
}

void Widget::setMaximumSize(const Size& size) {
    if (size == m_maximumSize)
        return;
    m_maximumSize = size;
    // Only the limited size is stored, so lifting a maximum later does not bring back a larger
    // size asked for before.
    setSize(m_size);
}

void Widget::setMargin(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const Margins margin{left, top, right, bottom};
    if (margin == m_margin)
        return;
    m_margin = margin;
    requestLayout();
}

void Widget::setOuterMargin(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const Margins margin{left, top, right, bottom};
    if (margin == m_outerMargin)
        return;
    m_outerMargin = margin;
    // The outer margin affects the place the parent gives the widget, so the request goes up;
    // setMargin needs only the widget's own layout.
    requestLayoutUp();
}

void Widget::setReservedSpace(std::int32_t x, std::int32_t y) {
    const Point space{x, y};
    if (space == m_reservedSpace)
        return;
    m_reservedSpace = space;
    requestLayout();
}

void Widget::setStyleName(const std::string& name) {
    m_styleName = GP::InternedString::fromString(name);
    restyle();
}

// Returns whether anything changed. A new name counts as a change even with an empty value.
bool Widget::setProperty(GP::InternedString name, const std::string& value) {
    const auto [entry, inserted] = m_properties.try_emplace(name, value);
    if (!inserted) {
        if (entry->second == value)
            return false;
        entry->second = value;
    }
    changeFlag(kWidgetStyleDirty, true);
    requestLayout();
    // Rules that read the attribute on the widget itself restyle it alone; only a rule that reads it on an
    // ancestor restyles the subtree.
    if (styleReadsOnAncestors(name))
        markChildrenStyleDirty();
    return true;
}

// Null means the property was never set, which differs from one set to an empty string.
const std::string* Widget::findProperty(GP::InternedString name) const {
    const auto found = m_properties.find(name);
    return found != m_properties.end() ? &found->second : nullptr;
}

void Widget::startTimer(std::int32_t ticks) {
    // Negative ticks count as 0, which stops the timer. Without a pane the count waits in
    // m_pendingTimerTicks.
    ticks = std::max(ticks, 0);
    if (m_pane == nullptr) {
        m_pendingTimerTicks = ticks;
        return;
    }
    if (ticks > 0) {
        m_pane->setWidgetTimer(this, ticks);
        return;
    }
    // Only a timer the pane already knows is set to 0; Pane::fireTimers erases such entries later.
    if (m_pane->getWidgetTimers().count(this) != 0)
        m_pane->setWidgetTimer(this, 0);
    m_pendingTimerTicks = 0;
}

void Widget::markStyleDirty() {
    changeFlag(kWidgetStyleDirty, true);
    requestLayout();
    markChildrenStyleDirty();
}

// Drops the match entries of the whole subtree. Without a pane it returns at once and leaves the
// children alone too.
void Widget::restyle() {
    if (m_pane == nullptr)
        return;
    forgetStyleMatches(*this);
    for (const auto& child : m_children)
        child->restyle();
}

// ---------------------------------------------------------------------------------------------------------------
// Requests

void Widget::invalidate(std::uint32_t bits) {
    // Zero stands for all bits. Bits are added to those already waiting, so earlier requests are
    // kept.
    m_dirtyBits.fetch_or(bits != 0 ? bits : ~std::uint32_t{0});
    if (Pane* pane = m_pane; pane != nullptr)
        pane->requestRepaint();
}

void Widget::requestLayout() {
    // An unmanaged widget is not recorded for a later pass; its geometry is up to date when the
    // call returns.
    if (!hasFlag(kWidgetLayoutManaged)) {
        placeNow();
        return;
    }
    // The widget's words first, then the pane's: an update that takes the pane's request then finds the widget's.
    m_relayoutPending.store(1);
    m_dirtyBits.fetch_or(~std::uint32_t{0});
    if (Pane* pane = m_pane; pane != nullptr)
        pane->requestLayoutAndRepaint();
}

void Widget::requestLayoutUp() {
    if (!hasFlag(kWidgetLayoutManaged)) {
        placeNow();
        return;
    }
    // Goes up one level only: the parent gets a plain requestLayout, which does not climb further.
    if (m_parent != nullptr)
        m_parent->requestLayout();
    requestLayout();
}

// A widget outside the layout pass's care takes its geometry at once.
void Widget::placeNow() {
    Rect parentClip;
    // The clip is the parent's inner rectangle cut to the parent's own clip, the pane's rectangle
    // for a root, or the widget's own rectangle when it has neither.
    if (m_parent != nullptr)
        parentClip = intersectRects(m_parent->innerRect(), m_parent->m_clipRect);
    else if (m_pane != nullptr)
        parentClip = m_pane->getRect();
    else
        parentClip = getAbsoluteRect();
    GP::Region scratch;
    updateAbsoluteGeometry(parentClip, scratch, false);
    invalidate();
    if (m_parent != nullptr)
        m_parent->invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Queries

Rect Widget::getAbsoluteRect() const {
    const std::int64_t x = m_absolutePosition.x;
    const std::int64_t y = m_absolutePosition.y;
    // Added in 64 bits and then held: x = 2147483600 with width 100 gives a right edge of
    // 2147483647 instead of a negative one.
    return {m_absolutePosition.x, m_absolutePosition.y, saturated(x + m_size.width), saturated(y + m_size.height)};
}

Rect Widget::innerRect() const {
    const std::int64_t x = m_absolutePosition.x;
    const std::int64_t y = m_absolutePosition.y;
    // With x = 10, width 100 and margins of 5 left and 8 right, the inner rectangle runs from 15
    // to 102.
    return {saturated(x + m_margin.left), saturated(y + m_margin.top), saturated(x + m_size.width - m_margin.right),
            saturated(y + m_size.height - m_margin.bottom)};
}

bool Widget::hasFocus() const {
    return m_pane != nullptr && m_pane->getFocusWidget() == this;
}

bool Widget::isInputWidget() const {
    return m_pane != nullptr && m_pane->getInputWidget() == this;
}

bool Widget::isOver() const {
    return m_pane != nullptr && m_pane->getHoverWidget() == this;
}

bool Widget::isDown() const {
    // Only button 1 counts; a press with another button leaves the widget pressed but not down.
    return m_pane != nullptr && m_pane->getPressedWidget() == this && m_pane->isButtonPressed(1);
}

bool Widget::containsFocus() const {
    if (m_pane == nullptr)
        return false;
    // Climbs from the focus widget, so the cost depends on its depth and not on the size of this
    // subtree.
    for (const Widget* w = m_pane->getFocusWidget(); w != nullptr; w = w->m_parent)
        if (w == this)
            return true;
    return false;
}

// A widget counts as its own ancestor, and null gives false.
bool Widget::hasAncestor(const Widget* ancestor) const {
    for (const Widget* w = this; w != nullptr; w = w->m_parent)
        if (w == ancestor)
            return true;
    return false;
}

float Widget::getScaleFactor() const {
    return m_pane != nullptr ? m_pane->getScale() : 1.0f;
}

void Widget::setFocus() {
    if (m_pane == nullptr)
        return;
    // The input widget is cleared first, so keys do not go on to an old one while this widget has
    // the focus.
    m_pane->setInputWidget(nullptr);
    m_pane->setFocusWidget(this);
}

void Widget::clearFocus() {
    if (!containsFocus())
        return;
    // containsFocus is true only with a pane, so m_pane needs no test of its own.
    m_pane->setInputWidget(nullptr);
    m_pane->dropFocus();
}

// Follows the same order as the pointer hit test, topmost child first, but asks no widget to
// intercept and needs no event.
Widget* Widget::findWidgetAt(const Point& point) {
    if (!isEffectivelyActive() || !isVisible() || !isEffectivelyEnabled())
        return nullptr;
    if (point.x < m_clipRect.left || point.x >= m_clipRect.right || point.y < m_clipRect.top ||
        point.y >= m_clipRect.bottom)
        return nullptr;
    sortChildrenByZ();
    for (auto child = m_zOrderedChildren.rbegin(); child != m_zOrderedChildren.rend(); ++child)
        if (Widget* hit = (*child)->findWidgetAt(point))
            return hit;
    if (m_hitTest && !m_hitTest(Point{point.x - m_absolutePosition.x, point.y - m_absolutePosition.y}))
        return nullptr;
    return this;
}

std::shared_ptr<Widget> Widget::widgetAt(const Point& point) {
    Widget* hit = findWidgetAt(point);
    // Throws if no shared pointer owns the widget that was hit.
    return hit != nullptr ? hit->shared_from_this() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// States

const std::vector<WidgetState>& widgetStates() {
    // Built on the first call and shared afterwards, so the names are interned once. Each entry
    // pairs a name with a check that reads the widget's current state.
    static const std::vector<WidgetState> states{
        {intern("enabled"), [](const Widget& w) { return w.isEffectivelyEnabled(); }},
        {intern("selected"), [](const Widget& w) { return w.isSelected(); }},
        {intern("down"), [](const Widget& w) { return w.isDown(); }},
        {intern("over"), [](const Widget& w) { return w.isOver(); }},
        {intern("focus"), [](const Widget& w) { return w.hasFocus(); }},
        {intern("input"), [](const Widget& w) { return w.isInputWidget(); }},
        {intern("dormant"), [](const Widget& w) { return w.isDormant(); }},
    };
    return states;
}

} // namespace OV::QWL
