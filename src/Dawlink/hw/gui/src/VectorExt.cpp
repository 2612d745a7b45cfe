/*
 * Shows a list through a small set of row widgets that are refilled as the list scrolls. Layout
 * ends in refresh, which asks for the row count, derives the scroll range and the first visible
 * row, and fills the rows that fit. Moving the scroll bar or the current index requests a new
 * layout, which is how the rows catch up. Keys, the wheel and drags near an edge act through the
 * scroll bar or the current index, and a timer repeats drag scrolling or drives the scroll bar's
 * animation while that bar is inactive.
 */
#include "OV/QWL/VectorExt.h"

#include "OV/dawcontrol/Identifiers.h"

#include "OV/QWL/DragDrop.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

#include <algorithm>
#include <cstdio>

namespace OV::QWL {

namespace {

// The pane's timing setting that drag scrolling repeats at.
constexpr int kDragScrollTimingSetting = 1;
// The key word without its modifier bits.
constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;
constexpr std::uint32_t kDragRequestCode = 1300;

const char* word(bool value) {
    return value ? "true" : "false";
}

} // namespace

VectorExtBase::VectorExtBase()
    : rows(std::make_shared<Bar>()), scrollbar(std::make_shared<ScrollbarExt>()),
      dropBetweenLabel(std::make_shared<Label>()), dropOnLabel(std::make_shared<Label>()) {
    addChild(rows, "widgets");
    rows->initBar(kDirectionTopToBottom, nullptr);
    addChild(scrollbar, "m_pScrollbar");
    scrollbar->initScrollbar(false, 0, 0, nullptr);
    addChild(dropBetweenLabel, "dragBetweenItemsLabel");
    addChild(dropOnLabel, "dragOnItemsLabel");
    setFlexChild(rows.get());
    scrollbar->setHideWhenFull(true);
    // Rows are worked out from the scroll position during layout, so a move of the bar has to
    // request one.
    m_positionConnection = scrollbar->positionChanged.connect([this](std::int32_t position) {
        requestLayout();
        scrolled(position);
    });
    for (Label* label : {dropBetweenLabel.get(), dropOnLabel.get()}) {
        label->setFreePosition(true);
        label->setVisible(false);
        label->setEnabled(false);
        // Placed by the list itself, at once (widget flag 0x1000 clear).
        label->setLayoutManaged(false);
    }
    requestLayout();
}

VectorExtBase::~VectorExtBase() = default;

// The object's address is part of the name, so two live lists of one row type ask for different
// formats. Both handlers decline requests; what they contribute is the call to endDrag when a drag
// finishes.
void VectorExtBase::installDragHandling(const std::string& rowTypeName) {
    char name[160];
    std::snprintf(name, sizeof name, "VectorExt<%s>.RowDraggingInsideFormat.%p", rowTypeName.c_str(),
                  static_cast<const void*>(this));
    dragFormat = UIA::formatIdOf(name);
    auto handler = std::make_shared<DETAIL::tInternalDragDropFunction>(
        dragFormat, [](UIA::DragDropRequestEventData*, UIA::DragDropData*) { return false; },
        [](UIA::DragDropReceiveEventData*, UIA::DragDropData*) {}, [this] { endDrag(); });
    addInternalDropHandler(std::move(handler));
    addDragEndListener(std::make_shared<DETAIL::tExternalDragDropFunction>(
        [](UIA::DragDropRequestEventData*) { return false; }, [](UIA::DragDropReceiveEventData*) { return false; },
        [this] { endDrag(); }));
}

// The outer bar runs across the list's direction: a horizontal list stacks its scroll bar below
// the rows, a vertical one puts it beside them. The scroll bar is initialised before its size is
// read as the list's minimum size.
void VectorExtBase::init(bool horizontalList, const char* styleName) {
    horizontal = horizontalList;
    initBar(horizontal ? kDirectionTopToBottom : kDirectionLeftToRight, styleName);
    scrollbar->initScrollbar(horizontal, 128, 1, styleName);
    scrollbar->setHideWhenFull(true);
    rows->initBar(horizontal ? kDirectionLeftToRight : kDirectionTopToBottom, styleName);
    dropBetweenLabel->initLabel("", styleName);
    dropOnLabel->initLabel("", styleName);
    setMinimumSize(scrollbar->getSize());
    setFocusable(true);
    setSize(getMinimumSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Rows

std::int32_t VectorExtBase::lengthAlong() const {
    return horizontal ? getSize().width : getSize().height;
}

std::int32_t VectorExtBase::extentAlong(const Widget& widget) const {
    const Margins& outer = widget.getOuterMargin();
    return horizontal ? widget.getSize().width + outer.left + outer.right
                      : widget.getSize().height + outer.top + outer.bottom;
}

// Rows are added but not removed. Those past n are just switched off, so a later, longer view uses
// them again; with 6 rows and n of 4, rows 4 and 5 go inactive.
void VectorExtBase::ensureRows(std::uint64_t n) {
    const std::string type = rowTypeName();
    while (rows->getChildren().size() < n) {
        const std::size_t position = rows->getChildren().size();
        char id[96];
        std::snprintf(id, sizeof id, "generic_%s_%d", type.c_str(), static_cast<int>(position));
        rows->addChild(makeRow(), id);
    }
    const auto& children = rows->getChildren();
    for (std::size_t i = n; i < children.size(); ++i)
        children[i]->setActive(false);
}

void VectorExtBase::refresh() {
    if (!rowCount)
        return;
    count = rowCount();
    const Margins& inner = rows->getMargin();
    const std::int32_t rowsInner = horizontal ? rows->getSize().width - inner.left - inner.right
                                              : rows->getSize().height - inner.top - inner.bottom;
    std::int64_t total = 0;
    // Without per-row extents, the first row is filled and measured and its length stands for the
    // others too. That length has to be positive, because it divides further down.
    if (!rowExtent) {
        // Measuring needs a real row. An empty list that has no rows yet skips that and just
        // reports an empty range.
        if (rows->getChildren().empty()) {
            if (count == 0) {
                scrollbar->setRange(0, rowsInner);
                return;
            }
            ensureRows(1);
        }
        Widget& first = *rows->getChildren().front();
        if (count > 0) {
            first.setActive(true);
            fillRow(first, 0);
        }
        first.applyStyle();
        rowLength = extentAlong(first) + rows->getSpacing();
        if (rowLength <= 0)
            return;
        currentOffset = rowLength * std::int64_t(currentIndex);
        total = rowLength * std::int64_t(count);
    } else {
        for (std::uint64_t i = 0; i < count; ++i) {
            if (i == currentIndex)
                currentOffset = total;
            total += rowExtent(i) + rows->getSpacing();
        }
        // With rows of different lengths rowLength is the average, and at least 1 to keep the
        // divisions defined: 10, 20 and 30 without spacing give 20.
        rowLength = count > 0 ? std::max<std::int64_t>(total / std::int64_t(count), 1) : 1;
    }
    // The total is kept in 64 bits and capped here, since the scroll bar takes 32-bit values.
    scrollbar->setRange(std::int32_t(std::min<std::int64_t>(total, INT32_MAX)), rowsInner);

    const std::int64_t position = scrollbar->getPosition();
    const std::int64_t length = lengthAlong();
    // With 7 rows of 20, a view of 100 and position 30, the first row is 1 and the offset is 20 -
    // 30 = -10, so that row starts before the edge. Five rows fit the view, and the offset adds a
    // sixth to fill the gap at the end.
    firstShown = std::uint64_t(position / rowLength);
    scrollOffset = std::int32_t(std::int64_t(firstShown) * rowLength - position);
    std::uint64_t shown = std::uint64_t(length / rowLength);
    if (length % rowLength != 0)
        ++shown;
    if (scrollOffset != 0)
        ++shown;
    // The comparison guards the unsigned subtraction when the position lies past the end of the
    // list.
    shownRows = std::min<std::uint64_t>(shown, count > firstShown ? count - firstShown : 0);
    pageRows = std::max<std::uint64_t>(std::uint64_t(length / rowLength), 1);
    ensureRows(shownRows);
    const auto& children = rows->getChildren();
    for (std::uint64_t i = 0; i < shownRows; ++i) {
        Widget& row = *children[i];
        row.setActive(true);
        // Row widgets get reused for other items, so the focus mark is written again on each
        // refill.
        row.setProperty(dawcontrol::kAttributeHasFocus, word(firstShown + i == currentIndex));
        fillRow(row, firstShown + i);
    }
    if (horizontal)
        rows->setPosition({scrollOffset, rows->getPosition().y});
    else
        rows->setPosition({rows->getPosition().x, scrollOffset});
}

// Lets a new current index show before the next layout refills the rows. The second bound covers
// shownRows being larger than the number of widgets at hand.
void VectorExtBase::markFocusedRows() {
    const auto& children = rows->getChildren();
    for (std::uint64_t i = 0; i < shownRows && i < children.size(); ++i)
        children[i]->setProperty(dawcontrol::kAttributeHasFocus, word(firstShown + i == currentIndex));
}

// An index past the end becomes the last one, and an empty list gives 0. Scrolling needs a known
// row length, so a call before the first layout sets the index alone.
void VectorExtBase::setCurrentIndex(std::uint64_t index, std::int32_t duration, std::int32_t animation, bool scroll) {
    const std::uint64_t rowsNow = rowCount ? rowCount() : 0;
    currentIndex = rowsNow == 0 ? 0 : std::min(index, rowsNow - 1);
    markFocusedRows();
    requestLayout();
    if (!scroll || rowLength <= 0)
        return;
    currentOffset = rowLength * std::int64_t(currentIndex);
    // With rows of 20, index 5 and a margin of 4, the range to keep in view starts at 96 and is 28
    // long.
    scrollbar->ensureVisible(std::int32_t(currentOffset - focusMargin), std::int32_t(rowLength + 2 * focusMargin),
                             duration, animation, 0);
    if (!scrollbar->isEffectivelyActive())
        startTimer(1);
}

// The base layout runs first, because refresh reads the sizes it gives to the rows bar.
void VectorExtBase::layoutChildren() {
    Bar::layoutChildren();
    refresh();
}

void VectorExtBase::applyStyle() {
    Bar::applyStyle();
    wheelSpeed = getStyleInt("wheel-speed", 1);
    focusDelay = getStyleInt("focus-delay", 5);
    focusAnimation = getStyleInt("focus-anim", 1);
    dragScrollSpeed = getStyleInt("dragscroll-speed", 3);
    dragScrollThreshold = getStyleInt("dragscroll-threshold", 18);
    focusMargin = getStyleInt("focus-margin", 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Input

bool VectorExtBase::onKey(unsigned code, void* data) {
    if (code != UIA::kKeyDownEventCode || data == nullptr || !rowCount)
        return false;
    const std::uint64_t rowsNow = rowCount();
    if (rowsNow == 0)
        return false;
    const std::uint32_t key = static_cast<const UIA::KeyDownEventData*>(data)->keyCode & kKeyCodeBits;
    const std::int64_t last = std::int64_t(rowsNow) - 1;
    std::int64_t target = std::int64_t(currentIndex);
    switch (key) {
    case UIA::kKeyHome:
        target = 0;
        break;
    case UIA::kKeyEnd:
        target = last;
        break;
    case UIA::kKeyUp:
    case UIA::kKeyDown:
    case UIA::kKeyPageUp:
    case UIA::kKeyPageDown: {
        // Keys for the other direction go unhandled, so the parent can use them.
        if (horizontal)
            return false;
        const std::int64_t page = std::int64_t(std::max<std::uint64_t>(pageRows, 1));
        const std::int64_t delta = key == UIA::kKeyUp       ? -1
                                   : key == UIA::kKeyDown   ? 1
                                   : key == UIA::kKeyPageUp ? -page
                                                            : page;
        target += delta;
        break;
    }
    case UIA::kKeyLeft:
    case UIA::kKeyRight:
        if (!horizontal)
            return false;
        target += key == UIA::kKeyLeft ? -1 : 1;
        break;
    default:
        return false;
    }
    // One step back from the first item leaves the key to the parent.
    if (target == -1)
        return false;
    // With 10 items, index 8 and a page of 4, page down aims at 12 and lands on 9.
    setCurrentIndex(std::uint64_t(std::clamp<std::int64_t>(target, 0, last)), focusDelay, focusAnimation, true);
    return true;
}

void VectorExtBase::onWheel(UIA::MouseWheelEventData* data) {
    if (data == nullptr)
        return;
    // A wheel movement along the other axis goes to the base class.
    const int axis = horizontal ? 0 : 1;
    if (data->vertical != axis) {
        Widget::onWheel(data);
        return;
    }
    scrollbar->scrollBy(wheelSpeed * data->delta);
}

bool VectorExtBase::scrollbarAnimating() const {
    return scrollbar->getAnimation().isRunning();
}

void VectorExtBase::onTimer() {
    if (dragScrollStep != 0) {
        Pane* pane = getPane();
        startTimer(pane != nullptr ? pane->getTimingSetting(kDragScrollTimingSetting) : 0);
        if (pane != nullptr) {
            // The pointer may rest while the list moves under it, so each tick works out the step
            // again from the last known position.
            const Point pointer = pane->getLastPointer();
            const Point origin = getAbsolutePosition();
            dragScrollAt({pointer.x - origin.x, pointer.y - origin.y}, true);
        }
        scrollbar->scrollBy(dragScrollSpeed * dragScrollStep);
        return;
    }
    // The scroll bar's own timer does not run while it is inactive: the list drives its animation.
    if (!scrollbar->isEffectivelyActive() && scrollbarAnimating()) {
        scrollbar->onTimer();
        startTimer(1);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drag scrolling

void VectorExtBase::hideDropLabels() {
    dropBetweenLabel->setVisible(false);
    dropOnLabel->setVisible(false);
}

void VectorExtBase::dragScrollAt(const Point& point, bool proportional) {
    const Size& size = getSize();
    if (size.width <= 0 || size.height <= 0 || point.x < 0 || point.x > size.width - 1 || point.y < 0 ||
        point.y > size.height - 1) {
        hideDropLabels();
        return;
    }
    const std::int32_t length = horizontal ? size.width : size.height;
    const std::int32_t p = horizontal ? point.x : point.y;
    const std::int32_t threshold = dragScrollThreshold;
    dragScrollStep = 0;
    const std::int32_t position = scrollbar->getPosition();
    // The division drops fractions, so the step grows towards the edge. With length 200 and
    // threshold 18, p of 195 gives 13 / 5 = 2 and p of 3 gives -15 / 5 = -3, while p of 185 gives
    // 3 / 5 = 0 and does not scroll yet.
    if (p > length - threshold && position < scrollbar->maximumPosition())
        dragScrollStep = proportional ? (threshold + p - length) / 5 : 1;
    else if (p < threshold && position > 0)
        dragScrollStep = proportional ? (p - threshold) / 5 : -1;
    if (dragScrollStep != 0) {
        Pane* pane = getPane();
        startTimer(pane != nullptr ? pane->getTimingSetting(kDragScrollTimingSetting) : 0);
    }
    dragPositionChanged();
}

bool VectorExtBase::onDragOver(void* /*event*/, const Point& point) {
    const Point origin = getAbsolutePosition();
    dragScrollAt({point.x - origin.x, point.y - origin.y}, true);
    return false;
}

// A drag request inside the list updates drag scrolling; one outside it ends the scrolling and
// hides the drop labels.
bool VectorExtBase::interceptsDrag(bool inside, unsigned code, void* data) {
    if (code == kDragRequestCode && data != nullptr) {
        const auto* request = static_cast<const UIA::DragDropRequestEventData*>(data);
        if (inside)
            return onDragOver(data, {request->x, request->y});
        endDrag();
    }
    return false;
}

void VectorExtBase::endDrag() {
    startTimer(0);
    dragScrollStep = 0;
    hideDropLabels();
}

} // namespace OV::QWL
