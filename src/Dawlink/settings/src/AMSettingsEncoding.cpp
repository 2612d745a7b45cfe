/*
 * Turns the variants of the A/M settings into fixed-length byte arrays, with one lambda per
 * alternative. Larger encoders call smaller ones and copy their bytes in at fixed offsets: a
 * knob's control change ends with the bytes of encodeKnobMode, a pedal is put together from
 * encodeContact or encodeContinuousControl, and a contact ends with the bytes of encodeSwitchMode.
 * Stored values pass through dataByte and relative steps through a clamp, which keeps the top bit
 * of those bytes clear. The functions share no state, so their order of calls is free.
 */
#include "OV/Dawlink/Settings/AMSettingsEncoding.h"

#include "Overloaded.h"

#include <algorithm>
#include <utility>

namespace OV::hw::plenara_dirix::mk1_am::cmm {

namespace {

using detail::Overloaded;

// A stored value as a SysEx data byte.
uint8_t dataByte(uint8_t value) {
    // A byte with its top bit set is a MIDI status byte and would break off the SysEx message. A
    // stored 200 therefore goes out as 127 instead of wrapping to 72.
    return std::min<uint8_t>(value, 127);
}

template <std::size_t N, std::size_t M>
void place(std::array<uint8_t, N>& bytes, std::size_t at, const std::array<uint8_t, M>& part) {
    // Compares the sizes only; the caller must also keep at + M within N, as 12 + 5 in the 18
    // pedal bytes.
    static_assert(M <= N);
    std::copy(part.begin(), part.end(), bytes.begin() + at);
}

} // namespace

KnobEncoding encodeKnob(const Knob::Kind& kind) {
    return boost::apply_visitor(
        Overloaded{
            [](const Knob::ControlChange& change) {
                KnobEncoding encoding;
                // The list names three bytes and zeroes the other three, so the default off code 2
                // is gone before the mode is placed at 3..5.
                encoding.bytes = {0, dataByte(change.channel), dataByte(change.number)};
                place(encoding.bytes, 3, encodeKnobMode(change.mode));
                return encoding;
            },
            [](const Knob::ProgramChange& change) {
                // Minimum and maximum sit in bytes 4 and 5, where an absolute control change has
                // them too; the number and mode bytes stay 0.
                return KnobEncoding{{1, dataByte(change.channel), 0, 0, dataByte(change.min), dataByte(change.max)}};
            },
            [](const Knob::Off&) { return KnobEncoding{}; },
        },
        kind);
}

std::array<uint8_t, 3> encodeKnobMode(const Knob::Mode& mode) {
    // With 63 as the limit, 64 - s and 64 + s stay within 1..127; a step of 64 would already give
    // 128.
    const auto limitedStep = [](int8_t step) { return std::clamp<int>(step, -63, 63); };
    return boost::apply_visitor(
        Overloaded{
            [](const Knob::Absolute& absolute) {
                return std::array<uint8_t, 3>{0, dataByte(absolute.min), dataByte(absolute.max)};
            },
            // The seven-bit two's-complement forms of -s and s.
            [&](const Knob::Relative& relative) {
                const int s = limitedStep(relative.step);
                // Step 1 gives 127 and 1, step -1 gives 1 and 127. The remainder brings 128 + 1 =
                // 129 back to 1, and turns the 128 of step 0 into 0.
                return std::array<uint8_t, 3>{1, uint8_t((128 - s) % 128), uint8_t((128 + s) % 128)};
            },
            // Values around 64.
            [&](const Knob::RelativeOffset& relative) {
                const int s = limitedStep(relative.step);
                // Step 1 gives 63 and 65. The mode code is 1 as for Relative; only the value bytes
                // are formed differently.
                return std::array<uint8_t, 3>{1, uint8_t(64 - s), uint8_t(64 + s)};
            },
        },
        mode);
}

std::array<uint8_t, 18> encodePedal(const Globals::Pedal& pedal) {
    // Contacts take bytes 0..11 and the continuous control 12..16. The part that the pedal's kind
    // does not use stays zero.
    std::array<uint8_t, 18> bytes{};
    boost::apply_visitor(Overloaded{
                             [&](const ContinuousPedal& continuous) {
                                 auto control = encodeContinuousControl(continuous.controlType);
                                 // Both control kinds keep minimum and maximum at 3 and 4, so one
                                 // swap serves either: a range of 0..127 is sent as 127, 0.
                                 if (continuous.isRangeInverted)
                                     std::swap(control[3], control[4]);
                                 place(bytes, 12, control);
                                 bytes[kPedalModeByte] = uint8_t(continuous.isTip ? PedalMode::ContinuousOnTip
                                                                                  : PedalMode::ContinuousOnRing);
                             },
                             [&](const SwitchPedal& switchPedal) {
                                 place(bytes, 0, encodeContact(switchPedal.tip));
                                 place(bytes, 6, encodeContact(switchPedal.ring));
                                 bytes[kPedalModeByte] = uint8_t(PedalMode::Switch);
                             },
                         },
                         pedal);
    return bytes;
}

std::array<uint8_t, 5> encodeContinuousControl(const ContinuousPedal::ControlType& control) {
    return boost::apply_visitor(Overloaded{
                                    [](const ContinuousPedal::ControlChange& change) {
                                        return std::array<uint8_t, 5>{0, dataByte(change.channel),
                                                                      dataByte(change.number), dataByte(change.min),
                                                                      dataByte(change.max)};
                                    },
                                    [](const ContinuousPedal::ProgramChange& change) {
                                        return std::array<uint8_t, 5>{1, dataByte(change.channel), 0,
                                                                      dataByte(change.min), dataByte(change.max)};
                                    },
                                },
                                control);
}

std::array<uint8_t, 6> encodeContact(const SwitchPedal::Contact& contact) {
    std::array<uint8_t, 6> bytes{};
    boost::apply_visitor(Overloaded{
                             [&](const SwitchPedal::ControlChange& change) {
                                 bytes = {0, dataByte(change.channel), dataByte(change.number)};
                                 place(bytes, 3, encodeSwitchMode(change.mode));
                             },
                             [&](const SwitchPedal::ProgramChange& change) {
                                 // A program change has no controller number, but byte 2 is kept
                                 // as 0 so that the mode starts at 3 for both kinds.
                                 bytes = {1, dataByte(change.channel), 0};
                                 place(bytes, 3, encodeSwitchMode(change.mode));
                             },
                         },
                         contact);
    return bytes;
}

std::array<uint8_t, 3> encodeSwitchMode(const SwitchPedal::Mode& mode) {
    return boost::apply_visitor(Overloaded{
                                    [](const SwitchPedal::Toggle& toggle) {
                                        return std::array<uint8_t, 3>{0, dataByte(toggle.off), dataByte(toggle.on)};
                                    },
                                    [](const SwitchPedal::Trigger& trigger) {
                                        // A trigger has a single value; it takes the place of the
                                        // on value, and the off place is 0.
                                        return std::array<uint8_t, 3>{1, 0, dataByte(trigger.value)};
                                    },
                                    [](const SwitchPedal::Gate& gate) {
                                        return std::array<uint8_t, 3>{2, dataByte(gate.off), dataByte(gate.on)};
                                    },
                                    [](const SwitchPedal::Inc& inc) {
                                        return std::array<uint8_t, 3>{3, dataByte(inc.min), dataByte(inc.max)};
                                    },
                                },
                                mode);
}

} // namespace OV::hw::plenara_dirix::mk1_am::cmm
