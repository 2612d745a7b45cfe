#pragma once

// What the pictures of the section devices share over the picture base: they mark selected controls through the
// "selected" property (which their style sheets highlight) instead of framing them, can show every label or only
// the marked ones, switch between device sections, and keep one page widget per page set and section.
//
// UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV {

// A picture that marks its selected controls and can show all labels.
class IGuiSectionSupport : public ControllerWidget {
public:
    bool framesSelection(const std::string& /*controlName*/) const override { return false; }
    bool framesMarkedSelection(const std::string& /*controlName*/) const override { return true; }
    // Sets "selected" to "true" on the control's widget in the lowest group of the current section that has it.
    void markSelected(const std::string& controlName) override;
    // Sets "selected" to "false" on every widget of the current section.
    void clearSelectedMarks() override;
    // Of the current section's widgets that carry "selected": shows the enabled ones when all is set or they are
    // not "false", hides the others.
    void showAllLabels(bool all) override;
    bool supportsShowAllLabels() const override { return true; }
};

class IGuiSingleSectionSupport : public IGuiSectionSupport {};

// The picture's section selector: shows which section is current.
class ISectionSelector {
public:
    virtual ~ISectionSelector() = default;
    // Stores the index and updates the selector when it changed or when forced.
    virtual void select(std::uint32_t index, bool force) = 0;
};

class IGuiMultipleSectionSupport : public IGuiSectionSupport {
public:
    // The selector, or none.
    virtual ISectionSelector* getSectionSelector() { return nullptr; }
    // Shows another section below the model's section count (or the same one again when forced): the page widgets
    // of the old section go inactive, the widgets of the new one are shown and enabled and all others hidden and
    // disabled, the new section's page widgets get "section" "S<n>" (1-based) and go active, and with updateModel
    // the model's map handler follows. The selector is updated whenever updateNavigation is set.
    virtual void selectSection(std::uint32_t section, bool updateModel, bool updateNavigation, bool force);
    virtual void refreshSection(bool updateNavigation, bool force);
    // Shows the current section's name; nothing here.
    virtual void setSectionProperty() {}
};

// The page widgets of a picture's page sets and the labels of a page set's controls.
class IGuiPageSupport {
public:
    virtual ~IGuiPageSupport() = default;
    // Relabels the controls of the group (the page-set index) of the current section.
    virtual void updateLabels(std::int32_t group) = 0;
    virtual void setPageName(std::uint32_t pageSet, const std::string& name) = 0;
    virtual void setPageWidgetVisible(std::uint32_t pageSet, bool visible) = 0;
    // The page widget of the page set in the model's current section.
    virtual std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) = 0;
    // Stores the widget as the page widget of (section, page set); a widget is made active or inactive.
    virtual void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                               bool active) = 0;

protected:
    // The section pictures' implementations of the three above, over the picture's maps.
    static void updateGroupLabels(ControllerWidget& picture, std::int32_t group);
    static std::shared_ptr<QWL::Widget> pageWidgetOfModelSection(ControllerWidget& picture, std::uint32_t pageSet);
    static void storePageWidget(ControllerWidget& picture, std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet,
                                std::uint32_t section, bool active);
};

class IGuiSinglePageSupport : public IGuiPageSupport {};

} // namespace OV
