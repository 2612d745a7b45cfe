#pragma once

// The rows of the preference panels of the groove boxes with pads and two screens, in this order: the label "Pads"
// with the pad sensitivity, then the label "Display" with the screens' brightness and the left and right screen's
// contrast; sliders of 101 positions, filed under 'PadS', 'DisB', 'DisC' and 'DisD', each calling the family model's
// setter (the brightness with the slider's position, the others with position / 100). Both contrast rows carry the
// row id "Contrast"; their codes tell them apart. UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/GrooveBoxDeviceValues.h"

namespace OV {

template <class FamilyModel> void addPadAndScreenRows(PreferencePanel& panel, FamilyModel* model) {
    panel.addLabelRow("Pads", "Pads");
    panel.addFractionSliderRow(GrooveBoxDeviceValues::kPadSensitivityCode, "Sensitivity", "PadSensitivity",
                               [model](float fraction) { model->setPadSensitivity(fraction); });
    panel.addLabelRow("Display", "Display");
    panel.addSliderRow(GrooveBoxDeviceValues::kBrightnessCode, "Brightness", "Brightness",
                       [model](int position) { model->setDisplayBrightness(position); });
    panel.addFractionSliderRow(GrooveBoxDeviceValues::kLeftContrastCode, "Contrast left", "Contrast",
                               [model](float fraction) { model->setDisplayContrast(fraction, 0); });
    panel.addFractionSliderRow(GrooveBoxDeviceValues::kRightContrastCode, "Contrast right", "Contrast",
                               [model](float fraction) { model->setDisplayContrast(fraction, 1); });
}

} // namespace OV
