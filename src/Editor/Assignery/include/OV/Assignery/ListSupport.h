#pragma once

// What the four page-set panels of the "Pages" tab ask of their owner. This half is the scrolling one: the list of
// page sets lies in a viewport bar ("PagesPanelLeft") beside a vertical scroll bar; the scroll bar's range follows
// the height of the panels that take part in layout, and its position moves the viewport's content. The panels
// themselves, their rows and menus are filled by the owner (the main widget).
//
// Every reference is weak: the widgets belong to the widget tree. UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/GP/Signal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class Bar;
class ButtonMenu;
class Label;
class Scrollbar;
class Widget;
} // namespace OV::QWL

namespace OV {

class IListSupport : public IWidgetCreator {
public:
    static constexpr std::size_t kPageSetCount = 4;
    // Positions per wheel notch and arrow step of the page scroll bar.
    static constexpr std::int32_t kPageScrollStep = 16;

    ~IListSupport() override;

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

    // A child of page-set panel n; empty for an index out of range, a panel that is gone or a missing child.
    std::shared_ptr<QWL::Widget> getPageList(std::size_t pageSet) const;
    std::shared_ptr<QWL::Widget> getPageButtons(std::size_t pageSet) const;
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
    std::shared_ptr<QWL::Widget> pageSetChild(std::size_t pageSet, const std::string& id) const;

    GP::ScopedConnection m_scrollConnection;
};

} // namespace OV
