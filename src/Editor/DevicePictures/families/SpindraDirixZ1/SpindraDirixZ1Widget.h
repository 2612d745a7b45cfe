#pragma once

// The device picture of one Spindra Dirix Z1 unit: a main panel over the unit's plate holding the page panel, whose
// first child is the page menu of page set 0, followed by one small label button for each of the Z1's 20 controls
// ("AssignableButton", classed by its control name). The family's sheet (SpindraDirixZ1.txt, under the panel id
// "SpindraDirixZ1Panel") places each button over the control the plate draws there.
//
// A selected control carries both the main window's frame and its button's mark ("selected" "true"). With "Show all
// labels" off only the marked buttons show; with it on every button shows. Unlike the section pictures, a button's
// visibility follows its mark alone, whether or not it is enabled. UI thread only.

#include "OV/DevicePictures/PagedSingleSectionPicture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace OV {

class AssignableWidgetBase;
class Model;

namespace QWL {
class ButtonMenu;
}

class SpindraDirixZ1Widget final : public PagedSingleSectionPicture {
public:
    explicit SpindraDirixZ1Widget(Model& model);
    ~SpindraDirixZ1Widget() override;

    Model& getModel() override { return m_model; }

    bool framesSelection(const std::string&) const override { return false; }
    bool framesMarkedSelection(const std::string&) const override { return true; }
    // "selected" "true" on the control's button; nothing for a name without one.
    void markSelected(const std::string& controlName) override;
    // "selected" "false" on every button.
    void clearSelectedMarks() override;
    // Every button that carries "selected": shown when all is set, else exactly when it is "true".
    void showAllLabels(bool all) override;
    bool supportsShowAllLabels() const override { return true; }
    // Every button's label from its assignment, whatever the group.
    void updateLabels(std::int32_t group) override;

    // Control name -> its button, of the 20 controls.
    std::map<std::string, std::shared_ptr<AssignableWidgetBase>> buttonMap;
    std::shared_ptr<QWL::ButtonMenu> pageSelectionMenu;
    // 337 by 725, placed by its own position; its one child the page panel of the same size at (0, 0).
    std::shared_ptr<QWL::Bar> mainPanel;

private:
    // Fills the main panel: the page panel, its page menu and the buttons.
    void createPagePanel();

    Model& m_model;
};

} // namespace OV
