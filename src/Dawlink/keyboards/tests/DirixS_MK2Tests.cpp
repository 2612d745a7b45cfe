// The V-OZ2 controller over a simulated unit: what construction leaves (pages, page LEDs, velocity curve), the
// key zones of each mode, the mode switch without an application client, the DAW port of the device id, the
// routing of event messages and DAW MIDI between the DAW servers and the focus client, and the tick.

#include "KeyboardControllerFixture.h"

#include "OV/dawcontrol/Identifiers.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing {
namespace {

namespace cmm = plenara_dirix::mk2::cmm;
using plenara_dirix::mk2::DeviceKeyZones;
using plenara_dirix::mk2::keyZonesForMode;
using Entries = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint32_t kMidi = QHL2::FourCC::MIDI;
constexpr uint32_t kApp = QHL2::FourCC::App;
constexpr uint32_t kInst = QHL2::makeFourCC('I', 'n', 's', 't');

// Everything but the curve keeps its default, so these settings hold no templates. The key zone
// cases below rely on that.
cmm::Settings settingsWithCurve(uint64_t curve) {
    cmm::Settings settings;
    settings.velocityCurve = curve;
    return settings;
}

// Gives each zone its own upper key, so a zone taken from the wrong index shows in a comparison.
// The channel wraps at 16: zone 16 is on channel 0 again.
cmm::Template templateWithZones(std::size_t count) {
    cmm::Template made;
    for (std::size_t zone = 0; zone < count; ++zone) {
        cmm::KeyZone keyZone;
        keyZone.upperKey = uint8_t(40 + zone);
        keyZone.channel = uint8_t(zone % 16);
        keyZone.colour = 3;
        made.keyZones.push_back(keyZone);
    }
    return made;
}

// Copies the fixed-size zone into a vector, so that it can be compared with the byte lists written
// out in the cases.
std::vector<uint8_t> bytesOf(const cmm::DeviceKeyZone& zone) {
    return {zone.begin(), zone.end()};
}

// Only the owner and the type differ between the clients of these tests, since the rules tried
// here look at who owns a client and of what type it is. The id used for the focus is the one that
// adding the client returns.
QHL2::SERVER::ClientProperties clientOf(uint32_t owner, uint32_t type) {
    QHL2::SERVER::ClientProperties properties;
    properties.owner = owner;
    properties.type = type;
    properties.serial = 9;
    properties.name = "client";
    return properties;
}

class DirixS_MK2Test : public KeyboardControllerFixture {};

// The unit is not plugged in here, so all that is checked comes from the constructor alone.
TEST_F(DirixS_MK2Test, ConstructionAddsTheServerAndSetUpPagesWithTheirLedsLit) {
    makeKeyboard();
    auto& pages = keyboard->hardwarePageManager();
    EXPECT_TRUE(pages.hasPage(kPageServer));
    EXPECT_TRUE(pages.hasPage(kPageSetup));
    EXPECT_FALSE(pages.hasPage(kPageMidiControl));
    EXPECT_EQ(keyboard->layerValue(36, 0), 124);
    EXPECT_EQ(keyboard->layerValue(40, 0), 124);
    EXPECT_EQ(keyboard->layerValue(36, 1), 0) << "layer 1 is the application clients'";
    EXPECT_EQ(keyboard->dawPortNumber(), 0);
    // The port exists before any unit arrives. Its name counts from one while the port number
    // counts from zero: number 0 is "DAW - 1".
    ASSERT_EQ(madePorts.size(), 1u);
    EXPECT_EQ(madePorts[0]->name(), "Plenara Dirix DAW - 1");
    EXPECT_EQ(keyboard->deviceTemplate().pageCount, 4);
    EXPECT_EQ(cmm::nameText(keyboard->deviceTemplate().name), "Default template");
}

TEST_F(DirixS_MK2Test, TheStoredVelocityCurveLimitedToSevenGoesIntoEveryKeyZone) {
    struct Case {
        boost::optional<cmm::Settings> stored;
        int32_t curve;
    };
    // Without stored settings the curve is 3, and values above 7 become 7. The last case has only
    // bit 40 set: cut to 32 bits before the limit it would turn into 0, so it shows that the limit
    // is applied to the full width.
    const std::vector<Case> cases = {{boost::none, 3},
                                     {settingsWithCurve(5), 5},
                                     {settingsWithCurve(12), 7},
                                     {settingsWithCurve(uint64_t(1) << 40), 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("curve " + std::to_string(c.curve));
        makeKeyboard({c.stored, {}});
        EXPECT_EQ(keyboard->velocityCurve(), c.curve);
        // The curve fills the low nibble of byte 3. With curve 5 the first zone's byte is 0x35, as
        // its high nibble is 3.
        for (const cmm::DeviceKeyZone& zone : keyboard->deviceTemplate().keyZones)
            EXPECT_EQ(zone[3] & 0x0F, c.curve);
        EXPECT_EQ(keyboard->deviceTemplate().keyZones[0][3] & 0xF0, 0x30) << "the high nibble stays";
        EXPECT_TRUE(saved.empty()) << "loading writes nothing";
        // Destroys this round's controller, so that the next one is constructed afresh from its
        // own settings.
        keyboard.reset();
    }
}

// Calls the function directly, with no controller or unit: the zones depend only on the mode, the
// settings and the curve passed in.
TEST(KeyZonesForMode, EachModeGivesItsZones) {
    cmm::Settings threeTemplates;
    // One template with fewer zones than the device's sixteen, one with more, and one with none.
    threeTemplates.templates = {templateWithZones(2), templateWithZones(20), templateWithZones(0)};
    // The default zone with two curves. Only byte 3 differs, 0x33 against 0x37, by its low nibble.
    const std::vector<uint8_t> defaultCurve3 = {0x7F, 0, 0, 0x33, 0x2C, 0x2E, 0, 0};
    const std::vector<uint8_t> defaultCurve7 = {0x7F, 0, 0, 0x37, 0x2C, 0x2E, 0, 0};

    cmm::Settings active = threeTemplates;
    // The template at index 1 has 20 zones, and the device takes the first sixteen of them.
    active.activeTemplateIndex = 1;
    DeviceKeyZones zones = keyZonesForMode(kMidi, active, 5);
    for (std::size_t zone = 0; zone < 16; ++zone)
        EXPECT_EQ(zones[zone], cmm::toDeviceKeyZone(active.templates[1].keyZones[zone], 5)) << "zone " << zone;

    // This template has two zones, so zone 1 is the last one converted and zone 2 the first left
    // at zero.
    active.activeTemplateIndex = 0;
    zones = keyZonesForMode(kMidi, active, 7);
    EXPECT_EQ(zones[1], cmm::toDeviceKeyZone(active.templates[0].keyZones[1], 7));
    EXPECT_EQ(zones[2], cmm::DeviceKeyZone{}) << "past the template's zones: zero";

    struct Case {
        std::string name;
        uint32_t mode;
        cmm::Settings settings;
        int32_t curve;
        std::vector<uint8_t> word0;
    };
    cmm::Settings outOfRange = threeTemplates;
    // Three templates have the indices 0 to 2, so 3 is the first one past the end.
    outOfRange.activeTemplateIndex = 3;
    // In the mode 'MIDI' with no template to use, the default zone keeps curve 3, whether 5, 6 or
    // 7 is passed. The other two modes put the passed curve into it, 7 giving 0x37 and 2 giving
    // 0x32, and leave the templates aside although there are three.
    const std::vector<Case> cases = {
        {"'MIDI' without templates, curve 5", kMidi, settingsWithCurve(5), 5, defaultCurve3},
        {"'MIDI' without templates, the override's 7", kMidi, cmm::Settings{}, 7, defaultCurve3},
        {"'MIDI' with the index past the templates", kMidi, outOfRange, 6, defaultCurve3},
        {"'Inst' with the override", kInst, threeTemplates, 7, defaultCurve7},
        {"'APP ' takes the curve", kApp, threeTemplates, 2, {0x7F, 0, 0, 0x32, 0x2C, 0x2E, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zones = keyZonesForMode(c.mode, c.settings, c.curve);
        EXPECT_EQ(bytesOf(zones[0]), c.word0);
        // The default is a single zone; the fifteen after it stay zero.
        for (std::size_t zone = 1; zone < 16; ++zone)
            EXPECT_EQ(zones[zone], cmm::DeviceKeyZone{}) << "zone " << zone;
    }
}

TEST_F(DirixS_MK2Test, ReapplyingAModeSendsTheKeyZoneReportAndForcesTheNextFlush) {
    cmm::Settings stored = settingsWithCurve(5);
    makeKeyboard({stored, {}});
    plugAndStart();
    const std::size_t before = reports(0xA4, 129).size();
    ASSERT_GE(before, 1u) << "the start sent the zones";

    // The override puts 7 in place of the stored curve 5. 'Inst' shows this in the report, because
    // that mode takes the curve it is given.
    keyboard->setVelocityOverride(true);
    keyboard->reapplyMode(kInst);
    std::vector<std::vector<uint8_t>> zones = reports(0xA4, 129);
    ASSERT_EQ(zones.size(), before + 1);
    ASSERT_EQ(zones.back().size(), 129u);
    // Skips the report id and takes the eight bytes of the first zone.
    EXPECT_EQ(std::vector<uint8_t>(zones.back().begin() + 1, zones.back().begin() + 9),
              (std::vector<uint8_t>{0x7F, 0, 0, 0x37, 0x2C, 0x2E, 0, 0}));
    EXPECT_EQ(keyboard->deviceTemplate().keyZones[0][3], 0x37) << "the template keeps what was sent";

    // In the mode 'APP ' the page manager stops, so no render flushes the LEDs meanwhile.
    keyboard->reapplyMode(kApp);
    EXPECT_EQ(reports(0xA4, 129).size(), before + 2);
    EXPECT_TRUE(keyboard->forcedFlushPending());
    // Counted after the mode change, so that only what the two ticks send is measured. The first
    // tick uses up the forced flush, and the second finds nothing changed.
    const std::size_t ledReports = outputs(*unit, 0x80).size();
    ASSERT_TRUE(tick());
    EXPECT_FALSE(keyboard->forcedFlushPending());
    EXPECT_EQ(outputs(*unit, 0x80).size(), ledReports + 1) << "the forced flush sends the unchanged LEDs again";
    ASSERT_TRUE(tick());
    EXPECT_EQ(outputs(*unit, 0x80).size(), ledReports + 1) << "an unforced flush sends nothing unchanged";
}

TEST_F(DirixS_MK2Test, TheStartSendsTheWholeDeviceTemplate) {
    makeKeyboard();
    plugAndStart();
    // The start's transfer, then the MIDI-mapping client's (no stored settings: the built-in template again).
    EXPECT_EQ(reports(0xA1, 204).size(), 8u) << "one knob page each, twice";
    const auto page1 = reports(0xA1, 204).at(1);
    EXPECT_EQ(page1[1], 3) << "a control change";
    // The first page's buttons take 112 to 119, so the second page begins at 120.
    EXPECT_EQ(page1[2], 120) << "the second page's first button: the numbers count on over the pages";
    // The knobs come after the eight buttons of 12 bytes each, and the extra 1 on the left is the
    // report id. The first page's knobs take 14 to 21.
    EXPECT_EQ(page1[1 + 8 * 12 + 1], 22) << "the second page's first knob";
    const auto strip = reports(0xA2, 45).at(0);
    EXPECT_EQ(strip[1], 6) << "the pitch-bend record first";
    // The second 12-byte record begins here, at offset 12 after the report id: a control change
    // with the number 1.
    EXPECT_EQ(strip[13], 3);
    EXPECT_EQ(strip[14], 1);
    EXPECT_EQ(reports(0xA3, 73).size(), 2u);
    EXPECT_EQ(reports(0xAF, 3).at(0), (std::vector<uint8_t>{0xAF, 0, 4}));
    uint32_t mode = 0;
    ASSERT_TRUE(keyboard->getValueU(QHL2::Plenara::DirixMK2::kPdAM, mode));
    EXPECT_EQ(mode, 3u) << "jack A a foot switch";
    ASSERT_TRUE(keyboard->getValueU(QHL2::Plenara::DirixMK2::kPdBM, mode));
    EXPECT_EQ(mode, 2u) << "jack B a continuous pedal";
}

// A refused mode change leaves the current mode as it was, so the mode itself is checked after
// each attempt.
TEST_F(DirixS_MK2Test, TheApplicationModeNeedsAnApplicationClientOtherThanMackieControl) {
    constexpr uint32_t kMackie = QHL2::makeFourCC('M', 'C', 'U', 'D');
    constexpr uint32_t kSleep = QHL2::makeFourCC('S', 'l', 'e', 'p');
    makeKeyboard();
    plugAndStart();
    ASSERT_EQ(keyboard->focusControl().mode(), kMidi);
    clients.add(clientOf(kMackie, QHL2::FourCC::Primary));
    keyboard->applyMode(kApp, false);
    EXPECT_EQ(keyboard->focusControl().mode(), kMidi) << "only the Mackie Control client";
    // The type 'Slep' is enough: what counts is that the owner is not the Mackie Control client's.
    clients.add(clientOf(QHL2::makeFourCC('O', 'v', 'P', 'D'), kSleep));
    keyboard->applyMode(kApp, false);
    EXPECT_EQ(keyboard->focusControl().mode(), kApp);
}

TEST_F(DirixS_MK2Test, TheDawPortFollowsTheDeviceIdAtTheStart) {
    makeKeyboard();
    plugAndStart(1);
    // The first port was made at construction for number 0. The start with device id 1 closes it
    // and makes a second one.
    ASSERT_EQ(madePorts.size(), 2u);
    EXPECT_EQ(madePorts[1]->name(), "Plenara Dirix DAW - 2");
    EXPECT_FALSE(madePorts[0]->isOpen()) << "the first port closed";
    EXPECT_TRUE(madePorts[1]->isOpen());
    // Compares addresses, so the controller must use this very port and not just one of the same
    // name.
    EXPECT_EQ(keyboard->dawMidiDevice(), madePorts[1].get());
    EXPECT_EQ(keyboard->dawPortNumber(), 1);

    madePorts[1]->receive({0x90, 60, 100});
    EXPECT_EQ(cubase->midiOffered.load(), 1) << "the new port's input reaches the DAW servers";
}

// The id matches the number the constructor assumed, so the open port is kept and no second one is
// made.
TEST_F(DirixS_MK2Test, DeviceIdZeroKeepsTheFirstPort) {
    makeKeyboard();
    plugAndStart(0);
    ASSERT_EQ(madePorts.size(), 1u);
    EXPECT_TRUE(madePorts[0]->isOpen());
    EXPECT_EQ(keyboard->dawMidiDevice(), madePorts[0].get());
}

TEST_F(DirixS_MK2Test, DawMidiGoesToTheFirstServerThatTakesItElseToMackieControl) {
    makeKeyboard();
    plugAndStart();
    // Cubase comes first in the list and declines, so the message is offered to it before Live
    // takes it. The counters run on through the test: each expectation includes the earlier
    // messages.
    live->takesMidi = true;
    madePorts[0]->receive({0xB0, 1, 2});
    EXPECT_EQ(cubase->midiOffered.load(), 1);
    EXPECT_EQ(live->midiOffered.load(), 1);
    EXPECT_EQ(generic->midiOffered.load(), 0) << "taken by Live";
    EXPECT_EQ(mackie->midiOffered.load(), 0);
    live->takesMidi = false;
    madePorts[0]->receive({0xB0, 1, 3});
    EXPECT_EQ(generic->midiOffered.load(), 1);
    EXPECT_EQ(mackie->midiOffered.load(), 1) << "nobody took it and no DAW server is active";
    // A client of a DAW server is enough to keep the message from Mackie Control, even when no
    // server takes the message.
    cubase->giveClient(0x77);
    madePorts[0]->receive({0xB0, 1, 4});
    EXPECT_EQ(mackie->midiOffered.load(), 1) << "Cubase has an unfocused client";
}

TEST_F(DirixS_MK2Test, TheTickLetsMackieControlTickOnlyWithoutAnActiveDawServer) {
    makeKeyboard();
    plugAndStart();
    int signalled = 0;
    // Declared after the counter, so the connection ends before the counter its callback refers to
    // goes.
    GP::ScopedConnection connection(keyboard->controllerHandle().connectTick([&] { ++signalled; }));
    ASSERT_TRUE(tick());
    EXPECT_EQ(mackie->ticks.load(), 1) << "no DAW client";
    EXPECT_EQ(cubase->ticks.load(), 1);
    EXPECT_EQ(generic->ticks.load(), 1);
    EXPECT_EQ(signalled, 1);

    // A client makes Cubase the active server. Mackie Control then stands still at 1 while Cubase
    // goes on to 2.
    cubase->giveClient(0x55);
    ASSERT_TRUE(tick());
    EXPECT_EQ(mackie->ticks.load(), 1) << "an unfocused Cubase client";
    EXPECT_EQ(keyboard->dawServerWithUnfocusedClient(), cubase);
    EXPECT_EQ(cubase->ticks.load(), 2);

    keyboard->changeFocus(0x55, false);
    if (keyboard->focusControl().focusClient() == 0x55) {
        EXPECT_EQ(keyboard->dawServerWithUnfocusedClient(), nullptr) << "its client holds the focus";
    }
}

TEST_F(DirixS_MK2Test, StartAndRemovalConnectSubscribeAndDropInOrder) {
    makeKeyboard();
    plugAndStart();
    EXPECT_EQ(subscriptions, 1);
    // The arrival resets the input state first.
    EXPECT_EQ(cubase->calls(), (std::vector<int>{RecordingDawServer::kClearClient, RecordingDawServer::kConnect}));
    // Mackie Control has no kClearClient entry, because the input reset runs only over the listed
    // servers.
    EXPECT_EQ(mackie->calls(), (std::vector<int>{RecordingDawServer::kConnect}));
    keyboard->onDeviceRemoved();
    EXPECT_EQ(cubase->calls(), (std::vector<int>{RecordingDawServer::kClearClient, RecordingDawServer::kConnect,
                                                 RecordingDawServer::kDisconnect}));
    EXPECT_EQ(live->calls().back(), RecordingDawServer::kDisconnect);
    // The result tells whether there was still a tick to run.
    EXPECT_FALSE(tick()) << "the tick went with the removal";
    EXPECT_FALSE(madePorts[0]->isOpen());
}

TEST_F(DirixS_MK2Test, TheInputResetClearsEveryClaimAndFlag) {
    makeKeyboard();
    plugAndStart();
    // Sets claims and the flag first, so that the cleared values below can only come from the
    // reset.
    keyboard->setClaimedControlGroups(0x10F);
    keyboard->setSpokenFocus(true);
    keyboard->resetInputState();
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
    EXPECT_FALSE(keyboard->spokenFocus());
    for (RecordingDawServer* server : {cubase, live, generic})
        EXPECT_EQ(server->calls().back(), RecordingDawServer::kClearClient);
    EXPECT_TRUE(mackie->calls().back() != RecordingDawServer::kClearClient) << "Mackie Control is not listed";
}

TEST_F(DirixS_MK2Test, ForEachDawServerRunsTheListInOrderAndRefusesAnEmptyFunction) {
    makeKeyboard();
    std::vector<DawControlServer*> seen;
    // The order matters beyond this test: DAW MIDI is offered along the same list until a server
    // takes it. Mackie Control is left out, as it is the fallback.
    keyboard->forEachDawServer([&](DawControlServer& server) { seen.push_back(&server); });
    EXPECT_EQ(seen, (std::vector<DawControlServer*>{cubase, live, generic}));
    // No unit is needed for this either. The exception is the one std::function throws when an
    // empty one is called.
    EXPECT_THROW(keyboard->forEachDawServer({}), std::bad_function_call);
}

// --- LED layers ---

QHL2::Message allLeds(uint8_t value) {
    // The message has room for the frame's header and one byte for each of the 157 LEDs. The count
    // and the request size set below must agree with that length.
    QHL2::Message message(QHL2::Codes::LEDUpdate, QHL2::LEDFrame::kBytesOffset + 157);
    message.setWord(QHL2::LEDFrame::kCountOffset, 157);
    for (std::size_t led = 0; led < 157; ++led)
        message.setByte(QHL2::LEDFrame::kBytesOffset + led, value);
    message.setRequestSize(QHL2::RecordFrame::requestSizeTo(QHL2::LEDFrame::kBytesOffset + 157));
    message.setReply(0, 0);
    return message;
}

TEST_F(DirixS_MK2Test, ClientLedsGoToLayerOneWhichTheKeyboardSoftwareShows) {
    makeKeyboard();
    plugAndStart();
    // Reads what the keyboard device holds, while layerValue reads the controller's layers. The
    // two differ until a flush picks a layer for each LED and copies it over.
    const auto deviceLed = [&](uint32_t led) { return keyboard->keyboardDevice()->getLEDs()->ledByte(led); };
    QHL2::SERVER::ClientProperties software = clientOf(QHL2::makeFourCC('O', 'v', 'P', 'D'), QHL2::FourCC::Primary);
    const uint64_t softwareId = clients.add(software);
    // The focus comes before the LEDs, because the focus client decides which layer the flush
    // shows.
    keyboard->changeFocus(softwareId, false);
    ASSERT_EQ(keyboard->focusControl().focusClient(), softwareId);
    QHL2::Message leds = allLeds(0x41);
    EXPECT_TRUE(keyboard->handleClientMessage(softwareId, leds));
    // The layer takes the value at once, before anything reaches the device.
    EXPECT_EQ(keyboard->layerValue(5, 1), 0x41);
    keyboard->flushLeds(false); // 'lu' values reach the keyboard at the next flush
    EXPECT_EQ(deviceLed(5), 0x41) << "the keyboard software's own LEDs";
    EXPECT_EQ(deviceLed(36), 0x41);
    // The client wrote 0x41 to this LED as well, but the device still shows the 124 from
    // construction.
    EXPECT_EQ(deviceLed(40), 124) << "the page LEDs 38-41 always show layer 0";
    EXPECT_EQ(deviceLed(37), 0) << "LED 37 shows layer 0 for the keyboard software";

    // Also a primary client, but with another owner: the owner alone makes the difference to the
    // LEDs shown.
    QHL2::SERVER::ClientProperties other = clientOf(QHL2::makeFourCC('A', 'p', 'p', 'x'), QHL2::FourCC::Primary);
    const uint64_t otherId = clients.add(other);
    keyboard->changeFocus(otherId, false);
    keyboard->flushLeds(false);
    EXPECT_EQ(deviceLed(5), 0) << "another focus client: layer 0";
    EXPECT_EQ(deviceLed(36), 126) << "layer 0: the server page's LED, lit while the application mode shows it";
    // Changing the focus only changes which layer is shown, so the keyboard software's LEDs are
    // not lost.
    EXPECT_EQ(keyboard->layerValue(5, 1), 0x41) << "layer 1 keeps its values";
}

// --- event routing ---

QHL2::Message buttons(const Entries& entries) {
    return eventMessage(QHL2::Codes::ButtonEvents, entries);
}

TEST_F(DirixS_MK2Test, ButtonsGoToTheActiveDawServerOrElseMackieControlAndTheRestToTheFocusClient) {
    makeKeyboard();
    plugAndStart();
    // One button of each kind: 8 goes to the DAW side only, 30 to the focus client only, and 15,
    // the shift button, to both.
    QHL2::Message first = buttons({{8, 1}, {30, 1}, {15, 1}});
    keyboard->handleButtons(first);
    ASSERT_EQ(mackie->handed().size(), 1u) << "no DAW client: Mackie Control";
    EXPECT_EQ(mackie->handed()[0].entries, (Entries{{8, 1}, {15, 1}}));
    EXPECT_TRUE(cubase->handed().empty());
    // The message is changed in place: entries the DAW side has taken are removed, and the caller
    // passes on what is left.
    EXPECT_EQ(describe(first).entries, (Entries{{30, 1}, {15, 1}})) << "what the focus client gets";
    EXPECT_TRUE(keyboard->isButtonBitSet(15));
    EXPECT_TRUE(keyboard->controllerHandle().isShiftPressed());

    // With a client the generic server becomes the active one. Mackie Control gets nothing more,
    // so its count stays at 1 below.
    generic->giveClient(0x99);
    // Value 0 is a release. Releasing button 15 clears the bit its press has set.
    QHL2::Message second = buttons({{12, 0}, {15, 0}});
    keyboard->handleButtons(second);
    EXPECT_EQ(generic->handed().at(0).entries, (Entries{{12, 0}, {15, 0}}));
    EXPECT_EQ(mackie->handed().size(), 1u);
    EXPECT_FALSE(keyboard->isButtonBitSet(15));
}

TEST_F(DirixS_MK2Test, EncodersGoToTheActiveDawServerInMidiModeOnly) {
    makeKeyboard();
    plugAndStart();
    QHL2::Message noServer = eventMessage(QHL2::Codes::EncoderEvents, {{3, 1}});
    // Encoder events go through handleValues, and wheel events through handleEncoders in the next
    // test.
    keyboard->handleValues(noServer);
    EXPECT_TRUE(mackie->handed().empty()) << "encoders never go to Mackie Control here";
    // With no server to take it, the entry stays in the message for the focus client.
    EXPECT_EQ(describe(noServer).entries.size(), 1u);

    live->giveClient(0x42);
    // Encoder 3 belongs to the DAW side and is taken out, while encoder 9 stays for the focus
    // client.
    QHL2::Message withServer = eventMessage(QHL2::Codes::EncoderEvents, {{3, 1}, {9, 2}});
    keyboard->handleValues(withServer);
    EXPECT_EQ(live->handed().at(0).entries, (Entries{{3, 1}}));
    EXPECT_EQ(describe(withServer).entries, (Entries{{9, 2}}));
}

TEST_F(DirixS_MK2Test, WheelsGoToTheDawSideOutsideInstanceMode) {
    makeKeyboard();
    plugAndStart();
    QHL2::Message wheels = eventMessage(QHL2::Codes::WheelEvents, {{0, 1}, {1, 2}});
    keyboard->handleEncoders(wheels);
    // The controller is in the mode 'MIDI' after the start and no DAW server has a client, so
    // Mackie Control gets wheel 0. Unlike the encoders, wheels do fall back to it. Wheel 1 stays
    // in the message.
    EXPECT_EQ(mackie->handed().at(0).entries, (Entries{{0, 1}}));
    EXPECT_EQ(describe(wheels).entries, (Entries{{1, 2}}));
}

} // namespace
} // namespace OV::dawcontrol::hw::testing
