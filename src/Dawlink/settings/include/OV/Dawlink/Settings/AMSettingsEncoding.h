#pragma once

// The A/M settings records in the keyboard's own byte layout, the blocks that the template SysEx is built from: six
// bytes per knob and eighteen for the pedal. Most encodings begin with the kind code, the position of the
// alternative in its variant. Every byte is a SysEx data byte: stored values above 127 are sent as 127, and relative
// steps are limited to -63..63.

#include "OV/Dawlink/Settings/AMSettings.h"

#include <array>
#include <cstdint>

namespace OV::hw::plenara_dirix::mk1_am::cmm {

// A knob's six bytes; one constructed without a knob is the off encoding 2, 0, 0, 0, 0, 0.
struct KnobEncoding {
    std::array<uint8_t, 6> bytes{2, 0, 0, 0, 0, 0};
    bool operator==(const KnobEncoding&) const = default;
};
// One page of knob encodings, all off until the template's knobs are encoded into it.
using PageEncoding = std::array<KnobEncoding, Page::kKnobCount>;

// Byte 17 of the pedal encoding, the pedal mode.
enum class PedalMode : uint8_t { ContinuousOnTip = 1, ContinuousOnRing = 2, Switch = 3 };
inline constexpr std::size_t kPedalModeByte = 17;

KnobEncoding encodeKnob(const Knob::Kind& kind);
std::array<uint8_t, 3> encodeKnobMode(const Knob::Mode& mode);
std::array<uint8_t, 18> encodePedal(const Globals::Pedal& pedal);
std::array<uint8_t, 5> encodeContinuousControl(const ContinuousPedal::ControlType& control);
std::array<uint8_t, 6> encodeContact(const SwitchPedal::Contact& contact);
std::array<uint8_t, 3> encodeSwitchMode(const SwitchPedal::Mode& mode);

} // namespace OV::hw::plenara_dirix::mk1_am::cmm
