// The keyboard's key zones: the editing operations over zone sets, and the zones' display names.

#include "OV/QHL2/PlenaraDirix.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV::QHL2::Plenara::DirixMK1 {
namespace {

// One zone of a table row: its range, colour, id and label.
struct ZoneRow {
    uint32_t lower;
    uint32_t upper;
    // The colour and the id default to those of a new KeyZones' single zone, so the row {0, 127}
    // describes the starting state.
    uint32_t colour = 9;
    std::string id = "Key Zone 1";
    std::string label = {};
    bool off = false;
};

KeyZones zonesOf(const std::vector<ZoneRow>& rows) {
    KeyZones zones;
    // A new set already holds a zone ending at key 127. Without the clear, a row that also ends
    // there would be refused as a duplicate.
    zones.clear();
    for (const ZoneRow& row : rows) {
        KeyZone zone;
        zone.setRange(row.lower, row.upper);
        zone.setColorIndex(row.colour);
        zone.setId(row.id);
        zone.setLabel(row.label);
        zone.setOff(row.off);
        // A refused row is reported but does not stop the helper, so a mistake in a table shows up
        // here as well as in the comparison.
        EXPECT_TRUE(zones.insert(zone)) << "duplicate upper key in the fixture";
    }
    return zones;
}

// "0-63 c9 'Key Zone 1' ''" per zone, joined by " | ".
std::string describe(const KeyZones& zones) {
    // Comparing text makes a failure readable. Only range, colour, id, label and the off flag are
    // covered; a change to the MIDI channel, transpose, velocity curve or LED mode would go
    // unnoticed.
    std::string text;
    for (const KeyZone& z : zones.zones()) {
        text += text.empty() ? "" : " | ";
        text += std::to_string(z.lowerKey()) + "-" + std::to_string(z.upperKey()) + " c" +
                std::to_string(z.colorIndex()) + " '" + z.id() + "' '" + z.label() + "'" + (z.off() ? " off" : "");
    }
    return text;
}

// Expected rows go through a real set as well, so both sides of a comparison are ordered and
// formatted alike.
std::string describe(const std::vector<ZoneRow>& rows) {
    return describe(zonesOf(rows));
}

// Sixteen zones: fifteen one-key zones from 0 and the rest.
std::vector<ZoneRow> sixteenZones() {
    // The last zone stays wide, 15 to 127, so an add or a split has room to work. When it does
    // nothing, the limit of sixteen zones is the reason and not a lack of keys.
    std::vector<ZoneRow> rows;
    for (uint32_t key = 0; key < 15; ++key)
        rows.push_back({key, key});
    rows.push_back({15, 127});
    return rows;
}

// One row of the edit table: the set before, the operation, and the whole set expected after it.
// Comparing whole sets also catches an edit that disturbs a neighbour.
struct EditCase {
    const char* name;
    std::vector<ZoneRow> before;
    std::function<void(KeyZones&)> edit;
    std::vector<ZoneRow> after;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// In these cases a moved boundary leaves at least one key on both sides. With zones 0-59 and
// 60-127, setLowerKey(1, 200) stops at 127 and the first zone ends at 126, while setLowerKey(1, 0)
// stops at 1.
class KeyZoneEdits : public testing::TestWithParam<EditCase> {};

TEST_P(KeyZoneEdits, GiveTheExpectedZones) {
    KeyZones zones = zonesOf(GetParam().before);
    GetParam().edit(zones);
    EXPECT_EQ(describe(zones), describe(GetParam().after));
}

// Id, label, colour and off flag all differ from the defaults, so a field lost on the way shows in
// the described text.
KeyZone offLabelledZone(uint32_t lower, uint32_t upper) {
    KeyZone zone;
    zone.setRange(lower, upper);
    zone.setId("Lead");
    zone.setLabel("Solo");
    zone.setOff(true);
    zone.setColorIndex(4);
    return zone;
}

// A new part's colour is the old one plus 3, modulo 16: 9 gives 12, and 15 gives 2. If the
// following zone already has that colour, another 3 is added, so 9 before a 12 gives 15. Adding
// halves the last zone, 100-127 becoming 100-113 and 114-127. If the last zone has a single key,
// the nearest wider zone before it gives up its top key, the zones after that move down by one,
// and the new zone takes key 127 with the last zone's id and label.
const EditCase kEdits[] = {
    {"AddOnOneZoneSplitsItInHalf", {{0, 127}}, [](KeyZones& z) { z.addZone(); }, {{0, 63}, {64, 127, 12}}},
    {"AddSplitsTheLastZoneOnly",
     {{0, 99, 1, "A"}, {100, 127, 2, "B"}},
     [](KeyZones& z) { z.addZone(); },
     {{0, 99, 1, "A"}, {100, 113, 2, "B"}, {114, 127, 5, "B"}}},
    {"AddOnOneKeyLastZonesShortensTheNearestWideZone",
     {{0, 125, 9, "A", "Low"}, {126, 126, 2, "B"}, {127, 127, 5, "C", "Top"}},
     [](KeyZones& z) { z.addZone(); },
     {{0, 124, 9, "A", "Low"}, {125, 125, 2, "B"}, {126, 126, 5, "C", "Top"}, {127, 127, 8, "C", "Top"}}},
    {"AddWrapsTheColourAtSixteen",
     {{0, 126, 1}, {127, 127, 15}},
     [](KeyZones& z) { z.addZone(); },
     {{0, 125, 1}, {126, 126, 15}, {127, 127, 2}}},
    {"AddAtSixteenZonesDoesNothing", sixteenZones(), [](KeyZones& z) { z.addZone(); }, sixteenZones()},
    {"SplitAtZeroGivesOneKeyAndTheRest", {{0, 127}}, [](KeyZones& z) { z.splitAt(0); }, {{0, 0}, {1, 127, 12}}},
    {"SplitAtAKeyInsideStartsTheSecondPartThere",
     {{0, 59, 3, "A"}, {60, 127, 1, "B"}},
     [](KeyZones& z) { z.splitAt(70); },
     {{0, 59, 3, "A"}, {60, 69, 1, "B"}, {70, 127, 4, "B"}}},
    {"SplitAvoidsTheColourOfTheFollowingZone",
     {{0, 63, 9}, {64, 127, 12}},
     [](KeyZones& z) { z.splitAt(10); },
     {{0, 9, 9}, {10, 63, 15}, {64, 127, 12}}},
    {"SplitOfAOneKeyZoneDoesNothing",
     {{0, 0}, {1, 127, 12}},
     [](KeyZones& z) { z.splitAt(0); },
     {{0, 0}, {1, 127, 12}}},
    {"SplitOutsideTheKeysDoesNothing",
     {{0, 127}},
     [](KeyZones& z) {
         // The nearest values outside the keys 0 to 127, one on each side.
         z.splitAt(-1);
         z.splitAt(128);
     },
     {{0, 127}}},
    {"SplitAtSixteenZonesDoesNothing", sixteenZones(), [](KeyZones& z) { z.splitAt(100); }, sixteenZones()},
    {"RemoveTheFirstZoneLetsTheNextTakeItsKeys",
     {{0, 59, 1, "A", "a"}, {60, 127, 2, "B", "b"}},
     [](KeyZones& z) { z.removeZone(0); },
     {{0, 127, 2, "B", "b"}}},
    {"RemoveALaterZoneLetsThePreviousTakeItsKeys",
     {{0, 59, 1, "A"}, {60, 99, 2, "B"}, {100, 127, 3, "C"}},
     [](KeyZones& z) { z.removeZone(1); },
     {{0, 99, 1, "A"}, {100, 127, 3, "C"}}},
    {"RemoveTheOnlyZoneDoesNothing", {{0, 127}}, [](KeyZones& z) { z.removeZone(0); }, {{0, 127}}},
    {"RemoveBeyondTheZonesDoesNothing",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.removeZone(2); },
     {{0, 59}, {60, 127, 2}}},
    {"SetLowerKeyMovesTheBoundaryDownToOneKey",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.setLowerKey(1, 0); },
     {{0, 0}, {1, 127, 2}}},
    {"SetLowerKeyIsKeptWithinTheZone",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.setLowerKey(1, 200); },
     {{0, 126}, {127, 127, 2}}},
    {"SetLowerKeyOfTheFirstZoneDoesNothing",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.setLowerKey(0, 5); },
     {{0, 59}, {60, 127, 2}}},
    {"SetUpperKeyMovesTheBoundaryUpToTheLastKey",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.setUpperKey(0, 127); },
     {{0, 126}, {127, 127, 2}}},
    {"SetUpperKeyIsKeptWithinTheZone",
     {{0, 59}, {60, 99, 2}, {100, 127, 3}},
     [](KeyZones& z) { z.setUpperKey(1, -20); },
     {{0, 59}, {60, 60, 2}, {61, 127, 3}}},
    {"SetUpperKeyOfTheLastZoneDoesNothing",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.setUpperKey(1, 100); },
     {{0, 59}, {60, 127, 2}}},
    {"SetKeysBeyondTheZonesDoNothing",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) {
         // Key 10 would be an acceptable boundary, so only the index can be what stops these
         // calls. Index 2 is the first one past the end.
         z.setLowerKey(2, 10);
         z.setUpperKey(7, 10);
     },
     {{0, 59}, {60, 127, 2}}},
    {"ReplaceStoresTheZoneAsGiven",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { z.replaceAt(0, offLabelledZone(0, 59)); },
     {{0, 59, 4, "Lead", "Solo", true}, {60, 127, 2}}},
    {"ReplaceWithTheUpperKeyOfAnotherZoneKeepsTheSet",
     {{0, 59}, {60, 127, 2}},
     [](KeyZones& z) { EXPECT_FALSE(z.replaceAt(0, offLabelledZone(0, 127))); },
     {{0, 59}, {60, 127, 2}}},
    {"ReplaceBeyondTheZonesDoesNothing",
     {{0, 127}},
     [](KeyZones& z) { EXPECT_FALSE(z.replaceAt(1, offLabelledZone(0, 127))); },
     {{0, 127}}},
};

// The row names become part of the test names, so they must be unique and hold only characters
// that GoogleTest allows there, which rules out spaces.
INSTANTIATE_TEST_SUITE_P(KeyZones, KeyZoneEdits, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(KeyZoneEdits, SplitGivesTheSecondPartNoLabelAndTurnsItOn) {
    KeyZones zones;
    // The replacement ends at 127 like the zone it replaces. That is no clash, since only another
    // zone's upper key counts.
    zones.replaceAt(0, offLabelledZone(0, 127));
    zones.splitAt(64);
    ASSERT_EQ(zones.size(), 2u);
    // The second part takes the id and gets colour 4 + 3 = 7, but not the label or the off flag.
    // The first part keeps all of them.
    EXPECT_EQ(describe(zones), "0-63 c4 'Lead' 'Solo' off | 64-127 c7 'Lead' ''");
}

TEST(KeyZoneEdits, AddingRepeatedlyStopsAtSixteenContiguousZones) {
    KeyZones zones;
    // Fifteen additions are enough to go from one zone to sixteen; the other 25 must change
    // nothing.
    for (int i = 0; i < 40; ++i)
        zones.addZone();
    ASSERT_EQ(zones.size(), KeyZones::kMaxZones);
    EXPECT_EQ(zones[0].lowerKey(), 0);
    EXPECT_EQ(zones[zones.size() - 1].upperKey(), 127);
    // Together with the two end checks this proves that the zones cover 0 to 127 without gap or
    // overlap.
    for (size_t i = 1; i < zones.size(); ++i)
        EXPECT_EQ(zones[i].lowerKey(), zones[i - 1].upperKey() + 1) << "zone " << i;
}

TEST(KeyZones, StartWithTheDefaultZone) {
    const KeyZones zones;
    ASSERT_EQ(zones.size(), 1u);
    const KeyZone& zone = zones[0];
    EXPECT_EQ(zone.id(), "Key Zone 1");
    EXPECT_EQ(zone.label(), "");
    EXPECT_EQ(zone.lowerKey(), 0);
    EXPECT_EQ(zone.upperKey(), 127);
    EXPECT_EQ(zone.colorIndex(), 9);
    EXPECT_EQ(zone.midiChannel(), 0);
    EXPECT_EQ(zone.transpose(), 0);
    EXPECT_EQ(zone.velocityCurve(), 3);
    EXPECT_EQ(zone.ledMode(), 3);
    EXPECT_FALSE(zone.off());
}

TEST(KeyZones, InsertKeepsUpperKeyOrderAndRefusesAnUpperKeyTwice) {
    // The rows are given in reverse to show that insert sorts them itself.
    KeyZones zones = zonesOf({{60, 127, 2}, {0, 59}});
    EXPECT_EQ(describe(zones), describe({{0, 59}, {60, 127, 2}}));
    KeyZone twin;
    // Only the upper key 59 matches an existing zone, the lower key differs. That alone is enough
    // for a refusal.
    twin.setRange(10, 59);
    EXPECT_FALSE(zones.insert(twin));
    EXPECT_EQ(zones.size(), 2u);
}

struct NameCase {
    uint32_t lower;
    uint32_t upper;
    bool off;
    const char* label;
    const char* displayName;
    const char* listText;
};

// The octave is the key divided by 12, less 2: key 60 is C3, and 127 is 10 with 7 left over, so
// G8. A one-key zone shows a single name. Off replaces the range in both texts, while a label
// replaces it only in the list text.
TEST(KeyZoneNames, FollowTheRangeTheOffFlagAndTheLabel) {
    const NameCase cases[] = {
        {60, 60, false, "", "C3", "C3"},
        {0, 127, false, "", "C-2 - G8", "C-2 - G8"},
        {61, 72, false, "Strings", "C#3 - C4", "Strings"},
        {0, 127, true, "", "Off", "Off"},
    };
    for (const NameCase& c : cases) {
        KeyZone zone;
        zone.setRange(c.lower, c.upper);
        zone.setOff(c.off);
        zone.setLabel(c.label);
        EXPECT_EQ(zone.displayName(), c.displayName) << c.lower << "-" << c.upper;
        EXPECT_EQ(zone.listText(), c.listText) << c.lower << "-" << c.upper;
        EXPECT_EQ(zone.label(), c.label) << "the display name is never stored as the label";
    }
}

TEST(KeyZoneNames, FollowARangeChange) {
    KeyZones zones = zonesOf({{0, 59}, {60, 127, 2}});
    // The boundary moves to the last key, leaving 0-126 and 127. Key 126 is F#8, and the second
    // zone now shows one name instead of a range. The names must therefore follow the current
    // range.
    zones.setLowerKey(1, 127);
    EXPECT_EQ(zones[0].displayName(), "C-2 - F#8");
    EXPECT_EQ(zones[1].displayName(), "G8");
}

} // namespace
} // namespace OV::QHL2::Plenara::DirixMK1
