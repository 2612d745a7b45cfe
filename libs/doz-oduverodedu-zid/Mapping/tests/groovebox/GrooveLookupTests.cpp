// What the groove-box templates keep to answer quickly stays right through edits: the index of the whole template's
// MIDI listeners, the layout generation, and the assignments the Studio's value refresh reads.

#include "GrooveTestSupport.h"

#include "../ScreenTestSupport.h"
#include "OV/QHL2/BrakkaUpdateThreads.h"
#include "OV/QHL2/TemplateXml.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <memory>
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

// The Studio in the values mode with its worker stopped: a knob turn refreshes the value records from the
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

    void turn(float movement) { handler->onEncoderEvents(Testing::valueMessage(Codes::EncoderEvents, {{0, movement}})); }
    void hit(uint32_t pad) { handler->onPadEvents(Testing::padMessage({{pad, 1, 0.8f}})); }
    ControllerMap& map() { return *handler->getCurrentTemplate(); }
    const Assignment& knob() { return *map().findAssignmentByControlId(ControlClass::Knob | 0); }

    Testing::FakeController proxy;
    std::unique_ptr<BrakkaStudio::MapHandler> handler;
    BrakkaStudio::MapUpdateThread* thread = nullptr;
};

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

TEST_F(StudioValueRefresh, PadsShowTheirEnabledStateOfNow) {
    hit(0);
    hit(0);
    Assignment& pad = *map().findAssignmentByControlId(ControlClass::PadTrigger | 0);
    const size_t slot = 0; // pad 0 is in slot 0
    pad.setValue(127, false);
    pad.lastExtValue = 127;
    ASSERT_TRUE(pad.isLit());
    turn(0.25f);
    EXPECT_EQ(thread->padLit[slot], 1);
    pad.enabled = false;
    turn(-0.25f);
    EXPECT_EQ(thread->padLit[slot], 0);
}

// A toggle pad whose LED shows its own state is lit while held: the held state alone moves what the screen shows.
TEST_F(StudioValueRefresh, PadsShowTheirHeldStateWhereTheirLitStateReadsIt) {
    Assignment copy;
    ASSERT_TRUE(handler->getAssignmentCopyByControlId(ControlClass::PadTrigger | 0, copy));
    copy.setBehavior(IButtonAssignment::BehaviorToggle, true);
    copy.setOnIfDown(true, false);
    handler->setAssignment(copy, false);
    turn(0.25f);
    Assignment& pad = *map().findAssignmentByControlId(ControlClass::PadTrigger | 0);
    const size_t slot = 0; // pad 0 is in slot 0
    ASSERT_EQ(thread->padLit[slot], 0);
    pad.button.pressed = 1;
    ASSERT_TRUE(pad.isLit());
    turn(-0.25f);
    EXPECT_EQ(thread->padLit[slot], 1);
    pad.button.pressed = 0;
    turn(0.25f);
    EXPECT_EQ(thread->padLit[slot], 0);
}

} // namespace
} // namespace OV::QHL2::GrooveTesting
