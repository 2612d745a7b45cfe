// The groove-box map handlers through the fake proxy: shift, arrows, pad groups, screen buttons and encoders, touch
// controls, hasAssignmentForControl, screenshots, the Rove's navigation, unit and host-script commands.

#include "GrooveTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;
using Testing::Hex;

// The cast lets the tests compare with unsigned literals. Collection 0 holds the knob pages that
// the arrows step through and collection 1 the pad pages; on the Studio, 2 and 3 hold the level
// and jogwheel pages.
template <class H> uint32_t currentPage(Rig<H>& rig, uint32_t collection) {
    return static_cast<uint32_t>(rig.handler->getCurrentPageIndexOfCollection(collection));
}

// --- pad groups and the options that enable them ---

TEST(GrooveNavigation, MK1GroupButtonsSelectPadPagesWhileTheOptionIsOn) {
    Rig<BrakkaMK1::MapHandler> rig;
    rig.online();
    std::vector<std::string> pageChanges;
    // Records each change as the collection number, with a "d" when it came from the device: "1d"
    // is a pad page changed by a button.
    rig.handler->setPageChangedCallback(
        [&](uint32_t c, bool fromDevice) { pageChanges.push_back(std::to_string(c) + (fromDevice ? "d" : "")); });
    rig.proxy.takeSent();
    rig.click(22); // group B: page 1
    EXPECT_EQ(currentPage(rig, 1), 1u);
    rig.click(23); // group A: page 0
    EXPECT_EQ(currentPage(rig, 1), 0u);
    // Only the releases of the pads of the page left behind go out, none of the group buttons' messages.
    for (const std::string& word : rig.proxy.takeSent())
        EXPECT_EQ(word.substr(0, 2), "90") << word;
    EXPECT_EQ(pageChanges, (std::vector<std::string>{"1d", "1d"}));
    EXPECT_FALSE(rig.handler->hasAssignmentForControl(ControlClass::Button | 23));

    // With the option off the same button is an ordinary control again: it plays its own
    // assignment, the page stays, and hasAssignmentForControl reports it as assigned.
    rig.handler->setTemplateOptionEnabled(1, false);
    rig.click(22); // a toggle: the press sends on, the release nothing
    EXPECT_EQ(currentPage(rig, 1), 0u);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 51 7F"}));
    EXPECT_TRUE(rig.handler->hasAssignmentForControl(ControlClass::Button | 23));
}

TEST(GrooveNavigation, MK1GroupOfAMissingPageIsConsumedWithoutChange) {
    Rig<BrakkaMK1::MapHandler> rig;
    rig.online();
    // Seven removals bring the pad collection down to one page, so button 22, which asks for page
    // 1, has no target. The click must still be swallowed: neither MIDI nor a page change may
    // result.
    for (int i = 0; i < 7; ++i)
        rig.handler->removeCurrentPageLocked(1);
    ASSERT_EQ(rig.handler->getCollectionPageCount(1), 1u);
    rig.proxy.takeSent();
    rig.click(22);
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
    EXPECT_EQ(currentPage(rig, 1), 0u);
}

TEST(GrooveNavigation, ShiftConsumesEveryOtherButtonAndShowsTheStartPage) {
    Rig<BrakkaMK1::MapHandler> rig;
    rig.online();
    rig.proxy.takeSent();
    rig.press(11);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenStart));
    rig.click(0); // "Mute"
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
    rig.press(11, false);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenValues));
    // These two clicks also show that the click under shift did not flip the toggle unnoticed: had
    // it done so, the first message here would be the off value 00 instead of 7F.
    rig.click(0);
    rig.click(0);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 77 7F", "B0 77 00"}));
}

TEST(GrooveNavigation, ArrowsStepPagesAndWithShiftTemplates) {
    Rig<BrakkaMK2::MapHandler> rig;
    rig.online();
    rig.handler->addTemplate("Second", false);
    rig.click(13);
    EXPECT_EQ(currentPage(rig, 0), 1u);
    rig.click(13); // wraps (list-wrap property 0)
    EXPECT_EQ(currentPage(rig, 0), 0u);
    // Holding button 39 turns the same arrow from a page step into a template step, so the index
    // goes from 0 to 1.
    rig.press(39);
    rig.click(13);
    rig.press(39, false);
    EXPECT_EQ(rig.handler->getCurrentTemplateIndex(), 1u);
    // The new template starts on its own page 0. The left arrow wraps as well, so with two pages a
    // step back from 0 ends on page 1.
    rig.click(12);
    EXPECT_EQ(currentPage(rig, 0), 1u);
}

// --- screen buttons and encoders ---

struct ScreenCase {
    const char* name;
    uint32_t button;
    bool shift;
    // Each event is written as the screen button's number with + for a press and - for a release,
    // so "1+ 1-" is one full click of button 1. An empty string means that the handler kept the
    // event to itself.
    const char* toThread; // what the update thread received
    uint32_t mode;        // display mode afterwards
    bool midi;            // whether the event sent MIDI
};

// Plays each case from the same starting point: values page, no recorded thread events, no pending
// MIDI. Shift goes down before the button and up after it, so the button's press and release both
// happen while shift is held.
template <class H> void runScreenCases(Rig<H>& rig, uint32_t shiftButton, const std::vector<ScreenCase>& cases) {
    for (const ScreenCase& c : cases) {
        rig.handler->setDisplayMode(ScreenValues, true);
        rig.thread->takeButtons();
        rig.proxy.takeSent();
        if (c.shift)
            rig.press(shiftButton);
        rig.press(c.button);
        rig.press(c.button, false);
        if (c.shift)
            rig.press(shiftButton, false);
        EXPECT_EQ(rig.thread->takeButtons(), c.toThread) << c.name;
        // In a shift case the release of shift has already switched the display again by now, so
        // the mode in the table is compared only for cases without shift.
        if (!c.shift) {
            EXPECT_EQ(rig.handler->displayMode(), c.mode) << c.name;
        }
        EXPECT_EQ(!rig.proxy.takeSent().empty(), c.midi) << c.name;
    }
}

TEST(GrooveScreenButtons, MK1AndMK2) {
    Rig<BrakkaMK1::MapHandler> mk1;
    mk1.online();
    // The ids run backwards on this device: the number given to the thread is 40 minus the id, so
    // 39 arrives as 1 and 32 as 8. As the thread does not consume the buttons, their MIDI goes out
    // too.
    runScreenCases(mk1, 11,
                   {{"Button1", 39, false, "1+ 1-", ScreenValues, true},
                    {"Button8", 32, false, "8+ 8-", ScreenValues, true},
                    {"ShiftButton1", 39, true, "", ScreenStart, false},
                    {"ShiftButton3", 37, true, "", ScreenValues, false}});
    // With shift the buttons select modes (the shift release returns to the last page mode).
    mk1.press(11);
    // Shift stays down from here to the last check, so each choice is read from lastPageMode, the
    // mode that the release will return to.
    mk1.press(37);
    EXPECT_EQ(mk1.handler->display().lastPageMode, uint32_t(ScreenMonitor));
    mk1.press(36);
    EXPECT_EQ(mk1.handler->display().lastPageMode, uint32_t(ScreenDeviceSettings));
    mk1.press(34);
    EXPECT_EQ(mk1.handler->display().lastPageMode, uint32_t(ScreenPads));
    mk1.press(11, false);

    Rig<BrakkaMK2::MapHandler> mk2;
    mk2.online();
    runScreenCases(
        mk2, 39,
        {{"Button1", 0, false, "1+ 1-", ScreenValues, true}, {"Button8", 7, false, "8+ 8-", ScreenValues, true}});
    // A consuming thread still receives both the press and the release, but the handler then sends
    // no MIDI for them. On the MK2 the number is the id plus one: button 3 arrives as 4.
    mk2.thread->consumeButtons = true;
    mk2.click(3);
    EXPECT_EQ(mk2.thread->takeButtons(), "4+ 4-");
    EXPECT_EQ(mk2.proxy.takeSent(), Hex{});
}

TEST(GrooveScreenButtons, UnconsumedScreenButtonsSendTheirMidi) {
    // The minimal family thread consumes nothing: the page buttons play their assignments.
    Rig<BrakkaMK2::MapHandler> rig;
    rig.online();
    rig.proxy.takeSent();
    rig.click(0);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 2E 7F"}));
}

TEST(GrooveScreenButtons, MK3PassesTheIdAndNeedsANavigationOptionForShift) {
    Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(0));
    rig.online();
    // The thread gets the button id unchanged here: Button1 arrives as 64 and Button8 as 7, not as
    // positions 1 and 8.
    runScreenCases(
        rig, 6,
        {{"Button1", 64, false, "64+ 64-", ScreenValues, true}, {"Button8", 7, false, "7+ 7-", ScreenValues, true}});
    // The mode chosen under shift is first only remembered in lastPageMode; it becomes the display
    // mode when shift is released, which the last check confirms.
    rig.press(6);
    rig.press(68); // Button5 with shift: mode 9
    EXPECT_EQ(rig.handler->display().lastPageMode, uint32_t(ScreenMonitor));
    rig.press(6, false);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenMonitor));
}

TEST(GrooveScreenButtons, StudioTableAndCalibration) {
    Rig<BrakkaStudio::MapHandler> rig;
    rig.online();
    // The ids follow no arithmetic on this device: 64, 71 and 67 stand for buttons 1, 2 and 8, and
    // Enter arrives as a ninth button. Each row therefore checks an entry of its own.
    runScreenCases(rig, 26,
                   {{"Button1", 64, false, "1+ 1-", ScreenValues, true},
                    {"Button2", 71, false, "2+ 2-", ScreenValues, true},
                    {"Button8", 67, false, "8+ 8-", ScreenValues, true},
                    {"Enter", 52, false, "9+ 9-", ScreenValues, true}});
    rig.press(26);
    rig.press(65); // Button4 with shift: the calibration page
    rig.press(26, false);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenCalibration));
    // Arrows are consumed but do nothing while calibrating.
    rig.proxy.takeSent();
    rig.click(3);
    EXPECT_EQ(currentPage(rig, 0), 0u);
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
    // Back on the values page the same arrow moves from page 0 to page 1, so it was the
    // calibration mode that held it back before.
    rig.handler->setDisplayMode(ScreenValues, true);
    rig.click(3);
    EXPECT_EQ(currentPage(rig, 0), 1u);
}

// Calls the encoder handler directly, without going online. The MK1 subtracts 2, so encoders 3 and
// 10 arrive as 1 and 8, while encoder 2 lies below the screen encoders and is refused. The MK2
// adds 1, and the Studio passes 7 as it is. On the Quill encoder 0 arrives unchanged and encoder 1
// does not reach the thread.
TEST(GrooveScreenEncoders, NumbersPassedOn) {
    Rig<BrakkaMK1::MapHandler> mk1;
    mk1.thread->consumeEncoders = true;
    EXPECT_TRUE(mk1.handler->handleNavigationEncoder(3, 1.0f));
    EXPECT_TRUE(mk1.handler->handleNavigationEncoder(10, 1.0f));
    EXPECT_FALSE(mk1.handler->handleNavigationEncoder(2, 1.0f));
    EXPECT_EQ(mk1.thread->encoders, (std::vector<uint32_t>{1, 8}));
    Rig<BrakkaMK2::MapHandler> mk2;
    mk2.handler->handleNavigationEncoder(0, 1.0f);
    Rig<BrakkaStudio::MapHandler> studio;
    studio.handler->handleNavigationEncoder(7, 1.0f);
    Rig<BrakkaQuillMK3::MapHandler> quill;
    quill.handler->handleNavigationEncoder(0, 1.0f);
    quill.handler->handleNavigationEncoder(1, 1.0f);
    EXPECT_EQ(mk2.thread->encoders, (std::vector<uint32_t>{1}));
    EXPECT_EQ(studio.thread->encoders, (std::vector<uint32_t>{7}));
    EXPECT_EQ(quill.thread->encoders, (std::vector<uint32_t>{0}));
}

TEST(GrooveScreenshots, DrawerSavesOnTheScreenshotButtons) {
    // Going online reads the screenshot settings from the user's editor key: an empty private store keeps the
    // settings this test sets, whatever the user running it has stored.
    const Platform::Testing::SettingsTestFolder settingsFolder;
    const ScreenshotSettings saved = screenshotSettings();
    // The settings are shared by all handlers, so the earlier ones are kept in saved and put back
    // at the end of the test.
    setScreenshotSettings({true, true, {}});
    Rig<BrakkaMK1::MapHandler> mk1;
    mk1.online();
    mk1.proxy.takeSent();
    mk1.click(27);
    EXPECT_EQ(mk1.thread->drawer.screenshots, 1);
    EXPECT_EQ(mk1.proxy.takeSent(), (Hex{"B0 59 7F"})); // "F1" still plays
    Rig<BrakkaMK2::MapHandler> mk2;
    mk2.online();
    mk2.click(14);
    EXPECT_EQ(mk2.thread->drawer.screenshots, 1);
    // Changes the settings while the rig is online: the next click no longer saves, so the count
    // stays at 1 and no reconnection is needed for the change to take effect.
    setScreenshotSettings({false, false, {}});
    mk2.click(14);
    EXPECT_EQ(mk2.thread->drawer.screenshots, 1);
    setScreenshotSettings(saved);
}

TEST(GrooveScreenshots, AnyDrawerWithSaveScreenshotServes) {
    struct Drawer {
        bool saveScreenshot(bool old) const {
            calls.push_back(old);
            return true;
        }
        // Mutable because saveScreenshot is const and yet has to record its argument. The adapter
        // needs no base class, only a method of this name and shape.
        mutable std::vector<bool> calls;
    } drawer;
    DrawerScreenshot<Drawer> screenshot(drawer);
    EXPECT_TRUE(screenshot.saveScreenshot(false));
    EXPECT_EQ(drawer.calls, std::vector<bool>{false});
}

// --- MK3 ---

TEST(GrooveNavigation, MK3ShiftWithoutNavigationSendsTheShiftState) {
    Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(1));
    rig.online();
    // With both navigation options off, shift has nothing left to modify. Its press and release
    // each send a SysEx message instead, and the display stays on the values page.
    rig.handler->setTemplateOptionEnabled(0, false);
    rig.handler->setTemplateOptionEnabled(1, false);
    rig.proxy.sysex.clear();
    rig.click(6);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenValues));
    ASSERT_EQ(rig.proxy.sysex.size(), 2u);
    EXPECT_EQ(rig.proxy.sysex[0],
              (std::vector<uint8_t>{0xF0, 0x00, 0x4F, 0x56, 0x11, 0x26, 0x4D, 0x50, 0x00, 0x01, 'M', 1, 0xF7}));
    // Byte 11, the one after 'M', carries the state of the button: 1 in the message for the press,
    // 0 in the one for the release.
    EXPECT_EQ(rig.proxy.sysex[1][11], 0);
    // The arrows are ordinary controls now.
    rig.proxy.takeSent();
    rig.click(50);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 6F 7F"}));

    // One navigation option is enough to make shift a local button again: it opens the start page,
    // and no SysEx goes out for the press or the release.
    rig.handler->setTemplateOptionEnabled(0, true);
    rig.proxy.sysex.clear();
    rig.press(6);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenStart));
    rig.press(6, false);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenValues));
    EXPECT_TRUE(rig.proxy.sysex.empty());
}

TEST(GrooveNavigation, MK3ArrowsAndGroupsFollowTheirOptions) {
    Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(0));
    rig.online();
    rig.handler->addTemplate("Second", false);
    rig.click(50);
    EXPECT_EQ(currentPage(rig, 0), 1u);
    rig.press(6);
    rig.click(50);
    rig.press(6, false);
    EXPECT_EQ(rig.handler->getCurrentTemplateIndex(), 1u);
    // A group button selects the page at its id minus 8: button 10 gives page 2, and button 12,
    // used below, belongs to page 4.
    rig.click(10);
    EXPECT_EQ(currentPage(rig, 1), 2u);
    EXPECT_FALSE(rig.handler->hasAssignmentForControl(ControlClass::Button | 10));
    EXPECT_FALSE(rig.handler->hasAssignmentForControl(ControlClass::Button | 50));
    // Option 0 governs only the arrows. Turning it off makes button 50 an assignable control,
    // while group button 10 stays reserved by the option of its own.
    rig.handler->setTemplateOptionEnabled(0, false);
    EXPECT_TRUE(rig.handler->hasAssignmentForControl(ControlClass::Button | 50));
    EXPECT_FALSE(rig.handler->hasAssignmentForControl(ControlClass::Button | 10));

    // The group buttons show the device colour of their page's colour.
    auto* group =
        dynamic_cast<ColourIndexPage*>(rig.handler->getCurrentTemplate()->getPageCollection(1, 0)->getPage(4));
    // The page belongs to the live template, so a colour written here shows in the next query
    // without any notification. Palette index 17 gives device colour 30 and index 5 gives 6.
    group->colorIndex = 17;
    NavigationControl navigation;
    ASSERT_TRUE(rig.handler->getNavigationControl(0, 12, navigation));
    EXPECT_EQ(navigation.ledColor, 30);
    group->colorIndex = 5;
    rig.handler->getNavigationControl(0, 12, navigation);
    EXPECT_EQ(navigation.ledColor, 6);
    group->colorIndex = 25; // read from a file as it stood: outside the palette, colour 0
    rig.handler->getNavigationControl(0, 12, navigation);
    EXPECT_EQ(navigation.ledColor, 0);
    EXPECT_FALSE(rig.handler->getNavigationControl(1, 12, navigation));
}

TEST(GrooveTouch, KnobCapsReportTouchAndMarkTheSettingsPage) {
    Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(0));
    rig.online();
    std::vector<bool> touches;
    rig.handler->setAnyTouchChangedCallback([&](bool touched) { touches.push_back(touched); });
    rig.handler->setDisplayMode(ScreenDeviceSettings, true);
    // Each knob cap owns one bit of the mask. Id 74 sets bit 2, giving 4, so the eight caps are
    // ids 72 to 79, which is why 79 is a touch control below and 80 is not.
    rig.press(74);
    EXPECT_EQ(rig.thread->knobTouchMask.load(), 4u);
    rig.press(74, false);
    EXPECT_EQ(rig.thread->knobTouchMask.load(), 0u);
    EXPECT_EQ(touches, (std::vector<bool>{true, false}));
    EXPECT_TRUE(rig.handler->isTouchControl(79));
    EXPECT_FALSE(rig.handler->isTouchControl(80));

    Rig<BrakkaStudio::MapHandler> studio;
    studio.online();
    studio.handler->setDisplayMode(ScreenDeviceSettings, true);
    // The Studio's caps have other ids: 95 is the last of the eight and sets bit 7, giving 0x80.
    studio.press(95);
    EXPECT_EQ(studio.thread->knobTouchMask.load(), 0x80u);
    // These handlers never get a controller or go online: whether a control is a touch control
    // follows from its id alone.
    EXPECT_TRUE(BrakkaQuillMK3::MapHandler(nullptr).isTouchControl(40));
    EXPECT_TRUE(BrakkaRove::MapHandler(nullptr, 0).isTouchControl(115));
}

// --- Studio ---

TEST(GrooveNavigation, StudioLevelAndJogwheelPages) {
    Rig<BrakkaStudio::MapHandler> rig;
    rig.online();
    // The level buttons select pages of collection 2 and not in the order of their ids: 76 gives
    // page 7 and 74 gives page 2.
    rig.click(76);
    EXPECT_EQ(currentPage(rig, 2), 7u);
    rig.click(74);
    EXPECT_EQ(currentPage(rig, 2), 2u);
    rig.click(53);
    EXPECT_EQ(currentPage(rig, 3), 1u);
    rig.click(17); // group E is page 4
    EXPECT_EQ(currentPage(rig, 1), 4u);
    // Option 3 covers the jogwheel buttons only. Button 53 now plays its assignment and leaves
    // page 1 selected, while group button 16 still navigates and so reports no assignment.
    rig.handler->setTemplateOptionEnabled(3, false);
    rig.proxy.takeSent();
    rig.click(53);
    EXPECT_EQ(currentPage(rig, 3), 1u);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 4F 7F"})); // toggle: the release sends nothing
    EXPECT_FALSE(rig.handler->hasAssignmentForControl(ControlClass::Button | 16));
}

// --- Quills ---

TEST(GrooveNavigation, QuillFunctionButtonsAndTheModifier) {
    Rig<BrakkaQuillMK1::MapHandler> rig;
    rig.online();
    rig.proxy.takeSent();
    // Button 19 is the screen modifier and reaches the thread as 5. While it is held, the press of
    // button 23 opens the template list and is kept from the thread, so the record shows "1-"
    // without a "1+" before it.
    rig.press(19);
    rig.click(23);
    rig.press(19, false);
    EXPECT_EQ(rig.handler->displayMode(), uint32_t(ScreenTemplateList));
    EXPECT_EQ(rig.thread->takeButtons(), "5+ 1- 5-"); // the release goes on to the thread
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});

    rig.handler->setDisplayMode(ScreenValues, true);
    rig.thread->consumeButtons = true;
    rig.click(23); // consumed by the thread, yet F1 plays
    EXPECT_EQ(rig.thread->takeButtons(), "1+ 1-");
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 59 7F"}));
    rig.click(11); // the encoder push: consumed
    EXPECT_EQ(rig.proxy.takeSent(), Hex{});
}

TEST(GrooveNavigation, QuillGroupModeSelectsPadGroupsWithPads) {
    Rig<BrakkaQuillMK1::MapHandler> rig;
    rig.online();
    // Pads select groups only while this button is held. The result of handlePadNavigation tells
    // whether the pad was used up: true for pad 9 although the page stays at 3, false once the
    // button is released or option 1 is off.
    rig.press(13);
    EXPECT_TRUE(rig.handler->handlePadNavigation(3, 1));
    EXPECT_EQ(currentPage(rig, 1), 3u);
    EXPECT_TRUE(rig.handler->handlePadNavigation(9, 1)); // pads 8-15 select nothing on the first two Quills
    EXPECT_EQ(currentPage(rig, 1), 3u);
    rig.press(13, false);
    EXPECT_FALSE(rig.handler->handlePadNavigation(2, 1));
    rig.handler->setTemplateOptionEnabled(1, false);
    rig.press(13);
    EXPECT_FALSE(rig.handler->handlePadNavigation(2, 1));

    Rig<BrakkaQuillMK3::MapHandler> mk3;
    mk3.online();
    mk3.press(14);
    // On this Quill the upper pads select groups too, but page 12 does not exist yet, so the pad
    // is consumed and page 0 stays. The five pages added next bring index 12 into being, and the
    // same pad then reaches it.
    EXPECT_TRUE(mk3.handler->handlePadNavigation(12, 1));
    EXPECT_EQ(currentPage(mk3, 1), 0u);
    for (int i = 0; i < 5; ++i)
        mk3.handler->addPageToCollection(1, "More", false);
    EXPECT_TRUE(mk3.handler->handlePadNavigation(12, 1));
    EXPECT_EQ(currentPage(mk3, 1), 12u);
}

TEST(GrooveNavigation, HeldButtonsAreClearedWhenTheConnectionChanges) {
    Rig<BrakkaQuillMK2::MapHandler> rig;
    rig.online();
    rig.press(0);
    rig.press(15);
    rig.press(19);
    EXPECT_TRUE(rig.handler->isGroupModeHeld());
    // A release that happens while the device is away does not arrive, so a button still marked as
    // held would stay so after reconnecting. All three flags must therefore fall with the
    // connection.
    rig.handler->onConnectionStateChanged(false);
    EXPECT_FALSE(rig.handler->isShiftHeld());
    EXPECT_FALSE(rig.handler->isGroupModeHeld());
    EXPECT_FALSE(rig.handler->isScreenModifierHeld());
}

TEST(GrooveColours, KnobColumnsAndExplicitMcuOfTheCurrentPage) {
    Rig<BrakkaMK3::MapHandler> mk3(256, uint8_t(0));
    mk3.handler->setKnobColumnColor(2, 5);
    mk3.handler->setKnobColumnColorB(7, 6);
    EXPECT_EQ(mk3.handler->getKnobColumnColor(2), 5);
    EXPECT_EQ(mk3.handler->getKnobColumnColorB(7), 6);
    const size_t changes = mk3.handler->isModified() ? 1 : 0;
    EXPECT_EQ(changes, 1u); // kind 2 marks the template modified
    // Clears the flag set by the valid colours, so that the check below sees only the effect of
    // the call with column 8, which lies past the last column, 7.
    mk3.handler->takeModifiedFlag();
    mk3.handler->setKnobColumnColor(8, 3); // nothing stored, the change report still runs
    EXPECT_EQ(mk3.handler->getKnobColumnColor(8), 0);
    EXPECT_TRUE(mk3.handler->isModified());
    mk3.handler->selectPage(0, 1);
    EXPECT_EQ(mk3.handler->getKnobColumnColor(2), 18); // the second knob page keeps its own colours

    Rig<BrakkaStudio::MapHandler> studio;
    EXPECT_FALSE(studio.handler->getExplicitMcu());
    studio.handler->setExplicitMcu(true);
    EXPECT_TRUE(studio.handler->getExplicitMcu());
    studio.handler->setKnobColumnColor(0, 11);
    EXPECT_EQ(studio.handler->getKnobColumnColor(0), 11);

    Rig<BrakkaQuillMK3::MapHandler> quill;
    EXPECT_EQ(quill.handler->getGroupColorOfCurrentPage(), 0);
    quill.handler->setGroupColorOfCurrentPage(7);
    EXPECT_EQ(quill.handler->getGroupColorOfCurrentPage(), 7);
}

TEST(GrooveScreenLists, PageNamesOfACollection) {
    BrakkaStudio::Map map(0);
    // An empty page name must not leave an empty row: the list shows "Page" in its place. The
    // other rows keep their own names.
    map.getPageCollection(3, 0)->getPage(2)->setDisplayName("");
    map.setCurrentPage(3, 0, 4);
    DisplayList list;
    list.add("old");
    fillWithPageNames(list, &map, 3);
    EXPECT_EQ(list.count, 6u);
    EXPECT_EQ(list.text(0), "Edit");
    EXPECT_EQ(list.text(2), "Page");
    EXPECT_EQ(list.selected, 4u);
    EXPECT_EQ(list.visibleRows, 8u);
    // The map has no collection 9. The list is emptied all the same, so no names of the collection
    // shown before remain.
    fillWithPageNames(list, &map, 9);
    EXPECT_EQ(list.count, 0u);
}

// --- Rove ---

struct RoveRig {
    explicit RoveRig(uint8_t unit = 0) : leds(256), handler(nullptr, unit) { proxy.leds = &leds; }
    // Detaches the proxy while it and the LEDs still exist.
    ~RoveRig() { handler.setController(nullptr); }
    void online() {
        handler.setInService(true);
        handler.attachController(&proxy, true);
        handler.onConnectionStateChanged(true);
    }
    void click(uint32_t button) {
        handler.onButtonEvents(Testing::buttonMessage({{button, true}}));
        handler.onButtonEvents(Testing::buttonMessage({{button, false}}));
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // handler goes before the LEDs and the proxy it has worked with.
    SysExController proxy;
    Testing::FakeLEDs leds;
    BrakkaRove::MapHandler handler;
};

TEST(GrooveRove, NavigationAndHostScriptCommands) {
    RoveRig rig;
    rig.online();
    EXPECT_TRUE(rig.proxy.sysex.empty()); // no host-script mode: no 'F'
    rig.click(105);
    EXPECT_TRUE(rig.proxy.sysex.empty());
    // Three buttons, each with its own collection: 3 selects page 2 of collection 0, 91 page 1 of
    // collection 1 and 89 page 7 of collection 2.
    rig.click(3);
    EXPECT_EQ(rig.handler.getCurrentPageIndexOfCollection(0), 2);
    rig.click(91);
    EXPECT_EQ(rig.handler.getCurrentPageIndexOfCollection(1), 1);
    rig.click(89);
    EXPECT_EQ(rig.handler.getCurrentPageIndexOfCollection(2), 7);
    EXPECT_FALSE(rig.handler.hasAssignmentForControl(ControlClass::Button | 3));
    rig.handler.setTemplateOptionEnabled(0, false);
    EXPECT_TRUE(rig.handler.hasAssignmentForControl(ControlClass::Button | 3));
    rig.proxy.takeSent();
    // Buttons on the Rove act as gates, so a single click sends both 7F for the press and 00 for
    // the release, where a toggle would send one message.
    rig.click(3);
    EXPECT_EQ(rig.proxy.takeSent(), (Hex{"B0 02 7F", "B0 02 00"}));

    // The mode belongs to the template and works at once, without going online again. Button 105,
    // silent before, now sends one message for the press and one for the release, and a transport
    // update adds an 'F' message.
    dynamic_cast<GrooveMap*>(rig.handler.getCurrentTemplate())->setLiveScriptMode(true);
    rig.click(105);
    ASSERT_EQ(rig.proxy.sysex.size(), 2u);
    EXPECT_EQ(rig.proxy.sysex[0],
              (std::vector<uint8_t>{0xF0, 0x00, 0x4F, 0x56, 0x11, 0x21, 0x4D, 0x50, 0x00, 0x01, 'M', 1, 0xF7}));
    EXPECT_EQ(rig.proxy.sysex[1][11], 0);
    EXPECT_EQ(rig.proxy.sysexPorts[0], 1);
    rig.handler.updateTransportState(true, true);
    ASSERT_EQ(rig.proxy.sysex.size(), 3u);
    EXPECT_EQ(rig.proxy.sysex[2][10], 'F');
}

TEST(GrooveRove, UnitIndexReloadsTheTemplates) {
    RoveRig rig;
    EXPECT_EQ(rig.handler.getUnitIndex(), 0u);
    rig.handler.setUnitIndex(3);
    EXPECT_EQ(rig.handler.getUnitIndex(), 3u);
    // The copy is fetched after the change and so comes from the reloaded templates: unit 3 puts
    // its controls on MIDI channel value 3.
    Assignment copy;
    ASSERT_TRUE(rig.handler.getAssignmentCopyById("BtnArrange", copy));
    EXPECT_EQ(copy.midiChannel, 3);
}

} // namespace
} // namespace OV::QHL2
