// The scrolling list's base: current row and keyboard navigation, wheel, and dragging rows inside the list.

#include "OV/QWL/VectorBase.h"

#include "ControlCodes.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"
#include "ReturnKey.h"

#include <fmt/format.h>

#include <algorithm>

namespace OV::QWL {

namespace {

constexpr std::uint32_t kShiftBit = 0x10000000;
constexpr std::uint32_t kCtrlBit = 0x20000000;
constexpr std::uint32_t kKeyA = 65;
// A dragged row this close to the far edge of the rows scrolls on.
constexpr std::int32_t kAutoScrollEdge = 4;
// What the indicator adds to the rows' spacing, and how far it moves back from a row's start.
constexpr std::int32_t kIndicatorExtra = 4;
constexpr std::int32_t kIndicatorBack = 2;

} // namespace

VectorBase::VectorBase()
    : m_rows(std::make_shared<Bar>()), m_scrollbar(std::make_shared<ScrollbarExt>()),
      m_dropIndicator(std::make_shared<Label>()) {
    setDirection(kDirectionLeftToRight);
    addChild(m_rows, "widgets");
    m_rows->setDirection(kDirectionTopToBottom);
    addChild(m_scrollbar, "scrollbar");
    m_scrollConnection = m_scrollbar->positionChanged.connect([this](std::int32_t) {
        requestLayout();
        scrolled();
    });
    m_scrollbar->setActive(false);
    addChild(m_dropIndicator, "draglabel");
    m_dropIndicator->setFreePosition(true);
    m_dropIndicator->setVisible(false);
    m_dropIndicator->setEnabled(false);
    m_dropIndicator->setLayoutManaged(false);
    setFlexChild(m_rows.get());
    // Every list has a format of its own: rows dragged from another list are not its rows.
    m_rowFormat = UIA::formatIdOf(fmt::format("VectorBase.RowDraggingInsideFormat.{}", fmt::ptr(this)));
}

VectorBase::~VectorBase() = default;

GP::InternedString VectorBase::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("VectorBase");
    return symbol;
}

VectorBase& VectorBase::initVector(bool horizontal, const char* styleName) {
    initBar(horizontal ? kDirectionTopToBottom : kDirectionLeftToRight, styleName);
    m_scrollbar->initScrollbar(horizontal, 128, 1, styleName);
    m_scrollbar->setHideWhenFull(true);
    m_rows->setDirection(horizontal ? kDirectionLeftToRight : kDirectionTopToBottom);
    m_dropIndicator->initLabel("", styleName);
    // The indicator is as thin as the rows' spacing allows: no 18 by 18 minimum from the label's builder.
    m_dropIndicator->setMinimumSize({0, 0});
    setMinimumSize(m_scrollbar->getSize());
    setFocusable(true);
    setSize(getMinimumSize());
    return *this;
}

// ---------------------------------------------------------------------------------------------------------------
// Current row

std::int32_t VectorBase::firstShownItem() const {
    return m_pixelScroll ? 0 : m_scrollbar->getPosition();
}

Widget* VectorBase::rowWidgetOf(std::int32_t item) const {
    const std::int64_t index = std::int64_t(item) - firstShownItem();
    const auto& rows = m_rows->getChildren();
    if (index < 0 || index >= m_usedRows || index >= std::int64_t(rows.size()))
        return nullptr;
    return rows[std::size_t(index)].get();
}

bool VectorBase::scrollsVertically() const {
    return !m_scrollbar->isHorizontal();
}

void VectorBase::setCurrentRow(std::int32_t row, bool extend, bool clamp, bool notify) {
    if (clamp)
        row = std::min(m_scrollbar->getTotal() - 1, std::max(0, row));
    m_currentRow = row;
    m_scrollbar->ensureVisible(row);
    if (notify)
        currentRowChanged(m_currentRow, extend);
}

void VectorBase::setPendingCurrentRow(std::int32_t row, bool extend, bool notify) {
    m_pendingCurrentRow = {true, row, extend, true, notify};
    requestLayout();
}

void VectorBase::requestCurrentRow(std::int32_t row, bool extend, bool notify) {
    if (!m_rowsFocusable) {
        m_scrollbar->setPosition(row, true);
        return;
    }
    setPendingCurrentRow(row, extend, notify);
}

bool VectorBase::applyPendingCurrentRow() {
    if (!m_pendingCurrentRow.pending)
        return false;
    const PendingCurrentRow request = std::exchange(m_pendingCurrentRow, {});
    setCurrentRow(request.row, request.extend, request.clamp, request.notify);
    return true;
}

void VectorBase::syncCurrentRowFromFocus() {
    const auto& rows = m_rows->getChildren();
    const std::int32_t used = std::min<std::int32_t>(m_usedRows, std::int32_t(rows.size()));
    for (std::int32_t i = 0; i < used; ++i) {
        if (rows[std::size_t(i)]->hasFocus()) {
            m_currentRow = i + firstShownItem();
            return;
        }
    }
    m_currentRow = -1;
}

void VectorBase::moveCurrentRow(std::int32_t delta, bool extend) {
    if (!m_rowsFocusable) {
        m_scrollbar->setPosition(std::int32_t(std::clamp<std::int64_t>(std::int64_t(m_scrollbar->getPosition()) + delta,
                                                                       INT32_MIN, INT32_MAX)),
                                 true);
        return;
    }
    syncCurrentRowFromFocus();
    const std::int32_t total = m_scrollbar->getTotal();
    std::int64_t candidate;
    if (m_currentRow < 0)
        candidate = delta > 0 ? 0 : std::int64_t(total) - 1;
    else
        candidate = std::int64_t(m_currentRow) + delta;
    const std::int32_t direction = delta < 0 ? -1 : 1;
    while (candidate > 0 && candidate < total) {
        const Widget* row = rowWidgetOf(std::int32_t(candidate));
        if (row == nullptr || row->isFocusable())
            break;
        candidate += direction;
    }
    setPendingCurrentRow(std::int32_t(std::clamp<std::int64_t>(candidate, INT32_MIN, INT32_MAX)), extend, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Keys, wheel and timer

bool VectorBase::onKey(unsigned code, void* data) {
    if (code != UIA::kKeyDownEventCode || data == nullptr)
        return false;
    const std::uint32_t word = static_cast<const UIA::KeyDownEventData*>(data)->keyCode;
    const std::uint32_t key = word & DETAIL::kKeyCodeBits;
    const bool extend = (word & kShiftBit) != 0;
    const std::int32_t total = m_scrollbar->getTotal();
    const std::int32_t page = m_scrollbar->getPage();
    switch (key) {
    case UIA::kKeyHome:
        if (m_rowsFocusable)
            setPendingCurrentRow(0, extend, true);
        else
            m_scrollbar->setPosition(0, true);
        return true;
    case UIA::kKeyEnd:
        if (m_rowsFocusable)
            requestCurrentRow(total - 1, extend, true);
        else
            m_scrollbar->setPosition(total - 1, true);
        return true;
    case UIA::kKeyPageUp:
    case UIA::kKeyPageDown:
    case UIA::kKeyUp:
    case UIA::kKeyDown: {
        if (!scrollsVertically())
            return false;
        const std::int32_t distance = key == UIA::kKeyPageUp || key == UIA::kKeyPageDown ? page : 1;
        moveCurrentRow(key == UIA::kKeyPageUp || key == UIA::kKeyUp ? -distance : distance, extend);
        return true;
    }
    case kKeyA:
        if ((word & kCtrlBit) == 0)
            return false;
        selectAllRequested();
        return true;
    default:
        return false;
    }
}

void VectorBase::onWheel(UIA::MouseWheelEventData* data) {
    const int axis = m_scrollbar->isHorizontal() ? 0 : 1;
    if (data == nullptr || data->vertical != axis)
        return;
    m_scrollbar->scrollBy(data->delta);
    requestLayout();
}

void VectorBase::onTimer() {
    if (m_autoScroll == 0)
        return;
    if (Pane* pane = getPane())
        startTimer(pane->getTimingSetting(TimingSettings::kRepeatInterval));
    m_scrollbar->scrollBy(m_autoScroll);
}

// ---------------------------------------------------------------------------------------------------------------
// Dragging rows

void VectorBase::startRowDrag(std::uint32_t allowedEffects, std::int32_t row) {
    auto data = std::make_shared<RowDraggingInsideFormatData>(m_rowFormat, row);
    UIA::startDataDrag(std::move(data), allowedEffects, getPane() != nullptr ? getPane()->getWindow() : nullptr,
                       nullptr, {});
}

void VectorBase::enableRowDragging(RowDropFunction onDrop) {
    addInternalDropHandler(std::make_shared<DETAIL::tInternalDragDropFunction>(
        m_rowFormat,
        [this](UIA::DragDropRequestEventData* request, UIA::DragDropData*) {
            return onRowDragOver(request, UIA::DragDropSupport::kDropEffectMove);
        },
        [this, onDrop = std::move(onDrop)](UIA::DragDropReceiveEventData* event, UIA::DragDropData* data) {
            const auto* row = dynamic_cast<const RowDraggingInsideFormatData*>(data);
            if (row != nullptr && row->formatId == m_rowFormat && onDrop)
                onDrop(event, row->row);
        },
        [this] { hideDropIndicator(); }));
}

Point VectorBase::toRowsBar(const Point& listPoint) const {
    const Point& at = m_rows->getPosition();
    const Margins& margin = getMargin();
    return {listPoint.x - at.x - margin.left, listPoint.y - at.y - margin.top};
}

std::int32_t VectorBase::rowAtPoint(const Point& point) const {
    const Point local = toRowsBar(point);
    const Margins& margin = m_rows->getMargin();
    const Size& size = m_rows->getSize();
    if (local.x < margin.left || local.x >= size.width - margin.right || local.y < margin.top ||
        local.y >= size.height - margin.bottom)
        return -1;
    return insertionRowAt(local);
}

std::int32_t VectorBase::insertionRowAt(const Point& point) const {
    const bool horizontal = m_rows->isHorizontal();
    const auto& rows = m_rows->getChildren();
    const std::int32_t used = std::min<std::int32_t>(m_usedRows, std::int32_t(rows.size()));
    for (std::int32_t i = 0; i < used; ++i) {
        const Widget& row = *rows[std::size_t(i)];
        const std::int32_t middle =
            horizontal ? row.getPosition().x + row.getSize().width / 2 : row.getPosition().y + row.getSize().height / 2;
        if (middle > (horizontal ? point.x : point.y))
            return i;
    }
    return m_usedRows;
}

bool VectorBase::onRowDragOver(UIA::DragDropRequestEventData* request, std::uint32_t effect) {
    const Point point{request->x, request->y};
    const std::int32_t row = rowAtPoint(point);
    if (row == -1) {
        hideDropIndicator();
        return false;
    }
    showDropIndicator(row);
    const std::int32_t previous = m_autoScroll;
    m_autoScroll = 0;
    if (row == 0 && m_scrollbar->getPosition() > 0) {
        m_autoScroll = -1;
    } else if (m_scrollbar->getPosition() < m_scrollbar->maximumPosition()) {
        if (row == m_usedRows) {
            m_autoScroll = 1;
        } else if (row + 1 == m_usedRows) {
            const Point local = toRowsBar(point);
            const Margins& margin = m_rows->getMargin();
            const std::int32_t farEdge = m_rows->isHorizontal() ? m_rows->getSize().width - margin.right
                                                                : m_rows->getSize().height - margin.bottom;
            if (farEdge - (m_rows->isHorizontal() ? local.x : local.y) < kAutoScrollEdge)
                m_autoScroll = 1;
        }
    }
    if (m_autoScroll != 0 && m_autoScroll != previous) {
        if (Pane* pane = getPane())
            startTimer(pane->getTimingSetting(TimingSettings::kDragScrollDelay));
    }
    return acceptDrag(this, request, effect);
}

void VectorBase::showDropIndicator(std::int32_t index) {
    if (index < 0 || index > m_usedRows)
        return;
    const bool horizontal = m_rows->isHorizontal();
    const Margins& margin = m_rows->getMargin();
    Point origin{m_rows->getPosition().x + margin.left, m_rows->getPosition().y + margin.top};
    (horizontal ? origin.x : origin.y) -= kIndicatorBack;
    const auto& rows = m_rows->getChildren();
    Point at = origin;
    if (index < m_usedRows && std::size_t(index) < rows.size()) {
        const Point& row = rows[std::size_t(index)]->getPosition();
        at = {origin.x + row.x, origin.y + row.y};
    } else if (index > 0 && std::size_t(index) <= rows.size()) {
        const Widget& last = *rows[std::size_t(index) - 1];
        at = {origin.x + last.getPosition().x + (horizontal ? last.getSize().width : 0),
              origin.y + last.getPosition().y + (horizontal ? 0 : last.getSize().height)};
    }
    const Size& size = m_rows->getSize();
    const std::int32_t thickness = m_rows->getSpacing() + kIndicatorExtra;
    m_dropIndicator->setPosition(at);
    m_dropIndicator->setSize(horizontal ? Size{thickness, size.height - margin.top - margin.bottom}
                                        : Size{size.width - margin.left - margin.right, thickness});
    static const GP::InternedString betweenRows = GP::InternedString::fromString("between_rows");
    m_dropIndicator->setProperty(betweenRows, "true");
    m_dropIndicator->setVisible(true);
    if (index != m_dropRow) {
        m_dropRow = index;
        m_rows->requestLayout();
    }
}

void VectorBase::hideDropIndicator() {
    startTimer(0);
    m_autoScroll = 0;
    m_dropRow = -1;
    m_dropIndicator->setVisible(false);
}

} // namespace OV::QWL
