// The dragger: range and value, the value's texts, the drag state, and the pointer, key and wheel handling.

#include "OV/QWL/Dragger.h"

#include "ControlCodes.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyNames.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

#include <fmt/printf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

namespace OV::QWL {

namespace {

constexpr std::int32_t kCursorSizeNS = 7;
constexpr std::int32_t kCursorSizeWE = 9;
constexpr std::int32_t kCursorHidden = 12;
constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();

// One switch for the whole program, not one per dragger.
bool g_relativePointerMotionAllowed = true;

bool isHorizontalAxis(std::int32_t axis) {
    return axis == kDraggerAxisRight || axis == kDraggerAxisLeft;
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The text without the white space around it.
std::string_view trimmed(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && isWhiteSpace(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && isWhiteSpace(view.back()))
        view.remove_suffix(1);
    return view;
}

// The whole view as one number of type T: an optional sign, then what from_chars reads, nothing after it. Reals
// must be finite ("inf" and "nan" are no numbers).
template <class T> std::optional<T> wholeNumber(std::string_view view) {
    // from_chars takes no leading plus sign, so it is removed here, and "+-5" is refused instead
    // of being read as -5.
    if (!view.empty() && view.front() == '+') {
        view.remove_prefix(1);
        if (!view.empty() && view.front() == '-')
            return std::nullopt;
    }
    if (view.empty())
        return std::nullopt;
    T number{};
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), number);
    // Requiring the read to end at the end of the view refuses text such as "12px".
    if (error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(number))
            return std::nullopt;
    }
    return number;
}

bool shiftHeld(std::uint32_t modifiers) {
    return (modifiers & UIA::kModifierShift) != 0;
}

} // namespace

void setRelativePointerMotionAllowed(bool allowed) {
    g_relativePointerMotionAllowed = allowed;
}

bool isRelativePointerMotionAllowed() {
    return g_relativePointerMotionAllowed;
}

// ---------------------------------------------------------------------------------------------------------------
// Drag state

Point DragState::toScreen(const Point& eventPosition) const {
    // Event positions are relative to the owner. Its absolute position takes them to the pane, and
    // the pane takes them to the screen; without a pane the pane position is the answer.
    const Point& origin = owner.getAbsolutePosition();
    const Point inPane{eventPosition.x + origin.x, eventPosition.y + origin.y};
    Pane* pane = owner.getPane();
    return pane != nullptr ? pane->mapToScreen(inPane) : inPane;
}

// Without a pane no drag becomes active. Otherwise start keeps the screen point to which end and
// moveRelative return the cursor, and last is the point the next move is measured from.
void DragState::begin(const Point& eventPosition) {
    Pane* pane = owner.getPane();
    if (pane == nullptr)
        return;
    start = last = toScreen(eventPosition);
    active = true;
    fineRelative = false;
    if (relativeMode)
        pane->setCursorShape(kCursorHidden);
    else
        pane->setCursorShape(isHorizontalAxis(axis) ? kCursorSizeWE : kCursorSizeNS);
    pane->capturePointer();
}

// Travel is positive in the direction in which the value grows: 3 pixels down count as 3 on the
// down axis and -3 on the up axis. An unknown axis gives no travel.
double DragState::travelAlongAxis(double dx, double dy) const {
    switch (axis) {
    case kDraggerAxisRight:
        return dx;
    case kDraggerAxisLeft:
        return -dx;
    case kDraggerAxisDown:
        return dy;
    case kDraggerAxisUp:
        return -dy;
    default:
        return 0;
    }
}

// The value keeps its fraction here, so slow moves add up until followDrag sees a whole unit.
void DragState::moveBy(double travel, bool shift) {
    value = std::clamp(value + unitsPerPixelNow(shift) * travel, minimum, maximum);
}

void DragState::moveRelative(double dx, double dy, bool shift) {
    if (!active)
        return;
    // From the first relative motion on, movePointer ignores absolute positions until the next
    // begin. The same movement would otherwise count twice, as would the jump of the cursor back
    // to its start.
    fineRelative = true;
    moveBy(travelAlongAxis(dx, dy), shift);
    if (Pane* pane = owner.getPane())
        pane->setCursorPos(start);
}

void DragState::movePointer(const Point& eventPosition, bool shift) {
    if (!active || fineRelative)
        return;
    const Point p = toScreen(eventPosition);
    // Subtracting in double keeps distant screen coordinates from overflowing an int.
    const double travel = travelAlongAxis(double(p.x) - last.x, double(p.y) - last.y);
    last = p;
    moveBy(travel, shift);
}

// May be called repeatedly: release, leave and removal from the pane all come here, and only the
// first call after a begin acts.
void DragState::end() {
    if (!active)
        return;
    active = false;
    if (Pane* pane = owner.getPane()) {
        pane->setCursorPos(start);
        pane->resetCursor();
        pane->releasePointer();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Dragger: builder, range and value

Dragger::Dragger() {
    // The drag limits must mirror first and last; setRange keeps them so later.
    m_drag.maximum = double(last());
}

Dragger::~Dragger() = default;

GP::InternedString Dragger::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Dragger");
    return symbol;
}

Dragger& Dragger::initDragger(const std::string& label, std::int32_t first, std::int32_t count, std::int32_t axis,
                              const char* styleName, bool notify) {
    if (axis != m_drag.axis) {
        m_drag.axis = axis;
        requestLayout();
    }
    setHoverSensitive(true);
    setRange(first, count, notify);
    // The filter captures this and is stored in the dragger's own drawer, so it does not outlive
    // the dragger.
    m_drawer.frameFilter = [this](std::int32_t& frame) { frameFilter(frame); };
    setPaintFunction(&Dragger::paintFunction);
    m_label = label;
    invalidate();
    initStyleName(styleName);
    return *this;
}

// Computed in 64 bits and held to the largest int, since first plus count can pass it. First 0
// with 128 positions ends at 127.
std::int32_t Dragger::last() const {
    return std::int32_t(std::min<std::int64_t>(std::int64_t(m_first) + m_count - 1, kIntMax));
}

void Dragger::setRange(std::int32_t first, std::int32_t count, bool notify) {
    // At least one position remains, and the range stops at the largest int: a first of 2147483640
    // leaves room for 8 positions.
    const std::int32_t held = std::int32_t(std::clamp<std::int64_t>(count, 1, kIntMax - first + 1));
    if (first != m_first || held != m_count)
        invalidate();
    m_first = first;
    m_count = held;
    m_drag.minimum = double(m_first);
    m_drag.maximum = double(last());
    // Setting the current value again pulls it into the new range and clears any custom text.
    setValue(m_value, notify);
    m_valueKind = kDraggerInteger;
}

// Maps a real range onto indexes from 0: 0 to 1 in steps of 0.25 gives 5 positions. The bounds may
// come in either order. An unusable step or a count that is not finite leaves the old range
// untouched.
void Dragger::setFloatRange(float a, float b, float stepSize, bool notify) {
    if (!std::isfinite(stepSize) || stepSize <= 0.0f)
        return;
    const float maximum = std::max(a, b);
    const float minimum = std::min(a, b);
    // Adding a half before truncating rounds to the nearest step, so a quotient just under 10
    // still counts as 10.
    const double positions = std::trunc((double(maximum) - double(minimum)) / double(stepSize) + 0.5);
    if (!std::isfinite(positions))
        return;
    m_stepSize = stepSize;
    m_maximum = maximum;
    m_minimum = minimum;
    const double count = std::clamp(positions + 1.0, 1.0, double(kIntMax));
    // The step and limits are stored before this call because valueChanged reports getRealValue,
    // which uses them. The kind is set after it because setRange makes the dragger an integer one.
    setRange(0, std::int32_t(count), notify);
    m_valueKind = kDraggerFloat;
}

float Dragger::getRealValue() const {
    const float real = float(m_value) * m_stepSize + m_minimum;
    // The top index can overshoot when the step does not divide the range: 0 to 1 in steps of
    // 0.375 has index 3 at 1.125, which is held to 1.
    return std::min(m_maximum, std::max(m_minimum, real));
}

void Dragger::setValue(std::int32_t value, bool notify) {
    const bool hadCustomText = !m_customText.empty();
    m_customText.clear();
    const std::int32_t v = std::clamp(value, m_first, last());
    // The drag value is realigned even when nothing else changes, which drops a fraction left by
    // an earlier drag.
    m_drag.value = double(v);
    // Replacing a custom text counts as a change, so valueChanged can be sent with the same value.
    if (v == m_value && !hadCustomText)
        return;
    m_value = v;
    if (notify)
        valueChanged(m_value, getRealValue());
    invalidate();
}

// True means the text was a number, not that the value moved. Text that is no number leaves
// everything as it was.
bool Dragger::setValueFromText(const std::string& text, bool notify) {
    const std::string_view view = trimmed(text);
    if (view.empty())
        return false;
    if (m_valueKind == kDraggerFloat) {
        // Real text goes to the nearest step: 0.6 with minimum 0 and step 0.25 becomes index 2,
        // which is 0.5.
        const std::optional<double> number = wholeNumber<double>(view);
        if (!number)
            return false;
        // The index is held to the range before it is converted: a huge number gives the last value.
        const double index = std::trunc((*number - double(m_minimum)) / double(m_stepSize) + 0.5);
        setValue(std::int32_t(std::clamp(index, double(m_first), double(last()))), notify);
        return true;
    }
    // Here a number too big for 32 bits is refused, while one that fits but lies outside the range
    // is clamped by setValue.
    const std::optional<std::int32_t> number = wholeNumber<std::int32_t>(view);
    if (!number)
        return false;
    setValue(*number, notify);
    return true;
}

std::string Dragger::getValueText() const {
    const bool isFloat = m_valueKind == kDraggerFloat;
    // The reference binds to a temporary string, whose life it extends to the end of the method.
    const std::string& format = m_valueFormat.empty() ? std::string(isFloat ? "%.2f" : "%d") : m_valueFormat;
    try {
        return isFloat ? fmt::sprintf(format, double(getRealValue())) : fmt::sprintf(format, m_value);
    } catch (const fmt::format_error&) {
        // A custom format that does not suit the argument falls back to the default one, so
        // painting still gets a text.
        return isFloat ? fmt::sprintf("%.2f", double(getRealValue())) : fmt::sprintf("%d", m_value);
    }
}

void Dragger::setLabel(const std::string& text) {
    m_label = text;
    invalidate();
}

void Dragger::setValueFormat(const std::string& format) {
    m_valueFormat = format;
    invalidate();
}

void Dragger::setCustomText(const std::string& text) {
    // Replaces only what is painted; the value stays, and the next setValue clears the text.
    m_customText = text;
    invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Painting and style

void Dragger::paintFunction(Dragger& dragger, PaintContext& context) {
    PanelDrawer& drawer = dragger.m_drawer;
    drawer.paintPanel(dragger, context);
    const std::string text = dragger.m_customText.empty() ? dragger.getValueText() : dragger.m_customText;
    if (dragger.m_label.empty()) {
        drawer.paintText(dragger, text, context, false);
        return;
    }
    // Label and value are drawn into the same rectangle and differ only in their flags.
    const Rect inner = innerRectOf(dragger);
    drawer.drawTextLines(dragger, dragger.m_label, inner, context, 0x1000, false);
    drawer.drawTextLines(dragger, text, inner, context, 0x1, false);
}

void Dragger::notePaintFunction(Dragger& dragger, PaintContext& context) {
    // A fresh drawer has no frameFilter, so the panel's frame does not follow the value here as it
    // does in paintFunction.
    PanelDrawer drawer;
    drawer.paintPanel(dragger, context);
    const std::string text = dragger.m_customText.empty() ? UIA::noteName(std::uint32_t(std::max(0, dragger.m_value)))
                                                          : dragger.m_customText;
    drawer.paintText(dragger, text, context, false);
}

void Dragger::frameFilter(std::int32_t& frame) const {
    // A single position would make the divisor below zero.
    if (m_animationsForRange <= 0 || m_count <= 1)
        return;
    // Spreads the range over the frames: with 11 animations, 101 positions from 0 and value 50,
    // the share is 50 * 10 / 100 = 5, added to the incoming frame.
    const std::int64_t share =
        (std::int64_t(m_value) - m_first) * (std::int64_t(m_animationsForRange) - 1) / (std::int64_t(m_count) - 1);
    frame = std::int32_t(std::clamp<std::int64_t>(frame + share, 0, kIntMax));
}

void Dragger::applyStyle() {
    m_animationsForRange = getStyleInt("animations_for_range", m_animationsForRange);
    Widget::applyStyle();
}

// ---------------------------------------------------------------------------------------------------------------
// Pointer, keys and wheel

void Dragger::startDrag(const Point& eventPosition) {
    // The signal goes out before the cursor changes and the pointer is captured.
    dragStarted();
    m_drag.begin(eventPosition);
    m_dragPending = false;
}

void Dragger::followDrag() {
    const double whole = std::round(m_drag.value);
    std::int64_t change = std::int64_t(whole) - m_value;
    // Each whole unit dragged counts m_step times unless shift is held. From value 10 with step 5,
    // a drag value of 12.4 moves to 20 and leaves 20.4 as the drag value; with shift it moves to
    // 12 and leaves 12.4.
    if (!m_fineMode)
        change *= m_step;
    const std::int32_t moved = std::int32_t(std::clamp<std::int64_t>(m_value + change, m_first, last()));
    if (moved == m_value)
        return;
    // setValue puts the drag value on the new value; the part of a unit not yet crossed stays with it, so that the
    // travel a range takes does not depend on how finely the pointer reports its moves.
    const double remainder = m_drag.value - whole;
    setValue(moved, true);
    m_drag.value = std::clamp(double(moved) + remainder, m_drag.minimum, m_drag.maximum);
}

void Dragger::endDrag(UIA::MouseEventData* event) {
    // Read before end clears it, so released is sent only for a drag that really began. A deferred
    // press let go without motion sends nothing.
    const bool wasActive = m_drag.active;
    m_drag.end();
    m_dragPending = false;
    if (wasActive)
        released(event);
}

void Dragger::onPointer(unsigned code, void* data) {
    if (data == nullptr)
        return;
    // The code decides which record data points to. For raw motion event is null, so only the raw
    // branch may run with it.
    const bool raw = code == UIA::kRawMouseEventCode;
    auto* event = raw ? nullptr : static_cast<UIA::MouseEventData*>(data);
    const auto* rawEvent = raw ? static_cast<const UIA::RawMouseEventData*>(data) : nullptr;
    const bool shift = shiftHeld(raw ? rawEvent->modifiers : event->modifiers);
    // When shift changes in mid-drag the uncrossed fraction is dropped, so the new speed starts
    // from the value shown.
    if (shift != m_fineMode) {
        m_drag.value = double(m_value);
        m_fineMode = shift;
    }
    switch (code) {
    case PointerCodes::kFirstPressed:
        // With a deferred start the press only arms the drag; the first motion, raw or ordinary,
        // begins it.
        if (m_deferredStart)
            m_dragPending = true;
        else
            startDrag({event->x, event->y});
        break;
    case UIA::kRawMouseEventCode:
        // The raw record carries the pointer in pane coordinates.
        if (m_dragPending)
            startDrag({rawEvent->x - getAbsolutePosition().x, rawEvent->y - getAbsolutePosition().y});
        m_drag.moveRelative(rawEvent->dx, rawEvent->dy, shift);
        followDrag();
        break;
    case PointerCodes::kFirstDragged:
        if (m_dragPending)
            startDrag({event->x, event->y});
        m_drag.movePointer({event->x, event->y}, shift);
        followDrag();
        break;
    case UIA::kPointerLeaveEventCode:
    case PointerCodes::kFirstReleased:
        endDrag(event);
        break;
    case PointerCodes::kSecondClicked:
        secondClicked(event);
        break;
    case PointerCodes::kFirstDoubleClicked:
        doubleClicked(event);
        break;
    default:
        break;
    }
}

bool Dragger::onKey(unsigned code, void* data) {
    if (code != UIA::kKeyDownEventCode || data == nullptr)
        return false;
    const std::uint32_t word = static_cast<const UIA::KeyDownEventData*>(data)->keyCode;
    const std::uint32_t key = word & kKeyCodeBits;
    std::int64_t count = 0;
    // Horizontal draggers answer to left and right, the others to up and down. Up raises the value
    // even on the axis that grows downwards.
    if (isHorizontalAxis(m_drag.axis)) {
        if (key == UIA::kKeyRight)
            count = 1;
        else if (key == UIA::kKeyLeft)
            count = -1;
    } else if (key == UIA::kKeyUp) {
        count = 1;
    } else if (key == UIA::kKeyDown) {
        count = -1;
    }
    if (count == 0)
        return false;
    // Shift works the other way round from dragging: here it multiplies by m_step.
    if (shiftHeld(word))
        count *= m_step;
    setValue(std::int32_t(std::clamp<std::int64_t>(m_value + count, m_first, last())), true);
    // The key counts as handled even at the end of the range, where the value stays put.
    return true;
}

void Dragger::onWheel(UIA::MouseWheelEventData* data) {
    if (data == nullptr)
        return;
    const std::int64_t notches = data->delta;
    // The wheel's sign is turned for axes growing right or up: a delta of -3 adds 3 there and
    // subtracts 3 on the down and left axes.
    const std::int64_t n = m_drag.axis == kDraggerAxisDown || m_drag.axis == kDraggerAxisLeft ? notches : -notches;
    setValue(std::int32_t(std::clamp<std::int64_t>(m_value + n, m_first, last())), true);
}

void Dragger::onLiveChanged(bool live) {
    // Leaving the pane stops a drag without sending released, and a press still waiting for motion
    // is forgotten.
    if (!live) {
        m_drag.end();
        m_dragPending = false;
    }
}

} // namespace OV::QWL
