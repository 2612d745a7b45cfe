#pragma once

// The V-OZ2 settings records in the keyboard's byte layout: the payload of the clients' live-edit messages and of the
// configuration reports that carry the keyboard's mapping. 16-bit fields are little-endian, booleans one byte (0 or
// 1), no padding; the bytes a layout does not name are written zero and ignored when read.

#include "OV/Dawlink/Settings/MK2Settings.h"

#include <cstddef>
#include <span>

namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {

// The offsets of each record, named once.

// Knob, Button and Pedal: the four assignment bytes, then 16-bit words.
struct AssignmentLayout {
    static constexpr std::size_t kSize = 12;
    static constexpr std::size_t kMessageType = 0;
    static constexpr std::size_t kNumber = 1;
    static constexpr std::size_t kChannel = 2;
    static constexpr std::size_t kFlags = 3;
    static constexpr std::size_t kMinimum = 4; // a button's off value
    static constexpr std::size_t kMaximum = 6; // a button's on value
    static constexpr std::size_t kCurrentValue = 8;
    static constexpr std::size_t kIncrement = 10; // unused in a pedal
};

struct PedalConfigLayout {
    static constexpr std::size_t kSize = 3;
    static constexpr std::size_t kContinuousMode = 0;
    static constexpr std::size_t kInvert = 1;
    static constexpr std::size_t kSwapTipAndRing = 2;
};

struct KeyZoneLayout {
    static constexpr std::size_t kSize = 5;
    static constexpr std::size_t kUpperKey = 0;
    static constexpr std::size_t kTranspose = 1;
    static constexpr std::size_t kChannel = 2;
    static constexpr std::size_t kOff = 3;
    static constexpr std::size_t kColour = 4;
};

struct TouchStripLayout {
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kMessageType = 0;
    static constexpr std::size_t kNumber = 1;
    static constexpr std::size_t kChannel = 2;
    static constexpr std::size_t kFlags = 3;
    static constexpr std::size_t kMinimum = 4;
    static constexpr std::size_t kMaximum = 6;
    static constexpr std::size_t kCurrentValue = 8;
    static constexpr std::size_t kPhysicsModel = 10;
    static constexpr std::size_t kParameter = 12;
    static constexpr std::size_t kCentreValue = 14;
    static constexpr std::size_t kTrailingWord = 16;
    static constexpr std::size_t kTrailingByte = 18;
};

struct PageLayout {
    static constexpr std::size_t kSize = 699;
    static constexpr std::size_t kButtons = 0;
    static constexpr std::size_t kKnobs = kButtons + Page::kSlotCount * AssignmentLayout::kSize;
    static constexpr std::size_t kSlotBytes = kKnobs + Page::kSlotCount * AssignmentLayout::kSize;
    static constexpr std::size_t kPageWord = kSlotBytes + Page::kSlotCount;
    static constexpr std::size_t kPageNumber = kPageWord + 2;
    static constexpr std::size_t kKnobNames = kPageNumber + 1;
    static constexpr std::size_t kButtonNames = kKnobNames + Page::kSlotCount * sizeof(SlotName);
    static_assert(kButtonNames + Page::kSlotCount * sizeof(SlotName) == kSize);
};

// Pedal A, pedal B, then the foot-switch contacts A tip, A ring, B tip, B ring.
struct PedalBlockLayout {
    static constexpr std::size_t kSize = 72;
    static constexpr std::size_t kPedalA = 0;
    static constexpr std::size_t kPedalB = 12;
    static constexpr std::size_t kFsTipA = 24;
    static constexpr std::size_t kFsRingA = 36;
    static constexpr std::size_t kFsTipB = 48;
    static constexpr std::size_t kFsRingB = 60;
};

void encode(const Knob& knob, std::span<uint8_t, AssignmentLayout::kSize> bytes);
void encode(const Button& button, std::span<uint8_t, AssignmentLayout::kSize> bytes);
void encode(const Pedal& pedal, std::span<uint8_t, AssignmentLayout::kSize> bytes);
void encode(const PedalConfig& config, std::span<uint8_t, PedalConfigLayout::kSize> bytes);
void encode(const KeyZone& zone, std::span<uint8_t, KeyZoneLayout::kSize> bytes);
void encode(const TouchStrip& strip, std::span<uint8_t, TouchStripLayout::kSize> bytes);
void encode(const Page& page, std::span<uint8_t, PageLayout::kSize> bytes);
// The settings' two pedals and four foot-switch contacts.
void encodePedalBlock(const Settings& settings, std::span<uint8_t, PedalBlockLayout::kSize> bytes);

Knob decodeKnob(std::span<const uint8_t, AssignmentLayout::kSize> bytes);
Button decodeButton(std::span<const uint8_t, AssignmentLayout::kSize> bytes);
Pedal decodePedal(std::span<const uint8_t, AssignmentLayout::kSize> bytes);
// A byte other than 0 is true.
PedalConfig decodePedalConfig(std::span<const uint8_t, PedalConfigLayout::kSize> bytes);
KeyZone decodeKeyZone(std::span<const uint8_t, KeyZoneLayout::kSize> bytes);
TouchStrip decodeTouchStrip(std::span<const uint8_t, TouchStripLayout::kSize> bytes);
Page decodePage(std::span<const uint8_t, PageLayout::kSize> bytes);
// Replaces the settings' two pedals and four foot-switch contacts with the block's.
void decodePedalBlock(std::span<const uint8_t, PedalBlockLayout::kSize> bytes, Settings& settings);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
