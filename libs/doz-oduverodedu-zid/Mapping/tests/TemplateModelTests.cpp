#include "MappingTestSupport.h"

#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/TemplateProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

// Counts the assignments it visits and records their ids.
class IdCollector : public AssignmentModifier {
public:
    void visit(Assignment& assignment) override { ids.push_back(assignment.id); }
    std::vector<std::string> ids;
};

std::vector<std::string> pageNames(const AssignmentMapCollBase& pages) {
    std::vector<std::string> names;
    for (size_t i = 0; i < pages.pageCount(); ++i)
        names.push_back(pages.getPage(i)->displayName());
    return names;
}

TEST(AssignmentStore, UniqueByIdAndControlId) {
    AssignmentMap map("controls", 0);
    EXPECT_FALSE(map.addAssignment(nullptr, 1, 0, true));
    EXPECT_TRUE(map.addAssignment(std::make_unique<Assignment>(KindKnob, "A"), 0x20000001, 0, true));
    // Same control id: still true, the second one is dropped.
    EXPECT_TRUE(map.addAssignment(std::make_unique<Assignment>(KindKnob, "B"), 0x20000001, 0, true));
    // Same id: dropped too.
    EXPECT_TRUE(map.addAssignment(std::make_unique<Assignment>(KindKnob, "A"), 0x20000002, 0, true));
    EXPECT_EQ(map.assignmentCount(), 1u);
    EXPECT_EQ(map.findAssignmentById("B"), nullptr);

    // Only one assignment without a control fits.
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "C"), NoControl, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "D"), NoControl, 0, true);
    EXPECT_EQ(map.assignmentCount(), 2u);
    EXPECT_EQ(map.findAssignmentById("D"), nullptr);

    // Section -1 is stored as 0.
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "E"), 0x20000003, -1, false);
    EXPECT_EQ(map.findAssignmentById("E")->section, 0);
    EXPECT_FALSE(map.findAssignmentById("E")->enabled);
}

TEST(AssignmentStore, OrdersAndLookups) {
    AssignmentMap map("controls", 0);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Pad10"), 0x80000001, 1, true);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Pad1"), 0x10000001, 1, true);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Pad2"), 0x20000001, 0, true);

    IdCollector visitor;
    map.forEachAssignment(visitor);
    EXPECT_EQ(visitor.ids, (std::vector<std::string>{"Pad1", "Pad10", "Pad2"}));

    EXPECT_EQ(map.findAssignmentByControlId(0x80000001)->id, "Pad10");
    EXPECT_TRUE(map.findAssignment(0x80000001, 1));
    EXPECT_FALSE(map.findAssignment(0x80000001, 0));

    std::vector<std::string> sectionOne;
    for (const Assignment* a : map.assignmentsOfSection(1))
        sectionOne.push_back(a->id);
    EXPECT_EQ(sectionOne, (std::vector<std::string>{"Pad10", "Pad1"})); // insertion order within a section

    map.setSectionOfAll(2);
    EXPECT_TRUE(map.findAssignment(0x20000001, 2));
    EXPECT_EQ(map.assignmentsOfSection(2).size(), 3u);
}

// Moving every assignment to one section: in the section order from before, each one keeps its place when it still
// lies between its neighbours, else it goes behind the assignments that have the section already.
struct SectionMoveCase {
    const char* name;
    std::vector<std::pair<std::string, int32_t>> added; // id and section, in the order they are stored
    int32_t section;
    std::vector<std::string> expected; // assignmentsOfSection(section) afterwards
};

void PrintTo(const SectionMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreSectionMove : public ::testing::TestWithParam<SectionMoveCase> {};

TEST_P(StoreSectionMove, KeepsOrMovesEachAssignmentInTurn) {
    const SectionMoveCase& c = GetParam();
    AssignmentMap map("controls", 0);
    uint32_t controlId = 0x10000000;
    for (const auto& [id, section] : c.added)
        map.addAssignment(std::make_unique<Assignment>(KindButton, id), controlId++, section, true);
    map.setSectionOfAll(c.section);
    std::vector<std::string> ids;
    for (const Assignment* a : map.assignmentsOfSection(c.section)) {
        EXPECT_EQ(a->section, c.section);
        ids.push_back(a->id);
    }
    EXPECT_EQ(ids, c.expected);
    EXPECT_EQ(map.assignmentCount(), c.added.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreSectionMove,
    ::testing::Values(
        SectionMoveCase{"AllUp", {{"a", 0}, {"b", 0}, {"c", 0}}, 2, {"c", "a", "b"}},
        SectionMoveCase{"AllDown", {{"a", 2}, {"b", 2}, {"c", 2}}, 0, {"a", "b", "c"}},
        SectionMoveCase{"Same", {{"a", 1}, {"b", 0}, {"c", 1}}, 1, {"b", "a", "c"}},
        SectionMoveCase{"LowFirstMovesBehind", {{"a", 0}, {"b", 0}, {"c", 2}, {"d", 2}}, 2, {"b", "c", "d", "a"}},
        SectionMoveCase{"Between", {{"a", 2}, {"b", 0}}, 1, {"b", "a"}},
        SectionMoveCase{
            "ThreeSections", {{"a", 3}, {"b", 1}, {"c", 0}, {"d", 2}, {"e", 1}}, 2, {"e", "d", "c", "b", "a"}},
        SectionMoveCase{"Empty", {}, 1, {}}),
    [](const ::testing::TestParamInfo<SectionMoveCase>& info) { return std::string(info.param.name); });

// A store filled in a scrambled order, with ids and control ids that are taken already among them: every order
// and lookup holds exactly the assignments it took.
TEST(AssignmentStore, EveryOrderHoldsWhatTheStoreTook) {
    AssignmentMap map("controls", 0);
    std::vector<std::string> taken;
    std::vector<uint32_t> takenControls;
    for (uint32_t i = 0; i < 300; ++i) {
        const uint32_t n = (i * 7919u) % 211u; // repeats after 211: those ids are refused
        const std::string id = "Control" + std::to_string(n);
        const uint32_t controlId = 0x10000000u + ((i * 104729u) % 257u); // repeats refuse the others
        const bool fresh = std::find(taken.begin(), taken.end(), id) == taken.end() &&
                           std::find(takenControls.begin(), takenControls.end(), controlId) == takenControls.end();
        map.addAssignment(std::make_unique<Assignment>(KindButton, id), controlId, static_cast<int32_t>(i % 3), true);
        if (fresh) {
            taken.push_back(id);
            takenControls.push_back(controlId);
        }
    }
    ASSERT_EQ(map.assignmentCount(), taken.size());

    std::vector<std::string> byId;
    for (const Assignment* a : map.assignments()) {
        byId.push_back(a->id);
        EXPECT_EQ(map.findAssignmentById(a->id), a);
        EXPECT_EQ(map.findAssignmentByControlId(a->controlId), a);
    }
    std::vector<std::string> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(byId, sorted);

    const std::span<Assignment* const> unordered = map.assignmentsUnordered();
    EXPECT_TRUE(std::is_sorted(unordered.begin(), unordered.end(), std::less<>()));
    EXPECT_EQ(unordered.size(), taken.size());

    std::vector<uint32_t> controls;
    for (const ControlEntry& entry : map.assignmentsOfControls(0, 0xFFFFFFFF))
        controls.push_back(entry.controlId);
    std::sort(takenControls.begin(), takenControls.end());
    EXPECT_EQ(controls, takenControls);

    size_t inSections = 0;
    for (int32_t section = 0; section < 3; ++section) {
        // In the order they were taken.
        std::vector<std::string> expected;
        for (const std::string& id : taken)
            if (map.findAssignmentById(id)->section == section)
                expected.push_back(id);
        std::vector<std::string> ids;
        for (const Assignment* a : map.assignmentsOfSection(section))
            ids.push_back(a->id);
        EXPECT_EQ(ids, expected) << section;
        inSections += ids.size();
    }
    EXPECT_EQ(inSections, taken.size());
    EXPECT_EQ(map.findAssignmentById("Control999"), nullptr);
    EXPECT_EQ(map.findAssignmentById(""), nullptr);
}

// Ranges of control ids: inclusive at both ends, ascending and unsigned whatever the insertion order, without the
// assignments the store refused.
TEST(AssignmentStore, RangesOfControlIds) {
    AssignmentMap map("controls", 0);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "B5"), 0x10000005, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "K0"), 0x20000000, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "B0"), 0x10000000, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "High"), 0x80000000, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "B2"), 0x10000002, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Refused"), 0x10000002, 0, true);

    const auto ids = [&](uint32_t first, uint32_t last) {
        std::vector<std::string> found;
        for (const ControlEntry& entry : map.assignmentsOfControls(first, last)) {
            EXPECT_EQ(entry.controlId, entry.assignment->controlId);
            found.push_back(entry.assignment->id);
        }
        return found;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(ids(0x10000000, 0x10000005), (Ids{"B0", "B2", "B5"}));
    EXPECT_EQ(ids(0x10000001, 0x10000004), (Ids{"B2"}));
    EXPECT_EQ(ids(0x10000003, 0x10000004), Ids{});
    EXPECT_EQ(ids(0x10000006, 0x1FFFFFFF), Ids{});
    EXPECT_EQ(ids(0x10000005, 0xFFFFFFFF), (Ids{"B5", "K0", "High"}));
    EXPECT_EQ(ids(0, 0xFFFFFFFF).size(), map.assignmentCount());
}

// The id order and the id lookup compare whole ids as strings compare them (bytes as unsigned characters), also
// where ids share their first eight characters, end within them, or hold bytes above 127 or zero bytes; every
// insertion order gives the same store.
struct IdOrderCase {
    const char* name;
    std::vector<std::string> ids;    // stored, each under a control id of its own
    std::vector<std::string> absent; // found by no lookup
};

void PrintTo(const IdOrderCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreIdOrder : public ::testing::TestWithParam<IdOrderCase> {};

TEST_P(StoreIdOrder, FollowsTheWholeIdInEveryInsertionOrder) {
    const IdOrderCase& c = GetParam();
    std::vector<std::string> sorted = c.ids;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> reversed(c.ids.rbegin(), c.ids.rend());
    std::vector<std::string> rotated = c.ids;
    std::rotate(rotated.begin(), rotated.begin() + static_cast<std::ptrdiff_t>(rotated.size() / 2), rotated.end());
    for (const std::vector<std::string>& order : {c.ids, reversed, rotated, sorted}) {
        AssignmentMap map("controls", 0);
        uint32_t controlId = 0x10000000;
        for (const std::string& id : order)
            map.addAssignment(std::make_unique<Assignment>(KindButton, id), controlId++, 0, true);
        std::vector<std::string> stored;
        for (const Assignment* a : map.assignments())
            stored.push_back(a->id);
        EXPECT_EQ(stored, sorted);
        for (const std::string& id : c.ids) {
            const Assignment* found = map.findAssignmentById(id);
            ASSERT_NE(found, nullptr) << testing::PrintToString(id);
            EXPECT_EQ(found->id, id);
            // The same id again is refused.
            map.addAssignment(std::make_unique<Assignment>(KindButton, id), controlId++, 0, true);
        }
        EXPECT_EQ(map.assignmentCount(), c.ids.size());
        for (const std::string& id : c.absent)
            EXPECT_EQ(map.findAssignmentById(id), nullptr) << testing::PrintToString(id);

        // All of them at once, the absent ones between and every stored one twice: the answers of one lookup each,
        // and a place that holds an assignment already keeps it.
        std::vector<std::string> queries = c.ids;
        queries.insert(queries.end(), c.absent.begin(), c.absent.end());
        queries.insert(queries.end(), reversed.begin(), reversed.end());
        const std::vector<std::string_view> views(queries.begin(), queries.end());
        std::vector<Assignment*> found(views.size());
        Assignment kept(KindButton, "kept");
        found.back() = &kept;
        map.findEachInStoreById(IdsInStoreOrder(views), found);
        for (size_t i = 0; i + 1 < queries.size(); ++i)
            EXPECT_EQ(found[i], map.findAssignmentById(queries[i])) << testing::PrintToString(queries[i]);
        EXPECT_EQ(found.back(), &kept);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreIdOrder,
    ::testing::Values(
        IdOrderCase{"EndWithinOrAfterEightCharacters",
                    {"abcdefghi", "a", "abcdefgh", "ab", "abcdefgg", "abcdefgha", "b", "abcdefg"},
                    {"abc", "abcdefghij", "abcdefgi", "", "aa", "abcdefgh "}},
        IdOrderCase{"SameFirstEightDifferLater",
                    {"CapFader1Left", "CapFader10Left", "CapFader1Right", "CapFader2Left", "CapFade", "CapFader"},
                    {"CapFader1", "CapFader1Lef", "CapFader1Leftx", "CapFader3Left"}},
        IdOrderCase{"BytesAbove127AreAboveAscii",
                    {"\xC3\xA9t\xC3\xA9", "zeta", "Zeta", "\x7F", "\x80", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"},
                    {"\xC3\xA9", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "\x81"}},
        IdOrderCase{"ZeroBytesCount",
                    {std::string("ab\0c", 4), "ab", std::string("ab\0", 3), "ab\x01", std::string("abcdefg\0\0x", 10),
                     "abcdefg"},
                    {std::string("ab\0d", 4), std::string("ab\0\0", 4), std::string("abcdefg\0", 8)}},
        IdOrderCase{"EmptyIdIsAnId", {"", "x", "\x01"}, {"y", std::string("\0", 1)}}),
    [](const ::testing::TestParamInfo<IdOrderCase>& info) { return std::string(info.param.name); });

// Control ids and sections that mostly ascend, as builders store them, with drops in between: the control order
// and the section order hold the same whether an assignment goes last or in between.
TEST(AssignmentStore, AssignmentsGoingLastOrInBetweenTakeTheSameOrders) {
    struct Added {
        uint32_t controlId;
        int32_t section;
    };
    const std::vector<Added> added = {{0x10000005, 0}, {0x10000006, 0}, {0x10000009, 1}, {0x10000007, 1},
                                      {0x10000007, 2}, {0x10000001, 0}, {0x1000000A, 2}, {0x10000008, 1},
                                      {0x10000002, 0}, {0x80000000, 2}, {0x10000003, 1}, {0x10000004, 1}};
    // Made first and stored last to first, so that memory order and storing order differ too.
    std::vector<std::unique_ptr<Assignment>> made;
    for (size_t i = 0; i < added.size(); ++i)
        made.push_back(std::make_unique<Assignment>(KindButton, "A" + std::to_string(i)));
    AssignmentMap map("controls", 0);
    std::vector<Assignment*> kept; // in storing order, without the refused one
    for (size_t i = added.size(); i-- > 0;) {
        Assignment* const a = made[i].get();
        const bool fresh = map.findAssignmentByControlId(added[i].controlId) == nullptr;
        map.addAssignment(std::move(made[i]), added[i].controlId, added[i].section, true);
        if (fresh)
            kept.push_back(a);
    }
    ASSERT_EQ(map.assignmentCount(), added.size() - 1);

    std::vector<uint32_t> expectedControls;
    for (const Assignment* a : kept)
        expectedControls.push_back(a->controlId);
    std::sort(expectedControls.begin(), expectedControls.end());
    std::vector<uint32_t> controls;
    for (const ControlEntry& entry : map.assignmentsOfControls(0, 0xFFFFFFFF))
        controls.push_back(entry.controlId);
    EXPECT_EQ(controls, expectedControls);

    for (int32_t section = 0; section < 3; ++section) {
        std::vector<const Assignment*> expected;
        for (const Assignment* a : kept)
            if (a->section == section)
                expected.push_back(a);
        const std::vector<Assignment*> found = map.assignmentsOfSection(section);
        EXPECT_EQ(std::vector<const Assignment*>(found.begin(), found.end()), expected) << section;
    }

    const std::span<Assignment* const> unordered = map.assignmentsUnordered();
    EXPECT_TRUE(std::is_sorted(unordered.begin(), unordered.end(), std::less<>()));
    std::vector<Assignment*> all(unordered.begin(), unordered.end());
    std::vector<Assignment*> expectedAll = kept;
    std::sort(expectedAll.begin(), expectedAll.end(), std::less<>());
    EXPECT_EQ(all, expectedAll);
}

// Room reserved before, between and beyond what a store holds: every assignment stays found by id and control id,
// and the store takes more than it reserved.
TEST(AssignmentStore, ReservedRoomKeepsWhatIsStoredAndStoresBeyondIt) {
    AssignmentMap map("controls", 0);
    map.reserveAssignments(4);
    const auto add = [&](uint32_t from, uint32_t to) {
        for (uint32_t n = from; n < to; ++n)
            map.addAssignment(std::make_unique<Assignment>(KindButton, "B" + std::to_string(n)), 0x10000000u + n * 97u,
                              0, true);
    };
    const auto expectAll = [&](uint32_t count) {
        ASSERT_EQ(map.assignmentCount(), count);
        for (uint32_t n = 0; n < count; ++n) {
            const Assignment* byId = map.findAssignmentById("B" + std::to_string(n));
            ASSERT_NE(byId, nullptr) << n;
            EXPECT_EQ(map.findAssignmentByControlId(0x10000000u + n * 97u), byId) << n;
        }
        EXPECT_EQ(map.findAssignmentByControlId(0x10000000u + count * 97u), nullptr);
    };
    add(0, 6);
    expectAll(6);
    map.reserveAssignments(100); // the control-id table is laid out anew with six entries in it
    expectAll(6);
    add(6, 100);
    expectAll(100);
    map.reserveAssignments(3); // less than held: nothing changes
    add(100, 250);
    expectAll(250);
}

TEST(AssignmentStore, MidiChannelOfAllReachesLedChildren) {
    AssignmentMap map("controls", 0);
    map.addAssignment(std::make_unique<Assignment>(KindButton, "Play"), 0x10000001, 0, true);
    map.addRGBLEDAssignments(*map.findAssignmentById("Play"), RGBLEDMode{2, 1, true},
                             {0x10000100, 0x10000101, 0x10000102}, 0);
    map.setMidiChannelOfAll(20);
    for (const char* id : {"Play", "PlayH", "PlayS", "PlayB"})
        EXPECT_EQ(map.findAssignmentById(id)->midiChannel, 15) << id;
}

TEST(AssignmentStore, ValuesCarryOverOnlyForPedalsAndPlainAbsoluteKnobs) {
    AssignmentMap from("page", 0);
    AssignmentMap to("page", 0);
    for (AssignmentMap* map : {&from, &to}) {
        map->addAssignment(std::make_unique<Assignment>(KindPedal, "Pedal"), 0x30000000, 0, true);
        auto knob = std::make_unique<Assignment>(KindKnob, "Pot");
        knob->knob.knobType = 1;
        map->addAssignment(std::move(knob), 0x20000001, 0, true);
        auto ring = std::make_unique<Assignment>(KindKnob, "Ring");
        ring->knob.knobType = 1;
        ring->controlFlags = FlagLedRing;
        map->addAssignment(std::move(ring), 0x20000002, 0, true);
        map->addAssignment(std::make_unique<Assignment>(KindKnob, "Endless"), 0x20000003, 0, true);
    }
    for (const char* id : {"Pedal", "Pot", "Ring", "Endless"})
        from.findAssignmentById(id)->lastValue = 77;
    to.copyValuesFrom(from);
    EXPECT_EQ(to.findAssignmentById("Pedal")->lastValue, 77);
    EXPECT_EQ(to.findAssignmentById("Pot")->lastValue, 77);
    EXPECT_EQ(to.findAssignmentById("Ring")->lastValue, 0);
    EXPECT_EQ(to.findAssignmentById("Endless")->lastValue, 0);
}

// The map hands each word only to the assignments it can concern; every assignment must end exactly as if it had
// seen every word itself.
TEST(AssignmentStore, MidiWalkMissesNoAssignmentThatTheWordsConcern) {
    const int32_t types[] = {MsgControlChange, MsgNote,         MsgPolyPressure, MsgProgramChange, MsgChannelPressure,
                             MsgPitchBend,     MsgSongPosition, MsgStart,        MsgContinue,      MsgStop,
                             MsgMcuButton,     MsgMcuVPot,      MsgMcuChannel,   MsgMcuMaster,     MsgMcuWheel};
    const int32_t kinds[] = {KindKnob, KindButton, KindLed};
    std::vector<uint32_t> words;
    for (uint32_t status : {0x80u, 0x90u, 0xA0u, 0xB0u, 0xC0u, 0xD0u, 0xE0u, 0x83u, 0x93u, 0xB3u, 0xE3u, 0xE8u})
        for (uint32_t number : {3u, 19u, 35u, 51u})
            words.push_back(packMidiWord(status, number, 90));
    for (uint32_t system : {0xF2u, 0xF8u, 0xFAu, 0xFBu, 0xFCu})
        words.push_back(packMidiWord(system, 5, 7));

    for (const bool fromOwnOutput : {false, true}) {
        for (const uint32_t word : words) {
            AssignmentMap map("controls", 0);
            std::vector<Assignment> reference;
            uint32_t control = 0;
            for (const int32_t kind : kinds) {
                for (const int32_t type : types) {
                    for (const uint32_t channel : {0u, 3u}) {
                        auto a = std::make_unique<Assignment>(kind, "A" + std::to_string(control));
                        a->setMessageType(type);
                        a->setMidiChannel(channel);
                        a->setMcuNumberRecursive(type == MsgMcuVPot ? 19 : 3);
                        a->setBehavior(IButtonAssignment::BehaviorGate, false);
                        a->enabled = true;
                        // Values that every kind of word moves away from.
                        a->lastValue = 50;
                        a->lastExtValue = 60;
                        a->normalizedValue = 0.4f;
                        reference.push_back(*a);
                        map.addAssignment(std::move(a), ControlClass::Knob | control++, 0, true);
                    }
                }
            }
            const std::vector<uint32_t> one = {word};
            map.processMidiInput(one, fromOwnOutput);
            for (Assignment& expected : reference) {
                expected.processMidiInput(one, fromOwnOutput);
                const Assignment& walked = *map.findAssignmentById(expected.id);
                EXPECT_EQ(walked.lastValue, expected.lastValue) << std::hex << word << " " << expected.messageType;
                EXPECT_EQ(walked.lastExtValue, expected.lastExtValue)
                    << std::hex << word << " " << expected.messageType;
                EXPECT_EQ(walked.normalizedValue, expected.normalizedValue) << std::hex << word;
            }
        }
    }
}

// A stored assignment that changes its message type, channel or number (through a setter or by writing the field)
// hears the words of its new keys and no longer those of its old ones; one that is disabled hears nothing.
TEST(AssignmentStore, MidiReachesAssignmentsByTheKeysTheyHaveNow) {
    struct Step {
        const char* name;
        std::function<void(Assignment&)> change;
        uint32_t word;
        int32_t expectedValue;
    };
    const Step steps[] = {
        {"stored keys", [](Assignment&) {}, packMidiWord(0xB0, 7, 90), 90},
        {"number written: old number ignored", [](Assignment& a) { a.midiNumber = 9; }, packMidiWord(0xB0, 7, 10), 90},
        {"number written: new number heard", [](Assignment&) {}, packMidiWord(0xB0, 9, 20), 20},
        {"channel set: old channel ignored", [](Assignment& a) { a.setMidiChannel(2); }, packMidiWord(0xB0, 9, 30), 20},
        {"channel set: new channel heard", [](Assignment&) {}, packMidiWord(0xB2, 9, 40), 40},
        {"type written: controllers ignored", [](Assignment& a) { a.messageType = MsgNote; }, packMidiWord(0xB2, 9, 50),
         40},
        {"type written: notes heard", [](Assignment&) {}, packMidiWord(0x92, 9, 60), 60},
        {"note-off heard", [](Assignment&) {}, packMidiWord(0x82, 9, 60), 0},
        {"settings taken from another",
         [](Assignment& a) {
             Assignment source(KindKnob, "Knob");
             source.enabled = true;
             a.assignSettingsFrom(source, true);
         },
         packMidiWord(0xB0, 1, 70), 70},
        {"disabled", [](Assignment& a) { a.enabled = false; }, packMidiWord(0xB0, 1, 80), 70},
    };
    AssignmentMap map("controls", 0);
    auto knob = std::make_unique<Assignment>(KindKnob, "Knob");
    knob->setMcuNumberRecursive(7);
    map.addAssignment(std::move(knob), ControlClass::Knob | 1, 0, true);
    // A second assignment, so that the index is not a single entry.
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "Other"), ControlClass::Knob | 2, 0, true);
    Assignment& a = *map.findAssignmentById("Knob");
    for (const Step& step : steps) {
        step.change(a);
        const std::vector<uint32_t> one = {step.word};
        map.processMidiInput(one, false);
        EXPECT_EQ(a.lastValue, step.expectedValue) << step.name;
    }
}

// Several words at once: each assignment that any of them concerns takes all of them once, as on its own.
TEST(AssignmentStore, SeveralWordsReachEachListenerOnce) {
    AssignmentMap map("controls", 0);
    std::vector<Assignment> reference;
    const int32_t types[] = {MsgNote, MsgControlChange, MsgMcuButton, MsgStop};
    for (uint32_t i = 0; i < 4; ++i) {
        auto a = std::make_unique<Assignment>(KindButton, "B" + std::to_string(i));
        a->setMessageType(types[i]);
        a->setMcuNumberRecursive(5);
        a->setBehavior(IButtonAssignment::BehaviorToggle, false);
        a->lastValue = 50;
        reference.push_back(*a);
        map.addAssignment(std::move(a), ControlClass::Button | i, 0, true);
    }
    const std::vector<uint32_t> words = {packMidiWord(0x90, 5, 100), packMidiWord(0x80, 5, 0),
                                         packMidiWord(0xB0, 5, 30), packMidiWord(0xFC, 0, 0),
                                         packMidiWord(0x90, 5, 64)};
    EXPECT_TRUE(map.processMidiInput(words, false));
    for (Assignment& expected : reference) {
        expected.enabled = true;
        expected.processMidiInput(words, false);
        EXPECT_EQ(map.findAssignmentById(expected.id)->lastValue, expected.lastValue) << expected.id;
        EXPECT_EQ(map.findAssignmentById(expected.id)->lastExtValue, expected.lastExtValue) << expected.id;
    }
}

TEST(PageCollections, RemoveMoveAndSelect) {
    AssignmentMapColl<TestPage> pages("pages");
    for (const char* name : {"A", "B", "C"})
        pages.addPage(name, false, 0);
    pages.selectPage(1);
    ASSERT_TRUE(pages.removeCurrentPage());
    EXPECT_EQ(pageNames(pages), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(pages.currentPage()->displayName(), "A");

    pages.selectPage(0);
    ASSERT_TRUE(pages.removeCurrentPage());
    EXPECT_EQ(pages.currentPage()->displayName(), "C"); // the first page gives way to the next
    EXPECT_FALSE(pages.removeCurrentPage());            // the last page stays
    EXPECT_EQ(pages.pageCount(), 1u);

    AssignmentMapColl<TestPage> moving("pages");
    for (const char* name : {"A", "B", "C"})
        moving.addPage(name, std::string(name) == "B", 0);
    ASSERT_TRUE(moving.movePage(0, 2));
    EXPECT_EQ(pageNames(moving), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(moving.currentPage()->displayName(), "B");
    EXPECT_FALSE(moving.movePage(0, 3));
    EXPECT_FALSE(moving.movePage(5, 0));
    EXPECT_FALSE(moving.movePage(1, 1));
    EXPECT_FALSE(moving.selectPage(3));
    EXPECT_EQ(moving.currentPage()->displayName(), "B");
}

// The collection's counter moves with every change of the page list and every assignment stored on a page; a change
// of the current page moves it only when the watch takes current pages too.
TEST(PageCollections, LayoutWatchWithAndWithoutCurrentPages) {
    struct Step {
        const char* name;
        std::function<void(AssignmentMapCollBase&)> change;
        bool movesAlways;
    };
    const std::vector<Step> steps = {
        {"page selected", [](AssignmentMapCollBase& p) { p.selectPage(1); }, false},
        {"page pointer set", [](AssignmentMapCollBase& p) { p.setCurrentPage(p.getPage(0)); }, false},
        {"assignment stored on a page",
         [](AssignmentMapCollBase& p) {
             p.getPage(2)->addAssignment(std::make_unique<Assignment>(KindButton, "X"), 0x10000F00, 0, true);
         },
         true},
        {"page added", [](AssignmentMapCollBase& p) { p.addPage("D", false, 0); }, true},
        {"page moved", [](AssignmentMapCollBase& p) { p.movePage(0, 2); }, true},
        {"page removed", [](AssignmentMapCollBase& p) { p.removeCurrentPage(); }, true},
        {"pages cleared", [](AssignmentMapCollBase& p) { p.clearPages(); }, true},
    };
    for (const bool pageListOnly : {false, true}) {
        AssignmentMapColl<TestPage> pages("pages");
        for (const char* name : {"A", "B", "C"})
            pages.addPage(name, std::string(name) == "A", 0);
        uint64_t generation = 0;
        pages.watchLayoutWith(&generation, pageListOnly);
        for (const Step& step : steps) {
            const uint64_t before = generation;
            step.change(pages);
            EXPECT_EQ(generation != before, step.movesAlways || !pageListOnly)
                << step.name << (pageListOnly ? " (page list only)" : "");
        }
    }
}

TEST(ControllerMapLookups, PagesAndOwnStore) {
    TestTemplate map(1, 3, [](TestTemplate& t) { t.add(KindButton, "Own", ControlClass::Button | 1); });
    // A control on a page that is not current: findAssignment sees every page, the id lookups only current pages.
    AssignmentMapCollBase* pages = map.getPageCollection(0, 0);
    pages->getPage(2)->addAssignment(std::make_unique<Assignment>(KindKnob, "Hidden"), 0x20000009, 0, true);
    EXPECT_TRUE(map.findAssignment(0x20000009, 0));
    EXPECT_EQ(map.findAssignmentById("Hidden"), nullptr);
    EXPECT_EQ(map.findAssignmentByControlId(0x20000009), nullptr);

    EXPECT_EQ(map.findAssignmentById("Own")->controlId, ControlClass::Button | 1);
    EXPECT_EQ(map.findAssignmentById("PageKnob"), pages->getPage(0)->findAssignmentById("PageKnob"));
    map.setCurrentPage(0, 0, 2);
    EXPECT_EQ(map.findAssignmentById("Hidden")->controlId, 0x20000009u);
    EXPECT_EQ(map.getCurrentPageIndex(0, 0), 2);
    EXPECT_EQ(map.getCurrentPageIndex(1, 0), -1);

    IdCollector visitor;
    map.forEachAssignment(visitor);
    EXPECT_EQ(visitor.ids.size(), 1u + 3 * 2 + 1);
    EXPECT_EQ(visitor.ids.front(), "Own");
}

TEST(ControllerMapLookups, ControlIdsCompareUnsigned) {
    AssignmentMap map("controls", 0);
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "High"), 0x80000001, 0, true);
    map.addAssignment(std::make_unique<Assignment>(KindKnob, "Low"), 0x10000001, 0, true);
    EXPECT_EQ(map.findAssignmentByControlId(0x80000001)->id, "High");
    EXPECT_EQ(map.findAssignmentByControlId(0x10000001)->id, "Low");
}

TEST(McuDisplayText, LinesAndPositions) {
    struct Case {
        const char* name;
        uint32_t manufacturer;
        std::vector<uint8_t> data;
        bool handled;
        size_t at;
        std::string text;
    };
    const Case cases[] = {
        {"first line", 0x66, {0x14, 0x12, 0, 'H', 'i', 0xF7}, true, 0, "Hi"},
        {"second line from position 60", 0x66, {0x14, 0x12, 60, 'A', 'B'}, true, 55 + 4, "AB"},
        {"position 55 is ignored", 0x66, {0x14, 0x12, 55, 'X'}, true, 0, std::string(2, '\0')},
        {"beyond 110 is ignored", 0x66, {0x14, 0x12, 111, 'X'}, true, 0, std::string(2, '\0')},
        {"high bytes become spaces", 0x66, {0x14, 0x12, 1, 0x80, 'z'}, true, 1, " z"},
        {"line end limits the copy", 0x66, {0x14, 0x12, 53, 'a', 'b', 'c', 'd'}, true, 53, std::string("ab\0", 3)},
        {"other command", 0x66, {0x14, 0x13, 0, 'X'}, true, 0, std::string(1, '\0')},
        {"too short", 0x66, {0x14, 0x12, 0}, true, 0, std::string(1, '\0')},
        {"other maker", 0x47, {0x14, 0x12, 0, 'X'}, false, 0, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        ControllerMap map("TestMap");
        EXPECT_EQ(map.handleSysex(SysExRecord{c.manufacturer, c.data}), c.handled) << c.name;
        const auto& text = map.mcuDisplayText();
        EXPECT_EQ(std::string(text.data() + c.at, c.text.size()), c.text) << c.name;
    }
}

// Properties alone, without the two that every template starts with.
class PropertiesOnly : public IMapTemplatePropertiesSupport {
public:
    void setProperty(const TemplateProperty& property) override { store.set(property); }
    bool getProperty(TemplateProperty& property) const override {
        const TemplateProperty* found = store.find(property.key);
        if (found != nullptr)
            property = *found;
        return found != nullptr;
    }
    bool hasProperty(uint32_t key, uint32_t) const override { return store.find(key) != nullptr; }
    TemplatePropertyStore store;
};

TEST(TemplateProperties, NewTemplateHasWrapModeAndPort) {
    ControllerMap map("TestMap");
    EXPECT_EQ(map.properties().all().size(), 2u);
    EXPECT_EQ(map.getIntProperty(PropertyKey::WrapMode, 0), 0u);
    EXPECT_EQ(map.getIntProperty(PropertyKey::MidiPort, 0), 1u);
    EXPECT_EQ(map.getIntProperty(PropertyKey::ResetUndoSelection, 0), 0u);
    EXPECT_FALSE(map.hasProperty(PropertyKey::ResetUndoSelection, 0));

    // A getter does not check the type: an unsigned read of a float gives the stored bits.
    map.setFloatProperty(PropertyKey::FootswitchContinuous, 1.5f, 0);
    EXPECT_EQ(map.getIntProperty(PropertyKey::FootswitchContinuous, 0), 0x3FC00000u);
}

TEST(TemplateProperties, ResetToDefaultsTouchesOnlyPresentElementProperties) {
    PropertiesOnly properties;
    properties.setIntProperty(PropertyKey::VelocityCurve, 5, 0);
    properties.setIntProperty(PropertyKey::MidiPort, 2, 0);
    properties.resetToDefaults();
    EXPECT_EQ(properties.getIntProperty(PropertyKey::VelocityCurve, 0), 3u);
    EXPECT_EQ(properties.getIntProperty(PropertyKey::MidiPort, 0), 2u); // an attribute keeps its value
    EXPECT_FALSE(properties.hasProperty(PropertyKey::WrapMode, 0));
    EXPECT_EQ(properties.store.all().size(), 2u);
}

TEST(TemplateProperties, KeyTables) {
    EXPECT_EQ(templatePropertyValueTypes().size(), 9u);
    EXPECT_EQ(templatePropertyFileNames().size(), 8u);
    EXPECT_EQ(templatePropertyFileNames().count(PropertyKey::HandleTransportApplied), 0u);
    EXPECT_EQ(templatePropertyFileNames().at(PropertyKey::HandleTransport), "handleTransport");
    EXPECT_EQ(templatePropertyStorageKinds().at(PropertyKey::MidiPort), 2u);
    EXPECT_EQ(PropertyKey::MidiPort, 0x4D704D70u);
    EXPECT_EQ(deviceValueKeys().size(), 84u);
    EXPECT_EQ(deviceValueKeys().at(makeFourCC('M', 'I', 'C', ' ')), uint32_t(PropertyUnsigned));
    EXPECT_EQ(deviceValueKeys().at(makeFourCC('P', 'a', 'd', 'S')), uint32_t(PropertyFloat));
    EXPECT_STREQ(messageTypeLabels()[16], "MASTER ");
    EXPECT_TRUE(stringsEqual("Pad1", "Pad1"));
    EXPECT_FALSE(stringsEqual("Pad1", "pad1"));
}

} // namespace
