/*
 * Checks the LED tables from three sides: against a copy of the table that has lost its direct
 * lookups, against the description and LED part of a controller built for the model, and against
 * expected records written out by hand. The broad tests walk one shared list that pairs a table
 * with a factory for its model, while the narrower ones build single controllers. A query usually
 * takes an LEDInfo whose index is set, fills in the remaining fields and answers whether that
 * index has an LED; element lookups set the index as well. Controllers are built inside the tests,
 * so no LED state passes from one test to another.
 */
#include "OV/QHL2/LEDTables.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QHL2/Models/Plenara.h"
#include "OV/QHL2/Models/Spindra.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Interfaces;

namespace {

// Pairs a table with its model. The table is only pointed to, not owned, and the controller comes
// from a factory, so a test gets a fresh one when it needs it.
struct ModelTable {
    const char* name;
    const LEDTables::Table* table;
    std::function<std::unique_ptr<ModelController>()> make;
};

// Nothing is constructed until the returned function is called. Model must be default
// constructible and convertible by pointer to ModelController, because the unique_ptr is converted
// on return.
template <class Model> std::function<std::unique_ptr<ModelController>()> maker() {
    return [] { return std::make_unique<Model>(); };
}

// The list is built on the first call and then shared, so the returned reference stays valid for
// the whole run. A row added here is picked up by the lookup comparison, the consistency test and
// the LED part test.
const std::vector<ModelTable>& allModels() {
    // PlenaraDirixA and PlenaraDirixM point to the same table, so that table is held against the
    // descriptions of both models. The name is just a label for failure traces and need not match
    // the table's identifier.
    static const std::vector<ModelTable> models = {
        {"BrakkaMK1", &LEDTables::BrakkaMK1, maker<BrakkaMK1::Controller>()},
        {"BrakkaMK2", &LEDTables::BrakkaMK2, maker<BrakkaMK2::Controller>()},
        {"BrakkaMK3", &LEDTables::BrakkaMK3, maker<BrakkaMK3::Controller>()},
        {"BrakkaPlus", &LEDTables::BrakkaPlus, maker<BrakkaPlus::Controller>()},
        {"BrakkaQuillMK1", &LEDTables::BrakkaQuillMK1, maker<BrakkaQuillMK1::Controller>()},
        {"BrakkaQuillMK2", &LEDTables::BrakkaQuillMK2, maker<BrakkaQuillMK2::Controller>()},
        {"BrakkaQuillMK3", &LEDTables::BrakkaQuillMK3, maker<BrakkaQuillMK3::Controller>()},
        {"BrakkaStudio", &LEDTables::BrakkaStudio, maker<BrakkaStudio::Controller>()},
        {"BrakkaRove", &LEDTables::BrakkaRove, maker<BrakkaRove::Controller>()},
        {"PlenaraDirixMK1", &LEDTables::PlenaraDirixMK1, maker<Plenara::DirixMK1::Controller>()},
        {"PlenaraDirixA", &LEDTables::PlenaraDirixAM, maker<Plenara::DirixA::Controller>()},
        {"PlenaraDirixM", &LEDTables::PlenaraDirixAM, maker<Plenara::DirixM::Controller>()},
        {"DirixD2", &LEDTables::SpindraDirixD2, maker<Spindra::DirixD2::Controller>()},
        {"DirixF1", &LEDTables::SpindraDirixF1, maker<Spindra::DirixF1::Controller>()},
        {"DirixS2MK1", &LEDTables::SpindraDirixS2MK1, maker<Spindra::DirixS2MK1::Controller>()},
        {"DirixS2MK2", &LEDTables::SpindraDirixS2MK2, maker<Spindra::DirixS2MK2::Controller>()},
        {"DirixS4MK1", &LEDTables::SpindraDirixS4MK1, maker<Spindra::DirixS4MK1::Controller>()},
        {"DirixS4MK2", &LEDTables::SpindraDirixS4MK2, maker<Spindra::DirixS4MK2::Controller>()},
        {"DirixS5", &LEDTables::SpindraDirixS5, maker<Spindra::DirixS5::Controller>()},
        {"DirixS8", &LEDTables::SpindraDirixS8, maker<Spindra::DirixS8::Controller>()},
        {"DirixX1MK1", &LEDTables::SpindraDirixX1MK1, maker<Spindra::DirixX1MK1::Controller>()},
        {"DirixX1MK2", &LEDTables::SpindraDirixX1MK2, maker<Spindra::DirixX1MK2::Controller>()},
        {"DirixZ1", &LEDTables::SpindraDirixZ1, maker<Spindra::DirixZ1::Controller>()},
        {"DirixZ2", &LEDTables::SpindraDirixZ2, maker<Spindra::DirixZ2::Controller>()},
    };
    return models;
}

// The element count of the model description that bounds each element class.
uint32_t classCount(const ModelDescription& d, uint8_t elementClass) {
    switch (elementClass) {
    case kButtonElement:
        return d.buttons;
    case kKnobElement:
        return d.potentiometers;
    case kEncoderElement:
        return d.encoders;
    case kPadElement:
        return d.pads;
    case kTouchStripElement:
        return d.touchstrips;
    case kKeyElement:
        return 88; // the keys of the largest keyboard
    // A count of 0 makes the consistency test fail for a run of a class not named above, because
    // no element number is less than 0.
    default:
        return 0;
    }
}

} // namespace

// The direct lookups made at compile time answer exactly as the search front to back, for every index and button
// of every table (and past their ends).
TEST(LEDTables, DirectLookupsAnswerAsTheSearch) {
    // Takes in the index too, since findElement delivers it as part of its answer.
    const auto sameInfo = [](const LEDInfo& a, const LEDInfo& b) {
        return a.index == b.index && a.kind == b.kind && a.component == b.component && a.groupKind == b.groupKind &&
               a.groupSize == b.groupSize && a.position == b.position && a.rows == b.rows && a.row == b.row;
    };
    // The client models' tables and those only the hardware service drives.
    std::vector<std::pair<std::string, const LEDTables::Table*>> tables = {
        {"ServiceDirixS2MK3", &LEDTables::SpindraDirixS2MK3},
        {"ServiceDirixS3", &LEDTables::SpindraDirixS3},
        {"ServiceDirixS4MK3", &LEDTables::SpindraDirixS4MK3},
        {"ServiceDirixX1MK3", &LEDTables::SpindraDirixX1MK3},
    };
    // PlenaraDirixAM enters twice under two names, which costs a repeated check but keeps the
    // trace tied to a model.
    for (const ModelTable& model : allModels()) {
        tables.emplace_back(model.name, model.table);
    }
    for (const auto& [name, table] : tables) {
        SCOPED_TRACE(name);
        const LEDTables::Table& direct = *table;
        // A table with empty lookups answers by searching, which is what the copy below relies on.
        // Without these size checks, a table that lacks its lookups would compare the search with
        // itself and pass.
        ASSERT_EQ(direct.rangeOfLED.size(), direct.ledCount);
        ASSERT_EQ(direct.positionOfLED.size(), direct.ledCount);
        ASSERT_EQ(direct.rowOfLED.size(), direct.ledCount);
        ASSERT_EQ(direct.runOfButton.size(), LEDTables::kButtonLookupSize);
        // The copy keeps the ranges and element lists and loses only the four lookups, so a
        // difference in the answers can come only from those. Working on a copy leaves the shared
        // table intact for the other tests.
        LEDTables::Table searched = direct;
        searched.rangeOfLED = {};
        searched.positionOfLED = {};
        searched.rowOfLED = {};
        searched.runOfButton = {};
        // The four extra indexes lie past the end: with 57 LEDs the loop runs from 0 to 60, and 57
        // to 60 must be answered alike by both ways.
        for (uint32_t index = 0; index < direct.ledCount + 4; ++index) {
            LEDInfo fromLookup{index};
            LEDInfo fromSearch{index};
            ASSERT_EQ(LEDTables::describe(direct, fromLookup), LEDTables::describe(searched, fromSearch)) << index;
            // Compared even when both answered false, so the two ways must also leave the same
            // contents in a record for which there is no LED.
            EXPECT_TRUE(sameInfo(fromLookup, fromSearch)) << "LED " << index;
        }
        for (uint32_t button = 0; button < LEDTables::kButtonLookupSize + 4; ++button) {
            LEDInfo fromLookup;
            LEDInfo fromSearch;
            ASSERT_EQ(LEDTables::findElement(direct, kButtonElement, button, fromLookup),
                      LEDTables::findElement(searched, kButtonElement, button, fromSearch))
                << button;
            EXPECT_TRUE(sameInfo(fromLookup, fromSearch)) << "button " << button;
            uint32_t first = 0;
            uint32_t second = 0;
            // A button may have a second LED or not, so both settings are asked. The indexes are
            // compared only after a hit, because this test demands nothing of the output after a
            // miss.
            for (const bool secondLED : {false, true}) {
                const bool found = LEDTables::findButtonLED(direct, button, first, secondLED);
                ASSERT_EQ(found, LEDTables::findButtonLED(searched, button, second, secondLED)) << button;
                if (found) {
                    EXPECT_EQ(first, second) << "button " << button;
                }
            }
        }
    }
}

// Every table must describe real LEDs of its model: ranges in order inside the LED count, whole RGB triples, and
// every element, second LED and RGB button landing on an LED the ranges list.
TEST(LEDTables, EveryModelTableIsConsistent) {
    for (const ModelTable& model : allModels()) {
        SCOPED_TRACE(model.name);
        // The controller must live to the end of the loop body, since the description and the LED
        // part used below are both obtained from it.
        const std::unique_ptr<ModelController> proxy = model.make();
        const LEDTables::Table& table = *model.table;
        const ModelDescription& description = proxy->modelDescription();
        EXPECT_EQ(table.ledCount, description.leds);
        EXPECT_EQ(proxy->getLEDs()->ledCount(), description.leds);

        // Lowest index at which the coming range may start. After a range 0 to 47 it is 48: a
        // range starting at 47 overlaps and fails, while one starting at 50 passes and leaves 48
        // and 49 as a gap.
        uint32_t next = 0;
        for (const LEDTables::Range& range : table.ranges) {
            EXPECT_GE(range.first, next) << "ranges in order, not overlapping";
            EXPECT_LE(range.first, range.last);
            EXPECT_LT(range.last, table.ledCount);
            // Both ends are inclusive, hence the + 1. A range 0 to 47 holds 48 indexes, or 16
            // triples; 0 to 48 would hold 49 and leave a remainder of 1.
            if (range.kind == kRGBLED) {
                EXPECT_EQ((range.last - range.first + 1) % 3, 0) << "whole triples from " << range.first;
            }
            next = range.last + 1u;
        }

        for (const LEDTables::ElementRun& run : table.elements) {
            // lastElement is inclusive, so it has to stay strictly below the count: with 16 pads
            // the highest element allowed is 15.
            EXPECT_LT(run.lastElement, classCount(description, run.elementClass))
                << "class " << int(run.elementClass) << " element " << run.lastElement;
            for (uint32_t element = run.firstElement; element <= run.lastElement; ++element) {
                LEDInfo info;
                EXPECT_TRUE(proxy->getLEDs()->getLEDIndex(run.elementClass, element, info))
                    << "class " << int(run.elementClass) << " element " << element;
                // An RGB LED takes three indexes, with components 0, 1 and 2, and an element has
                // to name the first. On BrakkaMK2, button 25 gives 54 with component 0, while
                // index 55 is the middle of the same triple.
                if (info.kind == kRGBLED) {
                    EXPECT_EQ(info.component, 0) << "element " << element << " starts on its triple";
                }
            }
        }
        // A second LED may be of any kind and any component; it only has to lie in a listed range.
        for (const LEDTables::ButtonLED& second : table.secondLEDs) {
            LEDInfo info{second.index};
            EXPECT_TRUE(LEDTables::describe(table, info)) << "second LED of button " << second.button;
        }
        for (const LEDTables::ButtonLED& rgb : table.rgbButtons) {
            LEDInfo info{rgb.index};
            // The order matters: describe fills the record before kind and component are read, and
            // && skips both reads when the index has no LED.
            EXPECT_TRUE(LEDTables::describe(table, info) && info.kind == kRGBLED && info.component == 0)
                << "RGB button " << rgb.button;
        }
    }
}

// Goes from element to LED through the controller's LED part, with hits at the first and last
// element of a class and misses for a missing LED, a class without LEDs and an element past the
// end.
TEST(LEDTables, ElementLookups) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ModelController>()> make;
        uint8_t elementClass;
        uint32_t element;
        bool found;
        LEDInfo info;
    };
    // Records are written as index, kind, component, group kind, group size, position, rows and
    // row, and the trailing fields left out keep their defaults. On BrakkaMK1 pad 0 has LED 15 and
    // pad 15 has LED 0, so the numbering of pads and LEDs runs in opposite directions there.
    const Case cases[] = {
        {"first pad at the top", maker<BrakkaMK1::Controller>(), kPadElement, 0, true, {15}},
        {"last pad at the bottom", maker<BrakkaMK1::Controller>(), kPadElement, 15, true, {0}},
        {"an RGB pad", maker<BrakkaMK2::Controller>(), kPadElement, 5, true, {15, kRGBLED, 0, kSingleLED}},
        {"a button on a two-LED group",
         maker<BrakkaMK2::Controller>(),
         kButtonElement,
         25,
         true,
         {54, kRGBLED, 0, kSmallGroup, 2, 0}},
        {"the last key", maker<Plenara::DirixMK1::Controller>(), kKeyElement, 87, true, {286, kRGBLED}},
        {"a strip on its own chain",
         maker<BrakkaRove::Controller>(),
         kTouchStripElement,
         7,
         true,
         {210, kIndexedLED, 0, kLEDChain, 11, 0}},
        {"a knob scale counted from the end",
         maker<Spindra::DirixS4MK2::Controller>(),
         kKnobElement,
         25,
         true,
         {16, kMonoLED, 0, kLEDChain, 7, 0}},
        {"a button without LED", maker<BrakkaMK3::Controller>(), kButtonElement, 0, false, {}},
        {"no LEDs for class 2", maker<Spindra::DirixS8::Controller>(), 2, 0, false, {}},
        {"an element past the list", maker<BrakkaMK1::Controller>(), kPadElement, 16, false, {}},
    };
    for (const Case& c : cases) {
        const auto proxy = c.make();
        // Starts at 999, which no case expects, so a hit passes only if the lookup sets the index
        // itself. After a miss the record is not looked at.
        LEDInfo info{999};
        EXPECT_EQ(proxy->getLEDs()->getLEDIndex(c.elementClass, c.element, info), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(info, c.info) << c.what;
        }
    }
}

// Goes the other way from the element test: the index is given and the kind, group, position and
// row are worked out from it.
TEST(LEDTables, RangesGiveKindsGroupsPositionsAndRows) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ModelController>()> make;
        uint32_t index;
        bool found;
        LEDInfo info;
    };
    // Example for the two-row strip of D2: row 0 starts at 68 and has 25 LEDs, so 68 + 25 = 93 is
    // position 0 of row 1. On X1 MK2 the rows alternate instead, so the neighbours 101 and 102
    // both hold position 1, in rows 0 and 1.
    const Case cases[] = {
        {"second row of the strip",
         maker<Spindra::DirixD2::Controller>(),
         93,
         true,
         {93, kMonoLED, 0, kLEDChain, 25, 0, 2, 1}},
        {"listed positions of a chain of five",
         maker<Spindra::DirixS4MK1::Controller>(),
         141,
         true,
         {141, kMonoLED, 0, kLEDChain, 5, 1}},
        {"", maker<Spindra::DirixS4MK1::Controller>(), 143, true, {143, kMonoLED, 0, kLEDChain, 5, 3}},
        {"the fifth LED elsewhere",
         maker<Spindra::DirixS4MK1::Controller>(),
         158,
         true,
         {158, kMonoLED, 0, kLEDChain, 5, 4}},
        {"digit rows in pairs",
         maker<Spindra::DirixS4MK1::Controller>(),
         165,
         true,
         {165, kMonoLED, 0, kDigitLEDs, 8, 5, 2, 2}},
        {"digit rows alternating every four",
         maker<Spindra::DirixS4MK2::Controller>(),
         148,
         true,
         {148, kMonoLED, 0, kDigitLEDs, 8, 0, 2, 0}},
        {"", maker<Spindra::DirixS4MK2::Controller>(), 145, true, {145, kMonoLED, 0, kDigitLEDs, 8, 5, 2, 1}},
        {"one row per digit",
         maker<Spindra::DirixZ2::Controller>(),
         60,
         true,
         {60, kMonoLED, 0, kDigitLEDs, 7, 1, 3, 1}},
        {"interleaved strip rows",
         maker<Spindra::DirixX1MK2::Controller>(),
         102,
         true,
         {102, kMonoLED, 0, kLEDChain, 21, 1, 2, 1}},
        {"middle byte of an RGB triple", maker<BrakkaMK2::Controller>(), 55, true, {55, kRGBLED, 1, kSmallGroup, 2, 0}},
        {"RGB partner in a group", maker<BrakkaStudio::Controller>(), 25, true, {25, kMonoLED, 0, kSmallGroup, 2, 1}},
        {"a gap", maker<BrakkaStudio::Controller>(), 190, false, {}},
        {"past the LEDs", maker<BrakkaMK1::Controller>(), 57, false, {}},
    };
    for (const Case& c : cases) {
        const auto proxy = c.make();
        LEDInfo info{c.index};
        EXPECT_EQ(proxy->getLEDs()->getLEDRange(info), c.found) << c.what << " " << c.index;
        if (c.found) {
            EXPECT_EQ(info, c.info) << c.what << " " << c.index;
        }
    }

    // These indexes belong to no range, and a range must not spill over onto them. For example, 80
    // and 88 lie directly on either side of the chain 81 to 87 that the walking test visits.
    Spindra::DirixS4MK1::Controller s4;
    for (uint32_t none :
         {8u, 9u, 40u, 41u, 42u, 43u, 80u, 88u, 96u, 104u, 128u, 134u, 135u, 152u, 176u, 177u, 178u, 179u, 192u}) {
        LEDInfo info{none};
        EXPECT_FALSE(s4.getLEDRange(info)) << none;
    }
}

// Models differ in how they treat a request for a second LED that a button lacks: D2 answers
// false, F1 falls back to the first LED and S4 MK2 ignores the flag. These differences are
// expected behaviour, so one model's rule must not be carried over to the others.
TEST(LEDTables, DirectButtonLookups) {
    struct Case {
        const char* what;
        std::function<bool(uint32_t&)> lookup;
        bool found;
        uint32_t index;
    };
    // The lambdas in the list hold these controllers by reference, so they have to be declared
    // before the list and live as long as it does.
    Spindra::DirixD2::Controller d2;
    Spindra::DirixF1::Controller f1;
    Spindra::DirixS4MK1::Controller s4mk1;
    Spindra::DirixS4MK2::Controller s4mk2;
    Spindra::DirixS5::Controller s5;
    BrakkaQuillMK2::Controller quill;
    Plenara::DirixMK1::Controller keyboard;
    // S4 MK1 button 0 has its first LED at 23 and its second at 22, so the second is not simply
    // the next index. RGB buttons of D2 are found by findRGBLED and refused by findLED, as button
    // 43 shows.
    const Case cases[] = {
        {"D2 second LED", [&](uint32_t& i) { return d2.findLED(42, i, true); }, true, 54},
        {"D2 without second LED", [&](uint32_t& i) { return d2.findLED(0, i, true); }, false, 0},
        {"D2 first LED", [&](uint32_t& i) { return d2.findLED(0, i, false); }, true, 31},
        {"D2 RGB button not answered", [&](uint32_t& i) { return d2.findLED(43, i, false); }, false, 0},
        {"D2 RGB button", [&](uint32_t& i) { return d2.findRGBLED(43, 0, i); }, true, 0},
        {"F1 first LED for a missing second", [&](uint32_t& i) { return f1.findLED(0, i, true); }, true, 45},
        {"F1 second LED", [&](uint32_t& i) { return f1.findLED(28, i, true); }, true, 73},
        {"S4 MK1 list is the first LED", [&](uint32_t& i) { return s4mk1.findLED(0, i, false); }, true, 23},
        {"S4 MK1 column is the second LED", [&](uint32_t& i) { return s4mk1.findLED(0, i, true); }, true, 22},
        {"S4 MK1 other buttons", [&](uint32_t& i) { return s4mk1.findLED(1, i, false); }, true, 24},
        {"S4 MK2 ignores second", [&](uint32_t& i) { return s4mk2.findLED(8, i, true); }, true, 50},
        {"S4 MK2 RGB button with a base", [&](uint32_t& i) { return s4mk2.findRGBLED(28, 100, i); }, true, 173},
        {"S5 RGB button", [&](uint32_t& i) { return s5.findRGBLED(99, 0, i); }, true, 104},
        {"S5 RGB button 98", [&](uint32_t& i) { return s5.findRGBLED(98, 0, i); }, true, 119},
        {"S5 not an RGB button", [&](uint32_t& i) { return s5.findRGBLED(8, 0, i); }, false, 0},
        {"Quill MK2 RGB button only by element", [&](uint32_t& i) { return quill.findLED(15, i, false); }, false, 0},
        {"keyboard second LED", [&](uint32_t& i) { return keyboard.findLED(7, i, true); }, true, 24},
        {"keyboard unknown button", [&](uint32_t& i) { return keyboard.findLED(0, i, false); }, false, 0},
    };
    for (const Case& c : cases) {
        // The 0 listed as index for the misses is a filler, because the index is compared only
        // after a hit.
        uint32_t index = 0;
        EXPECT_EQ(c.lookup(index), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.what;
        }
    }
}

namespace {

// An LED part over one table that shows what it worked out from the table.
class TableLEDs : public LEDsV1 {
public:
    // Hands the base class the table's address, so the table should live at least as long as the
    // part. The tables in the model list last for the whole run.
    explicit TableLEDs(const LEDTables::Table& table) : LEDsV1(table.ledCount, &table, nullptr, 127) {}
    // There is no device behind this part, so nothing is sent. The test only asks it for lookups.
    bool flush(bool) override { return false; }
    using LEDs::kindOf;
};

} // namespace

// What an LED part works out once from its table (kinds, components, the first LED of each group) answers as the
// table itself, for every LED and group of every model.
TEST(LEDTables, LEDPartsAnswerAsTheirTable) {
    for (const ModelTable& model : allModels()) {
        SCOPED_TRACE(model.name);
        const LEDTables::Table& table = *model.table;
        const TableLEDs leds(table);
        // Runs two indexes past the end, where kindOf has to answer false just as describe does.
        for (uint32_t index = 0; index < table.ledCount + 2; ++index) {
            LEDInfo expected{index};
            const bool present = LEDTables::describe(table, expected);
            // 0xEE cannot be a component, which lies between 0 and 2, so a true answer that left
            // the output unwritten would show up.
            uint8_t kind = 0xEE;
            uint8_t component = 0xEE;
            ASSERT_EQ(leds.kindOf(index, kind, component), present) << index;
            if (present) {
                EXPECT_EQ(kind, expected.kind) << index;
                EXPECT_EQ(component, expected.component) << index;
            }
        }
        // The bounds are wider than the tables need: elements run to 299 although the largest
        // keyboard has 88 keys. Classes without LEDs and elements past the end are therefore
        // compared as well, including the record left behind by a miss.
        for (uint32_t elementClass = 0; elementClass < 9; ++elementClass) {
            for (uint32_t element = 0; element < 300; ++element) {
                LEDInfo expected{};
                LEDInfo found{};
                ASSERT_EQ(leds.getLEDIndex(elementClass, element, found),
                          LEDTables::findElement(table, elementClass, element, expected))
                    << elementClass << " " << element;
                EXPECT_EQ(found, expected) << elementClass << " " << element;
            }
        }
        // kSingleLED is left out, since the group search is about LEDs that belong together.
        for (const uint8_t groupKind : {kSmallGroup, kLEDChain, kLEDMatrix, kDigitLEDs}) {
            // The groups in index order up to the first index without an LED.
            std::vector<LEDInfo> starts;
            // A gap ends the count, so groups behind it are not expected to be found. On S4 MK1
            // index 8 has no LED, so at most 0 to 7 are looked at. Each step starts from a fresh
            // record that carries over nothing but the index.
            for (LEDInfo probe{0}; LEDTables::describe(table, probe); probe = LEDInfo{probe.index + 1}) {
                // The component is not tested, so an RGB LED at position 0 counts once for each of
                // its indexes: 54 and 55 on BrakkaMK2 would be two separate starts.
                if (probe.groupKind == groupKind && probe.position == 0 && probe.row == 0)
                    starts.push_back(probe);
            }
            // Goes one past the last group on purpose; that number has to be answered with false.
            for (uint32_t n = 0; n <= starts.size(); ++n) {
                LEDInfo found{};
                ASSERT_EQ(leds.findGroupStart(groupKind, n, found), n < starts.size()) << int(groupKind) << " " << n;
                if (n < starts.size()) {
                    EXPECT_EQ(found, starts[n]) << int(groupKind) << " " << n;
                }
            }
        }
    }
}

TEST(LEDTables, WalkingChainsAndRows) {
    // Walks from a first LED with nextInRange and answers the indexes visited.
    auto walk = [](const LEDs& leds, LEDInfo info) {
        // The record is a copy, so the caller's one stays where it was. nextInRange moves it along
        // in place and ends the loop by answering false at the last position.
        std::vector<uint32_t> visited{info.index};
        while (leds.nextInRange(info))
            visited.push_back(info.index);
        return visited;
    };
    // Fills in the group and position for an index, so that the steps below start from a complete
    // record and not from a bare index.
    auto first = [](const LEDs& leds, uint32_t index) {
        LEDInfo info{index};
        EXPECT_TRUE(leds.getLEDRange(info));
        return info;
    };
    using Indexes = std::vector<uint32_t>;

    BrakkaRove::Controller rove;
    EXPECT_EQ(walk(rove, first(rove, 133)), (Indexes{133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143}));

    Spindra::DirixS2MK1::Controller s2;
    // A chain follows its listed positions and not the index order: after 19 comes 36, and the
    // next chain even goes back from 23 to 0.
    EXPECT_EQ(walk(s2, first(s2, 16)), (Indexes{16, 17, 18, 19, 36}));
    EXPECT_EQ(walk(s2, first(s2, 20)), (Indexes{20, 21, 22, 23, 0}));
    EXPECT_EQ(walk(s2, first(s2, 8)), (Indexes{8, 12}));
    EXPECT_EQ(walk(s2, first(s2, 40)), (Indexes{40, 44}));
    EXPECT_EQ(walk(s2, first(s2, 24)), (Indexes{24}));

    Spindra::DirixS4MK1::Controller s4;
    // Agrees with the range test, where 158 is position 4 of a chain of five and so the last LED
    // of this walk.
    EXPECT_EQ(walk(s4, first(s4, 136)), (Indexes{136, 137, 138, 139, 158}));
    EXPECT_EQ(walk(s4, first(s4, 140)), (Indexes{140, 141, 142, 143, 159}));
    EXPECT_EQ(walk(s4, first(s4, 81)), (Indexes{81, 82, 83, 84, 85, 86, 87}));

    BrakkaQuillMK1::Controller quill;
    // The partner at position 1 has a lower index than position 0, so the step goes from 46 back
    // to 35.
    LEDInfo pad = first(quill, 46);
    ASSERT_TRUE(quill.nextInRange(pad));
    EXPECT_EQ(pad, (LEDInfo{35, kMonoLED, 0, kSmallGroup, 2, 1}));
    EXPECT_FALSE(quill.nextInRange(pad)) << "position 1 is the group's last";

    Spindra::DirixD2::Controller d2;
    LEDInfo strip = first(d2, 68);
    ASSERT_TRUE(d2.nextRow(strip));
    EXPECT_EQ(strip.index, 93u);
    EXPECT_FALSE(d2.nextRow(strip));

    Spindra::DirixX1MK2::Controller x1;
    // A walk goes from its start to the end of the row and does not return to the beginning. Index
    // 101 is position 1 and the row advances by two, so 135 is position 18 and 139 is position 20,
    // the last of 21.
    EXPECT_EQ(walk(x1, first(x1, 135)), (Indexes{135, 137, 139})) << "one row of the interleaved strip";
    EXPECT_EQ(walk(x1, first(x1, 136)), (Indexes{136, 138, 140}));
    LEDInfo row0 = first(x1, 101);
    ASSERT_TRUE(x1.nextRow(row0));
    EXPECT_EQ(row0.index, 102u);
    EXPECT_EQ(row0.position, 1) << "the record keeps position and row";
    EXPECT_FALSE(x1.nextRow(row0)) << "from row 1";
    LEDInfo digit = first(x1, 51);
    EXPECT_FALSE(x1.nextInRange(digit)) << "outside the strip";

    // Each RGB pad triple of the Studio reaches its own mono partner one row on.
    BrakkaStudio::Controller studio;
    struct Pair {
        uint32_t rgbByte;
        uint32_t partner;
    };
    // The RGB bytes come in blocks of 24 starting at 0, 62 and 106, each followed by its eight
    // partners. The partner is block start + 24 + offset / 3: byte 85 has offset 23 in the block
    // at 62, so 62 + 24 + 7 = 93.
    for (const Pair& p : {Pair{0, 24}, Pair{2, 24}, Pair{3, 25}, Pair{21, 31}, Pair{62, 86}, Pair{85, 93},
                          Pair{106, 130}, Pair{129, 137}}) {
        LEDInfo info = first(studio, p.rgbByte);
        ASSERT_TRUE(studio.nextRow(info)) << p.rgbByte;
        // Here the whole record is replaced, not just the index: kind, component and position
        // become those of the mono partner.
        EXPECT_EQ(info, (LEDInfo{p.partner, kMonoLED, 0, kSmallGroup, 2, 1})) << p.rgbByte;
    }
    LEDInfo chain = first(studio, 198);
    EXPECT_FALSE(studio.nextRow(chain)) << "other LEDs follow the common rule";
}

// Any index of a triple addresses the whole triple. The value 200 has to arrive unchanged, and
// setRGB answers true only when it changed something, so the same colour sent twice gives false
// the second time.
TEST(LEDTables, F1StoresItsTriplesBlueRedGreenUnlimited) {
    Spindra::DirixF1::Controller f1;
    LEDsV1& leds = *f1.getLEDsV1();
    EXPECT_TRUE(leds.setRGB(28, 200, 10, 20)); // the middle byte of the triple at 27
    EXPECT_EQ(leds.ledByte(27), 20);
    EXPECT_EQ(leds.ledByte(28), 200);
    EXPECT_EQ(leds.ledByte(29), 10);
    EXPECT_FALSE(leds.setRGB(28, 200, 10, 20));
    // A colour through the palette lands in the same order.
    EXPECT_TRUE(leds.setColorAndBrightness(24, 1, 2));
    // Only red is lit, and it sits in the second byte of the triple at 24, just as 200 did at 28
    // above.
    EXPECT_EQ(leds.ledByte(24), 0x00);
    EXPECT_EQ(leds.ledByte(25), 0x7F);
    EXPECT_EQ(leds.ledByte(26), 0x00);
    // Outside the RGB pads nothing is written.
    EXPECT_FALSE(leds.setRGB(10, 1, 2, 3));
    EXPECT_FALSE(leds.setRGB(72, 1, 2, 3));
    // Index 10 would belong to a triple starting at 9, so a stray write would have put blue, 3,
    // into byte 9. Byte 72 is checked for the same reason on the far side of the pads.
    EXPECT_EQ(leds.ledByte(9), 0);
    EXPECT_EQ(leds.ledByte(72), 0);
}
