#pragma once

// An integer value in first .. first + count - 1, optionally standing for a real range (float kind: value index
// times the step size above the minimum), changed by dragging the pointer along an axis, by the arrow keys of that
// axis and by the wheel. A drag moves a drag value in value units (units per pixel, finer while Shift is held); each
// whole unit it crosses moves the value by step, or by one in fine mode (Shift). In relative mode the pointer is
// hidden and held at the press point while raw pointer motion drives the value. The pointer is always put back at the
// press point when a drag ends. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"

#include <cstdint>
#include <string>

namespace OV::UIA {
struct MouseEventData;
struct MouseWheelEventData;
} // namespace OV::UIA

namespace OV::QWL {

class Dragger;

// Axis values of a dragger (the directions of bars).
inline constexpr std::int32_t kDraggerAxisRight = 1;
inline constexpr std::int32_t kDraggerAxisDown = 16;
inline constexpr std::int32_t kDraggerAxisUp = 256;
inline constexpr std::int32_t kDraggerAxisLeft = 4096;

// Value kinds.
inline constexpr std::int32_t kDraggerInteger = 0;
inline constexpr std::int32_t kDraggerFloat = 1;

// The library-wide permission for relative pointer motion (on until switched off): relative mode can only be
// switched on while it is on.
void setRelativePointerMotionAllowed(bool allowed);
bool isRelativePointerMotionAllowed();

// The pointer side of one drag: where it started, where it was last, and the dragged position in value units.
struct DragState {
    explicit DragState(Dragger& dragger) : owner(dragger) {}

    // Starts at the event position (widget coordinates): remembers it on the screen, sets the drag cursor and
    // captures the pointer. Nothing without a pane.
    void begin(const Point& eventPosition);
    // Raw motion by (dx, dy): moves the drag value and puts the pointer back at the start.
    void moveRelative(double dx, double dy, bool shift);
    // A pointer move to the event position, unless raw motion already drives this drag.
    void movePointer(const Point& eventPosition, bool shift);
    // Puts the pointer back at the start, restores the cursor and releases the pointer, when active.
    void end();
    // The drag value's step per pixel now.
    double unitsPerPixelNow(bool shift) const { return shift ? unitsPerPixel * fineFactor : unitsPerPixel; }
    // The drag value moved by the signed travel along the axis, kept within the drag range.
    void moveBy(double travel, bool shift);
    // The travel along the axis of a motion by (dx, dy); 0 for an axis outside the four.
    double travelAlongAxis(double dx, double dy) const;
    Point toScreen(const Point& eventPosition) const;

    std::int32_t axis = kDraggerAxisUp;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    Point start;
    Point last;
    bool fineRelative = false;
    bool active = false;
    double unitsPerPixel = 0.5;
    double fineFactor = 1.0;
    bool relativeMode = false;
    Dragger& owner;
};

class Dragger : public WidgetTemplate<Dragger> {
public:
    Dragger();
    ~Dragger() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // Leaving the live tree ends a drag.
    void onLiveChanged(bool live) override;
    void onPointer(unsigned code, void* data) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    bool onKey(unsigned code, void* data) override;
    // "animations_for_range", then the widget's style.
    void applyStyle() override;

    // The builder: the axis, hover sensitivity, the range, the frame filter and paint function, the label and the
    // style name.
    Dragger& initDragger(const std::string& label, std::int32_t first, std::int32_t count, std::int32_t axis,
                         const char* styleName, bool notify);
    // count below 1 counts as 1; a range that would end past the largest int ends there. Integer kind.
    void setRange(std::int32_t first, std::int32_t count, bool notify);
    // The real range between a and b in steps of stepSize: float kind. A step size that is not a positive finite
    // number, or a range whose count is not finite, leaves the dragger as it was.
    void setFloatRange(float a, float b, float stepSize, bool notify);
    // Clamps to the range; clears the custom text. Emits valueChanged (when notify) only when the value changed or a
    // custom text was cleared.
    void setValue(std::int32_t value, bool notify);
    // A whole number (integer kind) or a real number (float kind) with white space around it; false for anything
    // else, leaving the value.
    bool setValueFromText(const std::string& text, bool notify);
    std::string getValueText() const;
    // The real value of the value index: value x step size + minimum, held to the real range.
    float getRealValue() const;
    void setLabel(const std::string& text);
    // A printf-style format of the value text ("%d", "%.2f" when empty); one that does not fit the value falls back
    // to the default.
    void setValueFormat(const std::string& format);
    // Shown instead of the value until the value is next set.
    void setCustomText(const std::string& text);
    // A press only arms the drag, which begins at the first move.
    void setDeferredStart(bool deferred) { m_deferredStart = deferred; }
    // Values per drag unit and per Shift key press.
    void setStep(std::int32_t step) { m_step = step; }
    void setDragScale(float scale) { m_dragScale = scale; }
    void startDrag(const Point& eventPosition);

    std::int32_t getValue() const { return m_value; }
    std::int32_t getFirst() const { return m_first; }
    std::int32_t getCount() const { return m_count; }
    std::int32_t getStep() const { return m_step; }
    // The real step of the float kind (0 for the integer kind).
    float getStepSize() const { return m_stepSize; }
    float getDragScale() const { return m_dragScale; }
    std::int32_t getValueKind() const { return m_valueKind; }
    const std::string& getLabel() const { return m_label; }
    const std::string& getCustomText() const { return m_customText; }
    bool isDragPending() const { return m_dragPending; }
    bool isFineMode() const { return m_fineMode; }
    std::int32_t getAnimationsForRange() const { return m_animationsForRange; }
    DragState& dragState() { return m_drag; }
    const DragState& dragState() const { return m_drag; }
    PanelDrawer& getPanelDrawer() { return m_drawer; }

    // The panel, then the label at the left and the value text at the right, or the value text alone.
    static void paintFunction(Dragger& dragger, PaintContext& context);
    // The panel, then the custom text or the value's note name.
    static void notePaintFunction(Dragger& dragger, PaintContext& context);
    // Adds the value's share of the range's animation frames to the panel picture's frame.
    void frameFilter(std::int32_t& frame) const;

    GP::Signal<void()> dragStarted;
    GP::Signal<void(std::int32_t, float)> valueChanged;
    GP::Signal<void(UIA::MouseEventData*)> released;
    GP::Signal<void(UIA::MouseEventData*)> doubleClicked;
    GP::Signal<void(UIA::MouseEventData*)> secondClicked;

private:
    std::int32_t last() const;
    // The drag state moved; the value follows the whole units it crossed.
    void followDrag();
    void endDrag(UIA::MouseEventData* event);

    std::int32_t m_value = 0;
    std::int32_t m_first = 0;
    std::int32_t m_count = 128;
    std::int32_t m_step = 1;
    float m_dragScale = 1.0f;
    float m_maximum = 0;
    float m_minimum = 0;
    float m_stepSize = 0;
    bool m_deferredStart = false;
    bool m_dragPending = false;
    bool m_fineMode = false;
    DragState m_drag{*this};
    std::string m_label;
    std::string m_valueFormat;
    std::string m_customText;
    std::int32_t m_valueKind = kDraggerInteger;
    std::int32_t m_animationsForRange = 0;
    PanelDrawer m_drawer;
};

} // namespace OV::QWL
