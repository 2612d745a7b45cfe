// The DJ navigation buttons as scenarios: the screen models' settings button with a fake clock, the template
// arrows, the touch sensors, the S4 MK2's footswitch inputs and the Z2's mode buttons.

#include "DirixTestRig.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;
using namespace OV::QHL2::Testing;

namespace {

// The key under which the footswitch mode is reported to onValueChangedU and looked up among the
// proxy's values.
constexpr uint32_t kFootswitchMode = makeFourCC('F', 'S', 'M', 'd');

// A screen model whose device came up at 1000 ms on a clock the test moves.
class ScreenModelRig : public DirixRig {
public:
    // The clock is replaced before the transport is reported up, so the handler takes 1000 ms as
    // the moment the device appeared. The settings button's 800 ms window is counted from there.
    // The lambda captures this, so the rig must stay where it was built.
    explicit ScreenModelRig(DirixModel model) : DirixRig(model, false) {
        handler->setClock([this] { return now; });
        handler->updateTransportState(true, true);
    }
    // A press or release as the device reports it; true when no assignment saw it.
    bool consumed(uint32_t button, bool pressed) { return handler->handleNavigationButton(button, pressed); }

    // Milliseconds. The member is initialised before the constructor's body runs, so the clock
    // already reads 1000 when the transport comes up.
    uint64_t now = 1000;
};

// One event and the state expected right after it. Times are absolute on the fake clock, so 1500
// is 500 ms after the device came up.
struct SettingsStep {
    uint64_t at;
    bool pressed;
    // 4 is the template screen and 8 the settings screen.
    uint32_t mode;    // the screen afterwards
    size_t handBacks; // device modes set so far
};

// The steps run in order on one rig, so each one starts from the state the step before it left.
struct SettingsScenario {
    std::string name;
    DirixModel model;
    uint32_t button;
    std::vector<SettingsStep> steps;
};
std::ostream& operator<<(std::ostream& out, const SettingsScenario& s) {
    return out << s.name;
}

// The first press opens the settings screen (8). What the second does depends on when the first
// one came: after 1500 or 1799, less than 800 ms from 1000, it stays in the settings and hands the
// device back once; after 1800 it returns to the template screen (4). In the window scenario the
// second press itself comes at 1800 and still hands back, so the first press alone decides. Later
// presses just toggle, and the count stays at 1.
const SettingsScenario kSettingsScenarios[] = {
    {"D2EarlyPressHandsTheDeviceBack",
     DirixModel::D2,
     5,
     {{1500, true, 8, 0}, {1510, false, 8, 0}, {1600, true, 8, 1}, {5000, true, 4, 1}, {6000, true, 8, 1}}},
    {"D2LatePressToggles", DirixModel::D2, 5, {{1800, true, 8, 0}, {1900, true, 4, 0}, {2000, true, 8, 0}}},
    {"D2WindowEndsAt800", DirixModel::D2, 5, {{1799, true, 8, 0}, {1800, true, 8, 1}}},
    {"S5RightSettingsButton", DirixModel::S5, 76, {{1200, true, 8, 0}, {1300, true, 8, 1}, {3000, true, 4, 1}}},
    {"S8LeftSettingsButton", DirixModel::S8, 5, {{2500, true, 8, 0}, {2600, true, 4, 0}}},
};

class DirixSettingsButton : public ::testing::TestWithParam<SettingsScenario> {};

// Releases are expected to be consumed like presses, although they change neither the screen nor
// the count.
TEST_P(DirixSettingsButton, SwitchesScreensAndHandsBackAfterAnEarlyPress) {
    const SettingsScenario& s = GetParam();
    ScreenModelRig rig(s.model);
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const SettingsStep& step = s.steps[i];
        rig.now = step.at;
        EXPECT_TRUE(rig.consumed(s.button, step.pressed)) << "step " << i;
        EXPECT_EQ(rig.handler->displayMode(), step.mode) << "step " << i;
        EXPECT_EQ(rig.proxy.deviceModes.size(), step.handBacks) << "step " << i;
    }
    // Each hand-back has to set the mode FourCC::App. In scenarios without an early press the list
    // is empty and this loop checks nothing.
    for (const uint32_t mode : rig.proxy.deviceModes)
        EXPECT_EQ(mode, FourCC::App);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, DirixSettingsButton, ::testing::ValuesIn(kSettingsScenarios),
                         [](const ::testing::TestParamInfo<SettingsScenario>& info) { return info.param.name; });

TEST(DirixNavigation, SettingsButtonRefreshesTheLEDsAndDoesNothingInOtherScreens) {
    ScreenModelRig rig(DirixModel::D2);
    // A second template gives the arrows something to point at; their LED 36 reads 228 in the
    // template screen.
    rig.handler->addTemplate("Second", false);
    rig.now = 3000;
    rig.consumed(5, true);    // late first press in the template screen: settings
    EXPECT_EQ(rig.at(36), 0); // the arrows are dark in the settings screen
    rig.consumed(5, true);
    EXPECT_EQ(rig.at(36), 228); // and show the list again in the template screen
    // Screen 2 is neither the template nor the settings screen: the press is still consumed, but
    // the mode has to stay 2.
    rig.handler->setDisplayMode(2);
    EXPECT_TRUE(rig.consumed(5, true));
    EXPECT_EQ(rig.handler->displayMode(), 2u);
}

// One press or release of an arrow button in a given screen. The template index counts from 0, so
// index 1 of 3 leaves room for a step in both directions.
struct ArrowStep {
    std::string name;
    DirixModel model;
    uint32_t button;
    bool pressed;
    uint32_t mode;
    size_t templateAfter; // starting from template 1 of 3
};
std::ostream& operator<<(std::ostream& out, const ArrowStep& s) {
    return out << s.name;
}

class DirixTemplateArrowButtons : public ::testing::TestWithParam<ArrowStep> {};

// With the rig's own template the two added here make three. From index 1 a next button leads to 2
// and a previous button to 0; a release, or a press in the settings screen (8), stays at 1 but is
// consumed all the same.
TEST_P(DirixTemplateArrowButtons, AreConsumedAndStepOnlyWhenPressedInTheTemplateScreen) {
    const ArrowStep& s = GetParam();
    ScreenModelRig rig(s.model);
    rig.handler->addTemplate("T2", false);
    rig.handler->addTemplate("T3", false);
    rig.handler->selectTemplate(1, false);
    rig.handler->setDisplayMode(s.mode);
    EXPECT_TRUE(rig.consumed(s.button, s.pressed));
    EXPECT_EQ(rig.handler->getCurrentTemplateIndexLocked(), s.templateAfter);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DirixTemplateArrowButtons,
                         ::testing::Values(ArrowStep{"D2Next", DirixModel::D2, 14, true, 4, 2},
                                           ArrowStep{"D2Previous", DirixModel::D2, 22, true, 4, 0},
                                           ArrowStep{"D2NextReleased", DirixModel::D2, 14, false, 4, 1},
                                           ArrowStep{"D2NextInSettings", DirixModel::D2, 14, true, 8, 1},
                                           ArrowStep{"S8RightNext", DirixModel::S8, 78, true, 4, 2},
                                           ArrowStep{"S8RightPreviousInSettings", DirixModel::S8, 86, true, 8, 1},
                                           ArrowStep{"S5LeftPrevious", DirixModel::S5, 32, true, 4, 0},
                                           ArrowStep{"S5RightNext", DirixModel::S5, 105, true, 4, 2}),
                         [](const ::testing::TestParamInfo<ArrowStep>& info) { return info.param.name; });

// A button number is compared whole: one whose low 16 bits name a navigation button, or the placeholder -1 of a
// model with one settings button, goes on to its assignment and changes no screen.
TEST(DirixNavigation, ButtonsMatchTheirTablesOnlyByTheirWholeNumber) {
    struct Case {
        DirixModel model;
        uint32_t mode;
        uint32_t button;
    };
    // Each number would match if it were cut to 16 bits: 0x10005 becomes 5, 0x1004C becomes 76,
    // 0x1000E becomes 14, and 0xFFFF read as a signed 16-bit number is -1. The last case runs in
    // screen 8 because touch sensors are consumed only there.
    const Case cases[] = {
        {DirixModel::D2, 4, 0xFFFF},      // the D2's missing right settings button is -1
        {DirixModel::D2, 4, 0x1FFFF},     //
        {DirixModel::D2, 4, 0x10005},     // settings 5
        {DirixModel::S5, 4, 0x1004C},     // right settings 76
        {DirixModel::S8, 4, 0x1000E},     // left next 14
        {DirixModel::S5, 8, 0x10000 + 7}, // touch 7, in the settings screen
    };
    for (const Case& c : cases) {
        ScreenModelRig rig(c.model);
        rig.handler->addTemplate("T2", false);
        // Starting at index 0 with a second template behind it, a wrongly matched next button
        // would show as index 1.
        rig.handler->selectTemplate(0, false);
        rig.handler->setDisplayMode(c.mode);
        const char* name = dirixModelInfo(c.model).typeName;
        EXPECT_FALSE(rig.consumed(c.button, true)) << name << " " << std::hex << c.button;
        EXPECT_EQ(rig.handler->displayMode(), c.mode) << name << " " << std::hex << c.button;
        EXPECT_EQ(rig.handler->getCurrentTemplateIndexLocked(), 0u) << name << " " << std::hex << c.button;
    }
}

TEST(DirixNavigation, TouchSensorsBelongToTheSettingsScreen) {
    struct Case {
        DirixModel model;
        // Numbers that must count as touch sensors; the list "other" holds neighbours just
        // outside, such as 55 and 70 around the D2's 56 to 69. The X1 MK1 has no touch numbers
        // here, so only its "other" list is checked.
        std::vector<uint32_t> touch;
        std::vector<uint32_t> other;
    };
    const Case cases[] = {
        {DirixModel::D2, {56, 61, 69}, {55, 70}},
        {DirixModel::S5, {0, 7, 84, 87}, {8, 83, 88}},
        {DirixModel::S8, {48, 61, 112, 125}, {47, 62, 111, 126}},
        {DirixModel::X1MK1, {}, {0, 56}},
    };
    for (const Case& c : cases) {
        ScreenModelRig rig(c.model);
        const char* name = dirixModelInfo(c.model).typeName;
        for (const uint32_t button : c.touch) {
            EXPECT_TRUE(rig.handler->isTouchControl(button)) << name << " " << button;
            rig.handler->setDisplayMode(4);
            // In the template screen a touch is passed on to its assignment; in the settings
            // screen the same touch is swallowed.
            EXPECT_FALSE(rig.consumed(button, true)) << name << " " << button;
            rig.handler->setDisplayMode(8);
            EXPECT_TRUE(rig.consumed(button, true)) << name << " " << button;
        }
        for (const uint32_t button : c.other)
            EXPECT_FALSE(rig.handler->isTouchControl(button)) << name << " " << button;
    }
}

TEST(DirixNavigation, FootswitchInputFollowsTheFootswitchMode) {
    struct Case {
        const char* name;
        // False means no mode was ever reported to the handler. Neither input may play then,
        // although a mode of 0 would let button 3 through.
        bool known;
        uint32_t mode;
        uint32_t button;
        bool plays;
    };
    // Bit 0 of the mode picks the input: set, button 4 plays; clear, button 3 plays. Mode 0x11 has
    // a further bit set and still counts as bit 0 set, so button 3 stays silent.
    const Case cases[] = {
        {"bit 0 set, button 4", true, 1, 4, true},   {"bit 0 set, button 3", true, 0x11, 3, false},
        {"bit 0 clear, button 3", true, 2, 3, true}, {"bit 0 clear, button 4", true, 0, 4, false},
        {"unknown, button 3", false, 0, 3, false},   {"unknown, button 4", false, 0, 4, false},
    };
    for (const Case& c : cases) {
        DirixRig rig(DirixModel::S4MK2);
        if (c.known)
            rig.handler->onValueChangedU(kFootswitchMode, c.mode);
        // Empties the list of sent messages, so that only what the button causes is compared
        // below.
        rig.proxy.takeSent();
        rig.handler->onButtonEvents(buttonMessage({{c.button, true}, {c.button, false}}));
        const Hex sent = rig.proxy.takeSent();
        if (c.plays) {
            EXPECT_EQ(sent, (Hex{"B4 0D 7F", "B4 0D 00"})) << c.name; // "Footswitch": controller 13, channel 4
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
        }
    }
}

TEST(DirixNavigation, FootswitchModeIsReadWhenTheProxyIsAttached) {
    DirixRig rig(DirixModel::S4MK2);
    // The value has to be in place before setController, because attaching the proxy is what makes
    // the handler read it. No change is reported here, so button 4 can play only if that read took
    // place.
    rig.proxy.values[kFootswitchMode] = 1;
    rig.handler->setController(&rig.proxy);
    rig.proxy.takeSent();
    rig.handler->onButtonEvents(buttonMessage({{4, true}}));
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B4 0D 7F"}));
}

// Either button lights both LEDs. Here 128 and 129 are LED numbers, while 228 and 128 are the
// levels for held and released.
TEST(DirixNavigation, Z2ModeButtonsLightBothModeLEDsWhileHeld) {
    DirixRig rig(DirixModel::Z2);
    for (const uint32_t button : {10u, 11u}) {
        // Counted afresh for each button: a press and its release together must force two flushes.
        rig.leds.forcedFlushes = 0;
        EXPECT_TRUE(rig.handler->handleNavigationButton(button, true));
        EXPECT_EQ(rig.at(128), 228);
        EXPECT_EQ(rig.at(129), 228);
        EXPECT_TRUE(rig.handler->handleNavigationButton(button, false));
        EXPECT_EQ(rig.at(128), 128);
        EXPECT_EQ(rig.at(129), 128);
        EXPECT_EQ(rig.leds.forcedFlushes, 2);
    }
    // Button 12 lies just past the two mode buttons and has to go on to its assignment.
    EXPECT_FALSE(rig.handler->handleNavigationButton(12, true));
}

} // namespace
