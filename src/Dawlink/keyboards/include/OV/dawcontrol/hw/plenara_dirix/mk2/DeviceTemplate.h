#pragma once

// The V-OZ2's in-device MIDI template: what the keyboard runs in MIDI mode, as the controller keeps it and sends it
// whole. Its parts are the settings records of MK2Settings.h in the keyboard's byte layout; its last block, the 16
// eight-byte device key zones, carries the keybed velocity curve in the low nibble of each zone's fourth byte.

#include "OV/Dawlink/Settings/MK2Settings.h"
#include "OV/Dawlink/Settings/MK2SettingsBytes.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::QHL2::SERVER {
class PlenaraDirixMK2;
}

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

inline constexpr std::size_t kDeviceKeyZoneCount = cmm::Template::kDeviceKeyZoneCount;
using DeviceKeyZones = std::array<cmm::DeviceKeyZone, kDeviceKeyZoneCount>;

// The byte of a device key zone that holds its velocity curve (low nibble) and on/off state (high nibble).
inline constexpr std::size_t kKeyZoneCurveByte = 3;
inline constexpr uint8_t kKeyZoneCurveBits = 0x0F;

struct DeviceTemplate {
    cmm::TemplateName name{};
    std::array<cmm::Page, cmm::Template::kDevicePageCount> pages{};
    // The two assignments in the pedal layout that precede the touch strip in the keyboard's mapping.
    cmm::Pedal pitchBend;
    cmm::Pedal modulation;
    cmm::TouchStrip touchStrip;
    cmm::Pedal pedalA;
    cmm::Pedal pedalB;
    cmm::Button fsTipA;
    cmm::Button fsRingA;
    cmm::Button fsTipB;
    cmm::Button fsRingB;
    cmm::PedalConfig pedalConfigA;
    cmm::PedalConfig pedalConfigB;
    DeviceKeyZones keyZones{};
    uint8_t currentPage = 0;
    uint8_t pageCount = 0;
};

// The built-in mapping, used until a template is applied: "Default template", four pages of default buttons and
// knobs (control changes counting up over the 32 controls in page order, buttons from 112, knobs from 14, named "CC "
// and the number), the default pedal-layout assignments, touch strip, pedals and foot-switch contacts, jack A a foot
// switch and jack B a continuous pedal, and one default key zone.
DeviceTemplate defaultDeviceTemplate();

// The template into the keyboard's mapping with the velocity curve: its name, its first four pages (the mapping
// holds no more; the page count becomes the number copied) and its first sixteen key zones converted with the curve
// (the other zone words zero); the current page 0. A copied page takes the eight buttons and knobs with their names;
// a button of message type 1 gets the off value 0 and every button's flags bits 4-5 set and bit 6 cleared; a knob
// keeps its range only in mode 0 or with message type 4 (else 0..127), and message type 4 clears its mode; the eight
// slot bytes become 31, the page word 0 and the page number its position.
void applyTemplate(DeviceTemplate& deviceTemplate, const cmm::Template& source, int32_t curve);
// The current values of the mapping's controls back to 0.
void resetCurrentValues(DeviceTemplate& deviceTemplate);
// The stored pedals, foot-switch contacts, pedal configurations and touch strip into the keyboard's mapping.
void applyStoredPedals(DeviceTemplate& deviceTemplate, const cmm::Settings& settings);

// Writes the curve into the low nibble of the fourth byte of every zone, keeping the high nibbles.
void writeVelocityCurve(DeviceKeyZones& zones, int32_t curve);

// The key-zone report's payload: the 16 words in order.
std::array<uint8_t, kDeviceKeyZoneCount * 8> keyZoneBytes(const DeviceKeyZones& zones);

// A jack's pedal mode for the keyboard's 'PdAM'/'PdBM' value: 3 a foot switch, 1 a continuous pedal with tip and
// ring swapped, 2 a continuous pedal.
uint32_t pedalMode(const cmm::PedalConfig& config);

// The pedal report's payload (0xA3): the two pedals and the four foot-switch contacts.
std::array<uint8_t, cmm::PedalBlockLayout::kSize> pedalBlock(const DeviceTemplate& deviceTemplate);
// The touch-strip report's payload (0xA2): the two pedal-layout assignments and the touch strip.
std::array<uint8_t, 44> touchStripBlock(const DeviceTemplate& deviceTemplate);

// Sends the whole template to the keyboard: the knob-page report (0xA1) of each page up to the page count (a page
// position of 4 or more sends page 0), the pedal-layout assignments with the touch strip (0xA2), the pedal block
// (0xA3), the key zones (0xA4) and the current page with the page count (0xAF); then each jack's mode and invert
// flag as the values 'PdAM', 'PdAI', 'PdBM' and 'PdBI'.
void sendDeviceTemplate(QHL2::SERVER::PlenaraDirixMK2& keyboard, const DeviceTemplate& deviceTemplate);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
