#pragma once

// A picture of one section whose page sets each show their page in a page menu (a button menu registered with
// setPageWidget): the page support of the section pictures over the picture's own maps, the menu's text the page's
// name ("<unnamed>" for a page without one) and the menu shown or hidden on request. UI thread only.

#include "OV/DevicePictures/SectionPictures.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV {

class PagedSingleSectionPicture : public IGuiSingleSectionSupport, public IGuiPageSupport {
public:
    // What a page menu shows for a page without a name.
    static constexpr const char* kUnnamedPage = "<unnamed>";

    void updateLabels(std::int32_t group) override { updateGroupLabels(*this, group); }
    // Nothing for a page set without a menu, or whose widget is not a button.
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override {
        return pageWidgetOfModelSection(*this, pageSet);
    }
    void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                       bool active) override {
        storePageWidget(*this, std::move(widget), pageSet, section, active);
    }
};

} // namespace OV
