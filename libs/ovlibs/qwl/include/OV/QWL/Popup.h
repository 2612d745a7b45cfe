#pragma once

// A widget that floats above the rest of its pane beside an anchor rectangle: drop-down menus and other transient
// panels. A popup is an ordinary child of the widget that owns it; while it is live it is one of its pane's popup
// layers, painted after the root tree and hit-tested before it. It sizes itself to its children, limited to the
// space the pane offers around the anchor, and takes the first side of the anchor (from the preferred one on) where
// it fits. Made to close on an outside press, it removes itself from its parent when a pointer button is pressed
// anywhere outside it, and that press reaches no other widget. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Widget.h"

#include <cstdint>

namespace OV::QWL {

// Sides of the anchor.
inline constexpr std::int32_t kPopupBelow = 0;
inline constexpr std::int32_t kPopupAbove = 1;
inline constexpr std::int32_t kPopupRight = 2;
inline constexpr std::int32_t kPopupLeft = 3;

class Popup : public WidgetTemplate<Popup> {
public:
    explicit Popup(bool closeOnOutsidePress);

    GP::InternedString getTypeName() const override;
    // Maximum size from the areas around the anchor, size from the children, then placeAtAnchor.
    void layoutChildren() override;
    // Live: registers as a popup layer. Not live: closed, and the pane's root repaints where the popup was.
    void onLiveChanged(bool live) override;
    // Asks onOutsidePointer, with the popup as hit widget when the pointer is inside it.
    bool interceptsPointer(bool inside, unsigned code, void* data) override;

    // True when the event closed the popup and is consumed: a press or double press of button 1, 2 or 4 whose hit
    // widget is not the popup or inside it, on a popup made to close so.
    virtual bool onOutsidePointer(Widget* hit, unsigned code, void* data);
    // Takes the side and rectangle from the current size and the areas around the anchor; cut to the area of the
    // side taken when no side has room for the whole popup.
    virtual void placeAtAnchor();

    // A fresh default panel painter and the style name.
    Popup& initPopup(const char* styleName);
    // Anchored at the point, below it.
    Popup& setAnchorPoint(const Point& point);
    // The anchor in the parent's coordinates (relative to its absolute position) and the preferred side.
    Popup& setAnchorRect(const Rect& anchor, std::int32_t side);
    // The pane's space on one side of the anchor, in pane coordinates, less the outer margin facing the anchor;
    // empty for a side outside 0-3.
    Rect availableArea(std::int32_t side) const;

    const Rect& getAnchor() const { return m_anchor; }
    std::int32_t getPreferredSide() const { return m_preferredSide; }
    bool closesOnOutsidePress() const { return m_closeOnOutsidePress; }

    // Emitted when the popup stops being live: it was removed from its parent or its subtree left the pane.
    GP::Signal<void()> closed;

private:
    // The size the children ask for, margins added and the size limits applied.
    Size fittedSize() const;
    // The placement of a popup of the size; the layout places its fitted size, so that a popup cut to its area
    // is not cut again in every pass.
    void placeWithSize(const Size& size);

    Rect m_anchor;
    std::int32_t m_preferredSide = kPopupBelow;
    bool m_closeOnOutsidePress;
};

} // namespace OV::QWL
