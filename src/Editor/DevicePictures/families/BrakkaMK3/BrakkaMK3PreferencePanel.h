#pragma once

// The Brakka Controller MK3's and Brakka Plus's page of the preferences: pad sensitivity, the LEDs' and the screens'
// brightness (sliders of 101 positions), the pedal mode (continuous on the tip or on the ring contact, or a tip and
// ring switch) and, while the pedal is a continuous one, the button that runs the pedal calibration. A row sets the
// unit's value through the model; the unit's values move the rows without calling back. The rows are enabled only
// while the unit is there. Once the preferences dialog has closed, the panel has the unit's settings stored.
//
// UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/Editor/BrakkaControllers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace OV {

template <class Controller>
class BrakkaMK3PreferencePanel
    : public PreferencePanelWithModelAndController<typename Controller::ModelBase, Controller> {
public:
    using ModelBase = typename Controller::ModelBase;

    // The menu's texts of the pedal modes 1 to 3.
    static constexpr std::array<const char*, 3> kPedalChoices = {"Continuous (tip)", "Continuous (ring)", "Switch"};

    // Builds the rows and shows the unit's values.
    BrakkaMK3PreferencePanel(ModelBase* model, Controller* controller);

    // Reads the unit's values into the rows (when it is there) and enables or disables every row after it.
    void updateRows() override;
    // A value the unit reported: 'DisB', 'LED1', 'PadS' and 'PdlM' move their rows; nothing while the unit is not
    // there or for another code.
    void refreshProperty(std::uint32_t value, std::uint32_t code) override;
    // Sends 'Ds@' to the unit, when it is there (PreferencePanel::requestSettingsStore).
    void onPreferencesClosed() override;

    // The menu shows the mode's text (a mode outside 1 to 3, which an unanswered query gives, keeps the text
    // shown); the calibration row takes part in the layout for every mode but the switch (3).
    void setPedalModeRowValue(std::uint32_t mode);
    // The row handlers: the chosen pedal mode (0-based menu entry) and the calibration button.
    void onPedalModeChosen(unsigned choice);
    void onRecalibrate();

    const std::shared_ptr<QWL::Bar>& calibrationRow() const { return m_calibrationRow; }

private:
    std::shared_ptr<QWL::Bar> m_calibrationRow;
};

extern template class BrakkaMK3PreferencePanel<BrakkaMK3StandardController>;
extern template class BrakkaMK3PreferencePanel<BrakkaMK3PlusController>;

} // namespace OV
