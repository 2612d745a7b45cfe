#pragma once

// The retained node of every user interface: a widget holds its children by shared pointers and its parent and pane
// by plain back pointers, one flags word with its visible and interactive state, its geometry in parent and pane
// coordinates and a property map for style selectors. Setters never lay out or paint: they record what changed
// (relayoutPending, dirtyBits, the pane's flags word) and the pane's passes apply it on the UI thread.
//
// Everything here belongs to the UI thread except invalidate and requestLayout, which another thread may call: they
// only touch atomic words (dirtyBits, relayoutPending, the flags word and the pane's flags word).

#include "OV/GP/InternedString.h"
#include "OV/GP/Region.h"
#include "OV/QWL/DragDrop.h"
#include "OV/QWL/Geometry.h"
#include "OV/QWL/PaintContext.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {
class Font;
class Picture;
struct MouseWheelEventData;
} // namespace OV::UIA

namespace OV::QWL {

class Canvas;
class ComputedStyle;
class Pane;
class StyleSheetList;
class Widget;

// Bits of the flags word.
enum WidgetFlag : std::uint32_t {
    kWidgetActive = 0x1,            // takes part in layout, painting and hit testing
    kWidgetLive = 0x2,              // attached to its pane by the layout pass
    kWidgetInheritedActive = 0x4,   // the parent is effectively active
    kWidgetVisible = 0x8,           // painted
    kWidgetEnabled = 0x10,          //
    kWidgetInheritedEnabled = 0x20, // the parent is effectively enabled
    kWidgetSelected = 0x40,         // state "selected"
    kWidgetHoverSensitive = 0x80,   // hover changes invalidate the widget
    kWidgetFocusable = 0x100,       // can hold the keyboard focus
    kWidgetHoverFollowsPress = 0x200,
    kWidgetAcceptsInput = 0x400,       // can become the pane's input widget
    kWidgetFreePosition = 0x800,       // placed by its own position, skipped by a Bar's arrangement
    kWidgetLayoutManaged = 0x1000,     // geometry changes wait for the layout pass (clear: applied at once)
    kWidgetPaintBackground = 0x2000,   // paint before the children
    kWidgetPaintForeground = 0x4000,   // paint after the children
    kWidgetGeometryChanged = 0x8000,   // during a layout pass: the children recompute their geometry
    kWidgetClipChildren = 0x20000,     // children are clipped to the clip rectangle
    kWidgetClipToInner = 0x40000,      // children are clipped to the clip rectangle less the margins
    kWidgetStyleDirty = 0x80000,       // applyStyle runs in the next layout pass
    kWidgetWantsAfterPaint = 0x100000, // counted in the ancestors' flaggedDescendants
    kWidgetAfterPaintPending = 0x200000,
};

inline constexpr std::uint32_t kInitialWidgetFlags = 0x8303D;

// Dirty kinds answered by getDirtyArea.
inline constexpr int kDirtyDefault = 0; // the widget's dirty bits decide
inline constexpr int kDirtyWhole = 1;   // the whole widget
inline constexpr int kDirtyRegion = 2;  // the region given back, in widget coordinates

// Orders interned strings by their handle: deterministic within a process, not alphabetical.
struct InternedHandleOrder {
    bool operator()(GP::InternedString a, GP::InternedString b) const {
        return std::less<const GP::InternNode*>()(a.node(), b.node());
    }
};

// What a pointer or drag hit test found: the widget, and whether it swallowed the event (intercepted).
struct HitResult {
    Widget* widget = nullptr;
    bool intercepted = false;
};

// Result record of lookupStyleInt.
struct StyleLookupResult {
    bool found = false;
};

class Widget : public DragDropEventTarget, public DragDropSource, public std::enable_shared_from_this<Widget> {
public:
    using ChildList = std::vector<std::shared_ptr<Widget>>;
    using HitTest = std::function<bool(const Point&)>;
    using PropertyMap = std::map<GP::InternedString, std::string, InternedHandleOrder>;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // --- slots ---

    // The interned type name that type selectors of style rules match.
    virtual GP::InternedString getTypeName() const = 0;
    virtual bool isDormant() const { return false; }
    virtual void afterLiveChanged(bool /*live*/) {}
    // Places the children after the widget's own geometry changed.
    virtual void layoutChildren() {}
    virtual void afterPaint() {}
    virtual void onLiveChanged(bool /*live*/) {}
    virtual void paint(PaintContext& /*context*/) {}
    // Asked by the pane's hit test even when the point is outside; true swallows the event.
    virtual bool interceptsPointer(bool /*inside*/, unsigned /*code*/, void* /*data*/) { return false; }
    virtual bool interceptsDrag(bool /*inside*/, unsigned /*code*/, void* /*data*/) { return false; }
    virtual void onPointer(unsigned /*code*/, void* /*data*/) {}
    // Passed on to the parent.
    virtual void onWheel(UIA::MouseWheelEventData* data);
    virtual bool onKey(unsigned /*code*/, void* /*data*/) { return false; }
    virtual void onTimer() {}
    // Gained or lost the pane's text-input role.
    virtual void onFocusChanged() {}
    // Called by the layout pass for a style-dirty widget; ends with relayoutPending set and style-dirty cleared.
    virtual void applyStyle();
    virtual void afterLayout() {}
    virtual void setWidth(std::int32_t width);
    virtual void setHeight(std::int32_t height);
    // The region this widget adds to its parent's childrenRegion, in pane coordinates; false for none.
    virtual bool getClipRegion(GP::Region& out);
    // kDirtyDefault, kDirtyWhole or kDirtyRegion (region in widget coordinates) for the dirty bits taken.
    virtual int getDirtyArea(GP::Region& /*out*/, std::uint32_t /*bits*/) { return kDirtyDefault; }

    // --- builder steps ---

    // Sets the style name when given, the minimum size and size to 18 by 18, and makes the subtree style-dirty.
    void initStyleName(const char* name);
    Widget& init(const char* name);

    // --- tree ---

    // Adds the child last under the id; a child of another parent (or of this one) is moved.
    void addChild(std::shared_ptr<Widget> child, const std::string& id);
    // The typed form for builder chains: answers the child.
    template <class T> T* addChild(std::shared_ptr<T> child, const std::string& id) {
        T* added = child.get();
        addChild(std::shared_ptr<Widget>(std::move(child)), id);
        return added;
    }
    bool removeChild(const std::shared_ptr<Widget>& child);
    bool removeChildByPointer(Widget* child);
    bool removeChildAt(ChildList::const_iterator position);
    bool removeFromParent();
    void removeAllChildren();
    void swapChildren(Widget* a, Widget* b);
    void setZIndex(std::int32_t zIndex);
    // Above (below) every sibling: one more (less) than the top (bottom) sibling's zIndex.
    void bringToFront();
    void sendToBack();
    // Brings zOrderedChildren up to date: children stable-sorted by zIndex.
    void sortChildrenByZ();
    // Children first, then the widget: a widget whose pane changes leaves its old pane and stops being live.
    void setPaneRecursive(Pane* pane);

    // --- setters ---

    void setActive(bool active);
    void setVisible(bool visible);
    void setEnabled(bool enabled);
    void setSelected(bool selected);
    void setHoverSensitive(bool sensitive);
    void setFocusable(bool focusable);
    void setAcceptsInput(bool accepts);
    void setFreePosition(bool free);
    void setLayoutManaged(bool managed);
    void setPopupLayer(bool popupLayer);
    void setPosition(const Point& position);
    void setSize(const Size& size);
    void setMinimumSize(const Size& size);
    void setMaximumSize(const Size& size);
    void setMargin(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void setReservedSpace(std::int32_t x, std::int32_t y);
    // The space a bar keeps around this widget.
    void setOuterMargin(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void setStyleName(const std::string& name);
    void setHelpKey(std::int32_t helpKey) { m_helpKey = helpKey; }
    void setHitTest(HitTest hitTest) { m_hitTest = std::move(hitTest); }
    // The hit-test function's answer for a point relative to the widget; true without one.
    bool acceptsHitAt(const Point& local) const { return !m_hitTest || m_hitTest(local); }
    // True when the value changed (the widget and its subtree then restyle).
    bool setProperty(GP::InternedString name, const std::string& value);
    const std::string* findProperty(GP::InternedString name) const;
    // Counted in host ticks; 0 stops the timer.
    void startTimer(std::int32_t ticks);
    void markStyleDirty();
    // Forgets the subtree's cached style matches; sets no flag.
    void restyle();

    // Repaint: ORs the bits (all when 0) into dirtyBits and the repaint bit into the pane's flags word.
    void invalidate(std::uint32_t bits = 0);
    void requestLayout();
    // Also asks the parent to re-arrange.
    void requestLayoutUp();

    // --- queries ---

    GP::InternedString getId() const { return m_id; }
    GP::InternedString getStyleName() const { return m_styleName; }
    std::int32_t getHelpKey() const { return m_helpKey; }
    Widget* getParent() const { return m_parent; }
    const ChildList& getChildren() const { return m_children; }
    const ChildList& getZOrderedChildren() const { return m_zOrderedChildren; }
    Pane* getPane() const { return m_pane; }
    const Point& getPosition() const { return m_position; }
    const Point& getReservedSpace() const { return m_reservedSpace; }
    const Point& getAbsolutePosition() const { return m_absolutePosition; }
    std::int32_t getZIndex() const { return m_zIndex; }
    const Size& getSize() const { return m_size; }
    const Size& getMinimumSize() const { return m_minimumSize; }
    const Size& getMaximumSize() const { return m_maximumSize; }
    const Margins& getMargin() const { return m_margin; }
    const Margins& getOuterMargin() const { return m_outerMargin; }
    const Rect& getClipRect() const { return m_clipRect; }
    const PropertyMap& getProperties() const { return m_properties; }
    std::int32_t getPendingTimerTicks() const { return m_pendingTimerTicks; }
    std::uint32_t getFlags() const { return m_flags.load(std::memory_order_relaxed); }
    bool isPopupLayer() const { return m_popupLayer; }
    std::uint32_t getDirtyBits() const { return m_dirtyBits.load(std::memory_order_relaxed); }
    bool isRelayoutPending() const { return m_relayoutPending.load(std::memory_order_relaxed) != 0; }
    const GP::Region& getVacatedRegion() const { return m_vacatedRegion; }
    const GP::Region& getChildrenRegion() const { return m_childrenRegion; }
    std::int32_t getFlaggedDescendants() const { return m_flaggedDescendants; }
    // The widget's rectangle in pane coordinates.
    Rect getAbsoluteRect() const;

    bool isActive() const { return hasFlag(kWidgetActive); }
    bool isLive() const { return hasFlag(kWidgetLive); }
    bool isVisible() const { return hasFlag(kWidgetVisible); }
    bool isSelected() const { return hasFlag(kWidgetSelected); }
    bool isEffectivelyActive() const { return hasFlags(kWidgetActive | kWidgetInheritedActive); }
    bool isEffectivelyEnabled() const { return hasFlags(kWidgetEnabled | kWidgetInheritedEnabled); }
    bool hasFocus() const;
    bool isInputWidget() const;
    bool isOver() const;
    bool isDown() const;
    // This widget or one of its descendants is the pane's focus widget.
    bool containsFocus() const;
    // The widget is this one or one of its ancestors.
    bool hasAncestor(const Widget* ancestor) const;
    bool isFocusable() const { return hasFlag(kWidgetFocusable); }
    bool isOutOfFlow() const { return hasFlag(kWidgetFreePosition) || m_popupLayer; }
    float getScaleFactor() const;
    // Clears the input widget and gives the focus to this widget.
    void setFocus();
    void clearFocus();
    // The topmost hit widget under the point (pane coordinates) in this subtree, or empty.
    std::shared_ptr<Widget> widgetAt(const Point& point);
    Widget* findWidgetAt(const Point& point);
    // The hit tests of the pane: interceptsPointer (interceptsDrag) is asked first, then the children from the top
    // one down; the point is in pane coordinates. Inactive, invisible and disabled widgets are never hit.
    HitResult hitTestPointer(unsigned code, void* data, const Point& point);
    HitResult hitTestDrag(unsigned code, void* data, const Point& point);

    // --- style getters: the default with found false until a style sheet answers ---

    std::int32_t getStyleInt(const char* name, std::int32_t defaultValue, bool* found = nullptr) const;
    std::int32_t lookupStyleInt(GP::InternedString name, std::int32_t defaultValue, StyleLookupResult& result) const;
    std::uint32_t getStyleColor(const char* name, std::uint32_t defaultValue, bool* found = nullptr) const;
    std::uint32_t getStyleColorByKey(GP::InternedString name, std::uint32_t defaultValue, bool* found = nullptr) const;
    UIA::Font* getStyleFont(const char* name, UIA::Font* defaultValue, bool* found = nullptr) const;
    UIA::Picture* getStylePicture(const char* name, UIA::Picture* defaultValue, bool* found = nullptr) const;
    // The style's picture as drawn for the scale (its scale-1 picture where none is drawn for it), or null: a widget
    // that paints a style picture itself takes its sizes from getStylePicture and its pixels from this one.
    std::shared_ptr<UIA::Picture> getStylePictureAtScale(const char* name, float scale) const;
    std::string getStyleString(const char* name, const std::string& defaultValue, bool* found = nullptr) const;
    UIA::Font* getFont() const;

    // --- passes ---

    void layoutPass(Pane* pane, const Rect& parentClip, GP::Region& collected);
    // True when the clip rectangle changed; with collect, the old and new clip rectangles go into collected.
    bool updateAbsoluteGeometry(const Rect& parentClip, GP::Region& collected, bool collect);
    void collectDirtyRegion(GP::Region& out);
    void paintTree(Canvas& canvas, const GP::Region& dirty);
    // Runs afterPaint where it is pending, down the subtrees that hold such widgets.
    void afterPaintWalk();

protected:
    bool hasFlag(std::uint32_t bit) const { return (getFlags() & bit) != 0; }
    bool hasFlags(std::uint32_t bits) const { return (getFlags() & bits) == bits; }
    // The flags word is only written on the UI thread; other threads may read it (requestLayout).
    void setFlags(std::uint32_t flags) { m_flags.store(flags, std::memory_order_relaxed); }
    void changeFlag(std::uint32_t bit, bool on) { setFlags(on ? (getFlags() | bit) : (getFlags() & ~bit)); }

    // The inner rectangle (absolute position plus margins) in pane coordinates.
    Rect innerRect() const;
    // The size held to the minimum and maximum sizes, as setSize stores it.
    Size limitedSize(const Size& requested) const;

    GP::InternedString m_id = GP::InternedString::empty();
    std::int32_t m_helpKey = -1;
    Widget* m_parent = nullptr;
    // What the passes read of every widget of a tree, side by side, so that a walk over a large tree touches two
    // cache lines of each widget rather than four or five: the children and the region they vacated (dirty
    // collection), then the words, the clip rectangle (hit tests, painting) and what a widget's painting reads.
    ChildList m_children;
    GP::Region m_vacatedRegion;
    std::atomic<std::uint32_t> m_flags{kInitialWidgetFlags};
    std::atomic<std::uint32_t> m_dirtyBits{0};
    std::atomic<std::uint8_t> m_relayoutPending{0};
    bool m_popupLayer = false;
    Rect m_clipRect;
    Point m_absolutePosition;
    Size m_size;

private:
    // The computed style that the library's style sheet list keeps for this widget, or null: set by the list when
    // it makes the style and cleared when it drops it or goes away itself, so that painting reaches the style
    // without looking the widget up.
    mutable ComputedStyle* m_computedStyle = nullptr;

protected:
    Margins m_margin;
    Pane* m_pane = nullptr;
    Point m_position;
    Point m_reservedSpace;
    std::int32_t m_zIndex = 0;
    ChildList m_zOrderedChildren;
    Size m_minimumSize;
    Size m_maximumSize;
    Margins m_outerMargin;
    GP::InternedString m_styleName = GP::InternedString::empty();
    PropertyMap m_properties;
    std::int32_t m_pendingTimerTicks = 0;
    GP::Region m_childrenRegion;
    HitTest m_hitTest;
    std::int32_t m_flaggedDescendants = 0;

private:
    friend class Pane;
    friend class StyleSheetList;

    // The pane pointer of a widget that joins or leaves a tree during a layout pass.
    void adoptPane(Pane* pane);
    void attachWalk(Pane* pane, bool live);
    void takeDirtyRequestsOfSubtree();
    // The widget's own part of a dirty-region collection: its dirty area for the bits taken, else the region its
    // children vacated. True when that was the whole widget.
    bool collectOwnDirtyArea(GP::Region& out, std::uint32_t bits);
    void addToAncestorsFlaggedCount(std::int32_t delta);
    // The old rectangle, in the parent's coordinates, into the parent's vacated region.
    void vacateOldRectangle();
    // A child leaving: its subtree leaves the pane, it stops being live and its parent is cleared.
    void detachChild(Widget& child);
    void placeNow();
    void markChildrenStyleDirty();
};

// Paints the widget as a plain panel of its computed style (PanelDrawer::paintPanel).
void paintDefaultPanel(const Widget& widget, PaintContext& context);

// The concrete base of every widget class T: the paint and after-layout functions, called with the widget itself.
template <class T> class WidgetTemplate : public Widget {
public:
    using PaintFunction = std::function<void(T&, PaintContext&)>;
    using AfterLayoutFunction = std::function<void(T&)>;

    void paint(PaintContext& context) override {
        if (m_paintFunction)
            m_paintFunction(static_cast<T&>(*this), context);
    }
    void afterLayout() override {
        if (m_afterLayoutFunction)
            m_afterLayoutFunction(static_cast<T&>(*this));
    }
    void setPaintFunction(PaintFunction function) {
        m_paintFunction = std::move(function);
        invalidate();
    }
    // The default look (background, border, picture and dye of the style) as the paint function, then the style
    // name.
    T& initPanel(const char* name) {
        setPaintFunction([](T& widget, PaintContext& context) { paintDefaultPanel(widget, context); });
        initStyleName(name);
        return static_cast<T&>(*this);
    }
    void setAfterLayoutFunction(AfterLayoutFunction function) {
        m_afterLayoutFunction = std::move(function);
        requestLayout();
    }

private:
    PaintFunction m_paintFunction;
    AfterLayoutFunction m_afterLayoutFunction;
};

// The state names of style selectors and their predicates.
struct WidgetState {
    GP::InternedString name;
    bool (*holds)(const Widget&);
};
const std::vector<WidgetState>& widgetStates();

} // namespace OV::QWL
