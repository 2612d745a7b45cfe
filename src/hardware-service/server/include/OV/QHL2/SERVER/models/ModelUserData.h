#pragma once

// The data a controller model keeps in its device: the user block with the values it carries, the blocks beside it
// (the groove boxes' factory block, the first S2's factory jog tops, the touch thresholds), the LED levels the device
// keeps for itself and the unit number. The model reads them once per arrival and writes the user block back when a
// value changed. What the values reach of the model (calibrators, LED levels, pad control) comes in a
// StoredDataTarget at each call; the caller holds the controller's user-data mutex around every call.

#include "OV/QHL2/SERVER/outputs/DeviceSettingsRecords.h"
#include "OV/QHL2/SERVER/outputs/OutputPort.h"
#include "OV/QHL2/SERVER/userdata/DeviceDataBlocks.h"
#include "OV/QHL2/SERVER/userdata/UserBlock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
class LEDsV1;
} // namespace OV::QHL2::Interfaces

namespace OV::QHL2::SERVER {

class InputState;
class PadControlImplementation;

struct StoredDataTarget {
    Outputs::OutputPort& port;
    // Runs f with the model's input state under the input mutex (calibrators, pad control, deck switches); does
    // nothing on a model without one.
    std::function<void(const std::function<void(InputState&)>&)> withInput;
    // Runs f under the input mutex (the pad control's settings), also on a model without an input state.
    std::function<void(const std::function<void()>&)> underInputLock;
    Interfaces::LEDsV1* leds = nullptr;
    PadControlImplementation* pads = nullptr; // the groove boxes' pad control
    std::optional<uint32_t> firmware;         // the open device's firmware version
    std::string serial;                       // the open unit's serial number
    // The model's unit number (nothing without one), and where a number read from the device goes.
    std::function<std::optional<uint8_t>()> unit;
    std::function<void(uint8_t)> restoreUnit;
    // The model's screens: their backlight and contrasts, and the colour screens' calibration, kept in the block.
    Interfaces::LCDDisplay* screens = nullptr;
};

class ModelUserData {
public:
    // The stored data of a model class; null for a model that keeps nothing in its device.
    static std::unique_ptr<ModelUserData> forModel(std::string_view className);

    // The arrival's read: the threshold block, the user block and the factory blocks, applied to the target.
    void read(StoredDataTarget& target);
    // The user block built from the kept copy and the live values; the changed parts written.
    void write(StoredDataTarget& target);
    // The kept touch-threshold block sent back whole (models with one, above their firmware limit).
    bool writeThresholds(StoredDataTarget& target);
    // The input-state reset at every arrival: nothing is known of the device until it is read again.
    void forget();

    // The device's own LED levels (report 0xF3) from the LED store's levels; the two bytes are kept for the user
    // block. False on a model without them or a failed write.
    bool sendLEDLevels(StoredDataTarget& target);
    bool hasLEDLevels() const { return m_ledLevelForm.has_value(); }

    // Whether the user block holds a unit number (the model keeps the number itself).
    bool hasUnitNumber() const { return m_unitHighest.has_value(); }

    // The 'ETSn' value of the Studio (0-7, 0xFF unset) and the groove boxes' screen backlight (0-100) as last read
    // (a model with screens keeps it in them).
    uint8_t etsn() const { return m_etsn.load(); }
    void setEtsn(uint8_t value) { m_etsn.store(value); }
    uint8_t backlight() const { return m_backlight.load(); }
    void setBacklight(uint8_t value) { m_backlight.store(value); }
    // The groove boxes' pad compensation flag and factory state word as last read.
    bool padCompensation() const { return m_padCompensation.load(); }
    uint8_t factoryStateWord() const { return m_factoryStateWord.load(); }

    // The touch-sensitivity levels (0-2) kept in the threshold block, by value id: nothing for an id the model
    // does not have. A level above 2 or equal to the one kept changes nothing; a new one is written into every
    // byte of its group, and set answers whether the block changed (the caller then sends it).
    std::optional<uint32_t> sensitivityLevel(uint32_t valueId) const;
    std::optional<bool> setSensitivityLevel(uint32_t valueId, uint32_t level);

    // The touch-threshold block (null on a model without one).
    UserData::ThresholdBlock* thresholds() { return m_thresholds.get(); }
    const UserData::UserBlockLayout& layout() const { return m_store.layout(); }
    std::vector<uint8_t> copy() const { return m_store.copy(); }

private:
    struct ThresholdSetup {
        size_t size;
        size_t guard;
        uint32_t firmwareAbove; // read and written only above this firmware version (0: always)
    };
    struct SensitivityGroup {
        uint32_t valueId;
        std::vector<uint8_t> bytes; // the first is the one read back
    };
    explicit ModelUserData(const UserData::UserBlockLayout& layout);
    const SensitivityGroup* findSensitivityGroup(uint32_t valueId) const;

    bool thresholdsAllowed(const StoredDataTarget& target) const;
    void apply(StoredDataTarget& target, const UserData::UserDataValues& values);
    UserData::UserDataValues liveValues(StoredDataTarget& target) const;
    void readGrooveFactory(StoredDataTarget& target);
    void readDisplayCalibration(StoredDataTarget& target) const;
    void screenValues(StoredDataTarget& target, UserData::UserDataValues& values) const;
    void resetLEDLevelBytes();

    UserData::UserBlockStore m_store;
    const std::string m_category;
    std::optional<ThresholdSetup> m_thresholdSetup;
    std::unique_ptr<UserData::ThresholdBlock> m_thresholds;
    std::vector<SensitivityGroup> m_sensitivityGroups;
    uint32_t m_readNothingUpTo = 0;  // the first S5: at or below this firmware nothing is read on arrival
    bool m_readsNothingGate = false; // whether the line above applies
    std::optional<Outputs::LEDLevelForm> m_ledLevelForm;
    std::optional<uint8_t> m_unitHighest;
    bool m_grooveFactory = false;
    bool m_factoryFailureAsNote = false;

    // The models that send their LED levels start every arrival with the lit and dimmed bytes 127 and 0.
    static constexpr int kStartLEDOnByte = 127;
    static constexpr int kStartLEDOffByte = 0;

    std::atomic<int> m_ledOnByte{-1}, m_ledOffByte{-1}; // the device's level bytes, -1 on a model without them
    std::atomic<uint8_t> m_etsn{0xFF};
    std::atomic<uint8_t> m_backlight{0};
    std::atomic<bool> m_padCompensation{false};
    std::atomic<uint8_t> m_factoryStateWord{0};
};

} // namespace OV::QHL2::SERVER
