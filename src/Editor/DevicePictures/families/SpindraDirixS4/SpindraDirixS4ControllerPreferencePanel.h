#pragma once

// The Spindra Dirix S4's page of the preferences: the deck families' rows (see DeckPreferencePanel.h), its second
// knob row for the EQs and filters, and the footswitch menu ("Tip" or "Ring", the device value 'FSMd') between the
// brightness rows and "Status".

#include "SpindraDirixS2/DeckPreferencePanel.h"

#include "OV/Editor/SpindraDirixControllers.h"

namespace OV {

class SpindraDirixS4ControllerPreferencePanel final
    : public DeckPreferencePanel<SpindraDirixS4Controller, QHL2::Spindra::DirixS4MK1::Controller> {
public:
    // Builds the rows and fills them from the unit.
    SpindraDirixS4ControllerPreferencePanel(SpindraDirixS4Controller* controller, InstanceModel* model);

    // 1 "Ring" sets 'FSMd' to 1, 0 "Tip" to 0; any other index does nothing.
    void onFootswitchModeChosen(int index);

private:
    void updateFamilyRows(QHL2::Spindra::DirixS4MK1::Controller& proxy) override;
    void refreshFamilyProperty(std::uint32_t value, std::uint32_t code) override;
};

} // namespace OV
