// The V-OZ2 and groove-box page managers over a stand-in controller: the two views, adding pages, the page
// queries, and the update thread's render passes as the displays receive them.

#include "DisplayTestSupport.h"

#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace OV::dawcontrol::hw::testing {
namespace {

using namespace std::chrono_literals;
using plenara_dirix::mk2::PDS2HardwarePageManager;

constexpr GP::Rect kWholeDisplay{0, 0, 480, 272};

// The V-OZ2 manager with the current page settable, as showing a page (not built here) sets it.
class KeyboardManager final : public PDS2HardwarePageManager<StandInController> {
public:
    using PDS2HardwarePageManager::PDS2HardwarePageManager;
    // Makes a page current by hand, the id first and then the hook with the page. The hook is what
    // sends the mode code, lights the LED and puts the page into both views.
    void show(GP::InternedString id, HardwarePage* page) {
        setCurrentPageId(id);
        pageShownHook()(page);
    }
};

// The same opening for the groove box, whose manager differs in three tested ways: it does not
// look for page buttons, it renders changes only for certain DAWs, and it sends no page-mode code.
class GrooveBoxManager final : public brakka::mk3::HardwarePageManagerBRK3<StandInController> {
public:
    using HardwarePageManagerBRK3::HardwarePageManagerBRK3;
    void show(GP::InternedString id, HardwarePage* page) {
        setCurrentPageId(id);
        pageShownHook()(page);
    }
};

// Filled by position: {kSetup, 12, 0, {false, true, 144}} means LED 12, no flags, does not yield
// to the DAW, second flag set, mode code 144.
struct PageSetup {
    GP::InternedString id;
    std::int32_t led = 10;
    std::uint16_t flags = 0;
    BarHardwarePage::Answers answers{};
};

// Kept apart from the gtest base class so that a test can also build further, independent managers
// as local variables.
template <class Manager> class ManagerFixture {
public:
    // Gives the page to the manager and returns a pointer that the manager keeps valid, or null
    // when the page was refused. The handle, if asked for, is overwritten in both cases.
    HardwarePage* add(const PageSetup& setup, PageHandle* handle = nullptr) {
        // The page button is the LED number plus 100, so LED 12 goes with button 112.
        auto page = std::make_unique<BarHardwarePage>(keys, setup.id, PageButton{setup.led, false, setup.led + 100},
                                                      setup.flags, setup.answers);
        HardwarePage* raw = page.get();
        const PageHandle answer = manager.addPage(std::move(page));
        if (handle != nullptr)
            *handle = answer;
        // A refused page is already destroyed here, so raw must not be handed out.
        return answer.isEmpty() ? nullptr : raw;
    }
    // Only posts the change; the context's worker applies it later, so a caller has to wait before
    // looking at the result.
    void moveBar(GP::InternedString page, const GP::Rect& r) {
        manager.context().setPageValue(page, kBarKey, boost::any(BarPlacement{r}));
    }
    // The pictures handed over from the index on.
    std::vector<Sent> sentFrom(std::size_t first) const {
        // A copy taken under the recorder's lock, so both iterators below belong to one list even
        // while the update thread adds pictures.
        const std::vector<Sent> all = controller.displays.sent();
        // The clamp turns an index past the end into an empty result instead of an invalid range.
        return {all.begin() + std::ptrdiff_t(std::min(first, all.size())), all.end()};
    }

    // Order matters: the manager is built from the controller, and it is destroyed first, while
    // keys can still take the LED calls of the pages it holds.
    StandInController controller;
    RecordingHandle keys;
    Manager manager{controller};
};

const GP::InternedString kSetup = kPageSetup;
const GP::InternedString kServer = kPageServer;

class KeyboardManagerTest : public ::testing::Test, public ManagerFixture<KeyboardManager> {};

TEST_F(KeyboardManagerTest, ANewManagerHasTheTwoViewsAndNoPageAndBothQueriesAnswerYes) {
    // The answer comes by way of the page worker, so get() waits for it.
    const ov::pic::View* left = manager.context().getView(kKeyboardViews[0]).get();
    const ov::pic::View* right = manager.context().getView(kKeyboardViews[1]).get();
    EXPECT_EQ(left->rectangle(), (GP::Rect{0, 0, 480, 272}));
    EXPECT_EQ(right->rectangle(), (GP::Rect{480, 0, 960, 272}));
    EXPECT_EQ(left->page(), nullptr);
    EXPECT_EQ(right->page(), nullptr);
    EXPECT_FALSE(manager.hasPage(kSetup));
    // With no page current both queries answer yes, so a test that wants to see a page's own
    // answer needs a page that says no.
    EXPECT_TRUE(manager.currentPageYieldsToDaw());
    EXPECT_TRUE(manager.currentPageSecondFlag());
    EXPECT_FALSE(manager.updateThread().isRunning());
    EXPECT_EQ(manager.updateThread().displayCount(), 2u);
    EXPECT_EQ(manager.updateThread().displayWidth(), 480);
    EXPECT_EQ(manager.updateThread().displayHeight(), 272);
    EXPECT_EQ(manager.updateThread().displayName(1), kKeyboardViews[1]);
    // An index past the last display gives the empty id.
    EXPECT_EQ(manager.updateThread().displayName(2), GP::InternedString::empty());
    // A frame starts as opaque black, which differs from kGround, so later tests can tell a
    // rendered frame from an untouched one.
    EXPECT_EQ(manager.updateThread().lastFrame(0).pixels()[0], 0xFF000000u);
}

TEST_F(KeyboardManagerTest, WithTheSetUpPageCurrentTheQueriesAnswerItsNoAndYes) {
    HardwarePage* setup = add({kSetup, 12, 0, {false, true, 144}});
    ASSERT_NE(setup, nullptr);
    manager.show(kSetup, setup);
    EXPECT_FALSE(manager.currentPageYieldsToDaw());
    EXPECT_TRUE(manager.currentPageSecondFlag());
}

TEST_F(KeyboardManagerTest, ThePageLedIsSetBeforeThePageIsAddedAndTurnedOffWhenItGoes) {
    {
        // Built without being added to a manager, which shows that the constructor itself sets the
        // LED. The last number is the LED byte: colour 31 at level 0 gives 31 * 4 + 0 = 124.
        BarHardwarePage page(keys, kServer, PageButton{7, false, 107}, 0, {});
        EXPECT_EQ(keys.ledCalls(), (std::vector<std::string>{"color 7 0 31 = 124"}));
    }
    EXPECT_EQ(keys.ledCalls(), (std::vector<std::string>{"color 7 0 31 = 124", "off 7"}));
}

TEST_F(KeyboardManagerTest, AFailingLedOffIsLoggedAndTheDestructionGoesOn) {
    // Turning the LED off now throws inside the page's destructor. An exception leaving a
    // destructor would end the process, so the page has to catch it itself.
    keys.failLedOff(true);
    EXPECT_NO_THROW({ BarHardwarePage page(keys, kServer, PageButton{7, false, 107}, 0, {}); });
}

TEST_F(KeyboardManagerTest, TheDefaultFlagMakesThePageTheDefaultAndOtherPagesLeaveIt) {
    PageHandle handle;
    // Adding the page with the flag is enough to make it the default; it is not shown here.
    ASSERT_NE(add({kServer, 7, kDefaultPageFlag}, &handle), nullptr);
    EXPECT_EQ(handle.manager, &manager);
    EXPECT_EQ(handle.id, kServer);
    EXPECT_EQ(manager.defaultPageId(), kServer);
    ASSERT_NE(add({kSetup, 12, kFallBackToDefaultFlag}), nullptr);
    EXPECT_EQ(manager.defaultPageId(), kServer);
    EXPECT_TRUE(manager.hasPage(kSetup));
}

TEST_F(KeyboardManagerTest, ASecondPageWithAnIdKeptAlreadyIsDestroyedWithoutTouchingTheLedAndGetsNoHandle) {
    // The two pages answer the DAW query differently, no for the first and yes for the second, so
    // the last check can tell which one was kept.
    HardwarePage* first = add({kSetup, 12, 0, {false, true, 144}});
    manager.show(kSetup, first);
    // Filled in beforehand, so that an empty handle afterwards proves the refusal cleared it.
    PageHandle handle{&manager, kSetup};
    EXPECT_EQ(add({kSetup, 12, kDefaultPageFlag, {true, false, 144}}, &handle), nullptr);
    EXPECT_TRUE(handle.isEmpty());
    EXPECT_EQ(manager.defaultPageId(), GP::InternedString::empty()) << "the refused page's flag is not taken";
    const std::vector<std::string> calls = keys.ledCalls();
    // LED 12 belongs to the page that was kept; the refused page's destructor must leave it alone.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "off 12"), 0);
    EXPECT_FALSE(manager.currentPageYieldsToDaw()) << "the first page stays";
}

// A page goes when its owner's handle goes: its LED off, and when it was current and falls back, the default page
// is shown (not for the default page itself, nor for a page without the flag).
TEST_F(KeyboardManagerTest, APageGoesWithItsHandleAndACurrentFallBackPageLeavesTheDefaultPageShown) {
    // One removal of the current set-up page; currentAfterwards is the empty id where no page is
    // left current.
    struct Case {
        const char* name;
        std::uint16_t flags;
        bool removedIsDefault;
        GP::InternedString currentAfterwards;
    };
    const Case cases[] = {
        {"falls back", kFallBackToDefaultFlag, false, kServer},
        {"stays", 0, false, GP::InternedString::empty()},
        {"the default page itself", kDefaultPageFlag | kFallBackToDefaultFlag, true, GP::InternedString::empty()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case, so that pages, default and LED calls do not carry over.
        ManagerFixture<KeyboardManager> fixture;
        PageHandle serverHandle;
        PageHandle setupHandle;
        // The server page is the default except in the last case, where the set-up page carries
        // that flag itself and leaves nothing to fall back to.
        fixture.add({kServer, 7, std::uint16_t(c.removedIsDefault ? 0 : kDefaultPageFlag)}, &serverHandle);
        fixture.add({kSetup, 12, c.flags}, &setupHandle);
        // The fallback applies to the current page only, so the page has to be shown before its
        // handle goes.
        ASSERT_TRUE(fixture.manager.showPage(kSetup));
        { OwnedPageHandle owned(setupHandle); }
        EXPECT_FALSE(fixture.manager.hasPage(kSetup));
        EXPECT_EQ(fixture.manager.currentPageId(), c.currentAfterwards);
        const std::vector<std::string> calls = fixture.keys.ledCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "off 12"), calls.end());
        EXPECT_FALSE(fixture.manager.removePage(kSetup)) << "gone already";
        // Declared after the fixture and so destroyed before it, which lets the handle remove its
        // page while the manager still exists.
        OwnedPageHandle server(serverHandle);
        // The source is left empty by the move; otherwise both handles would remove the same page.
        OwnedPageHandle moved = std::move(server);
        EXPECT_TRUE(server.isEmpty());
        EXPECT_TRUE(fixture.manager.hasPage(kServer)) << "a moved handle keeps the page";
    }
}

// The V-OZ2's four pages with their real ids, page buttons, LEDs and flags, the MIDI-control page current.
class KeyboardPagesTest : public KeyboardManagerTest {
protected:
    // Leaves the MIDI-control page current and the default. No handle is kept for it, so no test
    // removes it through one.
    void SetUp() override {
        server = addPage(kServer, {36, false, 33}, kFallBackToDefaultFlag, 16, &serverHandle);
        setup = addPage(kSetup, {40, false, 35}, kFallBackToDefaultFlag, 144, &setupHandle);
        instance = addPage(kPageInstanceSelection, {38, false, 36}, 0, 144, &instanceHandle);
        midi = addPage(kPageMidiControl, {39, false, 37}, kDefaultPageFlag | kFallBackToDefaultFlag, 147, nullptr);
        ASSERT_TRUE(manager.showPage(kPageMidiControl));
        // Drops the events of this set-up, so that a test can compare the whole list with what it
        // caused itself.
        for (BarHardwarePage* page : {server, setup, instance, midi})
            page->clearEvents();
    }
    // Unlike add, this returns the pointer even when the page was refused, so the id must be new;
    // a test that adds a fifth page checks the handle first.
    BarHardwarePage* addPage(GP::InternedString id, PageButton button, std::uint16_t flags, std::uint16_t code,
                             PageHandle* handle) {
        auto page =
            std::make_unique<BarHardwarePage>(keys, id, button, flags, BarHardwarePage::Answers{true, true, code});
        BarHardwarePage* raw = page.get();
        const PageHandle answer = manager.addPage(std::move(page));
        if (handle != nullptr)
            *handle = answer;
        return raw;
    }
    std::size_t ledCallCount() const { return keys.ledCalls().size(); }
    // There is no clamp here: first has to be a count taken earlier, which stays in range because
    // the list of calls only grows.
    std::vector<std::string> ledCallsFrom(std::size_t first) const {
        const std::vector<std::string> all = keys.ledCalls();
        return {all.begin() + std::ptrdiff_t(first), all.end()};
    }

    // Plain pointers into pages the manager owns; they end with the page, so a test must not use
    // one after removing its page.
    BarHardwarePage* server = nullptr;
    BarHardwarePage* setup = nullptr;
    BarHardwarePage* instance = nullptr;
    BarHardwarePage* midi = nullptr;
    // A PageHandle going out of scope removes nothing; the page goes when an OwnedPageHandle made
    // from it does.
    PageHandle serverHandle;
    PageHandle setupHandle;
    PageHandle instanceHandle;
};

TEST_F(KeyboardPagesTest, APageButtonShowsItsPageWhichSeesOnlyTheRelease) {
    const std::size_t before = ledCallCount();
    // Button 35 is the set-up page's. The press is used up by the switch, so the page sees only
    // the release, which arrives when it is already current.
    EXPECT_TRUE(manager.onPageButton(35, true));
    EXPECT_EQ(manager.currentPageId(), kSetup);
    const std::vector<std::string> leds = ledCallsFrom(before);
    // Searched for rather than compared by position, so the order of the LED calls is left open.
    // Level 0 is the dimmed LED of a page not shown, level 2 the lit one.
    EXPECT_NE(std::find(leds.begin(), leds.end(), "color 39 0 31 = 124"), leds.end()) << "the old page's LED dims";
    EXPECT_NE(std::find(leds.begin(), leds.end(), "color 40 2 31 = 126"), leds.end()) << "the new page's LED lights";
    EXPECT_EQ(midi->events(), (std::vector<std::string>{"inactive"}));
    EXPECT_EQ(setup->events(), (std::vector<std::string>{"active"})) << "the press is not passed on";
    EXPECT_TRUE(manager.onPageButton(35, false));
    EXPECT_EQ(setup->events(), (std::vector<std::string>{"active", "release 35"}));
    EXPECT_EQ(controller.pageModeCodes().back(), 144);
}

TEST_F(KeyboardPagesTest, TheCurrentPagesOwnButtonGoesToThePage) {
    // Button 37 belongs to the page already shown, so there is nothing to switch and the press
    // goes through to it.
    EXPECT_TRUE(manager.onPageButton(37, true));
    EXPECT_EQ(manager.currentPageId(), kPageMidiControl);
    EXPECT_EQ(midi->events(), (std::vector<std::string>{"press 37"}));
    EXPECT_TRUE(manager.onPageButton(5, true)) << "a plain button to the current page";
    EXPECT_EQ(midi->events().back(), "press 5");
}

TEST_F(KeyboardPagesTest, AShiftBoundPageIsShownOnlyWithShiftHeld) {
    PageHandle handle;
    // LED 50, shift needed, button 60.
    BarHardwarePage* shifted = addPage(kPageGenericMixer, {50, true, 60}, 0, 144, &handle);
    ASSERT_FALSE(handle.isEmpty());
    // True because the current page took the press, not because a page was switched;
    // BarHardwarePage uses every button.
    EXPECT_TRUE(manager.onPageButton(60, true));
    EXPECT_EQ(manager.currentPageId(), kPageMidiControl) << "without shift the press falls through";
    EXPECT_EQ(midi->events().back(), "press 60");
    keys.holdShift(true);
    EXPECT_TRUE(manager.onPageButton(60, true));
    EXPECT_EQ(manager.currentPageId(), kPageGenericMixer);
    EXPECT_EQ(shifted->events(), (std::vector<std::string>{"active"}));
    keys.holdShift(false);
}

TEST_F(KeyboardPagesTest, RemovingTheCurrentServerPageShowsTheDefaultPageAndTheInstancePageNothing) {
    // The server page has the fallback flag and the instance page has none, so the same removal
    // ends once on the default page and once on no page.
    ASSERT_TRUE(manager.showPage(kServer));
    { OwnedPageHandle owned(serverHandle); }
    EXPECT_EQ(manager.currentPageId(), kPageMidiControl);
    EXPECT_EQ(controller.pageModeCodes().back(), 147);
    ASSERT_TRUE(manager.showPage(kPageInstanceSelection));
    { OwnedPageHandle owned(instanceHandle); }
    EXPECT_EQ(manager.currentPageId(), GP::InternedString::empty());
    EXPECT_FALSE(manager.onPageButton(3, true)) << "no page takes events until one is shown";
    EXPECT_FALSE(manager.onWheel(0, 1));
    EXPECT_FALSE(manager.onEncoder(7, 0.5));
    EXPECT_TRUE(manager.currentPageYieldsToDaw());
    // These two must cope with having no current page; the test only needs them to return.
    manager.updateCurrentPage();
    manager.refreshCurrentPage();
    EXPECT_TRUE(manager.onPageButton(37, true)) << "a page button still selects its page";
    EXPECT_EQ(manager.currentPageId(), kPageMidiControl);
}

TEST_F(KeyboardPagesTest, StartingAndStoppingSendThePageModeOfTheCurrentPage) {
    manager.setRunning(true);
    manager.setRunning(false);
    const std::vector<std::uint16_t> codes = controller.pageModeCodes();
    ASSERT_GE(codes.size(), 2u);
    // Only the last two codes count, since showing pages in the set-up sent others before.
    // Starting sends the current page's 147, stopping sends 0.
    EXPECT_EQ(std::vector<std::uint16_t>(codes.end() - 2, codes.end()), (std::vector<std::uint16_t>{147, 0}));
    ManagerFixture<KeyboardManager> empty;
    empty.manager.setRunning(true);
    empty.manager.setRunning(false);
    EXPECT_EQ(empty.controller.pageModeCodes(), (std::vector<std::uint16_t>{0, 0})) << "no page: code 0";
}

TEST_F(KeyboardPagesTest, ShowingTheCurrentPageAgainDeactivatesItAndSendsItsModeAndBothDisplaysWhole) {
    const std::size_t codes = controller.pageModeCodes().size();
    // Runs one pass on the test's own thread, which works here because the update thread was not
    // started.
    manager.updateThread().renderAndSend(); // takes the full-redraw flag of the first showing
    ASSERT_FALSE(manager.updateThread().isFullRedrawPending());
    EXPECT_TRUE(manager.showPage(kPageMidiControl));
    EXPECT_EQ(midi->events(), (std::vector<std::string>{"inactive", "active"}));
    EXPECT_EQ(controller.pageModeCodes().size(), codes + 1);
    EXPECT_EQ(controller.pageModeCodes().back(), 147);
    EXPECT_TRUE(manager.updateThread().isFullRedrawPending());
}

TEST_F(KeyboardPagesTest, AnIdWithoutAPageLeavesNoPageCurrent) {
    // The call fails, yet the old page is deactivated and the unknown id becomes the current one,
    // so events find no page until another is shown.
    EXPECT_FALSE(manager.showPage(kPageLogicMixer));
    EXPECT_EQ(midi->events(), (std::vector<std::string>{"inactive"}));
    EXPECT_EQ(manager.currentPageId(), kPageLogicMixer);
    EXPECT_FALSE(manager.onPageButton(5, true));
    EXPECT_TRUE(manager.showDefaultPage());
    EXPECT_EQ(manager.currentPageId(), kPageMidiControl);
}

TEST_F(KeyboardManagerTest, OnTheGrooveBoxEveryButtonGoesToTheCurrentPage) {
    ManagerFixture<GrooveBoxManager> groove;
    auto page = std::make_unique<BarHardwarePage>(groove.keys, kPageLiveMixer, PageButton{7, false, 107}, 0,
                                                  BarHardwarePage::Answers{});
    BarHardwarePage* raw = page.get();
    groove.manager.addPage(std::make_unique<BarHardwarePage>(groove.keys, kSetup, PageButton{8, false, 108}, 0,
                                                             BarHardwarePage::Answers{}));
    groove.manager.addPage(std::move(page));
    ASSERT_TRUE(groove.manager.showPage(kPageLiveMixer));
    // 108 is the set-up page's button. The V-OZ2 manager would switch pages on it; here it goes to
    // the current page as a plain press.
    EXPECT_TRUE(groove.manager.onPageButton(108, true)) << "no page-button scan";
    EXPECT_EQ(groove.manager.currentPageId(), kPageLiveMixer);
    EXPECT_EQ(raw->events().back(), "press 108");
}

TEST_F(KeyboardManagerTest, ShowingAPageSendsItsModeCodeAndLightsItsLed) {
    HardwarePage* server = add({kServer, 7, 0, {true, true, 16}});
    manager.show(kServer, server);
    EXPECT_EQ(controller.pageModeCodes(), (std::vector<std::uint16_t>{16}));
    // Level 2 makes the byte 31 * 4 + 2 = 126, against 124 when the page was built.
    EXPECT_EQ(keys.ledCalls().back(), "color 7 2 31 = 126");
    // Both views hold the same 960 wide page and each shows its own half.
    EXPECT_EQ(manager.context().getView(kKeyboardViews[0]).get()->page()->id(), kServer);
    EXPECT_EQ(manager.context().getView(kKeyboardViews[1]).get()->page()->id(), kServer);
    manager.setRunning(true);
    manager.setRunning(false);
    // The first 16 is from showing the page, the second from the start, and the 0 from the stop.
    EXPECT_EQ(controller.pageModeCodes(), (std::vector<std::uint16_t>{16, 16, 0}));
}

// The update thread running over a shown bar page.
class RenderPassTest : public KeyboardManagerTest {
protected:
    void SetUp() override {
        HardwarePage* server = add({kServer, 7, 0, {true, true, 16}});
        manager.show(kServer, server);
        manager.setRunning(true);
        // The first pass hands over one picture for each of the two displays.
        ASSERT_TRUE(controller.displays.waitForSent(2));
        // The change passes below start from a quiet state.
        waitUntilQuiet();
    }
    void TearDown() override { manager.setRunning(false); }

    // Every change so far is on the displays: the page worker has applied the changes posted to it (it runs its
    // tasks in order, and a change schedules its render as it is applied: on a busy machine the worker may apply the
    // last ones after a render went out), the trigger has no render scheduled, and the update thread neither has
    // one asked for nor one under way (holding its cycles waits for a pass that runs).
    void waitUntilQuiet() {
        // Used as a barrier: the worker answers in order, so the changes posted earlier are
        // applied once get() returns.
        static_cast<void>(manager.context().getView(kKeyboardViews[0]).get());
        auto& thread = manager.updateThread();
        ASSERT_TRUE(OV::TestSupport::waitUntil(
            [&] {
                // Checked before taking the hold and again under it: a render scheduled in between
                // would be missed by the first check, and one that has already fired shows as a
                // pending update.
                if (thread.redrawTrigger().isPending())
                    return false;
                const auto noPass = thread.holdCycles();
                return !thread.isUpdatePending(1) && !thread.redrawTrigger().isPending();
            },
            10s));
    }
    // Moves the bar and waits for the pass that sends the displays it reaches, then for the render to end.
    std::vector<Sent> changeAndWait(const GP::Rect& bar, std::size_t displays = 2) {
        // Must be read before the move, or a fast render could already be included in the count.
        const std::size_t before = controller.displays.sent().size();
        moveBar(kServer, bar);
        EXPECT_TRUE(controller.displays.waitForSent(before + displays));
        waitUntilQuiet();
        return sentFrom(before);
    }
};

TEST_F(RenderPassTest, TheFirstPassAfterAStartSendsBothDisplaysWhole) {
    const std::vector<Sent> first = sentFrom(0);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0].display, 0u);
    EXPECT_EQ(first[0].rectangle, kWholeDisplay);
    EXPECT_EQ(first[1].display, 1u);
    EXPECT_EQ(first[1].rectangle, kWholeDisplay);
    // Pixel 0 of display 1 is page column 480. It shows the ground because the bar is still empty.
    EXPECT_EQ(manager.updateThread().lastFrame(1).pixels()[0], kGround) << "the frame holds what was sent";
}

TEST_F(RenderPassTest, AChangeAcrossTheSeamGoesToEachDisplayInItsOwnCoordinates) {
    // The seam lies at 480: the left display gets 400 to 480, and the right one 0 to 120, since
    // 600 - 480 = 120.
    const std::vector<Sent> pass = changeAndWait({400, 10, 600, 20});
    ASSERT_EQ(pass.size(), 2u);
    EXPECT_EQ(pass[0].display, 0u);
    EXPECT_EQ(pass[0].rectangle, (GP::Rect{400, 10, 480, 20}));
    EXPECT_EQ(pass[1].display, 1u);
    EXPECT_EQ(pass[1].rectangle, (GP::Rect{0, 10, 120, 20}));
    // Stopped first, so that no pass writes the frames while the references below are read.
    manager.setRunning(false);
    // Both last frames as the displays show them: the bar runs across the seam.
    const UIA::Picture& left = manager.updateThread().lastFrame(0);
    const UIA::Picture& right = manager.updateThread().lastFrame(1);
    // The index is row * width + column. Row 15 lies inside the bar's 10 to 20; column 479 is the
    // left display's last, and column 120 on the right is page column 600, the first one past the
    // bar.
    EXPECT_EQ(left.pixels()[15 * 480 + 479], kBarColour);
    EXPECT_EQ(right.pixels()[15 * 480 + 0], kBarColour);
    EXPECT_EQ(right.pixels()[15 * 480 + 120], kGround);
    QWL::Testing::expectGoldenPng(left, "seam-bar-left.png");
    QWL::Testing::expectGoldenPng(right, "seam-bar-right.png");
}

// Both views show the page, so a change in one half makes both dirty: that display gets the change, the other its
// whole rectangle, against a last frame that shows the same pixels (the display sends nothing then).
TEST_F(RenderPassTest, AChangeInOneHalfGoesToThatDisplayAndTheOtherDisplayWholeAgainstItsLastFrame) {
    const std::vector<Sent> left = changeAndWait({100, 100, 140, 120});
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].display, 0u);
    EXPECT_EQ(left[0].rectangle, (GP::Rect{100, 100, 140, 120}));
    EXPECT_EQ(left[1].display, 1u);
    EXPECT_EQ(left[1].rectangle, kWholeDisplay);
    waitUntilQuiet();
    // The bar leaves the left half (the left display repaints where it was) and lands in the right one.
    changeAndWait({600, 100, 640, 120}, 2);
    waitUntilQuiet();
    // Both the old and the new place are in the right half, so the left display has no change of
    // its own and is sent whole.
    const std::vector<Sent> right = changeAndWait({700, 50, 720, 60});
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].display, 0u);
    EXPECT_EQ(right[0].rectangle, kWholeDisplay);
    EXPECT_EQ(right[1].display, 1u);
    // The pass also has to repaint where the bar was, at 120 to 160 on this display, so the
    // rectangle may be larger than the new bar; 220 is 700 - 480.
    EXPECT_TRUE(right[1].rectangle.contains({220, 50, 240, 60})) << text(right[1].rectangle);
    EXPECT_GE(right[1].rectangle.left, 0);
    EXPECT_LT(right[1].rectangle.right - right[1].rectangle.left, 480) << "only the change";
}

TEST_F(RenderPassTest, ThePassAfterAPageIsShownSendsBothDisplaysWhole) {
    HardwarePage* setup = add({kSetup, 12, 0, {false, true, 144}});
    // Taken after adding and before showing, so the two pictures waited for come after this point.
    const std::size_t before = controller.displays.sent().size();
    manager.show(kSetup, setup);
    ASSERT_TRUE(controller.displays.waitForSent(before + 2));
    const std::vector<Sent> pass = sentFrom(before);
    EXPECT_EQ(pass[0].rectangle, kWholeDisplay);
    EXPECT_EQ(pass[1].rectangle, kWholeDisplay);
}

TEST_F(RenderPassTest, ARefusedRectangleGoesOutWholeInTheNextPass) {
    // Display 0 is sent first in a pass, so the single refusal falls on it and display 1 is
    // accepted.
    controller.displays.refuseNext(1);
    const std::vector<Sent> refused = changeAndWait({40, 100, 80, 120});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_FALSE(refused[0].accepted);
    EXPECT_EQ(refused[1].display, 1u);
    EXPECT_TRUE(refused[1].accepted);
    // Column 50, row 110 is inside the refused bar of 40 to 80 by 100 to 120, yet the frame still
    // holds the ground there.
    EXPECT_EQ(manager.updateThread().lastFrame(0).pixels()[110 * 480 + 50], kGround)
        << "a refused rectangle is not in the last frame";
    // The thread is quiet although the flag is set: a refusal starts no render by itself, and the
    // whole pictures go out with the next change.
    EXPECT_TRUE(manager.updateThread().isFullRedrawPending());
    const std::vector<Sent> next = changeAndWait({200, 100, 240, 120});
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].rectangle, kWholeDisplay);
    EXPECT_EQ(next[1].rectangle, kWholeDisplay);
    EXPECT_EQ(manager.updateThread().lastFrame(0).pixels()[110 * 480 + 210], kBarColour);
}

TEST_F(RenderPassTest, ABurstOfChangesIsMergedIntoRendersFortyMillisecondsApart) {
    const std::size_t before = controller.displays.sent().size();
    // Read before the first change, so the deadlines counted from it are never later than the real
    // ones.
    const auto start = std::chrono::steady_clock::now();
    // A hundred changes spread over 30 ms, well inside one interval.
    std::chrono::steady_clock::time_point lastChange;
    for (int i = 0; i < 100; ++i) {
        // Read before the change is posted, so a pass recorded earlier than this cannot contain
        // that change.
        lastChange = std::chrono::steady_clock::now();
        moveBar(kServer, {i, 10, i + 40, 30});
        // Sleeping until a fixed point keeps the spacing from drifting: 100 steps of 0.3 ms end at
        // 30 ms.
        std::this_thread::sleep_until(start + 300us * (i + 1));
    }
    ASSERT_TRUE(controller.displays.waitForSent(before + 1)) << "the bar stays on the left display";
    waitUntilQuiet();
    std::vector<std::chrono::steady_clock::time_point> passes;
    // A pass sends a picture to each display, so counting display 0 alone counts passes.
    for (const Sent& sent : sentFrom(before))
        if (sent.display == 0)
            passes.push_back(sent.when);
    ASSERT_GE(passes.size(), 1u);
    // A first render before the last change leaves that change to a second one (on an idle machine the first
    // comes 0.5 ms after the first change, so there are two).
    if (passes[0] < lastChange) {
        EXPECT_GE(passes.size(), 2u);
    }
    // A wide limit that leaves room for a slow machine and still fails if each change had its own
    // render.
    EXPECT_LE(passes.size(), 100u / 2) << "changes are merged";
    // Each deadline lies at least 40 ms after the one before, the first one 0.5 ms after the first change.
    for (std::size_t i = 1; i < passes.size(); ++i)
        EXPECT_GE(passes[i] - start, 40ms * i) << "pass " << i;
}

TEST_F(RenderPassTest, TheThreadRunsUnderItsShortName) {
    bool found = false;
    // Linux lists each thread of the process as a directory here, with its name in comm. A name
    // holds at most 15 characters, which is the length of the one looked for.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // A thread that ends between the listing and the read leaves name empty, which matches
        // nothing.
        std::getline(comm, name);
        found = found || name == "ControllerUpdat";
    }
    EXPECT_TRUE(found);
}

class GrooveBoxManagerTest : public ::testing::Test, public ManagerFixture<GrooveBoxManager> {};

TEST_F(GrooveBoxManagerTest, ChangesRenderOnlyWhileLiveOrLogicIsTheDaw) {
    HardwarePage* page = add({kPageQhlClient, 7, 0, {}});
    manager.show(kPageQhlClient, page);
    manager.setRunning(true);
    for (const char* daw : {"", "Steinberg Cubase"}) {
        controller.connectDaw(daw);
        moveBar(kPageQhlClient, {10, 10, 50, 50});
        static_cast<void>(manager.context().getView(kKeyboardViews[0]).get()); // the change went through
        EXPECT_FALSE(manager.updateThread().redrawTrigger().isPending()) << daw << ": no render scheduled";
        // Holds although the manager was started and a page shown: without a known DAW even the
        // first full picture stays back.
        EXPECT_TRUE(controller.displays.sent().empty()) << daw;
    }
    controller.connectDaw("Apple Logic Pro");
    moveBar(kPageQhlClient, {60, 10, 90, 50});
    ASSERT_TRUE(controller.displays.waitForSent(2));
    // The change itself spans only 60 to 90, but the full redraw is still outstanding, so the
    // display is sent whole.
    EXPECT_EQ(controller.displays.sent()[0].rectangle, kWholeDisplay) << "the full redraw of the start";
    EXPECT_TRUE(controller.pageModeCodes().empty());
    // The page would answer yes by its default, so this no is the groove-box manager's own answer.
    EXPECT_FALSE(manager.currentPageYieldsToDaw());
    manager.setRunning(false);
}

TEST(UpdateThreadClipTest, RectanglesInPageCoordinatesBecomeDisplayRectangles) {
    struct Case {
        GP::Rect page;
        unsigned display;
        GP::Rect expected;
    };
    // Each display is 480 wide, so display 1 subtracts 480 from the columns and then clips: 400 to
    // 600 becomes -80 to 120, clipped to 0 to 120. Whatever misses the display or has no area
    // gives the empty rectangle.
    const Case cases[] = {
        {{400, 10, 600, 20}, 0, {400, 10, 480, 20}},
        {{400, 10, 600, 20}, 1, {0, 10, 120, 20}},
        {{480, 0, 960, 272}, 1, {0, 0, 480, 272}},
        {{480, 0, 960, 272}, 0, {}},
        {{0, 0, 480, 272}, 1, {}},
        {{-5, -5, 10, 300}, 0, {0, 0, 10, 272}},
        {{10, 10, 10, 20}, 0, {}},
        {{10, 272, 20, 300}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayRectangle(c.page, c.display, 480, 272), c.expected) << text(c.page) << " on " << c.display;
    // A display of width 0 can show nothing, so the result is empty even for a rectangle with an
    // area.
    EXPECT_EQ(displayRectangle({0, 0, 10, 10}, 0, 0, 272), GP::Rect{});
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
