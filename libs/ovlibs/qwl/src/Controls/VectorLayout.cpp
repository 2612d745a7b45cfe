// The typed list's row layout: only the rows shown are bound, row widgets are reused and never removed.

#include "OV/QWL/VectorBase.h"

#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"

#include <algorithm>
#include <limits>

namespace OV::QWL {

namespace {

std::int64_t lengthOf(const Size& size, bool horizontal) {
    return horizontal ? size.width : size.height;
}

// The two margins of one axis.
std::int64_t marginsAlong(const Margins& margins, bool horizontal) {
    return horizontal ? std::int64_t(margins.left) + margins.right : std::int64_t(margins.top) + margins.bottom;
}

std::int32_t clampToInt(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void VectorBase::layoutRows(std::uint64_t count, const RowFactory& createRow, const RowBinder& bind) {
    m_usedRows = 0;
    m_rowsFocusable = false;
    if (count == 0 && !m_fillMode) {
        for (const auto& row : m_rows->getChildren())
            row->setActive(false);
        m_scrollbar->getSlider().setRange(0, 0, true);
        m_scrollbar->updateVisibility();
        Bar::layoutChildren();
        return;
    }
    bool focusAllowed = containsFocus();
    while (layoutRowsPass(count, focusAllowed, createRow, bind)) {
    }
    Bar::layoutChildren();
    if (m_pixelScroll)
        offsetPixelScrolledRows();
}

bool VectorBase::layoutRowsPass(std::uint64_t count, bool& focusAllowed, const RowFactory& createRow,
                                const RowBinder& bind) {
    const bool horizontal = m_rows->isHorizontal();
    const std::int32_t position = m_scrollbar->getPosition();
    m_usedRows = 0;
    m_rowsFocusable = false;
    const std::size_t existing = m_rows->getChildren().size();
    const std::int64_t spacing = m_rows->getSpacing();
    const std::int64_t avail = lengthOf(getSize(), horizontal) - marginsAlong(getMargin(), horizontal) -
                               marginsAlong(m_rows->getOuterMargin(), horizontal) -
                               marginsAlong(m_rows->getMargin(), horizontal);
    std::int64_t length = 0;
    std::int64_t largest = 0;
    std::int64_t fitted = 0;
    const std::uint64_t n = count;
    std::uint64_t i = m_pixelScroll ? 0 : std::uint64_t(std::max(position, 0));
    for (;;) {
        const bool beyondItems = i >= n;
        if (m_fillMode && m_pixelScroll) {
            if (beyondItems && length >= avail)
                break;
        } else if (!(m_fillMode || !beyondItems) || !(m_pixelScroll || length < avail)) {
            break;
        }
        const std::size_t k = std::size_t(m_usedRows);
        Widget& row = k < existing ? *m_rows->getChildren()[k] : createRow(m_usedRows);
        row.setEnabled(!beyondItems);
        if (beyondItems) {
            row.clearFocus();
            focusAllowed = false;
        }
        row.setActive(true);
        bind(row, i);
        ++m_usedRows;
        m_rowsFocusable = m_rowsFocusable || row.isFocusable();
        if (focusAllowed && m_currentRow >= 0 && std::uint64_t(m_currentRow) == i)
            row.setFocus();
        const std::int64_t extent =
            lengthOf(row.getSize(), horizontal) + marginsAlong(row.getOuterMargin(), horizontal);
        if (i >= std::uint64_t(std::max(position, 0)) && length < avail) {
            largest = std::max(largest, extent);
            length += extent + spacing;
            ++fitted;
        }
        ++i;
        // A row beyond the items that adds no length (0 high, or a negative spacing) would repeat for ever in fill
        // mode: the rows end here.
        if (beyondItems && extent + spacing <= 0)
            break;
    }
    const auto& rows = m_rows->getChildren();
    for (std::size_t k = std::size_t(m_usedRows); k < rows.size(); ++k)
        rows[k]->setActive(false);

    const std::int64_t rest = avail - length + spacing;
    if (rest < 0)
        fitted = std::max<std::int64_t>(fitted - 1, 0);
    else if (largest > 0 && largest + spacing > 0)
        fitted += rest / (largest + spacing);

    const std::int32_t before = m_scrollbar->getPosition();
    m_scrollbar->getSlider().setRange(clampToInt(std::int64_t(std::min<std::uint64_t>(n, INT32_MAX))),
                                      clampToInt(fitted), true);
    m_scrollbar->updateVisibility();
    // A current row set by a pending request takes the focus in one more pass, even when nothing scrolled: else the
    // focus would stay where it was until some later layout.
    const bool currentRowSet = applyPendingCurrentRow() && focusAllowed;

    const std::int32_t shown = std::exchange(m_rowToBringIntoView, -1);
    if (shown >= 0) {
        const std::int32_t p = m_scrollbar->getPosition();
        const std::int32_t q = m_scrollbar->getPage();
        if (shown < p) {
            m_scrollbar->setPosition(shown, true);
            return true;
        }
        if (std::int64_t(shown) >= std::int64_t(p) + q) {
            m_scrollbar->setPosition(clampToInt(std::int64_t(shown) - q + 1), true);
            return true;
        }
        return currentRowSet;
    }
    return m_scrollbar->getPosition() != before || currentRowSet;
}

void VectorBase::offsetPixelScrolledRows() {
    const bool horizontal = m_rows->isHorizontal();
    const auto& rows = m_rows->getChildren();
    const std::int32_t position = m_scrollbar->getPosition();
    Point offset = m_rows->getReservedSpace();
    if (position >= 0 && std::size_t(position) < rows.size()) {
        const Point& at = rows[std::size_t(position)]->getPosition();
        (horizontal ? offset.x : offset.y) = horizontal ? -at.x : -at.y;
    }
    const std::int32_t end = std::max(m_scrollbar->getTotal() - m_scrollbar->getPage(), 0);
    if (m_scrollbar->isEffectivelyActive() && position == end && m_usedRows > 0 &&
        std::size_t(m_usedRows) <= rows.size()) {
        const Widget& last = *rows[std::size_t(m_usedRows) - 1];
        const std::int64_t farEdge = horizontal ? std::int64_t(last.getPosition().x) + last.getSize().width + offset.x
                                                : std::int64_t(last.getPosition().y) + last.getSize().height + offset.y;
        const Rect& clip = m_rows->getClipRect();
        const std::int64_t visible =
            horizontal ? std::int64_t(clip.right) - clip.left : std::int64_t(clip.bottom) - clip.top;
        if (farEdge > visible)
            (horizontal ? offset.x : offset.y) = clampToInt((horizontal ? offset.x : offset.y) - (farEdge - visible));
    }
    m_rows->setReservedSpace(offset.x, offset.y);
}

} // namespace OV::QWL
