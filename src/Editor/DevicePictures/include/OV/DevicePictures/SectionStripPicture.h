#pragma once

// What the section pictures of the later DJ controllers share: one device section at a time in a free-positioned
// main panel ("MainPanel"), a three-part navigation strip ("WidgetNavi") that chooses the section, and every control
// an assignable button of the main panel that the style sheet places by its style name (its control name). The
// deck sections share one page selection menu.
//
// Two placements of the strip: beside the free-positioned main panel, made by the family's own build steps, with
// "section" = "S1" to "S3" kept on the picture itself (S2 MK2, S4 MK2); or above a main panel that the sheet places,
// made before the main panel, painted above it and the selection box, with "section" kept on the main panel (S5, S8).
//
// A family's picture styles the main panel, makes (beside placement) the strip, its buttons and its menu in its
// constructor and ends with finishConstruction. UI thread only.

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

    enum class StripPlacement { besideMainPanel, aboveMainPanel };

    // The picture's own bar (top to bottom, "Group") and its main panel, added as "MainPanel"; with the strip above
    // the main panel, the strip first.
    explicit SectionStripPicture(Model& model, StripPlacement placement = StripPlacement::besideMainPanel);
    // Releases the main panel, then the strip and its selector, then the picture base.
    ~SectionStripPicture() override;

    Model& getModel() override { return m_model; }
    ISectionSelector* getSectionSelector() override { return m_selector.get(); }
    // "section" = "S<current section + 1>": on the picture, then a repaint and a layout pass; with the strip above
    // the main panel, on the main panel alone.
    void setSectionProperty() override;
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
    // The main panel: top to bottom, "SubPanel", the size given, placed by the sheet.
    void styleMainPanelBelowStrip(QWL::Size size);
    // The strip, added to the picture as "WidgetNavi" and bound to the section switch.
    void buildNavigation();
    // One control: an assignable button of the main panel filed under (section, group, name), laid out from the
    // right, its style name the control name, "page" "<Page>" and "selected" "false".
    std::shared_ptr<AssignableWidgetBase> addControl(std::uint32_t section, std::int32_t group, std::string_view name);
    // The controls of the names, in their order.
    void addControls(std::uint32_t section, std::int32_t group, std::span<const std::string_view> names);
    // The page selection menu ("PageSelectionMenu", "Page"), the page widget of page set 0 in sections 0 and 2; its
    // "section" is that of the last deck section it was registered for ("S3") until a section is shown.
    void addPageSelectionMenu();
    // The construction's end: the base's selection box, then section 0 shown with every state written; a strip above
    // the main panel is then brought to the front.
    void finishConstruction();

private:
    Model& m_model;
    StripPlacement m_placement;
    std::shared_ptr<QWL::Bar> m_mainPanel;
    std::shared_ptr<ThreeEqualSectionsNavigationWidget> m_navigation;
    std::unique_ptr<NavigationSectionSelector> m_selector;
    GP::ScopedConnection m_sectionChosen;
};

} // namespace OV
