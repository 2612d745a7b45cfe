// The Zeffa handler through a fake proxy: the on-device page rules as navigation tables (mode, remembered mode and
// whether a button still makes its MIDI), the wheel and knob rules of each page, the setup and options pages, and
// the LED feedback of the pages.

#include "OlderTestSupport.h"

#include "OV/QHL2/ZeffaMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using OlderTesting::OlderRig;
using Testing::Hex;
using ZeffaRig = OlderRig<ZEFFA::Zeffa1MapHandler>;

// One navigation case: buttons clicked from the control page (the start), then the expected display mode,
// remembered mode and whether the last click made MIDI.
struct NavigationCase {
    const char* name;
    // Button indices, clicked in this order as press and release: 0 menu, 2 control, 3 Enter, 4
    // template list, 5 Esc, 8 right, 9 down, 10 up, 11 left, and 16 to 23 the soft keys.
    std::vector<uint32_t> clicks;
    // The numbers in the table: 0 menu, 4 control page, 6 template list, 7 knob pages, 8 setup, 9
    // options.
    uint32_t mode;
    // The page Esc goes back to. Menu and template list leave it as it was: after {0} the mode is
    // 0 and this is still 4, while {0, 22} sets both to 8.
    uint32_t remembered;
    bool lastMadeMidi;
    // Expected menu entry at the end; rows that leave the cursor on the first entry omit it.
    uint32_t menuCursor = 0;
};

void PrintTo(const NavigationCase& c, std::ostream* os) {
    *os << c.name;
}

class ZeffaNavigation : public testing::TestWithParam<NavigationCase> {};

TEST_P(ZeffaNavigation, ClicksLeadToTheExpectedPage) {
    const NavigationCase& c = GetParam();
    // A new rig for every case, so neither page nor cursor carries over from the case before.
    ZeffaRig rig;
    rig.online();
    ASSERT_EQ(rig.handler->displayMode(), uint32_t(ZEFFA::ModeControl));
    Hex sent;
    for (const uint32_t button : c.clicks) {
        rig.click(button);
        // Taking the bytes empties the proxy and overwrites the earlier result, so what remains
        // after the loop belongs to the last click alone.
        sent = rig.proxy.takeSent();
    }
    EXPECT_EQ(rig.handler->displayMode(), c.mode);
    EXPECT_EQ(rig.handler->rememberedMode(), c.remembered);
    EXPECT_EQ(!sent.empty(), c.lastMadeMidi) << testing::PrintToString(sent);
    // The menu is two rows of four entries, and left and right wrap within a row. For {0, 9, 11,
    // 3} down moves from 0 to 4, left wraps to 7 and Enter opens options. The cursor stays at 7
    // after the menu is left.
    EXPECT_EQ(rig.handler->zeffaThread().menuCursor, c.menuCursor);
}

// clang-format off
const NavigationCase kNavigationCases[] = {
    {"ControlButtonMakesMidiOnControlPage", {2}, 4, 4, true},
    {"EscOnControlPageMakesMidi", {5}, 4, 4, true},
    {"TemplateListAndBack", {4, 4}, 4, 4, false},
    {"TemplateListIsNeverRemembered", {4}, 6, 4, false},
    {"MenuIsNotRemembered", {0}, 0, 4, false},
    {"EscFromMenuReturnsToRemembered", {0, 5}, 4, 4, false},
    {"MenuToKnobPages", {0, 19}, 7, 7, false},
    {"MenuToControlBySoftKey", {0, 7, 18}, 4, 4, false},
    {"MenuToSetup", {0, 22}, 8, 8, false},
    {"MenuToOptions", {0, 23}, 9, 9, false},
    {"MenuControlButtonOpensControlPage", {0, 19, 0, 2}, 4, 4, false},
    {"EnterOnFirstEntryOpensKnobPages", {0, 3}, 7, 7, false},
    {"RightThenEnterOpensControlPage", {0, 8, 3}, 4, 4, false, 1},
    {"RightFromEntry3WrapsTo0", {0, 11, 8, 3}, 7, 7, false, 0},
    {"LeftFromEntry4WrapsTo7", {0, 9, 11, 3}, 9, 9, false, 7},
    {"DownTogglesRow", {0, 9, 9}, 0, 4, false, 0},
    {"EnterOnEmptyEntryStaysInMenu", {0, 8, 8, 3}, 0, 4, false, 2},
    {"EscInRememberedSetupPageDoesNothing", {0, 22, 5}, 8, 8, false},
    {"ButtonsOfTheControlPageMakeNoMidiElsewhere", {0, 22, 6}, 8, 8, false},
    {"EnterMakesNoMidiInKnobPages", {0, 19, 3}, 7, 7, false},
    {"MenuFromTemplateList", {4, 0}, 0, 4, false},
    {"TemplateListFromKnobPagesReturnsThere", {0, 19, 4, 4}, 7, 7, false},
    {"SoftKeyMakesMidiOnControlPage", {19}, 4, 4, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Pages, ZeffaNavigation, testing::ValuesIn(kNavigationCases),
                         [](const testing::TestParamInfo<NavigationCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ZeffaHandler, ControlPageArrowsStepTheKnobPages) {
    ZeffaRig rig;
    rig.online();
    // Added with false, so page 0 stays current and the first step down has a page to go to.
    rig.handler->addPageToCollection(0, "Page 2", false);
    ASSERT_EQ(rig.handler->getCurrentPageIndexOfCollection(0), 0);
    rig.click(9);
    EXPECT_EQ(rig.handler->getCurrentPageIndexOfCollection(0), 1);
    rig.click(10);
    EXPECT_EQ(rig.handler->getCurrentPageIndexOfCollection(0), 0);
    // Taken once at the end, so it covers both arrow clicks.
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
}

TEST(ZeffaHandler, TemplateListCursorAndEnterSelectATemplate) {
    ZeffaRig rig;
    rig.online();
    rig.handler->addTemplate("Second", false);
    rig.handler->addTemplate("Third", false);
    rig.click(4);
    rig.click(9);
    rig.click(9);
    // With three templates the cursor goes 1, 2, 2.
    rig.click(9); // stops at the last entry
    EXPECT_EQ(rig.handler->zeffaThread().templateList.cursor, 2u);
    // Moving the cursor must not switch templates; that happens with Enter below.
    EXPECT_EQ(rig.handler->getCurrentTemplateIndex(), 0u);
    rig.click(3);
    EXPECT_EQ(rig.handler->getCurrentTemplateIndex(), 2u);
    rig.click(10);
    rig.click(10);
    rig.click(10); // stops at the first entry
    EXPECT_EQ(rig.handler->zeffaThread().templateList.cursor, 0u);
}

TEST(ZeffaHandler, ControlButtonInTemplateListAsksForApplicationMode) {
    ZeffaRig rig;
    rig.online();
    rig.click(4);
    rig.click(2);
    // Compares the whole record, so a second request or another mode would fail as well.
    EXPECT_EQ(rig.proxy.deviceModes, std::vector<uint32_t>{FourCC::App});
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
}

TEST(ZeffaHandler, WheelMakesMidiOnlyOnTheControlPage) {
    ZeffaRig rig;
    rig.online();
    rig.wheel(3);
    EXPECT_FALSE(rig.proxy.takeSent().empty());
    for (const uint32_t menu : {0u}) {
        rig.click(menu);
        // The output is taken after the click and the turn together, so opening the menu has to be
        // silent too.
        rig.wheel(3);
        EXPECT_EQ(rig.proxy.takeSent(), Hex{});
    }
    rig.click(19); // knob pages: the list scrolls, no MIDI
    rig.wheel(1);
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
}

TEST(ZeffaHandler, KnobsMakeNoMidiInTheMenuOnly) {
    ZeffaRig rig;
    rig.online();
    // Makes MIDI at once because online() has already used up the first knob event after the
    // device update.
    rig.knob(0, 0.1f);
    EXPECT_FALSE(rig.proxy.takeSent().empty());
    rig.click(0);
    rig.knob(0, 0.1f);
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
    rig.click(22); // setup page: knobs play again
    rig.knob(0, 0.1f);
    EXPECT_FALSE(rig.proxy.takeSent().empty());
}

TEST(ZeffaHandler, SetupPageRowsAndValuesStopAtTheirEnds) {
    ZeffaRig rig;
    rig.online();
    rig.handler->zeffaThread().onStateChanged(true); // reads contrast 0.5, backlight 32/63, sensitivity 0.25
    auto& thread = rig.handler->zeffaThread();
    EXPECT_FLOAT_EQ(thread.contrast, 0.5f);
    EXPECT_FLOAT_EQ(thread.touchSensitivity, 0.25f);
    rig.click(0);
    rig.click(22);
    // Up on the first row must leave the row at 0 and not wrap to the last.
    rig.click(10);
    EXPECT_EQ(thread.setupRow, 0u);

    rig.wheel(80); // contrast stops at 100 %
    EXPECT_FLOAT_EQ(rig.proxy.lcd.contrast, 1.0f);
    rig.wheel(-300);
    EXPECT_FLOAT_EQ(rig.proxy.lcd.contrast, 0.0f);

    // Moves to row 1, the backlight.
    rig.click(9);
    // A tick is one sixty-fourth of the range, so 64 ticks reach the top from any starting level.
    rig.wheel(64);
    EXPECT_EQ(rig.proxy.lcd.brightness, 63u);
    const int writes = rig.proxy.lcd.brightnessWrites;
    rig.wheel(1); // at the top the level stays 63: nothing is sent
    EXPECT_EQ(rig.proxy.lcd.brightnessWrites, writes);
    // 1 - 1/64 is about 0.984, and times 63 that gives 62.02, so level 62.
    rig.wheel(-1); // one sixty-fourth lower is level 62
    EXPECT_EQ(rig.proxy.lcd.brightness, 62u);

    rig.click(9);
    // The second click finds the last row already reached, so the row stays at 2.
    rig.click(9);
    EXPECT_EQ(thread.setupRow, 2u);
    // Each tick adds 0.01, so ten ticks take the sensitivity from 0.25 to 0.35.
    rig.wheel(10);
    EXPECT_FLOAT_EQ(rig.proxy.touchSensitivity, 0.35f);
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
}

TEST(ZeffaHandler, OptionsViewCyclesBothWays) {
    ZeffaRig rig;
    rig.online();
    auto& thread = rig.handler->zeffaThread();
    rig.click(0);
    rig.click(23);
    std::vector<uint32_t> views;
    for (const uint32_t button : {8u, 8u, 8u, 11u, 11u}) {
        rig.click(button);
        views.push_back(thread.view);
    }
    rig.wheel(1);
    views.push_back(thread.view);
    rig.wheel(-1);
    views.push_back(thread.view);
    // Three views, starting at 0. Right gives 1, 2 and wraps to 0; left wraps to 2, then 1. The
    // wheel steps the same way, up to 2 and back to 1.
    EXPECT_EQ(views, (std::vector<uint32_t>{1, 2, 0, 2, 1, 2, 1}));
}

TEST(ZeffaHandler, KnobTouchShowsTheTouchedKnobAndReleaseKeepsIt) {
    ZeffaRig rig;
    rig.online();
    auto& thread = rig.handler->zeffaThread();
    // Uses press instead of click, because two sensors have to be held at the same time. The
    // newest touch decides which knob is shown.
    rig.press(24); // Touch4 -> knob 3
    EXPECT_EQ(thread.knobShown, 3u);
    rig.press(31); // Touch5 -> knob 4
    EXPECT_EQ(thread.knobShown, 4u);
    rig.press(31, false); // the first still touched sensor (24) shows again
    EXPECT_EQ(thread.knobShown, 3u);
    // Noted before the last release, so that the comparison counts the redraws of that release
    // alone.
    const uint32_t redraws = thread.redrawRequests;
    rig.press(24, false); // none touched: no redraw, the knob stays
    EXPECT_EQ(thread.knobShown, 3u);
    EXPECT_EQ(thread.redrawRequests, redraws);
    // The touch assignments are disabled: no MIDI.
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
}

// --- LEDs ---

constexpr uint8_t kOn = 228;

// LEDs have their own order, so a button index must go through the table first; the knob LEDs use
// a table of their own.
uint8_t buttonLed(ZeffaRig& rig, uint32_t button) {
    return rig.proxy.led(ZEFFA::kButtonLeds[button]);
}

TEST(ZeffaLeds, PageRulesInMenuAndControlPage) {
    ZeffaRig rig;
    rig.online();
    // Control page: arrows up and down, soft keys on, knob LEDs the knob values, Esc off (mode is remembered).
    EXPECT_EQ(buttonLed(rig, 0), kOn);
    EXPECT_EQ(buttonLed(rig, 4), kOn);
    EXPECT_EQ(buttonLed(rig, 10), kOn);
    EXPECT_EQ(buttonLed(rig, 9), kOn);
    EXPECT_EQ(buttonLed(rig, 11), 0);
    EXPECT_EQ(buttonLed(rig, 8), 0);
    for (const uint32_t key : ZEFFA::Buttons::SoftKeys)
        EXPECT_EQ(buttonLed(rig, key), kOn) << key;
    EXPECT_EQ(buttonLed(rig, 5), 0) << "Esc follows its assignment on the control page";

    rig.knob(2, 0.25f);
    // The values message makes the handler bring the LEDs up to date with the knob's new value.
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    const Assignment* knob3 = rig.handler->getCurrentTemplate()->findAssignmentById("Knob3");
    ASSERT_NE(knob3, nullptr);
    // Without this check the comparison below could pass with both sides at 0.
    EXPECT_GT(knob3->lastValue, 0);
    // A knob LED carries the value itself as its level, unlike the button LEDs with their fixed on
    // byte.
    EXPECT_EQ(rig.proxy.led(ZEFFA::kKnobLeds[2]), knob3->lastValue);

    rig.click(0); // menu
    EXPECT_EQ(buttonLed(rig, 11), kOn);
    EXPECT_EQ(buttonLed(rig, 8), kOn);
    // These four keys lead to knob pages, control page, setup and options. The other four belong
    // to empty menu entries and stay dark.
    for (const uint32_t on : {19u, 18u, 22u, 23u})
        EXPECT_EQ(buttonLed(rig, on), kOn) << on;
    for (const uint32_t off : {17u, 16u, 20u, 21u})
        EXPECT_EQ(buttonLed(rig, off), 0) << off;
    EXPECT_EQ(buttonLed(rig, 2), kOn);
    EXPECT_EQ(buttonLed(rig, 3), kOn);
    EXPECT_EQ(buttonLed(rig, 5), kOn) << "the menu differs from the remembered page";
    EXPECT_EQ(buttonLed(rig, 6), 0);
    EXPECT_EQ(buttonLed(rig, 7), 0);

    rig.click(23); // options
    EXPECT_EQ(buttonLed(rig, 10), 0);
    // Left is lit because it cycles the views here; up has no use on this page and is dark.
    EXPECT_EQ(buttonLed(rig, 11), kOn);
    EXPECT_EQ(buttonLed(rig, 7), kOn);
    // Options has become the remembered page, so Esc has nowhere to return to.
    EXPECT_EQ(buttonLed(rig, 5), 0);
}

TEST(ZeffaLeds, TransportButtonsFollowTheirAssignments) {
    ZeffaRig rig;
    rig.online();
    // Prehear toggles: lit after a click, dark after the next.
    rig.click(12);
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(buttonLed(rig, 12), kOn);
    rig.click(12);
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(buttonLed(rig, 12), 0);
    // A disabled assignment is dark.
    rig.click(12);
    // The third click has just switched Prehear on again, so a dark LED now comes from the
    // disabled assignment and not from the toggle.
    rig.handler->getCurrentTemplate()->findAssignmentById("Prehear")->enabled = false;
    rig.handler->onMapChanged(MapChange{ChangeValues, 0});
    EXPECT_EQ(buttonLed(rig, 12), 0);
}

TEST(ZeffaLeds, NoControllerNoLeds) {
    // Built without the rig, which would pass a proxy. The message below must get by without a
    // controller and still leave the handler modified.
    ZEFFA::Zeffa2MapHandler handler(nullptr);
    handler.onMapChanged(MapChange{ChangeCurrentTemplate, 0});
    EXPECT_TRUE(handler.isModified());
}

} // namespace
} // namespace OV::QHL2
