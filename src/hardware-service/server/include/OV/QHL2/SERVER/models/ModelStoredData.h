#pragma once

// The layer of a model class that moves its stored data between the service and the device: the user block read
// at every arrival and written back on a change, the touch thresholds, the LED levels the device keeps and the unit
// number. Every read and write holds the controller's user-data mutex and then, to reach the calibrators and the
// pad control, the input mutex; so neither operation may be called with the input mutex held.

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/clients/MappingClient.h"
#include "OV/QHL2/SERVER/models/ModelDeviceValues.h"
#include "OV/QHL2/SERVER/models/ModelUserData.h"
#include "OV/QHL2/SERVER/outputs/OutputPort.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

namespace OV::QHL2::SERVER {

template <class Base> class ModelStoredData : public Base {
public:
    template <class... Args>
    explicit ModelStoredData(const ModelEntry& row, Args&&... args)
        : Base(row, std::forward<Args>(args)...), m_userData(ModelUserData::forModel(row.className)),
          m_deviceValues(std::make_unique<ModelDeviceValues>(row.className)),
          m_port(std::make_shared<Outputs::DeviceOutputPort>([this]() -> USBDevice* {
              if constexpr (requires { this->usbDevice(); }) {
                  return &this->usbDevice();
              } else {
                  return this->device().get();
              }
          })) {}

    void readUserData() override {
        if (!m_userData)
            return Base::readUserData();
        std::lock_guard lock(this->m_userDataMutex);
        StoredDataTarget target = makeTarget();
        m_userData->read(target);
    }
    void writeUserData() override {
        if (!m_userData)
            return Base::writeUserData();
        std::lock_guard lock(this->m_userDataMutex);
        StoredDataTarget target = makeTarget();
        m_userData->write(target);
    }
    // The kept touch-threshold block back to the device (after a value request changed one of its bytes).
    void writeThresholdData() {
        if (!m_userData || m_userData->thresholds() == nullptr)
            return;
        std::lock_guard lock(this->m_userDataMutex);
        StoredDataTarget target = makeTarget();
        m_userData->writeThresholds(target);
    }
    // Every arrival starts with nothing known of the device's memory.
    void resetInputState() override {
        Base::resetInputState();
        if (m_userData) {
            std::lock_guard lock(this->m_userDataMutex);
            m_userData->forget();
        }
    }
    // The LED levels the device keeps for itself; with store, also kept in its user block.
    bool sendLEDLevels(bool store) override {
        if (!m_userData || !m_userData->hasLEDLevels())
            return Base::sendLEDLevels(store);
        bool sent = false;
        {
            std::lock_guard lock(this->m_userDataMutex);
            StoredDataTarget target = makeTarget();
            sent = m_userData->sendLEDLevels(target);
        }
        if (store)
            writeUserData();
        return sent;
    }
    // The values kept in the device's memory: 'FUsr' (store the user data now), the Studio's 'ETSn' and the
    // touch-sensitivity levels of the threshold block. The rest as the model's base answers them.
    bool getValueU(uint32_t valueId, uint32_t& value) override {
        if (const auto kept = m_deviceValues->kept(valueId)) {
            value = *kept;
            return true;
        }
        if (m_deviceValues->has(valueId)) {
            bool answered = false;
            StoredDataTarget target = makeTarget();
            if (target.withInput)
                target.withInput([&](InputState& input) { answered = m_deviceValues->get(valueId, input, value); });
            return answered;
        }
        if (m_userData) {
            if (valueId == kEtsnValue && m_userData->layout().etsnOffset != UserData::kNone) {
                const uint8_t level = m_userData->etsn();
                value = level == 0xFF ? 6 : level; // none read yet
                return true;
            }
            std::optional<uint32_t> level;
            if (m_userData->thresholds() != nullptr) {
                std::lock_guard lock(this->m_userDataMutex);
                level = m_userData->sensitivityLevel(valueId);
            }
            if (level) {
                value = *level;
                return true;
            }
        }
        return Base::getValueU(valueId, value);
    }
    bool setValueU(uint32_t valueId, uint32_t value) override {
        if (valueId == FourCC::FUsr && flushesOnRequest()) {
            if (value != 0)
                writeUserData();
            return true;
        }
        if (m_deviceValues->setKept(valueId, value)) {
            return true;
        }
        if (m_deviceValues->has(valueId)) {
            ModelDeviceValues::SetResult result;
            StoredDataTarget target = makeTarget();
            if (target.withInput) {
                target.withInput(
                    [&](InputState& input) { result = m_deviceValues->set(valueId, value, input, *m_port); });
            }
            if (result.storeUserData)
                writeUserData();
            return result.answer;
        }
        if (m_userData) {
            if (valueId == kEtsnValue && m_userData->layout().etsnOffset != UserData::kNone) {
                const uint8_t level = uint8_t(std::min<uint32_t>(value, 7));
                if (level != m_userData->etsn()) {
                    m_userData->setEtsn(level);
                    writeUserData();
                }
                return true;
            }
            if (m_userData->thresholds() != nullptr) {
                std::lock_guard lock(this->m_userDataMutex);
                if (const auto changed = m_userData->setSensitivityLevel(valueId, value)) {
                    if (*changed) {
                        StoredDataTarget target = makeTarget();
                        m_userData->writeThresholds(target);
                    }
                    return true;
                }
            }
        }
        return Base::setValueU(valueId, value);
    }
    // Before the controller class's start steps: the Z2 sends its LED levels (without keeping them in the device);
    // a model with a unit number gives it to its mapping client when that has another.
    void startDevice() override {
        if (m_userData && m_userData->hasLEDLevels() && m_userData->layout().className == "SpindraDirixZ2") {
            sendLEDLevels(false);
        }
        uint8_t unit = 255;
        if (m_userData && m_userData->hasUnitNumber() && this->getUnitNumber(unit) && unit != m_unitGivenToMapping) {
            if (const auto mapping = this->inServiceLink().mappingClient()) {
                mapping->setUnitNumber(unit);
                m_unitGivenToMapping = unit;
            }
        }
        Base::startDevice();
    }
    // A value the model keeps in its settings ('FSM1', 'FSM2', 'FSMd').
    std::optional<uint32_t> keptValue(uint32_t valueId) const { return m_deviceValues->kept(valueId); }
    // The application-mode flag ('Spd@') of the models that have one.
    bool applicationModeFlag() const { return m_deviceValues->applicationMode(); }
    // The model's stored data (null on a model that keeps none).
    ModelUserData* storedData() const { return m_userData.get(); }

protected:
    // The unit number the device's user block holds, given to the model that keeps it (read at arrival).
    virtual void restoreUnitNumber(uint8_t) {}
    ModelDeviceValues& deviceValues() { return *m_deviceValues; }
    Outputs::OutputPort& storedDataPort() const { return *m_port; }
    // Runs f under the user-data mutex with the model's target.
    template <typename F> decltype(auto) withStoredData(F&& f) {
        std::lock_guard lock(this->m_userDataMutex);
        StoredDataTarget target = makeTarget();
        return f(*m_userData, target);
    }

private:
    static constexpr uint32_t kEtsnValue = makeFourCC('E', 'T', 'S', 'n');
    // The models on which 'FUsr' stores the user data.
    bool flushesOnRequest() const {
        static constexpr std::string_view kModels[] = {"BrakkaMK2",     "BrakkaQuillMK1", "BrakkaQuillMK2",
                                                       "BrakkaStudio",  "SpindraDirixD2", "SpindraDirixS5",
                                                       "SpindraDirixS8"};
        const std::string_view name = this->catalogueEntry().className;
        return std::find(std::begin(kModels), std::end(kModels), name) != std::end(kModels);
    }

    StoredDataTarget makeTarget() {
        StoredDataTarget target{*m_port, {}, {}, this->getLEDsV1(), nullptr, std::nullopt, {}, {}, {}};
        if constexpr (requires { this->reportInput(); }) {
            target.withInput = [this](const std::function<void(InputState&)>& f) {
                if (auto* input = this->reportInput())
                    input->withInput([&](InputState& state) { f(state); });
            };
        } else if constexpr (requires { this->eventInput(); }) {
            target.withInput = [this](const std::function<void(InputState&)>& f) {
                if (auto* input = this->eventInput())
                    input->withInput([&](InputState& state) { f(state); });
            };
        }
        if constexpr (requires { this->padControl(); }) {
            target.pads = &this->padControl();
        }
        if constexpr (requires { this->underInputLock([] {}); }) {
            target.underInputLock = [this](const std::function<void()>& f) { this->underInputLock(f); };
        }
        target.unit = [this]() -> std::optional<uint8_t> {
            uint8_t unit = 255;
            return this->getUnitNumber(unit) ? std::optional<uint8_t>(unit) : std::nullopt;
        };
        target.restoreUnit = [this](uint8_t unit) { this->restoreUnitNumber(unit); };
        target.screens = this->getLCDDisplay();
        uint32_t version = 0;
        if (this->getFirmwareVersion(version))
            target.firmware = version;
        this->getSerialString(target.serial);
        return target;
    }

    std::unique_ptr<ModelUserData> m_userData;
    std::unique_ptr<ModelDeviceValues> m_deviceValues;
    int m_unitGivenToMapping = -1; // the arrival thread's
    std::shared_ptr<Outputs::OutputPort> m_port;
};

} // namespace OV::QHL2::SERVER
