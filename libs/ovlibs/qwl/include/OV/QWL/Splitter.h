#pragma once

// A divider between two children of a bar that resizes the active child before it by dragging. While pressed, the
// child after it becomes the bar's flexible child (it absorbs every change) and the child before it may grow until
// the one after reaches its minimum; the bar's flexible child and that maximum are put back on release (or, after
// a release that never came, at the next press). Shows a resize cursor while the pointer is over it. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <memory>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

class Bar;

class Splitter : public WidgetTemplate<Splitter> {
public:
    Splitter();
    ~Splitter() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void onPointer(unsigned code, void* data) override;
    // The widget's style, then the property "isHorizontal": "false" in a horizontal bar (an upright divider),
    // "true" in a vertical one.
    void applyStyle() override;

    // The builder: hover-sensitive, painted as a panel, the style name.
    Splitter& initSplitter(const char* styleName);
    // A cursor of the platform's table shown over the divider instead of the resize cursor; 0 for none.
    void setCustomCursor(std::int64_t cursor) { m_customCursor = cursor; }

    // The sibling before the divider becomes the resized one when the divider sits between two active children of
    // a bar; unless probeOnly, the bar's flexible child and the sibling's maximum are prepared for the drag.
    bool findSiblings(bool probeOnly);

    const std::shared_ptr<Widget>& getResizedSibling() const { return m_resized; }
    std::int32_t getSavedMaximum() const { return m_savedMaximum; }
    std::int32_t getSavedFlexIndex() const { return m_savedFlexIndex; }

    GP::Signal<void(UIA::MouseEventData*)> pressed;
    GP::Signal<void()> moved;
    GP::Signal<void(UIA::MouseEventData*)> released;

private:
    Bar* parentBar() const;
    // Puts back the maximum and flexible child saved by the last full findSiblings, once.
    void restoreLimits();

    std::shared_ptr<Widget> m_resized;
    std::int32_t m_savedMaximum = 0;
    std::int32_t m_savedFlexIndex = -1;
    std::int64_t m_customCursor = 0;
    // The prepared limits: which bar and sibling they were saved from, until restored.
    std::weak_ptr<Widget> m_limitsSibling;
    bool m_limitsSaved = false;
    Size m_startSize;
    Point m_startPointer;
    PanelDrawer m_drawer;
};

} // namespace OV::QWL
