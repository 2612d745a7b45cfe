// The LED pass after control events rewrites only the LEDs of the controls the events moved: whatever happened
// before (presses and releases, shift and deck buttons, deck pages switched with or without a report, host MIDI,
// editor edits, other templates, a reconnection, knobs), the LED bytes are those of a whole pass.

#include "DirixTestRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::Testing;

namespace {

constexpr uint32_t kButton = ControlClass::Button;

// The LEDs whose bytes differ, for the failure message.
std::string differences(const std::vector<uint8_t>& shown, const std::vector<uint8_t>& whole) {
    std::string text;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != whole[i])
            text += " LED " + std::to_string(i) + ": " + std::to_string(shown[i]) + " instead of " +
                    std::to_string(whole[i]) + ";";
    return text;
}

struct ModelCase {
    DirixModel model;
    uint32_t pad;    // a button with an RGB LED on the deck pages
    uint32_t upper;  // a button with a single LED
    uint32_t second; // another button with an LED, pressed together with the pad
    int32_t knob;    // an encoder with an assignment; -1 none
};

struct Step {
    std::string name;
    std::function<void(DirixRig&, const ModelCase&)> act;
    bool connected = true; // false: no pass writes LEDs after this step (and none is run to compare)
};

// The MIDI word the assignment sends when pressed, as the host would send it back.
uint32_t noteOf(DirixRig& rig, uint32_t button) {
    const Assignment* a = rig.map().findAssignmentByControlId(kButton + button);
    if (a == nullptr)
        return 0;
    MidiWords words;
    Assignment copy(*a);
    copy.makePressMidi(words);
    return words.empty() ? 0 : words.front();
}

// The editor's way: a copy of the assignment with the setting changed, handed to the handler.
void enablePad(DirixRig& rig, const ModelCase& c, bool enabled) {
    Assignment edited(*rig.map().findAssignmentByControlId(kButton + c.pad));
    edited.enabled = enabled;
    rig.handler->setAssignment(edited, false);
}

const std::vector<Step>& steps() {
    static const std::vector<Step> list = {
        {"pad pressed", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"pad released", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, false); }},
        {"button held", [](DirixRig& r, const ModelCase& c) { press(r, c.upper, true); }},
        {"pad and second button in one message",
         [](DirixRig& r, const ModelCase& c) {
             r.handler->onButtonEvents(buttonMessage({{c.pad, true}, {c.second, true}, {c.upper, false}}));
         }},
        {"both released",
         [](DirixRig& r, const ModelCase& c) {
             r.handler->onButtonEvents(buttonMessage({{c.pad, false}, {c.second, false}}));
         }},
        {"shift held", [](DirixRig& r, const ModelCase& c) { press(r, stateButton(c.model, 0), true); }},
        {"pad pressed with shift", [](DirixRig& r, const ModelCase& c) { click(r, c.pad); }},
        {"shift released", [](DirixRig& r, const ModelCase& c) { press(r, stateButton(c.model, 0), false); }},
        {"deck button", [](DirixRig& r, const ModelCase& c) { click(r, stateButton(c.model, 1)); }},
        {"pad on the other deck", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"deck page switched unreported, then a release",
         [](DirixRig& r, const ModelCase& c) {
             r.selectPage(0, 1);
             press(r, c.pad, false);
         }},
        {"host sends the button's note",
         [](DirixRig& r, const ModelCase& c) {
             const uint32_t word = noteOf(r, c.upper);
             if (word != 0)
                 r.handler->onMidiIn(midiMessage(2, {word})); // not the template's own port
         }},
        {"press after host MIDI", [](DirixRig& r, const ModelCase& c) { click(r, c.upper); }},
        {"editor disables the pad", [](DirixRig& r, const ModelCase& c) { enablePad(r, c, false); }},
        {"disabled pad pressed", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"editor enables it again", [](DirixRig& r, const ModelCase& c) { enablePad(r, c, true); }},
        {"pad released after the edit", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, false); }},
        {"knob moved",
         [](DirixRig& r, const ModelCase& c) {
             if (c.knob >= 0)
                 r.handler->onEncoderEvents(
                     valueMessage(Codes::EncoderEvents, {{static_cast<uint32_t>(c.knob), 0.8f}}));
         }},
        {"another template", [](DirixRig& r, const ModelCase&) { r.handler->addTemplate("Second", true); }},
        {"pad pressed in it", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"back to the first template", [](DirixRig& r, const ModelCase&) { r.handler->previousTemplate(false); }},
        {"pad released there", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, false); }},
        {"device gone", [](DirixRig& r, const ModelCase&) { r.handler->onConnectionStateChanged(false); }, false},
        // With the device on, the handler refreshes everything here; the rigs keep it off (no update threads).
        {"device back",
         [](DirixRig& r, const ModelCase&) {
             r.handler->onConnectionStateChanged(true);
             r.refresh();
         }},
        {"press after the reconnection", [](DirixRig& r, const ModelCase& c) { press(r, c.upper, true); }},
        {"release after the reconnection", [](DirixRig& r, const ModelCase& c) { press(r, c.upper, false); }},
        {"pad clicked", [](DirixRig& r, const ModelCase& c) { click(r, c.pad); }},
    };
    return list;
}

// The pad toggles its LED, the other two buttons light theirs while held: every press shows.
bool showsPresses(DirixRig& rig, const ModelCase& c) {
    Assignment* pad = rig.map().findAssignmentByControlId(kButton + c.pad);
    if (pad == nullptr)
        return false;
    pad->setBehavior(IButtonAssignment::BehaviorToggle, false);
    for (const uint32_t n : {c.upper, c.second}) {
        Assignment* a = rig.map().findAssignmentByControlId(kButton + n);
        if (a == nullptr)
            return false;
        a->setBehavior(IButtonAssignment::BehaviorGate, false);
        a->setOnIfDown(true, false);
    }
    return true;
}

class DirixLedPass : public ::testing::TestWithParam<ModelCase> {};

// Two handlers take the same steps; the second also runs a whole pass after each. Their LED bytes agree after every
// step.
TEST_P(DirixLedPass, EventsLeaveTheBytesOfAWholePass) {
    const ModelCase& c = GetParam();
    DirixRig events(c.model, false);
    DirixRig whole(c.model, false);
    for (DirixRig* rig : {&events, &whole}) {
        ASSERT_TRUE(showsPresses(*rig, c)) << "the template lacks the test's buttons";
        rig->refresh();
    }
    size_t stepsThatShowed = 0;
    for (const Step& step : steps()) {
        const std::vector<uint8_t> before = events.ledBytes();
        step.act(events, c);
        stepsThatShowed += events.ledBytes() != before ? 1 : 0;
        step.act(whole, c);
        if (step.connected)
            whole.refresh();
        const std::vector<uint8_t> shown = events.ledBytes();
        const std::vector<uint8_t> expected = whole.ledBytes();
        EXPECT_EQ(shown, expected) << "after '" << step.name << "':" << differences(shown, expected);
    }
    EXPECT_GE(stepsThatShowed, 8u) << "the steps no longer light and darken the buttons";
}

INSTANTIATE_TEST_SUITE_P(Models, DirixLedPass,
                         ::testing::Values(ModelCase{DirixModel::S8, 0x18, 0x07, 0x19, 8},
                                           ModelCase{DirixModel::D2, 0x2b, 0x07, 0x2c, 4},
                                           ModelCase{DirixModel::S5, 0x34, 0x12, 0x35, -1},
                                           ModelCase{DirixModel::S4MK2, 36, 12, 37, -1}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(dirixModelInfo(info.param.model).typeName);
                         });

} // namespace
