/*
 * Brings a device picture's page controls in line with the model: for each page set that is
 * visible and has pages, it passes on the enabled state and the selected page's name, then
 * requests a layout.
 */
#include "OV/DevicePictures/PageSetStates.h"

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/SectionPictures.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"

#include <vector>

namespace OV {

void showPageSetState(ControllerWidget& picture, std::uint32_t pageSet, bool enabled, const std::string& pageName) {
    picture.refresh();
    // A picture without page support is still refreshed and laid out; only the page steps are
    // skipped.
    if (auto* pages = dynamic_cast<IGuiPageSupport*>(&picture)) {
        pages->setPageWidgetVisible(pageSet, enabled);
        pages->setPageName(pageSet, pageName);
        pages->updateLabels(std::int32_t(pageSet));
    }
    picture.requestLayout();
}

void showPageSetStates(ControllerWidget& picture, const Model& model) {
    const std::uint32_t count = model.getMapHandler().getPageCollectionCount();
    for (std::uint32_t pageSet = 0; pageSet < count; ++pageSet) {
        if (!model.isPageSetVisible(pageSet) || model.getMaxPageCount(pageSet) == 0)
            continue;
        std::vector<std::string> names;
        model.getPageNames(pageSet, names);
        // A selected index past the end of the names, as with an empty list, shows an empty name.
        const std::uint64_t current = model.getSelectedPageIndex(pageSet);
        showPageSetState(picture, pageSet, model.isPageSetEnabled(pageSet),
                         current < names.size() ? names[current] : std::string());
    }
}

} // namespace OV
