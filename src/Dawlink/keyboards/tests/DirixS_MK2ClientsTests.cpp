// The V-OZ2 controller with its clients over a simulated unit: the local button functions (spoken feedback, plug-in
// focus, fixed velocity), the focus application's claims, the settings editing, the groove-box software's own
// buttons, the LED layers a claim shows, and client LED messages that claim more than they hold.

#include "KeyboardControllerFixture.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientProperties.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::dawcontrol::hw::testing::voz2_clients {
namespace {

using Entries = std::vector<std::pair<uint32_t, uint32_t>>;
using QHL2::makeCode;
using QHL2::makeFourCC;

constexpr uint32_t kMidiMode = QHL2::FourCC::MIDI;
constexpr uint32_t kAccessibilityValue = makeFourCC('A', 'C', 'C', 'e');
// The controller picks button and LED rules by the focus client's owner word, and the kind word
// refines them. The two named here have rules of their own; other tests use owners that get the
// general treatment.
constexpr uint32_t kKeyboardSoftware = makeFourCC('O', 'v', 'P', 'D');
constexpr uint32_t kGrooveBoxSoftware = makeFourCC('O', 'v', 'B', '2');

// A client message with the words from offset 16 and the request size that covers them (or `requestBytes` past 12).
QHL2::Message wordsMessage(uint32_t code, const std::vector<uint32_t>& words) {
    // The end follows from the number of words: with a payload offset of 16, three words end at
    // 28. An empty list still gets a buffer with room for one word, but the request size below
    // counts only the words given.
    const std::size_t end = QHL2::Message::kPayloadOffset + 4 * words.size();
    QHL2::Message message(code, std::max<std::size_t>(end, QHL2::Message::kPayloadOffset + 4));
    for (std::size_t word = 0; word < words.size(); ++word)
        message.setWord(QHL2::Message::kPayloadOffset + 4 * word, words[word]);
    message.setRequestSize(QHL2::RecordFrame::requestSizeTo(end));
    message.setReply(0, 0);
    return message;
}

// A settings message: twelve unread payload bytes, then the record.
QHL2::Message settingsMessage(uint32_t code, const std::vector<uint8_t>& record) {
    // With a payload offset of 16, the record starts at byte 28. The four-byte record used below
    // thus fills bytes 28 to 31, and the request size covers 32 bytes.
    const std::size_t start = QHL2::Message::kPayloadOffset + 12;
    QHL2::Message message(code, start + record.size());
    for (std::size_t at = 0; at < record.size(); ++at)
        message.setByte(start + at, record[at]);
    message.setRequestSize(QHL2::RecordFrame::requestSizeTo(start + record.size()));
    message.setReply(0, 0);
    return message;
}

// What the tests call the kind word travels in the transport field. Apart from it and the owner
// word, all clients made here have the same properties.
QHL2::SERVER::ClientProperties applicationClient(uint32_t owner, uint32_t kind) {
    QHL2::SERVER::ClientProperties properties;
    properties.owner = owner;
    properties.type = QHL2::FourCC::Primary;
    properties.serial = 21;
    properties.transport = kind;
    properties.name = "application";
    return properties;
}

class DirixS_MK2ClientsTest : public KeyboardControllerFixture {
protected:
    // The started keyboard with an application of that creator and kind word in the focus ('APP ').
    uint64_t startWithApplication(uint32_t owner, uint32_t kind) {
        // The keyboard must exist and run before the focus change, and the client must be in the
        // list first, because changeFocus() takes the id that adding it returns.
        makeKeyboard();
        plugAndStart();
        const uint64_t id = clients.add(applicationClient(owner, kind));
        keyboard->changeFocus(id, false);
        return id;
    }
    // The cast is to a reference, so a speech object of another type throws std::bad_cast and the
    // test fails here, where a pointer cast would hand on null.
    SilentSpeech& speech() { return dynamic_cast<SilentSpeech&>(keyboard->speechAssistance()); }
    // This reads the bytes held for the device, not the layers. A value written with setLed() is
    // visible here after a flush, so tests call flushLeds() before they compare.
    uint8_t deviceLed(uint32_t led) { return keyboard->keyboardDevice()->getLEDs()->ledByte(led); }
};

TEST_F(DirixS_MK2ClientsTest, ShiftWithButton32SwitchesSpokenFeedbackAndIsConsumedWhile32AlonePasses) {
    const uint64_t application = startWithApplication(makeFourCC('A', 'p', 'p', 'x'), 0);
    clients.sent.clear();
    // Button 15 is shift, and its press comes in the same message as 32. It must therefore count
    // for the entries beside it and not just for later messages. Shift itself is copied: it
    // reaches the DAW side and stays in the message.
    QHL2::Message withShift = eventMessage(QHL2::Codes::ButtonEvents, {{15, 1}, {32, 1}});
    keyboard->handleButtons(withShift);
    EXPECT_TRUE(keyboard->speechAssistance().isEnabled());
    const auto notices = clients.sentOf(QHL2::Codes::ValueChangedU);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].firstWord, kAccessibilityValue);
    EXPECT_EQ(notices[0].onlyId, application);
    EXPECT_EQ(describe(withShift).entries, (Entries{{15, 1}})) << "the focus client never sees the consumed press";
    EXPECT_EQ(mackie->handed().back().entries, (Entries{{15, 1}})) << "nor the DAW side";

    // Shift is released in this message, ahead of the press of 32. Spoken feedback stays on from
    // before, since a second switch would have turned it off.
    QHL2::Message alone = eventMessage(QHL2::Codes::ButtonEvents, {{15, 0}, {32, 1}});
    keyboard->handleButtons(alone);
    EXPECT_TRUE(keyboard->speechAssistance().isEnabled()) << "without shift nothing switches";
    EXPECT_EQ(mackie->handed().back().entries, (Entries{{15, 0}, {32, 1}})) << "32 alone goes on (to the DAW)";
}

TEST_F(DirixS_MK2ClientsTest, ThePlugInButtonIsSwallowedWithoutAPlugInClientElseFocusesIt) {
    makeKeyboard();
    plugAndStart();
    ASSERT_EQ(keyboard->focusControl().mode(), kMidiMode);
    QHL2::Message first = eventMessage(QHL2::Codes::ButtonEvents, {{33, 1}});
    keyboard->handleButtons(first);
    EXPECT_TRUE(describe(first).entries.empty()) << "no plug-in client: swallowed";

    QHL2::SERVER::ClientProperties plugIn = applicationClient(makeFourCC('P', 'l', 'u', 'g'), 0);
    const uint64_t plugInId = clients.add(plugIn);
    // Adding the client to the list is not enough for the controller to know it as the plug-in
    // client. It learns that from this properties call, which in the running keyboard has to come
    // before the press of 33.
    keyboard->onClientPropertiesChanged(plugInId, plugIn);
    EXPECT_EQ(keyboard->controllerHandle().pluginClient(), plugInId) << "kind word 0: the plug-in client";
    QHL2::Message second = eventMessage(QHL2::Codes::ButtonEvents, {{33, 1}});
    keyboard->handleButtons(second);
    EXPECT_EQ(keyboard->focusControl().focusClient(), plugInId);
    EXPECT_EQ(clients.movedToFront.back(), plugInId);
    EXPECT_EQ(speech().spoken().back(), "Plug-In");
    EXPECT_EQ(describe(second).entries, (Entries{{33, 1}})) << "the press goes on";

    // The id 0x7777 is not the plug-in client's. The controller still forgets the plug-in client,
    // so it has to be announced again before button 33 can focus it.
    keyboard->onClientRemoved(0x7777);
    EXPECT_EQ(keyboard->controllerHandle().pluginClient(), 0u) << "any client leaving forgets the plug-in client";
}

TEST_F(DirixS_MK2ClientsTest, FixedVelocityTwiceRestoresTheCurveInEveryKeyZoneAndLed41Follows) {
    makeKeyboard();
    plugAndStart();
    const auto curves = [&] {
        std::vector<int> found;
        // The curve is in the low four bits of the zone's curve byte. The mask leaves the upper
        // bits out, so the comparison does not depend on what else the byte holds.
        for (const auto& zone : keyboard->keyZones())
            found.push_back(zone[plenara_dirix::mk2::kKeyZoneCurveByte] & 0x0F);
        return found;
    };
    const auto press = [&] {
        QHL2::Message event = eventMessage(QHL2::Codes::ButtonEvents, {{58, 1}});
        keyboard->handleButtons(event);
    };
    const std::size_t sent = reports(0xA4, 129).size();
    press();
    EXPECT_EQ(curves(), std::vector<int>(16, 7));
    // The LED byte is the colour times four plus the brightness: 31 * 4 + 2 = 126 with fixed
    // velocity on, and 31 * 4 + 0 = 124 when it is off again.
    EXPECT_EQ(keyboard->layerValue(41, 0), 126) << "colour 31, brightness 2";
    EXPECT_EQ(reports(0xA4, 129).size(), sent + 1) << "the settings go to the keyboard";
    press();
    EXPECT_EQ(curves(), std::vector<int>(16, 3)) << "the keyboard's curve again, in all sixteen words";
    EXPECT_EQ(keyboard->layerValue(41, 0), 124);
}

TEST_F(DirixS_MK2ClientsTest, ClaimsTakeOnlyTheirGroupsAndTheKeyboardSoftwareShowsItsClaimedLeds) {
    const uint64_t software = startWithApplication(kKeyboardSoftware, 1);
    // The last argument picks the layer: true writes the DAW's, false the application's. With 0x11
    // in one and 0x22 in the other, each byte read from the device tells which layer is shown.
    for (uint32_t led : {24u, 25u, 26u, 29u, 30u, 31u, 34u}) {
        keyboard->setLed(led, 0x11, true);
        keyboard->setLed(led, 0x22, false);
    }
    QHL2::Message claimFive = wordsMessage(makeCode('D', 'A'), {5});
    EXPECT_TRUE(keyboard->handleClientMessage(software, claimFive));
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u) << "'DA' 5 changes nothing";

    QHL2::Message claimEight = wordsMessage(makeCode('D', 'A'), {8});
    EXPECT_TRUE(keyboard->handleClientMessage(software, claimEight));
    EXPECT_EQ(keyboard->claimedControlGroups(), 1u << 8);
    // Button and LED numbers are separate series. Group 8 covers button 29 and LED 34, while LED
    // 29 is in group 1 and still shows the DAW's value after this claim.
    QHL2::Message button29 = eventMessage(QHL2::Codes::ButtonEvents, {{29, 1}});
    keyboard->handleButtons(button29);
    EXPECT_EQ(describe(button29).entries, (Entries{{29, 1}})) << "claimed: button 29 stays with the application";
    keyboard->flushLeds(false);
    EXPECT_EQ(deviceLed(34), 0x22) << "and LED 34 shows its value";
    EXPECT_EQ(deviceLed(24), 0x11) << "group 1 unclaimed: the DAW's";

    // Claims add up: group 8 stays claimed while group 1 comes and goes. After the release the
    // mask is back at bit 8 alone.
    QHL2::Message claimOne = wordsMessage(makeCode('D', 'A'), {1});
    ASSERT_TRUE(keyboard->handleClientMessage(software, claimOne));
    keyboard->flushLeds(false);
    for (uint32_t led : {24u, 25u, 26u, 29u, 30u, 31u})
        EXPECT_EQ(deviceLed(led), 0x22) << led;
    QHL2::Message releaseOne = wordsMessage(makeCode('D', 'R'), {1});
    ASSERT_TRUE(keyboard->handleClientMessage(software, releaseOne));
    keyboard->flushLeds(false);
    for (uint32_t led : {24u, 25u, 26u, 29u, 30u, 31u})
        EXPECT_EQ(deviceLed(led), 0x11) << led;

    QHL2::Message fromOther = wordsMessage(makeCode('D', 'A'), {1});
    EXPECT_TRUE(keyboard->handleClientMessage(0x4242, fromOther)) << "acknowledged";
    EXPECT_EQ(keyboard->claimedControlGroups(), 1u << 8) << "and ignored";
    keyboard->onClientRemoved(software);
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u) << "the focus client leaving clears its claims";
}

TEST_F(DirixS_MK2ClientsTest, WhileTheSettingsAreEditedOnlyShiftPassesTheWheelIsSilentAndOnlyLed14Lights) {
    makeKeyboard();
    plugAndStart();
    const uint64_t editor = clients.add(applicationClient(makeFourCC('E', 'd', 'i', 't'), 0));
    // Both LEDs get a value in the DAW's layer before the editing begins. Editing hides LED 5
    // without erasing it, so 0x66 returns after the editor has left with no further setLed().
    keyboard->setLed(14, 0x55, true);
    keyboard->setLed(5, 0x66, true);
    QHL2::Message editing = settingsMessage(makeCode('E', 's', 'A'), {'e', 'u', 'r', 't'});
    ASSERT_TRUE(keyboard->handleClientMessage(editor, editing));
    EXPECT_TRUE(keyboard->settingsEditActive());
    EXPECT_EQ(keyboard->focusControl().mode(), kMidiMode);

    QHL2::Message pressed = eventMessage(QHL2::Codes::ButtonEvents, {{8, 1}, {15, 1}, {58, 1}});
    // The count is taken before the buttons and compared after the wheel, so one check covers both
    // calls.
    const std::size_t daw = mackie->handed().size();
    keyboard->handleButtons(pressed);
    EXPECT_EQ(describe(pressed).entries, (Entries{{15, 1}}));
    EXPECT_FALSE(keyboard->fixedVelocity()) << "no local function runs";
    QHL2::Message wheel = eventMessage(QHL2::Codes::WheelEvents, {{0, 3}});
    keyboard->handleEncoders(wheel);
    EXPECT_EQ(mackie->handed().size(), daw) << "nothing reaches the DAW side";
    keyboard->flushLeds(false);
    EXPECT_EQ(deviceLed(14), 0x55);
    EXPECT_EQ(deviceLed(5), 0);

    keyboard->onClientRemoved(editor);
    EXPECT_FALSE(keyboard->settingsEditActive()) << "the editor leaving ends the editing";
    keyboard->flushLeds(false);
    EXPECT_EQ(deviceLed(5), 0x66);
}

TEST_F(DirixS_MK2ClientsTest, AShiftOnlyMessageStillReachesTheDawTargetWithOneCopiedEntry) {
    makeKeyboard();
    plugAndStart();
    // Giving this server a client makes it the DAW target of the test, and its list is the one to
    // read.
    generic->giveClient(0x99);
    QHL2::Message shift = eventMessage(QHL2::Codes::ButtonEvents, {{15, 1}});
    keyboard->handleButtons(shift);
    EXPECT_EQ(generic->handed().back().entries, (Entries{{15, 1}}));
    EXPECT_EQ(describe(shift).entries, (Entries{{15, 1}}));
}

TEST_F(DirixS_MK2ClientsTest, TheGrooveBoxSoftwareGetsItsOwnButtonsInAMessageOfTheirOwn) {
    const uint64_t grooveBox = startWithApplication(kGrooveBoxSoftware, 1);
    clients.sent.clear();
    // The five presses take three routes. 8, 13 and 32 go to the software in its own message, 12
    // goes to the DAW side, and 60 stays in the incoming message for the focus client. Without
    // shift, 32 does not switch spoken feedback.
    QHL2::Message event = eventMessage(QHL2::Codes::ButtonEvents, {{8, 1}, {12, 1}, {13, 1}, {32, 1}, {60, 1}});
    keyboard->handleButtons(event);
    const auto own = clients.sentOf(QHL2::Codes::ButtonEvents);
    ASSERT_EQ(own.size(), 2u) << "its own buttons, then what is left";
    EXPECT_EQ(own[0].onlyId, grooveBox);
    EXPECT_EQ(describe(event).entries, (Entries{{60, 1}})) << "8, 13 and 32 went in the own message";
    EXPECT_EQ(mackie->handed().back().entries, (Entries{{12, 1}})) << "12 stays out of it with kind word 1";
}

TEST_F(DirixS_MK2ClientsTest, ClientLedMessagesThatClaimMoreThanTheyHoldAreRefusedUnchanged) {
    const uint64_t software = startWithApplication(kKeyboardSoftware, 0);
    // LED 3 is marked with 0x33 because both oversized messages carry a new value for it. If
    // either were applied in part before being refused, this byte would change.
    keyboard->setLed(3, 0x33, false);
    // 'lU' announcing 1000 entries with the bytes of two.
    QHL2::Message list = wordsMessage(makeCode('l', 'U'), {1000, 0x44000003, 0x44000004});
    EXPECT_FALSE(keyboard->handleClientMessage(software, list));
    EXPECT_EQ(keyboard->layerValue(3, 1), 0x33);
    // 'lu' announcing 2^31 values with eight.
    QHL2::Message all = wordsMessage(QHL2::Codes::LEDUpdate, {0x80000000u, 0x55555555, 0x55555555});
    // Eight bytes of 0x55 are present and the fourth belongs to LED 3. The message is refused as a
    // whole, so not even these eight are written.
    EXPECT_FALSE(keyboard->handleClientMessage(software, all));
    EXPECT_EQ(keyboard->layerValue(3, 1), 0x33);

    // An entry holds the value in its top byte and the LED number in the low bits. 0x44000003 sets
    // LED 3 to 0x44. 0x45000200 names LED 512, which is skipped without making the message fail.
    QHL2::Message fits = wordsMessage(makeCode('l', 'U'), {2, 0x44000003, 0x45000200});
    EXPECT_TRUE(keyboard->handleClientMessage(0x5151, fits)) << "from any client";
    EXPECT_EQ(keyboard->layerValue(3, 1), 0x44);
    EXPECT_EQ(keyboard->layerValue(512, 1), 0) << "LEDs past 156 are ignored";
}

TEST_F(DirixS_MK2ClientsTest, ApplicationSpeechFlagHoldsTheLocalFunctionsAndTheDawGroups) {
    const uint64_t software = startWithApplication(kKeyboardSoftware, 0);
    // Spoken feedback is switched on before the application's flag arrives, so the button message
    // below meets both together.
    keyboard->speechAssistance().toggle(); // spoken feedback on
    QHL2::Message speech = wordsMessage(makeCode('A', 's', 'T'), {QHL2::FourCC::True});
    ASSERT_TRUE(keyboard->handleClientMessage(software, speech));
    EXPECT_TRUE(keyboard->spokenFocus());
    // Button 58 would switch fixed velocity on its own, and 8 could be routed elsewhere. With the
    // flag set, both stay in the message in their order.
    QHL2::Message event = eventMessage(QHL2::Codes::ButtonEvents, {{8, 1}, {58, 1}});
    keyboard->handleButtons(event);
    EXPECT_FALSE(keyboard->fixedVelocity());
    EXPECT_EQ(describe(event).entries, (Entries{{8, 1}, {58, 1}})) << "everything stays with the application";
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::voz2_clients
