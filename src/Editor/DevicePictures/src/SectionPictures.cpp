/*
 * Marks the selected controls of a picture, decides which labels show, and moves a picture with
 * several sections from one to another. Widgets are kept by section, then group, then control
 * name, and currentSection picks the part on show. A switch deactivates the old section's page
 * widgets, moves currentSection, shows and enables the new section's widgets, then tells the model
 * and the navigation if asked to. The page helpers work on a ControllerWidget passed in, so
 * pictures can share them.
 */
#include "OV/DevicePictures/SectionPictures.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/WidgetPropertyNames.h"

namespace OV {

namespace {

const std::string kTrue = "true";
const std::string kFalse = "false";

} // namespace

// Searches the current section and stops at the first group that holds the name; an unknown name
// changes nothing. Earlier marks are left in place, so a fresh selection needs clearSelectedMarks
// first.
void IGuiSectionSupport::markSelected(const std::string& controlName) {
    for (auto& [group, widgets] : widgetMap[currentSection])
        if (const auto found = widgets.find(controlName); found != widgets.end()) {
            found->second->setProperty(WidgetPropertyNames::selected, kTrue);
            return;
        }
}

void IGuiSectionSupport::clearSelectedMarks() {
    forEachShownWidget([](const std::string&, AssignableWidgetBase& widget) {
        widget.setProperty(WidgetPropertyNames::selected, kFalse);
    });
}

void IGuiSectionSupport::showAllLabels(bool all) {
    forEachShownWidget([all](const std::string&, AssignableWidgetBase& widget) {
        const std::string* mark = widget.findProperty(WidgetPropertyNames::selected);
        if (mark == nullptr)
            return;
        // A disabled widget stays hidden even when all is true. Widgets without the mark were
        // skipped above and keep their visibility.
        widget.setVisible(widget.isEffectivelyEnabled() && (all || *mark != kFalse));
    });
}

void IGuiMultipleSectionSupport::selectSection(std::uint32_t section, bool updateModel, bool updateNavigation,
                                               bool force) {
    Model& model = getModel();
    const std::uint32_t sectionCount = model.getSectionCount();
    // An index past the end, such as 4 with four sections, skips the switch, and so does the
    // current section without force. The navigation step below still runs.
    if (section < sectionCount && (section != currentSection || force)) {
        const std::uint32_t pageSets = model.getPageSetCount();
        for (std::uint32_t pageSet = 0; pageSet < pageSets; ++pageSet)
            if (const auto& widget = getPageWidgetSlot(pageSet, currentSection)) {
                // Has to happen before currentSection moves, since the slot is looked up by the
                // old section. A widget stored for both sections is switched off here and on again
                // below.
                widget->setActive(false);
                widget->restyle();
            }
        currentSection = section;
        setSectionProperty();
        for (std::uint32_t index = 0; index < sectionCount; ++index) {
            const bool shown = index == currentSection;
            for (auto& [group, widgets] : widgetMap[index])
                for (auto& [name, widget] : widgets) {
                    widget->setVisible(shown);
                    widget->setEnabled(shown);
                }
        }
        // Sections count from 0 and their names from 1, so section 2 gives "S3".
        const std::string sectionText = "S" + std::to_string(currentSection + 1);
        for (std::uint32_t pageSet = 0; pageSet < pageSets; ++pageSet)
            if (const auto& widget = getPageWidgetSlot(pageSet, currentSection)) {
                widget->setProperty(WidgetPropertyNames::section, sectionText);
                widget->setActive(true);
            }
        if (updateModel && model.getCurrentSection() != section)
            model.setCurrentSection(section);
    }
    if (updateNavigation)
        if (ISectionSelector* selector = getSectionSelector())
            selector->select(currentSection, true);
}

// Never writes to the model. Without force, selectSection finds the section unchanged and does no
// more than the navigation step; with force it also sets visibility and page widgets again.
void IGuiMultipleSectionSupport::refreshSection(bool updateNavigation, bool force) {
    setSectionProperty();
    selectSection(currentSection, false, updateNavigation, force);
}

void IGuiPageSupport::updateGroupLabels(ControllerWidget& picture, std::int32_t group) {
    for (auto& [name, widget] : picture.getWidgetGroup(picture.currentSection, group))
        widget->setLabelText(picture.getAssignmentLabel(name));
}

std::shared_ptr<QWL::Widget> IGuiPageSupport::pageWidgetOfModelSection(ControllerWidget& picture,
                                                                       std::uint32_t pageSet) {
    // Goes by the model's section, which can differ from the picture's currentSection after a
    // switch made with updateModel false.
    return picture.getPageWidgetSlot(pageSet, picture.getModel().getCurrentSection());
}

void IGuiPageSupport::storePageWidget(ControllerWidget& picture, std::shared_ptr<QWL::Widget> widget,
                                      std::uint32_t pageSet, std::uint32_t section, bool active) {
    auto& slot = picture.getPageWidgetSlot(pageSet, section);
    // Replaces whatever the slot held; a null widget empties it.
    slot = std::move(widget);
    if (slot != nullptr)
        slot->setActive(active);
}

} // namespace OV
