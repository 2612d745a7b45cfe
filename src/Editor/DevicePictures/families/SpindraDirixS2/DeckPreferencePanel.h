#pragma once

// What the preference panels of the two deck families (Spindra Dirix S2 and S4) share: the calibration rows of the
// knobs, faders and jog wheels, the LED brightness sliders and the start-in-MIDI-mode switch, and how they are
// filled from the unit. The rows are enabled only while the unit's model is connected and its proxy holds the
// editor's focus; a read that fails shows 0. Each proxy call works on a copy of the model's proxy taken under the
// model mutex, which is not held during the call. UI thread only.

#include "OV/DevicePictures/PreferencePanel.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV {

template <class Controller, class Proxy>
class DeckPreferencePanel
    : public PreferencePanelWithModelAndController<typename Controller::InstanceType, Controller> {
public:
    using InstanceModel = typename Controller::InstanceType;

    void updateRows() override {
        bool enabled = false;
        if (const std::shared_ptr<Proxy> proxy = focusedProxy()) {
            this->setOnStateBrightnessRow(std::int32_t(readValue(*proxy, PreferencePanel::kOnBrightnessCode)));
            this->setOffStateBrightnessRow(std::int32_t(readValue(*proxy, PreferencePanel::kOffBrightnessCode)));
            this->setSwitcherRowValue(PreferencePanel::kStartInMidiModeCode, proxy->isStartInMidiMode() ? 1 : 0);
            updateFamilyRows(*proxy);
            enabled = true;
        }
        this->enableRows(enabled);
    }

    void refreshProperty(std::uint32_t value, std::uint32_t code) override {
        if (focusedProxy() != nullptr)
            refreshFamilyProperty(value, code);
    }

protected:
    // The family's rows of the footswitch come between the brightness rows and the "Status" header.
    DeckPreferencePanel(Controller* controller, InstanceModel* model, const std::string& eqRowText,
                        const std::function<void()>& addFamilyRows)
        : PreferencePanelWithModelAndController<InstanceModel, Controller>(model, controller) {
        this->initBar(QWL::kDirectionTopToBottom, nullptr);
        this->addLabelRow("CalibrationHeaderKnobs", "Knobs");
        addPotRow("FX", 0);
        addPotRow(eqRowText, 1);
        this->addLabelRow("CalibrationHeaderFaders", "Faders");
        addPotRow("Vertical Faders", 2);
        addPotRow("Crossfader", 3);
        this->addLabelRow("CalibrationHeaderJogwheels", "Jog Wheels");
        addJogwheelRow("Left", 0);
        addJogwheelRow("Right", 1);
        this->addLabelRow("LEDs", "LEDs");
        this->addBrightnessRows(
            [this](int position) {
                if (this->m_model != nullptr)
                    this->m_model->setOnStateBrightness(std::uint32_t(position));
            },
            [this](int position) {
                if (this->m_model != nullptr)
                    this->m_model->setOffStateBrightness(std::uint32_t(position));
            });
        if (addFamilyRows)
            addFamilyRows();
        this->addLabelRow("Status", "Status");
        this->addStartInMidiModeRow([this](int on) {
            if (this->m_model != nullptr)
                this->m_model->setStartInMidiMode(on);
        });
    }

    // The family's own rows, from the unit; nothing here.
    virtual void updateFamilyRows(Proxy& /*proxy*/) {}
    // The family's handling of one changed device value of a connected unit: the brightness and start-mode rows.
    virtual void refreshFamilyProperty(std::uint32_t value, std::uint32_t code) {
        this->refreshBrightnessOrStartMode(value, code);
    }

    // The model's proxy as the family's class, or null.
    std::shared_ptr<Proxy> modelProxy() const {
        return this->m_model != nullptr ? std::dynamic_pointer_cast<Proxy>(this->m_model->getControllerShared())
                                        : nullptr;
    }
    // The proxy while the model is connected and the proxy holds the editor's focus; null otherwise.
    std::shared_ptr<Proxy> focusedProxy() const {
        return std::dynamic_pointer_cast<Proxy>(PreferencePanel::focusedProxyOf(this->m_model));
    }
    // The device value, 0 when the read fails.
    static std::uint32_t readValue(Proxy& proxy, std::uint32_t code) {
        std::uint32_t value = 0;
        if (!proxy.getValueU(code, value))
            value = 0;
        return value;
    }
    void writeValue(std::uint32_t code, int value) const {
        if (const std::shared_ptr<Proxy> proxy = modelProxy())
            proxy->setValueU(code, std::uint32_t(value));
    }

private:
    void addPotRow(const std::string& text, std::uint32_t group) {
        this->addCalibrationRow("Recalibrate", text, [this, group] {
            if (this->m_controller != nullptr)
                this->m_controller->startPotiCalibration(group);
        });
    }
    void addJogwheelRow(const std::string& text, std::uint32_t jogwheel) {
        this->addCalibrationRow("Recalibrate", text, [this, jogwheel] {
            if (this->m_controller != nullptr)
                this->m_controller->startJogwheelCalibration(jogwheel);
        });
    }
};

} // namespace OV
