#pragma once

// What the section pictures of the later DJ controllers share: one device section at a time in a free-positioned
// main panel ("MainPanel"), a three-part navigation strip ("WidgetNavi") that chooses the section, and every control
// an assignable button of the main panel that the style sheet places by its style name (its control name). The
// picture keeps "section" = "S1" to "S3" on itself for the sheet; the deck sections share one page selection menu.
//
// A family's picture makes the main panel, styles it, makes the strip, its buttons and its menu in its constructor
// and ends with finishConstruction. UI thread only.

#include "OV/DevicePictures/NavigationWidget.h"
#include "OV/DevicePictures/SectionPictures.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace OV {

namespace QWL {
class ButtonMenu;
}

// The navigation strip as the picture's section selector: shows the section without signalling it.
class NavigationSectionSelector final : public ISectionSelector {
public:
    explicit NavigationSectionSelector(INavigationWidget& strip) : m_strip(strip) {}
    void select(std::uint32_t index, bool force) override { m_strip.selectSection(index, force); }

private:
    INavigationWidget& m_strip;
};

class SectionStripPicture : public IGuiMultipleSectionSupport, public IGuiPageSupport {
public:
    // The group of the deck controls, whose labels follow page set 0's page; every other control is in group 8.
    static constexpr std::int32_t kDeckGroup = 0;
    static constexpr std::int32_t kFixedGroup = kCreatedGroup;

    // The picture's own bar (top to bottom, "Group") and its main panel, added as "MainPanel".
    explicit SectionStripPicture(Model& model);
    // Releases the main panel, then the strip and its selector, then the picture base.
    ~SectionStripPicture() override;

    Model& getModel() override { return m_model; }
    ISectionSelector* getSectionSelector() override { return m_selector.get(); }
    // "section" = "S<current section + 1>" on the picture, then a repaint and a layout pass.
    void updateSectionLabel() override;
    // The selection box, then the current section shown again with every state rewritten.
    void createBoxDraggers() override;

    void updateLabels(std::int32_t group) override;
    void setPageName(std::uint32_t /*pageSet*/, const std::string& /*name*/) override {}
    void setPageWidgetVisible(std::uint32_t /*pageSet*/, bool /*visible*/) override {}
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                       bool active) override;

    const std::shared_ptr<QWL::Bar>& getMainPanel() const { return m_mainPanel; }
    const std::shared_ptr<ThreeEqualSectionsNavigationWidget>& getNavigationWidget() const { return m_navigation; }

protected:
    // The main panel: top to bottom, "SubPanel", the size given, placed by its own position.
    void styleMainPanel(QWL::Size size);
    // The strip, added to the picture as "WidgetNavi" and bound to the section switch.
    void buildNavigation();
    // One control: an assignable button of the main panel filed under (section, group, name), laid out from the
    // right, its style name the control name, "page" "<Page>" and "selected" "false".
    std::shared_ptr<AssignableWidgetBase> addControl(std::uint32_t section, std::int32_t group, std::string_view name);
    // The controls of the names, in their order.
    void addControls(std::uint32_t section, std::int32_t group, std::span<const std::string_view> names);
    // The page selection menu ("PageSelectionMenu", "Page"), the page widget of page set 0 in sections 0 and 2.
    void addPageSelectionMenu();
    // The construction's end: the base's selection box, then section 0 shown with every state written.
    void finishConstruction();

private:
    Model& m_model;
    std::shared_ptr<QWL::Bar> m_mainPanel;
    std::shared_ptr<ThreeEqualSectionsNavigationWidget> m_navigation;
    std::unique_ptr<NavigationSectionSelector> m_selector;
    GP::ScopedConnection m_sectionChosen;
};

} // namespace OV
