#pragma once

// The small groove boxes' pages of the preferences. The Brakka Quill and Quill MK2: pad sensitivity, the screen's
// brightness (0 to 100, as the unit takes it) and its contrast. The Quill MK3: pad sensitivity and the LEDs'
// brightness (0 to 100, shown as the unit reports it, so that a value the slider wrote reads back unchanged). Each
// a slider of 101 positions that sets the unit's value through the model at once; the unit's values move the sliders
// without calling back. The rows are live only while the unit is connected and the editor holds its focus; else
// every row is disabled and keeps its position, and the unit's reports are ignored. The MK2's and MK3's panels have
// the unit store its settings ('Ds@') once the preferences dialog has closed; the MK1 keeps its settings by itself.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/BrakkaControllers.h"

#include <cstdint>

namespace OV {

// The rows of the MK1 and MK2, which differ only in what closing the preferences does.
template <class ModelBase, class Controller>
class BrakkaQuillScreenPreferencePanel : public PreferencePanelWithModelAndController<ModelBase, Controller> {
public:
    // Builds the rows ("Pads", "PadSensitivity", "Display", "Brightness", "Contrast") and shows the unit's values.
    BrakkaQuillScreenPreferencePanel(ModelBase* model, Controller* controller);

    // Reads 'PadS', the brightness and the contrast of screen 0 into the rows (a value the unit does not answer
    // reads as 0, 0 and 0.5) and enables or disables every row.
    void updateRows() override;
    // 'DisB' (the value as the position), 'DisC' and 'PadS' (fractions) move their rows; any other code is ignored.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;
};

class BrakkaQuillPreferencePanel final
    : public BrakkaQuillScreenPreferencePanel<BrakkaQuillModelBase, BrakkaQuillController> {
public:
    using BrakkaQuillScreenPreferencePanel::BrakkaQuillScreenPreferencePanel;
};

class BrakkaQuillMK2PreferencePanel final
    : public BrakkaQuillScreenPreferencePanel<BrakkaQuillMK2ModelBase, BrakkaQuillMK2Controller> {
public:
    using BrakkaQuillScreenPreferencePanel::BrakkaQuillScreenPreferencePanel;
    // Sends 'Ds@' to the unit while it is connected and focused.
    void onPreferencesClosed() override;
};

class BrakkaQuillMK3PreferencePanel final
    : public PreferencePanelWithModelAndController<BrakkaQuillMK3ModelBase, BrakkaQuillMK3Controller> {
public:
    // Builds the rows ("Pads", "PadSensitivity", "LEDs", "Brightness") and shows the unit's values.
    BrakkaQuillMK3PreferencePanel(BrakkaQuillMK3ModelBase* model, BrakkaQuillMK3Controller* controller);

    // Reads 'PadS' and 'LED1' into the rows (0 when the unit does not answer) and enables or disables every row.
    void updateRows() override;
    // 'LED1' (the value as the position) and 'PadS' move their rows; any other code is ignored.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;
    // Sends 'Ds@' to the unit while it is connected and focused.
    void onPreferencesClosed() override;

private:
    void showLedBrightness(std::uint32_t value);
};

extern template class BrakkaQuillScreenPreferencePanel<BrakkaQuillModelBase, BrakkaQuillController>;
extern template class BrakkaQuillScreenPreferencePanel<BrakkaQuillMK2ModelBase, BrakkaQuillMK2Controller>;

} // namespace OV
