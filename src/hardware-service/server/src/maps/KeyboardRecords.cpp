/*
 * Packs assignments and key zones into fixed-size byte records, with each encoder filling a span
 * its caller provides. Button, knob, touchstrip and pedal records take their leading byte from
 * messageTypeCode, so a disabled assignment still yields a record, with type 0. Their numeric
 * values then go through putWord as 16-bit words. Nothing is kept between calls, so records can be
 * encoded in any order.
 */
#include "maps/KeyboardRecords.h"

#include <algorithm>

namespace OV::QHL2::SERVER::KeyboardMK1 {

namespace {

// Stores the low 16 bits, low byte first: 300 becomes 2C 01 and -2 becomes FE FF. Higher bits are
// dropped.
void putWord(std::span<uint8_t> record, size_t at, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    record[at] = static_cast<uint8_t>(bits & 0xFFu);
    record[at + 1] = static_cast<uint8_t>((bits >> 8) & 0xFFu);
}

// Type code, number and channel: the three bytes every assignment record starts with.
void putMessage(const Assignment& a, std::span<uint8_t> record) {
    record[0] = messageTypeCode(a);
    record[1] = a.midiNumber;
    record[2] = a.midiChannel;
}

} // namespace

uint8_t messageTypeCode(const Assignment& assignment) {
    // Disabled takes precedence over the message type and shares code 0 with types the switch does
    // not list.
    if (!assignment.enabled)
        return 0;
    switch (assignment.messageType) {
    case MsgNote:
        return 1;
    case MsgPolyPressure:
        return 2;
    case MsgControlChange:
        return 3;
    case MsgProgramChange:
        return 4;
    case MsgChannelPressure:
        return 5;
    case MsgPitchBend:
        return 6;
    case MsgSongPosition:
        return 7;
    case MsgStart:
        return 8;
    case MsgContinue:
        return 9;
    case MsgStop:
        return 10;
    case MsgMcuButton:
        return 11;
    case MsgMcuVPot:
        return 12;
    case MsgMcuChannel:
    case MsgMcuMaster:
        return 13;
    default:
        return 0;
    }
}

void encodeButtonRecord(const Assignment& a, std::span<uint8_t, ButtonRecord::kSize> record) {
    putMessage(a, record);
    const uint8_t behaviour = static_cast<uint8_t>(a.button.behavior & 0x3);
    const uint8_t reaction = a.button.reaction != 0 ? 0x4 : 0;
    const uint8_t wrap = a.wrap ? 0x8 : 0;
    // The LED source sits above the four low flag bits. Behaviour 1 with a reaction, wrap and an
    // LED lit while down gives 1 | 4 | 8 | 0x30 = 0x3D.
    const uint8_t ledSource = static_cast<uint8_t>((a.isLedOnIfDown() ? 3 : 4) << 4);
    record[ButtonRecord::kFlags] = static_cast<uint8_t>(behaviour | reaction | wrap | ledSource);
    // These two types ignore the assignment's own minimum; MsgMcuButton also has its maximum fixed
    // at 127.
    const bool zeroMinimum = a.messageType == MsgNote || a.messageType == MsgMcuButton;
    putWord(record, ButtonRecord::kMinimum, zeroMinimum ? 0 : a.minValue);
    putWord(record, ButtonRecord::kMaximum, a.messageType == MsgMcuButton ? 127 : a.maxValue);
    putWord(record, ButtonRecord::kDefault, a.defaultValue);
    putWord(record, ButtonRecord::kIncrement, a.increment);
}

void encodeKnobRecord(const Assignment& a, std::span<uint8_t, KnobRecord::kSize> record) {
    putMessage(a, record);
    const uint8_t mode = static_cast<uint8_t>(a.controllerMode & 0x3);
    // Pitch bend is marked bipolar whatever the knob setting says.
    const uint8_t bipolar = a.knob.bipolar != 0 || a.messageType == MsgPitchBend ? 0x4 : 0;
    record[KnobRecord::kFlags] = static_cast<uint8_t>(mode | bipolar);
    putWord(record, KnobRecord::kMinimum, a.minValue);
    putWord(record, KnobRecord::kMaximum, a.maxValue);
    putWord(record, KnobRecord::kDefault, a.defaultValue);
    putWord(record, KnobRecord::kIncrement, a.increment);
}

void encodeTouchstripRecord(const Assignment& a, std::span<uint8_t, TouchstripRecord::kSize> record) {
    putMessage(a, record);
    putWord(record, TouchstripRecord::kMinimum, a.minValue);
    putWord(record, TouchstripRecord::kMaximum, a.maxValue);
    putWord(record, TouchstripRecord::kDefault, a.defaultValue);
    // Clears the parameter area up to, but not including, kRelative, so bytes there that no later
    // write covers do not carry over the buffer's old content.
    std::fill(record.begin() + TouchstripRecord::kFirstParameter, record.begin() + TouchstripRecord::kRelative, 0);

    const TouchstripProperties& strip = a.touchstrip;
    uint8_t behaviour = 0;
    // The configured LED mode holds for modes 0 to 2; mode 3 and unlisted modes replace it below.
    uint8_t ledMode = static_cast<uint8_t>(strip.ledMode);
    uint8_t first = 0;
    uint8_t second = 0;
    uint16_t flags = 0;
    switch (strip.mode) {
    case 0:
        flags = strip.display == 1 ? TouchstripRecord::kShowValue : 0;
        break;
    case 1:
        behaviour = 1;
        first = static_cast<uint8_t>(strip.springStrength);
        flags = TouchstripRecord::kShowValue;
        break;
    case 2:
        // Walls only choose between behaviours 2 and 3; gravity and friction are sent either way.
        behaviour = strip.walls != 0 ? 2 : 3;
        first = static_cast<uint8_t>(strip.gravity);
        second = static_cast<uint8_t>(strip.friction);
        break;
    case 3:
        behaviour = 4;
        ledMode = 2;
        first = static_cast<uint8_t>(strip.stripSteps);
        break;
    // An unlisted mode falls back to behaviour 0 with zero parameters and flags.
    default:
        ledMode = 1;
        break;
    }
    record[TouchstripRecord::kBehaviour] = behaviour;
    record[TouchstripRecord::kLedMode] = ledMode;
    record[TouchstripRecord::kFirstParameter] = first;
    record[TouchstripRecord::kSecondParameter] = second;
    putWord(record, TouchstripRecord::kFlags, flags);
    record[TouchstripRecord::kRelative] = strip.relative;
}

void encodePedalRecord(const Assignment& a, std::span<uint8_t, PedalRecord::kSize> record) {
    putMessage(a, record);
    putWord(record, PedalRecord::kMinimum, a.minValue);
    putWord(record, PedalRecord::kMaximum, a.maxValue);
    putWord(record, PedalRecord::kDefault, a.defaultValue);
}

void encodeKeyZoneRecord(const Plenara::DirixMK1::KeyZone& zone, uint8_t upperKey,
                         std::span<uint8_t, KeyZoneRecord::kSize> record) {
    record[KeyZoneRecord::kUpperKey] = upperKey;
    // A negative transpose is stored as two's complement, so -12 becomes 0xF4.
    record[KeyZoneRecord::kTranspose] = static_cast<uint8_t>(zone.transpose());
    record[KeyZoneRecord::kChannel] = zone.midiChannel();
    record[KeyZoneRecord::kFlags] = static_cast<uint8_t>((zone.velocityCurve() & 0x0F) | KeyZoneRecord::kAlwaysSet |
                                                         (zone.off() ? KeyZoneRecord::kOff : 0));
    const uint8_t c = zone.colorIndex();
    // Colour index 16 and those above 18 keep this 34/34 pair.
    uint8_t first = 34;
    uint8_t second = 34;
    if (c <= 15) {
        // Indexes 0 to 15 map to adjacent values, the odd one first: index 5 gives 11 and 10.
        first = static_cast<uint8_t>(2 * c + 1);
        second = static_cast<uint8_t>(2 * c);
    } else if (c == 17) {
        first = 33;
        second = 34;
    } else if (c == 18) {
        first = 32;
        second = 33;
    }
    record[KeyZoneRecord::kFirstColour] = first;
    record[KeyZoneRecord::kSecondColour] = second;
}

void encodeOffKeyZoneRecord(std::span<uint8_t, KeyZoneRecord::kSize> record) {
    // 127 is the highest MIDI note, so no key lies above this zone. Bytes other than these two
    // keep what the caller's buffer held.
    record[KeyZoneRecord::kUpperKey] = 127;
    record[KeyZoneRecord::kFlags] = KeyZoneRecord::kOff;
}

} // namespace OV::QHL2::SERVER::KeyboardMK1
