// The keyboard model's key zones: the selection the key-bed keyboard makes, the queries and setters of the
// inspector, the zone-list edits with the zone each selects afterwards, the two notification scopes, copies that fell
// behind the template, and a template change.

#include "OV/Editor/PlenaraDirixControllers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using KeyZone = QHL2::Plenara::DirixMK1::KeyZone;
using KeyZones = QHL2::Plenara::DirixMK1::KeyZones;
using Scope = SelectionContentUpdateScope;
using Range = std::pair<int, int>;

class KeyZoneSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // Both signals are recorded from the start of the test, so a test that counts them calls
        // forget() after its preparation.
        m_content = model().selectionContentUpdated.connect([this](Scope scope) { scopes.push_back(scope); });
        m_selection = model().selectionChanged.connect([this] { ++selectionSignals; });
    }
    PlenaraDirixInstanceModel& model() { return static_cast<PlenaraDirixInstanceModel&>(*controller.getModel()); }
    QHL2::Plenara::DirixMK1::MapHandler& handler() { return model().getMapHandler(); }
    // Zones that start at 0 and at each of the given keys.
    void zonesStartingAt(const std::vector<int>& starts) {
        // Splitting at a key inside a zone starts a new zone there: 12 and 24 turn 0-127 into
        // 0-11, 12-23 and 24-127.
        for (const int key : starts)
            handler().splitKeyZone(key);
    }
    std::vector<Range> ranges() {
        std::vector<Range> out;
        // The zones are copied into a local first, so the list walked by the loop stays alive
        // until it ends.
        const KeyZones held = handler().getKeyZones();
        for (const KeyZone& zone : held.zones())
            out.emplace_back(zone.lowerKey(), zone.upperKey());
        return out;
    }
    void forget() {
        scopes.clear();
        selectionSignals = 0;
    }

    PlenaraDirixController controller{0};
    std::vector<Scope> scopes;
    int selectionSignals = 0;

private:
    // The connections are declared last and go first, before the counters their callbacks write to
    // and before the controller whose model sends the signals.
    GP::ScopedConnection m_content;
    GP::ScopedConnection m_selection;
};

TEST_F(KeyZoneSelection, SelectingZonesTakesTheFocusAndCopiesOnlyTheZonesTheTemplateHas) {
    zonesStartingAt({12, 24});
    // A control is selected first so that taking over the focus has a selection to clear.
    model().selectControl("EndlessKnob1");
    ASSERT_FALSE(model().currentSelection.at(0).empty());
    forget();
    // With three zones only the indexes 0 to 2 exist, so 7 is dropped without spoiling the rest of
    // the request.
    model().setSelectedKeyZones({0, 2, 7});
    EXPECT_TRUE(model().keyZonesSelected);
    EXPECT_EQ(model().getEditingTarget(), 1u);
    EXPECT_TRUE(model().currentSelection.at(0).empty()) << "the controls' selection is cleared";
    EXPECT_EQ(model().selectedKeyZoneIndices(), (std::set<int>{0, 2})) << "zone 7 does not exist";
    EXPECT_EQ(model().selectedKeyZoneCount(), 2u);
    EXPECT_EQ(model().selectedKeyZones.at(2).lowerKey(), 24);
    EXPECT_EQ(selectionSignals, 2) << "the cleared controls, then the zones";

    forget();
    // An empty set still moves the focus to the key zones; it selects none and therefore sends no
    // signal for them.
    model().setSelectedKeyZones({});
    EXPECT_TRUE(model().keyZonesSelected);
    EXPECT_EQ(model().selectedKeyZoneCount(), 0u);
    EXPECT_EQ(selectionSignals, 1) << "only the cleared controls";
}

// One edit over a template of zones, the selection it starts from, what the template and the selection are
// afterwards and the notifications it sent.
struct EditCase {
    const char* what;
    std::vector<int> starts;
    std::set<int> selected;
    std::function<void(PlenaraDirixModelBase&)> edit;
    std::vector<Range> ranges;
    std::set<int> selectedAfter;
    std::vector<Scope> scopes;
};

TEST_F(KeyZoneSelection, EachEditChangesTheTemplateSelectsItsZoneAndNotifiesWithItsScope) {
    // Edits of a zone's values are announced as Assignments. Edits that change the list or switch
    // zones on or off are announced as Templates, even when no range changes.
    const Scope values = Scope::Assignments;
    const Scope list = Scope::Templates;
    // A deleted zone's keys go to a neighbour: without zone 0 the next zone reaches down to 0,
    // without zone 2 the one before it reaches up to 127. After a split the zone holding the split
    // key is selected. Adding halves the last zone, 64-127 into 64-95 and 96-127, and selects the
    // upper half. An edit that does nothing keeps the selection and sends no scope.
    const std::vector<EditCase> cases = {
        {"delete zone 0 of three",
         {12, 24},
         {0},
         [](auto& m) { m.deleteKeyZone(0); },
         {{0, 23}, {24, 127}},
         {0},
         {list}},
        {"delete zone 2 of three",
         {12, 24},
         {2},
         [](auto& m) { m.deleteKeyZone(2); },
         {{0, 11}, {12, 127}},
         {1},
         {list}},
        {"delete a zone that is gone", {12}, {1}, [](auto& m) { m.deleteKeyZone(5); }, {{0, 11}, {12, 127}}, {1}, {}},
        {"split at the zone's lowest key",
         {12},
         {1},
         [](auto& m) { m.splitKeyZone(12); },
         {{0, 11}, {12, 12}, {13, 127}},
         {1},
         {list}},
        {"split inside the zone",
         {12},
         {0},
         [](auto& m) { m.splitKeyZone(5); },
         {{0, 4}, {5, 11}, {12, 127}},
         {1},
         {list}},
        {"add", {64}, {0}, [](auto& m) { m.addKeyZone(); }, {{0, 63}, {64, 95}, {96, 127}}, {2}, {list}},
        {"disable keeps the selection",
         {12},
         {0, 1},
         [](auto& m) { m.disableKeyZone(1); },
         {{0, 11}, {12, 127}},
         {0, 1},
         {list}},
        {"enable a zone that is gone", {12}, {0}, [](auto& m) { m.enableKeyZone(3); }, {{0, 11}, {12, 127}}, {0}, {}},
        {"switch off",
         {12},
         {0, 1},
         [](auto& m) { m.switchOffSelectedKeyZones(); },
         {{0, 11}, {12, 127}},
         {0, 1},
         {list}},
        {"switch on", {12}, {1}, [](auto& m) { m.switchOnSelectedKeyZones(); }, {{0, 11}, {12, 127}}, {1}, {list}},
        {"channel",
         {12},
         {0, 1},
         [](auto& m) { m.setSelectedKeyZonesChannel(4); },
         {{0, 11}, {12, 127}},
         {0, 1},
         {values}},
        {"colour", {12}, {1}, [](auto& m) { m.setSelectedKeyZonesColour(19); }, {{0, 11}, {12, 127}}, {1}, {values}},
        {"transpose",
         {12},
         {0},
         [](auto& m) { m.setSelectedKeyZonesTranspose(-5); },
         {{0, 11}, {12, 127}},
         {0},
         {values}},
        {"velocity curve",
         {12},
         {0},
         [](auto& m) { m.setSelectedKeyZonesVelocityCurve(6); },
         {{0, 11}, {12, 127}},
         {0},
         {values}},
        {"rename",
         {12},
         {0, 1},
         [](auto& m) { m.renameSelectedKeyZones("Bass"); },
         {{0, 11}, {12, 127}},
         {0, 1},
         {values}},
        {"an empty name is no rename",
         {12},
         {0},
         [](auto& m) { m.renameSelectedKeyZones(""); },
         {{0, 11}, {12, 127}},
         {0},
         {}},
    };
    for (const EditCase& c : cases) {
        // Every case uses a controller of its own, on another unit than the fixture's, because the
        // expected ranges count on a template that starts as one undivided zone.
        PlenaraDirixController fresh(1);
        auto& m = static_cast<PlenaraDirixInstanceModel&>(*fresh.getModel());
        for (const int key : c.starts)
            m.getMapHandler().splitKeyZone(key);
        // The selection is made before the signal is watched, so only the edit's own notifications
        // are compared.
        m.setSelectedKeyZones(c.selected);
        std::vector<Scope> sent;
        // Declared after the vector it writes to, the connection is cut before that vector goes.
        GP::ScopedConnection watch = m.selectionContentUpdated.connect([&sent](Scope s) { sent.push_back(s); });
        c.edit(m);
        std::vector<Range> after;
        const KeyZones held = m.getMapHandler().getKeyZones();
        for (const KeyZone& zone : held.zones())
            after.emplace_back(zone.lowerKey(), zone.upperKey());
        EXPECT_EQ(after, c.ranges) << c.what;
        EXPECT_EQ(m.selectedKeyZoneIndices(), c.selectedAfter) << c.what;
        EXPECT_EQ(sent, c.scopes) << c.what;
        // The copies are the template's zones.
        for (const auto& [index, copy] : m.selectedKeyZones) {
            KeyZone current;
            ASSERT_TRUE(m.getMapHandler().getKeyZone(size_t(index), current)) << c.what;
            EXPECT_EQ(copy, current) << c.what << ", zone " << index;
        }
    }
}

TEST_F(KeyZoneSelection, TheEditsChangeTheirOneFieldOfEverySelectedZone) {
    zonesStartingAt({12, 24});
    // Zone 1 is left out between two selected ones, so an edit that treated the selection as a
    // continuous range would be caught.
    model().setSelectedKeyZones({0, 2});
    // The edits follow one another without a new selection, so each must also keep the fields the
    // earlier ones wrote.
    model().setSelectedKeyZonesChannel(4);
    model().setSelectedKeyZonesColour(19);
    model().setSelectedKeyZonesTranspose(-5);
    model().setSelectedKeyZonesVelocityCurve(6);
    model().renameSelectedKeyZones("Bass");
    model().switchOffSelectedKeyZones();
    const QHL2::Plenara::DirixMK1::KeyZones zones = handler().getKeyZones();
    for (const size_t index : {size_t{0}, size_t{2}}) {
        EXPECT_EQ(zones[index].midiChannel(), 4) << index;
        EXPECT_EQ(zones[index].colorIndex(), 19) << index;
        EXPECT_EQ(zones[index].transpose(), -5) << index;
        EXPECT_EQ(zones[index].velocityCurve(), 6) << index;
        EXPECT_EQ(zones[index].label(), "Bass") << index;
        EXPECT_TRUE(zones[index].off()) << index;
        // The zone is labelled "Bass" by now, but being off takes precedence in the display text.
        EXPECT_EQ(zones[index].displayName(), "Off") << "the display text follows the state";
    }
    EXPECT_EQ(zones[1].label(), "") << "the zone between them";
    EXPECT_FALSE(zones[1].off());
    model().switchOnSelectedKeyZones();
    EXPECT_FALSE(handler().getKeyZones()[2].off());
}

TEST_F(KeyZoneSelection, TheQueriesAnswerNoneSameOrMixedFromTheFirstZoneInIndexOrder) {
    zonesStartingAt({12, 24});
    // The lambda returns a value and so cannot end the test; a missing zone is only recorded as a
    // failure.
    const auto zoneAt = [this](size_t index) {
        KeyZone zone;
        EXPECT_TRUE(handler().getKeyZone(index, zone));
        return zone;
    };
    // The zones get the transpositions 0, 12 and -5. Only zone 0 has a label and only zone 1 is
    // off, so each query below has a distinct answer.
    KeyZone first = zoneAt(0);
    first.setTranspose(0);
    first.setLabel("Low");
    handler().setKeyZone(0, first);
    KeyZone second = zoneAt(1);
    second.setTranspose(12);
    second.setOff(true);
    handler().setKeyZone(1, second);
    KeyZone third = zoneAt(2);
    third.setTranspose(-5);
    handler().setKeyZone(2, third);

    // With nothing selected the state is none and the value falls back to 0 or to an empty name.
    model().setSelectedKeyZones({});
    EXPECT_EQ(model().selectedKeyZonesTranspose().state, SelectionState<int32_t>::kNone);
    EXPECT_EQ(model().selectedKeyZonesTranspose().value, 0);
    EXPECT_EQ(model().selectedKeyZonesName().value, "");

    // Zone 1 is named first, but the selection is ordered by index, so zone 0 supplies the value 0
    // and the name "Low". The states are mixed because both the transposition and the off flag
    // differ.
    model().setSelectedKeyZones({1, 0});
    EXPECT_EQ(model().selectedKeyZonesTranspose().value, 0);
    EXPECT_EQ(model().selectedKeyZonesTranspose().state, SelectionState<int32_t>::kMixed);
    EXPECT_EQ(model().selectedKeyZonesEnabledState().state, SelectionState<int32_t>::kMixed);
    EXPECT_EQ(model().selectedKeyZonesName().value, "Low");
    EXPECT_TRUE(model().selectedKeyZonesName().mixed());

    model().setSelectedKeyZones({2});
    EXPECT_EQ(model().selectedKeyZonesTranspose().value, -5);
    EXPECT_EQ(model().selectedKeyZonesTranspose().state, SelectionState<int32_t>::kOne);
    EXPECT_EQ(model().selectedKeyZonesName().value, third.listText()) << "no label: the range";
    model().setSelectedKeyZones({1});
    // The value is 1 for a zone that is off, the reverse of what the query's name suggests.
    EXPECT_EQ(model().selectedKeyZonesEnabledState().value, 1) << "switched off";
}

TEST_F(KeyZoneSelection, ACopyThatFellBehindTheTemplateNeverWritesItsOldRangeBack) {
    zonesStartingAt({12, 24});
    model().setSelectedKeyZones({1});
    // Another way changes the zone's range (another view, the device): the copy still holds 12-23.
    handler().setKeyZoneRange(1, -1, 40);
    // The -1 left the lower key at 12, and the new upper key 40 pushed the start of the next zone
    // from 24 to 41.
    ASSERT_EQ(ranges(), (std::vector<Range>{{0, 11}, {12, 40}, {41, 127}}));
    // The copy must still be stale here, or the edits below would prove nothing: writing it back
    // whole would return the upper key to 23.
    ASSERT_EQ(model().selectedKeyZones.at(1).upperKey(), 23);

    // Each edit has to apply its one field to the template's current zone and then refresh the
    // copy from it.
    model().setSelectedKeyZonesColour(3);
    model().renameSelectedKeyZones("Lead");
    model().switchOffSelectedKeyZones();
    EXPECT_EQ(ranges(), (std::vector<Range>{{0, 11}, {12, 40}, {41, 127}}));
    EXPECT_EQ(model().selectedKeyZones.at(1).upperKey(), 40) << "the copy is refreshed";
    EXPECT_EQ(model().selectedKeyZones.at(1).colorIndex(), 3);
}

TEST_F(KeyZoneSelection, ATemplateChangeSelectsZoneZeroOnlyWhileTheKeyZonesHoldTheFocus) {
    zonesStartingAt({12, 24});
    // The controls hold the focus in this first half, so the template change must leave the key
    // zones unselected.
    model().selectControl("EndlessKnob1");
    model().templateChanged(false);
    EXPECT_FALSE(model().keyZonesSelected);
    EXPECT_TRUE(model().selectedKeyZones.empty());

    // Now the key zones hold the focus. The indexes 1 and 2 belong to the template before the
    // change, so the selection falls back to zone 0.
    model().setSelectedKeyZones({1, 2});
    model().templateChanged(true);
    EXPECT_EQ(model().selectedKeyZoneIndices(), (std::set<int>{0}));
}

} // namespace
} // namespace OV
