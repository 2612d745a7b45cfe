#pragma once

// The device picture of one Spindra Dirix D2 unit: one main panel over the unit's plate with an assignable button
// for each of its 47 controls and the page menu of page set 0. The effect section's 13 controls are filed under the
// page-independent group ("page" "<Page>"), the deck's 34 under page set 0 ("page" "Page"), so that a page change
// relabels the deck alone. The family's sheet (SpindraDirixD2.txt, under the panel id "SpindraDirixD2Panel") places
// and dresses each button by its style name, the control name. UI thread only.

#include "OV/DevicePictures/PagedSingleSectionPicture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV {

class Model;

class SpindraDirixD2Widget final : public PagedSingleSectionPicture {
public:
    explicit SpindraDirixD2Widget(Model& model);

    Model& getModel() override { return m_model; }

    // 415 by 800; its children in order: the 13 effect-section buttons, the page menu, the 34 deck buttons.
    std::shared_ptr<QWL::Bar> mainPanel;

private:
    void buildPicture();

    Model& m_model;
};

} // namespace OV
