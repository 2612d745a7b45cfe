// Control events reach the assignments that hold their control through an index of which stores hold each control,
// and lookups by control id use it too. Two handlers take the same steps, one with the index and one asking every
// store: after every step they have sent
// the same MIDI, every assignment of every page holds the same values, and the LEDs show the same bytes. The steps
// change what the index must follow: presses, shift and deck buttons, pages switched, added and removed, assignments
// added by the editor, host MIDI and other templates.

#include "DirixTestRig.h"

#include "../TemplateFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::Testing;
using OV::QHL2::TemplateFileTesting::documentText;

namespace {

constexpr uint32_t kButton = ControlClass::Button;

struct ModelCase {
    DirixModel model;
    uint32_t pad;   // a button that the deck pages hold
    uint32_t upper; // another button with an assignment
    int32_t knob;   // an encoder with an assignment; -1 none
};

// What a step left: the MIDI sent, whether a change was reported, the template with every value of every page, the
// LED bytes.
struct Outcome {
    Hex midi;
    bool reported = false;
    std::string values;
    std::vector<uint8_t> leds;
};

Outcome outcome(DirixRig& rig) {
    Outcome out;
    out.midi = rig.proxy.takeSent();
    out.reported = rig.handler->takeModifiedFlag();
    pugi::xml_document document;
    writeDeviceXml(rig.map(), document.append_child("template"), true);
    out.values = documentText(document);
    out.leds = rig.ledBytes();
    return out;
}

DirixMap& dirixMap(DirixRig& rig) {
    return static_cast<DirixMap&>(rig.map());
}

// The page at position n of the first collection, counted round (the F1 has two pages).
size_t pageAt(DirixRig& rig, size_t n) {
    return n % dirixMap(rig).collectionAt(0)->pageCount();
}

// A gate button assignment stored on a page of the first collection, for a control no store held before.
void addToPage(DirixRig& rig, size_t page, uint32_t button, const char* id) {
    AssignmentMap& target = *dirixMap(rig).collectionAt(0)->getPage(pageAt(rig, page));
    auto a = std::make_unique<Assignment>(KindButton, id);
    a->setBehavior(IButtonAssignment::BehaviorGate, false);
    a->setMcuNumberRecursive(100 + button);
    target.addAssignment(std::move(a), kButton + button, 0, true);
}

struct Step {
    std::string name;
    std::function<void(DirixRig&, const ModelCase&)> act;
};

const std::vector<Step>& steps() {
    // A button number that no default template of these models maps.
    static constexpr uint32_t kFree = 0x7F0;
    static const std::vector<Step> list = {
        {"pad pressed", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"pad released", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, false); }},
        {"pad and button in one message",
         [](DirixRig& r, const ModelCase& c) {
             r.handler->onButtonEvents(buttonMessage({{c.pad, true}, {c.upper, true}, {c.pad, false}}));
         }},
        {"button released", [](DirixRig& r, const ModelCase& c) { press(r, c.upper, false); }},
        {"shift held", [](DirixRig& r, const ModelCase& c) { press(r, stateButton(c.model, 0), true); }},
        {"pad clicked with shift", [](DirixRig& r, const ModelCase& c) { click(r, c.pad); }},
        {"shift released", [](DirixRig& r, const ModelCase& c) { press(r, stateButton(c.model, 0), false); }},
        {"deck button", [](DirixRig& r, const ModelCase& c) { click(r, stateButton(c.model, 1)); }},
        {"pad held on the other deck", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"page switched unreported, then a release",
         [](DirixRig& r, const ModelCase& c) {
             r.selectPage(0, pageAt(r, 1));
             press(r, c.pad, false);
         }},
        {"editor adds a button to a page that is not current, then it is pressed",
         [](DirixRig& r, const ModelCase&) {
             addToPage(r, 2, kFree, "RoutingTestA");
             click(r, kFree);
         }},
        {"the same button added to the current page, then pressed",
         [](DirixRig& r, const ModelCase&) {
             addToPage(r, 1, kFree, "RoutingTestB");
             press(r, kFree, true);
         }},
        {"that page left while the button is held, then released",
         [](DirixRig& r, const ModelCase&) {
             r.selectPage(0, pageAt(r, 2));
             press(r, kFree, false);
         }},
        {"a page added and made current, then the pad clicked",
         [](DirixRig& r, const ModelCase& c) {
             AssignmentMapCollBase& pages = *dirixMap(r).collectionAt(0);
             pages.addPage("Added", true, 0);
             click(r, c.pad);
         }},
        {"the current page removed, then the pad clicked",
         [](DirixRig& r, const ModelCase& c) {
             dirixMap(r).collectionAt(0)->removeCurrentPage();
             click(r, c.pad);
         }},
        {"host sends MIDI on another port",
         [](DirixRig& r, const ModelCase&) {
             r.handler->onMidiIn(midiMessage(2, {0x7F3C0090u, 0x7F3D0090u}));
         }},
        {"editor disables the pad",
         [](DirixRig& r, const ModelCase& c) {
             Assignment edited(*r.map().findAssignmentByControlId(kButton + c.pad));
             edited.enabled = false;
             r.handler->setAssignment(edited, false);
             click(r, c.pad);
         }},
        {"knob moved",
         [](DirixRig& r, const ModelCase& c) {
             if (c.knob >= 0)
                 r.handler->onEncoderEvents(
                     valueMessage(Codes::EncoderEvents, {{static_cast<uint32_t>(c.knob), 0.8f}}));
         }},
        {"another template", [](DirixRig& r, const ModelCase&) { r.handler->addTemplate("Second", true); }},
        {"pad held in it", [](DirixRig& r, const ModelCase& c) { press(r, c.pad, true); }},
        {"back to the first template, pad released",
         [](DirixRig& r, const ModelCase& c) {
             r.handler->previousTemplate(false);
             press(r, c.pad, false);
         }},
        {"pad clicked", [](DirixRig& r, const ModelCase& c) { click(r, c.pad); }},
    };
    return list;
}

class DirixEventRouting : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DirixEventRouting, TheIndexReachesWhatAskingEveryStoreReaches) {
    const ModelCase& c = GetParam();
    DirixRig indexed(c.model, false);
    DirixRig asking(c.model, false);
    ASSERT_NE(indexed.map().findAssignmentByControlId(kButton + c.pad), nullptr);
    ASSERT_NE(indexed.map().findAssignmentByControlId(kButton + c.upper), nullptr);
    const auto useIndex = [](DirixRig& rig, bool used) { dirixMap(rig).setControlRoutesUsed(used); };
    size_t stepsThatSent = 0;
    for (const Step& step : steps()) {
        useIndex(indexed, true);
        useIndex(asking, false); // set again: a step may bring another template
        step.act(indexed, c);
        step.act(asking, c);
        const Outcome shown = outcome(indexed);
        const Outcome expected = outcome(asking);
        stepsThatSent += shown.midi.empty() ? 0 : 1;
        EXPECT_EQ(shown.midi, expected.midi) << "MIDI after '" << step.name << "'";
        EXPECT_EQ(shown.reported, expected.reported) << "change report after '" << step.name << "'";
        EXPECT_TRUE(shown.values == expected.values) << "values after '" << step.name << "'";
        EXPECT_EQ(shown.leds, expected.leds) << "LEDs after '" << step.name << "'";
    }
    EXPECT_GE(stepsThatSent, 8u) << "the steps no longer send MIDI";
}

INSTANTIATE_TEST_SUITE_P(Models, DirixEventRouting,
                         ::testing::Values(ModelCase{DirixModel::S8, 0x18, 0x07, 8},
                                           ModelCase{DirixModel::S4MK2, 36, 12, -1},
                                           ModelCase{DirixModel::S5, 0x34, 0x12, -1},
                                           ModelCase{DirixModel::D2, 0x2b, 0x07, 4},
                                           ModelCase{DirixModel::F1, 5, 0x1b, -1}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) {
                             return std::string(dirixModelInfo(info.param.model).typeName);
                         });

} // namespace
