// What the groove-box templates keep to answer quickly stays right through edits: the index of the whole template's
// MIDI listeners, the table of control look-ups, the layout generation, and the assignments the Studio's value
// refresh reads.

#include "GrooveTestSupport.h"

#include "../ScreenTestSupport.h"
#include "OV/QHL2/TemplateXml.h"
#include "groovebox/BrakkaUpdateThreads.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <map>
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

// Each assignment of the template in store order with its place: "own" or "collection/page", and its id.
std::vector<std::pair<const Assignment*, std::string>> placesOf(const GrooveMap& map) {
    std::vector<std::pair<const Assignment*, std::string>> places;
    const auto take = [&](const IMapAssignmentStorage& store, const std::string& where) {
        for (const Assignment* a : store.assignments())
            places.emplace_back(a, where + " " + a->id);
    };
    take(map, "own");
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
        for (size_t p = 0; p < map.getPageCollection(c, 0)->pageCount(); ++p)
            take(*map.getPageCollection(c, 0)->getPage(p), std::to_string(c) + "/" + std::to_string(p));
    return places;
}

// Every value of every assignment, and what the two journals hold (which they give up then), by place. The
// journals' order follows the order of the listener index, which follows the stores' memory: their readers take
// them as sets, and so does this.
std::vector<std::string> stateOf(GrooveMap& map) {
    const std::vector<std::pair<const Assignment*, std::string>> places = placesOf(map);
    std::vector<std::string> lines;
    for (const auto& [a, place] : places) {
        char text[160];
        std::snprintf(text, sizeof text, "%s v%d e%d n%08X t%d", place.c_str(), a->lastValue, a->lastExtValue,
                      std::bit_cast<uint32_t>(a->normalizedValue), a->wheel.tickDelta);
        lines.push_back(text);
    }
    const std::map<const Assignment*, std::string> placeOf(places.begin(), places.end());
    for (ValueJournal* journal : {&map.valueJournal(), &map.shownValuesJournal()}) {
        lines.push_back(journal->overflowed() ? "journal overflowed" : "journal");
        const size_t first = lines.size();
        for (const ValueJournal::Entry& entry : journal->entries())
            lines.push_back(entry.assignment != nullptr ? placeOf.at(entry.assignment)
                                                        : "control " + std::to_string(entry.controlId));
        std::sort(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
        journal->clear();
    }
    return lines;
}

// A template offers a single word of its own output through the leaner path; a second template of the family offers
// every word as it offers several. Both take the same steps: after each, both answered the same and hold the same
// values, and their journals hold the same assignments.
TEST(GrooveTemplateListeners, OneOwnWordAnswersAsTheFullPathDoes) {
    struct Step {
        const char* name;
        std::function<std::vector<uint32_t>(GrooveMap&)> act; // the words to offer after any edit it made
        bool fromOwnOutput = true;
    };
    const auto word = [](uint32_t w) { return [w](GrooveMap&) { return std::vector<uint32_t>{w}; }; };
    const auto buttonNote = [](uint32_t page, const char* id, uint32_t velocity) {
        return [=](GrooveMap& map) { return std::vector<uint32_t>{noteOn(matrixButton(map, page, id), velocity)}; };
    };
    const auto padNote = [](uint32_t page, uint32_t pad, uint32_t status, uint32_t velocity) {
        return [=](GrooveMap& map) {
            const Assignment* a =
                map.getPageCollection(1, 0)->getPage(page)->findAssignmentByControlId(ControlClass::PadTrigger | pad);
            EXPECT_NE(a, nullptr) << pad;
            return std::vector<uint32_t>{packMidiWord(status + a->midiChannel, a->midiNumber, velocity)};
        };
    };
    const std::vector<Step> roveSteps = {
        {"a matrix note", buttonNote(0, "BtnG4", 127)},
        {"the same note again", buttonNote(0, "BtnG4", 127)},
        {"its note-off",
         [](GrooveMap& map) {
             const Assignment& a = matrixButton(map, 0, "BtnG4");
             return std::vector<uint32_t>{packMidiWord(0x80 + a.midiChannel, a.midiNumber, 64)};
         }},
        {"a note of a later page", buttonNote(1, "BtnH1", 90)},
        {"a controller", word(packMidiWord(0xB0, 42, 70))},
        {"a pitch bend", word(packMidiWord(0xE0, 3, 100))},
        {"a program change", word(packMidiWord(0xC0, 7, 0))},
        {"start", word(0xFA)},
        {"clock", word(0xF8)},
        {"a note no listener holds", word(packMidiWord(0x9F, 120, 5))},
        {"stop", word(0xFC)},
        {"song position", word(packMidiWord(0xF2, 5, 1))},
        {"second page current",
         [&](GrooveMap& map) {
             map.setCurrentPage(0, 0, 1);
             return buttonNote(1, "BtnH1", 30)(map);
         }},
        {"a button disabled",
         [&](GrooveMap& map) {
             matrixButton(map, 2, "BtnG4").enabled = false;
             return buttonNote(0, "BtnG4", 100)(map);
         }},
        {"a button made a controller",
         [&](GrooveMap& map) {
             Assignment& a = matrixButton(map, 3, "BtnG4");
             a.setMessageType(MsgControlChange);
             return std::vector<uint32_t>{packMidiWord(0xB0 + a.midiChannel, a.midiNumber, 99)};
         }},
        {"two words",
         [&](GrooveMap& map) {
             return std::vector<uint32_t>{noteOn(matrixButton(map, 0, "BtnG4"), 1), packMidiWord(0xB0, 42, 2)};
         }},
        {"a host note", buttonNote(0, "BtnG4", 77), false},
    };
    const std::vector<Step> studioSteps = {
        {"a pad's note", padNote(0, 5, 0x90, 114)},
        {"the same again", padNote(0, 5, 0x90, 114)},
        {"a softer one", padNote(0, 5, 0x90, 38)},
        {"a note no listener holds", word(packMidiWord(0x9F, 120, 5))},
        {"its note-off", padNote(0, 5, 0x80, 0)},
        {"a pad of group B", padNote(1, 9, 0x90, 60)},
        {"group B current",
         [&](GrooveMap& map) {
             map.setCurrentPage(1, 0, 1);
             return padNote(1, 9, 0x90, 61)(map);
         }},
        {"pad in group A again", padNote(0, 5, 0x90, 20)},
    };
    for (const bool rove : {true, false}) {
        std::unique_ptr<GrooveMap> lean;
        std::unique_ptr<GrooveMap> full;
        if (rove) {
            lean = std::make_unique<BrakkaRove::Map>(0);
            full = std::make_unique<BrakkaRove::Map>(0);
        } else {
            lean = std::make_unique<BrakkaStudio::Map>(0);
            full = std::make_unique<BrakkaStudio::Map>(0);
        }
        full->setOwnWordPathUsed(false);
        size_t reported = 0;
        for (const Step& step : rove ? roveSteps : studioSteps) {
            const std::vector<uint32_t> leanWords = step.act(*lean);
            const std::vector<uint32_t> fullWords = step.act(*full);
            ASSERT_EQ(leanWords, fullWords) << step.name;
            const bool answer = lean->processMidiInput(leanWords, step.fromOwnOutput);
            EXPECT_EQ(answer, full->processMidiInput(fullWords, step.fromOwnOutput))
                << (rove ? "Rove, " : "Studio, ") << step.name;
            reported += answer;
            const std::vector<std::string> leanState = stateOf(*lean);
            const std::vector<std::string> fullState = stateOf(*full);
            ASSERT_EQ(leanState.size(), fullState.size()) << step.name;
            for (size_t i = 0; i < leanState.size(); ++i)
                ASSERT_EQ(leanState[i], fullState[i]) << (rove ? "Rove, " : "Studio, ") << step.name;
        }
        // The steps reach current pages, not only others.
        EXPECT_GE(reported, 4u) << (rove ? "Rove" : "Studio");
    }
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
    writeDeviceXml(map, content, false);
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
        {"own assignment",
         [&] { map.addAssignment(std::make_unique<Assignment>(KindButton, "X"), 0x10000F00, 0, true); }, true},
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

// Every control id an assignment of the template holds, and a few that none holds.
std::vector<uint32_t> controlIdsOf(GrooveMap& map) {
    std::vector<uint32_t> ids = {NoControl, ControlClass::Button | 0x0FFFFFFF, ControlClass::PadTrigger | 999};
    const auto take = [&](const IMapAssignmentStorage& store) {
        for (const Assignment* a : store.assignments())
            ids.push_back(a->controlId);
    };
    take(map);
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
        for (size_t p = 0; p < map.getPageCollection(c, 0)->pageCount(); ++p)
            take(*map.getPageCollection(c, 0)->getPage(p));
    return ids;
}

// The Studio and the Rove look their controls up in their own store, then in the current page of each collection
// in order: the base template's look-up through the stores is the reference of the kept table.
TEST(GrooveControlTable, AnswersAsTheStoresDoThroughLayoutChanges) {
    for (const bool rove : {false, true}) {
        std::unique_ptr<GrooveMap> built;
        if (rove)
            built = std::make_unique<BrakkaRove::Map>(0);
        else
            built = std::make_unique<BrakkaStudio::Map>(0);
        GrooveMap& map = *built;
        AssignmentMapCollBase& first = *map.getPageCollection(0, 0);
        AssignmentMapCollBase& second = *map.getPageCollection(1, 0);
        struct Step {
            const char* name;
            std::function<void()> change;
        };
        const std::vector<Step> steps = {
            {"as built", [] {}},
            {"first collection's page 2", [&] { map.setCurrentPage(0, 0, 2); }},
            {"second collection's page 3", [&] { map.setCurrentPage(1, 0, 3); }},
            {"own assignment over a page's control",
             [&] {
                 const uint32_t id = first.currentPage()->assignments().front()->controlId;
                 map.addAssignment(std::make_unique<Assignment>(KindButton, "Own"), id, 0, true);
             }},
            {"assignment on the current page",
             [&] {
                 first.currentPage()->addAssignment(std::make_unique<Assignment>(KindKnob, "New"), 0x20000F01, 0, true);
             }},
            {"page added and made current", [&] { first.addPage("Extra", true, 0); }},
            {"page moved", [&] { first.movePage(0, 1); }},
            {"current page removed", [&] { first.removeCurrentPage(); }},
            {"pages cleared", [&] { second.clearPages(); }},
            {"a page again", [&] { second.addPage("Only", true, 1); }},
        };
        for (const Step& step : steps) {
            step.change();
            // Once before the table is made again (the stores answer), once after a word made it.
            for (const bool rebuilt : {false, true}) {
                if (rebuilt)
                    offer(map, packMidiWord(0x90, 1, 1));
                for (const uint32_t id : controlIdsOf(map))
                    ASSERT_EQ(map.findAssignmentByControlId(id), map.ControllerMap::findAssignmentByControlId(id))
                        << (rove ? "Rove, " : "Studio, ") << step.name << ", control " << std::hex << id;
            }
        }
    }
}

// Two handlers of one family take the same steps; before every step the second's template forgets what it keeps
// (its current pages selected again move the layout generation), so that its look-ups go through the stores and its
// listener index is made anew, and it offers its own single words as it offers several. After every step both
// templates hold the same values, and both sent the same words.
class KeptLookups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ScreenTesting::registerResources(); }

    struct Side {
        Testing::FakeController proxy;
        std::unique_ptr<MapHandler> handler;
    };
    using Act = std::function<void(MapHandler&)>;
    struct Step {
        const char* name;
        Act act;
    };

    void start(const std::function<std::unique_ptr<MapHandler>(ControllerBase*)>& make) {
        for (Side* side : {&kept, &plain}) {
            side->handler = make(nullptr);
            if (auto* ut = dynamic_cast<MapHandlerUT*>(side->handler.get()))
                ut->updateThread().setRunning(false);
            side->handler->setInService(true);
            side->handler->attachController(&side->proxy, true);
            side->handler->onConnectionStateChanged(true);
            side->proxy.takeSent();
        }
    }
    void TearDown() override {
        for (Side* side : {&kept, &plain})
            if (side->handler)
                side->handler->setController(nullptr);
    }

    static GrooveMap& grooveOf(MapHandler& handler) { return dynamic_cast<GrooveMap&>(*handler.getCurrentTemplate()); }

    static void forget(MapHandler& handler) {
        GrooveMap& map = grooveOf(handler);
        map.setOwnWordPathUsed(false);
        for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c) {
            AssignmentMapCollBase& pages = *map.getPageCollection(c, 0);
            if (pages.currentPage() != nullptr)
                pages.selectPage(static_cast<size_t>(pages.indexOf(pages.currentPage())));
        }
    }

    // Every value an assignment holds, store by store, in id order.
    static std::vector<std::string> valuesOf(MapHandler& handler) {
        GrooveMap& map = grooveOf(handler);
        std::vector<std::string> lines;
        const auto take = [&](const IMapAssignmentStorage& store, const std::string& where) {
            for (const Assignment* a : store.assignments()) {
                char text[200];
                std::snprintf(text, sizeof text, "%s %s v%d e%d n%08X t%d p%d s%u r%08X", where.c_str(), a->id.c_str(),
                              a->lastValue, a->lastExtValue, std::bit_cast<uint32_t>(a->normalizedValue),
                              a->wheel.tickDelta, a->button.pressed, a->touchstripPosition,
                              std::bit_cast<uint32_t>(a->relativeRemainder));
                lines.push_back(text);
            }
        };
        take(map, "own");
        for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c)
            for (size_t p = 0; p < map.getPageCollection(c, 0)->pageCount(); ++p)
                take(*map.getPageCollection(c, 0)->getPage(p), std::to_string(c) + "/" + std::to_string(p));
        return lines;
    }

    void run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            forget(*plain.handler);
            step.act(*kept.handler);
            step.act(*plain.handler);
            const std::vector<std::string> keptValues = valuesOf(*kept.handler);
            const std::vector<std::string> plainValues = valuesOf(*plain.handler);
            ASSERT_EQ(keptValues.size(), plainValues.size()) << step.name;
            for (size_t i = 0; i < keptValues.size(); ++i)
                ASSERT_EQ(keptValues[i], plainValues[i]) << step.name;
            ASSERT_EQ(kept.proxy.takeSent(), plain.proxy.takeSent()) << step.name;
        }
    }

    static Act buttons(std::vector<std::pair<uint32_t, bool>> entries) {
        return [entries](MapHandler& h) { h.onButtonEvents(Testing::buttonMessage(entries)); };
    }
    static Act pads(std::vector<Testing::PadEvent> entries) {
        return [entries](MapHandler& h) { h.onPadEvents(Testing::padMessage(entries)); };
    }
    static Act hostMidi(std::vector<uint32_t> words) {
        return [words](MapHandler& h) { h.onMidiIn(Testing::midiMessage(Testing::kHostPort, words)); };
    }
    // An edit of the current template's assignment on page p of collection c, as the editor makes it under the
    // handler's lock.
    static Act edit(uint32_t c, size_t p, const char* id, std::function<void(Assignment&)> change) {
        return [=](MapHandler& h) {
            Assignment* a = grooveOf(h).getPageCollection(c, 0)->getPage(p)->findAssignmentById(id);
            ASSERT_NE(a, nullptr) << id;
            change(*a);
        };
    }

    Side kept;
    Side plain;
};

TEST_F(KeptLookups, RoveMatrixButtonsPagesEditsAndHostInput) {
    start([](ControllerBase* p) { return std::make_unique<BrakkaRove::MapHandler>(p, 0); });
    // Button 0x30 is BtnG4 of every matrix page: notes 38, 50, 62 and 74 on pages 1 to 4.
    run({
        {"press", buttons({{0x30, true}})},
        {"release", buttons({{0x30, false}})},
        {"two buttons at once", buttons({{0x12, true}, {0x30, true}})},
        {"both released", buttons({{0x12, false}, {0x30, false}})},
        {"matrix page 2", buttons({{2, true}, {2, false}})},
        {"press on page 2", buttons({{0x30, true}})},
        {"host note to page 3's button", hostMidi({packMidiWord(0x90, 62, 99)})},
        {"host note-off and a controller", hostMidi({packMidiWord(0x80, 62, 0), packMidiWord(0xB0, 42, 70)})},
        {"page 4's button takes page 2's note", edit(0, 3, "BtnG4", [](Assignment& a) { a.midiNumber = 50; })},
        {"release on page 2", buttons({{0x30, false}})},
        {"page 1's button to channel 2", edit(0, 0, "BtnG4", [](Assignment& a) { a.setMidiChannel(1); })},
        {"host note on channel 2", hostMidi({packMidiWord(0x91, 38, 33)})},
        {"page 3's button disabled", edit(0, 2, "BtnG4", [](Assignment& a) { a.enabled = false; })},
        {"press again", buttons({{0x30, true}})},
        {"page added and made current",
         [](MapHandler& h) { grooveOf(h).getPageCollection(0, 0)->addPage("Extra", true, 0); }},
        {"press on the added page", buttons({{0x30, false}, {0x30, true}})},
        {"level page 3", buttons({{92, true}, {92, false}})},
        {"second template", [](MapHandler& h) { h.addTemplate("Second", true); }},
        {"press in the second template", buttons({{0x30, false}, {0x30, true}})},
        {"first template again", [](MapHandler& h) { h.selectTemplate(0, false); }},
        {"release in the first template", buttons({{0x30, false}})},
    });
}

TEST_F(KeptLookups, StudioPadsGroupsEditsAndHostInput) {
    start([](ControllerBase* p) { return std::make_unique<BrakkaStudio::MapHandler>(p); });
    run({
        {"hit", pads({{5, 1, 0.9f}})},
        {"release", pads({{5, 3, 0.0f}})},
        {"two pads, pressure and a release", pads({{0, 1, 0.3f}, {0, 4, 0.5f}, {7, 1, 1.0f}, {0, 3, 0.0f}})},
        {"pad group B", buttons({{17, true}, {17, false}})},
        {"hit in group B", pads({{5, 1, 0.6f}})},
        {"host notes", hostMidi({packMidiWord(0x90, 41, 90), packMidiWord(0x99, 36, 20)})},
        {"group A's pad takes group B's note",
         [](MapHandler& h) {
             AssignmentMap& a = *grooveOf(h).getPageCollection(1, 0)->getPage(0);
             AssignmentMap& b = *grooveOf(h).getPageCollection(1, 0)->currentPage();
             ASSERT_NE(&a, &b);
             const Assignment& source = *b.findAssignmentByControlId(ControlClass::PadTrigger | 5);
             Assignment& target = *a.findAssignmentByControlId(ControlClass::PadTrigger | 9);
             target.setMidiChannel(source.midiChannel);
             target.midiNumber = source.midiNumber.value();
         }},
        {"release in group B", pads({{5, 3, 0.0f}})},
        {"hit again", pads({{5, 1, 0.2f}})},
        {"pad group A", buttons({{16, true}, {16, false}})},
        {"hit in group A", pads({{9, 1, 0.7f}, {5, 1, 0.4f}})},
        {"second template", [](MapHandler& h) { h.addTemplate("Second", true); }},
        {"hit in the second template", pads({{5, 1, 0.5f}})},
        {"first template again", [](MapHandler& h) { h.selectTemplate(0, false); }},
        {"releases", pads({{5, 3, 0.0f}, {9, 3, 0.0f}})},
    });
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
        std::snprintf(line, sizeof line, "knob %zu: %s f%d v%d c%d l%.4f", i, k.text.data(), k.flags, k.value, k.centre,
                      double(k.level));
        lines.emplace_back(line);
        button("group button", i, t.sharedState().groupButtonValues[i]);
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
             handler->onMidiIn(
                 Testing::midiMessage(Testing::kHostPort, {packMidiWord(0xB0 + k.midiChannel, k.midiNumber, 99)}));
         }},
        {"knob 2 turned", [&] { turn(0.25f, 2); }},
        {"second knob page selected", [&] { handler->selectSectionPage(0, 1, true); }},
        {"knob 0 of that page turned", [&] { turn(0.25f); }},
        {"pad 0 disabled by the editor", [&] { edit(C::PadTrigger | 0, [](Assignment& a) { a.enabled = false; }); }},
        {"pad 0 hit while disabled", [&] { hit(0); }},
        {"page button 1 takes the message of pad 15",
         [&] { shareMessage(C::PadTrigger | 15, C::Button | kPageButton0); }},
        {"many pads at once, pad 15 last",
         [&] {
             std::vector<Testing::PadEvent> all;
             for (uint32_t p = 0; p < 16; ++p)
                 for (uint32_t kind : {1u, 4u, 3u, 1u})
                     all.push_back(Testing::PadEvent{p, kind, 0.5f});
             handler->onPadEvents(Testing::padMessage(all));
         }},
        {"pad 15 released", [&] { pad(15, 3); }},
        // A mode switch writes the records in full; the refreshes after it start from what it wrote.
        {"pads mode, pad 2 hit",
         [&] {
             handler->setDisplayMode(ScreenPads, true);
             hit(2);
         }},
        {"knob 3 turned in the pads mode", [&] { turn(0.25f, 3); }},
        // A pad comes back by an event to the lit state the last refresh saw while the records show another one.
        {"the values mode: pad 2 hit and released; hit in the monitor; released in the values mode",
         [&] {
             handler->setDisplayMode(ScreenValues, true);
             hit(2);
             pad(2, 3);
             handler->setDisplayMode(ScreenMonitor, true);
             hit(2);
             handler->setDisplayMode(ScreenValues, true);
             pad(2, 3);
         }},
        {"pad 2 hit after the monitor", [&] { hit(2); }},
    };
    ASSERT_EQ(shownValues(*thread), fullFill(map())) << "after coming online";
    for (const Step& step : steps) {
        step.take();
        ASSERT_EQ(shownValues(*thread), fullFill(map())) << "after " << step.name;
    }
}

// The monitor page shows the last pad that had an event, also when the values refresh took the event.
TEST_F(StudioValueRefresh, MarksTheLastPadForTheMonitor) {
    struct Step {
        const char* name;
        std::function<void()> take;
        uint32_t pad;
    };
    const std::vector<Step> steps = {
        {"pad 5 hit", [&] { hit(5); }, 5},
        {"knob turned", [&] { turn(0.25f); }, 5},
        {"pad 5 released", [&] { pad(5, 3); }, 5},
        {"pad 2 pressure", [&] { pad(2, 4); }, 2},
        {"pad 5 hit again", [&] { hit(5); }, 5},
        {"the monitor: a knob event shows the knob",
         [&] {
             handler->setDisplayMode(ScreenMonitor, true);
             turn(0.25f);
             handler->setDisplayMode(ScreenValues, true);
         },
         ~0u},
        {"pad 5 hit after the monitor", [&] { hit(5); }, 5},
    };
    for (const Step& step : steps) {
        step.take();
        const auto data = thread->lockScreenData();
        EXPECT_EQ(thread->infoIsPad, step.pad != ~0u) << step.name;
        if (step.pad != ~0u) {
            EXPECT_EQ(thread->infoPad, step.pad) << step.name;
        }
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
    handler->onMidiIn(
        Testing::midiMessage(Testing::kHostPort, {packMidiWord(0x90 + lit.midiChannel, lit.midiNumber, 127)}));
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
