#pragma once

// The keyboard's page of the preferences: the LED brightness, the expression pedal (calibration, inversion, tip and
// ring swapped), the sustain pedal (its mode, calibration, inversion, tip and ring swapped) and the unit's device
// name. Every row writes its device property through the unit's model as it changes; the device-name row moves the
// keyboard to another unit. Which pedal rows are active follows the keyboard (the three option flags) and, for the
// sustain pedal's own rows, its mode.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/PlenaraDirixControllers.h"

#include <memory>

namespace OV {

class PlenaraDirixControllerPreferencePanel final
    : public PreferencePanelWithModelAndController<PlenaraDirixInstanceModel, PlenaraDirixController> {
public:
    // Builds the fourteen rows, then shows the unit's state.
    PlenaraDirixControllerPreferencePanel(PlenaraDirixController* controller, PlenaraDirixInstanceModel* model);

    // Every row is enabled exactly while the unit is connected and holds the editor's focus. Then the rows show the
    // unit's values and the keyboard decides which pedal rows there are: "Invert Range" of the expression pedal from
    // firmware 68, its "Swap Tip/Ring" and the sustain pedal from firmware 71 on hardware revision 3; from revision
    // 4 the sustain pedal only on 88 keys, and only where the keyboard reads its pedal mode back; the sustain pedal's
    // own rows while that mode is continuous. A keyboard of unknown firmware leaves the pedal rows as they were.
    void updateRows() override;
    // A value the unit reported, while it is connected and focused: into its switch, slider or the pedal mode's text.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;
    // Closing the page asks a connected, focused keyboard to store its settings ("Ds@").
    void onPreferencesClosed() override;
    // The pedal mode's text, "Continuous" for a non-zero value, else "Switch"; the mode's item is not chosen.
    void setPedalModeRowValue(std::uint32_t value);
    // "Pedal Mode": writes 'FS0C' (0 "Switch", 1 "Continuous"); the sustain pedal's calibration, inversion and swap
    // rows are then active only where the keyboard has the mode option and reads back a continuous mode.
    void onSustainPedalModeChanged(int index);

    std::shared_ptr<QWL::Widget> expressionInvertSwitch;
    std::shared_ptr<QWL::Widget> expressionSwapSwitch;
    std::shared_ptr<QWL::Widget> sustainHeader;
    std::shared_ptr<QWL::Widget> sustainModeMenu;
    std::shared_ptr<QWL::Widget> sustainRecalibrateRow;
    std::shared_ptr<QWL::Widget> sustainInvertSwitch;
    std::shared_ptr<QWL::Widget> sustainSwapSwitch;
    // What the keyboard offers, from its firmware version and hardware revision; none until the rows are filled.
    bool hasExpressionPedalOptions = false;
    bool hasPedalSwapOption = false;
    bool hasSustainModeOption = false;

private:
    // The row's change writes the code's integer through the model.
    IndexCallback writesProperty(std::uint32_t code);
    // The unit's value of the code; 0 when it cannot be read.
    std::uint32_t readProperty(std::uint32_t code);
    // Whether the keyboard reads its pedal mode back as continuous (the sustain pedal's own rows show then).
    bool readsContinuousMode();
    bool isUnitActive() const;
};

} // namespace OV
