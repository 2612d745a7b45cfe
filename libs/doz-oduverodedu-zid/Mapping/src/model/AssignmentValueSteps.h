#pragma once

// The steps by which an assignment takes a value, and the one word of the handler's own output that a template
// offers to every assignment listening to it. Inline, so that a template that offers one word to many listeners
// decodes the word once and takes each listener's steps without a call. Kept out of the public headers.

#include "OV/QHL2/Assignment.h"

#include <algorithm>
#include <cstdint>

namespace OV::QHL2::ValueSteps {

inline float normalised(const Assignment& a, int32_t value) {
    const int32_t low = a.lowValue();
    const int32_t high = a.highValue();
    if (low == high)
        return 0.5f;
    const float x = static_cast<float>(int64_t(value) - low) / static_cast<float>(int64_t(high) - low);
    return std::clamp(x, 0.0f, 1.0f);
}

inline bool countsAsOn(const Assignment& a, int32_t value) {
    if (a.messageType == MsgNote)
        return value > 0;
    if (a.maxValue > a.minValue)
        return value >= int64_t(a.minValue) + (int64_t(a.maxValue) - a.minValue) / 2;
    if (a.maxValue < a.minValue)
        return value <= int64_t(a.maxValue) + (int64_t(a.minValue) - a.maxValue) / 2;
    return false;
}

// Assignment::setValue.
inline bool changeValue(Assignment& a, int32_t value, bool force) {
    using Behavior = IButtonAssignment::eButtonBehavior;
    if (!force && value == a.lastValue)
        return false;
    a.lastValue = value;
    const bool increment = a.behavior() == Behavior::BehaviorIncrement;
    switch (a.kind) {
    case KindWheel:
        a.wheel.tickDelta = 0;
        a.normalizedValue = normalised(a, value);
        return true;
    case KindKnob:
    case KindPedal:
    case KindLed:
    case KindTouchstrip:
        a.normalizedValue = normalised(a, value);
        return true;
    case KindPadPressure:
        if (!force)
            return false;
        a.normalizedValue = normalised(a, value);
        return true;
    case KindButton:
    case KindFootswitch:
    case KindPadTrigger:
        if (increment) {
            a.normalizedValue = normalised(a, value);
            return true;
        }
        if (a.behavior() == Behavior::BehaviorTrigger && !force)
            return true; // a trigger is not switched by incoming values
        a.normalizedValue = countsAsOn(a, value) ? 1.0f : 0.0f;
        return true;
    default:
        return false;
    }
}

// Whether the assignment's LED shows something else than the words the handler sends for it.
inline bool ignoresOwnOutput(const Assignment& a) {
    if (a.kind == KindLed && a.led.displayType == 0 &&
        (a.led.colorMode == ILEDProperties::ColorFromChildren || a.led.colorMode == ILEDProperties::ColorFromHostValue))
        return true;
    return a.kind == KindKnob && (a.controlFlags & (FlagLedRing | FlagKnobLed)) && !a.isLedOnIfDown();
}

// One word of the own output, decoded once for all of its listeners.
struct OwnWord {
    explicit OwnWord(uint32_t word)
        : status(static_cast<int32_t>(word & 0xFFu)), data1(static_cast<int32_t>((word >> 8) & 0x7Fu)),
          data2(static_cast<int32_t>((word >> 16) & 0x7Fu)), key(status & 0xF0), channel(status & 0x0F),
          channelWord(status >= 0x80 && status < 0xF0), channelValue(key == 0x80  ? 0
                                                                     : key < 0xC0 ? data2
                                                                     : key < 0xE0 ? data1
                                                                                  : data2 * 128 + data1) {}

    int32_t status;
    int32_t data1;
    int32_t data2;
    int32_t key;          // of a channel word: its status without the channel
    int32_t channel;      // of a channel word
    bool channelWord;     // a status from note-off to pitch bend
    int32_t channelValue; // the value a channel word carries to the assignments of its own type
};

// Assignment::processOwnOutput: the steps of processMidiInput for one word from the own output, by the word's
// status. A channel word reaches the assignments of its type (a note-off also those of notes) on their channel and,
// below program change, their number; the MCU faders take pitch bends by their own rules; the system words reach
// song position, start, continue and stop. The MCU buttons and V-Pots follow the host alone. Every other word
// changes nothing.
inline bool takeOwnWord(Assignment& a, const OwnWord& w) {
    const int32_t type = a.messageType;
    int32_t value = 0;
    if (w.channelWord) {
        if (w.key != type && !(w.key == 0x80 && type == MsgNote)) {
            const bool fader = type == MsgMcuChannel ? w.key == 0xE0 && w.channel == a.midiNumber
                                                     : type == MsgMcuMaster && w.status == 0xE8;
            return fader && !ignoresOwnOutput(a) && a.applyIncomingValue(w.data2 * 128 + w.data1);
        }
        if (w.channel != a.midiChannel || (w.key < 0xC0 && w.data1 != a.midiNumber) || type == 0x80)
            return false;
        value = w.channelValue;
    } else if (w.status == MsgSongPosition && type == MsgSongPosition) {
        value = w.data2 * 128 + w.data1;
    } else if (w.status >= MsgStart && w.status <= MsgStop && type >= MsgStart && type <= MsgStop) {
        value = ((w.status == MsgStop) == (type == MsgStop)) ? 127 : 0;
    } else {
        return false;
    }
    return !ignoresOwnOutput(a) && changeValue(a, value, false);
}

} // namespace OV::QHL2::ValueSteps
