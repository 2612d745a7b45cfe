#pragma once

// The untyped base of the scrolling list: a bar holding a bar of row widgets ("widgets") beside a scroll bar
// ("scrollbar"). It keeps a current row and moves it with the keyboard (from row widget to row widget when they can
// take the focus, else by scrolling), scrolls with the wheel, and lets the user drag a row to another place in the
// same list, with a drop indicator ("draglabel") between the rows and auto-scroll near the ends. The typed list lays
// the row widgets out; it reads and sets the row state kept here (used rows, focusable rows, the pending current-row
// request, the row to bring into view).

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/UIA/DragDrop.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OV::UIA {
struct MouseWheelEventData;
}

namespace OV::QWL {

class Label;
class ScrollbarExt;

class VectorBase : public Bar {
public:
    // The data of a row dragged inside a list: the list's own format and the dragged row.
    class RowDraggingInsideFormatData : public UIA::DragDropData {
    public:
        RowDraggingInsideFormatData(std::int32_t format, std::int32_t draggedRow) : row(draggedRow) {
            formatId = format;
        }
        std::int32_t row;
    };

    // A current-row change asked for by the keyboard, applied by the next row layout.
    struct PendingCurrentRow {
        bool pending = false;
        std::int32_t row = 0;
        bool extend = false;
        bool clamp = false;
        bool notify = false;
    };

    using RowDropFunction = std::function<void(UIA::DragDropReceiveEventData*, std::int32_t draggedRow)>;

    VectorBase();
    ~VectorBase() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // Along the scroll bar's axis: scrolls by the notches; the other axis is dropped.
    void onWheel(UIA::MouseWheelEventData* data) override;
    // Home, End, Page Up, Page Down, Up, Down and Ctrl+A; page and arrow keys only with a vertical scroll bar.
    bool onKey(unsigned code, void* data) override;
    // Auto-scroll while a dragged row waits near an end.
    void onTimer() override;

    // The builder: rows top to bottom beside a vertical scroll bar (horizontal: left to right above a horizontal
    // one) that hides while the page covers the range; focusable, at its minimum size.
    VectorBase& initVector(bool horizontal, const char* styleName);

    // With clamp, the row is held to 0 .. total - 1; the scroll bar makes it visible.
    void setCurrentRow(std::int32_t row, bool extend, bool clamp, bool notify);
    // Plain rows: scrolls to the row at once. Focusable rows: the next row layout makes it current.
    void requestCurrentRow(std::int32_t row, bool extend, bool notify);
    void moveCurrentRow(std::int32_t delta, bool extend);
    // The current row becomes the one whose row widget holds the focus, -1 when none does.
    void syncCurrentRowFromFocus();
    // Applies a pending current-row request (for the row layout); false when none was pending.
    bool applyPendingCurrentRow();

    // Starts a platform drag of the row with this list's format.
    void startRowDrag(std::uint32_t allowedEffects, std::int32_t row);
    // Accepts rows of this list dragged over it: indicator and auto-scroll follow the pointer; onDrop gets the drop.
    void enableRowDragging(RowDropFunction onDrop);
    // The drag-over step of a row drag (point in list coordinates); false refuses the drag.
    bool onRowDragOver(UIA::DragDropRequestEventData* request, std::uint32_t effect);
    // The insertion row under a point in list coordinates, -1 outside the rows.
    std::int32_t rowAtPoint(const Point& point) const;
    // The insertion row for a point in rows-bar coordinates: the first used row whose middle lies beyond it.
    std::int32_t insertionRowAt(const Point& point) const;
    void showDropIndicator(std::int32_t index);
    void hideDropIndicator();

    // --- row state, for the row layout ---

    std::int32_t getCurrentRow() const { return m_currentRow; }
    std::int32_t getUsedRows() const { return m_usedRows; }
    void setUsedRows(std::int32_t rows) { m_usedRows = rows; }
    bool areRowsFocusable() const { return m_rowsFocusable; }
    void setRowsFocusable(bool focusable) { m_rowsFocusable = focusable; }
    bool isPixelScrollMode() const { return m_pixelScroll; }
    void setPixelScrollMode(bool pixels) { m_pixelScroll = pixels; }
    bool isFillMode() const { return m_fillMode; }
    void setFillMode(bool fill) { m_fillMode = fill; }
    std::int32_t getRowToBringIntoView() const { return m_rowToBringIntoView; }
    void setRowToBringIntoView(std::int32_t row) { m_rowToBringIntoView = row; }
    const PendingCurrentRow& getPendingCurrentRow() const { return m_pendingCurrentRow; }
    std::int32_t getAutoScroll() const { return m_autoScroll; }
    std::int32_t getDropRow() const { return m_dropRow; }
    std::int32_t getRowFormat() const { return m_rowFormat; }
    // The item the first row widget shows: the scroll position, 0 in pixel-scroll mode.
    std::int32_t firstShownItem() const;
    Bar& getRows() const { return *m_rows; }
    ScrollbarExt& getScrollbar() const { return *m_scrollbar; }
    Label& getDropIndicator() const { return *m_dropIndicator; }

    GP::Signal<void()> scrolled;
    GP::Signal<void()> selectAllRequested;
    GP::Signal<void(std::int32_t row, bool extend)> currentRowChanged;

protected:
    // Makes row widget k (k = the rows used so far): adds it to the rows bar and returns it.
    using RowFactory = std::function<Widget&(std::int32_t k)>;
    using RowBinder = std::function<void(Widget& row, std::uint64_t item)>;

    // The typed list's row layout over count items: binds the row widgets for the items shown from the scroll
    // position on (every item in pixel-scroll mode), creating rows only when more are needed and making the spare
    // ones inactive; sets the scroll range and page from what fitted, applies the pending current-row request and
    // brings the requested row into view, repeating while the position moves; then the bar's own layout.
    void layoutRows(std::uint64_t count, const RowFactory& createRow, const RowBinder& bind);

private:
    // One pass of the row layout; true when the position moved and the pass has to run again.
    bool layoutRowsPass(std::uint64_t count, bool& focusAllowed, const RowFactory& createRow, const RowBinder& bind);
    // Pixel-scroll mode: the rows bar's content offset brings the row at the scroll position to its start, and the
    // last row to its end at the end of the range.
    void offsetPixelScrolledRows();

    void setPendingCurrentRow(std::int32_t row, bool extend, bool notify);
    // The row widget showing the item, null when none does.
    Widget* rowWidgetOf(std::int32_t item) const;
    bool scrollsVertically() const;
    // The point in the rows bar's coordinates.
    Point toRowsBar(const Point& listPoint) const;

    std::int32_t m_rowToBringIntoView = -1;
    bool m_pixelScroll = false;
    bool m_fillMode = false;
    bool m_rowsFocusable = false;
    std::int32_t m_currentRow = -1;
    std::int32_t m_usedRows = 0;
    std::int32_t m_autoScroll = 0;
    std::int32_t m_dropRow = -1;
    PendingCurrentRow m_pendingCurrentRow;
    std::int32_t m_rowFormat = 0;
    std::shared_ptr<Bar> m_rows;
    std::shared_ptr<ScrollbarExt> m_scrollbar;
    std::shared_ptr<Label> m_dropIndicator;
    GP::ScopedConnection m_scrollConnection;
};

} // namespace OV::QWL
