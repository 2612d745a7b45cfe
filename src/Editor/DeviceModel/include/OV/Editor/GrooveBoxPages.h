#pragma once

// The page-set answers that the paged groove-box models share: page set 0 holds the knob pages, page set 1 the pad
// pages (one per group, "Pad Page A" to "Pad Page H"), which a template switches on through its option 1. The
// family models answer their IPagesSupport operations with these.

#include "OV/Editor/ModelInterfaces.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace OV {
class Model;
}

namespace OV::GrooveBoxPages {

inline constexpr uint32_t kKnobPageSet = 0;
inline constexpr uint32_t kPadPageSet = 1;
// A pad page per group button.
inline constexpr int64_t kMaxPadPages = 8;

// "Knob Page", "Pad Page", or "Page" for any other page set.
std::string pageSetName(uint32_t pageSet);
// The model's own page-set name and a letter counted from 'A' for the pad pages ("Pad Page A"), a number counted
// from 1 for any other page set ("Knob Page 1").
std::string pageName(const IPagesSupport& model, uint32_t pageSet, uint32_t index);
// 8 for the pad pages, IPagesSupport::kUnlimitedPages for any other page set.
int64_t maxPageCount(uint32_t pageSet);
// The pad pages as the current template's option 1 switches them; every other page set is on.
bool isPageSetEnabled(const IPagesSupport& model, uint32_t pageSet);
// The pad pages only: stores the switch in the current template's option 1; switching them on replaces a selection
// that holds one of the group buttons (which then select pad pages, no longer carrying assignments) by the first
// pad. Then the model's pageSetEnabledChanged with the page set and the switch. Nothing for another page set.
void setPadPagesEnabled(Model& model, uint32_t pageSet, bool enabled, std::span<const std::string_view> groupButtons,
                        std::string_view firstPad);

// A family model with these page sets: the knob pages and the pad pages, visible both, named and limited as above.
// The family states what switching the pad pages does (setPadPagesEnabled with its group buttons).
template <class Base> class PageSets : public Base {
public:
    using Base::Base;

    std::string getPageSetName(uint32_t pageSet) const override { return pageSetName(pageSet); }
    std::string getPageName(uint32_t pageSet, uint32_t index) const override {
        return GrooveBoxPages::pageName(*this, pageSet, index);
    }
    bool isPageSetVisible(uint32_t pageSet) const override { return pageSet <= kPadPageSet; }
    bool isPageSetEnabled(uint32_t pageSet) const override { return GrooveBoxPages::isPageSetEnabled(*this, pageSet); }
    uint32_t getPageSetCount() const override { return 2; }
    int64_t getMaxPageCount(uint32_t pageSet) const override { return maxPageCount(pageSet); }
};

} // namespace OV::GrooveBoxPages
