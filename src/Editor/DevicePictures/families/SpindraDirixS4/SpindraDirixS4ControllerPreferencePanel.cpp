/*
 * Adds a footswitch menu to the shared deck rows: a choice is written to the unit, and a full
 * update or a single changed value is shown back in the menu.
 */
#include "SpindraDirixS4/SpindraDirixS4ControllerPreferencePanel.h"

namespace OV {

SpindraDirixS4ControllerPreferencePanel::SpindraDirixS4ControllerPreferencePanel(SpindraDirixS4Controller* controller,
                                                                                 InstanceModel* model)
    : DeckPreferencePanel(controller, model, "EQs & Filters", [this] {
          // Runs inside the base constructor, before this class's own part exists, so it may only
          // add base rows; the inner callback waits for a later choice.
          addLabelRow("Footswitch", "Footswitch");
          addFootswitchRows([this](int index) { onFootswitchModeChosen(index); });
      }) {
    updateRows();
}

void SpindraDirixS4ControllerPreferencePanel::onFootswitchModeChosen(int index) {
    if (index != 0 && index != 1)
        return;
    writeValue(kFootswitchModeCode, index);
}

void SpindraDirixS4ControllerPreferencePanel::updateFamilyRows(QHL2::Spindra::DirixS4MK1::Controller& proxy) {
    showFootswitchMode(readValue(proxy, kFootswitchModeCode) != 0);
}

void SpindraDirixS4ControllerPreferencePanel::refreshFamilyProperty(std::uint32_t value, std::uint32_t code) {
    if (code == kFootswitchModeCode)
        showFootswitchMode(value != 0);
    else
        DeckPreferencePanel::refreshFamilyProperty(value, code);
}

} // namespace OV
