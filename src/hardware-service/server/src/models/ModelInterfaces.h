#pragma once

// What every model class adds to its controller base: its catalogue row (name, counts, settings, transport LEDs,
// potentiometer numbering, jog-wheel positions), its LED interface with the model's LED count and cap, and the
// construction steps every model shares. A family's InterfaceImpl is this template with the family's LED count.

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "midi/BMIDIDevice.h"
#include "midi/OSMIDIDevice.h"
#include "models/DeviceButtons.h"
#include "models/FocusControl.h"
#include "models/ModelCatalogue.h"
#include "models/ModelClients.h"

#include <memory>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace OV::QHL2::SERVER {

// The catalogue row of a model class; a class that is not in the catalogue cannot be built.
inline const ModelEntry& catalogueRow(std::string_view className) {
    const ModelEntry* const row = findModel(className);
    if (row == nullptr) {
        throw std::invalid_argument("no catalogue row for " + std::string(className));
    }
    return *row;
}

// The MIDI device a model creates, unopened: the unit's class-compliant interface or a virtual port named after
// the model; none for the models without one and for those whose driver device carries the MIDI.
inline std::unique_ptr<MIDIDevice> makeModelMIDIDevice(const ModelEntry& row) {
    switch (row.midiDevice) {
    case MIDIDeviceKind::OSMIDI:
        return std::make_unique<OSMIDIDevice>();
    case MIDIDeviceKind::VirtualPort:
        return std::make_unique<BMIDIDevice>(row.name);
    case MIDIDeviceKind::None:
    case MIDIDeviceKind::FX2Port:
        break;
    }
    return nullptr;
}

// The shared construction steps: the MIDI device, the potentiometer numbering, the jog-wheel positions, the
// construction settings with their start mode and lock-for-app flag. Returns what the settings left for the model's own
// use.
template <class Controller> class ModelConstruction : public Controller {
public:
    template <class... Args>
    explicit ModelConstruction(const ModelEntry& row, Args&&... args)
        : Controller(std::forward<Args>(args)...), m_row(row) {
        if constexpr (requires { this->setMIDIDevice(makeModelMIDIDevice(row)); }) {
            this->setMIDIDevice(makeModelMIDIDevice(row));
        }
        this->setPotentiometerNumberBase(row.potentiometerNumberBase);
        if (row.jogWheelPositions != 0) {
            this->setJogwheelCount(row.jogWheelPositions);
        }
        m_settings = readConstructionSettings(row);
        if (m_settings.startMode != kModeApp) {
            this->focusControl().setModeFromClient(m_settings.startMode);
        }
    }

    bool isTransportLED(uint32_t index) const override { return SERVER::isTransportLED(m_row, index); }
    // The model's own buttons and combinations first; what they leave goes to the focus client.
    void handleButtons(Message& event) override { m_buttons.handleButtons(event, lockedForApp()); }
    // Also lets go of the held states the model does not keep across an arrival.
    void resetInputState() override {
        Controller::resetInputState();
        m_buttons.releaseHeld(m_heldResetOnArrival);
    }
    // The row's in-service clients, then the row's mode.
    void createInternalClients(const std::shared_ptr<ControllerBase>& self) override {
        createModelClients(m_row, self, m_inService);
    }

    const ModelEntry& catalogueEntry() const { return m_row; }
    const ConstructionState& constructionSettings() const { return m_settings; }
    bool lockedForApp() const { return lockForAppFlag(m_row).load(); }
    DeviceButtons& deviceButtons() { return m_buttons; }

private:
    const ModelEntry& m_row;
    ConstructionState m_settings;
    InServiceLink m_inService{*this};
    DeviceButtons m_buttons{*this, this->focusControl(), DeviceButtons::forModel(m_row.className)};
    const std::vector<uint32_t> m_heldResetOnArrival = DeviceButtons::heldStatesResetOnArrival(m_row.className);
};

// The LED interface of a model with LEDCount LEDs, capped at the catalogue's maximum. Its flush belongs to the
// model's LED output; until a model gives it one, nothing is sent.
template <class Controller, uint32_t LEDCount>
class ModelInterfaceImpl : public ModelConstruction<Controller>, public Interfaces::NumLEDsV1<LEDCount> {
public:
    template <class... Args>
    explicit ModelInterfaceImpl(const ModelEntry& row, Args&&... args)
        : ModelConstruction<Controller>(row, std::forward<Args>(args)...), Interfaces::NumLEDsV1<LEDCount>(
                                                                               ledSetup(row)) {}

    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LEDsV1* getLEDsV1() override { return this; }
    bool flush(bool) override { return false; }

private:
    static Interfaces::LEDSetup ledSetup(const ModelEntry& row) {
        Interfaces::LEDSetup setup;
        if (row.ledMaximum >= 0) {
            setup.maximum = uint8_t(row.ledMaximum);
        }
        return setup;
    }
};

} // namespace OV::QHL2::SERVER
