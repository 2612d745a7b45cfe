#include "OV/Assignery/ListSupport.h"

#include "OV/Assignery/EditingLists.h"
#include "OV/Assignery/SimplePagePanel.h"

#include "OV/QWL/Bar.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/QWL/Scrollbar.h"

namespace OV {

namespace {

bool isShown(const QWL::Widget& widget) {
    return widget.isActive() && widget.isVisible();
}

} // namespace

IListSupport::~IListSupport() = default;

std::int32_t IListSupport::contentLength() const {
    const auto viewport = pageViewport.lock();
    if (!viewport || !isShown(*viewport))
        return 0;
    const std::int32_t spacing = viewport->getSpacing();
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
    if (page >= total)
        viewport->setReservedSpace(0, 0);
}

void IListSupport::onScroll() {
    const auto bar = pageScrollBar.lock();
    const auto viewport = pageViewport.lock();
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
    bar->positionChanged.disconnectAll();
    m_scrollConnection = bar->positionChanged.connect([this](std::int32_t) { onScroll(); });
}

std::shared_ptr<SimplePagePanel> IListSupport::getPagePanel(std::size_t pageSet) const {
    return pageSet < pageSetPanels.size() ? std::dynamic_pointer_cast<SimplePagePanel>(pageSetPanels[pageSet].lock())
                                          : nullptr;
}

std::shared_ptr<PageList> IListSupport::getPageList(std::size_t pageSet) const {
    const auto panel = getPagePanel(pageSet);
    return panel != nullptr ? panel->pageList() : nullptr;
}

std::shared_ptr<QWL::Bar> IListSupport::getPageButtons(std::size_t pageSet) const {
    const auto panel = getPagePanel(pageSet);
    return panel != nullptr ? panel->pageButtons() : nullptr;
}

std::shared_ptr<QWL::ButtonMenu> IListSupport::getPageEditMenu(std::size_t pageSet) const {
    const auto panel = getPagePanel(pageSet);
    return panel != nullptr ? panel->pageEditMenu() : nullptr;
}

std::shared_ptr<QWL::Label> IListSupport::getShiftModeLabel(std::size_t pageSet) const {
    const auto panel = getPagePanel(pageSet);
    return panel != nullptr ? panel->optionLabel() : nullptr;
}

std::shared_ptr<QWL::ButtonMenu> IListSupport::getShiftModeMenu(std::size_t pageSet) const {
    const auto panel = getPagePanel(pageSet);
    return panel != nullptr ? panel->optionMenu() : nullptr;
}

} // namespace OV
