#pragma once

// The device picture of one Spindra Dirix X1 MK2 unit: one main panel over the unit's plate with the page menu and
// an assignable button for each of 48 controls, in the device's order: the left half (effect buttons, knobs, FX
// assign buttons, LED chains, segment display, loop encoder, load, hot cues, macro, sync, cue, play), the browse
// encoder and the touch strip, then the right half (its knobs before its effect buttons). The family's sheet
// (SpindraDirixX1MK2.txt, under the panel id "SpindraDirixX1MK2Panel") places and dresses each button by its style
// name, the control name. The seven buttons of the encoders and the strip have no area of their own: a click on the
// encoder or the strip reaches them through its link.
//
// The main window frames each selected control and marks it ("selected" "true"), and may show every label or only
// the marked ones. All buttons show page set 0's page ("page" "Page"). UI thread only.

#include "OV/DevicePictures/PagedSingleSectionPicture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace OV {

class Model;

class SpindraDirixX1MK2Widget final : public PagedSingleSectionPicture {
public:
    static constexpr std::size_t kControlCount = 48;
    // The controls with a button, in creation order.
    static const std::array<std::string_view, kControlCount> kControls;

    explicit SpindraDirixX1MK2Widget(Model& model);

    Model& getModel() override { return m_model; }
    // Page set 0 relabels every button; the picture has no other page set.
    void updateLabels(std::int32_t group) override;

    // Its children in order: the page menu, the 48 buttons.
    std::shared_ptr<QWL::Bar> mainPanel;

private:
    void buildLayout();

    Model& m_model;
};

} // namespace OV
