#pragma once

// OV::IListSupport: what the four page-set panels of the "Pages" tab ask of the widget that owns them (the main
// widget). One half fills them: wire a page row, show or hide a panel, re-read a page set, finish a row drag inside
// a page list, and fill a panel's page "Edit" menu and its shift-mode menu. The other half scrolls them: the list of
// page sets lies in a viewport bar ("PagesPanelLeft") beside a vertical scroll bar; the scroll bar's range follows
// the height of the panels that take part in layout, and its position moves the viewport's content.
//
// Every reference is weak: the widgets belong to the widget tree. The accessors of a panel's children answer empty
// for a page set out of range, a panel that is gone or a missing child. UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/GP/Signal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {
struct DragDropReceiveEventData;
}

namespace OV::QWL {
class Bar;
class ButtonMenu;
class Label;
class Scrollbar;
class Widget;
} // namespace OV::QWL

namespace OV {

class ListBar;
class PageList;
class SimplePagePanel;

class IListSupport : public IWidgetCreator {
public:
    static constexpr std::size_t kPageSetCount = 4;
    // Positions per wheel notch and arrow step of the page scroll bar.
    static constexpr std::int32_t kPageScrollStep = 16;

    ~IListSupport() override;

    // ---- filling the panels ----
    // Fills row `row` of the page list with page `index` and wires its signals to that page.
    virtual void setupPageRow(PageList& list, ListBar& row, std::uint64_t index) = 0;
    // Shows the panel of the page set (and refreshes it) when the model shows the page set, else hides it. guarded:
    // the refresh follows a model notification that a running list command may have caused.
    virtual void refreshPageSetPanel(std::uint32_t pageSet, bool guarded) = 0;
    // Re-reads one page set into its panel; keepMarks leaves the page list's marks as they are.
    virtual void refreshPageSet(std::uint32_t pageSet, bool guarded, bool keepMarks) = 0;
    // A row of the page list dragged onto another place of the same list.
    virtual void dropPageRow(UIA::DragDropReceiveEventData* drop, std::int32_t draggedRow, PageList& list) = 0;
    virtual void fillPageEditMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) = 0;
    virtual void fillShiftModeMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) = 0;

    // ---- scrolling them ----
    // Fits the page scroll bar to the viewport: active only while the page sets are longer than the viewport;
    // once they fit, the viewport's content goes back to its origin.
    virtual void updateScrollBar();
    // Moves the viewport's content to the scroll bar's position.
    virtual void onScroll();

    // 0 without a viewport that is active and visible; else the viewport's spacing and, for each page-set panel that
    // is active and visible, its height, its top and bottom outer margins and one spacing.
    std::int32_t contentLength() const;
    // Stores both, gives the bar its step and makes onScroll the only slot of its position signal.
    void attachScrollBar(const std::shared_ptr<QWL::Scrollbar>& bar, const std::shared_ptr<QWL::Bar>& viewport);

    // ---- a panel and its children ----
    std::shared_ptr<SimplePagePanel> getPagePanel(std::size_t pageSet) const;
    std::shared_ptr<PageList> getPageList(std::size_t pageSet) const;
    std::shared_ptr<QWL::Bar> getPageButtons(std::size_t pageSet) const;
    std::shared_ptr<QWL::ButtonMenu> getPageEditMenu(std::size_t pageSet) const;
    std::shared_ptr<QWL::Label> getShiftModeLabel(std::size_t pageSet) const;
    std::shared_ptr<QWL::ButtonMenu> getShiftModeMenu(std::size_t pageSet) const;

    // The template list of the "Templates" tab.
    std::weak_ptr<QWL::Widget> templateList;
    // Page-set panels by page-set index.
    std::vector<std::weak_ptr<QWL::Widget>> pageSetPanels;
    std::weak_ptr<QWL::Scrollbar> pageScrollBar;
    std::weak_ptr<QWL::Bar> pageViewport;

private:
    GP::ScopedConnection m_scrollConnection;
};

} // namespace OV
