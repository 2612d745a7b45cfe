#pragma once

// A picture of one page set whose SHIFT switch flips between its first two pages (the F1's and the X1's): every
// control's assignable in one map by control name, relabelled together whatever the group; the page menu of page
// set 0 showing the page's name ("<unnamed>" for a page without one); and the switch, whose click selects page 1 from
// page 0 and page 0 from any other, and which shows selected while a page other than the first is selected.
//
// The family builds its tree, stores the menu and the switch here and connects them with connectPageMenu and
// connectShiftSwitch. UI thread only.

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

class ShiftPagePicture : public ControllerWidget, public IGuiSinglePageSupport {
public:
    static constexpr std::uint32_t kPageSet = 0;
    static constexpr const char* kUnnamedPage = "<unnamed>";

    explicit ShiftPagePicture(Model& model) : m_model(model) {}
    // Cuts the switch's value slot, which holds the picture by plain pointer.
    ~ShiftPagePicture() override;

    Model& getModel() override { return m_model; }

    // Every control's label from its assignment, whatever the group; then the switch's mark.
    void updateLabels(std::int32_t group) override;
    void setPageName(std::uint32_t pageSet, const std::string& name) override;
    void setPageWidgetVisible(std::uint32_t pageSet, bool visible) override;
    // The page menu, for page set 0 only.
    std::shared_ptr<QWL::Widget> getPageWidget(std::uint32_t pageSet) override;
    void setPageWidget(std::shared_ptr<QWL::Widget> widget, std::uint32_t pageSet, std::uint32_t section,
                       bool active) override;

    // The switch's handler: page 1 of page set 0 from page 0, page 0 from any other.
    void toggleShift();

    // Control name -> its assignable, of every control the picture shows.
    std::map<std::string, std::shared_ptr<IAssignable>> pageSupportMap;
    std::shared_ptr<QWL::ButtonMenu> pageSelectionMenu;
    std::shared_ptr<QWL::Switcher> shiftButton;

protected:
    // Opening the menu lists the pages of page set 0; choosing one selects it.
    void connectPageMenu();
    // The switch's value signal runs toggleShift; the switch shows the current page and takes its own clicks (the
    // selection box over the picture lets them through).
    void connectShiftSwitch();
    void showShiftState();

private:
    Model& m_model;
};

} // namespace OV
