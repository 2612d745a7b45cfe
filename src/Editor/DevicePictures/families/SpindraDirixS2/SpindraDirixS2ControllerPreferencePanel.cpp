/*
 * Builds the shared deck rows without family rows, passing an empty callback that the base skips,
 * then fills them.
 */
#include "SpindraDirixS2/SpindraDirixS2ControllerPreferencePanel.h"

namespace OV {

SpindraDirixS2ControllerPreferencePanel::SpindraDirixS2ControllerPreferencePanel(SpindraDirixS2Controller* controller,
                                                                                 InstanceModel* model)
    : DeckPreferencePanel(controller, model, "EQs & Sample Vol", {}) {
    updateRows();
}

} // namespace OV
