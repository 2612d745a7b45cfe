// What the groove-box templates keep to answer quickly stays right through edits: the index of the whole template's
// MIDI listeners, the layout generation, and the assignments the Studio's value refresh reads.

#include "GrooveTestSupport.h"

#include "../ScreenTestSupport.h"
#include "OV/QHL2/BrakkaUpdateThreads.h"
#include "OV/QHL2/TemplateXml.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::QHL2::GrooveTesting {
namespace {

uint32_t noteOn(const Assignment& a, uint32_t velocity) {
    return packMidiWord(0x90 + a.midiChannel, a.midiNumber, velocity);
}

// A matrix page's enabled button: what the template's own output of a note reaches.
Assignment& matrixButton(GrooveMap& map, uint32_t page, const char* id = "BtnA8") {
    Assignment* a = map.getPageCollection(0, 0)->getPage(page)->findAssignmentById(id);
    EXPECT_NE(a, nullptr) << id;
    return *a;
}

// The own output of one word: what changed and whether the template reports a change.
bool offer(GrooveMap& map, uint32_t word) {
    const uint32_t words[] = {word};
    return map.processMidiInput(words, true);
}

TEST(GrooveTemplateListeners, WordsReachEveryPageAndOnlyCurrentPagesReportAChange) {
    BrakkaRove::Map map(0);
    // Notes 0 and 75: only the first page has the one, only later pages the other.
    Assignment& onCurrent = matrixButton(map, 0, "BtnA8");
    Assignment& elsewhere = matrixButton(map, 1, "BtnH1");
    ASSERT_EQ(int(onCurrent.midiNumber), 0);
    ASSERT_EQ(int(elsewhere.midiNumber), 75);

    // The second page's button reached by its note: it follows, the template reports nothing (its page is not
    // current).
    EXPECT_FALSE(offer(map, noteOn(elsewhere, 100)));
    EXPECT_EQ(elsewhere.lastValue, 100);
    EXPECT_TRUE(offer(map, noteOn(onCurrent, 90)));
    EXPECT_EQ(onCurrent.lastValue, 90);

    // Made current (no rebuild of the index needed for that): now its change is reported.
    map.setCurrentPage(0, 0, 1);
    EXPECT_TRUE(offer(map, noteOn(elsewhere, 20)));
    EXPECT_EQ(elsewhere.lastValue, 20);
    EXPECT_FALSE(offer(map, noteOn(onCurrent, 30)));
    EXPECT_EQ(onCurrent.lastValue, 30);

    // Several words: each listener takes all of them once, the last one stands.
    const uint32_t words[] = {noteOn(elsewhere, 5), noteOn(onCurrent, 6), noteOn(elsewhere, 7)};
    EXPECT_TRUE(map.processMidiInput(words, true));
    EXPECT_EQ(elsewhere.lastValue, 7);
    EXPECT_EQ(onCurrent.lastValue, 6);

    // Disabled: not reached (its LED child still is).
    elsewhere.enabled = false;
    offer(map, noteOn(elsewhere, 64));
    EXPECT_EQ(elsewhere.lastValue, 7);
}

// Edits through the template's and pages' own operations, each followed by a word that only the edited state
// delivers right.
TEST(GrooveTemplateListeners, StayRightThroughEdits) {
    BrakkaRove::Map map(0);
    AssignmentMapCollBase& matrix = *map.getPageCollection(0, 0);
    ASSERT_FALSE(offer(map, packMidiWord(0x9F, 120, 1))) << "nothing listens on channel 16, note 120 yet";

    // A new number on a page that is not current: the old number no longer reaches it, the new one does.
    Assignment& moved = matrixButton(map, 2);
    const uint32_t oldWord = noteOn(moved, 11);
    moved.midiNumber = 120;
    moved.setMidiChannel(15);
    offer(map, oldWord);
    EXPECT_NE(moved.lastValue, 11);
    offer(map, noteOn(moved, 12));
    EXPECT_EQ(moved.lastValue, 12);

    // An assignment stored on a page after the index was built.
    auto added = std::make_unique<Assignment>(KindButton, "Added");
    added->setMessageType(MsgNote);
    added->setMidiChannel(14);
    added->midiNumber = 3;
    Assignment* addedPointer = added.get();
    matrix.getPage(5)->addAssignment(std::move(added), ControlClass::Button | 0x7F0, 0, true);
    offer(map, noteOn(*addedPointer, 44));
    EXPECT_EQ(addedPointer->lastValue, 44);

    // A page added, made current, then removed again: the words reach the pages that remain.
    AssignmentMap* extra = matrix.addPage("Extra", true, 0);
    Assignment& extraButton = *extra->findAssignmentById("BtnA8");
    EXPECT_TRUE(offer(map, noteOn(extraButton, 33)));
    EXPECT_EQ(extraButton.lastValue, 33);
    ASSERT_TRUE(matrix.removeCurrentPage());
    Assignment& nowCurrent = *matrix.currentPage()->findAssignmentById("BtnA8");
    EXPECT_TRUE(offer(map, noteOn(nowCurrent, 55)));
    EXPECT_EQ(nowCurrent.lastValue, 55);

    // Pages cleared and read again from the template's own file content.
    pugi::xml_document document;
    pugi::xml_node content = document.append_child("midi-map");
    map.writeDeviceXml(content, false);
    ASSERT_TRUE(map.readDeviceXml(content, false));
    Assignment& reread = matrixButton(map, 2);
    EXPECT_EQ(reread.midiNumber, 120);
    offer(map, noteOn(reread, 77));
    EXPECT_EQ(reread.lastValue, 77);
}

TEST(GrooveTemplateListeners, LayoutGenerationMovesWithEveryChangeOfWhatLookupsAnswer) {
    BrakkaStudio::Map map(0);
    AssignmentMapCollBase& knobs = *map.getPageCollection(0, 0);
    struct Step {
        const char* name;
        std::function<void()> change;
        bool moves;
    };
    const std::vector<Step> steps = {
        {"own assignment", [&] { map.addAssignment(std::make_unique<Assignment>(KindButton, "X"), 0x10000F00, 0, true); },
         true},
        {"page assignment",
         [&] { knobs.getPage(1)->addAssignment(std::make_unique<Assignment>(KindKnob, "Y"), 0x20000F00, 0, true); },
         true},
        {"refused assignment", [&] { map.addAssignment(std::make_unique<Assignment>(KindButton, "X"), 1, 0, true); },
         false},
        {"page selected", [&] { map.setCurrentPage(0, 0, 1); }, true},
        {"page pointer set", [&] { knobs.setCurrentPage(knobs.getPage(0)); }, true},
        {"page added", [&] { knobs.addPage("Third", false, 0); }, true},
        {"page moved", [&] { knobs.movePage(0, 2); }, true},
        {"page removed", [&] { knobs.removeCurrentPage(); }, true},
        {"value moved", [&] { knobs.currentPage()->findAssignmentById("EncoderKnob1")->setValue(99, false); }, false},
        {"option switched", [&] { map.setTemplateOptionEnabled(1, false); }, false},
        {"pages cleared", [&] { knobs.clearPages(); }, true},
    };
    for (const Step& step : steps) {
        const uint64_t before = map.layoutGeneration();
        step.change();
        EXPECT_EQ(map.layoutGeneration() != before, step.moves) << step.name;
    }
}

// The Studio in the values mode with its worker stopped: control events refresh the value records from the
// assignments the template's lookup finds now.
class StudioValueRefresh : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }

    void SetUp() override {
        handler = std::make_unique<BrakkaStudio::MapHandler>(nullptr);
        handler->setInService(true);
        handler->attachController(&proxy, true);
        handler->onConnectionStateChanged(true);
        handler->setDisplayMode(ScreenValues, true);
        thread = &dynamic_cast<BrakkaStudio::MapUpdateThread&>(handler->updateThread());
        thread->setRunning(false);
    }
    void TearDown() override { handler->setController(nullptr); }

    void turn(float movement, uint32_t knob = 0) {
        handler->onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {{knob, movement}}));
    }
    void pad(uint32_t index, uint32_t kind) { handler->onPadEvents(Testing::padMessage({{index, kind, 0.8f}})); }
    void hit(uint32_t index) { pad(index, 1); }
    void press(uint32_t button, bool down) { handler->onButtonEvents(Testing::buttonMessage({{button, down}})); }
    ControllerMap& map() { return *handler->getCurrentTemplate(); }
    Assignment& assignmentOf(uint32_t controlId) {
        Assignment* a = map().findAssignmentByControlId(controlId);
        if (a == nullptr) // gtest reports the exception as the test's failure
            throw std::runtime_error("no assignment for control " + std::to_string(controlId));
        return *a;
    }
    const Assignment& knob() { return assignmentOf(ControlClass::Knob | 0); }
    // An editor edit of the control's assignment; the handler reports it as a change of more than values.
    void edit(uint32_t controlId, const std::function<void(Assignment&)>& change) {
        Assignment copy;
        ASSERT_TRUE(handler->getAssignmentCopyByControlId(controlId, copy)) << std::hex << controlId;
        change(copy);
        handler->setAssignment(copy, false);
    }
    // The follower's assignment takes the leader's message: the leader's output moves it too.
    void shareMessage(uint32_t leader, uint32_t follower) {
        const Assignment& source = assignmentOf(leader);
        const int32_t type = source.messageType;
        const uint32_t channel = source.midiChannel;
        const uint32_t number = source.midiNumber;
        edit(follower, [&](Assignment& a) {
            a.setMessageType(type);
            a.setMidiChannel(channel);
            a.midiNumber = number;
        });
    }

    Testing::FakeController proxy;
    std::unique_ptr<BrakkaStudio::MapHandler> handler;
    BrakkaStudio::MapUpdateThread* thread = nullptr;
};

// What the values page shows of values: the records of the page buttons, knobs and group buttons, and the pads.
std::vector<std::string> shownValues(const BrakkaStudio::MapUpdateThread& t) {
    std::vector<std::string> lines;
    char line[400];
    const auto button = [&](const char* kind, size_t i, const ButtonValueRecord& r) {
        std::snprintf(line, sizeof line, "%s %zu: %s f%d v%d l%.4f", kind, i, r.text.data(), r.flags, r.value,
                      double(r.level));
        lines.emplace_back(line);
    };
    for (size_t i = 0; i < 8; ++i) {
        button("page button", i, t.buttonValues[i]);
        const KnobValueRecord& k = t.knobValues[i];
        std::snprintf(line, sizeof line, "knob %zu: %s f%d v%d c%d l%.4f", i, k.text.data(), k.flags, k.value,
                      k.centre, double(k.level));
        lines.emplace_back(line);
        button("group button", i, t.groupButtonValues[i]);
    }
    for (size_t slot = 0; slot < MapHandlerUpdateThread::kPads; ++slot) {
        std::snprintf(line, sizeof line, "pad slot %zu: %s lit %d colour %08X", slot, t.padNames[slot].data(),
                      int(t.padLit[slot]), t.padColours[slot]);
        lines.emplace_back(line);
    }
    return lines;
}

// What a full fill from the template shows now, on a thread of its own.
std::vector<std::string> fullFill(const ControllerMap& map) {
    BrakkaStudio::MapUpdateThread fresh(nullptr);
    fresh.fillValues(&map);
    fresh.fillPads(&map);
    return shownValues(fresh);
}

// Every step leaves the records as a full fill from the template would: the refresh reads again each record whose
// assignment an event of its control or MIDI (the template's own output, the host's) moved.
TEST_F(StudioValueRefresh, MatchesAFullFillAfterEveryStep) {
    namespace C = ControlClass;
    constexpr uint32_t kPageButton0 = 0x40, kPageButton3 = 0x41, kGroupB = 0x13;
    struct Step {
        const char* name;
        std::function<void()> take;
    };
    const std::vector<Step> steps = {
        {"knob 0 turned", [&] { turn(0.25f); }},
        {"knob 7 turned back", [&] { turn(-0.25f, 7); }},
        {"pad 0 hit", [&] { hit(0); }},
        {"pad 0 released", [&] { pad(0, 3); }},
        {"pad 6 pressure", [&] { pad(6, 4); }},
        {"page button 1 pressed", [&] { press(kPageButton0, true); }},
        {"page button 1 released", [&] { press(kPageButton0, false); }},
        {"group button B pressed", [&] { press(kGroupB, true); }},
        {"group button B released", [&] { press(kGroupB, false); }},
        {"knob 1 takes the message of knob 0", [&] { shareMessage(C::Knob | 0, C::Knob | 1); }},
        {"knob 0 turned, knob 1 follows", [&] { turn(0.5f); }},
        {"knob 0 turned back", [&] { turn(-0.25f); }},
        {"MIDI moved more elsewhere than the journal holds",
         [&] {
             const Assignment* elsewhere = map().getPageCollection(1, 0)->getPage(1)->findAssignmentByControlId(
                 C::PadTrigger | 0); // a pad of a group that is not current
             ASSERT_NE(elsewhere, nullptr);
             ValueJournal& journal = dynamic_cast<GrooveMap&>(map()).shownValuesJournal();
             for (size_t i = 0; i < ValueJournal::kCapacity; ++i)
                 journal.record(elsewhere);
         }},
        {"knob 0 turned past the full journal, knob 1 follows", [&] { turn(0.25f); }},
        {"page button 4 takes the message of page button 1",
         [&] { shareMessage(C::Button | kPageButton0, C::Button | kPageButton3); }},
        {"page button 1 pressed, 4 follows", [&] { press(kPageButton0, true); }},
        {"page button 1 released, 4 follows", [&] { press(kPageButton0, false); }},
        {"pad 3 a control change toggle lit while held",
         [&] {
             edit(C::PadTrigger | 3, [](Assignment& a) {
                 a.setMessageType(MsgControlChange);
                 a.setBehavior(IButtonAssignment::BehaviorToggle, true);
                 a.setOnIfDown(true, false);
             });
         }},
        {"pad 3 hit (on)", [&] { hit(3); }},
        {"pad 3 released", [&] { pad(3, 3); }},
        {"pad 3 hit (off, held)", [&] { hit(3); }},
        {"pad 3 released (off)", [&] { pad(3, 3); }},
        {"the host moves knob 2",
         [&] {
             const Assignment& k = assignmentOf(C::Knob | 2);
             handler->onMidiIn(Testing::midiMessage(0, {packMidiWord(0xB0 + k.midiChannel, k.midiNumber, 99)}));
         }},
        {"knob 2 turned", [&] { turn(0.25f, 2); }},
        {"second knob page selected", [&] { handler->selectSectionPage(0, 1, true); }},
        {"knob 0 of that page turned", [&] { turn(0.25f); }},
        {"pad 0 disabled by the editor", [&] { edit(C::PadTrigger | 0, [](Assignment& a) { a.enabled = false; }); }},
        {"pad 0 hit while disabled", [&] { hit(0); }},
        {"page button 1 takes the message of pad 15", [&] { shareMessage(C::PadTrigger | 15, C::Button | kPageButton0); }},
        {"many pads at once, pad 15 last",
         [&] {
             std::vector<Testing::PadEvent> all;
             for (uint32_t p = 0; p < 16; ++p)
                 for (uint32_t kind : {1u, 4u, 3u, 1u})
                     all.push_back(Testing::PadEvent{p, kind, 0.5f});
             handler->onPadEvents(Testing::padMessage(all));
         }},
        {"pad 15 released", [&] { pad(15, 3); }},
    };
    ASSERT_EQ(shownValues(*thread), fullFill(map())) << "after coming online";
    for (const Step& step : steps) {
        step.take();
        ASSERT_EQ(shownValues(*thread), fullFill(map())) << "after " << step.name;
    }
}

TEST_F(StudioValueRefresh, FollowsTheKnobOfTheCurrentPage) {
    turn(0.25f);
    turn(0.25f);
    EXPECT_EQ(thread->knobValues[0].value, knob().lastValue);
    const Assignment* first = &knob();

    // The second knob page made current without a change report (as an editor edit that reports later): the
    // next turn moves that page's knob, and the screen shows it, not the first page's.
    map().setCurrentPage(0, 0, 1);
    ASSERT_NE(&knob(), first);
    turn(0.75f);
    EXPECT_EQ(thread->knobValues[0].value, knob().lastValue);
    EXPECT_NE(thread->knobValues[0].value, first->lastValue);
}

// The host lights the pad and the editor disables it, as they do: each reports its change.
TEST_F(StudioValueRefresh, PadsShowTheirEnabledStateOfNow) {
    hit(0);
    hit(0);
    const Assignment& lit = assignmentOf(ControlClass::PadTrigger | 0);
    const size_t slot = 0; // pad 0 is in slot 0
    handler->onMidiIn(Testing::midiMessage(0, {packMidiWord(0x90 + lit.midiChannel, lit.midiNumber, 127)}));
    ASSERT_TRUE(lit.isLit());
    turn(0.25f);
    EXPECT_EQ(thread->padLit[slot], 1);
    edit(ControlClass::PadTrigger | 0, [](Assignment& a) { a.enabled = false; });
    turn(-0.25f);
    EXPECT_EQ(thread->padLit[slot], 0);
}

// A toggle pad whose LED shows its own state is lit while held: the held state alone moves what the screen shows.
TEST_F(StudioValueRefresh, PadsShowTheirHeldStateWhereTheirLitStateReadsIt) {
    edit(ControlClass::PadTrigger | 0, [](Assignment& a) {
        a.setMessageType(MsgControlChange); // a note pad keeps no held state
        a.setBehavior(IButtonAssignment::BehaviorToggle, true);
        a.setOnIfDown(true, false);
    });
    turn(0.25f);
    const Assignment& toggle = assignmentOf(ControlClass::PadTrigger | 0);
    const size_t slot = 0; // pad 0 is in slot 0
    ASSERT_EQ(thread->padLit[slot], 0);
    hit(0);
    EXPECT_EQ(thread->padLit[slot], 1) << "on and held";
    pad(0, 3);
    EXPECT_EQ(thread->padLit[slot], 1) << "on";
    hit(0);
    ASSERT_LT(toggle.normalizedValue, 0.5f);
    EXPECT_EQ(thread->padLit[slot], 1) << "off but held";
    pad(0, 3);
    EXPECT_EQ(thread->padLit[slot], 0) << "off";
}

} // namespace
} // namespace OV::QHL2::GrooveTesting
