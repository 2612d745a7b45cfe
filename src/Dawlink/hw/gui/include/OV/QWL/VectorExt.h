#pragma once

// The agent's scrolling list: a bar that shows a window of rows of one widget type over a data set of any length.
// The list owns no data: its owner says how many rows there are, makes a row widget and fills a row widget from a
// data index. Only the row widgets in view exist, and scrolling fills the same widgets again with other indices.
// Beside the editor's list (OV/QWL/Vector.h) it has its own scrolling model: a pixel scroll bar over rows of one
// extent, an eased move to the current row, and scrolling while a drag hovers near either end.
//
// VectorExt<T> names its type "Vector<T>" and its row widgets "generic_<T>_<n>", as the editor's list does, so that
// one style sheet rule ("Vector") matches both.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV::UIA {
struct MouseWheelEventData;
}

namespace OV::QWL {

class Label;
class ScrollbarExt;

// Everything of the list but the row type.
class VectorExtBase : public Bar {
public:
    VectorExtBase();
    ~VectorExtBase() override;

    // Orientation and style name: the list becomes a bar across its rows holding the rows bar (along them) and the
    // scroll bar; the list, the scroll bar, the rows bar and both drop labels take the style name.
    void init(bool horizontalList, const char* styleName);
    // Reads the row count, measures a row, sets the scroll range, makes and fills the row widgets in view and
    // moves the rows bar to the scroll offset. Runs with every layout of the list.
    void refresh();
    // Makes row widgets until n exist; rows beyond n are made inactive.
    void ensureRows(std::uint64_t n);
    // The current row (held to the last row), its "HasFocus", and with scroll an eased scroll that brings it and
    // focusMargin on both sides into view.
    void setCurrentIndex(std::uint64_t index, std::int32_t duration, std::int32_t animation, bool scroll);

    // A drag at the point (list coordinates) scrolls while it hovers within dragScrollThreshold of an end: by one
    // step, or with proportional by a step that grows 1 every 5 pixels deeper into the zone.
    void dragScrollAt(const Point& point, bool proportional);
    // A drag moving over the list at the point (pane coordinates); never takes the event.
    bool onDragOver(void* event, const Point& point);
    // A drag that left or ended: no more drag scrolling, drop labels hidden.
    void endDrag();

    void layoutChildren() override;
    void applyStyle() override;
    bool onKey(unsigned code, void* data) override;
    void onWheel(UIA::MouseWheelEventData* data) override;
    void onTimer() override;
    bool interceptsDrag(bool inside, unsigned code, void* data) override;

    std::function<std::uint64_t()> rowCount;
    std::function<std::int32_t(std::uint64_t)> rowExtent;
    GP::Signal<void(std::int32_t)> scrolled;
    GP::Signal<void()> dragPositionChanged;
    GP::Signal<void()> changed;

    bool horizontal = false;
    std::shared_ptr<Bar> rows;
    std::shared_ptr<ScrollbarExt> scrollbar;
    std::int32_t dragScrollStep = 0;
    std::uint64_t currentIndex = 0;
    std::uint64_t count = 0;
    std::int64_t rowLength = 0;
    std::uint64_t firstShown = 0;
    std::int32_t scrollOffset = 0;
    std::uint64_t shownRows = 0;
    std::uint64_t pageRows = 0;
    std::int64_t currentOffset = 0;
    std::shared_ptr<Label> dropBetweenLabel;
    std::shared_ptr<Label> dropOnLabel;
    std::int32_t dragFormat = 0;
    std::int32_t wheelSpeed = 1;
    std::int32_t dragScrollSpeed = 3;
    std::int32_t dragScrollThreshold = 18;
    std::int32_t focusDelay = 5;
    std::int32_t focusAnimation = 1;
    std::int32_t focusMargin = 0;

protected:
    // Registers the list's drag format (named after the row type and the list's address) and its drop handling.
    void installDragHandling(const std::string& rowTypeName);
    virtual std::shared_ptr<Widget> makeRow() = 0;
    virtual void fillRow(Widget& row, std::uint64_t index) = 0;
    virtual std::string rowTypeName() const = 0;

private:
    // The list's extent along its rows: its width when horizontal, else its height.
    std::int32_t lengthAlong() const;
    std::int32_t extentAlong(const Widget& widget) const;
    void markFocusedRows();
    void hideDropLabels();
    bool scrollbarAnimating() const;

    GP::ScopedConnection m_positionConnection;
};

template <class T> class VectorExt : public VectorExtBase {
public:
    VectorExt() { installDragHandling(std::string(T::classSymbol().view())); }

    // The same type name as the editor's list of T: "Vector<T>".
    static GP::InternedString classSymbol() { return Vector<T>::classSymbol(); }
    GP::InternedString getTypeName() const override { return classSymbol(); }

    void setCallbacks(std::function<std::uint64_t()> countFunction, std::function<std::shared_ptr<T>()> factory,
                      std::function<void(T&, std::uint64_t)> fill) {
        rowCount = std::move(countFunction);
        createRow = std::move(factory);
        updateRow = std::move(fill);
    }

    std::function<void(T&, std::uint64_t)> updateRow;
    std::function<std::shared_ptr<T>()> createRow;

protected:
    std::shared_ptr<Widget> makeRow() override { return createRow(); }
    void fillRow(Widget& row, std::uint64_t index) override { updateRow(static_cast<T&>(row), index); }
    std::string rowTypeName() const override { return std::string(T::classSymbol().view()); }
};

} // namespace OV::QWL
