// The S-MK1 controller: its LED layer store, what construction leaves in it, the application clients' LED messages
// and the mode's layer 1, the flush, the forwarding of its transport buttons and wheel to DAW servers whose client
// lacks the focus, the hold flags, the handle's LED levels and type, and the tick.

#include "AgentControllerFixture.h"

#include "OV/dawcontrol/hw/EventForwarding.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ClientProperties.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing::smk1 {
namespace {

using plenara_dirix::mk1::LedLayerStore;
using Entry = LedLayerStore::Entry;
using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint32_t kMidi = QHL2::FourCC::MIDI;
constexpr uint32_t kApp = QHL2::FourCC::App;
// Tests give the focus client this owner word when they want a branch of its own: the row's
// pass-through in layer 1, LED 7's covering, and the separate message for button 9. With another
// owner word those cases come out differently.
constexpr uint32_t kGrooveBoxSoftware = QHL2::makeFourCC('O', 'v', 'B', '2');

// --- the layer store ---

TEST(LedLayerStore, LayersGoToTheFrontOnceAndWritesToAMissingLayerAreIgnored) {
    // The steps share one store, so their order matters. Where a check is about the change flag,
    // takeChanged() has cleared it first; without that, a flag left by an earlier step would pass
    // for the effect of the next one.
    LedLayerStore store;
    EXPECT_FALSE(store.changed());
    EXPECT_FALSE(store.setValue(0, 3, 9)) << "no layer 0 yet";
    EXPECT_TRUE(store.entries(0).empty());
    EXPECT_FALSE(store.changed());

    const std::array<int, 3> twice = {4, 4, 5};
    store.addLayer(0);
    store.addLayer(1, twice);
    EXPECT_EQ(store.layers(), (std::vector<int>{1, 0})) << "the newest in front";
    // Entries are compared as a map from LED id to entry, so the ids 4, 4 and 5 give two entries.
    // Ids handed to addLayer() start as pass-through with value 0, whereas an LED first written by
    // setValue() starts as not passing.
    EXPECT_EQ(store.entries(1), (std::map<int, Entry>{{4, {true, 0}}, {5, {true, 0}}})) << "an id given twice once";
    EXPECT_TRUE(store.takeChanged());

    // The result is true because the byte goes from 0 to 50. The write leaves the pass-through
    // mark alone: the entry reads {true, 50} afterwards, so a value can sit in a layer without
    // being shown.
    ASSERT_TRUE(store.setValue(1, 4, 50));
    store.takeChanged();
    const std::array<int, 1> other = {9};
    store.addLayer(1, other);
    EXPECT_EQ(store.entry(1, 4), (Entry{true, 50})) << "an existing layer stays as it is";
    EXPECT_FALSE(store.entry(1, 9).has_value());
    EXPECT_TRUE(store.changed()) << "adding sets the flag even so";

    store.takeChanged();
    EXPECT_FALSE(store.setValue(1, 4, 50)) << "the same byte";
    EXPECT_FALSE(store.changed());
    // False here does not mean that nothing was stored. The write creates the entry for LED 7, but
    // its byte equals the default 0, so neither the result nor the flag reports a change. In a
    // missing layer, false does mean that nothing was stored.
    EXPECT_FALSE(store.setValue(0, 7, 0)) << "a new entry holds 0 already";
    EXPECT_EQ(store.entry(0, 7), (Entry{false, 0}));
    EXPECT_FALSE(store.changed());

    store.removeLayer(1);
    EXPECT_EQ(store.layers(), (std::vector<int>{0}));
    EXPECT_TRUE(store.takeChanged());
    store.removeLayer(1);
    EXPECT_FALSE(store.changed()) << "removing a missing layer changes nothing";
}

// The lookup has three outcomes at each layer: an entry marked as passing sends it on to the next
// layer, an unmarked entry supplies its value, and a missing entry ends it with 0. A lookup that
// runs out of layers also gives 0, so 0 alone does not tell which case applied.
TEST(LedLayerStore, AnLedShowsTheFirstLayerFrontToBackThatDoesNotPassItThrough) {
    LedLayerStore store;
    EXPECT_EQ(store.shownValue(3), 0) << "no layer at all";
    store.addLayer(0);
    store.setValue(0, 3, 128);
    store.setValue(0, 4, 228);
    const std::array<int, 1> passing = {3};
    store.addLayer(1, passing);
    // LED 5 gets an unmarked entry with 77 in layer 1. It stays hidden at first, because layer 2,
    // added next, goes in front and has no entry for LED 5.
    store.setValue(1, 5, 77);
    store.addLayer(2, passing);

    EXPECT_EQ(store.shownValue(3), 128) << "layers 2 and 1 pass LED 3 through to layer 0";
    EXPECT_EQ(store.shownValue(4), 0) << "layer 2 holds no entry for LED 4: it covers it with 0";
    const std::array<int, 2> fourAndFive = {4, 5};
    // Layer 2 had no entries for 4 and 5, so marking them also creates them. The lookup can now go
    // one layer further: LED 5 finds 77 in layer 1, while LED 4 stops there at a missing entry.
    store.setPassThrough(2, fourAndFive, true);
    EXPECT_EQ(store.shownValue(5), 77);
    EXPECT_EQ(store.shownValue(4), 0) << "layer 1 has no entry for LED 4";
    // For LED 4 this creates an entry in layer 1, and the lookup reaches 228 in layer 0. For LED 5
    // it marks the entry that holds 77, so that value is skipped and layer 0, without an entry,
    // gives 0.
    store.setPassThrough(1, fourAndFive, true);
    EXPECT_EQ(store.shownValue(4), 228);
    EXPECT_EQ(store.shownValue(5), 228 - 228) << "layer 0 has none for LED 5: 0";
    // Layer 0 still has its entry for LED 4, but marking the last layer leaves nobody to supply a
    // value. The result is the same 0 as for a store without layers.
    store.setPassThrough(0, std::array<int, 1>{4}, true);
    EXPECT_EQ(store.shownValue(4), 0) << "every layer passes it through";
    store.setPassThrough(7, fourAndFive, false);
    EXPECT_EQ(store.layers(), (std::vector<int>{2, 1, 0})) << "marking a missing layer adds none";
}

// --- the controller ---

class DirixS_MK1Test : public AgentControllerFixture {
protected:
    // The application client, in the focus; the mode is then 'APP '.
    uint64_t focusApplication(uint32_t owner = 0x41707031, uint32_t kind = 0) {
        // The default owner differs from the groove-box software's and the default kind word is 0,
        // so a call without arguments gives a plain application. Tests pass both words when the
        // result depends on who holds the focus.
        return focusNew(namedClient("Application", owner, kind));
    }
    QHL2::Message buttons(const Entries& entries) { return eventMessage(QHL2::Codes::ButtonEvents, entries); }
};

TEST_F(DirixS_MK1Test, ConstructionLeavesLayerZeroWithTheRowDimAndLedsTwelveAndFourteenLit) {
    makeKeyboard();
    LedLayerStore& store = keyboard->ledLayers();
    EXPECT_EQ(store.layers(), (std::vector<int>{0})) << "no layer 1 until the application mode";
    // These eight entries are the baseline for other tests: the row 3 to 8 at 128, and 12 and 14
    // at 228, none of them passing. A change here also moves the layer 0 size of 8 and the device
    // values of LEDs 3 and 12 that those tests expect.
    EXPECT_EQ(store.entries(0), (std::map<int, Entry>{{3, {false, 128}},
                                                      {4, {false, 128}},
                                                      {5, {false, 128}},
                                                      {6, {false, 128}},
                                                      {7, {false, 128}},
                                                      {8, {false, 128}},
                                                      {12, {false, 228}},
                                                      {14, {false, 228}}}));
    // The keyboard has not been plugged in or started, so no flush has run and the flag raised
    // while layer 0 was filled is still set.
    EXPECT_TRUE(store.changed());
    EXPECT_EQ(keyboard->controllerHandle().controllerType(), 0);
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
}

TEST_F(DirixS_MK1Test, ClientLedMessagesLandInLayerOneOnlyInTheApplicationMode) {
    makeKeyboard();
    plugAndStart();
    const uint64_t app = focusApplication();
    keyboard->applyDeviceMode(kApp);
    ASSERT_EQ(keyboard->ledLayers().layers(), (std::vector<int>{1, 0})) << "the mode added layer 1";

    // One request covers the conversions. LED 5 lies in the row 3 to 8, so its 0 becomes 128, and
    // the 7 for LED 7 becomes 228. LED 10 lies outside the row and keeps 7. Id 300 is past the
    // last LED, 288, and does not stop the message from counting as handled.
    QHL2::Message request = ledListRequest({{5, 0}, {7, 7}, {10, 7}, {300, 9}});
    EXPECT_TRUE(keyboard->handleClientMessage(app, request));
    EXPECT_EQ(keyboard->ledLayers().entry(1, 5), (Entry{false, 128})) << "the row's 0 is dim";
    // Only the value is compared, since the mode gives LED 7 a pass-through entry in layer 1 for
    // this client, and writing a value does not clear that mark.
    EXPECT_EQ(keyboard->ledLayers().entry(1, 7)->value, 228) << "the row's other values are lit";
    EXPECT_EQ(keyboard->ledLayers().entry(1, 10), (Entry{false, 7})) << "other LEDs take the value";
    EXPECT_EQ(keyboard->ledLayers().entries(0).size(), 8u) << "layer 0 is the DAW side's";

    keyboard->applyDeviceMode(kMidi);
    EXPECT_EQ(keyboard->ledLayers().layers(), (std::vector<int>{0})) << "'MIDI' removed layer 1";
    // This is a copy and not a reference. A reference into the store would change along with it,
    // and the comparison at the end would then hold whatever the message did.
    const std::map<int, Entry> before = keyboard->ledLayers().entries(0);
    // The same kind of request now has no layer to land in. It must neither create layer 1 again
    // nor fall back to layer 0, where it would overwrite the DAW's values for LEDs 5 and 7.
    QHL2::Message again = ledListRequest({{5, 0}, {7, 7}, {10, 7}});
    keyboard->handleClientMessage(app, again);
    EXPECT_EQ(keyboard->ledLayers().layers(), (std::vector<int>{0}));
    EXPECT_EQ(keyboard->ledLayers().entries(0), before) << "without layer 1 nothing changes";
}

// Any client's LED messages write layer 1, not only those of the focus and transport clients, and what changed
// reaches the device at once; 'lu' takes no more values than the 289 LEDs.
TEST_F(DirixS_MK1Test, EveryClientsLedMessagesLandInLayerOne) {
    makeKeyboard();
    plugAndStart();
    focusApplication();
    keyboard->applyDeviceMode(kApp);
    // The bystander is added to the client list without a focus change, so the application keeps
    // the focus while this other id sends the LED messages.
    const uint64_t bystander = clients.add(namedClient("Bystander"));

    QHL2::Message list = ledListRequest({{5, 1}, {10, 7}});
    EXPECT_TRUE(keyboard->handleClientMessage(bystander, list));
    EXPECT_EQ(keyboard->ledLayers().entry(1, 5), (Entry{false, 228}));
    EXPECT_EQ(keyboard->ledLayers().entry(1, 10), (Entry{false, 7}));
    EXPECT_EQ(deviceLed(10), 7) << "flushed with the message";

    // 300 is 11 more than the keyboard's 289 LEDs, numbered 0 to 288. The message really holds all
    // 300 bytes, so the test is about cutting at the last LED and not about a count larger than
    // the message.
    constexpr uint32_t kSent = 300;
    QHL2::Message all(QHL2::Codes::LEDUpdate, QHL2::LEDFrame::kBytesOffset + kSent);
    all.setWord(QHL2::LEDFrame::kCountOffset, kSent);
    for (uint32_t at = 0; at < kSent; ++at)
        all.setByte(QHL2::LEDFrame::kBytesOffset + at, 9);
    // The request size runs to the end of byte 299 and so agrees with the count of 300. A count
    // that goes beyond the size has its own test, where the message changes nothing.
    all.setRequestSize(QHL2::RecordFrame::requestSizeTo(QHL2::LEDFrame::kBytesOffset + kSent));
    EXPECT_TRUE(keyboard->handleClientMessage(bystander, all));
    // In this message a byte's position is the LED's number, so byte 288 sets LED 288. The row
    // conversion applies here too: the 9 for LED 4 is stored as 228, while LED 288 keeps 9.
    EXPECT_EQ(keyboard->ledLayers().entry(1, 288), (Entry{false, 9}));
    EXPECT_EQ(keyboard->ledLayers().entry(1, 4), (Entry{false, 228})) << "the row lit";
    EXPECT_FALSE(keyboard->ledLayers().entry(1, 289).has_value()) << "past the keyboard's LEDs";
    EXPECT_EQ(deviceLed(288), 9);
}

TEST_F(DirixS_MK1Test, ClientLedMessagesThatClaimMoreThanTheyHoldChangeNothing) {
    makeKeyboard();
    plugAndStart();
    const uint64_t app = focusApplication();
    keyboard->applyDeviceMode(kApp);
    // Layer 1 is not empty at this point, because the mode put its pass-through entries in. The
    // check therefore compares with a snapshot instead of expecting no entries.
    const std::map<int, Entry> before = keyboard->ledLayers().entries(1);
    // The helper builds a correct message for two entries. Overwriting just the count word with
    // 1000 leaves the size as it was, so the two disagree, and not even the two entries that are
    // present may be applied.
    QHL2::Message list = ledListRequest({{10, 0x44}, {11, 0x44}}); // the bytes of two entries
    list.setWord(QHL2::LEDFrame::kCountOffset, 1000);
    keyboard->handleClientMessage(app, list);
    QHL2::Message all(QHL2::Codes::LEDUpdate, QHL2::LEDFrame::kBytesOffset + 8);
    // The count 2^31 does not fit a signed 32-bit int and turns negative when narrowed to one. It
    // covers a count whose size must be judged before any narrowing or arithmetic, next to the
    // plainly too large 1000.
    all.setWord(QHL2::LEDFrame::kCountOffset, 0x80000000u);
    for (std::size_t at = 0; at < 8; ++at)
        all.setByte(QHL2::LEDFrame::kBytesOffset + at, 0x55);
    all.setRequestSize(QHL2::RecordFrame::requestSizeTo(QHL2::LEDFrame::kBytesOffset + 8));
    keyboard->handleClientMessage(app, all);
    EXPECT_EQ(keyboard->ledLayers().entries(1), before) << "neither list reached layer 1";
    ASSERT_TRUE(tick()) << "the keyboard runs on";
}

TEST_F(DirixS_MK1Test, TheModeChangeResetsLayerOnesPassThroughAndFlushesWithForce) {
    makeKeyboard();
    plugAndStart();
    keyboard->applyDeviceMode(kApp);
    LedLayerStore& store = keyboard->ledLayers();
    ASSERT_TRUE(store.hasLayer(1));
    // No client has the focus here, so these five are what the mode itself marks: LED 7 and the
    // transport LEDs 16, 18, 19 and 20 show the DAW's layer. Other row LEDs have no entry and are
    // therefore covered with 0.
    EXPECT_EQ(
        store.entries(1),
        (std::map<int, Entry>{{7, {true, 0}}, {16, {true, 0}}, {18, {true, 0}}, {19, {true, 0}}, {20, {true, 0}}}));
    EXPECT_FALSE(store.changed()) << "the flush took the change";
    // No tick runs between the mode change and this read, so the 0 comes from the flush inside
    // applyDeviceMode(). Layer 0 still holds 128 for LED 3.
    EXPECT_EQ(deviceLed(3), 0) << "layer 1 covers the row now";
    EXPECT_EQ(deviceLed(16), 0) << "LED 16 passes through to layer 0, which has none";

    keyboard->applyDeviceMode(kApp);
    EXPECT_EQ(store.layers(), (std::vector<int>{1, 0})) << "layer 1 is added once";

    // A claimed group is needed first, or the 0 expected below would prove nothing. The mask is
    // read after both mode changes, so the test shows that the claim is gone, not which of the two
    // changes dropped it.
    keyboard->setClaimedControlGroups(1u << 3);
    keyboard->applyDeviceMode(kMidi);
    EXPECT_FALSE(store.hasLayer(1));
    keyboard->applyDeviceMode(kApp);
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u) << "the reset releases every group";
    // Five is the count of the mode's own entries, 7, 16, 18, 19 and 20. Removing layer 1 discards
    // its contents, so values from before 'MIDI' do not come back with 'APP '.
    EXPECT_EQ(store.entries(1).size(), 5u) << "a new layer 1 holds only the pass-through entries";
}

TEST_F(DirixS_MK1Test, LedSevenKeepsCoveringForTheGrooveBoxSoftwareWithKindOne) {
    makeKeyboard();
    plugAndStart();
    focusApplication(kGrooveBoxSoftware, 1);
    LedLayerStore& store = keyboard->ledLayers();
    // Adding a layer that exists leaves it untouched. Going through 'MIDI' first removes any layer
    // 1, so the next call builds it afresh with this client in the focus.
    keyboard->applyDeviceMode(kMidi);
    keyboard->applyDeviceMode(kApp);
    // A missing entry is what makes LED 7 cover layer 0. The transport LED 16 keeps its mark, so
    // this exception for owner and kind word concerns LED 7 alone among the two.
    EXPECT_FALSE(store.entry(1, 7).has_value()) << "LED 7 of layer 1 does not pass through";
    EXPECT_TRUE(store.entry(1, 16)->passThrough);
}

TEST_F(DirixS_MK1Test, TheFocusClientsPropertiesDecideWhichRowLedsOfLayerOnePassThrough) {
    struct Case {
        std::string name;
        uint32_t owner;
        uint32_t kind;
        bool rowPasses;
        bool led7Passes;
    };
    // Taken together, the rows say that LEDs 3, 4, 5, 6 and 8 pass through when the owner is the
    // groove-box software or the kind word is 1. LED 7 passes through except when both are true.
    const std::vector<Case> cases = {{"another application, kind 0", 0x41707031, 0, false, true},
                                     {"another application, kind 1", 0x41707031, 1, true, true},
                                     {"the groove-box software, kind 0", kGrooveBoxSoftware, 0, true, true},
                                     {"the groove-box software, kind 1", kGrooveBoxSoftware, 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeKeyboard();
        plugAndStart();
        QHL2::SERVER::ClientProperties properties = namedClient("Application", c.owner, c.kind);
        const uint64_t app = focusNew(properties);
        keyboard->applyDeviceMode(kApp);
        // After this call the row LEDs have entries in layer 1 even where they do not pass
        // through. The checks below rely on that, since they dereference the optional that entry()
        // returns. The mode change alone leaves some of them out.
        keyboard->onClientPropertiesChanged(app, properties);
        for (const int led : {3, 4, 5, 6, 8})
            EXPECT_EQ(keyboard->ledLayers().entry(1, led)->passThrough, c.rowPasses) << "LED " << led;
        EXPECT_EQ(keyboard->ledLayers().entry(1, 7)->passThrough, c.led7Passes);

        const std::size_t before = keyboard->ledLayers().entries(1).size();
        // The id app + 100 does not belong to the focus client. Its properties are those of the
        // fourth case, yet they must not touch a layer that was set up for the application in the
        // focus.
        keyboard->onClientPropertiesChanged(app + 100, namedClient("Other", kGrooveBoxSoftware, 1));
        EXPECT_EQ(keyboard->ledLayers().entries(1).size(), before) << "another client's change leaves the layer";
        // Every case builds its own keyboard, and this tears it down before the next one. Marks
        // left in layer 1 by one case would otherwise decide the result of the following case.
        unplugAndDestroy();
    }
}

TEST_F(DirixS_MK1Test, TheFlushShowsEachLedFromTheFirstLayerThatDoesNotPassItThrough) {
    makeKeyboard();
    plugAndStart();
    // The device bytes change with a flush, so a tick has to run before reading them. What it
    // shows is the content of layer 0 from construction.
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(3), 128) << "no layer 1: layer 0 only";
    EXPECT_EQ(deviceLed(12), 228);
    EXPECT_EQ(deviceLed(2), 0);

    QHL2::SERVER::ClientProperties properties = namedClient("Application", 0x41707031, 1);
    const uint64_t app = focusNew(properties);
    keyboard->applyDeviceMode(kApp);
    keyboard->onClientPropertiesChanged(app, properties); // the row passes layer 0 through
    // Each entry takes another path. LED 4 is stored as 228 and LED 20 as 99, but both entries
    // pass through, so neither value shows. LED 30 had no entry, gets an unmarked one and shows
    // its 55.
    QHL2::Message request = ledListRequest({{4, 1}, {20, 99}, {30, 55}});
    keyboard->handleClientMessage(app, request);
    // Level 2 is written to layer 0 as 228. It reaches the device because the mode marked LED 16
    // of layer 1 as passing.
    keyboard->setDawButtonLedLevel(16, 2);
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(4), 128) << "layer 1 passes the row through: layer 0's value";
    EXPECT_EQ(deviceLed(30), 55) << "layer 1's own value";
    EXPECT_EQ(deviceLed(12), 0) << "layer 1 has no entry for LED 12 and covers it";
    EXPECT_EQ(deviceLed(20), 0) << "LED 20 passes through to layer 0, which has none";
    EXPECT_EQ(deviceLed(16), 228) << "LED 16 passes through to the DAW's level 2";
}

TEST(S_MK1Forwarding, TheTransportButtonsGoToTheServerUnlessTheirGroupIsClaimed) {
    standins::HandledStandIn<standins::StandInS_MK1> standIn;
    struct Case {
        std::string name;
        uint32_t claimed;
        Entries incoming;
        Entries forwarded;
        Entries left;
    };
    const Entries all = {{8, 1}, {11, 1}, {16, 1}, {9, 0}, {30, 1}, {12, 1}, {15, 0}, {23, 1}};
    // The claimed mask uses bit n for group n. Comparing the rows, group 1 holds back 8, 9 and 23,
    // and group 3 holds back 11, 12 and 15. Button 16 is forwarded and also left in all three rows
    // with the long list, so it is copied and not moved. Button 30 is not forwarded at all.
    const std::vector<Case> cases = {
        {"no group claimed", 0, all, {{8, 1}, {11, 1}, {16, 1}, {9, 0}, {12, 1}, {15, 0}, {23, 1}}, {{16, 1}, {30, 1}}},
        {"group 1 claimed",
         1u << 1,
         all,
         {{11, 1}, {16, 1}, {12, 1}, {15, 0}},
         {{8, 1}, {16, 1}, {9, 0}, {30, 1}, {23, 1}}},
        {"group 3 claimed",
         1u << 3,
         all,
         {{8, 1}, {16, 1}, {9, 0}, {23, 1}},
         {{11, 1}, {16, 1}, {30, 1}, {12, 1}, {15, 0}}},
        {"group 2 claimed changes no button", 1u << 2, {{10, 1}, {13, 1}}, {{10, 1}, {13, 1}}, {}},
        {"no entry", 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case starts with an empty list of handed messages, which is why
        // the count of exactly one call can be checked in every round.
        RecordingDawServer server(standIn.handle);
        QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, c.incoming);
        {
            // The inner block ends the life of entries before the message is read again. What is
            // left is then compared in the state the message has once that object is gone.
            ConsumedEntries entries(message);
            forwardS_MK1ButtonEvents(c.claimed, entries, server);
        }
        ASSERT_EQ(server.handed().size(), 1u) << "one call, also with nothing to forward";
        const HandedMessage handed = server.handed()[0];
        EXPECT_EQ(handed.code, QHL2::Codes::ButtonEvents);
        EXPECT_EQ(handed.entries, c.forwarded);
        // The header takes 16 bytes and each entry two 32-bit words. Seven forwarded entries give
        // 16 + 56 = 72 bytes, and a message with nothing to forward still has its 16.
        EXPECT_EQ(handed.requestSize, 16 + 8 * c.forwarded.size());
        EXPECT_EQ(describe(message).entries, c.left);
    }
}

TEST(S_MK1Forwarding, TheWheelGoesAsCopiesOfItsFirstSixteenEntriesAndTheMessageStays) {
    standins::HandledStandIn<standins::StandInS_MK1> standIn;
    // The twenty entries share wheel id 0 and carry the values 0 to 19, so the copy shows both the
    // order and the cut: values 0 to 15 go out. The entry for id 1 comes 21st and lies past the
    // cut.
    Entries twenty;
    for (uint32_t i = 0; i < 20; ++i)
        twenty.emplace_back(0, i);
    twenty.emplace_back(1, 5);
    RecordingDawServer server(standIn.handle);
    QHL2::Message message = eventMessage(QHL2::Codes::WheelEvents, twenty);
    forwardS_MK1WheelEvents(0, message, server);
    // Bit 2 stands for the group that holds the wheel. The server still gets its call, with an
    // empty message, just as the button forwarding does when it has nothing to pass on.
    forwardS_MK1WheelEvents(1u << 2, message, server);
    ASSERT_EQ(server.handed().size(), 2u);
    EXPECT_EQ(server.handed()[0].code, QHL2::Codes::WheelEvents);
    EXPECT_EQ(server.handed()[0].entries, Entries(twenty.begin(), twenty.begin() + 16));
    EXPECT_TRUE(server.handed()[1].entries.empty()) << "group 2 claimed: none";
    EXPECT_EQ(describe(message).entries, twenty) << "the incoming message is not changed";
}

TEST_F(DirixS_MK1Test, ButtonsGoToTheFirstServerWithAnUnfocusedClientAndALaterServerSeesWhatIsLeft) {
    makeKeyboard();
    plugAndStart();
    const uint64_t app = focusApplication();
    // Both servers get clients other than the application, which keeps the focus. That is the
    // condition under which a server takes part in the forwarding.
    first->giveClient(clients.add(namedClient("Steinberg Cubase")));
    second->giveClient(clients.add(namedClient("Another DAW")));
    clients.sent.clear();

    // The servers work on the same message one after the other. The first takes 8 and 9 out, so
    // the second finds only 30, which is no transport button, and is handed an empty message. What
    // remains then goes to the focus client.
    QHL2::Message message = buttons({{8, 1}, {9, 1}, {30, 1}});
    keyboard->handleButtons(message);
    ASSERT_EQ(first->handed().size(), 1u);
    EXPECT_EQ(first->handed()[0].entries, (Entries{{8, 1}, {9, 1}}));
    ASSERT_EQ(second->handed().size(), 1u);
    EXPECT_TRUE(second->handed()[0].entries.empty()) << "an empty 'sN'";
    EXPECT_EQ(describe(message).entries, (Entries{{30, 1}})) << "30 stays for the focus client";
    const auto sent = clients.sentOf(QHL2::Codes::ButtonEvents);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].onlyId, app);

    // A server whose client holds the focus is skipped; so is one without a client.
    first->giveClient(app);
    second->giveClient(0);
    QHL2::Message wheel = eventMessage(QHL2::Codes::WheelEvents, {{0, 3}});
    keyboard->handleEncoders(wheel);
    // Both counts are still 1 from the buttons above, so the wheel message was handed to neither
    // server.
    EXPECT_EQ(first->handed().size(), 1u);
    EXPECT_EQ(second->handed().size(), 1u);
}

TEST_F(DirixS_MK1Test, TheGrooveBoxSoftwareGetsButtonNineInAMessageOfItsOwn) {
    makeKeyboard();
    plugAndStart();
    const uint64_t software = focusApplication(kGrooveBoxSoftware, 1);
    clients.sent.clear();
    // Both the press and the release of button 9 leave the incoming message, although button 40
    // stands between them. Just {40, 1} remains for the second message.
    QHL2::Message message = buttons({{9, 1}, {40, 1}, {9, 0}});
    keyboard->handleButtons(message);
    const auto sent = clients.sentOf(QHL2::Codes::ButtonEvents);
    ASSERT_EQ(sent.size(), 2u) << "button 9's own message, then what is left";
    EXPECT_EQ(sent[0].onlyId, software);
    EXPECT_EQ(sent[0].firstWord, 0x1234u) << "the incoming header words";
    EXPECT_EQ(describe(message).entries, (Entries{{40, 1}}));
}

TEST_F(DirixS_MK1Test, HoldFlagsComeFromTheFocusClientAndKeepTheFocusWhereItIs) {
    makeKeyboard();
    const uint64_t app = focusApplication();
    const uint64_t other = clients.add(namedClient("Other"));
    QHL2::Message fromOther = wordRequest(QHL2::makeCode('D', 's', 'b'), QHL2::FourCC::True);
    // True means that the message was dealt with, not that it had an effect. A sender without the
    // focus gets the same result, and the flag stays clear.
    EXPECT_TRUE(keyboard->handleClientMessage(other, fromOther));
    EXPECT_FALSE(keyboard->holdFlagB()) << "only the focus client sets it";
    QHL2::Message holdB = wordRequest(QHL2::makeCode('D', 's', 'b'), QHL2::FourCC::True);
    EXPECT_TRUE(keyboard->handleClientMessage(app, holdB));
    EXPECT_TRUE(keyboard->controllerHandle().isHoldFlagBSet());

    // changeFocus() gives no sign that it was ignored, so the test has to ask the focus control
    // who holds the focus.
    keyboard->changeFocus(other, false);
    EXPECT_EQ(keyboard->focusControl().focusClient(), app) << "ignored while a hold flag is set";

    // Flag B is released before M is set. From here on M alone holds the focus, and the change
    // that succeeds after resetInputState() shows that the reset freed it.
    QHL2::Message releaseB = wordRequest(QHL2::makeCode('D', 's', 'b'), 0);
    keyboard->handleClientMessage(app, releaseB);
    QHL2::Message holdM = wordRequest(QHL2::makeCode('D', 's', 'm'), QHL2::FourCC::True);
    keyboard->handleClientMessage(app, holdM);
    EXPECT_TRUE(keyboard->controllerHandle().isHoldFlagMSet());
    keyboard->resetInputState();
    EXPECT_FALSE(keyboard->holdFlagM()) << "the reset clears both";
    keyboard->changeFocus(other, false);
    EXPECT_EQ(keyboard->focusControl().focusClient(), other);
}

TEST_F(DirixS_MK1Test, TheFocusClientLeavingClearsItsStateAndEveryServerDropsTheClient) {
    makeKeyboard();
    const uint64_t app = focusApplication();
    // The claim and the hold flag are set first so that there is something to clear. Neither
    // server is given this client here, yet both are told to drop it, so the controller does not
    // pick out the server concerned.
    keyboard->setClaimedControlGroups(1u << 1);
    QHL2::Message hold = wordRequest(QHL2::makeCode('D', 's', 'm'), QHL2::FourCC::True);
    keyboard->handleClientMessage(app, hold);
    keyboard->onClientRemoved(app);
    EXPECT_FALSE(keyboard->holdFlagM());
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
    EXPECT_EQ(first->calls().back(), RecordingDawServer::kRemoveClient);
    EXPECT_EQ(second->calls().back(), RecordingDawServer::kRemoveClient);
}

TEST_F(DirixS_MK1Test, TheHandleWritesTheDawLayerInTheKeyboardsLevels) {
    makeKeyboard();
    IControllerHandle& handle = keyboard->controllerHandle();
    // LED 20 has one colour, and its level picks the byte: 0 gives 128, 1 gives 158, 2 gives 228
    // and 3 gives 255. Level 0 is therefore dim and not dark; setButtonLedOff() is what writes 0.
    // The colour argument 9 does not affect the byte.
    const std::array<uint8_t, 4> levels = {128, 158, 228, 255};
    for (uint8_t level = 0; level < 4; ++level) {
        handle.setButtonLedColor(20, level, 9);
        EXPECT_EQ(keyboard->ledLayers().entry(0, 20)->value, levels[level]) << "level " << int(level);
    }
    handle.setButtonLedBrightness(20, 4);
    EXPECT_EQ(keyboard->ledLayers().entry(0, 20)->value, 255) << "a level above 3 changes nothing";
    handle.setButtonLedOff(20);
    EXPECT_EQ(keyboard->ledLayers().entry(0, 20)->value, 0);
    handle.setButtonLedOff(400);
    EXPECT_FALSE(keyboard->ledLayers().entry(0, 400).has_value()) << "past the 289 LEDs";
    handle.setButtonLedColor(0, 2, 0);
    EXPECT_EQ(keyboard->ledLayers().entry(0, 0)->value, 228) << "the shift LED, which no button table lists";
    handle.setButtonLedColor(6, 2, 0);
    EXPECT_EQ(keyboard->ledLayers().entry(0, 6)->value, 228) << "the play LED of the transport row";
}

TEST_F(DirixS_MK1Test, TheHandleSetsATwoColourButtonLedThroughTheButtonLedInterface) {
    makeKeyboard();
    IControllerHandle& handle = keyboard->controllerHandle();
    // Either LED may lack an entry in layer 0 until something is written to it. value_or() makes
    // such an LED count as 0, where dereferencing an empty optional would be undefined behaviour.
    const auto dawValue = [&](int led) { return keyboard->ledLayers().entry(0, led).value_or(Entry{}).value; };
    // Button 21 has two LEDs, 21 and 22, and lighting one puts the other out. Level 2 gives 228 on
    // LED 22, and level 1 gives 255 on LED 21, unlike the 158 of level 1 on a one-colour LED.
    handle.setButtonLedColor(21, 2, 9);
    EXPECT_EQ(dawValue(21), 0) << "level 2 is the second colour";
    EXPECT_EQ(dawValue(22), 228);
    handle.setButtonLedBrightness(21, 1);
    EXPECT_EQ(dawValue(21), 255);
    EXPECT_EQ(dawValue(22), 0);
    handle.setButtonLedBrightness(21, 4);
    EXPECT_EQ(dawValue(21), 255) << "a level above 3 changes nothing";
    handle.setButtonLedOff(21);
    EXPECT_EQ(dawValue(21), 0);
    EXPECT_EQ(dawValue(22), 0);

    // The checks above read the layer store and need no device. These last ones read the device's
    // own bytes, so the keyboard must be running and a tick must flush. Button 23 has the pair 23
    // and 24.
    plugAndStart();
    setButtonLedState(handle, 23, true, true, 0);
    ASSERT_TRUE(tick());
    EXPECT_EQ(deviceLed(24), 228) << "the DAW layer's two-colour LED reaches the device";
    EXPECT_EQ(deviceLed(23), 0);
}

TEST_F(DirixS_MK1Test, AModeRequestIsAnsweredWithTheMackieControlFlag) {
    makeKeyboard();
    const uint64_t app = focusApplication();
    clients.sent.clear();
    // The fixture keeps two records of what is sent, one with recipient and first word and one
    // with whole messages. Both are cleared, because the search below takes the first message with
    // the matching code.
    clients.sentMessages.clear();
    EXPECT_TRUE(keyboard->setClientMode(app, 1));
    const auto notices = clients.sentOf(QHL2::Codes::ValueChangedU);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].firstWord, QHL2::makeFourCC('M', 'C', 'U', 'e'));
    EXPECT_EQ(notices[0].onlyId, app);
    const auto message = std::find_if(clients.sentMessages.begin(), clients.sentMessages.end(),
                                      [](const QHL2::Message& m) { return m.code() == QHL2::Codes::ValueChangedU; });
    ASSERT_NE(message, clients.sentMessages.end());
    EXPECT_EQ(message->word(QHL2::WordFrame::kValueOffset), 1u) << "the transport buttons send Mackie's notes";
}

TEST_F(DirixS_MK1Test, TheTickRunsTheServersTheSignalAndTheFlushWhileTheDeviceIsThere) {
    makeKeyboard();
    int signalled = 0;
    // The connection is declared after signalled, so it is destroyed first and disconnects while
    // the counter captured by reference still exists.
    GP::ScopedConnection connection(keyboard->controllerHandle().connectTick([&] { ++signalled; }));
    EXPECT_FALSE(tick()) << "no tick before the start";
    plugAndStart();
    EXPECT_EQ(first->calls(), (std::vector<int>{RecordingDawServer::kClearClient, RecordingDawServer::kConnect}))
        << "the arrival resets the input state, then the start connects";
    ASSERT_TRUE(tick());
    EXPECT_EQ(first->ticks.load(), 1);
    EXPECT_EQ(second->ticks.load(), 1);
    EXPECT_EQ(signalled, 1);
    EXPECT_FALSE(keyboard->ledLayers().changed()) << "the tick flushed";

    keyboard->setDawButtonLedLevel(22, 3);
    // Starting and the first tick may already have sent reports, so the test counts from here. One
    // changed LED adds one report, and the second tick adds none because the flush has taken the
    // change flag.
    const std::size_t reports = outputs(*unit, 0x80).size();
    ASSERT_TRUE(tick());
    EXPECT_EQ(outputs(*unit, 0x80).size(), reports + 1) << "the changed LED went out";
    ASSERT_TRUE(tick());
    EXPECT_EQ(outputs(*unit, 0x80).size(), reports + 1) << "nothing changed, nothing sent";

    keyboard->onDeviceRemoved();
    EXPECT_FALSE(tick()) << "the removal dropped the tick";
    EXPECT_EQ(first->calls().back(), RecordingDawServer::kDisconnect);
}

TEST_F(DirixS_MK1Test, TheResetLetsEveryServerForgetItsClient) {
    makeKeyboard();
    // 0x0E has bits 1, 2 and 3 set, so the groups 1 to 3 are all claimed before the reset.
    keyboard->setClaimedControlGroups(0x0E);
    keyboard->resetInputState();
    EXPECT_EQ(first->calls().back(), RecordingDawServer::kClearClient);
    EXPECT_EQ(second->calls().back(), RecordingDawServer::kClearClient);
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
    // The braces make an empty std::function, and calling one throws std::bad_function_call. The
    // exception reaches the caller instead of being swallowed in the loop.
    EXPECT_THROW(keyboard->forEachDawServer({}), std::bad_function_call);
}

TEST_F(DirixS_MK1Test, ClaimingTheTransportGroupShowsTheApplicationsTransportLedsAndOnlyGroupsOneToThreeCount) {
    makeKeyboard();
    plugAndStart();
    const uint64_t app = focusApplication();
    keyboard->applyDeviceMode(kApp);
    LedLayerStore& store = keyboard->ledLayers();
    // Each transport LED gets a different value in the two layers, so the shown byte tells which
    // layer supplies it: 158 is the DAW's and 255 the application's.
    for (const int led : {16, 18, 19, 20}) {
        store.setValue(0, led, 158);
        store.setValue(1, led, 255);
    }
    const auto shown = [&] {
        std::vector<int> values;
        for (const int led : {16, 18, 19, 20})
            values.push_back(store.shownValue(led));
        return values;
    };
    EXPECT_EQ(shown(), std::vector<int>(4, 158)) << "the transport shows the DAW at first";
    // 'DA' carries a group number and not a mask, so 3 becomes bit 3. The claim makes layer 1
    // cover its transport LEDs and 255 shows; 'DR' with the same number lets them pass through
    // again and 158 returns.
    QHL2::Message claim = wordRequest(QHL2::makeCode('D', 'A'), 3);
    EXPECT_TRUE(keyboard->handleClientMessage(app, claim));
    EXPECT_EQ(shown(), std::vector<int>(4, 255));
    EXPECT_EQ(keyboard->claimedControlGroups(), 1u << 3);
    QHL2::Message ignored = wordRequest(QHL2::makeCode('D', 'A'), 4);
    EXPECT_TRUE(keyboard->handleClientMessage(app, ignored));
    EXPECT_EQ(keyboard->claimedControlGroups(), 1u << 3) << "'DA' 4 is ignored";
    QHL2::Message release = wordRequest(QHL2::makeCode('D', 'R'), 3);
    EXPECT_TRUE(keyboard->handleClientMessage(app, release));
    EXPECT_EQ(shown(), std::vector<int>(4, 158));
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
    QHL2::Message fromOther = wordRequest(QHL2::makeCode('D', 'A'), 1);
    EXPECT_TRUE(keyboard->handleClientMessage(0x9999, fromOther));
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u) << "another client's claim is ignored";
}

TEST_F(DirixS_MK1Test, TransportNotesOnPortTwoLightTheRowOfTheDawLayer) {
    makeKeyboard();
    plugAndStart();
    const auto receive = [&](std::vector<uint8_t> midi) {
        keyboard->onMIDIInput(QHL2::SERVER::MIDIDevice::kSecondPort, 0, midi.data(), uint32_t(midi.size()), 0);
    };
    // Note 94 belongs to LED 6. Velocity 100 lights it with 228 and velocity 20 dims it to 128;
    // with the 64 used further down, the step to lit lies above 20 and no higher than 64.
    receive({0x90, 94, 100});
    EXPECT_EQ(keyboard->ledLayers().entry(0, 6)->value, 228);
    receive({0x90, 94, 20});
    EXPECT_EQ(keyboard->ledLayers().entry(0, 6)->value, 128);
    // One status byte serves two notes: 86 with velocity 64 for LED 3, then 93 with velocity 127
    // for LED 8. A reader that expected a status byte before each note would miss the second.
    receive({0x90, 86, 64, 93, 127}); // running status
    EXPECT_EQ(keyboard->ledLayers().entry(0, 3)->value, 228);
    EXPECT_EQ(keyboard->ledLayers().entry(0, 8)->value, 228);
    // The data bytes are those that lit LED 6 above, so only the status byte differs. The LED
    // stands at 128 from velocity 20, and a message wrongly taken as a note would turn it to 228.
    receive({0xB0, 94, 100});
    EXPECT_EQ(keyboard->ledLayers().entry(0, 6)->value, 128) << "a control change changes nothing";
    // The temporary vector lives until the end of the full expression, so the pointer from data()
    // stays valid for the whole call.
    keyboard->onMIDIInput(1, 0, std::vector<uint8_t>{0x90, 94, 100}.data(), 3, 0);
    EXPECT_EQ(keyboard->ledLayers().entry(0, 6)->value, 128) << "only port 2 carries the feedback";
    first->takesMidi = true;
    receive({0x90, 94, 100});
    EXPECT_EQ(keyboard->ledLayers().entry(0, 6)->value, 128) << "MIDI a DAW server took is not feedback";
}

TEST_F(DirixS_MK1Test, TheKeyboardSoftwareKeepsItsOwnButtonsInAMessageOfTheirOwn) {
    makeKeyboard();
    plugAndStart();
    const uint64_t software = focusApplication(QHL2::makeFourCC('O', 'v', 'P', 'D'), 0);
    clients.sent.clear();
    // Buttons 8 and 11 are also transport buttons that a DAW server could take. No server is given
    // a client in this test, and both go to the software ahead of the rest, which leaves just 40
    // in the incoming message.
    QHL2::Message message = buttons({{8, 1}, {11, 1}, {40, 1}});
    keyboard->handleButtons(message);
    const auto sent = clients.sentOf(QHL2::Codes::ButtonEvents);
    ASSERT_EQ(sent.size(), 2u) << "the software's own buttons (8 with kind word 0, 11 without shift), then the rest";
    EXPECT_EQ(sent[0].onlyId, software);
    EXPECT_EQ(describe(message).entries, (Entries{{40, 1}}));
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::smk1
