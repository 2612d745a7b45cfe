/*
 * Supplies the names, limits and on/off state of page sets. Only the pad page set can be switched,
 * with its state kept in the map handler; other sets count as enabled, and requests to switch them
 * are ignored.
 */
#include "OV/Editor/GrooveBoxPages.h"

#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"

#include <algorithm>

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

// Pad pages get letters that start again after 26: index 1 ends in B, and so does index 27. Other
// pages count from 1, widened to 64 bits so that the largest index doesn't wrap to 0.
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

void setPadPagesEnabled(Model& model, uint32_t pageSet, bool enabled, std::span<const std::string_view> groupButtons,
                        std::string_view firstPad) {
    if (pageSet != kPadPageSet)
        return;
    model.getMapHandler().setTemplateOptionEnabled(pageSet, enabled);
    // Enabling moves the selection to the first pad if a selected entry's action 0 is one of the
    // group buttons. One match is enough, and the signal follows once option and selection are
    // both settled.
    if (enabled) {
        const uint64_t count = model.getSelectionCount();
        for (uint64_t entry = 0; entry < count; ++entry) {
            const QHL2::Assignment* selected = model.getSelectedAssignment(uint32_t(entry), 0);
            if (selected != nullptr &&
                std::find(groupButtons.begin(), groupButtons.end(), selected->id) != groupButtons.end()) {
                model.selectControl(std::string(firstPad));
                break;
            }
        }
    }
    model.pageSetEnabledChanged(pageSet, enabled);
}

} // namespace OV::GrooveBoxPages
