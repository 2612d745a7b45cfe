#include "OV/Editor/GrooveBoxPages.h"

#include "OV/QHL2/MapHandler.h"

namespace OV::GrooveBoxPages {

std::string pageSetName(uint32_t pageSet) {
    switch (pageSet) {
    case kKnobPageSet:
        return "Knob Page";
    case kPadPageSet:
        return "Pad Page";
    default:
        return "Page";
    }
}

std::string pageName(const IPagesSupport& model, uint32_t pageSet, uint32_t index) {
    if (pageSet == kPadPageSet)
        return model.getPageSetName(pageSet) + " " + static_cast<char>('A' + index % 26);
    return model.getPageSetName(pageSet) + " " + std::to_string(uint64_t(index) + 1);
}

int64_t maxPageCount(uint32_t pageSet) {
    return pageSet == kPadPageSet ? kMaxPadPages : IPagesSupport::kUnlimitedPages;
}

bool isPageSetEnabled(const IPagesSupport& model, uint32_t pageSet) {
    if (pageSet != kPadPageSet)
        return true;
    return model.getMapHandler().isTemplateOptionEnabled(pageSet);
}

} // namespace OV::GrooveBoxPages
