// The LED feedback of the DJ handlers: golden LED bytes per model after a change of the map, the pending change
// kind, the conditions under which nothing is written, and when the buffer is sent.

#include "DirixTestRig.h"

#include "OV/QHL2/MapHandlerUpdateThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::Testing;

namespace {

constexpr uint8_t kOn = 228;   // level 2 of a mono LED
constexpr uint8_t kDark = 128; // level 0
constexpr uint8_t kOff = 0;    // turned off
// Filled into the buffer before a pass. It differs from 228, 128 and 0, so an LED the pass skipped
// can be told from one it wrote as on, dark or off.
constexpr uint8_t kUntouched = 0x55;

using Bytes = std::vector<std::pair<uint32_t, uint8_t>>;

// An LED that is missing from expected is not checked at all, so a row proves nothing about the
// rest of the buffer. To pin that an LED is left alone, list it with kUntouched.
struct GoldenCase {
    std::string name;
    DirixModel model;
    std::function<void(DirixRig&)> setup;
    Bytes expected;
};

// gtest prints the parameter through this operator when a case fails; the name is enough to find
// the row.
std::ostream& operator<<(std::ostream& out, const GoldenCase& c) {
    return out << c.name;
}

// Splits a colour word into three neighbouring LED bytes, highest colour byte first; bits above
// the lower 24 are dropped by the casts. With first 58 and word 0x123456 the result is 58: 0x12,
// 59: 0x34, 60: 0x56.
Bytes rgbBytes(uint32_t first, uint32_t word) {
    return {{first, uint8_t(word >> 16)}, {first + 1, uint8_t(word >> 8)}, {first + 2, uint8_t(word)}};
}
// The bytes the model's LED part writes for an RGB LED given a colour and a level.
Bytes shownColour(DirixModel model, uint32_t led, uint32_t colour, uint32_t level) {
    // A separate recorder works out the expected bytes with the same LED setup as the model. Rows
    // using this helper therefore pin which colour and level the handler asks for, not how these
    // are turned into bytes.
    RecordingLEDs leds(dirixLedSetup(model));
    leds.setColorAndBrightness(led, colour, level);
    return {{led, leds.ledByte(led)}, {led + 1, leds.ledByte(led + 1)}, {led + 2, leds.ledByte(led + 2)}};
}
Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rows do not influence each other, since the test builds a new rig for each. The expected bytes,
// including those from the helpers above, are computed while this table is initialised, before a
// rig exists.
const GoldenCase kGolden[] = {
    {"F1HeldOnAndButtonRule", DirixModel::F1,
     [](DirixRig& r) {
         // The second argument of button is enabled, the third is lit. The three calls cover the
         // whole rule: enabled and lit gives 228, enabled and unlit 128, disabled 0. LED 20
         // belongs to none of them and must be on anyway.
         r.button(19, true, true);
         r.button(20, true, false);
         r.button(21, false, false);
     },
     {{20, kOn}, {16, kOn}, {17, kDark}, {18, kOff}}},
    {"F1TwoLEDButtonDrivesBoth", DirixModel::F1, [](DirixRig& r) { r.button(28, true, true); },
     {{73, kOn}, {72, kOn}}},
    {"S2MK1StandbyFromDeviceValues", DirixModel::S2MK1,
     [](DirixRig& r) {
         // Both values must be reported before the pass. 250 and 100 already give 31, the same
         // byte as the largest possible inputs two rows below, so this row does not show how the
         // byte grows in between.
         r.handler->onValueChangedU(makeFourCC('L', 'E', 'D', '0'), 250);
         r.handler->onValueChangedU(makeFourCC('L', 'E', 'D', '1'), 100);
     },
     {{7, 31}, {39, 31}, {11, kOff}, {10, kOff}, {9, kOff}, {8, kOff}, {43, kOff}, {50, kOff}, {48, kOff}}},
    {"S2MK1StandbyAtZero", DirixModel::S2MK1,
     [](DirixRig& r) {
         // Zero for both values must still leave 2 in the standby LEDs, not 0, which is the byte
         // of an LED turned off.
         r.handler->onValueChangedU(makeFourCC('L', 'E', 'D', '0'), 0);
         r.handler->onValueChangedU(makeFourCC('L', 'E', 'D', '1'), 0);
     },
     {{7, 2}, {39, 2}}},
    {"S2MK1StandbyOfHugeValuesIsLimited", DirixModel::S2MK1,
     [](DirixRig& r) {
         // The largest 32-bit values must end at 31 as well; arithmetic that wraps around before
         // the limit is applied could land on another byte.
         r.handler->onValueChangedU(makeFourCC('L', 'E', 'D', '0'), 0xFFFFFFFFu);
         r.handler->onValueChangedU(makeFourCC('L', 'E', 'D', '1'), 0xFFFFFFFFu);
     },
     {{7, 31}, {39, 31}}},
    {"S2MK1ShiftLit", DirixModel::S2MK1, [](DirixRig& r) { r.handler->setShiftMode(2, true); },
     {{7, 16}, {39, kOn}}},
    {"S2MK2HeldLEDs", DirixModel::S2MK2, {}, {{61, kOn}, {65, kOn}, {27, kOff}, {28, kOff}, {29, kOff}}},
    {"S4MK1ShiftDeckAndHeld", DirixModel::S4MK1,
     [](DirixRig& r) {
         r.handler->setShiftMode(0, true);
         r.handler->setDeckState(2, true);
     },
     {{24, kOn}, {64, kDark}, {36, kDark}, {37, kOn}, {188, kOn}, {189, kDark}, {50, kOn}, {175, kOn}, {58, kOn},
      {166, kOn}, {48, kOff}, {187, kOff}, {0, kOff}, {7, kOff}}},
    {"S4MK2DecksAtDeckCShiftAndDeckB", DirixModel::S4MK2, [](DirixRig& r) { r.selectPage(0, 3); },
     {{80, kOn}, {100, kOn}, {97, kDark}, {132, kOn}, {88, kDark}, {106, kDark}, {103, kOn}, {135, kDark},
      {172, kOff}, {173, kOff}, {40, kOff}, {45, kOff}}},
    {"S4MK2StatusLEDsFollowTheirValue", DirixModel::S4MK2,
     [](DirixRig& r) {
         // These LEDs follow a number, not a press: 5 lights LED 15, while zero in both value
         // fields leaves LED 39 dark. Dark is 128 and not 0, because the assignment is still
         // enabled. The two controls are the ends of a run of twenty, 0x68 to 0x7B.
         Assignment& first = *r.map().findAssignmentByControlId(ControlClass::Knob + 0x68);
         first.setOnIfDown(false, false);
         first.lastExtValue = 5;
         Assignment& last = *r.map().findAssignmentByControlId(ControlClass::Knob + 0x68 + 19);
         last.lastExtValue = 0;
         last.lastValue = 0;
     },
     {{15, kOn}, {39, kDark}}},
    {"S4MK2ColourStepRuns", DirixModel::S4MK2,
     [](DirixRig& r) {
         // Disabled, so its three bytes 61 to 63 must be written as black although it has the
         // three children a colour needs.
         r.rgbButton(36, false, 3, ILEDProperties::ColorOnOffIndexes);
         // Enabled but without a host value, so the second index, 9, is shown and not the first,
         // 4. The row is taken from palette D here, where the Z2 rows use Default.
         r.rgbButton(37, true, 3, ILEDProperties::ColorOnOffIndexes, 4, 9);
     },
     joined({{61, 0}, {62, 0}, {63, 0}}, rgbBytes(58, Interfaces::Palettes::D[9].lit))},
    {"X1MK1ShiftPageLED", DirixModel::X1MK1, [](DirixRig& r) { r.selectPage(0, 1); }, {{28, kOn}}},
    {"X1MK1BasicPageLED", DirixModel::X1MK1, {}, {{28, kOff}}},
    {"X1MK2HeldAndValueLEDs", DirixModel::X1MK2,
     [](DirixRig& r) {
         // On this model the LEDs follow normalizedValue, where the S4MK2 status row sets
         // lastExtValue: 0.5 is on, 0.0 is dark.
         r.map().findAssignmentByControlId(ControlClass::Knob + 0x66)->normalizedValue = 0.5f;
         r.map().findAssignmentByControlId(ControlClass::Knob + 0x68)->normalizedValue = 0.0f;
     },
     {{17, kOn}, {10, kOn}, {11, kDark}}},
    {"Z1RawButtonBytes", DirixModel::Z1,
     [](DirixRig& r) {
         r.button(0, true, true);
         r.button(1, true, false);
         r.button(2, false, false);
     },
     {{15, 228}, {18, 128}, {17, 0}}},
    {"Z2HeldAndRawButtons", DirixModel::Z2,
     [](DirixRig& r) {
         r.selectPage(0, 1);
         r.button(0, true, true);
         r.button(12, true, false);
     },
     {{4, kOn}, {5, kOn}, {10, kOff}, {0, kOff}, {1, kOff}, {11, kOff}, {52, kOff}, {93, kOff}, {130, 228},
      {17, 128}, {18, 128}}},
    {"Z2DisabledRGBWithoutChildrenIsBlack", DirixModel::Z2, [](DirixRig& r) { r.button(26, false, false); },
     {{28, 0}, {29, 0}, {30, 0}}},
    {"Z2EnabledRGBWithTwoChildrenUntouched", DirixModel::Z2,
     [](DirixRig& r) { r.rgbButton(27, true, 2, ILEDProperties::ColorOnOffIndexes); },
     {{31, kUntouched}, {32, kUntouched}, {33, kUntouched}}},
    {"Z2HostColourModeCapsTheColour", DirixModel::Z2,
     [](DirixRig& r) { r.rgbButton(26, true, 3, ILEDProperties::ColorFromHostValue).lastExtValue = 0x7F; },
     shownColour(DirixModel::Z2, 28, 18, 3)},
    {"Z2OnOffColours", DirixModel::Z2,
     [](DirixRig& r) {
         // With ColorOnOffIndexes the two indexes are the on and the off colour: a host value of
         // 127 picks row 4, and the next button, without one, picks row 9. Both use the lit shade.
         r.rgbButton(26, true, 3, ILEDProperties::ColorOnOffIndexes, 4, 9).lastExtValue = 127;
         r.rgbButton(27, true, 3, ILEDProperties::ColorOnOffIndexes, 4, 9);
         r.rgbButton(28, true, 3, 0, 40, 9).lastExtValue = 127; // outside the palette: the last row
         // With mode 0 the first index serves both states and only the shade changes: no host
         // value gives the dim shade of row 6, and index 9 is ignored.
         r.rgbButton(29, true, 3, 0, 6, 9);
     },
     joined(joined(rgbBytes(28, Interfaces::Palettes::Default[4].lit), rgbBytes(31, Interfaces::Palettes::Default[9].lit)),
            joined(rgbBytes(34, Interfaces::Palettes::Default[18].lit), rgbBytes(37, Interfaces::Palettes::Default[6].dim)))},
    // Screen models.
    {"D2DeckCShift", DirixModel::D2,
     [](DirixRig& r) {
         r.selectPage(0, 3);
         for (uint32_t n : {48u, 49u, 50u, 51u})
             r.button(n, true, true);
         // One button drives two groups of LEDs and the page picks the group. On page 3 LEDs 60 to
         // 63 show its unlit 128, while the group at 64 and 67 must be written off.
         r.button(36, true, false);
     },
     {{55, kOn}, {53, kOn}, {54, kOff}, {50, kOn}, {48, kOn}, {46, kOn}, {44, kOn}, {51, kOff}, {49, kOff},
      {47, kOff}, {45, kOff}, {60, 128}, {61, 128}, {62, 128}, {63, 128}, {64, kOff}, {67, kOff}}},
    {"D2DeckABasicGroupLEDs", DirixModel::D2,
     [](DirixRig& r) {
         // The same button on the starting page: now 64 and 67 carry its lit byte and 60 and 63
         // are off. Together with the row above this shows that the group left behind is cleared.
         r.button(36, true, true);
         r.button(48, false, false);
     },
     {{55, kDark}, {54, kOn}, {53, kOff}, {64, 228}, {67, 228}, {60, kOff}, {63, kOff}, {51, kOff}, {50, kOff}}},
    {"D2PadHostColourUsesHighBits", DirixModel::D2,
     [](DirixRig& r) { r.rgbButton(43, true, 3, ILEDProperties::ColorFromHostValue).lastExtValue = 0xFF; },
     shownColour(DirixModel::D2, 0, 18, 3)},
    {"D2DisabledPadIsBlack", DirixModel::D2, [](DirixRig& r) { r.rgbButton(40, false, 1, 1); },
     {{3, 0}, {4, 0}, {5, 0}}},
    {"D2PadWithTwoChildrenUntouched", DirixModel::D2, [](DirixRig& r) { r.rgbButton(32, true, 2, 1); },
     {{6, kUntouched}, {7, kUntouched}, {8, kUntouched}}},
    {"D2ScreenButtonsInTheTemplateScreen", DirixModel::D2, {},
     {{29, kOn}, {32, kDark}, {36, kDark}, {30, kOff}, {31, kOff}, {33, kOff}, {34, kOff}, {35, kOff}}},
    {"D2ScreenButtonsInTheSettingsScreen", DirixModel::D2, [](DirixRig& r) { r.handler->setDisplayMode(8); },
     {{29, kOn}, {32, kOff}, {36, kOff}, {30, kOff}}},
    {"D2ScreenButtonsInAnotherScreen", DirixModel::D2, [](DirixRig& r) { r.handler->setDisplayMode(2); },
     {{29, kOn}, {32, kUntouched}, {36, kUntouched}, {30, kUntouched}}},
    {"S5DecksAndArrowsInTheSettingsScreen", DirixModel::S5,
     [](DirixRig& r) {
         r.selectPage(2, 3);
         // Mode 8 treats the template arrows differently per model: here 31, 35, 135 and 139 are
         // on, while on the D2 LEDs 32 and 36 are off in the same mode.
         r.handler->setDisplayMode(8);
     },
     {{49, kDark}, {38, kOn}, {40, kOn}, {39, kOff}, {41, kOff}, {153, kOn}, {143, kOn}, {145, kOn}, {142, kOff},
      {144, kOff}, {28, kOn}, {132, kOn}, {31, kOn}, {135, kOn}, {35, kOn}, {139, kOn}, {29, kOff}, {138, kOff}}},
    {"S8DecksAndHeldDark", DirixModel::S8, [](DirixRig& r) { r.selectPage(0, 1); },
     {{55, kOn}, {54, kOn}, {53, kOff}, {173, kDark}, {172, kOn}, {171, kOff}, {29, kOn}, {147, kOn}, {300, kOff},
      {307, kOff}, {298, kOff}}},
    {"S8RightGroupLEDsOnTheSecondDeck", DirixModel::S8,
     [](DirixRig& r) {
         // The page change is on the second deck, so the group choice is checked on the right side
         // too: 178 and 181 take the lit byte, 182 and 185 go off.
         r.selectPage(2, 2);
         r.button(92, true, true);
     },
     {{178, 228}, {181, 228}, {182, kOff}, {185, kOff}}},
};

class DirixGoldenLEDs : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DirixGoldenLEDs, LEDBytesAfterARefresh) {
    const GoldenCase& c = GetParam();
    DirixRig rig(c.model, false, c.model == DirixModel::F1 ? 2 : (c.model == DirixModel::X1MK2 ? 6 : 4));
    // Rows with {} as setup hold an empty std::function, and calling one throws
    // std::bad_function_call.
    if (c.setup)
        c.setup(rig);
    // The fill comes after the setup, which may itself write LEDs, and before the pass. In the
    // other order a byte left by the setup could pass for one written by the refresh, and the
    // kUntouched rows would mean nothing.
    rig.fill(kUntouched);
    rig.refresh();
    for (const auto& [led, byte] : c.expected)
        EXPECT_EQ(rig.at(led), byte) << "LED " << led;
}

INSTANTIATE_TEST_SUITE_P(Models, DirixGoldenLEDs, ::testing::ValuesIn(kGolden),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST(DirixLEDs, FirstPendingChangeKindIsKept) {
    DirixRig rig(DirixModel::X1MK1);
    TemplateStore store(*rig.handler);
    // Takes whatever mark the construction left, because the first kind recorded wins and an old
    // one would hide the first case.
    store.takeModifiedMark();
    struct Case {
        std::vector<uint32_t> kinds;
        uint32_t pending;
    };
    // 2 then 4 keeps 2, and 5 then 1 keeps 5, so order decides and not size. Kinds 0, 6 and 7 are
    // not recorded: 0, 6, 3 ends as 3, and 0, 7 leaves 0, nothing pending.
    const Case cases[] = {{{2, 4}, 2}, {{0, 6, 3}, 3}, {{0, 7}, 0}, {{5, 1}, 5}};
    for (const Case& c : cases) {
        for (uint32_t kind : c.kinds)
            rig.refresh(kind);
        // Reading also clears the mark, so the next case starts empty on the same rig.
        EXPECT_EQ(store.takeModifiedMark(), c.pending);
    }
    // Kinds that are not recorded still update the LEDs.
    rig.selectPage(0, 1);
    rig.refresh(6);
    EXPECT_EQ(rig.at(28), kOn);
}

TEST(DirixLEDs, NothingIsWrittenWithoutADeviceToShowIt) {
    struct Case {
        const char* name;
        std::function<void(DirixRig&)> take;
    };
    const Case cases[] = {
        {"no LED part", [](DirixRig& r) { r.proxy.leds = nullptr; }},
        {"no proxy", [](DirixRig& r) { r.handler->setController(nullptr); }},
        {"disconnected", [](DirixRig& r) { r.handler->onConnectionStateChanged(false); }},
    };
    // One model without a screen and one with, since their ways of sending differ.
    for (const DirixModel model : {DirixModel::X1MK1, DirixModel::D2}) {
        for (const Case& c : cases) {
            DirixRig rig(model, false);
            c.take(rig);
            rig.fill(kUntouched);
            rig.refresh(ChangeCurrentPage);
            // LED 28 is written by a normal X1MK1 pass and 29 by a normal D2 pass, as the golden
            // rows show, so between them the two checks would notice a pass on either model.
            EXPECT_EQ(rig.at(28), kUntouched) << c.name;
            EXPECT_EQ(rig.at(29), kUntouched) << c.name;
            EXPECT_EQ(rig.leds.flushes, 0) << c.name;
            // The change is recorded even though nothing could be shown: the pending mark must not
            // depend on a device being there.
            EXPECT_EQ(TemplateStore(*rig.handler).takeModifiedMark(), uint32_t{ChangeCurrentPage}) << c.name;
        }
    }
}

TEST(DirixLEDs, DisabledAndUnlitAreDifferentBytesAndOnlyAChangeMarksTheBuffer) {
    DirixRig rig(DirixModel::Z2);
    // The reference points into the rig's map, so setting enabled further down changes the live
    // assignment without telling the handler. Only the refresh that follows can bring the new
    // byte.
    Assignment& a = rig.button(0, true, false);
    rig.refresh();
    EXPECT_EQ(rig.at(130), 128);
    rig.refresh();
    EXPECT_EQ(rig.leds.flushes, 1); // the second pass changed nothing
    a.enabled = false;
    rig.refresh();
    EXPECT_EQ(rig.at(130), 0);
    EXPECT_EQ(rig.leds.flushes, 2);
}

TEST(DirixLEDs, ScreenlessModelsSendAlwaysOrWhenChangedUnforced) {
    struct Case {
        DirixModel model;
        bool always;
    };
    const Case cases[] = {{DirixModel::F1, false},   {DirixModel::S2MK1, true},  {DirixModel::S2MK2, false},
                          {DirixModel::S4MK1, true}, {DirixModel::S4MK2, false}, {DirixModel::X1MK1, true},
                          {DirixModel::X1MK2, true}, {DirixModel::Z1, false},    {DirixModel::Z2, false}};
    for (const Case& c : cases) {
        DirixRig rig(c.model, true, c.model == DirixModel::X1MK2 ? 6 : 4);
        rig.refresh();
        // The first pass changes the buffer and may send it on every model. Resetting the count
        // leaves the second pass, which changes nothing: models with always set send once more,
        // the others stay at 0.
        rig.leds.flushes = 0;
        rig.refresh();
        EXPECT_EQ(rig.leds.flushes, c.always ? 1 : 0) << dirixModelInfo(c.model).typeName;
        // This counter is not reset, so it covers both passes: neither may force a send.
        EXPECT_EQ(rig.leds.forcedFlushes, 0) << dirixModelInfo(c.model).typeName;
    }
}

TEST(DirixLEDs, ScreenModelsLeaveSendingToTheirUpdateThread) {
    for (const DirixModel model : {DirixModel::D2, DirixModel::S5, DirixModel::S8}) {
        DirixRig rig(model, false);
        rig.fill(kUntouched);
        rig.refresh();
        EXPECT_EQ(rig.leds.flushes, 0);
        // The bytes did change from the fill value, yet the pass sends nothing and only leaves a
        // request with the thread object. The rig is made with the device off, so no running
        // thread takes the request before it is read here.
        EXPECT_TRUE(rig.handler->updateThread()->isLEDRefreshPending()) << dirixModelInfo(model).typeName;
    }
}

TEST(DirixLEDs, S4MK2DigitsShowTheirFixedSegments) {
    DirixRig rig(DirixModel::S4MK2, true, 4);
    rig.refresh();
    // The whole vector is compared, so the number and order of the values count as well as the
    // values.
    EXPECT_EQ(rig.proxy.digits->segments, (std::vector<int32_t>{0xFC, 0x7C, 0xFC, 0x7C}));
}

// templates is the total number in the list, current is zero-based, and wrapMode 0 goes round at
// the ends while 1 stops there. With three templates, wrapMode 1 and current 2 there is a previous
// one but no next: kOn, kDark.
struct ArrowCase {
    std::string name;
    size_t templates;
    uint32_t wrapMode;
    size_t current;
    uint8_t previous;
    uint8_t next;
};
std::ostream& operator<<(std::ostream& out, const ArrowCase& c) {
    return out << c.name;
}

class DirixTemplateArrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(DirixTemplateArrows, LitWhereTheTemplateListGoesOn) {
    const ArrowCase& c = GetParam();
    struct ModelArrows {
        DirixModel model;
        std::vector<uint32_t> previous, next;
    };
    // The S5 and S8 have two pairs of arrows, and both must show the same state.
    const ModelArrows models[] = {
        {DirixModel::D2, {32}, {36}}, {DirixModel::S5, {31, 135}, {35, 139}}, {DirixModel::S8, {32, 150}, {36, 154}}};
    for (const ModelArrows& m : models) {
        DirixRig rig(m.model, false);
        // Starts at 1 because the handler already has one template: a count of 3 adds T1 and T2, a
        // count of 1 adds none.
        for (size_t i = 1; i < c.templates; ++i)
            rig.handler->addTemplate("T" + std::to_string(i), false);
        rig.handler->selectTemplate(c.current, false);
        setPropertyU(rig.map(), PropertyKey::WrapMode, c.wrapMode, 1);
        rig.refresh();
        for (uint32_t led : m.previous)
            EXPECT_EQ(rig.at(led), c.previous) << dirixModelInfo(m.model).typeName << " LED " << led;
        for (uint32_t led : m.next)
            EXPECT_EQ(rig.at(led), c.next) << dirixModelInfo(m.model).typeName << " LED " << led;
    }
}

// A single template leaves both arrows dark even with wrapping, as there is nowhere else to go.
// The stopping rows cover first, middle and last, so each arrow is seen in both states.
INSTANTIATE_TEST_SUITE_P(
    Lists, DirixTemplateArrows,
    ::testing::Values(ArrowCase{"OneTemplate", 1, 0, 0, kDark, kDark}, ArrowCase{"WrappingFirst", 3, 0, 0, kOn, kOn},
                      ArrowCase{"WrappingLast", 3, 0, 2, kOn, kOn}, ArrowCase{"StoppingFirst", 3, 1, 0, kDark, kOn},
                      ArrowCase{"StoppingMiddle", 3, 1, 1, kOn, kOn}, ArrowCase{"StoppingLast", 3, 1, 2, kOn, kDark}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return info.param.name; });

// A handler that keeps its trace lines.
template <class Handler> class TracedHandler : public Handler {
public:
    using Handler::Handler;
    // Replaces the base handler's output: the line is kept here and not passed on. Category and
    // message are joined by one space, which the expected lines in the tests must match.
    void writeTrace(const char* category, const std::string& message) const override {
        lines.push_back(std::string(category) + " " + message);
    }
    // Mutable because writeTrace is const.
    mutable std::vector<std::string> lines;
};

TEST(DirixLEDs, S5TwoLEDButtonDisabledTurnsOffItsFirstLEDOnly) {
    DirixRig rig(DirixModel::S5, false);
    rig.selectPage(0, 2); // variant 1 on the left deck
    rig.button(24, false, false);
    uint32_t first = 0;
    uint32_t second = 0;
    // Looks up the LEDs of both variants of button 24. ASSERT ends the test if a lookup fails, so
    // that the LED numbers used below come from the table and not from the zeros above.
    ASSERT_TRUE(LEDTables::findButtonLED(LEDTables::SpindraDirixS5, 24, first, false));
    ASSERT_TRUE(LEDTables::findButtonLED(LEDTables::SpindraDirixS5, 24, second, true));
    // With equal numbers the checks below would contradict each other, asking one byte to be off
    // and untouched.
    ASSERT_NE(first, second);
    rig.fill(kUntouched);
    rig.refresh();
    EXPECT_EQ(rig.at(first), kOff);
    // placeholder
    EXPECT_EQ(rig.at(second), kUntouched);

    rig.button(24, true, true); // enabled: the variant-1 LED, the other one off
    rig.fill(kUntouched);
    rig.refresh();
    EXPECT_EQ(rig.at(second), kOn);
    EXPECT_EQ(rig.at(first), kOff);
}

TEST(DirixLEDs, PadsWithTooFewChildrenAreTracedOnTheS5Only) {
    struct Case {
        DirixModel model;
        uint32_t pad;
        size_t children;
        uint32_t led;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {DirixModel::S5, 40, 1, 21, {"-QHL.Mapping.Updates.S5 'updateMappedLEDs': failed to get LEDs for Test40"}},
        {DirixModel::S5, 40, 2, 21, {"-QHL.Mapping.Updates.S5 'updateMappedLEDs': failed to get LEDs for Test40"}},
        {DirixModel::S5, 40, 3, 21, {}},
        {DirixModel::D2, 43, 2, 0, {}}, // its category is off
        {DirixModel::S8, 35, 1, 0, {}},
    };
    for (const Case& c : cases) {
        TracedHandler<DirixS5::MapHandler>* s5 = nullptr;
        DirixRig::Factory make;
        if (c.model == DirixModel::S5)
            make = [&s5](ControllerBase* proxy) {
                auto made = std::make_unique<TracedHandler<DirixS5::MapHandler>>(proxy, 0);
                s5 = made.get();
                return made;
            };
        DirixRig rig(c.model, false, 0, make);
        if (s5 != nullptr)
            s5->lines.clear();
        rig.rgbButton(c.pad, true, c.children, ILEDProperties::ColorOnOffIndexes);
        rig.fill(kUntouched);
        rig.refresh();
        if (s5 != nullptr) {
            EXPECT_EQ(s5->lines, c.lines) << c.children;
        }
        if (c.children < 3)
            EXPECT_EQ(rig.at(c.led), kUntouched) << dirixModelInfo(c.model).typeName;
        else
            EXPECT_NE(rig.at(c.led), kUntouched) << dirixModelInfo(c.model).typeName;
    }
}

} // namespace
