// The behaviour of one assignment while the device is used: control movements become MIDI words, and MIDI words
// that come back (from the host or from the handler's own output) update the assignment's values.

#include "OV/QHL2/Assignment.h"

#include "AssignmentValueSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV::QHL2 {

namespace {

using Behavior = IButtonAssignment::eButtonBehavior;

// Round to nearest, halves to even, from a 32-bit float; limited so that the conversion is always defined.
int32_t roundHalfEven(float x) {
    // Only NaN differs from itself. It has to be caught before the clamp, which would let it
    // through to an undefined conversion.
    if (!(x == x))
        return 0;
    x = std::clamp(x, -1.0e9f, 1.0e9f);
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(x));
}

// A position or pressure limited to 0..1; anything that is not a number counts as 0.
float limitUnit(float x) {
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // as well.
    if (!(x > 0.0f))
        return 0.0f;
    return x > 1.0f ? 1.0f : x;
}

// The largest value of two 7-bit data bytes: 127 * 128 + 127.
constexpr float kFullScale14 = 16383.0f;

} // namespace

// --- values ---

float Assignment::normalisedValue(int32_t value) const {
    return ValueSteps::normalised(*this, value);
}

bool Assignment::countsAsOn(int32_t value) const {
    return ValueSteps::countsAsOn(*this, value);
}

// Maps 0..1 onto the range from minValue to maxValue, which may run downwards: with 100 and 20, an
// x of 0.25 gives 100 - 20 = 80. The difference is taken in 64 bits because it may not fit in 32.
// x is not limited here, so callers pass it within 0..1.
int32_t Assignment::scaledValue(float x) const {
    if (maxValue > minValue)
        return minValue + roundHalfEven(static_cast<float>(int64_t(maxValue) - minValue) * x);
    if (maxValue < minValue)
        return minValue - roundHalfEven(static_cast<float>(int64_t(minValue) - maxValue) * x);
    return minValue;
}

int32_t Assignment::limitToType(int32_t value) const {
    if (value < 0)
        return 0;
    const int32_t top = isFourteenBitType(messageType) ? 16383 : 127;
    return value > top ? top : value;
}

bool Assignment::setValue(int32_t value, bool force) {
    return ValueSteps::changeValue(*this, value, force);
}

// Compares with lastExtValue, the last value that came back, so a repeated word reports no change.
// Buttons and faders also take the value over as their own, whereas the remaining types only
// remember it.
bool Assignment::applyIncomingValue(int32_t value) {
    switch (messageType) {
    case MsgMcuButton: {
        // Any value other than 0 counts as on, so velocities 1 and 127 are the same state.
        const int32_t on = value != 0 ? 127 : 0;
        if (on == lastExtValue)
            return false;
        lastValue = lastExtValue = on;
        normalizedValue = on != 0 ? 1.0f : 0.0f;
        return true;
    }
    case MsgMcuVPot:
        if (value == lastExtValue)
            return false;
        // normalizedValue is left alone, because for this type makeWheelMidi() collects the knob's
        // movement in it.
        lastExtValue = value;
        return true;
    case MsgMcuChannel:
    case MsgMcuMaster:
        if (value == lastExtValue)
            return false;
        lastValue = lastExtValue = value;
        normalizedValue = static_cast<float>(value) / kFullScale14;
        return true;
    case MsgMcuWheel:
        return false;
    default:
        if (!hasHostValue() || value == lastExtValue)
            return false;
        lastExtValue = value;
        return true;
    }
}

bool Assignment::receiveValue(int32_t value) {
    return hasHostValue() ? applyIncomingValue(value) : setValue(value, false);
}

// --- incoming MIDI ---

bool Assignment::ignoresOwnOutput() const {
    return ValueSteps::ignoresOwnOutput(*this);
}

bool Assignment::processMidiInput(std::span<const uint32_t> words, bool fromOwnOutput) {
    if (fromOwnOutput && ignoresOwnOutput())
        return false;
    const bool fromHost = !fromOwnOutput;
    bool changed = false;
    for (const uint32_t word : words) {
        // The status is in the lowest byte, followed by the two data bytes: 0x643C90 is status
        // 0x90, data 60 and data 100.
        const int32_t status = static_cast<int32_t>(word & 0xFFu);
        const int32_t data1 = static_cast<int32_t>((word >> 8) & 0x7Fu);
        const int32_t data2 = static_cast<int32_t>((word >> 16) & 0x7Fu);
        // Below 0xF0 the low four bits are the channel and are cut off, so 0x93 gives key 0x90 on
        // channel 3. From 0xF0 up they are part of the message type and must stay.
        const int32_t key = status >= 0xF0 ? status : (status & 0xF0);
        const int32_t channel = status & 0x0F;
        bool noteOff = false;

        // A word with another key can still matter. The MCU types look for fixed statuses and
        // finish inside this switch; a note-off for a note, and system words for start, continue
        // and stop, leave it and go through the common checks below.
        if (key != messageType) {
            switch (messageType) {
            case MsgMcuButton:
                // A note-off always switches the LED off, whatever its velocity.
                if (fromHost && (key == 0x80 || key == 0x90) && channel == 0 && data1 == midiNumber)
                    changed |= applyIncomingValue(key == 0x80 ? 0 : data2);
                continue;
            case MsgMcuVPot:
                // The reply for a VPot comes on other controllers than the one it sends: with
                // midiNumber 16 it listens to 32 and 48.
                if (fromHost && status == 0xB0 && (data1 == midiNumber + 16 || data1 == midiNumber + 32))
                    changed |= applyIncomingValue(data2);
                continue;
            case MsgMcuChannel:
                // The channel of the pitch bend word selects the strip, so midiNumber 2 listens to
                // 0xE2. The two data bytes join to a value of 0..16383.
                if (key == 0xE0 && channel == midiNumber)
                    changed |= applyIncomingValue(data2 * 128 + data1);
                continue;
            case MsgMcuMaster:
                if (status == 0xE8)
                    changed |= applyIncomingValue(data2 * 128 + data1);
                continue;
            case MsgNote:
                if (key != 0x80)
                    continue;
                noteOff = true;
                break;
            case MsgStart:
            case MsgContinue:
            case MsgStop:
                if (status < 0xF0)
                    continue;
                break;
            default:
                continue;
            }
        }

        // System words have no channel, so they skip this check and the next one.
        if (status < 0xF0 && channel != midiChannel)
            continue;
        // Only statuses below 0xC0 carry a note or controller number in the first data byte. For
        // program change, channel pressure and pitch bend that byte is part of the value, and
        // comparing it would reject valid words.
        if (status < 0xC0 && data1 != midiNumber)
            continue;

        int32_t value = 0;
        switch (messageType) {
        case MsgNote:
            value = (noteOff || key == 0x80) ? 0 : data2;
            break;
        case MsgPolyPressure:
        case MsgControlChange:
            value = data2;
            break;
        case MsgProgramChange:
        case MsgChannelPressure:
            value = data1;
            break;
        case MsgPitchBend:
        case MsgSongPosition:
            value = data2 * 128 + data1;
            break;
        case MsgStart:
        case MsgContinue:
        case MsgStop:
            if (status != 0xFA && status != 0xFB && status != 0xFC)
                continue; // clock and other system words carry no value for these
            // A stop word switches a stop assignment on and start or continue assignments off; a
            // start or continue word does the reverse. Start and continue are not told apart: 0xFA
            // also gives 127 for a continue assignment.
            value = ((status == 0xFC) == (messageType == MsgStop)) ? 127 : 0;
            break;
        default:
            continue;
        }
        // The handler's own output goes through setValue() even if the assignment has a host
        // value, since only words from the host may count as an answer from it.
        changed |= (fromHost && hasHostValue()) ? applyIncomingValue(value) : setValue(value, false);
    }
    return changed;
}

bool Assignment::processOwnOutput(uint32_t word) {
    return ValueSteps::takeOwnWord(*this, ValueSteps::OwnWord(word));
}

// --- output ---

void Assignment::makeMidiWord(int32_t type, MidiWords& out) const {
    const uint32_t channel = midiChannel & 0x0Fu;
    // The word is built from lastValue, so callers must set it before they come here.
    const uint32_t value = static_cast<uint32_t>(lastValue);
    uint32_t word = 0;
    switch (type) {
    case MsgMcuButton:
        word = packMidiWord(0x90, midiNumber, value);
        break;
    case MsgMcuVPot:
        word = packMidiWord(0xB0, midiNumber, value);
        break;
    case MsgMcuWheel:
        word = packMidiWord(0xB0, 60, value);
        break;
    case MsgMcuChannel:
        // The strip number takes the place of the channel, and the value is split into 7-bit
        // halves, low half first: 10000 goes out as 16 and 78.
        word = packMidiWord(0xE0 + (midiNumber & 0x0Fu), value & 0x7F, value >> 7);
        break;
    case MsgMcuMaster:
        word = packMidiWord(0xE8, value & 0x7F, value >> 7);
        break;
    case MsgNote:
    case MsgPolyPressure:
    case MsgControlChange:
        word = packMidiWord(uint32_t(type) + channel, midiNumber, value);
        break;
    case MsgProgramChange:
    case MsgChannelPressure:
        word = packMidiWord(uint32_t(type) + channel, value, 0);
        break;
    case MsgPitchBend:
        word = packMidiWord(0xE0 + channel, value & 0x7F, value >> 7);
        break;
    case MsgSongPosition:
        word = packMidiWord(0xF2, value & 0x7F, (value >> 7) & 0x7F);
        break;
    case MsgStart:
    case MsgContinue:
    case MsgStop:
        word = packMidiWord(uint32_t(type), 0, 0);
        break;
    default:
        return;
    }
    // One append for every type: each control event passes here, and the compiler keeps one inline append where it
    // left several of them as calls.
    out.push_back(word);
}

bool Assignment::triggerLike() const {
    return isButtonLike() && behavior() == Behavior::BehaviorTrigger && messageType != MsgMcuButton;
}

// For these knobs a word can stand for a movement, so two equal values in a row are two events and
// must not be dropped as a repeat.
bool Assignment::alwaysSend() const {
    return kind == KindKnob && knob.knobType == 0 &&
           (controllerMode != IMidiAssignment::ControllerAbsolute || messageType == MsgMcuVPot ||
            (messageType == MsgNote && (controlFlags & FlagKnobLed)));
}

bool Assignment::emitValue(int32_t value, MidiWords& out) {
    return emit(value, out, false);
}

// Sends a value unless it equals the last one. Triggers, always-send knobs and callers that set
// sendRepeats bypass that filter, and so does a note with value 0, so that a note-off goes out
// even when lastValue is already 0.
bool Assignment::emit(int32_t value, MidiWords& out, bool sendRepeats) {
    const bool fallsBack = triggerLike() || alwaysSend();
    if (!(messageType == MsgNote && value == 0)) {
        value = limitToType(value);
        if (value == lastValue && !fallsBack && !sendRepeats)
            return false;
    }
    lastValue = value;
    makeMidiWord(messageType, out);
    // The assignment returns to rest right after sending. A trigger with the range 0 to 127 sends
    // 127 and is then back at 0, so nothing has to be sent on release to prepare the next press.
    if (fallsBack) {
        normalizedValue = 0.0f;
        lastValue = (messageType == MsgMcuButton || messageType == MsgNote) ? 0 : minValue;
    }
    return true;
}

// A velocity of 0 ends the note: MIDI treats such a note-on as a note-off, and the callers below
// use it that way.
void Assignment::appendNoteOn(uint32_t number, int32_t velocity, MidiWords& out) const {
    out.push_back(
        packMidiWord(0x90u + (midiChannel & 0x0Fu), number, static_cast<uint32_t>(std::clamp(velocity, 0, 127))));
}

void Assignment::stepValue(int32_t direction, int32_t& value) {
    // Without this exit the division at the end would be by zero.
    if (minValue == maxValue) {
        value = minValue;
        normalizedValue = 0.5f;
        return;
    }
    const int64_t low = lowValue();
    const int64_t high = highValue();
    // Counts from lastValue in 64 bits, so a large increment cannot overflow. The result goes back
    // to the caller, and lastValue changes only when that value is emitted.
    int64_t c = int64_t(lastValue) + int64_t(direction) * increment;
    if (wrap) {
        // Both ends belong to the range, hence the + 1: from 126 in 0..127 a step of 4 gives 130,
        // which wraps to 2. The span is applied once, so a step larger than the range is caught by
        // the clamp.
        const int64_t span = high - low + 1;
        if (c < low)
            c += span;
        else if (c > high)
            c -= span;
    }
    c = std::clamp(c, low, high);
    value = static_cast<int32_t>(c);
    normalizedValue = static_cast<float>(c - low) / static_cast<float>(high - low);
}

void Assignment::emitSwitchedValue(MidiWords& out) {
    const int32_t b = behavior();
    // Types from 240 (0xF0) up, song position aside, act as triggers whatever the behaviour says:
    // start, continue and stop words carry no value that could be toggled or stepped.
    if (b == Behavior::BehaviorTrigger || (messageType >= 240 && messageType != MsgSongPosition)) {
        normalizedValue = 1.0f;
        emitValue(messageType == MsgMcuButton ? 127 : maxValue, out);
    } else if (b == Behavior::BehaviorToggle) {
        // The toggle state is read from normalizedValue and not from the value sent. A note is
        // switched off with 0 even if minValue is higher, because any other velocity would start
        // it again.
        if (normalizedValue < 0.5f) {
            normalizedValue = 1.0f;
            emitValue(maxValue, out);
        } else {
            normalizedValue = 0.0f;
            emitValue(messageType == MsgNote ? 0 : minValue, out);
        }
    } else if (b == Behavior::BehaviorIncrement) {
        int32_t value = 0;
        stepValue(1, value);
        emitValue(value, out);
    }
}

void Assignment::makePressMidi(MidiWords& out) {
    if (!isButtonLike())
        return;
    button.pressed = 1;
    // A gate sends its on value here and its off value in makeReleaseMidi(). An MCU button sends a
    // word at both moments, with 127 at the one named by its reaction. Other behaviours act once,
    // at the moment of the reaction, except that pad triggers act on the press in any case.
    if (behavior() == Behavior::BehaviorGate) {
        normalizedValue = 1.0f;
        emitValue(messageType == MsgMcuButton ? 127 : maxValue, out);
    } else if (messageType == MsgMcuButton) {
        normalizedValue = 1.0f;
        emitValue(button.reaction == IButtonAssignment::ReactionOnPress ? 127 : 0, out);
    } else if (button.reaction == IButtonAssignment::ReactionOnPress || kind == KindPadTrigger) {
        emitSwitchedValue(out);
    }
}

void Assignment::makeReleaseMidi(MidiWords& out) {
    if (!isButtonLike())
        return;
    button.pressed = 0;
    const bool onRelease = button.reaction == IButtonAssignment::ReactionOnRelease;
    if (behavior() == Behavior::BehaviorGate) {
        normalizedValue = 0.0f;
        emitValue((messageType == MsgMcuButton || messageType == MsgNote) ? 0 : minValue, out);
    } else if (messageType == MsgMcuButton) {
        normalizedValue = 0.0f;
        emitValue(onRelease ? 127 : 0, out);
    } else if (onRelease && kind != KindPadTrigger) {
        emitSwitchedValue(out);
    } else if (onRelease) {
        emitValue(lastValue, out); // goes out only for trigger-like and always-send assignments
    }
}

void Assignment::makeButtonMidi(int32_t velocity, MidiWords& out) {
    if (messageType != MsgNote) {
        makePressMidi(out);
        return;
    }
    velocity = std::clamp(velocity, 0, 127);
    // The second hit of a toggle ends the note, whatever its velocity.
    if (behavior() == Behavior::BehaviorToggle && normalizedValue > 0.0f) {
        normalizedValue = 0.0f;
        lastValue = 0;
        appendNoteOn(midiNumber, 0, out);
        return;
    }
    // The velocity is scaled only if the range is narrower than 0..127: with 20 to 100, velocity
    // 64 gives 20 + 40 = 60. The word is appended without emit(), so two hits of equal strength
    // both go out.
    const int32_t value =
        (minValue > 0 || maxValue < 127) ? scaledValue(static_cast<float>(velocity) * (1.0f / 127.0f)) : velocity;
    normalizedValue = 1.0f;
    lastValue = value;
    appendNoteOn(midiNumber, value, out);
}

void Assignment::makeNoteReleaseMidi(MidiWords& out) {
    // Ends a note that is on. Toggles keep sounding until the next hit, so they take the ordinary
    // release below, as do the other message types.
    if (messageType == MsgNote && behavior() != Behavior::BehaviorToggle && normalizedValue > 0.0f) {
        normalizedValue = 0.0f;
        lastValue = 0;
        appendNoteOn(midiNumber, 0, out);
        return;
    }
    makeReleaseMidi(out);
}

void Assignment::makeValueMidi(float pressure, MidiWords& out) {
    pressure = limitUnit(pressure);
    if (messageType != MsgNote) {
        normalizedValue = pressure;
        emitValue(scaledValue(pressure), out);
        return;
    }
    // Two thresholds keep a note from flickering. With noteOnPressure 0.3 and noteOffPressure 0.1,
    // a pressure of 0.35 starts the note, 0.2 changes nothing and 0.1 ends it. The further tests
    // on the start keep a pad at rest silent when both thresholds are 0.
    if (normalizedValue < 0.5f) {
        if (pressure >= pad.noteOnPressure && pressure > 0.0f && pressure > pad.noteOffPressure) {
            lastValue = maxValue;
            normalizedValue = 1.0f;
            appendNoteOn(midiNumber, maxValue, out);
        }
        return;
    }
    if (pressure <= pad.noteOffPressure) {
        normalizedValue = 0.0f;
        lastValue = 0;
        appendNoteOn(midiNumber, 0, out);
    }
}

void Assignment::makeAbsoluteMidi(float position, MidiWords& out) {
    switch (kind) {
    case KindButton:
    case KindFootswitch:
        if (position >= 0.5f)
            makePressMidi(out);
        else
            makeReleaseMidi(out);
        return;
    case KindKnob:
    case KindPedal:
    case KindLed:
    case KindTouchstrip:
        break;
    default:
        normalizedValue = limitUnit(position);
        return;
    }
    // Brings a position that ran past an end back in at the other: 1.25 becomes 0.25 and -0.25
    // becomes 0.75. Exactly 1.0 stays, so the top value can be reached.
    if (wrap && !(kind == KindKnob && knob.knobType == 1)) {
        if (position > 1.0f)
            position -= std::ceil(position - 1.0f);
        else if (position < 0.0f)
            position += 1.0f;
    }
    normalizedValue = limitUnit(position);
    // The MCU faders use the full 14-bit scale and ignore minValue and maxValue. Other MCU types
    // only remember the position and send nothing.
    if (messageType == MsgMcuChannel || messageType == MsgMcuMaster)
        emitValue(roundHalfEven(normalizedValue * kFullScale14), out);
    else if (!isMcuType(messageType))
        emitValue(scaledValue(normalizedValue), out);
}

void Assignment::makeWheelMidi(float movement, MidiWords& out) {
    if (!(movement == movement))
        return;
    const bool knobLike = kind == KindKnob || kind == KindPedal;
    const int32_t range = knobLike ? knob.range : kind == KindTouchstrip ? touchstrip.range : 0;
    // A smaller range makes the control faster: with a range of 180, a movement of 0.25 counts as
    // 0.5.
    const float scaled = (range != 0 && range != 360) ? movement * 360.0f / static_cast<float>(range) : movement;

    switch (messageType) {
    case MsgMcuVPot: {
        const float accumulated = normalizedValue + scaled;
        normalizedValue = accumulated;
        // One step is 1/127 of the scaled movement. Less than that stays in normalizedValue until
        // the sum makes a step. The direction is in bit 0x40: three steps up are sent as 3, three
        // down as 0x43.
        const int32_t n = roundHalfEven(accumulated * 127.0f);
        if (n == 0)
            return;
        normalizedValue = accumulated - static_cast<float>(n) / 127.0f;
        emitValue(n > 0 ? std::min(n, 15) : 0x40 + std::min(-n, 15), out);
        return;
    }
    case MsgMcuChannel:
    case MsgMcuMaster:
        normalizedValue = limitUnit(normalizedValue + scaled);
        emitValue(roundHalfEven(normalizedValue * kFullScale14), out);
        return;
    case MsgMcuButton:
    case MsgMcuWheel:
        return;
    default:
        break;
    }

    const bool noteCase = messageType == MsgNote;
    // These notes report turning and not a position, so they take the relative path below even in
    // absolute mode.
    const bool noteFollowsMovement =
        noteCase && ((kind == KindKnob && (controlFlags & FlagKnobLed)) || kind == KindTouchstrip);
    if (controllerMode == IMidiAssignment::ControllerAbsolute && !noteFollowsMovement) {
        makeAbsoluteMidi(normalizedValue + scaled, out);
        return;
    }

    // Relative output: the movement collects until it makes whole steps; what is sent is taken off the collected
    // movement, so that the rest carries over and nothing is sent twice.
    normalizedValue += movement;
    // Kept apart from normalizedValue, which emit() may set back to 0 after sending; the rest of a
    // step would be lost with it.
    relativeRemainder += movement;
    const int32_t steps = knobLike ? knob.steps : kind == KindTouchstrip ? touchstrip.steps : 0;
    if (steps <= 0)
        return;
    const float stepSize = 360.0f / static_cast<float>(steps);
    const float t = relativeRemainder * 100.0f;
    if (!(std::fabs(t) >= stepSize))
        return;
    // With 24 steps the step size is 15. A collected 0.4 gives t = 40, which rounds to 3 steps and
    // leaves 0.4 - 0.45 = -0.05. The rest can thus have either sign and is made up for by later
    // movement.
    const int32_t n = std::clamp(roundHalfEven(t / stepSize), -16384, 16384);
    relativeRemainder -= static_cast<float>(n) * stepSize / 100.0f;

    if (noteCase) {
        emitValue(t >= 0.0f ? maxValue : minValue, out);
        return;
    }
    const int64_t moved = int64_t(n) * (increment != 0 ? increment : 1);
    // Three steps down become 125 in two's complement mode and 61 in the other relative modes,
    // where 64 means no movement. The clamp keeps the result within one data byte.
    int64_t value = controllerMode == IMidiAssignment::ControllerRelativeTwosComplement
                        ? (moved < 0 ? moved + 128 : moved)
                        : moved + 64;
    value = std::clamp<int64_t>(value, 0, 127);
    emit(static_cast<int32_t>(value), out, true); // every step is a movement of its own, also when it repeats
}

void Assignment::makeWheelTicksMidi(int32_t ticks, MidiWords& out) {
    if (kind != KindWheel || ticks == 0)
        return;
    int64_t n = ticks;
    // Ticks collect until wheel.ticks of them make one step. With 4 ticks a step, 3 and then 3
    // more give one step and leave 2. Division and remainder both round towards zero, so turning
    // down works alike: -6 gives -1 and leaves -2.
    if (wheel.wheelMode == 1 && wheel.ticks > 1) {
        const int64_t collected = int64_t(wheel.tickDelta) + n;
        if (collected == 0 || std::llabs(collected) < wheel.ticks) {
            wheel.tickDelta = static_cast<int32_t>(collected);
            return;
        }
        n = collected / wheel.ticks;
        wheel.tickDelta = static_cast<int32_t>(collected % wheel.ticks);
    }

    switch (messageType) {
    case MsgControlChange:
        if (controllerMode != IMidiAssignment::ControllerAbsolute) {
            const int64_t moved = n * (increment != 0 ? increment : 1);
            int64_t value = controllerMode == IMidiAssignment::ControllerRelativeTwosComplement
                                ? (moved < 0 ? moved + 128 : moved)
                                : moved + 64;
            // Set and sent without emit(), since equal values in a row are separate movements
            // here.
            lastValue = static_cast<int32_t>(std::clamp<int64_t>(value, 0, 127));
            makeMidiWord(messageType, out);
            return;
        }
        break;
    case MsgNote: {
        // The direction chooses the note, maxValue for up and minValue for down, and the number of
        // steps becomes the velocity. midiNumber follows the note sent, so incoming words are
        // matched against that note from then on.
        const uint32_t note = static_cast<uint32_t>(n > 0 ? maxValue : minValue) & 0x7Fu;
        const int32_t velocity = static_cast<int32_t>(std::min<int64_t>(std::llabs(n), 127));
        midiNumber = static_cast<uint8_t>(note);
        lastValue = velocity;
        appendNoteOn(note, velocity, out);
        return;
    }
    case MsgMcuWheel: {
        // At most 63 steps a message: 0x40 and above mean turning down.
        const int32_t steps = static_cast<int32_t>(std::min<int64_t>(std::llabs(n), 63));
        lastValue = n > 0 ? steps : 0x40 + steps;
        out.push_back(packMidiWord(0xB0, 60, static_cast<uint32_t>(lastValue)));
        return;
    }
    default:
        break;
    }
    // What is left steps through the range like an increment button, by n increments. At the end
    // of a range that does not wrap the value repeats, and emit() then sends nothing.
    int32_t value = 0;
    stepValue(static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN / 2, INT32_MAX / 2)), value);
    emitValue(value, out);
}

// Ends what is still held, for collectReleaseMidi(). Gate pads get their release, pads with
// pressure are taken to pressure 0, and buttons that are on go through makeReleaseMidi(), which
// decides whether a word is due. Toggled pad triggers are left as they are.
void Assignment::makeHeldReleaseMidi(MidiWords& out) {
    const int32_t b = behavior();
    if (kind == KindPadTrigger && b == Behavior::BehaviorGate) {
        makeNoteReleaseMidi(out);
    } else if (kind == KindPadPressure && normalizedValue > 0.0f) {
        makeValueMidi(0.0f, out);
    } else if ((kind == KindButton || kind == KindFootswitch) &&
               (b == Behavior::BehaviorGate || button.reaction == IButtonAssignment::ReactionOnPress) &&
               normalizedValue > 0.0f) {
        makeReleaseMidi(out);
    }
}

} // namespace OV::QHL2
