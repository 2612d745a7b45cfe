// The slider: range and position, the thumb's geometry, track paging with auto-repeat, jumps, drags and the wheel.

#include "OV/QWL/Slider.h"

#include "ControlCodes.h"
#include "OV/QWL/Grip.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV::QWL {

namespace {

// Keeps a position between 0 and total - page and shows it as a thumb on a track. Paging, jumps,
// steps and the wheel compute a wanted position in 64 bits and pass it to moveTo; drags and
// setPosition reach setPositionInternal more directly, and there the position is clamped, stored
// and signalled. Control also runs the other way: updateThumb derives the thumb's size and place
// from range and position, while onThumbDragged derives the position from the thumb. A range
// change must therefore be followed by updateThumb, even if the position stays the same.
std::int32_t toInt32(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// The number of positions of a value range: span / stepSize + 1, the quotient taken in double and held to the int
// range before truncating (a huge or non-finite quotient would otherwise be undefined to convert), never below 0.
std::int32_t positionsOfSpan(double span, double stepSize) {
    const double quotient = span / (stepSize == 0.0 ? 1.0 : stepSize);
    // Must come before the clamp: NaN compares false with both limits, so it would pass through
    // and reach the integer conversion.
    if (std::isnan(quotient))
        return 1;
    const double held = std::clamp(quotient, double(std::numeric_limits<std::int32_t>::min()),
                                   double(std::numeric_limits<std::int32_t>::max()));
    // Both ends of the span count as positions: a span of 1.0 in steps of 0.25 gives 4 + 1 = 5. A
    // quotient of -1 or below gives 0 positions.
    return toInt32(std::max<std::int64_t>(0, std::int64_t(std::trunc(held)) + 1));
}

} // namespace

Slider::Slider() : m_thumb(std::make_shared<Grip>()) {
    addChild(m_thumb, "thumb");
    m_thumb->initGrip(kGripVertical, nullptr);
    m_thumbMovedConnection = m_thumb->moved.connect([this] { onThumbDragged(); });
    // A drag leaves the thumb wherever the pointer put it, often between two positions. On release
    // it moves to the exact place of the current position.
    m_thumbReleasedConnection = m_thumb->released.connect([this](UIA::MouseEventData*) { updateThumb(); });
    setAfterLayoutFunction([](Slider& slider) { slider.limitSizes(); });
    m_thumb->setFreePosition(true);
    m_thumb->setFocusable(false);
}

Slider::~Slider() = default;

GP::InternedString Slider::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("Slider");
    return symbol;
}

// ---------------------------------------------------------------------------------------------------------------
// Builder and range

Slider& Slider::initSlider(bool horizontal, std::int32_t total, std::int32_t page, const char* styleName) {
    setHoverSensitive(true);
    if (horizontal != m_horizontal) {
        m_horizontal = horizontal;
        m_thumb->setDirection(horizontal ? kGripHorizontal : kGripVertical);
        updateThumb();
        invalidate();
    }
    setRange(total, page, true);
    setPaintFunction([](Slider& slider, PaintContext& context) { slider.m_drawer.paintPanel(slider, context); });
    initStyleName(styleName);
    m_thumb->initGrip(horizontal ? kGripHorizontal : kGripVertical, nullptr);
    return *this;
}

void Slider::setRange(std::int32_t total, std::int32_t page, bool notify) {
    if (total == m_total && page == m_page)
        return;
    // A negative total becomes an empty range, and the page is at least 1.
    m_total = std::max(0, total);
    m_page = page <= 0 ? 1 : page;
    rangeChanged(notify);
    // Needed even when the position did not change, because the thumb's length depends on page and
    // total.
    updateThumb();
}

// Treats each step of a value range as one position, with a page of 1, so the largest position
// stands for the end of the span.
void Slider::setStepRange(double span, double stepSize, bool notify) {
    const std::int32_t total = positionsOfSpan(span, stepSize);
    if (total != m_total || m_page != 1) {
        m_total = total;
        m_page = 1;
        rangeChanged(notify);
    }
    updateThumb();
}

// Runs after m_total and m_page are stored: setting the old position again clamps it to the new
// range and signals if it had to move. With nothing to scroll the slider is disabled.
void Slider::rangeChanged(bool notify) {
    if (setPositionInternal(m_position, notify))
        updateThumb();
    setEnabled(std::int64_t(m_total) - m_page > 0);
    invalidate();
}

std::int32_t Slider::maximumPosition() const {
    return std::max(0, m_total - m_page);
}

std::int32_t Slider::clampPosition(std::int64_t position) const {
    return std::int32_t(std::clamp<std::int64_t>(position, 0, maximumPosition()));
}

float Slider::fractionOf(std::int32_t position) const {
    // A range of one position or none has no fraction to report: 0, not 0 / 0.
    return m_total > 1 ? float(position) / float(m_total - 1) : 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Position

bool Slider::setPositionInternal(std::int32_t position, bool notify) {
    const std::int32_t p = clampPosition(position);
    if (p == m_position)
        return false;
    // Stored before the signal goes out, so a handler that reads the position sees the new one.
    m_position = p;
    if (notify)
        positionChanged(p, fractionOf(p));
    invalidate();
    return true;
}

void Slider::setPosition(std::int32_t position, bool notify) {
    if (setPositionInternal(position, notify))
        updateThumb();
}

// Takes 64 bits so that callers can add a page or a multiplied step near the int limits without
// overflow; the clamp then brings the sum back into range.
void Slider::moveTo(std::int64_t position) {
    if (setPositionInternal(clampPosition(position), true))
        updateThumb();
}

// With position 10 and a step size of 3, a count of -2 moves to 4.
void Slider::step(std::int32_t count) {
    moveTo(std::int64_t(m_position) + std::int64_t(count) * m_step);
}

// ---------------------------------------------------------------------------------------------------------------
// Thumb

std::int32_t Slider::thumbCoordinate() const {
    return m_horizontal ? m_thumb->getPosition().x : m_thumb->getPosition().y;
}

std::int32_t Slider::thumbLength() const {
    return m_horizontal ? m_thumb->getSize().width : m_thumb->getSize().height;
}

Slider::TrackSpan Slider::trackSpan() const {
    const Rect track = m_thumb->trackRect();
    if (m_horizontal)
        return {track.left, std::int64_t(track.right) - track.left};
    return {track.top, std::int64_t(track.bottom) - track.top};
}

void Slider::layoutChildren() {
    updateThumb();
}

// Places the thumb from range and position. Its length is the page's share of the track and its
// offset the position's share of the remaining travel. The size is set first because the offset
// depends on it.
void Slider::updateThumb() {
    const auto [trackStart, trackLength] = trackSpan();
    const bool partial = m_page < m_total;
    // With a track of 200, a page of 25 and a total of 100 the thumb is 50 long. A page that
    // covers the range fills the track, which also keeps a total of 0 out of the division.
    const std::int64_t length = partial ? std::int64_t(m_page) * trackLength / m_total : trackLength;
    const Margins& margin = getMargin();
    if (m_horizontal)
        m_thumb->setSize({toInt32(length), getSize().height - margin.top - margin.bottom});
    else
        m_thumb->setSize({getSize().width - margin.left - margin.right, toInt32(length)});
    // Read back rather than taken from the computed length, since the thumb's own size limits may
    // have changed it.
    const std::int64_t shown = thumbLength();
    std::int64_t offset = 0;
    if (shown < trackLength) {
        if (partial) {
            // Continuing with a track of 200 and a thumb of 50: the travel is 150 and the largest
            // position 75, so position 30 lies at 30 * 150 / 75 = 60. The divisor is above 0
            // because partial holds.
            offset = std::int64_t(m_position) * (trackLength - shown) / (std::int64_t(m_total) - m_page);
        } else {
            // The whole range is visible but the thumb's maximum size keeps it shorter than the track: it stays
            // where it is, on the track.
            offset = std::clamp<std::int64_t>(thumbCoordinate() - trackStart, 0, trackLength - shown);
        }
    }
    const std::int32_t coordinate = toInt32(offset + trackStart);
    m_thumb->setPosition(m_horizontal ? Point{coordinate, 0} : Point{0, coordinate});
    thumbMoved();
}

void Slider::onThumbDragged() {
    const auto [trackStart, trackLength] = trackSpan();
    const std::int64_t travel = trackLength - thumbLength();
    std::int64_t p = 0;
    // The inverse of the offset in updateThumb: 60 along a travel of 150 with a largest position
    // of 75 gives 30 again. Without travel or anything to scroll the position is 0.
    if (m_page < m_total && travel > 0)
        p = (thumbCoordinate() - trackStart) * (std::int64_t(m_total) - m_page) / travel;
    // The thumb is not placed again here: updateThumb would pull it from under the pointer to the
    // nearest whole position during the drag.
    setPositionInternal(clampPosition(p), true);
    thumbMoved();
}

void Slider::limitSizes() {
    const Size& own = getMinimumSize();
    const Size& thumb = m_thumb->getMinimumSize();
    setMinimumSize({std::max(own.width, thumb.width), std::max(own.height, thumb.height)});
    Size maximum = getMaximumSize();
    if (m_horizontal)
        maximum.height = std::max(maximum.height, m_thumb->getMaximumSize().height);
    else
        maximum.width = std::max(maximum.width, m_thumb->getMaximumSize().width);
    setMaximumSize(maximum);
}

void Slider::applyStyle() {
    Widget::applyStyle();
    // The thumb takes its style before updateThumb, which measures the thumb and its track.
    m_thumb->applyStyle();
    updateThumb();
}

// ---------------------------------------------------------------------------------------------------------------
// Pointer, timer and wheel

void Slider::onPointer(unsigned code, void* data) {
    auto* event = static_cast<UIA::MouseEventData*>(data);
    if (event != nullptr) {
        // The event is in the slider's own coordinates, the thumb and the track in its content coordinates.
        const Margins& margin = getMargin();
        const Point& reserved = getReservedSpace();
        m_lastPointer = m_horizontal ? event->x - margin.left - reserved.x : event->y - margin.top - reserved.y;
    }
    switch (code) {
    case PointerCodes::kFirstPressed:
    case PointerCodes::kFirstDoubleClicked:
        if (m_jumpMode) {
            jumpToPointer();
            // The press is handed on to the thumb, now moved to the pointer, so that the same
            // press can go on as a drag.
            if (Pane* pane = getPane())
                pane->sendPointerEventTo(m_thumb.get(), code, event);
        } else {
            pageStep();
        }
        if (code == PointerCodes::kFirstDoubleClicked)
            doubleClicked(event);
        break;
    case PointerCodes::kFirstReleased:
        // Stops the paging repeat. With m_autoRepeat back at 0, the next press starts again with
        // the delay.
        startTimer(0);
        m_autoRepeat = 0;
        released(event);
        break;
    case PointerCodes::kSecondClicked:
        secondClicked(event);
        break;
    default:
        break;
    }
}

// Moves one page towards the pointer and does nothing while the pointer is on the thumb, so
// repeated calls stop at the pointer instead of swinging around it.
void Slider::pageStep() {
    const std::int32_t t = thumbCoordinate();
    const std::int64_t end = std::int64_t(t) + thumbLength();
    if (m_lastPointer < t)
        moveTo(std::int64_t(m_position) - m_page);
    else if (m_lastPointer > end)
        moveTo(std::int64_t(m_position) + m_page);
    else
        return;
    // m_autoRepeat is 0 when idle, 1 while the first delay runs and 2 once repeating. Just the
    // first step arms the delay; later ones are armed by onTimer.
    if (m_autoRepeat == 0) {
        if (Pane* pane = getPane())
            startTimer(pane->getTimingSetting(TimingSettings::kRepeatDelay));
        m_autoRepeat = 1;
    }
}

void Slider::onTimer() {
    if (m_autoRepeat == 1)
        m_autoRepeat = 2;
    pageStep();
    // The timer goes on even if pageStep found the thumb under the pointer, so paging resumes when
    // the pointer moves further along before the release.
    if (m_autoRepeat != 0) {
        if (Pane* pane = getPane())
            startTimer(pane->getTimingSetting(TimingSettings::kRepeatInterval));
    }
}

void Slider::jumpToPointer() {
    const auto [trackStart, trackLength] = trackSpan();
    const std::int64_t shown = thumbLength();
    const std::int64_t travel = trackLength - shown;
    std::int64_t p = 0;
    if (m_page < m_total && travel > 0)
        p = (m_lastPointer - shown / 2 - trackStart) * (std::int64_t(m_total) - m_page) / travel;
    moveTo(p);
}

void Slider::onWheel(UIA::MouseWheelEventData* data) {
    if (data == nullptr || data->vertical != (m_horizontal ? 0 : 1))
        return;
    moveTo(std::int64_t(m_position) + std::int64_t(m_step) * data->delta);
}

} // namespace OV::QWL
