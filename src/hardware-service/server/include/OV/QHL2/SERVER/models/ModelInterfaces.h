#pragma once

// What every model class adds to its controller base: its catalogue row (name, counts, settings, transport LEDs,
// potentiometer numbering, jog-wheel positions), its LED interface with the model's LED count and cap, and the
// construction steps every model shares. A family's InterfaceImpl is this template with the family's LED count.

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/hooks/ModelHooks.h"
#include "OV/QHL2/SERVER/midi/BMIDIDevice.h"
#include "OV/QHL2/SERVER/midi/OSMIDIDevice.h"
#include "OV/QHL2/SERVER/models/DeviceButtons.h"
#include "OV/QHL2/SERVER/models/ModelClients.h"
#include "OV/QHL2/SERVER/models/ModelStoredData.h"
#include "OV/QHL2/SERVER/outputs/LEDOutputPath.h"
#include "OV/QHL2/SERVER/outputs/ModelLEDWriters.h"
#include "OV/QHL2/SERVER/settings/ControllerSettings.h"
#include "OV/QHL2/SERVER/settings/ModelSettingValues.h"

#include <atomic>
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
        m_settings = readConstructionSettings(row);
        if (m_settings.startMode != kModeApp) {
            this->focusControl().setModeFromClient(m_settings.startMode);
        }
    }

    // The mapping client's map handler lets go of the controller first.
    ~ModelConstruction() override { m_inService.detachMapHandler(); }

    bool isTransportLED(uint32_t index) const override { return SERVER::isTransportLED(m_row, index); }
    // The model's own buttons and combinations first; what they leave goes to the focus client.
    void handleButtons(Message& event) override { m_buttons.handleButtons(event, lockedForApp()); }
    // Also lets go of the held states the model does not keep across an arrival (under the input mutex where the
    // controller has one).
    void resetInputState() override {
        Controller::resetInputState();
        if constexpr (requires { this->underInputLock([] {}); }) {
            this->underInputLock([this] { m_buttons.releaseHeld(m_heldResetOnArrival); });
        } else {
            m_buttons.releaseHeld(m_heldResetOnArrival);
        }
    }
    // 'RS': the same on every model.
    bool handleRS(uint64_t clientId, Message& request) override {
        return Controller::handleRS(clientId, request) || Hooks::handleRS(request);
    }
    // The screen codes a model does not answer itself go to its screen interface; their value notifications reach
    // every other client of the device.
    bool handleDisplayMessage(uint64_t clientId, Message& request) override {
        if (Controller::handleDisplayMessage(clientId, request)) {
            return true;
        }
        return Hooks::handleScreenMessage(this->getLCDDisplay(), request, [this, clientId](Message& notification) {
            if (ClientManager* const clients = this->clientManager()) {
                clients->sendToClients(this, notification, 0, clientId);
            }
        });
    }
    // The DJ models' lock-for-app flag ('DgL', 'DsL'); those without one answer that they are not locked.
    bool handleLockMessage(uint64_t clientId, Message& request) override {
        if (Controller::handleLockMessage(clientId, request)) {
            return true;
        }
        if (std::string_view(m_row.className).rfind("SpindraDirix", 0) != 0) {
            return false;
        }
        for (const ConstructionSetting& setting : m_row.settings) {
            if (setting.role == SettingRole::LockForApp) {
                return Hooks::handleLockForAppMessage(&lockForAppFlag(m_row), setting.key, request);
            }
        }
        return Hooks::handleLockForAppMessage(nullptr, nullptr, request);
    }
    // The row's in-service clients, then the row's mode.
    void createInternalClients(const std::shared_ptr<ControllerBase>& self) override {
        createModelClients(m_row, self, m_inService);
    }

    const ModelEntry& catalogueEntry() const { return m_row; }
    // What the model's in-service clients reach of it, and the mapping client it keeps.
    InServiceLink& inServiceLink() { return m_inService; }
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

// The LED interface of a model with LEDCount LEDs, capped at the catalogue's maximum, and the model's LED output:
// its flush is the model's update through its LED writer to the open device. The same class keeps the LED levels
// and the start mode in the model's settings.
template <class Controller, uint32_t LEDCount>
class ModelInterfaceImpl : public ModelStoredData<ModelConstruction<Controller>>,
                           public Interfaces::NumLEDsV1<LEDCount> {
    using ModelBase = ModelStoredData<ModelConstruction<Controller>>;

public:
    template <class... Args>
    explicit ModelInterfaceImpl(const ModelEntry& row, Args&&... args)
        : ModelBase(row, std::forward<Args>(args)...), Interfaces::NumLEDsV1<LEDCount>(ledSetup(row)),
          m_ledOutput(makeLEDOutput(row)) {
        if (keptValuesReadAtConstruction()) {
            if (const auto* profile = Settings::findSettingsProfile(row.className)) {
                this->deviceValues().applySettings(Settings::loadSettings(*profile, unitNumber()));
            }
        }
    }

    Interfaces::LEDs* getLEDs() override { return this; }
    Interfaces::LEDsV1* getLEDsV1() override { return this; }
    // updateLEDs: nothing while the device is closed, nothing when clean and not forced.
    bool flush(bool force) override {
        if (!m_ledOutput) {
            return false;
        }
        return m_ledOutput->update(
            *this, force, [this](bool f) { return this->beginFlush(f); }, [this] { this->markDirty(); });
    }
    // Every arrival and every suspend: the device shows nothing known, so the next update writes everything.
    void resetInputState() override {
        ModelBase::resetInputState();
        if (m_ledOutput) {
            m_ledOutput->forgetShadow();
        }
    }
    void resetControls() override {
        ModelBase::resetControls();
        if (m_ledOutput) {
            m_ledOutput->forgetShadow();
        }
    }
    // The LEDs cleared and, while the device is open, sent.
    void refreshOutputs() override {
        ModelBase::refreshOutputs();
        if (!m_ledOutput) {
            return;
        }
        this->clearAll();
        if (m_ledOutput->port().isOpen()) {
            flush(false);
            // The Z2's mixer mode goes back to 0.
            m_ledOutput->withOutput([](Outputs::LEDWriter& writer, Outputs::OutputPort& port) {
                if (auto* mixer = dynamic_cast<Outputs::MixerLEDOutput*>(&writer)) {
                    mixer->resetMode(port);
                }
            });
        }
    }
    // The LED levels first, the start mode last: the save that a changed start mode makes then writes the values
    // just read, never the constructor's over stored ones.
    void loadSettings() override {
        ModelBase::loadSettings();
        const Settings::ModelSettingsProfile* profile = Settings::findSettingsProfile(this->catalogueEntry().className);
        if (profile == nullptr) {
            return;
        }
        const Settings::SettingValues values = Settings::loadSettings(*profile, unitNumber());
        Settings::applyLEDLevels(values, *this);
        if (!valuesReadAtConstructionOnly()) {
            Settings::applyModelValues(values, valueTargets());
            m_valuesApplied = true;
        }
        this->deviceValues().applySettings(values);
        m_settingsLoaded = true;
        if (const auto mode = Settings::startModeOf(values)) {
            this->focusControl().setModeFromClient(*mode);
        }
    }
    // Before the settings were loaded only the start mode is saved, so a save never puts the constructor's LED
    // levels over stored ones.
    void saveSettings() override {
        ModelBase::saveSettings();
        const Settings::ModelSettingsProfile* profile = Settings::findSettingsProfile(this->catalogueEntry().className);
        if (profile == nullptr) {
            return;
        }
        Settings::SettingValues values;
        Settings::captureStartMode(this->focusControl().startMode(), values);
        if (m_settingsLoaded) {
            Settings::captureLEDLevels(*this, values);
        }
        if (m_valuesApplied) {
            Settings::captureModelValues(*profile, valueTargets(), values);
        }
        if (m_settingsLoaded || keptValuesReadAtConstruction()) {
            this->deviceValues().captureSettings(values);
        }
        Settings::saveSettings(*profile, unitNumber(), values);
    }

protected:
    // The settings that the model reads when it is built (screens, pad sensitivity): the most derived constructor
    // calls this once its screens exist. pads: the model's pad control where the controller class does not
    // carry one.
    void loadValuesAtConstruction(PadControlImplementation* pads = nullptr) {
        m_valuePads = pads;
        const Settings::ModelSettingsProfile* profile = Settings::findSettingsProfile(this->catalogueEntry().className);
        if (profile == nullptr) {
            return;
        }
        Settings::applyModelValues(Settings::loadSettings(*profile, unitNumber(), pedalCount()), valueTargets());
        m_valuesApplied = true;
    }
    Outputs::LEDOutputPath* ledOutput() const { return m_ledOutput.get(); }
    // A model whose writer needs its own members (digits, a screen) gives it once they exist.
    void replaceLEDWriter(std::unique_ptr<Outputs::LEDWriter> writer) {
        m_ledOutput = std::make_unique<Outputs::LEDOutputPath>(std::move(writer), makePort());
    }

private:
    static Interfaces::LEDSetup ledSetup(const ModelEntry& row) {
        Interfaces::LEDSetup setup;
        if (row.ledMaximum >= 0) {
            setup.maximum = uint8_t(row.ledMaximum);
        }
        return setup;
    }
    std::unique_ptr<Outputs::LEDOutputPath> makeLEDOutput(const ModelEntry& row) {
        Outputs::ModelLEDHooks hooks;
        hooks.inMIDIMode = [this] { return this->focusControl().mode() == kModeMIDI; };
        if constexpr (requires { this->eventInput(); }) {
            hooks.onMainsPower = [this] {
                const auto* input = this->eventInput();
                return input != nullptr && input->onMainsPower();
            };
        }
        auto writer = Outputs::makeLEDWriter(row.className, hooks);
        if (!writer) {
            return nullptr;
        }
        return std::make_unique<Outputs::LEDOutputPath>(std::move(writer), makePort());
    }
    std::shared_ptr<Outputs::OutputPort> makePort() {
        return std::make_shared<Outputs::DeviceOutputPort>([this]() -> USBDevice* {
            if constexpr (requires { this->usbDevice(); }) {
                return &this->usbDevice(); // the controller's own device object
            } else {
                return this->device().get();
            }
        });
    }
    // The pedal inputs of the driver-device models, whose calibrations the settings keep.
    uint32_t pedalCount() const {
        if constexpr (requires { this->eventInput(); }) {
            if (const auto* input = this->eventInput()) {
                return input->layout().counts.pedals;
            }
        }
        return 0;
    }
    uint8_t unitNumber() {
        uint8_t unit = 255;
        this->getUnitNumber(unit);
        return unit;
    }
    // The models that also read their footswitch modes when they are built.
    bool keptValuesReadAtConstruction() const {
        const std::string_view name = this->catalogueEntry().className;
        return name == "BrakkaStudio" || name == "SpindraDirixS4MK1";
    }
    // The models that read their screen and pad settings only when they are built, not at every arrival.
    bool valuesReadAtConstructionOnly() const {
        const std::string_view name = this->catalogueEntry().className;
        return name == "BrakkaMK1" || name == "Zeffa1Dirix" || name == "Zeffa2Dirix";
    }
    Settings::ModelValueTargets valueTargets() {
        Settings::ModelValueTargets targets;
        targets.screens = this->getLCDDisplay();
        targets.pads = m_valuePads;
        if constexpr (requires { this->padControl(); }) {
            targets.pads = &this->padControl();
        }
        if constexpr (requires { this->underInputLock([] {}); }) {
            targets.underInputLock = [this](const std::function<void()>& f) { this->underInputLock(f); };
        } else if constexpr (requires { this->eventInput(); }) {
            targets.underInputLock = [this](const std::function<void()>& f) {
                if (auto* input = this->eventInput()) {
                    input->withInput([&](InputState&) { f(); });
                } else {
                    f();
                }
            };
        }
        if constexpr (requires { this->eventInput(); }) {
            if (this->eventInput() != nullptr) {
                targets.withInput = [this](const std::function<void(InputState&)>& f) {
                    this->eventInput()->withInput([&](InputState& state) { f(state); });
                };
            }
        }
        const std::string_view name = this->catalogueEntry().className;
        targets.contrastAsSteps = name == "Zeffa1Dirix" || name == "Zeffa2Dirix";
        return targets;
    }

    std::unique_ptr<Outputs::LEDOutputPath> m_ledOutput;
    std::atomic<bool> m_settingsLoaded{false};
    std::atomic<bool> m_valuesApplied{false}; // the screen and pad settings were read: a save writes them
    PadControlImplementation* m_valuePads = nullptr;
};

} // namespace OV::QHL2::SERVER
