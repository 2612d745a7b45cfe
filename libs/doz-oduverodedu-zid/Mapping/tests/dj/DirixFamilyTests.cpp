// The DJ family: what every model's handler builds and registers, lookup and event routing over the deck pages,
// the section states that switch pages, and the unit index.

#include "OV/QHL2/SpindraDirix.h"

#include "../MappingTestSupport.h"
#include "OV/GP/SystemInfo.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <future>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::Testing;

namespace {

using Pages = std::vector<std::string>;

// One row holds what the tests expect of one model. The rows of kFamily feed the parameterized
// tests as well as the type name lookup, so a new model needs one complete row here.
struct FamilyRow {
    DirixModel model;
    std::string typeName;
    // Must equal the length of collections and of pages, because the template test indexes both
    // lists with every section below this count.
    uint32_t sections;
    std::vector<std::string> collections;
    // The outer index is the section and the inner order is the page order. Names are compared as
    // whole lists, so a page that is moved, added or dropped fails the test.
    std::vector<Pages> pages;
    // The codes the model's template must hold; any of the three known codes not listed must be
    // absent. An empty list also tells the state button test that SHIFT latches instead of
    // following the button.
    std::vector<uint32_t> properties;
    int buttons[4]; // section 0 SHIFT, DECK; section 2 SHIFT, DECK; -1 none
    bool pageSetOneGivesFirst;
};

// The position in the list is the page index, so "Deck A - Basic" is page 0, the one that is
// current in a newly built template.
const Pages kDeckAC{"Deck A - Basic", "Deck A - Shift", "Deck C - Basic", "Deck C - Shift"};
const Pages kDeckBD{"Deck B - Basic", "Deck B - Shift", "Deck D - Basic", "Deck D - Shift"};
const std::vector<std::string> kDeckCollections{"pagesLeft", "pagesMixer", "pagesRight"};
const std::vector<std::string> kPageSet1{"pageSet1Section1", "pageSet1Section2", "pageSet1Section3"};
constexpr uint32_t Sm = PropertyKey::ShiftMode;
constexpr uint32_t Ds = PropertyKey::DeckState;
constexpr uint32_t Rs = PropertyKey::ResetUndoSelection;

// S2MK1 is the one row with a SHIFT button but no properties, which makes it the row that
// exercises a latching SHIFT. Z1 has no properties either, but all its buttons are -1.
const FamilyRow kFamily[] = {
    {DirixModel::D2, "SpindraDirixD2", 1, {"pageSet1Content"}, {kDeckAC}, {Sm, Ds, Rs}, {55, 42, -1, -1}, true},
    {DirixModel::F1, "SpindraDirixF1", 1, {"pages"}, {{"Basic", "Shift"}}, {Sm}, {23, -1, -1, -1}, true},
    {DirixModel::S2MK1,
     "SpindraDirixS2",
     3,
     kDeckCollections,
     {{"Deck A"}, {"empty"}, {"Deck B"}},
     {},
     {39, -1, 31, -1},
     true},
    {DirixModel::S2MK2,
     "SpindraDirixS2MK2",
     3,
     kDeckCollections,
     {{"Basic", "Shift"}, {"Empty"}, {"Basic", "Shift"}},
     {Sm},
     {19, 25, 3, 24},
     true},
    {DirixModel::S4MK1,
     "SpindraDirixS4",
     3,
     kDeckCollections,
     {kDeckAC, {"empty"}, kDeckBD},
     {Sm, Ds},
     {1, 8, 57, 48},
     true},
    {DirixModel::S4MK2,
     "SpindraDirixS4MK2",
     3,
     kDeckCollections,
     {kDeckAC, {"Empty"}, kDeckBD},
     {Sm, Ds},
     {35, 53, 27, 13},
     true},
    {DirixModel::S5,
     "SpindraDirixS5",
     3,
     kPageSet1,
     {kDeckAC, {"empty"}, kDeckBD},
     {Sm, Ds, Rs},
     {44, 31, 68, 90},
     false},
    {DirixModel::S8,
     "SpindraDirixS8",
     3,
     kPageSet1,
     {kDeckAC, {"empty"}, kDeckBD},
     {Sm, Ds, Rs},
     {47, 34, 111, 98},
     false},
    {DirixModel::X1MK1, "SpindraDirixX1", 1, {"pages"}, {{"Basic", "Shift"}}, {Sm}, {36, -1, -1, -1}, true},
    {DirixModel::X1MK2, "SpindraDirixX1MK2", 1, {"pages"}, {{"Basic", "Shift"}}, {Sm}, {10, -1, -1, -1}, false},
    {DirixModel::Z1, "SpindraDirixZ1", 1, {"pages"}, {{"Default"}}, {}, {-1, -1, -1, -1}, true},
    {DirixModel::Z2, "SpindraDirixZ2", 1, {"pages"}, {{"Basic", "Shift"}}, {Sm}, {32, -1, -1, -1}, true},
};

class DirixFamilyTest : public ::testing::TestWithParam<FamilyRow> {};

// Runs the same checks on the template the handler starts with and on one built later by
// createTemplate(), so the two ways to get a first template cannot drift apart.
TEST_P(DirixFamilyTest, HandlerBuildsTheModelsFirstTemplate) {
    const FamilyRow& row = GetParam();
    auto handler = makeDirixMapHandler(row.model, nullptr, 0);
    EXPECT_EQ(handler->getDeviceName(), row.typeName);
    EXPECT_EQ(handler->getSectionCount(), row.sections);
    EXPECT_EQ(handler->updateThread() != nullptr,
              row.model == DirixModel::D2 || row.model == DirixModel::S5 || row.model == DirixModel::S8);

    for (const auto& map : {handler->getCurrentTemplate(), handler->createTemplate().release()}) {
        // The handler keeps its current template, so owned stays null on that pass. The second map
        // was released from its unique_ptr, and owned deletes it when the pass ends, also when an
        // ASSERT returns early.
        const std::unique_ptr<ControllerMap> owned(map == handler->getCurrentTemplate() ? nullptr : map);
        // A cast to a reference throws when the map has another type, so the checks below need no
        // null test.
        const auto& dj = dynamic_cast<const DirixMap&>(*map);
        EXPECT_EQ(dj.typeName(), row.typeName);
        EXPECT_EQ(dj.templateName(), "Template 1");
        EXPECT_EQ(dj.getSectionCount(), row.sections);
        EXPECT_EQ(dj.getPageSetCount(), 1u);
        for (uint32_t s = 0; s < row.sections; ++s) {
            const AssignmentMapCollBase* collection = dj.getPageCollection(0, s);
            ASSERT_NE(collection, nullptr);
            EXPECT_EQ(collection->name(), row.collections[s]);
            Pages names;
            for (size_t p = 0; p < collection->pageCount(); ++p)
                names.push_back(collection->getPage(p)->displayName());
            EXPECT_EQ(names, row.pages[s]) << "section " << s;
            // Page 0 must be current by identity, not just by name, since several collections use
            // the same page names.
            EXPECT_EQ(collection->currentPage(), collection->getPage(0));
        }
        // Goes through all three codes instead of the row's list, so a property the model should
        // not have fails just like a missing one.
        for (const uint32_t code : {Sm, Ds, Rs}) {
            const TemplateProperty* property = dj.properties().find(code);
            const bool expected = std::find(row.properties.begin(), row.properties.end(), code) != row.properties.end();
            ASSERT_EQ(property != nullptr, expected) << std::hex << code;
            if (property != nullptr) {
                // Value 0 is the default the state button test relies on when it expects SHIFT to
                // be momentary.
                EXPECT_EQ(property->value, 0u);
                EXPECT_EQ(property->type, PropertyUnsigned);
                EXPECT_EQ(property->flags, 1u);
            }
        }
        // Page sets and indexes the model does not hold.
        EXPECT_EQ(dj.getPageCollection(1, 0) == dj.getPageCollection(0, 0), row.pageSetOneGivesFirst);
        // Together with the check above this leaves two permitted results for page set 1: the
        // first collection itself or null. Some other collection would fail one of the two checks.
        EXPECT_EQ(dj.getPageCollection(1, 0) == nullptr, !row.pageSetOneGivesFirst);
        // A model with three sections checks the section and gives null for index 3, one past the
        // last. A model with one section ignores the index, so even 7 gives its only collection.
        if (row.sections == 3)
            EXPECT_EQ(dj.getPageCollection(0, 3), nullptr);
        else
            EXPECT_EQ(dj.getPageCollection(0, 7), dj.getPageCollection(0, 0));
        // With both indexes out of range, the lookup for editing still finds a collection on the
        // models with one section and gives null on those with three.
        EXPECT_EQ(dj.getPageCollectionForEdit(5, 5) != nullptr, row.model == DirixModel::X1MK2 || row.sections == 1);
    }
}

// Presses and releases each state button of the row and watches the state of its section, then
// checks that the remaining button numbers are refused.
TEST_P(DirixFamilyTest, StateButtonsSwitchTheirSectionStates) {
    const FamilyRow& row = GetParam();
    auto handler = makeDirixMapHandler(row.model, nullptr, 0);
    const bool momentary = !row.properties.empty(); // 'MpSm' 0 in the default template
    for (int i = 0; i < 4; ++i) {
        if (row.buttons[i] < 0)
            continue;
        // Entries 0 and 1 belong to section 0, entries 2 and 3 to section 2. For S4MK2, button 27
        // is entry 2 and therefore SHIFT of section 2. Section 1 has no state buttons.
        const uint32_t section = i < 2 ? 0 : 2;
        const uint32_t button = static_cast<uint32_t>(row.buttons[i]);
        SCOPED_TRACE("button " + std::to_string(button));
        auto state = [&] { return i % 2 == 0 ? handler->getShiftMode(section) : handler->getDeckState(section); };
        EXPECT_TRUE(handler->handleNavigationButton(ControlClass::Button | button, true));
        EXPECT_TRUE(state());
        // The release must be reported as taken even where it changes nothing, as for a DECK
        // button, which toggles on the press alone.
        EXPECT_TRUE(handler->handleNavigationButton(ControlClass::Button | button, false));
        // A momentary SHIFT follows the button; a DECK button and a latching SHIFT toggle on press.
        EXPECT_EQ(state(), !(i % 2 == 0 && momentary));
        // A state that toggles is still on here. A second press turns it off again, so the next
        // button starts from a clean state.
        if (state()) {
            handler->handleNavigationButton(ControlClass::Button | button, true);
            handler->handleNavigationButton(ControlClass::Button | button, false);
            EXPECT_FALSE(state());
        }
    }
    // Buttons that are no state button of the model are not taken, except the model's navigation buttons
    // (settings and template arrows, footswitch inputs, mode buttons).
    std::vector<int> navigation;
    // These numbers are only left out of the sweep below; nothing here checks what they do.
    switch (row.model) {
    case DirixModel::D2:
        navigation = {5, 14, 22};
        break;
    case DirixModel::S5:
        navigation = {26, 32, 38, 76, 79, 105};
        break;
    case DirixModel::S8:
        navigation = {5, 14, 22, 69, 78, 86};
        break;
    case DirixModel::S4MK2:
        navigation = {3, 4};
        break;
    case DirixModel::Z2:
        navigation = {10, 11};
        break;
    default:
        break;
    }
    // The -1 entries of the row cannot match, because the loop starts at 0. All button numbers
    // listed in the table and the switch lie below 128, so the sweep passes each of them.
    for (uint32_t button = 0; button < 128; ++button)
        if (std::find(std::begin(row.buttons), std::end(row.buttons), static_cast<int>(button)) ==
                std::end(row.buttons) &&
            std::find(navigation.begin(), navigation.end(), static_cast<int>(button)) == navigation.end()) {
            EXPECT_FALSE(handler->handleNavigationButton(ControlClass::Button | button, true)) << button;
        }
}

// The type name becomes the last part of the test name. GoogleTest wants such names unique and
// made of plain letters and digits, so a row needs its own typeName.
INSTANTIATE_TEST_SUITE_P(Models, DirixFamilyTest, ::testing::ValuesIn(kFamily),
                         [](const ::testing::TestParamInfo<FamilyRow>& info) { return info.param.typeName; });

// Looks up each name and expects the model back. The common prefix "SpindraDirix" and the empty
// string must find nothing, so a match has to cover the whole name.
TEST(DirixFamily, TypeNamesFindTheirModels) {
    for (const FamilyRow& row : kFamily) {
        DirixModel model{};
        ASSERT_TRUE(findDirixModel(row.typeName, model)) << row.typeName;
        EXPECT_EQ(model, row.model);
    }
    DirixModel model{};
    EXPECT_FALSE(findDirixModel("SpindraDirix", model));
    EXPECT_FALSE(findDirixModel("", model));
}

// --- lookup and routing ---

AssignmentMap& pageAt(ControllerMap& map, uint32_t section, size_t index) {
    // Nothing is checked for null here: the section must have a collection in page set 0 and index
    // must be below its page count.
    return *map.getPageCollection(0, section)->getPage(index);
}

// Adds a gate button that sends the given number and returns it for later checks. The page takes
// ownership, but the object itself stays where it is on the heap, so the reference remains valid
// as long as the page keeps the assignment.
Assignment& addButton(AssignmentMap& page, const std::string& id, uint32_t controlId, uint8_t number) {
    auto a = std::make_unique<Assignment>(KindButton, id);
    a->setBehavior(IButtonAssignment::BehaviorGate, true);
    a->setMcuNumberRecursive(number);
    Assignment& added = *a;
    page.addAssignment(std::move(a), controlId, 0, true);
    return added;
}

// Records which assignments an event reached and lets each one press.
struct Recorder {
    // Mutable because the call operator is const. The entries are in the order in which the map
    // offered the event, and the tests compare that order too.
    mutable std::vector<const Assignment*> reached;
    bool operator()(Assignment& a, MidiWords& out) const {
        reached.push_back(&a);
        // Besides writing MIDI words, the press sets lastValue to 127. The tests use that to tell
        // an assignment that followed silently from one that was never reached.
        a.makePressMidi(out);
        // Returning true does not settle the result: processControlEvent still returns false when
        // only pages that are not current were reached.
        return true;
    }
};

// The F1 has PadA3 on both pages, so one control id is enough to compare the current page with the
// other one.
TEST(DirixRouting, PagesThatAreNotCurrentFollowSilently) {
    DirixF1::Map map(0);
    AssignmentMap& basic = pageAt(map, 0, 0);
    AssignmentMap& shift = pageAt(map, 0, 1);
    const uint32_t padA3 = ControlClass::Button | 5;

    Recorder recorder;
    MidiWords out;
    Assignment* found = map.findAssignmentByControlId(padA3);
    ASSERT_EQ(found, basic.findAssignmentById("PadA3"));
    EXPECT_TRUE(map.processControlEvent(ControlEvent::of(padA3, found, recorder), out));
    // The current page's pad comes first and the Shift page's pad after it. Both are reached
    // although just one may send.
    EXPECT_EQ(recorder.reached, (std::vector<const Assignment*>{found, shift.findAssignmentById("PadA3")}));
    EXPECT_EQ(hexWords(out), (Hex{"BC 0C 7F"})); // only the current page's pad sends
    EXPECT_EQ(shift.findAssignmentById("PadA3")->lastValue, 127);

    // A control that only a page that is not current has: it follows, but the event is not taken.
    Assignment& hidden = addButton(shift, "Hidden", ControlClass::Button | 0x30, 90);
    out.clear();
    // Lookup by control id passes over the Shift page while Basic is current, which is why the
    // event is made with a null assignment.
    EXPECT_EQ(map.findAssignmentByControlId(hidden.controlId), nullptr);
    EXPECT_FALSE(map.processControlEvent(ControlEvent::of(hidden.controlId, nullptr, recorder), out));
    EXPECT_TRUE(out.empty());
    // The value changed although out stayed empty, so a later switch to that page finds the button
    // in its true state.
    EXPECT_EQ(hidden.lastValue, 127);

    // The template's own store takes it and sends.
    Assignment& own = addButton(map, "Own", ControlClass::Button | 0x31, 91);
    EXPECT_EQ(map.findAssignmentByControlId(own.controlId), &own);
    EXPECT_TRUE(map.processControlEvent(ControlEvent::of(own.controlId, &own, recorder), out));
    // Number 91 is 5B in hexadecimal, and the gate press sends 127, which is 7F.
    EXPECT_EQ(hexWords(out), (Hex{"B0 5B 7F"}));

    // Disabled assignments are not offered the event.
    found->enabled = false;
    recorder.reached.clear();
    out.clear();
    // Turning off the current page's pad does not stop the event: the Shift page's pad still
    // follows. The result is false because that page is not current.
    EXPECT_FALSE(map.processControlEvent(ControlEvent::of(padA3, found, recorder), out));
    EXPECT_EQ(recorder.reached, (std::vector<const Assignment*>{shift.findAssignmentById("PadA3")}));
    EXPECT_TRUE(out.empty());
}

TEST(DirixRouting, TheMixerIsNeverSearchedNorOffered) {
    DirixS4MK2::Map map;
    // Control ids that no default page or template-level control of the model uses.
    const uint32_t id = ControlClass::Button | 0x7F0;
    // This page is the current one of section 1, so being current is not enough to be searched or
    // offered events there.
    Assignment& mixer = addButton(pageAt(map, 1, 0), "Mixer", id, 10);
    EXPECT_EQ(map.findAssignmentByControlId(id), nullptr);
    EXPECT_EQ(map.findAssignmentById("Mixer"), nullptr);
    Recorder recorder;
    MidiWords out;
    EXPECT_FALSE(map.processControlEvent(ControlEvent::of(id, nullptr, recorder), out));
    EXPECT_TRUE(recorder.reached.empty());
    // Unlike a deck page that is not current, the mixer page does not even follow: its value stays
    // at 0.
    EXPECT_EQ(mixer.lastValue, 0);

    // The right deck: its current page is searched and takes events; its other pages only follow.
    Assignment& right = addButton(pageAt(map, 2, 0), "Right", id, 11);
    Assignment& rightShift = addButton(pageAt(map, 2, 1), "RightShift", ControlClass::Button | 0x7F1, 12);
    // The mixer and the right deck now hold the same control id, and the lookup must give the
    // right deck's button.
    EXPECT_EQ(map.findAssignmentByControlId(id), &right);
    // Lookup by id follows the same rule as lookup by control: a deck page that is not current is
    // not searched.
    EXPECT_EQ(map.findAssignmentById("RightShift"), nullptr);
    EXPECT_TRUE(map.processControlEvent(ControlEvent::of(id, &right, recorder), out));
    EXPECT_EQ(hexWords(out), (Hex{"B0 0B 7F"}));

    std::vector<Assignment*> collected;
    map.collectAssignments(collected);
    // The own controls and the current deck pages' controls: the right page's new button, not the mixer's nor the
    // other right page's.
    auto holds = [&collected](const Assignment* a) { return std::ranges::find(collected, a) != collected.end(); };
    EXPECT_TRUE(holds(&right));
    EXPECT_FALSE(holds(&mixer));
    EXPECT_FALSE(holds(&rightShift));
    // The size check catches what the three checks above cannot, such as assignments collected
    // twice or taken from a page nobody asked about.
    EXPECT_EQ(collected.size(),
              map.assignmentCount() + pageAt(map, 0, 0).assignmentCount() + pageAt(map, 2, 0).assignmentCount());
}

TEST(DirixRouting, CollectAssignmentsLeavesOutPadTriggers) {
    DirixF1::Map map(0);
    addButton(map, "Own", ControlClass::Button | 0x31, 91);
    auto pad = std::make_unique<Assignment>(KindPadTrigger, "Trigger");
    map.addAssignment(std::move(pad), ControlClass::PadTrigger | 1, 0, true);
    std::vector<Assignment*> collected;
    map.collectAssignments(collected);
    // 1 + 38 + 48 makes 87 assignments. If the pad trigger added above were collected, there would
    // be 88.
    ASSERT_EQ(collected.size(), 1u + 38u + 16u * 3u);
    // The template's own controls come before those of its pages.
    EXPECT_EQ(collected.front()->id, "Own");
    for (const Assignment* a : collected)
        EXPECT_NE(a->kind, KindPadTrigger);
}

// --- through the handler ---

class DirixHandlerTest : public ::testing::Test {
protected:
    // Puts a handler in service, attaches the proxy and then reports the connection, in that
    // order. It is a template so that tests can pass a concrete model's handler or the common
    // base.
    template <class Handler> void bringOnline(Handler& handler) {
        handler.setInService(true);
        handler.attachController(&m_proxy, true);
        handler.onConnectionStateChanged(true);
    }
    // Handlers keep a pointer to this proxy. As a member of the fixture it outlives the handlers
    // that test bodies create as locals.
    FakeController m_proxy;
};

TEST_F(DirixHandlerTest, ShiftHeldSwitchesToTheShiftPageAndBack) {
    DirixF1::MapHandler handler(&m_proxy, 0);
    bringOnline(handler);
    EXPECT_EQ(handler.getCurrentPageIndexOfCollection(0), 0);
    // SHIFT itself sends no MIDI: the pad's two messages are all that takeSent() returns
    // afterwards.
    handler.onButtonEvents(buttonMessage({{23, true}}));
    EXPECT_EQ(handler.getCurrentPageIndexOfCollection(0), 1);
    handler.onButtonEvents(buttonMessage({{5, true}, {5, false}}));
    EXPECT_EQ(m_proxy.takeSent(), (Hex{"BC 35 7F", "BC 35 00"})); // PadA3 on the Shift page
    handler.onButtonEvents(buttonMessage({{23, false}}));
    EXPECT_EQ(handler.getCurrentPageIndexOfCollection(0), 0);
    handler.onButtonEvents(buttonMessage({{5, true}}));
    // The same pad sends 0C again instead of 35, so the page is chosen when the press arrives.
    // takeSent() also empties the list, so the earlier messages do not show up here.
    EXPECT_EQ(m_proxy.takeSent(), (Hex{"BC 0C 7F"}));
}

TEST_F(DirixHandlerTest, StateWithoutAPageLeavesTheCurrentPage) {
    DirixF1::MapHandler handler(&m_proxy, 0);
    bringOnline(handler);
    // Only the Shift page is left.
    handler.removeCurrentPageLocked(0);
    ASSERT_EQ(handler.getCollectionPageCount(0), 1u);
    // The state must turn on even though there is no second page to switch to. Index 0 is now the
    // Shift page, as its number 35 in the message below shows.
    handler.onButtonEvents(buttonMessage({{23, true}}));
    EXPECT_TRUE(handler.getShiftMode(0));
    EXPECT_EQ(handler.getCurrentPageIndexOfCollection(0), 0);
    handler.onButtonEvents(buttonMessage({{5, true}}));
    EXPECT_EQ(m_proxy.takeSent(), (Hex{"BC 35 7F"}));
}

TEST_F(DirixHandlerTest, LatchingShiftWithoutThePropertyKeepsThePages) {
    DirixS2MK1::MapHandler handler(&m_proxy, 0);
    bringOnline(handler);
    // Press and release arrive in one message and SHIFT is still on afterwards, so it latches.
    // Only section 0 changes; section 2 has its own SHIFT state.
    handler.onButtonEvents(buttonMessage({{39, true}, {39, false}}));
    EXPECT_TRUE(handler.getShiftMode(0));
    EXPECT_FALSE(handler.getShiftMode(2));
    EXPECT_EQ(handler.getCurrentTemplate()->getCurrentPageIndex(0, 0), 0);
}

TEST_F(DirixHandlerTest, ControlsOfEveryTemplatedModelSendTheirMidi) {
    struct Case {
        DirixModel model;
        uint32_t unit;
        uint32_t button;
        Hex press;
    };
    // The low digit of the first byte is the channel counted from 0. F1 sends on C for unit 0, so
    // unit 1 gives D and the message starts with BD. X1MK1 with unit 2 gives B2.
    const Case cases[] = {
        {DirixModel::Z1, 0, 0, {"B2 02 7F"}},       // ButtonCue2, toggle
        {DirixModel::X1MK1, 2, 0x10, {"B2 29 7F"}}, // Right Play on the unit's channel
        {DirixModel::X1MK2, 0, 0x1f, {"90 1E 7F"}}, // ButtonHotcue1Left, note
        {DirixModel::F1, 1, 0x1b, {"BD 0C 7F"}},    // Sync on channel 13
        {DirixModel::Z2, 0, 0x0e, {"B3 1D 7F"}},    // SyncA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dirixModelInfo(c.model).typeName);
        auto handler = makeDirixMapHandler(c.model, &m_proxy, c.unit);
        bringOnline(*handler);
        // Drops whatever was sent while coming online, so that the comparison below sees the press
        // alone. The proxy is shared by all cases.
        m_proxy.takeSent();
        handler->onButtonEvents(buttonMessage({{c.button, true}}));
        EXPECT_EQ(m_proxy.takeSent(), c.press);
    }
}

// A handler whose template file loads are counted instead of read.
class CountingF1Handler : public DirixF1::MapHandler {
public:
    using DirixF1::MapHandler::MapHandler;
    // Overrides the virtual load, so a reload asked for by setUnitIndex is counted and reported as
    // successful without touching a file.
    bool loadTemplates() override {
        ++loads;
        return true;
    }
    // Gives the test the handler's inherited lock, so it can hold it as a reader.
    ReadWriteLock& handlerLock() { return lock; }
    int loads = 0;
};

TEST_F(DirixHandlerTest, SetUnitIndexReloadsOnlyForAnotherUnit) {
    CountingF1Handler handler(nullptr, 2);
    EXPECT_EQ(handler.getUnitIndex(), 2u);
    {
        // The same unit neither takes the lock nor reloads: it returns while a reader holds the lock.
        handler.handlerLock().lockRead();
        // Runs on its own thread because a call that waited for the lock here would block the very
        // thread that has to release it. The async policy matters: a deferred task would never
        // become ready in wait_for.
        auto done = std::async(std::launch::async, [&] { handler.setUnitIndex(2); });
        // The time limit turns a call stuck on the lock into a failed check instead of a test that
        // hangs.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // Must come before done.wait(): if setUnitIndex did wait for the lock, it could not finish
        // while this reader holds it.
        handler.handlerLock().unlockRead();
        done.wait();
    }
    EXPECT_EQ(handler.loads, 0);

    // The whole value 0x103 is stored, while getUnitIndex() gives only its low byte, 3. One change
    // of unit causes exactly one load.
    handler.setUnitIndex(0x103);
    EXPECT_EQ(handler.loads, 1);
    EXPECT_EQ(handler.storedUnitIndex(), 0x103u);
    EXPECT_EQ(handler.getUnitIndex(), 3u);
    // New templates are built for the new unit's byte: channel 15 for unit 3.
    const auto fresh = handler.createTemplate();
    // Unit 0 sends on channel 12 counted from 0, so unit 3 gives 12 + 3 = 15, the highest MIDI
    // channel.
    EXPECT_EQ(fresh->findAssignmentById("Sync")->midiChannel, 15);
}

TEST_F(DirixHandlerTest, UnitIndexOnlyWhereTheModelKeepsIt) {
    DirixZ1::MapHandler z1(nullptr, 1);
    // Z1 reports unit 0 whatever it was built with, yet the unit passed in still shapes its
    // template, as the next check shows.
    EXPECT_EQ(z1.getUnitIndex(), 0u);
    EXPECT_EQ(z1.getCurrentTemplate()->findAssignmentById("PotiGain1"), nullptr); // unit 1: empty page
    DirixZ2::MapHandler z2(nullptr, 7);
    EXPECT_EQ(z2.getCurrentTemplate()->findAssignmentById("DwAC")->midiChannel, 3);
    z2.setUnitIndex(4);
    // Z2 ignores the new index and keeps 7 from its constructor. Its channel is 3 for unit 7, the
    // same as for unit 0 in the MIDI test above.
    EXPECT_EQ(z2.storedUnitIndex(), 7u);
}

TEST_F(DirixHandlerTest, ScreenModelsTrackTheDeviceUpTime) {
    DirixD2::MapHandler handler(nullptr, 0);
    EXPECT_EQ(handler.deviceUpTime.load(), 0u);
    EXPECT_FALSE(handler.earlyPress.load());
    EXPECT_TRUE(handler.firstPressPending.load());
    // Both flags are set to the opposite of their starting values, so the checks after the call
    // prove that it resets them.
    handler.earlyPress = true;
    handler.firstPressPending = false;
    handler.updateTransportState(true, false);
    EXPECT_FALSE(handler.earlyPress.load());
    EXPECT_TRUE(handler.firstPressPending.load());
    // Read before the call, so the time the handler stores cannot be earlier. Both are
    // milliseconds of the same counter cut to 32 bits.
    const auto now = static_cast<uint32_t>(OV::GP::counterToMilliseconds(OV::GP::performanceCounter()));
    handler.updateTransportState(true, true);
    EXPECT_GE(handler.deviceUpTime.load(), now);
    handler.updateTransportState(false, false);
}

TEST_F(DirixHandlerTest, TemplateOptionZeroOnTheD2AndS5) {
    DirixD2::MapHandler d2;
    DirixS5::MapHandler s5;
    DirixS8::MapHandler s8;
    for (DirixMapHandler* h : {static_cast<DirixMapHandler*>(&d2), static_cast<DirixMapHandler*>(&s5)}) {
        EXPECT_TRUE(h->isTemplateOptionEnabled(0));
        EXPECT_FALSE(h->isTemplateOptionEnabled(1));
        // On these two models option 0 cannot be turned off: the call leaves it enabled. S8
        // reports the same option as disabled.
        h->setTemplateOptionEnabled(0, false);
        EXPECT_TRUE(h->isTemplateOptionEnabled(0));
    }
    EXPECT_FALSE(s8.isTemplateOptionEnabled(0));
}

TEST_F(DirixHandlerTest, X1MK2TouchStripShowsItsRingAndFlushes) {
    FakeLEDs leds(80);
    leds.addGroup({60, 9, 1, Interfaces::kLEDChain}, {{Interfaces::kTouchStripElement, 0}});
    m_proxy.leds = &leds;
    DirixX1MK2::MapHandler handler(&m_proxy, 0);
    bringOnline(handler);
    // Gives the strip a new value before the counts are read, so the first touch has something to
    // show.
    handler.getCurrentTemplate()->findAssignmentById("Touchstrip")->applyIncomingValue(127);
    // Coming online may flush as well, so the test compares against the counts at this point and
    // not against zero.
    const int flushes = leds.flushes;
    const int forced = leds.forcedFlushes;
    handler.reportTouchedControl(ControlClass::Touchstrip, true, true);
    EXPECT_EQ(leds.flushes, flushes + 1);
    // The touch flushes in the ordinary way, without forcing it.
    EXPECT_EQ(leds.forcedFlushes, forced);
    // Nothing changed since: no further flush; other controls never flush.
    handler.reportTouchedControl(ControlClass::Touchstrip, true, true);
    handler.reportTouchedControl(ControlClass::Button | 0x1f, true, true);
    EXPECT_EQ(leds.flushes, flushes + 1);

    // Another model does nothing of the kind.
    DirixX1MK1::MapHandler other(&m_proxy, 0);
    other.reportTouchedControl(ControlClass::Touchstrip, true, true);
    EXPECT_EQ(leds.flushes, flushes + 1);
    // The proxy belongs to the fixture and outlives the local leds, so its pointer is cleared
    // before leds goes out of scope.
    m_proxy.leds = nullptr;
}

TEST_F(DirixHandlerTest, S2MK1KeepsItsShiftLedValues) {
    DirixS2MK1::MapHandler handler(&m_proxy);
    EXPECT_EQ(handler.led0.load(), 0u);
    EXPECT_EQ(handler.led1.load(), 100u);
    // Each code must reach its own field. The two values differ, so swapped fields would show.
    handler.onValueChangedU(makeFourCC('L', 'E', 'D', '0'), 40);
    handler.onValueChangedU(makeFourCC('L', 'E', 'D', '1'), 70);
    EXPECT_EQ(handler.led0.load(), 40u);
    EXPECT_EQ(handler.led1.load(), 70u);
    DirixS2MK2::MapHandler other(&m_proxy);
    other.onValueChangedU(makeFourCC('L', 'E', 'D', '0'), 40);
    // S2MK2 has the same field but does not react to the code, so led0 keeps its starting value.
    EXPECT_EQ(other.led0.load(), 0u);
}

} // namespace
