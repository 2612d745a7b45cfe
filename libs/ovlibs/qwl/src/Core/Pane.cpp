// The pane: its tree, roles, popups and timers, and the update and paint entry points.

#include "OV/QWL/Pane.h"

#include "OV/QWL/Canvas.h"
#include "OV/QWL/Widget.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/EventTimerManager.h"

#include <algorithm>

namespace OV::QWL {

Pane::Pane() {
    registerPane(this);
}

Pane::~Pane() {
    if (m_root) {
        // Only the pointers: the widgets may outlive the pane, but nothing of it may be called from here on.
        std::vector<Widget*> stack;
        stack.push_back(m_root.get());
        while (!stack.empty()) {
            Widget* w = stack.back();
            stack.pop_back();
            for (const auto& child : w->getChildren())
                stack.push_back(child.get());
            w->m_pane = nullptr;
            w->changeFlag(kWidgetLive, false);
        }
    }
    for (const auto& popup : m_popups)
        popup->m_pane = nullptr;
    unregisterPane(this);
}

Rect Pane::getRect() const {
    return {0, 0, m_size.width, m_size.height};
}

void Pane::invalidateRoot() {
    if (m_root)
        m_root->invalidate();
}

void Pane::openFileDialog(bool, const std::string&, const std::string&, FileDialogCallback) {}

// ---------------------------------------------------------------------------------------------------------------
// Tree and popups

void Pane::setRootWidget(std::shared_ptr<Widget> root, const std::string& id) {
    closePopups();
    if (m_root)
        m_root->setPaneRecursive(nullptr);
    m_root = std::move(root);
    if (!m_root)
        return;
    m_root->setPaneRecursive(this);
    m_root->m_id = GP::InternedString::fromString(id);
    m_root->setSize(m_size);
    m_root->changeFlag(kWidgetStyleDirty, true);
    m_root->requestLayout();
    m_root->markChildrenStyleDirty();
    m_root->requestLayout();
    updateLayoutOnly();
}

void Pane::setSize(std::int32_t width, std::int32_t height) {
    const Size size{width, height};
    if (size == m_size)
        return;
    m_size = size;
    if (m_root) {
        m_root->setSize(size);
        m_root->requestLayout();
    }
    closePopups();
}

void Pane::closePopups() {
    while (!m_popups.empty()) {
        const std::shared_ptr<Widget> first = m_popups.front();
        if (first->getParent() != nullptr)
            first->removeFromParent();
        // A popup that was not registered through its pane (or has no parent) is unregistered directly.
        if (!m_popups.empty() && m_popups.front() == first)
            removePopup(first.get());
    }
}

void Pane::addPopup(std::shared_ptr<Widget> popup) {
    if (!popup)
        return;
    const bool wasEmpty = m_popups.empty();
    std::erase(m_popups, popup);
    m_popups.push_back(std::move(popup));
    if (wasEmpty)
        popupsOpenSignal(true);
}

void Pane::removePopup(Widget* popup) {
    const auto found = std::find_if(m_popups.begin(), m_popups.end(),
                                    [popup](const std::shared_ptr<Widget>& p) { return p.get() == popup; });
    if (found == m_popups.end())
        return;
    m_popups.erase(found);
    if (m_popups.empty())
        popupsOpenSignal(false);
}

std::shared_ptr<Widget> Pane::widgetAt(const Point& point) {
    for (auto popup = m_popups.rbegin(); popup != m_popups.rend(); ++popup)
        if (Widget* hit = (*popup)->findWidgetAt(point))
            return hit->shared_from_this();
    return m_root ? m_root->widgetAt(point) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Roles

void Pane::setHoverWidget(Widget* widget) {
    if (widget == m_hover)
        return;
    if (m_hover != nullptr && m_hover->hasFlag(kWidgetHoverSensitive))
        m_hover->invalidate();
    m_hover = widget;
    if (widget != nullptr && widget->hasFlag(kWidgetHoverSensitive) && widget->isEffectivelyEnabled())
        widget->invalidate();
}

void Pane::setPressedWidget(Widget* widget) {
    if (widget == m_pressed)
        return;
    if (m_pressed != nullptr)
        m_pressed->invalidate();
    if (widget != nullptr)
        widget->invalidate();
    m_pressed = widget;
}

void Pane::cancelPointer() {
    setHoverWidget(nullptr);
    setPressedWidget(nullptr);
}

void Pane::setFocusWidget(Widget* widget) {
    Widget* target = widget;
    while (target != nullptr && !target->isFocusable() && target->getParent() != nullptr)
        target = target->getParent();
    if (target == m_focus)
        return;
    if (target != nullptr && target->isFocusable()) {
        Widget* old = m_focus;
        if (old != nullptr)
            old->invalidate();
        m_previousFocus = old;
        m_focus = target;
        target->invalidate();
        focusChanged();
        return;
    }
    if (m_focus != nullptr)
        dropFocus();
}

void Pane::setInputWidget(Widget* widget) {
    if (widget == m_input)
        return;
    Widget* target = widget;
    while (target != nullptr && !target->hasFlag(kWidgetAcceptsInput) && target->getParent() != nullptr)
        target = target->getParent();
    if (target != nullptr && target == m_input)
        return;
    if (target != nullptr && (!target->hasFlag(kWidgetAcceptsInput) || !target->isEffectivelyEnabled()))
        target = nullptr;
    Widget* old = m_input;
    m_input = target;
    textInputChanged(target != nullptr, target);
    if (old != nullptr) {
        old->invalidate();
        old->onFocusChanged();
    }
    if (target != nullptr) {
        setFocusWidget(target);
        target->invalidate();
        target->onFocusChanged();
    }
}

void Pane::restorePreviousFocus() {
    setInputWidget(nullptr);
    if (m_previousFocus == nullptr) {
        dropFocus();
        return;
    }
    Widget* previous = std::exchange(m_previousFocus, nullptr);
    const std::shared_ptr<Widget> keep = previous->shared_from_this();
    setFocusWidget(keep.get());
}

void Pane::forgetWidget(Widget* widget) {
    if (widget == nullptr)
        return;
    const bool hadFocus = m_focus == widget;
    if (m_entered == widget)
        m_entered = nullptr;
    if (m_hover == widget)
        m_hover = nullptr;
    if (hadFocus)
        m_focus = nullptr;
    if (m_previousFocus == widget)
        m_previousFocus = nullptr;
    if (m_input == widget)
        m_input = nullptr;
    if (m_root.get() == widget)
        m_root.reset();
    if (m_pressed == widget)
        setPressedWidget(nullptr);
    if (hadFocus && widget->getParent() != nullptr) {
        const std::shared_ptr<Widget> parent = widget->getParent()->shared_from_this();
        setFocusWidget(parent.get());
    }
    removePopup(widget);
    if (const auto timer = m_timers.find(widget); timer != m_timers.end())
        timer->second = 0;
    if (m_pointerFilterOwner == widget) {
        m_pointerFilter = nullptr;
        m_pointerFilterOwner = nullptr;
    }
}

bool Pane::isButtonPressed(int index) const {
    return index >= 0 && index < static_cast<int>(m_pressedButtons.size()) && m_pressedButtons[index] != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Timers and settings

void Pane::setWidgetTimer(Widget* widget, std::int32_t ticks) {
    m_timers[widget] = ticks;
    UIA::EventTimerManager::wakeInstance();
}

void Pane::raiseFlags(std::uint32_t bits) {
    if ((m_flags.fetch_or(bits) & bits) != bits)
        UIA::EventTimerManager::wakeInstance();
}

bool Pane::needsTick() const {
    return m_flags.load() != 0 || !m_timers.empty();
}

std::int32_t Pane::getTimingSetting(int index) const {
    if (index < 0 || index >= static_cast<int>(m_tickSettings.size()))
        return 0;
    return m_tickSettings[index];
}

void Pane::setPointerFilter(PointerFilter filter, Widget* owner) {
    m_pointerFilter = std::move(filter);
    m_pointerFilterOwner = owner;
}

// ---------------------------------------------------------------------------------------------------------------
// Passes

std::uint32_t Pane::runLayoutIterations(const Rect& rootClip, GP::Region& collected) {
    std::uint32_t flags = m_flags.exchange(0);
    int iterations = 0;
    while ((flags & kPaneLayout) != 0) {
        m_root->layoutPass(this, rootClip, collected);
        ++iterations;
        flags = (flags & ~kPaneLayout) | m_flags.exchange(0);
        if (iterations >= kMaxLayoutIterations && (flags & kPaneLayout) != 0) {
            // Layout asked for during the last iteration waits for the next update; its repaint is collected now.
            m_flags.fetch_or(kPaneLayout);
            flags &= ~kPaneLayout;
        }
    }
    return flags;
}

void Pane::update(GP::Region& dirty) {
    if (!m_root)
        return;
    const Rect rect = getRect();
    const std::uint32_t flags = runLayoutIterations(rect, dirty);
    if ((flags & kPaneRepaint) != 0) {
        for (auto popup = m_popups.rbegin(); popup != m_popups.rend(); ++popup)
            (*popup)->collectDirtyRegion(dirty);
        m_root->collectDirtyRegion(dirty);
    }
    GP::Region::intersect(dirty, dirty, GP::Region(rect));
}

void Pane::updateLayoutOnly() {
    if (!m_root)
        return;
    GP::Region scratch;
    runLayoutIterations(Rect{0, 0, 100, 100}, scratch);
    m_root->requestLayout();
}

void Pane::paint(Canvas& canvas, GP::Region& dirty, int layers) {
    if (!m_root)
        return;
    m_scale = canvas.getScale();
    if (!dirty.isEmpty()) {
        paintRegion(layers, dirty, canvas);
    } else {
        const Size size = m_root->getSize();
        GP::Region whole;
        if (size.width >= 1 && size.height >= 1)
            whole.setRect({0, 0, size.width, size.height});
        paintRegion(layers, whole, canvas);
    }
    m_root->afterPaintWalk();
}

void Pane::paintRegion(int layers, GP::Region& dirty, Canvas& canvas) {
    if (!m_root)
        layers = kPaintPopupLayers;
    if (layers != kPaintPopupLayers) {
        const Rect& rootClip = m_root->getClipRect();
        dirty.forEachRect([&](const Rect& r) {
            if (r.intersects(rootClip))
                canvas.fillRectNoBlend(intersectRects(r, rootClip), 0);
        });
    }
    m_scale = canvas.getScale();
    if (layers != kPaintPopupLayers) {
        if ((layers == kPaintRootLayer || layers == kPaintAllLayers) &&
            dirty.classifyRect(m_root->getClipRect()) != GP::RectCoverage::Outside)
            m_root->paintTree(canvas, dirty);
        if (layers != kPaintAllLayers)
            return;
    }
    for (std::size_t i = 0; i < m_popups.size(); ++i) {
        const std::shared_ptr<Widget> popup = m_popups[i];
        if (dirty.classifyRect(popup->getClipRect()) != GP::RectCoverage::Outside)
            popup->paintTree(canvas, dirty);
    }
}

} // namespace OV::QWL
