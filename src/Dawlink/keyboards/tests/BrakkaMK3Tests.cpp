// The groove box MK3 controller: which DAW client counts as connected and which page it asks for, the page manager
// running only while Live or Logic holds the focus (so that the displays stay dark otherwise), the DAW layer of
// LED values, held buttons and pads, the focus order, the fan-out to its DAW servers and the tick.

#include "AgentControllerFixture.h"

#include "OV/dawcontrol/Identifiers.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing::mk3 {
namespace {

using namespace std::chrono_literals;
using brakka::mk3::dawPageFor;
using brakka::mk3::FocusDaw;
using brakka::mk3::focusDawOf;

// The pages, the groove box and its displays are real enough to render, so the tests judge the
// page manager by its running state and by the frames handed to the displays.
class BrakkaMK3Test : public AgentControllerFixture {
protected:
    // The DAW side's three pages, added as the DAW integrations add theirs.
    void addDawPages() {
        for (const GP::InternedString& id : {kPageLiveMixer, kPageLogicMixer, kPageQhlClient})
            pages.push_back(
                grooveBox->hardwarePageManager().addPage(std::make_unique<DawPage>(grooveBox->controllerHandle(), id)));
    }
    // Moves the bar of the page (a view change while the page is shown).
    void changePage(GP::InternedString page) {
        grooveBox->hardwarePageManager().context().setPageValue(page, kBarKey,
                                                                boost::any(BarPlacement{{10, 10, 90, 60}}));
    }
    // Asks the update thread itself, so a page manager that has the right page but is stopped
    // counts as not running.
    bool running() { return grooveBox->hardwarePageManager().updateThread().isRunning(); }

    // Keeps the handles from addPage. They have to go before the groove box whose page manager
    // gave them out, which holds at the end of a test because this class's members are destroyed
    // before the base fixture.
    std::vector<PageHandle> pages;
};

// The match is on the exact name, case included: the lower-case spelling of Live falls to None.
// None has a page too, so Cubase, an unknown name and an empty one all end on the same page.
TEST(BrakkaMK3Daw, OnlyLiveAndLogicCountAsConnectedAndEachNameAsksForItsPage) {
    struct Case {
        std::string name;
        FocusDaw daw;
        GP::InternedString page;
    };
    const std::vector<Case> cases = {{"Ableton Live", FocusDaw::Live, kPageLiveMixer},
                                     {"Apple Logic Pro", FocusDaw::Logic, kPageLogicMixer},
                                     {"Steinberg Cubase", FocusDaw::None, kPageQhlClient},
                                     {"ableton live", FocusDaw::None, kPageQhlClient},
                                     {"", FocusDaw::None, kPageQhlClient}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusDawOf(c.name), c.daw);
        EXPECT_EQ(dawPageFor(c.daw), c.page);
    }
}

TEST_F(BrakkaMK3Test, WhichDawIsConnectedFollowsTheFocusClient) {
    makeGrooveBox();
    // An empty name asks whether Live or Logic is connected at all; a given name must also be that
    // of the focus client.
    EXPECT_FALSE(grooveBox->isDawConnected({})) << "no focus client";
    focusNew(namedClient("Groove box software"));
    EXPECT_FALSE(grooveBox->isDawConnected({}));
    EXPECT_EQ(grooveBox->dawPage(), kPageQhlClient);
    focusNew(namedClient("Apple Logic Pro"));
    EXPECT_TRUE(grooveBox->isDawConnected({}));
    EXPECT_TRUE(grooveBox->isDawConnected("Apple Logic Pro"));
    EXPECT_FALSE(grooveBox->isDawConnected("Ableton Live")) << "another DAW's name";
    EXPECT_FALSE(grooveBox->isDawConnected("Steinberg Cubase"));
    focusNew(namedClient("Ableton Live"));
    EXPECT_TRUE(grooveBox->isDawConnected("Ableton Live"));
    EXPECT_EQ(grooveBox->dawPage(), kPageLiveMixer);
    // The client starts with a name that is no DAW's, so the later true answer can only come from
    // the property change and not from the focus change before it.
    const uint64_t renamed = focusNew(namedClient("Untitled"));
    grooveBox->onClientPropertiesChanged(renamed, namedClient("Apple Logic Pro"));
    EXPECT_TRUE(grooveBox->isDawConnected("Apple Logic Pro")) << "the focus client renamed itself";
    // Id 0 stands for no client, which brings back the state from the start of the test.
    grooveBox->changeFocus(0, false);
    EXPECT_FALSE(grooveBox->isDawConnected({}));
}

TEST_F(BrakkaMK3Test, WithoutLiveOrLogicThePageManagerStaysStoppedAndTheDisplaysGetNothing) {
    makeGrooveBox();
    addDawPages();
    plugAndStart();
    focusNew(namedClient("Groove box software"));
    grooveBox->refreshOutputs();
    EXPECT_FALSE(running());
    EXPECT_EQ(grooveBox->hardwarePageManager().currentPageId(), kPageQhlClient) << "the other clients' page";
    // Changes the page that is current, so the missing frames are due to the stopped page manager
    // and not to a hidden page.
    changePage(kPageQhlClient);
    // A check that nothing happens has to wait out the full 300 ms, unlike the checks for frames,
    // which end as soon as the frames are there.
    EXPECT_FALSE(grooveBox->displays.waitForHanded(1, 300ms)) << "no frames";
}

TEST_F(BrakkaMK3Test, ADawInFocusRunsThePageManagerOnItsMixerPage) {
    struct Case {
        std::string client;
        GP::InternedString page;
        bool runs;
    };
    const std::vector<Case> cases = {{"Ableton Live", kPageLiveMixer, true},
                                     {"Apple Logic Pro", kPageLogicMixer, true},
                                     {"Steinberg Cubase", kPageQhlClient, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        // Every case gets a new groove box, so neither the focus nor the page of the case before
        // can make this one pass.
        makeGrooveBox();
        addDawPages();
        plugAndStart();
        focusNew(namedClient(c.client)); // the focus change alone picks the page
        EXPECT_EQ(grooveBox->hardwarePageManager().currentPageId(), c.page);
        EXPECT_EQ(running(), c.runs);
        // Cubase has a page but no running page manager, so waiting for its frames would only run
        // into the time limit.
        if (c.runs) {
            changePage(c.page);
            EXPECT_TRUE(grooveBox->displays.waitForHanded(2, 20s)) << "both displays get frames";
        }
        // The handles belong to this round's groove box and have to go before it is destroyed.
        // Without the clear, the next round would also add its handles behind stale ones.
        pages.clear();
        unplugAndDestroy();
    }
}

TEST_F(BrakkaMK3Test, AViewChangeWhileNoSuchDawIsConnectedRendersNothing) {
    makeGrooveBox();
    addDawPages();
    plugAndStart();
    focusNew(namedClient("Ableton Live"));
    grooveBox->refreshOutputs();
    ASSERT_TRUE(running());
    changePage(kPageLiveMixer);
    ASSERT_TRUE(grooveBox->displays.waitForHanded(2, 20s));
    // The renders of the start, the page shown and the change may come in more than one pass: wait for quiet.
    std::size_t handed = grooveBox->displays.handed().size();
    // Each new frame raises the count and starts another 300 ms wait; the loop ends at the first
    // wait without one. If three frames arrive in all, handed ends at 3 and the last check below
    // waits for a fourth.
    while (grooveBox->displays.waitForHanded(handed + 1, 300ms))
        handed = grooveBox->displays.handed().size();

    // The focus moves on: the change itself stops the page manager, and a view change renders nothing.
    focusNew(namedClient("Groove box software"));
    // There is no tick between the focus change and this check, so the stop has to happen within
    // the change itself.
    EXPECT_FALSE(running());
    EXPECT_EQ(grooveBox->hardwarePageManager().currentPageId(), kPageQhlClient);
    // The changed page is Live's, which rendered a moment ago and is no longer the current one.
    changePage(kPageLiveMixer);
    EXPECT_FALSE(grooveBox->displays.waitForHanded(handed + 1, 300ms));
}

// In the agent nothing refreshes the outputs after the start: a DAW that takes the focus later (the Live client on
// its link) gets its page and the running page manager from the next tick.
TEST_F(BrakkaMK3Test, AFocusChangeShowsTheNewDawsPageOnTheNextTick) {
    makeGrooveBox();
    addDawPages();
    plugAndStart();
    // Without a focus client the start leaves the page manager stopped, so the running state seen
    // later comes from the focus change and its tick.
    ASSERT_FALSE(running());
    focusNew(namedClient("Ableton Live"));
    ASSERT_TRUE(tick());
    EXPECT_EQ(grooveBox->hardwarePageManager().currentPageId(), kPageLiveMixer);
    EXPECT_TRUE(running());
    focusNew(namedClient("Groove box software"));
    ASSERT_TRUE(tick());
    EXPECT_EQ(grooveBox->hardwarePageManager().currentPageId(), kPageQhlClient);
    EXPECT_FALSE(running()) << "the application's screens are left to it";
    // From a stopped page manager to Logic, so this also covers a second start after a stop.
    focusNew(namedClient("Apple Logic Pro"));
    ASSERT_TRUE(tick());
    EXPECT_EQ(grooveBox->hardwarePageManager().currentPageId(), kPageLogicMixer);
    EXPECT_TRUE(running());
}

TEST_F(BrakkaMK3Test, TheDawLayerReachesTheLedsOnlyWhileLiveOrLogicHoldsTheFocus) {
    makeGrooveBox();
    plugAndStart();
    IControllerHandle& handle = grooveBox->controllerHandle();
    // The layer takes the value although no client has the focus. The same 22 reaches the device
    // further down, after Live gets the focus, without being set again.
    handle.setButtonLedColor(12, 2, 5);
    EXPECT_EQ(grooveBox->layerValue(12), 22);
    focusNew(namedClient("Groove box software"));
    // Written straight to the device's LEDs, past the DAW layer, so that a tick which wrongly
    // copied the layer would show as 22 in place of 77.
    grooveBox->wrappedDevice()->getLEDs()->setLED(12, 77); // the application's own LED value
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(12), 77) << "the application's LEDs stay";
    focusNew(namedClient("Ableton Live"));
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(12), 22);
    EXPECT_EQ(deviceLed(13), 0) << "an LED without a DAW value is dark";
    // Turning the LED off changes the layer, and the flush brings it to the device without waiting
    // for a tick.
    handle.setButtonLedOff(12);
    handle.flushLeds(false);
    EXPECT_EQ(deviceLed(12), 0);
}

TEST_F(BrakkaMK3Test, HeldButtonsAndPadsAreRecordedAndAPadOfSixteenOrMoreChangesNothing) {
    makeGrooveBox();
    IControllerHandle& handle = grooveBox->controllerHandle();
    // Button 6 is the one that makes isShiftPressed true. 79 is the last number recorded and 80
    // the first one dropped, so the pair tests both sides of the limit.
    QHL2::Message press = eventMessage(QHL2::Codes::ButtonEvents, {{6, 1}, {79, 1}, {80, 1}});
    grooveBox->handleButtons(press);
    EXPECT_TRUE(handle.isShiftPressed());
    EXPECT_TRUE(handle.isButtonPressed(79));
    EXPECT_FALSE(grooveBox->isButtonBitSet(80)) << "80 and above are not recorded";

    // Each pair is a pad and an event kind; kind 1 records a press. Pads 32 and 40 are there for
    // the bit mask: a shift count that wrapped at 32 would set bits 0 and 8, which the exact
    // comparison with bits 3, 4 and 15 would catch.
    QHL2::Message pads = padMessage({{3, 1}, {15, 1}, {20, 1}, {32, 1}, {40, 1}, {4, 1}, {4, 2}});
    grooveBox->handlePads(pads);
    EXPECT_EQ(grooveBox->pressedPads(), (1u << 3) | (1u << 15) | (1u << 4)) << "pad 20 changes nothing";
    EXPECT_TRUE(handle.isPadPressed(3));
    EXPECT_FALSE(handle.isPadPressed(20)) << "the unit has 16 pads";
    // Kind 3 releases pad 3, while kind 2 leaves pad 4 held as it was.
    QHL2::Message released = padMessage({{3, 3}, {4, 2}});
    grooveBox->handlePads(released);
    EXPECT_FALSE(handle.isPadPressed(3));
    EXPECT_TRUE(handle.isPadPressed(4)) << "kind 2 changes nothing";
}

TEST_F(BrakkaMK3Test, TheNewFocusClientGoesToTheFrontOfTheFocusOrder) {
    makeGrooveBox();
    const uint64_t live = focusNew(namedClient("Ableton Live"));
    // Stops the test when nothing was recorded, because back on an empty vector is undefined.
    ASSERT_FALSE(clients.movedToFront.empty());
    EXPECT_EQ(clients.movedToFront.back(), live);
}

TEST_F(BrakkaMK3Test, TheFanOutReachesEveryServerInOrder) {
    makeGrooveBox();
    int signalled = 0;
    // Declared after the counter that its callback refers to, so the connection ends before the
    // counter goes out of scope.
    GP::ScopedConnection connection(grooveBox->controllerHandle().connectTick([&] { ++signalled; }));
    plugAndStart();
    EXPECT_EQ(first->calls(), (std::vector<int>{RecordingDawServer::kClearClient, RecordingDawServer::kConnect}))
        << "the arrival resets the input state, then the start connects";
    ASSERT_TRUE(tick());
    EXPECT_EQ(first->ticks.load(), 1);
    EXPECT_EQ(second->ticks.load(), 1);
    EXPECT_EQ(signalled, 1);
    // No client of this test was given this id; the removal is passed on to the servers all the
    // same.
    grooveBox->onClientRemoved(0x77);
    EXPECT_EQ(second->calls().back(), RecordingDawServer::kRemoveClient);
    grooveBox->onDeviceRemoved();
    // A false result means there was no tick left to run, so no server can be called by the timer
    // after the removal.
    EXPECT_FALSE(tick()) << "the removal dropped the tick";
    EXPECT_EQ(first->calls().back(), RecordingDawServer::kDisconnect);
    EXPECT_EQ(grooveBox->controllerHandle().controllerType(), 4);
    EXPECT_NE(grooveBox->controllerHandle().pageManager(), nullptr);
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::mk3
