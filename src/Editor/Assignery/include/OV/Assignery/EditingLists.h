#pragma once

// The editor's template list and page lists: recycling row lists of ListBar rows that, beside the model's current
// item (shown as the row state "selected"), keep a marked set of rows on which the list commands act, and an
// anchor, the row at which the last marking started (-1: none).
//
// Marking: a Ctrl-click toggles a row (a row that is marked again becomes the anchor; unmarking the anchor clears
// it); a Shift-click marks every row from the anchor to the clicked row (only the clicked row without an anchor)
// and moves the anchor there. Up and Down without Shift or Ctrl ask the model for the previous or next item; with
// one of them they grow or shrink the marked span between the current item and the anchor at the anchor's end,
// by one row, and never beyond the first or last row. setMarked puts the marks back to one row (or none).
//
// The lists ask for the model (and its current item) at the moment of each key; without one the keys do nothing.
// UI thread only.

#include "OV/Assignery/ListBar.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Vector.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace OV {

class Model;

template <class Rows> class IEditingSelectable : public Rows {
public:
    // Where the model's current item, the row count and the plain Up/Down of a list come from.
    struct ItemSource {
        std::function<Model*()> model;
        std::function<std::uint64_t(Model&)> currentItem;
        std::function<void(Model&)> selectPrevious;
        std::function<void(Model&)> selectNext;
    };

    void markByClick(std::uint64_t row, bool extend) {
        if (!extend) {
            if (m_marked.erase(row) == 0) {
                addMark(row);
            } else if (m_anchor == std::int64_t(row)) {
                m_anchor = -1;
            }
            return;
        }
        const std::uint64_t from = m_anchor < 0 ? row : std::min<std::uint64_t>(std::uint64_t(m_anchor), row);
        const std::uint64_t to = m_anchor < 0 ? row : std::max<std::uint64_t>(std::uint64_t(m_anchor), row);
        for (std::uint64_t r = from; r <= to; ++r)
            m_marked.insert(r);
        m_anchor = std::int64_t(row);
    }
    void addMark(std::uint64_t row) {
        m_marked.insert(row);
        m_anchor = std::int64_t(row);
    }
    void removeMark(std::uint64_t row) {
        m_marked.erase(row);
        if (m_anchor == std::int64_t(row))
            m_anchor = -1;
    }
    bool isMarked(std::uint64_t row) const { return m_marked.count(row) != 0; }
    // -1 empties the marks and clears the anchor; any other row becomes the only mark and the anchor.
    void setMarked(std::int64_t row) {
        m_marked.clear();
        m_anchor = -1;
        if (row >= 0)
            addMark(std::uint64_t(row));
    }
    const std::set<std::uint64_t>& marks() const { return m_marked; }
    std::int64_t anchor() const { return m_anchor; }

    ItemSource items;

protected:
    // Up and Down as both lists take them; answers whether the key was one of them, and the row to bring into
    // view (-1: none) in scrollTo.
    bool handleMarkKey(unsigned code, void* data, std::int64_t& scrollTo);

private:
    std::set<std::uint64_t> m_marked;
    std::int64_t m_anchor = -1;
};

using EditingRowList = IEditingSelectable<QWL::Vector<ListBar>>;

// The list of the selected model's templates.
class TemplateList : public EditingRowList {
public:
    TemplateList();
    // Up/Down as above; the new current template (plain) or the new anchor (with a modifier) is scrolled into
    // view. Other keys go to the list's own key handling.
    bool onKey(unsigned code, void* data) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    // Brings the row into view at the next layout.
    void scrollRowIntoView(std::uint64_t row);
};

// The list of one page set's pages. It holds its own copy of the page names (refilled by reload) and sizes itself
// to show every page: it never scrolls; the area of the page-set panels does.
class PageList : public EditingRowList {
public:
    explicit PageList(std::uint32_t pageSet);

    void onPointer(unsigned code, void* data) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    bool onKey(unsigned code, void* data) override;
    // The height of every page row, margins added; a change is emitted as sizeChanged.
    void afterLayout() override;

    // The page names and the current page read again from the model, then a layout with the current page in view.
    void reload(Model& model);

    std::uint32_t getPageSet() const { return m_pageSet; }
    std::uint32_t getCurrentPage() const { return m_currentPage; }
    const std::vector<std::string>& getPageNames() const { return m_pageNames; }

    GP::Signal<void()> sizeChanged;
    GP::Signal<void(UIA::MouseWheelEventData*)> wheelMoved;

private:
    std::vector<std::string> m_pageNames;
    const std::uint32_t m_pageSet;
    std::uint32_t m_currentPage = 0;
};

extern template class IEditingSelectable<QWL::Vector<ListBar>>;

} // namespace OV
