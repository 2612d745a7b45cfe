/*
 * Checks which MIDI words an Assignment sends for button, pad, knob, strip and wheel events, and
 * which values it takes from incoming words. The sending tests are tables of sequences:
 * runSequences plays the events of a sequence on one assignment, so each step depends on the steps
 * before it. The receiving tests give words from the host or from the assignment's own output and
 * compare the return value and the values held; one of them checks two ways of reading own output
 * against each other over a large grid. The remaining tests cover the lit state, value changes,
 * the release of held controls and the encoding of single words. Expected words are written as
 * three hex bytes: status, data 1, data 2.
 */
#include "MappingTestSupport.h"

#include "OV/QHL2/Assignment.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

using B = IButtonAssignment;
using Prepare = std::function<void(Assignment&)>;

// One control event and the words it must produce.
struct Step {
    // Calls one of the make...Midi methods, which put their words into the list handed in.
    std::function<void(Assignment&, MidiWords&)> event;
    // Empty when the event must send nothing.
    Hex expected;
};

// A named sequence of steps on a fresh assignment of one kind.
struct Sequence {
    const char* name;
    // Runs after enabled has been set, so a sequence could also switch that off.
    Prepare setup;
    std::vector<Step> steps;
};

// Each sequence gets its own assignment, and each step its own word list. Values and pressed
// states therefore carry over from step to step, while the words compared are those of the one
// step. EXPECT lets the later steps run after a failure, though these may then fail as a
// consequence.
void runSequences(int32_t kind, const std::vector<Sequence>& sequences) {
    for (const Sequence& sequence : sequences) {
        Assignment a(kind, "Control");
        a.enabled = true;
        sequence.setup(a);
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            MidiWords out;
            sequence.steps[i].event(a, out);
            EXPECT_EQ(hexWords(out), sequence.steps[i].expected) << sequence.name << ", step " << i;
        }
    }
}

// The event factories from here on return small closures for the step tables. Those with an
// argument capture it by value, because the closure is called long after the factory has returned.
auto press() {
    return [](Assignment& a, MidiWords& out) { a.makePressMidi(out); };
}
auto release() {
    return [](Assignment& a, MidiWords& out) { a.makeReleaseMidi(out); };
}
// The velocity is an integer from 0 to 127, unlike the float arguments of pressure, position and
// movement.
auto hit(int32_t velocity) {
    return [velocity](Assignment& a, MidiWords& out) { a.makeButtonMidi(velocity, out); };
}
// The release that pairs with hit. It calls makeNoteReleaseMidi, while release calls
// makeReleaseMidi.
auto padRelease() {
    return [](Assignment& a, MidiWords& out) { a.makeNoteReleaseMidi(out); };
}
auto pressure(float p) {
    return [p](Assignment& a, MidiWords& out) { a.makeValueMidi(p, out); };
}
auto position(float p) {
    return [p](Assignment& a, MidiWords& out) { a.makeAbsoluteMidi(p, out); };
}
auto movement(float m) {
    return [m](Assignment& a, MidiWords& out) { a.makeWheelMidi(m, out); };
}
auto ticks(int32_t n) {
    return [n](Assignment& a, MidiWords& out) { a.makeWheelTicksMidi(n, out); };
}

// The expected words also pin down the defaults of a fresh button: a controller on the first
// channel with number 1 and the range 0 to 127, which toggles on press. A sequence sets just what
// differs from that.
TEST(ButtonMidi, PressAndReleaseByBehaviour) {
    runSequences(KindButton,
                 {
                     {"toggle on press",
                      [](Assignment& a) { a.midiNumber = 20; },
                      {{press(), {"B0 14 7F"}}, {release(), {}}, {press(), {"B0 14 00"}}, {release(), {}}}},
                     {"toggle on release",
                      [](Assignment& a) {
                          // With the reaction on release, the presses send nothing and the toggle
                          // moves on with each release: 127, then 0.
                          a.midiNumber = 20;
                          a.button.reaction = B::ReactionOnRelease;
                      },
                      {{press(), {}}, {release(), {"B0 14 7F"}}, {press(), {}}, {release(), {"B0 14 00"}}}},
                     {"trigger sends every press",
                      [](Assignment& a) { a.setBehavior(B::BehaviorTrigger, true); },
                      {{press(), {"B0 01 7F"}}, {release(), {}}, {press(), {"B0 01 7F"}}}},
                     {"gate note",
                      [](Assignment& a) {
                          // Note 60 is 0x3C. The gate ends with a note-on of velocity 0 (90 3C
                          // 00), not with a status 0x80.
                          a.setMessageType(MsgNote);
                          a.setBehavior(B::BehaviorGate, true);
                          a.setMcuNumberRecursive(60);
                      },
                      {{press(), {"90 3C 7F"}}, {release(), {"90 3C 00"}}}},
                     {"MCU button stays on channel 1",
                      [](Assignment& a) {
                          // The channel set here must not show in the status, which stays 0x90.
                          // Number 94 is 0x5E. The release sends a 0 although no gate behaviour
                          // was set.
                          a.setMidiChannel(5);
                          a.setMessageType(MsgMcuButton);
                          a.setMcuNumberRecursive(94);
                      },
                      {{press(), {"90 5E 7F"}}, {release(), {"90 5E 00"}}}},
                     {"increment with wrap",
                      [](Assignment& a) {
                          // The first press sends the bottom value 0 and the second 0 + 2. The
                          // sequence ends before the range does, so the wrap itself is not
                          // reached.
                          a.maxValue = 10;
                          a.increment = 2;
                          a.wrap = true;
                          a.setBehavior(B::BehaviorIncrement, true);
                      },
                      {{press(), {"B0 01 00"}}, {press(), {"B0 01 02"}}}},
                     {"increment stops at the top",
                      [](Assignment& a) {
                          // After 0 and 2 the next step would be 4, which is cut to the maximum 3.
                          // The fourth press would give 3 again and sends nothing, since the value
                          // has not changed.
                          a.maxValue = 3;
                          a.increment = 2;
                          a.setBehavior(B::BehaviorIncrement, true);
                      },
                      {{press(), {"B0 01 00"}}, {press(), {"B0 01 02"}}, {press(), {"B0 01 03"}}, {press(), {}}}},
                     {"start",
                      [](Assignment& a) { a.setMessageType(MsgStart); },
                      {{press(), {"FA 00 00"}}, {release(), {}}, {press(), {"FA 00 00"}}}},
                     {"program change toggle",
                      [](Assignment& a) {
                          // The program number travels in data 1, so the toggle between 9 and 0
                          // shows in the second byte and the third stays 0.
                          a.setMessageType(MsgProgramChange);
                          a.maxValue = 9;
                      },
                      {{press(), {"C0 09 00"}}, {press(), {"C0 00 00"}}}},
                 });
}

// A trigger sends its maximum but does not keep it: right after the press it holds its minimum
// again, 5 here, with a normalized value of 0.
TEST(ButtonMidi, TriggerFallsBackAtOnce) {
    Assignment trigger(KindButton, "T");
    trigger.setBehavior(B::BehaviorTrigger, true);
    trigger.minValue = 5;
    MidiWords out;
    trigger.makePressMidi(out);
    EXPECT_EQ(trigger.lastValue, 5);
    EXPECT_EQ(trigger.normalizedValue, 0.0f);
}

// A button fed with positions turns them into presses and releases: 0.7 counts as down and 0.2 as
// up. Neither value itself appears in the words, which carry the maximum and the minimum.
TEST(ButtonMidi, AbsolutePositionPressesAndReleases) {
    runSequences(KindButton, {{"gate via position",
                               [](Assignment& a) { a.setBehavior(B::BehaviorGate, true); },
                               {{position(0.7f), {"B0 01 7F"}}, {position(0.2f), {"B0 01 00"}}}}});
}

// A note pad sends the velocity of the hit, fitted to the range. A controller pad treats the hit
// as a press instead: velocity 5 sends the full 127 (7F).
TEST(PadMidi, HitsAndReleases) {
    runSequences(KindPadTrigger, {
                                     {"velocity as is",
                                      [](Assignment& a) {
                                          // Over the full range 0 to 127 the velocity passes
                                          // unchanged: 100 is 0x64, and note 36 is 0x24.
                                          a.setMessageType(MsgNote);
                                          a.setBehavior(B::BehaviorGate, true);
                                          a.setMcuNumberRecursive(36);
                                      },
                                      {{hit(100), {"90 24 64"}}, {padRelease(), {"90 24 00"}}}},
                                     {"scaled velocity",
                                      [](Assignment& a) {
                                          a.setMessageType(MsgNote);
                                          a.setMcuNumberRecursive(36);
                                          // Velocity 100 is fitted into 10 to 20: 10 + 100 * 10 /
                                          // 127 is about 17.9, rounded to 18, which is 0x12.
                                          // Cutting off the fraction would give 17.
                                          a.minValue = 10;
                                          a.maxValue = 20;
                                      },
                                      {{hit(100), {"90 24 12"}}}},
                                     {"toggle note",
                                      [](Assignment& a) {
                                          // The first hit sends its own velocity, 90 or 0x5A; the
                                          // release is silent, and the second hit sends 0 to end
                                          // the note.
                                          a.setMessageType(MsgNote);
                                          a.setBehavior(B::BehaviorToggle, true);
                                          a.setMcuNumberRecursive(36);
                                      },
                                      {{hit(90), {"90 24 5A"}}, {padRelease(), {}}, {hit(90), {"90 24 00"}}}},
                                     {"no repeat filter on notes",
                                      [](Assignment& a) {
                                          // Two equal hits without a release between them both
                                          // send. On notes a repeat is a new hit, whereas a
                                          // controller that holds the value already, like the knob
                                          // in AbsolutePositions, stays silent.
                                          a.setMessageType(MsgNote);
                                          a.setBehavior(B::BehaviorGate, true);
                                          a.setMcuNumberRecursive(36);
                                      },
                                      {{hit(64), {"90 24 40"}}, {hit(64), {"90 24 40"}}}},
                                     {"CC pad hit is a press",
                                      [](Assignment& a) { a.setBehavior(B::BehaviorTrigger, true); },
                                      {{hit(5), {"B0 01 7F"}}, {hit(5), {"B0 01 7F"}}}},
                                 });
}

// As a controller the pressure is rounded and limited: 0.5 * 127 is 63.5 and gives 64 (0x40), and
// 2.0 gives 127. The sequence for not-a-number starts from the value 9, so that the fall to 0 is a
// change and is sent.
TEST(PressurePadMidi, ThresholdsAndPressure) {
    runSequences(KindPadPressure,
                 {
                     {"note thresholds 0.2 and 0.1",
                      [](Assignment& a) {
                          // Two thresholds keep the note from flickering. It starts at 0.2 and
                          // ends at 0.1; 0.15 lies between them and sends nothing, either on the
                          // way up or on the way down.
                          a.setMessageType(MsgNote);
                          a.setMcuNumberRecursive(48);
                      },
                      {{pressure(0.15f), {}},
                       {pressure(0.2f), {"90 30 7F"}},
                       {pressure(0.5f), {}},
                       {pressure(0.15f), {}},
                       {pressure(0.1f), {"90 30 00"}}}},
                     {"pressure as controller",
                      [](Assignment&) {},
                      {{pressure(0.5f), {"B0 01 40"}}, {pressure(0.5f), {}}, {pressure(2.0f), {"B0 01 7F"}}}},
                     {"not a number counts as no pressure",
                      [](Assignment& a) { a.lastValue = 9; },
                      {{pressure(std::numeric_limits<float>::quiet_NaN()), {"B0 01 00"}}}},
                 });
}

// A position from 0 to 1 is fitted to the range and rounded, and a word goes out when the
// resulting value changes. With wrap just the fractional part counts: 2.25 acts as 0.25 and gives
// 32 (0x20), and -0.5 acts as 0.5. Positions too large to have a usable fraction, and infinity,
// must send nothing.
TEST(KnobMidi, AbsolutePositions) {
    runSequences(
        KindKnob,
        {
            {"CC at half, then the same position",
             [](Assignment&) {},
             {{position(0.5f), {"B0 01 40"}}, {position(0.5f), {}}}},
            {"falling range",
             [](Assignment& a) {
                 // A minimum above the maximum turns the direction round: 127 - 0.25 * 127 is
                 // 95.25, rounded to 95 or 0x5F.
                 a.minValue = 127;
                 a.maxValue = 0;
             },
             {{position(0.25f), {"B0 01 5F"}}}},
            {"wrap brings positions into range",
             [](Assignment& a) { a.wrap = true; },
             {{position(2.25f), {"B0 01 20"}}, {position(-0.5f), {"B0 01 40"}}}},
            {"pitch bend",
             [](Assignment& a) {
                 // Pitch bend uses 14 bits with the low seven first. Position 1.0 is 16383, sent
                 // as 7F 7F, and 0.5 is 8192, sent as 00 40.
                 a.setMessageType(MsgPitchBend);
                 a.setMidiChannel(2);
             },
             {{position(1.0f), {"E2 7F 7F"}}, {position(0.5f), {"E2 00 40"}}}},
            {"MCU fader on its own channel",
             [](Assignment& a) {
                 // The fader number becomes the channel of the pitch bend word, hence E3 for
                 // number 3. The master takes the channel after the eight faders, E8.
                 a.setMessageType(MsgMcuChannel);
                 a.setMcuNumberRecursive(3);
             },
             {{position(0.5f), {"E3 00 40"}}}},
            {"MCU master", [](Assignment& a) { a.setMessageType(MsgMcuMaster); }, {{position(1.0f), {"E8 7F 7F"}}}},
            {"huge position with wrap stays bounded",
             [](Assignment& a) { a.wrap = true; },
             {{position(1.0e30f), {}}, {position(std::numeric_limits<float>::infinity()), {}}}},
        });
    // The normalized value follows the position, not the value sent: it stays 0.25 on a falling
    // range and is not turned into 0.75.
    Assignment falling(KindKnob, "K");
    falling.minValue = 127;
    falling.maxValue = 0;
    MidiWords out;
    falling.makeAbsoluteMidi(0.25f, out);
    EXPECT_FLOAT_EQ(falling.normalizedValue, 0.25f);
}

// Movement is collected until it makes whole steps, and the rest is kept: 0.05 sends nothing, and
// 0.15 more completes a step at 0.2. The V-Pot and fader sequences show movement without a
// relative mode; the V-Pot puts the direction into bit 0x40, so 0x4F is 15 to the left.
TEST(KnobMidi, RelativeMovement) {
    // Returns a set-up that selects the given mode; the outer argument is captured by value, since
    // the set-up runs later inside runSequences.
    const auto relative = [](int32_t mode) { return [mode](Assignment& a) { a.setControllerMode(mode); }; };
    runSequences(
        KindKnob,
        {
            {"two's complement collects whole steps",
             relative(IMidiAssignment::ControllerRelativeTwosComplement),
             {{movement(0.05f), {}}, {movement(0.15f), {"B0 01 01"}}, {movement(-0.25f), {"B0 01 7F"}}}},
            {"offset mode",
             relative(IMidiAssignment::ControllerRelativeOffset),
             {{movement(0.2f), {"B0 01 41"}}, {movement(0.2f), {"B0 01 41"}}, {movement(-0.4f), {"B0 01 3E"}}}},
            {"increment multiplies the steps",
             [](Assignment& a) {
                 // One step of movement is multiplied before it is sent, so 0.2 gives 3 and not 1.
                 a.increment = 3;
                 a.setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
             },
             {{movement(0.2f), {"B0 01 03"}}}},
            {"no steps, nothing sent",
             [](Assignment& a) {
                 // With no steps per turn even a large movement must not produce a word, and the
                 // step count of 0 must not upset the calculation.
                 a.knob.steps = 0;
                 a.setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
             },
             {{movement(0.9f), {}}}},
            {"range scales absolute movement",
             [](Assignment& a) { a.knob.range = 720; },
             {{movement(0.5f), {"B0 01 20"}}}},
            {"MCU V-Pot",
             [](Assignment& a) { a.setMessageType(MsgMcuVPot); },
             {{movement(0.1f), {"B0 10 0D"}}, {movement(-0.2f), {"B0 10 4F"}}}},
            {"MCU fader moves from its value",
             [](Assignment& a) { a.setMessageType(MsgMcuChannel); },
             {{movement(0.5f), {"E0 00 40"}}, {movement(0.6f), {"E0 7F 7F"}}}},
        });
}

TEST(TouchstripMidi, RelativeStripSendsItsMovementNotItsPosition) {
    Assignment strip(KindTouchstrip, "Strip");
    strip.enabled = true;
    strip.setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
    Hex sent;
    // A new word list per move, with the results joined in sent, gives the same total as one list
    // would and keeps each move separate.
    for (int i = 0; i < 3; ++i) {
        MidiWords out;
        strip.makeWheelMidi(0.2f, out);
        const Hex words = hexWords(out);
        sent.insert(sent.end(), words.begin(), words.end());
    }
    // 0.6 turn at 20 steps is three steps: one per move, never the growing total.
    EXPECT_EQ(sent, (Hex{"B0 01 01", "B0 01 01", "B0 01 01"}));
    // The strip still tracks its position: three moves of 0.2 add up to 0.6. The tolerance allows
    // for the rounding of the float sums.
    EXPECT_NEAR(strip.normalizedValue, 0.6f, 1e-6f);
}

// Two's complement sends -3 as 0x7D, the offset mode as 0x40 - 3 = 0x3D. In the absolute mode the
// ticks are multiplied by the increment: 2 * 10 is 20 (0x14), and five ticks back stop at 0. The
// MCU wheel sets bit 0x40 for backwards and limits the count to 63, so -100 gives 0x7F. Equal
// relative movements are sent again each time.
TEST(WheelMidi, Ticks) {
    runSequences(KindWheel,
                 {
                     {"ticks mode collects 20",
                      [](Assignment& a) { a.wheel.wheelMode = 1; },
                      {{ticks(19), {}}, {ticks(1), {"B0 01 01"}}, {ticks(-5), {}}}},
                     {"two's complement",
                      [](Assignment& a) { a.setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement); },
                      {{ticks(3), {"B0 01 03"}}, {ticks(-3), {"B0 01 7D"}}, {ticks(3), {"B0 01 03"}}}},
                     {"offset",
                      [](Assignment& a) { a.setControllerMode(IMidiAssignment::ControllerRelativeOffset); },
                      {{ticks(3), {"B0 01 43"}}, {ticks(-3), {"B0 01 3D"}}}},
                     {"absolute steps the value",
                      [](Assignment& a) { a.increment = 10; },
                      {{ticks(2), {"B0 01 14"}}, {ticks(-5), {"B0 01 00"}}, {ticks(0), {}}}},
                     {"notes by direction",
                      [](Assignment& a) {
                          // For a wheel that sends notes, the two ends of the range are the notes:
                          // turning forwards plays 72 (0x48), turning backwards 40 (0x28). The
                          // velocity is the number of ticks.
                          a.setMessageType(MsgNote);
                          a.minValue = 40;
                          a.maxValue = 72;
                      },
                      {{ticks(2), {"90 48 02"}}, {ticks(-3), {"90 28 03"}}}},
                     {"MCU wheel",
                      [](Assignment& a) { a.setMessageType(MsgMcuWheel); },
                      {{ticks(3), {"B0 3C 03"}}, {ticks(-3), {"B0 3C 43"}}, {ticks(-100), {"B0 3C 7F"}}}},
                 });

    // Repeats the tick sequence from above to look at the counter itself. The twentieth tick uses
    // up what was collected, so the five ticks back leave exactly -5 and not 15.
    Assignment wheel(KindWheel, "Jog");
    wheel.wheel.wheelMode = 1;
    MidiWords out;
    wheel.makeWheelTicksMidi(19, out);
    wheel.makeWheelTicksMidi(1, out);
    wheel.makeWheelTicksMidi(-5, out);
    EXPECT_EQ(wheel.wheel.tickDelta, -5);
}

// Own output moves lastValue. A host value goes to lastValue as well, except where the control
// shows host feedback, such as triggers, gate pads, V-Pots and knobs with an LED flag; there it
// goes to lastExtValue. MCU faders and the master keep both values equal.
TEST(AssignmentIncomingMidi, HostAndOwnOutput) {
    struct Case {
        const char* name;
        int32_t kind;
        Prepare setup;
        // Handed over in one call, so a case with two words expects the state after the second.
        std::vector<uint32_t> words;
        bool fromOwnOutput;
        // The expected return value; false also requires that lastValue and lastExtValue stay as
        // the set-up left them.
        bool changed;
        int32_t lastValue;
        int32_t lastExtValue;
    };
    const auto cc = [](int number) { return [number](Assignment& a) { a.setMcuNumberRecursive(uint32_t(number)); }; };
    const auto trigger = [](Assignment& a) { a.setBehavior(B::BehaviorTrigger, true); };
    const auto mcuButton = [](Assignment& a) {
        a.setMessageType(MsgMcuButton);
        a.setMcuNumberRecursive(94);
    };
    // Starts from 100, so that a note-off shows as a change to 0 and an ignored word leaves 100 in
    // place.
    const auto note = [](Assignment& a) {
        a.setMessageType(MsgNote);
        a.setMcuNumberRecursive(60);
        a.lastValue = 100;
    };
    const auto stop = [](Assignment& a) { a.setMessageType(MsgStop); };
    // The V-Pot case shows that the ring does not listen on the number the V-Pot sends: movement
    // goes out as controller 0x10, while the ring value comes in on 0x30. Note-off words carry
    // velocity 0x40 here, yet count as value 0.
    const Case cases[] = {
        {"CC from the host", KindKnob, cc(1), {packMidiWord(0xB0, 1, 64)}, false, true, 64, 0},
        {"CC on another channel", KindKnob, cc(1), {packMidiWord(0xB1, 1, 64)}, false, false, 0, 0},
        {"CC of another number", KindKnob, cc(1), {packMidiWord(0xB0, 2, 64)}, false, false, 0, 0},
        {"host value of a trigger", KindButton, trigger, {packMidiWord(0xB0, 1, 127)}, false, true, 0, 127},
        {"own output of a trigger", KindButton, trigger, {packMidiWord(0xB0, 1, 127)}, true, true, 127, 0},
        {"MCU fader",
         KindKnob,
         [](Assignment& a) {
             // The word fits because its channel equals the fader number 3. Its value is 0x40 *
             // 128 + 0 = 8192.
             a.setMessageType(MsgMcuChannel);
             a.setMcuNumberRecursive(3);
         },
         {packMidiWord(0xE3, 0x00, 0x40)},
         false,
         true,
         8192,
         8192},
        {"MCU button lit", KindButton, mcuButton, {packMidiWord(0x90, 94, 0x7F)}, false, true, 127, 127},
        {"MCU button off by note-off",
         KindButton,
         mcuButton,
         {packMidiWord(0x90, 94, 0x7F), packMidiWord(0x80, 94, 0x40)},
         false,
         true,
         0,
         0},
        {"MCU button ignores its own output", KindButton, mcuButton, {packMidiWord(0x90, 94, 0x7F)}, true, false, 0, 0},
        {"MCU V-Pot ring",
         KindKnob,
         [](Assignment& a) { a.setMessageType(MsgMcuVPot); },
         {packMidiWord(0xB0, 0x30, 5)},
         false,
         true,
         0,
         5},
        {"note-off is value 0", KindKnob, note, {packMidiWord(0x80, 60, 0x40)}, false, true, 0, 0},
        {"stop from 0xFC", KindButton, stop, {0xFC}, true, true, 127, 0},
        {"clock carries no value",
         KindButton,
         [](Assignment& a) { a.setMessageType(MsgStart); },
         {0xF8},
         true,
         false,
         0,
         0},
        {"host pitch bend to a plain knob",
         KindKnob,
         [](Assignment& a) {
             // Data 1 is the low part: 0x40 * 128 + 1 = 8193. A plain pitch bend, unlike the MCU
             // fader, leaves lastExtValue alone.
             a.setMessageType(MsgPitchBend);
             a.setMidiChannel(2);
         },
         {packMidiWord(0xE2, 0x01, 0x40)},
         false,
         true,
         8193,
         0},
        {"host note to a gate pad",
         KindPadTrigger,
         [](Assignment& a) {
             // The velocity 90 is kept as the host's value, and lastValue stays 0, as the pad
             // itself was not hit.
             a.setMessageType(MsgNote);
             a.setMcuNumberRecursive(60);
             a.setBehavior(B::BehaviorGate, true);
         },
         {packMidiWord(0x90, 60, 90)},
         false,
         true,
         0,
         90},
        {"host note to a knob's LED",
         KindKnob,
         [](Assignment& a) {
             // The LED flag makes the difference here: the knob of the pitch bend case, which has
             // no such flag, takes the host's value into lastValue.
             a.setMessageType(MsgNote);
             a.setMcuNumberRecursive(60);
             a.controlFlags = FlagKnobLed;
         },
         {packMidiWord(0x90, 60, 100)},
         false,
         true,
         0,
         100},
        {"own note-off is value 0", KindKnob, note, {packMidiWord(0x80, 60, 0x40)}, true, true, 0, 0},
        {"own note-on of another note", KindKnob, note, {packMidiWord(0x90, 61, 0x40)}, true, false, 100, 0},
        {"own note-off of a controller", KindKnob, cc(60), {packMidiWord(0x80, 60, 0x40)}, true, false, 0, 0},
        {"own pitch bend",
         KindKnob,
         [](Assignment& a) {
             a.setMessageType(MsgPitchBend);
             a.setMidiChannel(2);
         },
         {packMidiWord(0xE2, 0x01, 0x40)},
         true,
         true,
         8193,
         0},
        {"own program change reads data 1",
         KindButton,
         [](Assignment& a) {
             a.setMessageType(MsgProgramChange);
             a.midiNumber = 9; // not read
         },
         {packMidiWord(0xC0, 5, 0)},
         true,
         true,
         5,
         0},
        {"own output of an MCU fader",
         KindKnob,
         [](Assignment& a) {
             a.setMessageType(MsgMcuChannel);
             a.setMcuNumberRecursive(3);
         },
         {packMidiWord(0xE3, 0x00, 0x40)},
         true,
         true,
         8192,
         8192},
        {"own output of the MCU master",
         KindKnob,
         [](Assignment& a) { a.setMessageType(MsgMcuMaster); },
         {packMidiWord(0xE8, 0x7F, 0x7F)},
         true,
         true,
         16383,
         16383},
        {"LED coloured by its children ignores own output",
         KindLed,
         [](Assignment& a) {
             // With this colour mode the LED does not take its own output; the next case leaves
             // the mode at its default, and the same word is taken.
             a.setMessageType(MsgNote);
             a.led.colorMode = ILEDProperties::ColorFromChildren;
         },
         {packMidiWord(0x90, 1, 0x40)},
         true,
         false,
         0,
         0},
        {"LED that shows its value takes own output",
         KindLed,
         [](Assignment& a) { a.setMessageType(MsgNote); },
         {packMidiWord(0x90, 1, 0x40)},
         true,
         true,
         64,
         0},
        {"own song position",
         KindButton,
         [](Assignment& a) { a.setMessageType(MsgSongPosition); },
         {packMidiWord(0xF2, 0x7F, 0x01)},
         true,
         true,
         255,
         0},
        {"own continue for a stop",
         KindButton,
         [](Assignment& a) {
             // Starts from 5, so that the fall to 0 is visible: a transport word of another kind
             // switches the stop off. The word for its own kind sets 127, as the start case below
             // shows.
             a.setMessageType(MsgStop);
             a.lastValue = 5;
         },
         {0xFB},
         true,
         true,
         0,
         0},
        {"own start for a start",
         KindButton,
         [](Assignment& a) { a.setMessageType(MsgStart); },
         {0xFA},
         true,
         true,
         127,
         0},
        {"own word without a status", KindKnob, cc(1), {packMidiWord(0x30, 1, 64)}, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        Assignment a(c.kind, "A");
        a.enabled = true;
        c.setup(a);
        // A single word of the own output also goes the template's shorter way, to the same result.
        Assignment b(a);
        EXPECT_EQ(a.processMidiInput(c.words, c.fromOwnOutput), c.changed) << c.name;
        EXPECT_EQ(a.lastValue, c.lastValue) << c.name;
        EXPECT_EQ(a.lastExtValue, c.lastExtValue) << c.name;
        // processOwnOutput takes a single word of own output, so host cases and cases with several
        // words cannot be compared this way.
        if (c.fromOwnOutput && c.words.size() == 1) {
            EXPECT_EQ(b.processOwnOutput(c.words[0]), c.changed) << c.name << ", one own word";
            EXPECT_EQ(b.lastValue, c.lastValue) << c.name << ", one own word";
            EXPECT_EQ(b.lastExtValue, c.lastExtValue) << c.name << ", one own word";
        }
    }

    // The normalized value is the fraction of the full 14-bit range, 8192 / 16383, slightly above
    // one half. The comparison therefore uses that fraction and not 0.5.
    Assignment fader(KindKnob, "F");
    fader.setMessageType(MsgMcuChannel);
    fader.setMcuNumberRecursive(3);
    fader.processMidiInput(std::vector<uint32_t>{packMidiWord(0xE3, 0, 0x40)}, false);
    EXPECT_FLOAT_EQ(fader.normalizedValue, 8192.0f / 16383.0f);
}

// The same word is offered twice. At first the ring knob refuses it; once setOnIfDown has been
// called, it is accepted and its value 99 is stored.
TEST(AssignmentIncomingMidi, RingKnobIgnoresItsOwnOutputUnlessItFollowsTheControl) {
    Assignment ring(KindKnob, "R");
    ring.controlFlags = FlagLedRing;
    ring.knob.knobType = 1;
    const std::vector<uint32_t> words = {packMidiWord(0xB0, 1, 99)};
    EXPECT_FALSE(ring.processMidiInput(words, true));
    ring.setOnIfDown(true, false);
    EXPECT_TRUE(ring.processMidiInput(words, true));
    EXPECT_EQ(ring.lastValue, 99);
}

// Every value an assignment holds that incoming MIDI can move, bit for bit.
std::array<uint32_t, 4> incomingValuesOf(const Assignment& a) {
    // The float is compared by its bits, so 0.0 and -0.0 count as different and equal not-a-number
    // patterns as equal. A comparison of floats would get both the other way round.
    return {uint32_t(a.lastValue), uint32_t(a.lastExtValue), std::bit_cast<uint32_t>(a.normalizedValue),
            uint32_t(a.wheel.tickDelta)};
}

// Turns the words of incomingValuesOf back into numbers for the failure message, in the same
// order: own value, host value, normalized value, tick counter.
std::string describe(const std::array<uint32_t, 4>& values) {
    return std::to_string(int32_t(values[0])) + " " + std::to_string(int32_t(values[1])) + " " +
           std::to_string(std::bit_cast<float>(values[2])) + " " + std::to_string(int32_t(values[3]));
}

// processOwnOutput is processMidiInput of one word from the own output in fewer steps: every kind with every message
// type and the settings that decide what a word does, offered every status with matching and other data, answers
// and leaves the values as processMidiInput does.
TEST(AssignmentIncomingMidi, OneOwnWordTakesWhatProcessMidiInputTakes) {
    // The values 0x80, 0xF8 and 0 are in the list as types that must not react; the last check of
    // the test expects no change for them.
    const int32_t types[] = {MsgMcuButton,
                             MsgMcuVPot,
                             MsgMcuChannel,
                             MsgMcuMaster,
                             MsgMcuWheel,
                             0x80,
                             MsgNote,
                             MsgPolyPressure,
                             MsgControlChange,
                             MsgProgramChange,
                             MsgChannelPressure,
                             MsgPitchBend,
                             MsgSongPosition,
                             MsgStart,
                             MsgContinue,
                             MsgStop,
                             0xF8,
                             0};
    // What else decides: the behaviour, the LED's colour mode, a knob's ring flags and onIfDown, the value range
    // and the value held.
    const std::vector<Prepare> settings = {
        [](Assignment&) {},
        [](Assignment& a) {
            // The normalized value does not match the value 64, so a path that recalculates one of
            // them when the other leaves it alone shows up as a difference.
            a.setBehavior(B::BehaviorTrigger, true);
            a.lastValue = 64;
            a.normalizedValue = 0.25f;
        },
        [](Assignment& a) {
            a.setBehavior(B::BehaviorIncrement, true);
            a.led.colorMode = ILEDProperties::ColorFromChildren;
            a.controlFlags = FlagLedRing;
        },
        [](Assignment& a) {
            a.setBehavior(B::BehaviorGate, true);
            a.led.colorMode = ILEDProperties::ColorFromHostValue;
            a.controlFlags = FlagKnobLed;
            a.setOnIfDown(true, false);
            // A falling range, on which the normalized value runs against the value.
            a.minValue = 127;
            a.maxValue = 0;
        },
        [](Assignment& a) {
            a.led.displayType = 1;
            a.led.colorMode = ILEDProperties::ColorFromChildren;
            a.controlFlags = FlagLedRing | FlagKnobLed;
            // A range of width zero, where fitting a value would divide by zero unless that is
            // handled; both ways have to give the same bits here too.
            a.minValue = a.maxValue = 5;
            a.lastValue = 127;
            a.lastExtValue = 127;
        },
        [](Assignment& a) {
            a.minValue = 0;
            // The full 14-bit range, with a tick count that is not 0, so a path that cleared the
            // counter would be noticed.
            a.maxValue = 16383;
            a.lastExtValue = 8192;
            a.wheel.tickDelta = 3;
        },
    };
    // Channel 3 and number 3 (an MCU fader on channel 3), or channel 0 and number 60.
    const std::pair<uint32_t, uint32_t> addresses[] = {{3, 3}, {0, 60}};
    // Collects the types for which processMidiInput reported a change, to prove at the end that
    // the grid is not just comparing refusals.
    std::set<int32_t> typesChanged;
    // Differences are collected instead of checked one at a time. Each kind brings 18 types * 6
    // settings * 2 addresses * 256 statuses * 9 data pairs, almost 500,000 words, and a common
    // fault would flood the output.
    std::vector<std::string> differences;
    // Runs over the numeric range of the kinds, KindUnset included, so a kind added between the
    // two ends is covered without a change here.
    for (int32_t kind = KindKnob; kind <= KindUnset; ++kind) {
        for (const int32_t type : types) {
            for (const Prepare& setting : settings) {
                for (const auto& [channel, number] : addresses) {
                    Assignment prepared(kind, "A");
                    prepared.enabled = true;
                    // The fields are written directly, so that values that are not message types,
                    // like 0 and 0x80, reach the assignment as they are. The setting is applied
                    // afterwards and builds on them.
                    prepared.messageType = type;
                    prepared.midiChannel = static_cast<uint8_t>(channel);
                    prepared.midiNumber = static_cast<uint8_t>(number);
                    setting(prepared);
                    // Includes the values below 0x80, which are data bytes and no status at all.
                    for (uint32_t status = 0; status < 256; ++status) {
                        // The number that matches, its neighbour, and one 16 higher, which has the
                        // same low four bits and would be mistaken for a match if just those were
                        // compared.
                        for (const uint32_t data1 : {number, number + 1, number + 16}) {
                            for (const uint32_t data2 : {0u, 64u, 127u}) {
                                const uint32_t word = packMidiWord(status, data1, data2);
                                // Both copies come from the same prepared assignment, so no word
                                // sees the effect of an earlier one and both ways start from equal
                                // values.
                                Assignment lean(prepared);
                                Assignment full(prepared);
                                const bool leanChanged = lean.processOwnOutput(word);
                                const bool fullChanged = full.processMidiInput(std::span(&word, 1), true);
                                if (fullChanged)
                                    typesChanged.insert(type);
                                // The return values are compared too: a way that stores the right
                                // value but reports the wrong answer is a difference as well.
                                if (leanChanged != fullChanged || incomingValuesOf(lean) != incomingValuesOf(full))
                                    differences.push_back("kind " + std::to_string(kind) + ", type " +
                                                          std::to_string(type) + ", word " + std::to_string(word) +
                                                          ": " + describe(incomingValuesOf(lean)) + " against " +
                                                          describe(incomingValuesOf(full)));
                            }
                        }
                    }
                }
            }
        }
    }
    // Reports the number of differences and the first of them. The conditional guards front(),
    // which must not be called on an empty vector.
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first: "
                                     << (differences.empty() ? std::string() : differences.front());
    // The table reaches the changes it is about: every type that takes own output changed somewhere.
    EXPECT_EQ(typesChanged, (std::set<int32_t>{MsgMcuChannel, MsgMcuMaster, MsgNote, MsgPolyPressure, MsgControlChange,
                                               MsgProgramChange, MsgChannelPressure, MsgPitchBend, MsgSongPosition,
                                               MsgStart, MsgContinue, MsgStop}));
}

// Each case sets just the one or two fields that decide, on an assignment that is otherwise fresh,
// so the table shows which value each kind and behaviour looks at. A toggle held down is lit even
// though its value is still 0.
TEST(AssignmentLit, ByKindAndBehaviour) {
    struct Case {
        const char* name;
        int32_t kind;
        Prepare setup;
        bool lit;
    };
    const Case cases[] = {
        {"toggle on", KindButton, [](Assignment& a) { a.normalizedValue = 1.0f; }, true},
        {"toggle off", KindButton, [](Assignment&) {}, false},
        {"toggle held", KindButton, [](Assignment& a) { a.button.pressed = 1; }, true},
        {"gate follows the host", KindButton,
         [](Assignment& a) {
             // A gate looks at the host's value. The next case has its own value at 1.0 and no
             // host value, and stays dark.
             a.setBehavior(B::BehaviorGate, true);
             a.lastExtValue = 1;
         },
         true},
        {"gate without host value", KindButton,
         [](Assignment& a) {
             a.setBehavior(B::BehaviorGate, true);
             a.normalizedValue = 1.0f;
         },
         false},
        {"increment above 1/128", KindButton,
         [](Assignment& a) {
             // 0.01 is just above the threshold of 1/128, about 0.0078. A pressure pad has a much
             // lower limit: in the case below 1/16384 is enough.
             a.setBehavior(B::BehaviorIncrement, true);
             a.normalizedValue = 0.01f;
         },
         true},
        {"pressure pad at 1/16384", KindPadPressure, [](Assignment& a) { a.normalizedValue = 1.0f / 16384.0f; }, true},
        {"pressure pad at rest", KindPadPressure, [](Assignment&) {}, false},
        {"button without LED", KindButton,
         [](Assignment& a) {
             // noLed wins over the value, which would otherwise light this toggle.
             a.button.noLed = 1;
             a.normalizedValue = 1.0f;
         },
         false},
        {"MCU type without LED flag", KindKnob,
         [](Assignment& a) {
             // The host's value 3 is enough to light it, although controlFlags is left at its
             // default.
             a.setMessageType(MsgMcuVPot);
             a.lastExtValue = 3;
         },
         true},
        {"ring knob follows its value", KindKnob,
         [](Assignment& a) {
             a.controlFlags = FlagLedRing;
             a.normalizedValue = 0.6f;
         },
         true},
    };
    for (const Case& c : cases) {
        Assignment a(c.kind, "A");
        a.enabled = true;
        c.setup(a);
        EXPECT_EQ(a.isLit(), c.lit) << c.name;
    }
}

// The bipolar bar runs from -22 to 20 and has length 0 for the values 63 to 65 around the centre.
// The other bar runs from 0 to 42, and a value beyond the range, 300, gives the full length 42 and
// not more.
TEST(AssignmentValues, ValueBarLength) {
    struct Case {
        int32_t value;
        bool bipolar;
        int32_t length;
    };
    const Case cases[] = {{0, true, -22},   {127, true, 20}, {64, true, 0}, {63, true, 0},
                          {127, false, 42}, {0, false, 0},   {65, true, 0}, {300, false, 42}};
    for (const Case& c : cases)
        EXPECT_EQ(valueBarLength(c.value, c.bipolar), c.length) << c.value << " " << c.bipolar;
}

// setValue always stores the plain value in the cases checked here, but whether the normalized
// value follows depends on the kind, the behaviour and the second argument.
TEST(AssignmentValues, SetValueByKind) {
    Assignment pressure(KindPadPressure, "P");
    // The first call stores 64, yet returns false and leaves the normalized value at 0; the second
    // call, with true, moves it to 1.0.
    EXPECT_FALSE(pressure.setValue(64, false));
    EXPECT_EQ(pressure.lastValue, 64);
    EXPECT_EQ(pressure.normalizedValue, 0.0f);
    EXPECT_TRUE(pressure.setValue(127, true));
    EXPECT_EQ(pressure.normalizedValue, 1.0f);

    Assignment trigger(KindButton, "T");
    trigger.setBehavior(B::BehaviorTrigger, true);
    EXPECT_TRUE(trigger.setValue(127, false));
    EXPECT_EQ(trigger.normalizedValue, 0.0f); // a trigger is not switched by incoming values

    Assignment toggle(KindButton, "G");
    toggle.setValue(64, false); // 0 + 127 / 2 = 63: 64 counts as on
    EXPECT_EQ(toggle.normalizedValue, 1.0f);
    // 62 lies below the middle value 63 and switches the toggle off again.
    toggle.setValue(62, false);
    EXPECT_EQ(toggle.normalizedValue, 0.0f);

    // An assignment built without a kind refuses the value even with the second argument true.
    Assignment unset;
    EXPECT_FALSE(unset.setValue(3, true));
}

// makeHeldReleaseMidi sends the release for a control that is still down and nothing for one that
// is not. It covers gates and pressure notes alike.
TEST(AssignmentValues, HeldControlsAreReleased) {
    Assignment gate(KindButton, "G");
    gate.setBehavior(B::BehaviorGate, true);
    MidiWords out;
    gate.makePressMidi(out);
    // Drops the word of the press, so that what is compared is the release alone.
    out.clear();
    gate.makeHeldReleaseMidi(out);
    EXPECT_EQ(hexWords(out), (Hex{"B0 01 00"}));

    Assignment pressure(KindPadPressure, "P");
    pressure.setMessageType(MsgNote);
    // 0.9 is above the note-on threshold of 0.2, so the note is sounding when the release is asked
    // for.
    pressure.makeValueMidi(0.9f, out);
    out.clear();
    pressure.makeHeldReleaseMidi(out);
    EXPECT_EQ(hexWords(out), (Hex{"90 01 00"}));

    Assignment idle(KindButton, "I");
    out.clear();
    idle.makeHeldReleaseMidi(out);
    EXPECT_TRUE(out.empty());
}

// Values too large for their field lose the upper bits instead of spilling into the status or the
// next byte: number 200 becomes 72 (0x48), channel 17 becomes 1, and value 300 becomes 44 (0x2C).
TEST(AssignmentValues, MidiWordsKeepDataBytesInRange) {
    Assignment a(KindKnob, "K");
    a.midiNumber = 200;
    a.midiChannel = 17;
    a.lastValue = 300;
    MidiWords out;
    a.makeMidiWord(MsgControlChange, out);
    EXPECT_EQ(hexWords(out), (Hex{"B1 48 2C"}));
}

// One assignment is encoded as each type in turn. The MCU types ignore the channel 3 and use fixed
// ones, except for the fader, which takes the low four bits of its number: 0x25 gives channel 5,
// hence E5. Types with a 14-bit value send 45 05, low part first, while the others keep just the
// low seven bits, 0x45.
TEST(AssignmentValues, MidiWordOfEachMessageType) {
    Assignment a(KindKnob, "K");
    a.midiChannel = 3;
    a.midiNumber = 0x25;
    a.lastValue = 5 * 128 + 0x45; // a 14-bit value: 0x45 low, 5 high
    const struct {
        int32_t type;
        Hex expected; // the word appended after the one already there; none for a type without a word
    } cases[] = {
        {MsgMcuButton, {"90 25 45"}},
        {MsgMcuVPot, {"B0 25 45"}},
        {MsgMcuWheel, {"B0 3C 45"}},
        {MsgMcuChannel, {"E5 45 05"}},
        {MsgMcuMaster, {"E8 45 05"}},
        {MsgNote, {"93 25 45"}},
        {MsgPolyPressure, {"A3 25 45"}},
        {MsgControlChange, {"B3 25 45"}},
        {MsgProgramChange, {"C3 45 00"}},
        {MsgChannelPressure, {"D3 45 00"}},
        {MsgPitchBend, {"E3 45 05"}},
        {MsgSongPosition, {"F2 45 05"}},
        {MsgStart, {"FA 00 00"}},
        {MsgContinue, {"FB 00 00"}},
        {MsgStop, {"FC 00 00"}},
        {0, {}},
        {0x80, {}},
        {0xF0, {}},
    };
    for (const auto& c : cases) {
        // The list starts with a word already in it, so the test also shows that makeMidiWord
        // appends and does not replace. For a type without a word this first one must be all that
        // remains.
        MidiWords out{packMidiWord(0xB0, 1, 2)};
        a.makeMidiWord(c.type, out);
        Hex expected{"B0 01 02"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(hexWords(out), expected) << "type " << c.type;
    }
}

} // namespace
