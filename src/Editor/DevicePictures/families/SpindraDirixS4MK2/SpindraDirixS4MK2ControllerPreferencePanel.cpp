/*
 * Lays out the preference rows in the constructor, fills them last, and passes the footswitch
 * menu's choice to the model as an integer device property.
 */
#include "SpindraDirixS4MK2/SpindraDirixS4MK2ControllerPreferencePanel.h"

namespace OV {

SpindraDirixS4MK2ControllerPreferencePanel::SpindraDirixS4MK2ControllerPreferencePanel(
    SpindraDirixS4MK2Controller* controller, InstanceModel* model)
    : SectionPreferencePanel(controller, model) {
    // One numbering covers knobs and faders, so the fader rows go on at 2.
    SectionPreferenceRows::addCalibrationRows(*this, {{"FX", 0}, {"EQs & Filters", 1}},
                                              {{"Vertical Faders", 2}, {"Crossfader", 3}});
    SectionPreferenceRows::addLedRows(*this, SectionPreferenceRows::Kind::Leds);
    addLabelRow("Footswitch", "Footswitch");
    addFootswitchRows([this](int index) { onFootswitchModeChosen(index); });
    SectionPreferenceRows::addStatusRows(*this);
    updateRows();
}

void SpindraDirixS4MK2ControllerPreferencePanel::onFootswitchModeChosen(int index) {
    // Checked before the cast below, which would turn -1 into 4294967295.
    if (index != 0 && index != 1)
        return;
    // The unit's mode is not read back: the menu keeps showing the choice.
    showFootswitchMode(index == 1);
    // Without a model the menu still changes, but no property is set.
    if (m_model != nullptr)
        m_model->setIntDeviceProperty(SpindraDirixS4MK2ModelBase::kFootswitchModeProperty, std::uint32_t(index));
}

} // namespace OV
