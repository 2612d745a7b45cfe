/*
 * Keeps a column of page set panels in step with its scroll bar and finds the named widgets inside
 * each panel. Panels, bar and viewport are held weakly, so each use locks them and treats an
 * expired one as absent. updateScrollBar derives the bar's range from contentLength, and onScroll
 * turns the bar's position into an offset of the viewport.
 */
#include "OV/Assignery/ListSupport.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Scrollbar.h"

namespace OV {

namespace {

bool isShown(const QWL::Widget& widget) {
    return widget.isActive() && widget.isVisible();
}

// Searches direct children only and returns the first match, or null.
std::shared_ptr<QWL::Widget> childWithId(const QWL::Widget& parent, const std::string& id) {
    const GP::InternedString name = GP::InternedString::fromString(id);
    for (const auto& child : parent.getChildren()) {
        if (child->getId() == name)
            return child;
    }
    return {};
}

} // namespace

IListSupport::~IListSupport() = default;

std::int32_t IListSupport::contentLength() const {
    const auto viewport = pageViewport.lock();
    if (!viewport || !isShown(*viewport))
        return 0;
    const std::int32_t spacing = viewport->getSpacing();
    // Spacing counts once before the first panel and once after each shown one. With spacing 4 and
    // two panels 100 high with outer margins of 2 and 2, the length goes 4, 112, 220.
    std::int32_t length = spacing;
    for (const auto& weak : pageSetPanels) {
        const auto panel = weak.lock();
        if (!panel || !isShown(*panel))
            continue;
        const QWL::Margins& outer = panel->getOuterMargin();
        length += panel->getSize().height + outer.top + outer.bottom + spacing;
    }
    return length;
}

void IListSupport::updateScrollBar() {
    const auto bar = pageScrollBar.lock();
    const auto viewport = pageViewport.lock();
    if (!bar || !viewport)
        return;
    const std::int32_t total = contentLength();
    const std::int32_t page = viewport->getSize().height;
    bar->setActive(page < total);
    bar->setRange(total, page);
    // Once everything fits, the bar is inactive and could no longer scroll back, so the offset is
    // cleared here.
    if (page >= total)
        viewport->setReservedSpace(0, 0);
}

void IListSupport::onScroll() {
    const auto bar = pageScrollBar.lock();
    const auto viewport = pageViewport.lock();
    // The offset is the negated position: at position 30 the content starts 30 pixels higher.
    if (bar && viewport)
        viewport->setReservedSpace(0, -bar->getPosition());
}

void IListSupport::attachScrollBar(const std::shared_ptr<QWL::Scrollbar>& bar,
                                   const std::shared_ptr<QWL::Bar>& viewport) {
    pageScrollBar = bar;
    pageViewport = viewport;
    if (!bar)
        return;
    bar->setStep(kPageScrollStep);
    // Dropping earlier handlers first keeps a bar that is attached twice from scrolling twice per
    // change.
    bar->positionChanged.disconnectAll();
    m_scrollConnection = bar->positionChanged.connect([this](std::int32_t) { onScroll(); });
}

std::shared_ptr<QWL::Widget> IListSupport::pageSetChild(std::size_t pageSet, const std::string& id) const {
    if (pageSet >= pageSetPanels.size())
        return {};
    const auto panel = pageSetPanels[pageSet].lock();
    return panel ? childWithId(*panel, id) : nullptr;
}

std::shared_ptr<QWL::Widget> IListSupport::getPageList(std::size_t pageSet) const {
    return pageSetChild(pageSet, "PageList");
}

std::shared_ptr<QWL::Widget> IListSupport::getPageButtons(std::size_t pageSet) const {
    return pageSetChild(pageSet, "PageButtons");
}

std::shared_ptr<QWL::ButtonMenu> IListSupport::getPageEditMenu(std::size_t pageSet) const {
    // The cast yields null when the child is missing and also when it has another type, so callers
    // need one check.
    return std::dynamic_pointer_cast<QWL::ButtonMenu>(pageSetChild(pageSet, "PageEditMenu"));
}

std::shared_ptr<QWL::Label> IListSupport::getShiftModeLabel(std::size_t pageSet) const {
    return std::dynamic_pointer_cast<QWL::Label>(pageSetChild(pageSet, "ShiftModeLabel"));
}

std::shared_ptr<QWL::ButtonMenu> IListSupport::getShiftModeMenu(std::size_t pageSet) const {
    return std::dynamic_pointer_cast<QWL::ButtonMenu>(pageSetChild(pageSet, "ShiftModeMenu"));
}

} // namespace OV
