// The widget's side of the passes: layout, dirty-region collection, painting in two phases and the after-paint walk.

#include "OV/QWL/Canvas.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Widget.h"
#include "Saturate.h"
#include "StyleMatchCache.h"

namespace OV::QWL {

namespace {

// The region holds a rectangle or bounds to clear: an emptied region keeps nothing to clear, and clearing it would
// only write.
bool holdsAnything(const GP::Region& region) {
    return region.nodeCount() != 0 || region.bounds() != Rect{};
}

} // namespace

void PaintContext::init(Canvas& target, const GP::Region& dirty, const Rect& clip) {
    canvas = &target;
    dirtyRegion = &dirty;
    clipRect = &clip;
    scale = target.getScale();
    phase = kPaintBackground;
}

void Widget::adoptPane(Pane* pane) {
    if (m_pane == pane)
        return;
    m_pane = pane;
    changeFlag(kWidgetStyleDirty, true);
    forgetStyleMatches(*this);
}

void Widget::attachWalk(Pane* pane, bool live) {
    adoptPane(pane);
    changeFlag(kWidgetInheritedActive, live);
    if (m_popupLayer)
        invalidate();
    if (live != isLive()) {
        if (!live && pane != nullptr && containsFocus()) {
            pane->setInputWidget(nullptr);
            pane->dropFocus();
        }
        if (live)
            readStylesShownWith(*this);
        changeFlag(kWidgetLive, live);
        onLiveChanged(live);
        afterLiveChanged(live);
    }
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const std::shared_ptr<Widget> child = m_children[i];
        if (!live || child->isActive())
            child->attachWalk(pane, live);
    }
}

void Widget::layoutPass(Pane* pane, const Rect& parentClip, GP::Region& collected) {
    Widget* parent = m_parent;
    if (isActive()) {
        if (!isLive()) {
            adoptPane(pane);
            if (parent != nullptr)
                changeFlag(kWidgetInheritedActive, parent->isEffectivelyActive());
            if (!isLive()) {
                readStylesShownWith(*this);
                changeFlag(kWidgetLive, true);
                onLiveChanged(true);
                afterLiveChanged(true);
            }
            for (std::size_t i = 0; i < m_children.size(); ++i) {
                const std::shared_ptr<Widget> child = m_children[i];
                if (child->isActive())
                    child->attachWalk(pane, true);
            }
        }
        if (parent != nullptr)
            changeFlag(kWidgetInheritedEnabled, parent->isEffectivelyEnabled());
        if (hasFlag(kWidgetStyleDirty))
            applyStyle();
        sortChildrenByZ();
        const bool pending = m_relayoutPending.exchange(0) != 0;
        if (pending || (parent != nullptr && parent->hasFlag(kWidgetGeometryChanged))) {
            updateAbsoluteGeometry(parentClip, collected, pending);
            setFlags(getFlags() | kWidgetGeometryChanged | kWidgetAfterPaintPending);
        }
        if (m_pendingTimerTicks != 0 && pane != nullptr) {
            pane->setWidgetTimer(this, m_pendingTimerTicks);
            m_pendingTimerTicks = 0;
        }
        if (pending)
            layoutChildren();
        const Rect childClip = intersectRects(innerRect(), m_clipRect);
        // A child's pass may change the child list (an after-layout hook); each child is held while it runs.
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const std::shared_ptr<Widget> child = m_children[i];
            child->layoutPass(pane, childClip, collected);
        }
        afterLayout();
        changeFlag(kWidgetGeometryChanged, false);
    } else if (isLive() || pane != m_pane) {
        if (parent != nullptr && m_pane != nullptr && containsFocus()) {
            Pane* parentPane = parent->m_pane;
            if (parentPane != nullptr) {
                parentPane->setInputWidget(nullptr);
                const std::shared_ptr<Widget> keep = parent->shared_from_this();
                parentPane->setFocusWidget(keep.get());
            }
        }
        adoptPane(pane);
        if (isLive()) {
            if (m_pane != nullptr && containsFocus()) {
                m_pane->setInputWidget(nullptr);
                m_pane->dropFocus();
            }
            changeFlag(kWidgetLive, false);
            onLiveChanged(false);
            afterLiveChanged(false);
        }
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const std::shared_ptr<Widget> child = m_children[i];
            child->attachWalk(pane, false);
        }
    }
    m_childrenRegion.clear();
    GP::Region childRegion;
    for (const auto& child : m_children)
        if (child->getClipRegion(childRegion))
            GP::Region::unite(m_childrenRegion, m_childrenRegion, childRegion);
}

bool Widget::updateAbsoluteGeometry(const Rect& parentClip, GP::Region& collected, bool collect) {
    if (m_parent == nullptr) {
        m_absolutePosition = {0, 0};
    } else {
        const Widget& p = *m_parent;
        m_absolutePosition = {
            saturated(std::int64_t(p.m_absolutePosition.x) + p.m_margin.left + p.m_reservedSpace.x + m_position.x),
            saturated(std::int64_t(p.m_absolutePosition.y) + p.m_margin.top + p.m_reservedSpace.y + m_position.y)};
    }
    const Rect own = getAbsoluteRect();
    const Rect clip = m_popupLayer ? own : intersectRects(own, parentClip);
    if (clip == m_clipRect)
        return false;
    if (collect) {
        collected.addRect(clip);
        collected.addRect(m_clipRect);
    }
    m_clipRect = clip;
    return true;
}

void Widget::takeDirtyRequestsOfSubtree() {
    for (const auto& child : m_children) {
        if (!child->hasFlag(kWidgetActive) && !child->hasFlag(kWidgetLive))
            continue;
        child->m_dirtyBits.exchange(0);
        child->m_vacatedRegion.clear();
        child->takeDirtyRequestsOfSubtree();
    }
}

void Widget::collectDirtyRegion(GP::Region& out) {
    // Most widgets of a tree are clean at a tick: read first, and take the bits only when some are set (a locked
    // exchange per widget was a fifth of the walk). A clean widget without a vacated region only passes the walk on.
    const std::uint32_t bits = m_dirtyBits.load(std::memory_order_relaxed) != 0 ? m_dirtyBits.exchange(0) : 0;
    if ((bits != 0 || holdsAnything(m_vacatedRegion)) && collectOwnDirtyArea(out, bits)) {
        takeDirtyRequestsOfSubtree();
        return;
    }
    for (const auto& child : m_children)
        if (child->hasFlag(kWidgetActive) || child->hasFlag(kWidgetLive))
            child->collectDirtyRegion(out);
}

bool Widget::collectOwnDirtyArea(GP::Region& out, std::uint32_t bits) {
    // The dirty area is asked only of a widget with bits taken: a clean widget adds its vacated region at most.
    int kind = kDirtyDefault;
    GP::Region area;
    if (bits != 0)
        kind = getDirtyArea(area, bits);
    bool whole = false;
    if (kind == kDirtyWhole || (kind == kDirtyDefault && bits != 0)) {
        out.addRect(getAbsoluteRect());
        whole = true;
    } else if (kind == kDirtyRegion) {
        area.offset(m_absolutePosition.x, m_absolutePosition.y);
        GP::Region::unite(out, out, area);
    } else if (!m_vacatedRegion.isEmpty()) {
        m_vacatedRegion.offset(m_absolutePosition.x, m_absolutePosition.y);
        GP::Region::unite(out, out, m_vacatedRegion);
    }
    if (holdsAnything(m_vacatedRegion))
        m_vacatedRegion.clear();
    return whole;
}

void Widget::paintTree(Canvas& canvas, const GP::Region& dirty) {
    if (m_clipRect.isEmpty() || !isEffectivelyActive() || !isVisible())
        return;
    PaintContext context;
    context.init(canvas, dirty, m_clipRect);
    const auto paintPhase = [&] {
        canvas.setOrigin(m_absolutePosition);
        paint(context);
        canvas.resetClipRect();
        canvas.resetOrigin();
    };
    if (hasFlag(kWidgetPaintBackground))
        paintPhase();
    sortChildrenByZ();
    // Only a child that is painted is held while it paints (its painting may change the child list): most children
    // of a tree lie outside a small dirty region, and a hold is two locked counts on each.
    for (std::size_t i = 0; i < m_zOrderedChildren.size(); ++i) {
        const Widget& candidate = *m_zOrderedChildren[i];
        // The bounds answer for most children of a small dirty region without a call.
        if (candidate.m_popupLayer || !dirty.bounds().intersects(candidate.m_clipRect) ||
            dirty.classifyRect(candidate.m_clipRect) == GP::RectCoverage::Outside)
            continue;
        const std::shared_ptr<Widget> child = m_zOrderedChildren[i];
        child->paintTree(canvas, dirty);
    }
    if (hasFlag(kWidgetPaintForeground)) {
        context.phase = kPaintForeground;
        paintPhase();
    }
}

void Widget::afterPaintWalk() {
    if (!isVisible() || !isEffectivelyActive())
        return;
    if (hasFlag(kWidgetAfterPaintPending)) {
        afterPaint();
        changeFlag(kWidgetAfterPaintPending, false);
    }
    if (m_flaggedDescendants == 0)
        return;
    for (std::size_t i = 0; i < m_zOrderedChildren.size(); ++i) {
        const std::shared_ptr<Widget> child = m_zOrderedChildren[i];
        child->afterPaintWalk();
    }
}

} // namespace OV::QWL
