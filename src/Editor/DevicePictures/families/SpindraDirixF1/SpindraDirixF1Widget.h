#pragma once

// The device picture of one Spindra Dirix F1 unit, laid out like the device by its bars: the page menu, the four
// knobs, the four faders, the small buttons with the display and the dial, the SHIFT switch among the second row of
// small buttons, the 4 x 4 pads and the four mute buttons. Every control but the SHIFT button and the dial's push is
// an assignable button under its control name, its face and its bar classed by the control's kind ("F1_knob" in
// "F1_bar_knob" ...); the family's sheet (SpindraDirixF1.txt, under the panel id "SpindraDirixF1Panel") sizes and
// draws them. Ids repeat across panels ("Button1", "Pad1"): an id is unique within its parent only.
//
// The SHIFT switch is the picture's own: a click flips page set 0 between its first two pages (from any other page
// back to the first), and it shows selected while a page other than the first is selected. UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/DevicePictures/SectionPictures.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace OV {

class IAssignable;
class Model;

namespace QWL {
class ButtonMenu;
class Switcher;
} // namespace QWL

class SpindraDirixF1Widget final : public ControllerWidget, public IGuiSinglePageSupport {
public:
    explicit SpindraDirixF1Widget(Model& model);
    ~SpindraDirixF1Widget() override;

    Model& getModel() override { return m_model; }

    // ---- page support ----
    // Every control's label from its assignment, whatever the group; then the SHIFT switch's mark.
    void updateLabels(std::int32_t group) override;
    // The page menu shows the name, "<unnamed>" for an empty one.
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;
    // The page menu, for page set 0 only.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                       bool active) override;

    // The SHIFT switch's handler: page 1 of page set 0 from page 0, page 0 from any other.
    void toggleShift();

    // Control name -> its assignable, of every control the picture shows.
    std::map<std::string, std::shared_ptr<IAssignable>> pageSupportMap;
    std::shared_ptr<QWL::ButtonMenu> pageSelectionMenu;
    std::shared_ptr<QWL::Bar> mainPanel;
    std::shared_ptr<QWL::Switcher> shiftButton;

private:
    void buildUpperPanels();
    void buildLowerPanels();
    // One assignable button under the parent with its face's and its bar's style.
    void addControl(QWL::Widget& parent, const std::string& id, std::string_view control, const char* faceStyle,
                    const char* barStyle);
    void showShiftState();

    Model& m_model;
};

} // namespace OV
