/*
 * Shows a page set's name and visibility on its page widget; an empty name becomes kUnnamedPage,
 * and a page set without a fitting widget is left alone.
 */
#include "OV/DevicePictures/PagedSingleSectionPicture.h"

#include "OV/QWL/Button.h"

namespace OV {

void PagedSingleSectionPicture::setPageName(std::uint32_t pageSet, const std::string& name) {
    if (auto* button = dynamic_cast<QWL::Button*>(getPageWidget(pageSet).get()))
        button->setText(name.empty() ? std::string(kUnnamedPage) : name);
}

void PagedSingleSectionPicture::setPageWidgetVisible(std::uint32_t pageSet, bool visible) {
    if (const std::shared_ptr<QWL::Widget> widget = getPageWidget(pageSet))
        widget->setVisible(visible);
}

} // namespace OV
