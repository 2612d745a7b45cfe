#pragma once

// The fixed-size byte records in which the first keyboard generation receives the assignments of its template:
// button, knob, touch-strip, pedal and key-zone records. Multi-byte fields are little-endian; every encoder writes
// into a record the caller has zero-filled and leaves the bytes its layout does not name alone.

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/PlenaraDirix.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::QHL2::SERVER::KeyboardMK1 {

// The field offsets of each record, named once.
struct ButtonRecord {
    static constexpr size_t kSize = 12;
    static constexpr size_t kType = 0;
    static constexpr size_t kNumber = 1;
    static constexpr size_t kChannel = 2;
    static constexpr size_t kFlags = 3; // bits 0-1 behaviour, 2 reaction, 3 wrap, 4-6 LED source
    static constexpr size_t kMinimum = 4;
    static constexpr size_t kMaximum = 6;
    static constexpr size_t kDefault = 8;
    static constexpr size_t kIncrement = 10;
};

struct KnobRecord {
    static constexpr size_t kSize = 12;
    static constexpr size_t kType = 0;
    static constexpr size_t kNumber = 1;
    static constexpr size_t kChannel = 2;
    static constexpr size_t kFlags = 3; // bits 0-1 controller mode, 2 bipolar
    static constexpr size_t kMinimum = 4;
    static constexpr size_t kMaximum = 6;
    static constexpr size_t kDefault = 8;
    static constexpr size_t kIncrement = 10;
};

struct TouchstripRecord {
    static constexpr size_t kSize = 20;
    static constexpr size_t kType = 0;
    static constexpr size_t kNumber = 1;
    static constexpr size_t kChannel = 2;
    static constexpr size_t kMinimum = 4;
    static constexpr size_t kMaximum = 6;
    static constexpr size_t kDefault = 8;
    static constexpr size_t kBehaviour = 10;
    static constexpr size_t kLedMode = 11;
    static constexpr size_t kFirstParameter = 12;
    static constexpr size_t kSecondParameter = 13;
    static constexpr size_t kFlags = 14;
    static constexpr size_t kReserved = 16;
    static constexpr size_t kRelative = 18;
    static constexpr uint16_t kShowValue = 0x200;
};

struct PedalRecord {
    static constexpr size_t kSize = 12; // ten bytes of fields, two zero
    static constexpr size_t kType = 0;
    static constexpr size_t kNumber = 1;
    static constexpr size_t kChannel = 2;
    static constexpr size_t kMinimum = 4;
    static constexpr size_t kMaximum = 6;
    static constexpr size_t kDefault = 8;
};

struct KeyZoneRecord {
    static constexpr size_t kSize = 8;
    static constexpr size_t kUpperKey = 0;
    static constexpr size_t kTranspose = 1;
    static constexpr size_t kChannel = 2;
    static constexpr size_t kFlags = 3; // bits 0-3 velocity curve, 4-5 set, 7 zone off
    static constexpr size_t kFirstColour = 4;
    static constexpr size_t kSecondColour = 5;
    static constexpr uint8_t kAlwaysSet = 0x30;
    static constexpr uint8_t kOff = 0x80;
};

// The record code of the assignment's message type; 0 for a disabled assignment or a type the keyboard lacks.
uint8_t messageTypeCode(const Assignment& assignment);

void encodeButtonRecord(const Assignment& assignment, std::span<uint8_t, ButtonRecord::kSize> record);
void encodeKnobRecord(const Assignment& assignment, std::span<uint8_t, KnobRecord::kSize> record);
void encodeTouchstripRecord(const Assignment& assignment, std::span<uint8_t, TouchstripRecord::kSize> record);
void encodePedalRecord(const Assignment& assignment, std::span<uint8_t, PedalRecord::kSize> record);
// upperKey replaces the zone's own upper key (the last zone sent always ends at 127).
void encodeKeyZoneRecord(const Plenara::DirixMK1::KeyZone& zone, uint8_t upperKey,
                         std::span<uint8_t, KeyZoneRecord::kSize> record);
// A zone that is off: upper key 127 and the off bit.
void encodeOffKeyZoneRecord(std::span<uint8_t, KeyZoneRecord::kSize> record);

} // namespace OV::QHL2::SERVER::KeyboardMK1
