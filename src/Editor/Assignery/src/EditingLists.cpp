/*
 * Adds keyboard marking to the template and page lists. Their onKey() offers a key to the shared
 * handleMarkKey() first and passes it to EditingRowList only when it is not taken. Up and Down
 * alone move the current item; with Shift or Ctrl they move the end of the marked span. The
 * template list then scrolls to the row reported back, while the page list ignores it and sizes
 * itself to the height of all its pages after layout.
 */
#include "OV/Assignery/EditingLists.h"

#include "OV/Editor/Model.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

namespace OV {

namespace {

constexpr std::uint32_t kKeyBits = 0x1FFFF;
constexpr std::uint32_t kMarkModifiers = UIA::kModifierShift | UIA::kModifierCtrl;

} // namespace

// Returns true when the key is used up, even if nothing could move. scrollTo stays -1 when there
// is no row to show.
template <class Rows> bool IEditingSelectable<Rows>::handleMarkKey(unsigned code, void* data, std::int64_t& scrollTo) {
    scrollTo = -1;
    if (code != UIA::kKeyDownEventCode || data == nullptr)
        return false;
    const std::uint32_t word = static_cast<const UIA::KeyDownEventData*>(data)->keyCode;
    const std::uint32_t key = word & kKeyBits;
    if (key != UIA::kKeyUp && key != UIA::kKeyDown)
        return false;
    Model* model = items.model ? items.model() : nullptr;
    if (model == nullptr)
        return true;
    const auto current = std::int64_t(items.currentItem(*model));
    // -1 means no anchor yet, so the span starts at the current item.
    if (m_anchor == -1)
        m_anchor = current;
    if ((word & kMarkModifiers) == 0) {
        (key == UIA::kKeyUp ? items.selectPrevious : items.selectNext)(*model);
        scrollTo = std::int64_t(items.currentItem(*model));
        return true;
    }
    // The span grows or shrinks at the anchor's end; the anchor taken is the one from before the key.
    const std::int64_t anchor = m_anchor;
    const auto rows = std::int64_t(this->rowCount ? this->rowCount() : 0);
    if (key == UIA::kKeyUp) {
        // With current item 3 and anchor 5, Up shrinks the span: 5 loses its mark and 4 is the new
        // end. With the anchor at 3 nothing is removed and 2 is added.
        if (anchor > current)
            removeMark(std::uint64_t(anchor));
        if (anchor <= 0)
            return true;
        addMark(std::uint64_t(anchor - 1));
    } else {
        if (anchor < current)
            removeMark(std::uint64_t(anchor));
        if (anchor >= rows - 1)
            return true;
        addMark(std::uint64_t(anchor + 1));
    }
    this->requestLayout();
    scrollTo = m_anchor;
    return true;
}

// The template's body is in this file only, so this instantiation is what other files link
// against.
template class IEditingSelectable<QWL::Vector<ListBar>>;

// --- the template list ---

TemplateList::TemplateList() = default;

bool TemplateList::onKey(unsigned code, void* data) {
    std::int64_t scrollTo = -1;
    if (handleMarkKey(code, data, scrollTo)) {
        if (scrollTo >= 0)
            scrollRowIntoView(std::uint64_t(scrollTo));
        return true;
    }
    return EditingRowList::onKey(code, data);
}

void TemplateList::onWheel(UIA::MouseWheelEventData* data) {
    EditingRowList::onWheel(data);
}

void TemplateList::scrollRowIntoView(std::uint64_t row) {
    setRowToBringIntoView(std::int32_t(row));
    requestLayout();
}

// --- page lists ---

PageList::PageList(std::uint32_t pageSet) : m_pageSet(pageSet) {}

void PageList::onPointer(unsigned code, void* data) {
    if ((code == QWL::kWidgetPressCode + UIA::kMouseButtonLeft ||
         code == QWL::kWidgetPressCode + UIA::kMouseButtonRight ||
         code == QWL::kWidgetPressCode + UIA::kMouseButtonMiddle) &&
        !containsFocus())
        setFocus();
    EditingRowList::onPointer(code, data);
}

void PageList::onWheel(UIA::MouseWheelEventData* data) {
    // A connected slot takes the wheel over completely; the list itself then does not scroll.
    if (wheelMoved.slotCount() > 0)
        wheelMoved(data);
    else
        EditingRowList::onWheel(data);
}

bool PageList::onKey(unsigned code, void* data) {
    std::int64_t scrollTo = -1;
    if (handleMarkKey(code, data, scrollTo))
        return true;
    return EditingRowList::onKey(code, data);
}

void PageList::reload(Model& model) {
    m_pageNames.clear();
    model.getPageNames(m_pageSet, m_pageNames);
    m_currentPage = std::uint32_t(model.getSelectedPageIndex(m_pageSet));
    requestLayout();
    setRowToBringIntoView(std::int32_t(m_currentPage));
}

void PageList::afterLayout() {
    const QWL::Bar& rows = getRows();
    // Without a row there is no height to measure, so the size stays as it is.
    if (!rows.getChildren().empty()) {
        const QWL::Margins& own = getOuterMargin();
        const QWL::Margins& rowsOuter = rows.getOuterMargin();
        const QWL::Margins& rowsInner = rows.getMargin();
        const std::int32_t wanted = std::int32_t(m_pageNames.size()) * rows.getChildren().front()->getSize().height +
                                    2 * (own.top + own.bottom) + rowsOuter.top + rowsOuter.bottom + rowsInner.top +
                                    rowsInner.bottom;
        // Resizing only on a difference lets the layout settle: once the height fits, a further
        // pass neither resizes nor signals.
        if (wanted != getSize().height) {
            setSize({getSize().width, wanted});
            sizeChanged();
        }
    }
    EditingRowList::afterLayout();
}

} // namespace OV
