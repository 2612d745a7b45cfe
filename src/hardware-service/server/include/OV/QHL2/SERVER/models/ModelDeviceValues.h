#pragma once

// The device values of a model that live in bytes its input state keeps: the switches and detectors that its input
// reports carry (read where the input decoders keep them, the one copy), the DJ mixers' switch bytes that a client
// may also set (sent to the device in its settings report 0xF4), the S5/S8/D2 application-mode flag and the markers
// of the jog tops' calibrations.

#include "OV/QHL2/SERVER/outputs/OutputPort.h"
#include "OV/QHL2/SERVER/settings/ControllerSettings.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace OV::QHL2::SERVER {

class InputState;

class ModelDeviceValues {
public:
    static constexpr uint8_t kSettingsReportId = 0xF4;
    static constexpr size_t kSettingsReportSize = 33; // id, command, value, zeros

    explicit ModelDeviceValues(std::string_view className);

    // Whether valueId is one of these values of the model.
    bool has(uint32_t valueId) const;
    // The value; false for one that cannot be read. input: the model's input state (under its mutex).
    bool get(uint32_t valueId, InputState& input, uint32_t& value) const;
    // A client's change. answer: false for a value that cannot be set, true for one that is ignored or taken. A
    // change that the device must know goes out as settings report 0xF4 through port; one that the device keeps in
    // its user block asks the caller to write it.
    struct SetResult {
        bool answer = false;
        bool storeUserData = false;
    };
    SetResult set(uint32_t valueId, uint32_t value, InputState& input, Outputs::OutputPort& port);

    // The values kept in the settings (footswitch modes): taken from what was read, given to what is saved.
    void applySettings(const Settings::SettingValues& values);
    void captureSettings(Settings::SettingValues& values) const;
    // A kept value by id (nothing for another id), and a client's change of one: a limited value above its limit,
    // and an unchanged one, are ignored. False for another id.
    std::optional<uint32_t> kept(uint32_t valueId) const;
    bool setKept(uint32_t valueId, uint32_t value);

    // The application-mode flag ('Spd@').
    bool applicationMode() const { return m_applicationMode.load(); }

private:
    enum class Kind : uint8_t {
        Bits,       // `width` bits from `shift` of switch slot `slot`; not settable
        Ignored,    // as Bits, a change is ignored (answers true)
        ButtonBit,  // a button state bit of the input; not settable
        ModeGroup,  // a bit of a 4-bit group (slot, shift 0 or 4) that a client sets; sent with `command`
        Report,     // written only: the low four bits sent with `command` when changed
        AlwaysSent, // bit `shift` of slot; sent also unchanged (then as command 0, value 0)
        AppMode,    // the application-mode flag
        DeckMode,   // bit `bit` of the deck-mode flags, set only while the device is open, kept in the user block
        Kept,       // a value the model keeps in its settings (`bit`: the largest value taken, 0 for any)
        JogMarker,  // the marker of jog-top calibrator `bit` (255 before any calibration); not settable
        Unreported, // a detector the model's reports do not carry: reads 0, a change is ignored
    };
    struct Entry {
        uint32_t valueId;
        Kind kind;
        uint8_t slot = 0;
        uint8_t shift = 0;
        uint8_t width = 1;
        uint8_t command = 0;
        uint32_t bit = 0; // ButtonBit: the button index; ModeGroup: the bit within the group
        Settings::SettingKind setting = Settings::SettingKind::Count; // Kept: where it is stored
        size_t keptIndex = 0;
    };
    const Entry* find(uint32_t valueId) const;
    static bool sendSetting(Outputs::OutputPort& port, uint8_t command, uint8_t value);

    std::vector<Entry> m_entries;
    std::atomic<bool> m_applicationMode{false};
    std::atomic<uint8_t> m_lastReportValue{0xFF}; // 'MICT': the byte last sent
    std::array<std::atomic<uint32_t>, 2> m_kept{};
};

} // namespace OV::QHL2::SERVER
