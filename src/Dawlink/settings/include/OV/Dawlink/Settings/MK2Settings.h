#pragma once

// The MIDI-mode settings of the V-OZ2 keyboard: templates of knob, button and key-zone assignments, the two pedal
// jacks, the touch strip, the keys' velocity curve and the active template. Plain values, copied and compared member
// by member; default construction gives zero fields, empty lists and zero-filled names (the Settings record excepted:
// velocity curve 3 and the default touch strip). The keyboard's byte layout of the records is MK2SettingsBytes.h.

#include <boost/optional.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

// Bits 0-1 of the flags of a knob (its mode) and of a button (its behaviour): the bits the settings file holds.
inline constexpr uint8_t kModeBits = 0x03;

// The message type of a control change, the type of every default assignment.
inline constexpr uint8_t kControlChangeType = 3;

struct Knob {
    uint8_t messageType = 0;
    uint8_t number = 0; // controller or note number
    uint8_t channel = 0;
    uint8_t flags = 0; // bits 0-1 the mode
    int16_t minimum = 0;
    int16_t maximum = 0;
    int16_t currentValue = 0; // not in the file
    int16_t increment = 0;
    bool operator==(const Knob&) const = default;
};

// A button, and each contact of a foot switch.
struct Button {
    uint8_t messageType = 0;
    uint8_t number = 0;
    uint8_t channel = 0;
    uint8_t flags = 0; // bits 0-1 the behaviour; bits 2-7 belong to the keyboard's mapping
    int16_t offValue = 0;
    int16_t onValue = 0;
    int16_t currentValue = 0; // not in the file
    int16_t increment = 0;
    bool operator==(const Button&) const = default;
};

// The continuous pedal of a jack.
struct Pedal {
    uint8_t messageType = 0;
    uint8_t number = 0;
    uint8_t channel = 0;
    uint8_t flags = 0; // not in the file
    int16_t minimum = 0;
    int16_t maximum = 0;
    int16_t currentValue = 0; // not in the file
    bool operator==(const Pedal&) const = default;
};

struct PedalConfig {
    bool continuousMode = false; // the jack's Pedal applies; when false, its tip and ring Button records
    bool invert = false;
    bool swapTipAndRing = false;
    bool operator==(const PedalConfig&) const = default;
};

struct TouchStrip {
    uint8_t messageType = 0;
    uint8_t number = 0;
    uint8_t channel = 0;
    uint8_t flags = 0; // not in the file
    int16_t minimum = 0;
    int16_t maximum = 0;
    int16_t currentValue = 0; // not in the file
    uint8_t physicsModel = 0;
    uint8_t parameter = 0;
    uint16_t centreValue = 0;
    // Not in the file; zero.
    uint16_t trailingWord = 0;
    uint8_t trailingByte = 0;
    bool operator==(const TouchStrip&) const = default;
};

struct KeyZone {
    uint8_t upperKey = 0; // the zone's highest key as a note number
    int8_t transpose = 0;
    uint8_t channel = 0;
    bool off = false;
    uint8_t colour = 0; // colour index 1..16; any other value is shown as 11
    bool operator==(const KeyZone&) const = default;
};

// A zero-terminated text of at most 30 bytes.
using SlotName = std::array<char, 31>;
// A zero-terminated text of at most 255 bytes.
using TemplateName = std::array<char, 256>;

struct Page {
    static constexpr std::size_t kSlotCount = 8;
    std::array<Button, kSlotCount> buttons{};
    std::array<Knob, kSlotCount> knobs{};
    // The keyboard's mapping fills these three when it takes the page; not in the file.
    std::array<uint8_t, kSlotCount> slotBytes{};
    int16_t pageWord = 0;
    uint8_t pageNumber = 0;
    std::array<SlotName, kSlotCount> knobNames{};
    std::array<SlotName, kSlotCount> buttonNames{};
    bool operator==(const Page&) const = default;
};

struct Template {
    // The pages the keyboard's mapping holds; a template may keep more, which stay in the file.
    static constexpr std::size_t kDevicePageCount = 4;
    // The key zones the keyboard's mapping takes.
    static constexpr std::size_t kDeviceKeyZoneCount = 16;
    TemplateName name{};
    std::vector<Page> pages;
    std::vector<KeyZone> keyZones;
    bool operator==(const Template&) const = default;
};

// The eight bytes of one key zone in the keyboard's mapping (toDeviceKeyZone).
using DeviceKeyZone = std::array<uint8_t, 8>;

// The colour byte of the keyboard's key zones and button LEDs: a brightness level 0..3 plus 4 times a hue 0..63.
constexpr uint8_t colourByte(uint8_t hue, uint8_t level) {
    return uint8_t((hue & 0x3F) * 4 + (level & 0x03));
}

// The default assignments of the keyboard's built-in mapping, each a control change on channel 0.
constexpr Knob defaultKnob() {
    return {kControlChangeType, 14, 0, 0x00, 0, 127, 0, 1};
}
constexpr Button defaultButton() {
    return {kControlChangeType, 112, 0, 0x3C, 0, 127, 0, 1};
}
constexpr Button defaultFootSwitchTip() {
    return {kControlChangeType, 64, 0, 0x3E, 0, 127, 0, 1};
}
constexpr Button defaultFootSwitchRing() {
    return {kControlChangeType, 65, 0, 0x3E, 0, 127, 0, 1};
}
constexpr Pedal defaultPedal() {
    return {kControlChangeType, 11, 0, 0, 0, 127, 0};
}
constexpr TouchStrip defaultTouchStrip() {
    return {.messageType = kControlChangeType, .number = 11, .maximum = 127, .parameter = 4};
}
// Two more assignments in the pedal layout for the built-in mapping: controller 1 over 0..127, and the message type
// 6 over 0..16383 resting at 8192.
constexpr Pedal defaultModulationAssignment() {
    return {kControlChangeType, 1, 0, 0, 0, 127, 0};
}
constexpr Pedal defaultPitchBendAssignment() {
    return {6, 0, 0, 0, 0, 16383, 8192};
}
// Upper key 127, transpose 0, channel 0, on with velocity curve 3, hue 11 at levels 0 and 2.
constexpr DeviceKeyZone defaultDeviceKeyZone() {
    return {127, 0, 0, 0x33, colourByte(11, 0), colourByte(11, 2), 0, 0};
}

// The zone as the keyboard's mapping takes it: the zone's upper key, transpose and channel; 0x80 (off) or 0x30 (on)
// with the low four bits of the curve; the colour's byte at levels 0 and 2, hue 11 for a colour outside 1..16.
DeviceKeyZone toDeviceKeyZone(const KeyZone& zone, uint64_t velocityCurve);
// A zone read back from its word: off from bit 7 of byte 3, the colour from the hue of byte 5.
KeyZone keyZoneFromDevice(const DeviceKeyZone& word);
// The key zone a template without zones receives: upper key 127, transpose 0, channel 0, on, colour 11.
KeyZone defaultKeyZone();

struct Settings {
    // Unset in every record the agent builds; when set, the settings file is written in that version.
    boost::optional<uint32_t> version;
    uint64_t activeTemplateIndex = 0; // position in templates, not checked against their number
    uint64_t velocityCurve = 3;
    std::vector<Template> templates;
    Pedal pedalA;
    Pedal pedalB;
    Button fsTipA;
    Button fsRingA;
    Button fsTipB;
    Button fsRingB;
    PedalConfig pedalConfigA;
    PedalConfig pedalConfigB;
    TouchStrip touchStrip = defaultTouchStrip();
    bool operator==(const Settings&) const = default;
};

// A name's text: its bytes up to the first zero byte.
template <std::size_t N> std::string_view nameText(const std::array<char, N>& name) {
    std::size_t length = 0;
    while (length < N && name[length] != '\0')
        ++length;
    return {name.data(), length};
}

// Stores the text's first N - 1 bytes (less when that would cut a UTF-8 sequence, so that the text stays readable)
// and zero-fills the rest.
void storeName(std::string_view text, char* name, std::size_t size);
template <std::size_t N> void setName(std::array<char, N>& name, std::string_view text) {
    storeName(text, name.data(), N);
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
