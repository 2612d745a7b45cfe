#pragma once

// What the mixers' preference panels (Spindra Dirix Z1 and Z2) share: a "Recalibrate" row per calibration group,
// and the LED brightness sliders filled from the unit. The sliders run from 0 to 100 and show the device values as
// they are (read as signed, so a value past either end shows at that end). The rows are filled and enabled only
// while the unit is connected and its proxy holds the editor's focus; otherwise they are disabled, keep their
// positions and nothing is read. UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::MixerPreferenceRows {

// Reads the device value of 'LED0' or 'LED1'; a value that cannot be read is 0.
using LedReader = std::function<std::uint32_t(std::uint32_t code)>;

// One "Recalibrate" row with its label, running the calibration on a click.
void addCalibrationRow(PreferencePanel& panel, const std::string& label, std::function<void()> calibrate);
// Both sliders from the reader, then every row enabled, while the unit is there and focused; every row disabled
// otherwise.
void updateRows(PreferencePanel& panel, const LedReader& read);
// A change of 'LED0' or 'LED1' the unit reported moves its slider while the unit is there and focused; any other
// code changes nothing.
void refreshProperty(PreferencePanel& panel, std::uint32_t value, std::uint32_t code);

} // namespace OV::MixerPreferenceRows

namespace OV {

// A mixer's panel over its controller's instance model, a bar from top to bottom; the family's constructor adds its
// rows and then calls updateRows once.
template <class Controller>
class MixerPreferencePanel
    : public PreferencePanelWithModelAndController<typename Controller::InstanceType, Controller> {
public:
    using InstanceModel = typename Controller::InstanceType;

    void refreshProperty(std::uint32_t value, std::uint32_t code) override {
        MixerPreferenceRows::refreshProperty(*this, value, code);
    }

protected:
    MixerPreferencePanel(Controller* controller, InstanceModel* model)
        : PreferencePanelWithModelAndController<InstanceModel, Controller>(model, controller) {
        this->initBar(QWL::kDirectionTopToBottom, nullptr);
    }

    // A "Recalibrate" row that runs the controller's calibration of the group.
    void addCalibrationRow(const std::string& label, typename Controller::eCalibrationGroup group) {
        MixerPreferenceRows::addCalibrationRow(*this, label, [this, group] {
            if (this->m_controller != nullptr)
                this->m_controller->runCalibration(group);
        });
    }
};

} // namespace OV
