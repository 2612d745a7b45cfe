// Control events from the device proxy become MIDI through the current template; MIDI from the device's input is
// offered to the template. Every event operation holds the writer lock from the first lookup to the change report.

#include "OV/QHL2/MapHandler.h"

#include "OV/QHL2/Controller.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cmath>

namespace OV::QHL2 {

namespace {

// Keeps the low 28 bits of an index, so that a stray high bit cannot change the control class it
// is joined with: 0x10000005 becomes 5.
constexpr uint32_t kIndexMask = 0x0FFFFFFFu;

struct ButtonEntry {
    uint32_t index;
    bool pressed;
};
struct ValueEntry {
    uint32_t index;
    float value;
};
struct TicksEntry {
    uint32_t index;
    int32_t ticks;
};
struct PadEntry {
    uint32_t index;
    uint32_t eventKind;
    float value;
};
struct TouchstripEntry {
    static constexpr size_t kMaxPositions = 10; // 16-bit positions from entry byte 12 to the entry's end
    uint32_t index;
    uint32_t touches;
    uint16_t positions[kMaxPositions];
};

// Up to 16 entries fit in the object itself; only longer messages need the heap.
template <class Entry> using Entries = boost::container::small_vector<Entry, 16>;

// The entries the message really holds (never more than its received bytes), read by readEntry(record offset).
template <class Entry, class Read>
Entries<Entry> readEntries(const Message& message, size_t entrySize, Read readEntry) {
    const size_t count = EventFrame::usableCount(message, entrySize);
    Entries<Entry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        entries.push_back(readEntry(EventFrame::kEntriesOffset + i * entrySize));
    return entries;
}

// Offers every entry to the navigation hook in order and drops the ones it consumes.
template <class Entry, class Hook> void removeConsumed(Entries<Entry>& entries, Hook consumes) {
    // Kept entries move down over the consumed ones, in their old order. With A, B, C and B
    // consumed, C moves to place 1 and the size becomes 2. The write place never passes the read
    // place, so no unread entry is lost.
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!consumes(entries[i]))
            entries[kept++] = entries[i];
    entries.resize(kept);
}

// Turns a pad's strike value into a MIDI velocity: limit to 0..1, shape by the curve, scale to
// 0..127. A shaped value of 0.5 gives 63.5, which rounds to 64 in the default rounding mode.
int32_t padVelocity(float value, uint32_t curve) {
    value = value > 0.0f ? std::min(value, 1.0f) : 0.0f; // anything that is not a number counts as 0
    const float shaped = Interfaces::levelMeterCurve(value, static_cast<int32_t>(curve)) * 127.0f;
    return std::clamp(static_cast<int32_t>(std::nearbyint(shaped)), 0, 127);
}

} // namespace

// --- sending ---

void MapHandler::sendCollected(std::span<const uint32_t> words) {
    // Sends the words through the current template's port and feeds them back into that template.
    // The callers collect all words of a message first, so that they leave as one batch. It takes
    // no lock of its own.
    ControllerBase* proxy = controller.load();
    ControllerMap* map = currentTemplate;
    if (words.empty() || proxy == nullptr || map == nullptr)
        return;
    // Port 1 serves templates that have no port property.
    const uint32_t port =
        map->hasProperty(PropertyKey::MidiPort, 0) ? map->getIntProperty(PropertyKey::MidiPort, 0) : 1;
    proxy->sendMidiWords(words, static_cast<uint8_t>(port), 0);
    // The template sees its own output, so that other assignments of the same message follow.
    map->processMidiInput(words, true);
    if (midiActivityCallback) {
        // The status is the low byte of the last word. The callback takes input first and output
        // second, with 0 for the side that had no traffic, so a status of 0 is passed as 1.
        const uint8_t status = static_cast<uint8_t>(words.back() & 0xFFu);
        midiActivityCallback(0, status == 0 ? 1 : status);
    }
}

void MapHandler::sendMidiOutput(std::span<const uint32_t> words) {
    sendCollected(words);
}

void MapHandler::deactivateTemplate(AssignmentMap* map) {
    if (controller.load() == nullptr || map == nullptr)
        return;
    // A local list keeps the event buffer out of this. The words still leave through the current
    // template, so currentTemplate must not be cleared before this call.
    MidiWords words;
    map->collectReleaseMidi(words);
    sendCollected(words);
}

// An enabled control becomes the last touched one even on release. The callback comes only when a
// press moves to another control: after presses of 5, 5 and 7 it has been called once for 5 and
// once for 7, if another control was pressed before.
void MapHandler::reportTouchedControl(uint32_t controlId, bool enabled, bool pressed) {
    if (enabled)
        lastTouchedControl = controlId;
    if (pressed && controlId != lastPressedControl) {
        lastPressedControl = controlId;
        if (controlTouchedCallback)
            controlTouchedCallback(controlId, enabled, pressed);
    }
}

// --- control events ---

template <class EntryList, class Act>
void MapHandler::dispatchEntries(const EntryList& entries, uint32_t controlClass, Act act) {
    // Shared path of pedals, encoders, wheels and jogwheels, which differ only in their control
    // class and in the act that makes the MIDI.
    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    // The buffer is a member reused by the event methods. The writer lock keeps it to one of them
    // at a time, and it must be cleared before use.
    MidiWords& words = m_eventWords;
    words.clear();
    bool handled = false;
    for (const auto& entry : entries) {
        const uint32_t id = controlClass | (entry.index & kIndexMask);
        // May be null. The template gets the event all the same, but only a control with an
        // assignment is reported as touched.
        Assignment* a = map->findAssignmentByControlId(id);
        const auto action = [&](Assignment& target, MidiWords& out) {
            act(target, entry, out);
            return true;
        };
        // The combining operator does not short-circuit, so later entries are still processed once
        // one was handled.
        handled |= map->processControlEvent(ControlEvent::of(id, a, action), words);
        // These controls have no release, so each movement counts as a press.
        if (a != nullptr)
            reportTouchedControl(id, a->enabled, true);
    }
    sendCollected(words);
    if (!handled)
        return;
    // A wheel that sends notes moves its note number with its direction, which its default name shows.
    if (controlClass == ControlClass::Wheel || controlClass == ControlClass::Jogwheel)
        reportChange(ChangeValues);
    else
        reportValueChange();
}

void MapHandler::onButtonEvents(const Message& message) {
    auto entries = readEntries<ButtonEntry>(message, EventFrame::kButtonEntrySize, [&](size_t at) {
        return ButtonEntry{message.word(at), message.byteAt(at + 4) != 0};
    });
    // Navigation comes before the lock is taken and sees every entry. A touch control reports its
    // touch first, even if navigation then consumes the entry.
    removeConsumed(entries, [&](const ButtonEntry& entry) {
        if (isTouchControl(entry.index))
            notifyAnyTouchChanged(entry.pressed);
        return handleNavigationButton(entry.index, entry.pressed);
    });
    if (entries.empty())
        return;

    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    MidiWords& words = m_eventWords;
    words.clear();
    // Takes the words of calls that are made only to put the held state back; they are not sent.
    MidiWords discarded;
    // Read once, so that all entries of the message are treated alike even if the connection
    // changes meanwhile.
    const bool focused = connected.load();
    bool handled = false;
    for (const ButtonEntry& entry : entries) {
        const uint32_t id = ControlClass::Button | (entry.index & kIndexMask);
        Assignment* a = map->findAssignmentByControlId(id);
        // Set only when the repeat concerns the control's own assignment, not another target the
        // template may pass to the action.
        bool repeated = false;
        const auto action = [&](Assignment& target, MidiWords& out) {
            const bool wasDown = target.button.pressed != 0;
            auto apply = [&target](bool press, MidiWords& to) {
                if (press)
                    target.makePressMidi(to);
                else
                    target.makeReleaseMidi(to);
            };
            // With the focus, a press or release counts only if it changes the held state. Without
            // it, two opposite calls leave that state unchanged: for a press while up, the press
            // is sent and the release discarded; for a press while down, a discarded release comes
            // first, then the press is sent.
            if (focused) {
                if (entry.pressed == wasDown) {
                    repeated |= &target == a;
                    return false; // a repeated state
                }
                apply(entry.pressed, out);
            } else if (entry.pressed == wasDown) {
                // Without the focus the control's held state stays as it was; the event's MIDI still goes out.
                apply(!entry.pressed, discarded);
                apply(entry.pressed, out);
            } else {
                apply(entry.pressed, out);
                apply(!entry.pressed, discarded);
            }
            return true;
        };
        handled |= map->processControlEvent(ControlEvent::of(id, a, action), words);
        // A repeated state is not a new touch and must not move the last touched control.
        if (a != nullptr && !repeated)
            reportTouchedControl(id, a->enabled, entry.pressed);
    }
    sendCollected(words);
    if (handled)
        reportValueChange();
}

void MapHandler::onPedalEvents(const Message& message) {
    const auto entries = readEntries<ValueEntry>(message, EventFrame::kPedalEntrySize, [&](size_t at) {
        return ValueEntry{message.word(at), message.floatAt(at + 4)};
    });
    dispatchEntries(entries, ControlClass::Pedal, [](Assignment& a, const ValueEntry& entry, MidiWords& words) {
        a.makeAbsoluteMidi(entry.value, words); // the pedal position 0..1
    });
}

void MapHandler::onEncoderEvents(const Message& message) {
    auto entries = readEntries<ValueEntry>(message, EventFrame::kEncoderEntrySize, [&](size_t at) {
        return ValueEntry{message.word(at), message.floatAt(at + 4)};
    });
    // The exchange reads and clears the flag in one step, so exactly one message skips navigation
    // after updateTransportState has set it.
    if (!skipEncoderNavigation.exchange(false))
        removeConsumed(entries,
                       [&](const ValueEntry& entry) { return handleNavigationEncoder(entry.index, entry.value); });
    dispatchEntries(entries, ControlClass::Knob, [](Assignment& a, const ValueEntry& entry, MidiWords& words) {
        // A potentiometer reports positions, every other encoder movements.
        if (a.kind == KindKnob && a.knob.knobType == 1)
            a.makeAbsoluteMidi(entry.value, words);
        else
            a.makeWheelMidi(entry.value, words);
    });
}

void MapHandler::onWheelEvents(const Message& message) {
    auto entries = readEntries<TicksEntry>(message, EventFrame::kWheelEntrySize, [&](size_t at) {
        // Ticks are signed: the word 0xFFFFFFFF is one tick backwards, -1.
        return TicksEntry{message.word(at), static_cast<int32_t>(message.word(at + 4))};
    });
    if (!skipWheelNavigation.exchange(false))
        removeConsumed(entries,
                       [&](const TicksEntry& entry) { return handleNavigationWheel(entry.index, entry.ticks); });
    dispatchEntries(entries, ControlClass::Wheel, [](Assignment& a, const TicksEntry& entry, MidiWords& words) {
        a.makeWheelTicksMidi(entry.ticks, words);
    });
}

void MapHandler::onJogwheelEvents(const Message& message) {
    // Jogwheel entries carry their ticks at byte 8, not at byte 4 as wheel entries do, and they
    // are not offered to navigation.
    const auto entries = readEntries<TicksEntry>(message, EventFrame::kJogwheelEntrySize, [&](size_t at) {
        return TicksEntry{message.word(at), static_cast<int32_t>(message.word(at + 8))};
    });
    dispatchEntries(entries, ControlClass::Jogwheel, [](Assignment& a, const TicksEntry& entry, MidiWords& words) {
        a.makeWheelTicksMidi(entry.ticks, words);
    });
}

void MapHandler::onPadEvents(const Message& message) {
    auto entries = readEntries<PadEntry>(message, EventFrame::kPadEntrySize, [&](size_t at) {
        return PadEntry{message.word(at), message.word(at + 4), message.floatAt(at + 8)};
    });
    // Navigation is offered every kind of pad event, including the kinds that the loop below
    // skips.
    removeConsumed(entries, [&](const PadEntry& entry) { return handlePadNavigation(entry.index, entry.eventKind); });

    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    const uint32_t curve = map->getIntProperty(PropertyKey::VelocityCurve, 0);
    MidiWords& words = m_eventWords;
    words.clear();
    bool handled = false;
    for (const PadEntry& entry : entries) {
        // Pressure has a control class of its own, so one pad can have separate assignments for
        // its strike and its pressure.
        const uint32_t padClass = entry.eventKind == 4 ? ControlClass::PadPressure : ControlClass::PadTrigger;
        const uint32_t id = padClass | (entry.index & kIndexMask);
        // Kinds 0 and 2 (and unknown kinds) are not events the assignments take.
        if (!(entry.eventKind == 1 || entry.eventKind == 3 || entry.eventKind == 4))
            continue;
        Assignment* a = map->findAssignmentByControlId(id);
        const auto action = [&](Assignment& target, MidiWords& out) {
            // Kind 1 is a strike and goes through the velocity curve, kind 3 is a release, and
            // kind 4 sends the pressure value without the curve.
            if (entry.eventKind == 1)
                target.makeButtonMidi(padVelocity(entry.value, curve), out);
            else if (entry.eventKind == 3)
                target.makeNoteReleaseMidi(out);
            else
                target.makeValueMidi(entry.value, out);
            return true;
        };
        handled |= map->processControlEvent(ControlEvent::of(id, a, action), words);
        // Only a strike counts as a press. Release and pressure can still make the pad the last
        // touched control.
        if (a != nullptr)
            reportTouchedControl(id, a->enabled, entry.eventKind == 1);
    }
    sendCollected(words);
    if (handled)
        reportValueChange();
}

void MapHandler::onTouchstripEvents(const Message& message) {
    const auto entries = readEntries<TouchstripEntry>(message, EventFrame::kTouchstripEntrySize, [&](size_t at) {
        TouchstripEntry entry{message.word(at), message.byteAt(at + 9), {}};
        // Positions are little-endian: the bytes 0x34, 0x12 give 0x1234. All ten are read; how
        // many of them count is decided later from the number of touches.
        for (size_t i = 0; i < TouchstripEntry::kMaxPositions; ++i)
            entry.positions[i] =
                static_cast<uint16_t>(message.byteAt(at + 12 + 2 * i) | message.byteAt(at + 13 + 2 * i) << 8);
        return entry;
    });
    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    const uint32_t range = touchstripRange.load();
    MidiWords& words = m_eventWords;
    words.clear();
    bool handled = false;
    for (const TouchstripEntry& entry : entries) {
        const uint32_t index = entry.index & kIndexMask;
        const uint32_t stripId = ControlClass::Touchstrip | index;
        // The touch of a strip is a button whose index is 1000 higher: strip 3 has touch button
        // 1003.
        const uint32_t touchId = ControlClass::Button | ((index + 1000) & kIndexMask);
        Assignment* strip = map->findAssignmentByControlId(stripId);
        Assignment* touch = map->findAssignmentByControlId(touchId);
        // Both assignments are needed. If one is missing, the entry sends nothing and the strip's
        // stored position does not change.
        if (strip == nullptr || touch == nullptr)
            continue;

        uint32_t position = 0;
        // The number of touches comes from the message and is limited to the array's size. The
        // first position that is not 0 wins: two touches with 0 and 500 give 500, and no touches
        // give 0, a lifted finger.
        const size_t valid = std::min<size_t>(entry.touches, TouchstripEntry::kMaxPositions);
        for (size_t i = 0; i < valid && position == 0; ++i)
            position = entry.positions[i];
        // The strip's assignment remembers the last position between messages, and 0 means
        // untouched. Comparing old and new tells touch, movement and release apart, so the
        // position is stored even for a disabled strip.
        const uint32_t old = strip->touchstripPosition;
        const bool wasTouched = old != 0;
        const bool touched = position != 0;
        const bool moved = touched && position != old;
        strip->touchstripPosition = position;

        // The order matters: press, then movement, then release. A first touch also counts as a
        // movement, so its press goes out before the value jumps to the finger.
        if (touched && !wasTouched) {
            if (touch->enabled) {
                touch->makePressMidi(words);
                handled = true;
            }
            reportTouchedControl(touchId, touch->enabled, moved);
        }
        if (moved) {
            if (strip->enabled) {
                // Positions 1..range map to 0..1: with a range of 1024, position 1 gives 0 and
                // 1024 gives 1. A movement has a position of at least 1, so the subtraction cannot
                // wrap, and a range of 0 or 1 skips the division.
                const float target =
                    range > 1 ? static_cast<float>(std::min(position, range) - 1) / static_cast<float>(range - 1)
                              : 0.0f;
                // makeWheelMidi takes a movement, so the distance from the current value is
                // passed: from 0.5 to 0.75 it is +0.25.
                strip->makeWheelMidi(target - strip->normalizedValue, words);
                handled = true;
            }
            reportTouchedControl(stripId, strip->enabled, touched);
        }
        if (!touched && wasTouched) {
            if (touch->enabled) {
                touch->makeReleaseMidi(words);
                handled = true;
            }
            reportTouchedControl(touchId, touch->enabled, true);
        }
    }
    sendCollected(words);
    if (handled)
        reportValueChange();
}

void MapHandler::onMidiIn(const Message& message) {
    WriteLockGuard guard(lock);
    ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    if (message.byteAt(MidiFrame::kPortOffset) == map->getIntProperty(PropertyKey::MidiPort, 0))
        return; // MIDI on the template's own port is its own output coming back

    // Counts 32-bit words, not MIDI messages; a system-exclusive entry takes several of them.
    const size_t count = MidiFrame::usableCount(message);
    auto wordAt = [&](size_t i) { return message.word(MidiFrame::kWordsOffset + 4 * i); };
    MidiWords& collected = m_eventWords;
    collected.clear();
    bool changed = false;
    size_t i = 0;
    while (i < count) {
        const uint32_t word = wordAt(i);
        if ((word & 0xFFu) != 0xF0u) {
            collected.push_back(word);
            ++i;
            continue;
        }
        // A system-exclusive entry: header word, byte length, then the data words.
        if (i + 1 >= count)
            break;
        // Words collected so far are processed first, so the template sees everything in the order
        // of arrival.
        if (!collected.empty()) {
            changed |= map->processMidiInput(collected, false);
            collected.clear();
        }
        // The length is held in 64 bits so that rounding up cannot wrap: 0xFFFFFFFF gives
        // 1073741824 data words, where 32 bits would give 0. A length of 5 takes 2 words.
        const uint64_t length = wordAt(i + 1);
        const uint64_t dataWords = (length + 3) / 4;
        // An entry that claims more data than the message holds ends the loop; what came before it
        // has already been processed.
        if (uint64_t(i) + 2 + dataWords > count)
            break;
        SysExRecord sysex;
        // The three bytes above the status byte form the id, the lowest of them first: header
        // 0x332211F0 gives 0x112233.
        sysex.manufacturerId = ((word >> 8) & 0xFFu) << 16 | ((word >> 16) & 0xFFu) << 8 | ((word >> 24) & 0xFFu);
        const uint8_t* data = message.data() + MidiFrame::kWordsOffset + 4 * (i + 2);
        // Copies just the stated number of bytes, without the padding of the last word.
        sysex.data.assign(data, data + length);
        changed |= map->handleSysex(sysex);
        i += 2 + static_cast<size_t>(dataWords);
    }
    if (!collected.empty())
        changed |= map->processMidiInput(collected, false);
    if (changed)
        reportChange(ChangeValues);
    if (midiActivityCallback) {
        // Only words after the last system-exclusive entry are left here; without any, the status
        // is 64. The callback runs with the writer lock held.
        const uint8_t status = collected.empty() ? 64 : static_cast<uint8_t>(collected.back() & 0xFFu);
        midiActivityCallback(status == 0 ? 1 : status, 0);
    }
}

} // namespace OV::QHL2
