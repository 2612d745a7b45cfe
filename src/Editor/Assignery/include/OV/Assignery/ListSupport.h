#pragma once

// OV::IListSupport: what the page-set panels of the "Pages" tab ask of the widget that owns them (the main
// widget): fill and wire a page row, show or hide a panel, re-read a page set, finish a row drag inside a page
// list, and fill a panel's page "Edit" menu and its shift-mode menu. It also holds the weak references through
// which the owner reaches the template list and the four panels, and the accessors of a panel's children by page
// set (empty for a page set out of range or a panel that is gone). UI thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::UIA {
struct DragDropReceiveEventData;
}

namespace OV::QWL {
class Bar;
class ButtonMenu;
class Label;
} // namespace OV::QWL

namespace OV {

class ListBar;
class PageList;
class SimplePagePanel;
class TemplateList;

class IListSupport {
public:
    static constexpr std::uint32_t kPageSetCount = 4;

    virtual ~IListSupport() = default;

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

    std::shared_ptr<SimplePagePanel> getPagePanel(std::uint32_t pageSet) const;
    std::shared_ptr<PageList> getPageList(std::uint32_t pageSet) const;
    std::shared_ptr<QWL::Bar> getPageButtons(std::uint32_t pageSet) const;
    std::shared_ptr<QWL::ButtonMenu> getPageEditMenu(std::uint32_t pageSet) const;
    std::shared_ptr<QWL::Label> getShiftModeLabel(std::uint32_t pageSet) const;
    std::shared_ptr<QWL::ButtonMenu> getShiftModeMenu(std::uint32_t pageSet) const;

protected:
    std::weak_ptr<TemplateList> m_templateList;
    // Position = page-set index.
    std::vector<std::weak_ptr<SimplePagePanel>> m_pageSetPanels;
};

} // namespace OV
