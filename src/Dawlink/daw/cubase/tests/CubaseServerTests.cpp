// The Cubase server and client on the keyboard's DAW port: which frames the server takes, what command 0 and 1 do
// to the keyboard's clients, what each command writes into the client's state and mixer slots, the focus-follow
// text, and the control changes of the client's actions.

#include "CubaseTestDoubles.h"

#include "OV/dawcontrol/cubase/CubaseClient.h"
#include "OV/dawcontrol/cubase/CubaseServer.h"
#include "OV/dawcontrol/cubase/pages/Mixer.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace OV::dawcontrol::cubase {
namespace {

using testing::ControlChange;
using testing::frame;
using testing::RecordingHandle;
using testing::SimplePageManager;
using Bytes = std::vector<uint8_t>;

// The byte lists in this file are written out by hand, so a change of the constant should fail
// here first, with a clear reason.
TEST(CubaseFrameTest, TheManufacturerIsTheMakersOwn) {
    EXPECT_EQ(DeviceIds::kSysExManufacturerId, 0x004F56u) << "the frames below spell it 00 4F 56";
}

// Feeds raw frames to the server and reads the result from the client or the recording handle. The
// default keyboard has no page manager, so these tests run without pages.
class CubaseServerTest : public ::testing::Test {
protected:
    explicit CubaseServerTest(int32_t type = kControllerTypeDirixS_MK1) : handle(type), server(handle) {}

    bool take(const Bytes& bytes) { return server.onMidiFromDaw(bytes); }
    void connectClient() { ASSERT_TRUE(take(frame(0, 0))); }
    CubaseClient& client() {
        for (const auto& each : handle.clients)
            if (auto* cubase = dynamic_cast<CubaseClient*>(each.client.get()))
                return *cubase;
        // Throws when no client is attached, so a test that expects one stops with a message.
        throw std::logic_error("no Cubase client");
    }
    std::vector<ControlChange> sent() const { return handle.port.controlChanges(); }

    // The clients go before the pages and the server they reach.
    void TearDown() override { handle.clients.clear(); }

    RecordingHandle handle;
    CubaseServer server;
};

TEST_F(CubaseServerTest, ThePlayFrameSetsAndClearsThePlayFlag) {
    connectClient();
    // Written out byte by byte as a check on the frame() helper: eight fixed bytes, 03 00 for
    // command 3, 01 00 00 00 for value 1, no text, then F7 as the fifteenth byte.
    const Bytes play = {0xF0, 0x00, 0x4F, 0x56, 0x63, 0x75, 0x62, 0x61, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};
    ASSERT_TRUE(take(play));
    EXPECT_TRUE(client().playLed());
    EXPECT_FALSE(client().recordLed());
    EXPECT_TRUE(take(frame(3, 0)));
    EXPECT_FALSE(client().playLed());
}

// What is not a whole "cuba" frame of commands 0-95 is left to the keyboard's other servers.
TEST_F(CubaseServerTest, FramesThatAreNotTheServersAreNotTaken) {
    // A client is connected first. Without one, commands above 1 are refused anyway, and the cases
    // below would prove nothing about the frames.
    connectClient();
    Bytes thirteen = frame(3, 1);
    // Thirteen bytes stop one short of the value's last byte, so there is no full header to read.
    thirteen.resize(13);
    Bytes letters = frame(3, 1);
    letters[7] = 'b';
    Bytes maker = frame(3, 1);
    maker[2] = 0x50;
    Bytes cut = frame(3, 1, "Audio 01");
    cut.pop_back();
    Bytes endInValue = frame(3, 1);
    // F7 takes the place of the value's second byte and the frame ends there, which makes it too
    // short as well.
    endInValue[11] = 0xF7;
    endInValue.resize(12);
    Bytes endInValueThenMore = frame(80, 3500);
    // This one is long enough to pass the size check, so only the search for F7 within the command
    // and value refuses it. Read without that search, the value would be a wrong meter level.
    endInValueThenMore[12] = 0xF7;
    const struct {
        const char* name;
        Bytes bytes;
    } refused[] = {
        {"13 bytes", thirteen},
        {"other letters", letters},
        {"another maker", maker},
        {"cut before its end", cut},
        {"an end inside the value", endInValue},
        {"an end inside the value, more after it", endInValueThenMore},
        {"a 64 KiB text", frame(48, 0, std::string(64 * 1024, 'a'))},
        {"command 96", frame(96, 1)},
        {"command 65535", frame(65535, 1)},
        {"empty", {}},
        {"a note", {0x90, 0x3C, 0x7F}},
    };
    for (const auto& [name, bytes] : refused)
        EXPECT_FALSE(take(bytes)) << name;
    // Several of the refused frames carry command 3 with value 1, so a frame taken by mistake
    // would show as a set play flag.
    EXPECT_TRUE(client().playLed() == false && client().tracks().size() == 0) << "nothing changed";
}

TEST_F(CubaseServerTest, WithoutAClientOnlyCommandsZeroAndOneAreTaken) {
    EXPECT_FALSE(take(frame(3, 1)));
    EXPECT_FALSE(take(frame(2, 0, "")));
    // Taken means that the frame belongs to this server, not that something was done: no removal
    // is recorded.
    EXPECT_TRUE(take(frame(1, 0))) << "command 1 without a client does nothing";
    EXPECT_TRUE(handle.removed.empty());
    EXPECT_FALSE(server.hasClient());
}

TEST_F(CubaseServerTest, CommandZeroAttachesTheCubaseClientAndTellsItTheDeviceState) {
    handle.deviceOpen = true;
    connectClient();
    ASSERT_EQ(handle.clients.size(), 1u);
    const QHL2::SERVER::ClientProperties& properties = handle.clients[0].properties;
    EXPECT_EQ(properties.owner, QHL2::makeFourCC('C', 'u', 'b', 's'));
    EXPECT_EQ(properties.serial, QHL2::makeFourCC('D', 'A', 'W', 'c'));
    EXPECT_EQ(properties.type, QHL2::FourCC::Primary);
    EXPECT_EQ(properties.transport, 0u);
    EXPECT_EQ(properties.flags, 0u);
    EXPECT_EQ(properties.name, "Steinberg Cubase");
    EXPECT_EQ(server.clientId(), handle.clients[0].id);
    EXPECT_TRUE(server.hasClient());
    // Commands 0 and 1 stay with the server, so the client handles 2 to 95, which makes 94.
    EXPECT_EQ(client().commandCount(), 94u);

    // 'DN' through the client to its callback: a repeat while attached keeps what the plug-in reported (the
    // keyboard's server and the Cubase server both tell a new client), an arrival starts the state over.
    ASSERT_TRUE(take(frame(4, 1)));
    EXPECT_TRUE(client().recordLed());
    const auto deviceState = [](bool open) {
        QHL2::Message state(QHL2::Codes::DeviceState);
        state.setWord(QHL2::WordFrame::kStatusOffset, open ? QHL2::FourCC::True : 0);
        state.setRequestSize(QHL2::WordFrame::kSubjectSize);
        return state;
    };
    QHL2::Message repeat = deviceState(true);
    client().handleMessage(repeat);
    EXPECT_TRUE(client().recordLed());
    // Losing the device keeps the flags. The record flag is still set here, so its clearing below
    // must come from the device's return.
    QHL2::Message gone = deviceState(false);
    client().handleMessage(gone);
    EXPECT_TRUE(client().recordLed());
    QHL2::Message back = deviceState(true);
    client().handleMessage(back);
    EXPECT_FALSE(client().recordLed());
}

TEST_F(CubaseServerTest, ASecondCommandZeroKeepsTheOneClient) {
    connectClient();
    CubaseClient* first = &client();
    // The same pointer and a count of one show that the first client was kept, not replaced by an
    // equal one.
    connectClient();
    EXPECT_EQ(handle.attachedOf(CubaseClient::kAppId), 1u);
    EXPECT_EQ(&client(), first);
    ASSERT_TRUE(take(frame(3, 1)));
    EXPECT_TRUE(first->playLed());
}

TEST_F(CubaseServerTest, CommandOneRemovesTheClientAndTheCommandsStop) {
    connectClient();
    const uint64_t id = server.clientId();
    // The removal also takes the handler, so the play command that follows is refused like one
    // sent before any connection.
    EXPECT_TRUE(take(frame(1, 0)));
    EXPECT_EQ(handle.removed, std::vector<uint64_t>{id});
    EXPECT_EQ(handle.attachedOf(CubaseClient::kAppId), 0u);
    EXPECT_FALSE(take(frame(3, 1)));
    // The double does not pass its removal on to the server, so the test does it by hand. After
    // that disconnect() looks for a client, finds none and asks for no second removal.
    server.removeClient(id); // the keyboard reports the removal
    EXPECT_FALSE(server.hasClient());
    server.disconnect(); // nothing left to remove
    EXPECT_EQ(handle.removed.size(), 1u);
}

// A client the keyboard drops by itself (its device went) takes its command handling with it.
TEST_F(CubaseServerTest, AClientRemovedByTheKeyboardLeavesNoHandlerBehind) {
    connectClient();
    // Goes past the server, whose disconnect steps never run. The client itself has to drop its
    // handler as it goes, or the next command would call into a destroyed object.
    handle.removeClient(server.clientId());
    EXPECT_FALSE(take(frame(3, 1)));
    handle.keepsClients = false;
    connectClient(); // made and dropped at once: the keyboard has no client table
    EXPECT_FALSE(take(frame(3, 1)));
}

// Sets one flag at a time and reads all thirteen, so a command that wrote to a neighbour's flag
// would fail as well. The flag is cleared again before the next command, or it would show up in
// the following round.
TEST_F(CubaseServerTest, EachStateCommandSetsItsFlag) {
    connectClient();
    using Read = bool (ICubaseClient::*)() const;
    const std::pair<uint16_t, Read> flags[] = {
        {10, &ICubaseClient::countInLed},  {8, &ICubaseClient::forwardLed},     {6, &ICubaseClient::loopLed},
        {9, &ICubaseClient::metronomeLed}, {3, &ICubaseClient::playLed},        {4, &ICubaseClient::recordLed},
        {7, &ICubaseClient::rewindLed},    {5, &ICubaseClient::stopLed},        {11, &ICubaseClient::muteLed},
        {12, &ICubaseClient::soloLed},     {13, &ICubaseClient::automationLed}, {14, &ICubaseClient::muteLayer},
        {15, &ICubaseClient::soloLayer}};
    for (const auto& [command, read] : flags) {
        ASSERT_TRUE(take(frame(command, 127)));
        for (const auto& [other, otherRead] : flags)
            EXPECT_EQ((client().*otherRead)(), other == command) << command << " / " << other;
        ASSERT_TRUE(take(frame(command, 0)));
    }
    // Every bit set, to show that the value is tested against 0 and not against 1 or its lowest
    // byte alone.
    ASSERT_TRUE(take(frame(3, 0xFFFFFFFF)));
    EXPECT_TRUE(client().playLed()) << "any value but 0 sets it";
}

TEST_F(CubaseServerTest, FocusGainedWhileAttachedClearsTheFlagsAndKeepsTheSlots) {
    connectClient();
    ASSERT_TRUE(take(frame(16, 1)));
    ASSERT_TRUE(take(frame(6, 1)));
    // The flags are cleared only when focus and device come together. Focus without the device
    // keeps the loop flag, the device's arrival clears it, and so does focus gained while the
    // device is there.
    client().onDeviceStateChanged(false);
    client().onConnectionStateChanged(true);
    EXPECT_TRUE(client().loopLed()) << "focus without the device keeps them";
    client().onDeviceStateChanged(true);
    EXPECT_FALSE(client().loopLed());
    ASSERT_TRUE(take(frame(6, 1)));
    client().onConnectionStateChanged(true);
    EXPECT_FALSE(client().loopLed());
    // The strip made by command 16 is still there: the resets apply to the flags, not to the
    // slots.
    EXPECT_EQ(client().tracks().size(), 1u);
}

TEST_F(CubaseServerTest, AChannelCommandGrowsTheListToItsSlot) {
    connectClient();
    // Command 18 is slot 2, counted from 16. The list grows to three, and the two slots before it
    // are filled as having no channel.
    ASSERT_TRUE(take(frame(18, 1)));
    Tracks slots = client().tracks();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots.at(0).kind, Track::kNoChannel);
    EXPECT_EQ(slots.at(1).kind, Track::kNoChannel);
    EXPECT_EQ(slots.at(2).kind, 0);
    ASSERT_TRUE(take(frame(18, 0)));
    EXPECT_EQ(client().tracks().at(2).kind, Track::kNoChannel);
    EXPECT_EQ(client().tracks().size(), 3u) << "an empty strip stays in the list";
}

// Every command here is the start of its group plus slot 1, from 25 for selection to 89 for the
// right meter. Name and volume text come from the frame's text, the others from its value.
TEST_F(CubaseServerTest, PerSlotCommandsWriteTheirSlotAndLeaveSlotsPastTheListAlone) {
    connectClient();
    ASSERT_TRUE(take(frame(17, 1)));
    const struct {
        uint16_t command;
        uint32_t value;
        const char* text;
    } writes[] = {{25, 1, ""},      {33, 1, ""}, {41, 1, ""},    {49, 0, "Bass"}, {57, 127, ""},
                  {65, 0, "-6.02"}, {73, 0, ""}, {81, 3500, ""}, {89, 6000, ""}};
    for (const auto& write : writes)
        ASSERT_TRUE(take(frame(write.command, write.value, write.text))) << write.command;
    const Track slot = client().tracks().at(1);
    EXPECT_TRUE(slot.selected);
    EXPECT_TRUE(slot.muted);
    EXPECT_TRUE(slot.soloed);
    EXPECT_EQ(slot.name, "Bass");
    // The value 127 is full volume, 1.0. Pan 0 is far left, and the meter value 3500 lies halfway
    // between 2000 and 5000.
    EXPECT_FLOAT_EQ(slot.volume, 1.0f);
    EXPECT_EQ(slot.volumeText, "-6.02 dB");
    EXPECT_FLOAT_EQ(slot.pan, -1.0f);
    EXPECT_FLOAT_EQ(slot.meterLeft, 0.5f);
    EXPECT_FLOAT_EQ(slot.meterRight, 1.0f);
    EXPECT_FALSE(client().tracks().at(0).selected);

    // Slot 7 of the same nine groups. The frames are taken because the commands are valid, but
    // only a channel command from 16 to 23 may grow the list.
    for (const uint16_t command : {31, 39, 47, 55, 63, 71, 79, 87, 95})
        EXPECT_TRUE(take(frame(command, 1, "x"))) << "taken, but slot 7 is not in the list: " << command;
    EXPECT_EQ(client().tracks().size(), 2u);
}

// The unit is added to the numbers with a sign or a decimal mark, and to "-oo". The plain "12", a
// word and an empty text stay as they are.
TEST(CubaseValueTest, ValueTextsOfNumbersGetDecibels) {
    const std::pair<const char*, const char*> cases[] = {{"-12.5", "-12.5 dB"}, {"-oo", "-oo dB"}, {"Off", "Off"},
                                                         {"1,5", "1,5 dB"},     {"", ""},          {"12", "12"}};
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(volumeValueText(text), shown) << text;
}

TEST(CubaseValueTest, PanAndMeterValues) {
    EXPECT_FLOAT_EQ(panPosition(0), -1.0f);
    EXPECT_FLOAT_EQ(panPosition(127), 1.0f);
    // Pan maps 0 to 127 onto -1 to 1, so 64 gives 128 / 127 - 1, about 0.0079. No whole value
    // falls on the exact centre, which the next check records.
    EXPECT_NEAR(panPosition(64), 0.0079f, 0.00005f);
    EXPECT_NE(panPosition(64), 0.0f);
    // The meter runs from 2000 to 5000: 3500 gives 1500 / 3000, that is 0.5. Values outside the
    // range, negative ones included, stop at 0 or 1.
    const std::pair<int32_t, float> meters[] = {{1999, 0.0f}, {2000, 0.0f}, {3500, 0.5f},
                                                {5000, 1.0f}, {6000, 1.0f}, {-1, 0.0f}};
    for (const auto& [value, level] : meters)
        EXPECT_FLOAT_EQ(meterLevel(value), level) << value;
}

TEST_F(CubaseServerTest, TheFocusFollowTextNamesThePluginInstanceAndFocusesIt) {
    QHL2::SERVER::ClientProperties instance;
    instance.owner = QHL2::makeFourCC('O', 'v', 'B', '2');
    instance.transport = 1;
    instance.name = "Pianoteq Stage";
    // A copy that differs in transport and name, so the later search for its name can fail only
    // because of the transport.
    QHL2::SERVER::ClientProperties wrongKind = instance;
    wrongKind.transport = 0;
    wrongKind.name = "Strings";
    handle.addOtherClient(wrongKind);
    const uint64_t named = handle.addOtherClient(instance);
    connectClient();

    handle.focusAnswer = true;
    // The text is only the beginning of the instance's name, which is enough to find it. The focus
    // request gets the text as it came, not the full name.
    ASSERT_TRUE(take(frame(2, 0, "Pianot")));
    EXPECT_EQ(handle.pluginClient(), named);
    EXPECT_EQ(handle.focusRequests, std::vector<std::string>{"Pianot"});
    EXPECT_EQ(handle.midiModeSwitches, 0);

    ASSERT_TRUE(take(frame(2, 0, "Strings")));
    // The earlier instance is given up when the new text matches none. The focus request itself
    // still succeeds here, so no MIDI mode switch follows.
    EXPECT_EQ(handle.pluginClient(), 0u) << "transport 0 is not a plug-in instance";
    handle.focusAnswer = false;
    ASSERT_TRUE(take(frame(2, 0, "Organ")));
    EXPECT_EQ(handle.midiModeSwitches, 1) << "nothing to focus: the MIDI mode";
    ASSERT_TRUE(take(frame(2, 0, "")));
    EXPECT_EQ(handle.midiModeSwitches, 2) << "an empty text goes to the MIDI mode at once";
    EXPECT_EQ(handle.focusRequests.size(), 3u) << "the empty text asks for no client";
}

// Needed for the page rules: only with a page manager is there a current page that can refuse the
// DAW.
class CubaseServerOnTheVOZ2Test : public CubaseServerTest {
protected:
    CubaseServerOnTheVOZ2Test() : CubaseServerTest(kControllerTypeDirixS_MK2) { handle.pages = &pages; }
    SimplePageManager pages;
};

TEST_F(CubaseServerOnTheVOZ2Test, APageThatRefusesTheDawKeepsTheKeyboardWhereItIs) {
    connectClient();
    // The page has to be the current one: its refusal is what keeps the empty text from switching
    // to the MIDI mode.
    ASSERT_TRUE(pages.showPage(kPageCubaseMixer)); // the mixer page refuses the DAW's focus
    ASSERT_TRUE(take(frame(2, 0, "")));
    EXPECT_EQ(handle.midiModeSwitches, 0);
    pages.removePage(kPageCubaseMixer);
    ASSERT_TRUE(take(frame(2, 0, "")));
    EXPECT_EQ(handle.midiModeSwitches, 1) << "no current page: the DAW may";
}

// Status BF is a control change on channel 16, counted as 15 on the wire. Most actions send one
// control with 127. For tracks and knobs the value holds the direction, but not the same way
// round: 127 is the next track, yet down on a knob. The metronome and count-in actions send three
// in a fixed order, with control 24 around stop or record.
TEST_F(CubaseServerTest, EveryActionSendsItsControlChangesOnChannelSixteen) {
    connectClient();
    ICubaseClient& cubase = client();
    const struct {
        const char* name;
        std::function<void()> act;
        std::vector<ControlChange> changes;
    } actions[] = {
        {"selectPreviousTrack", [&] { cubase.selectPreviousTrack(); }, {{0xBF, 16, 1}}},
        {"selectNextTrack", [&] { cubase.selectNextTrack(); }, {{0xBF, 16, 127}}},
        {"regionLeft", [&] { cubase.regionLeft(); }, {{0xBF, 31, 127}}},
        {"regionRight", [&] { cubase.regionRight(); }, {{0xBF, 32, 127}}},
        {"undo", [&] { cubase.undo(); }, {{0xBF, 25, 127}}},
        {"redo", [&] { cubase.redo(); }, {{0xBF, 26, 127}}},
        {"forward", [&] { cubase.forward(); }, {{0xBF, 22, 127}}},
        {"rewind", [&] { cubase.rewind(); }, {{0xBF, 21, 127}}},
        {"play", [&] { cubase.play(); }, {{0xBF, 17, 127}}},
        {"restart", [&] { cubase.restart(); }, {{0xBF, 23, 127}}},
        {"stop", [&] { cubase.stop(); }, {{0xBF, 19, 127}}},
        {"record", [&] { cubase.record(); }, {{0xBF, 18, 127}}},
        {"toggleLoop", [&] { cubase.toggleLoop(); }, {{0xBF, 20, 127}}},
        {"toggleMetronome",
         [&] { cubase.toggleMetronome(); },
         {{0xBF, 0x18, 0x7F}, {0xBF, 0x13, 0x7F}, {0xBF, 0x18, 0x7F}}},
        {"toggleCountIn", [&] { cubase.toggleCountIn(); }, {{0xBF, 24, 127}, {0xBF, 18, 127}, {0xBF, 24, 127}}},
        {"movePlayhead left", [&] { cubase.movePlayhead(false); }, {{0xBF, 27, 127}}},
        {"movePlayhead right", [&] { cubase.movePlayhead(true); }, {{0xBF, 28, 127}}},
        {"moveLoop left", [&] { cubase.moveLoop(false); }, {{0xBF, 29, 127}}},
        {"moveLoop right", [&] { cubase.moveLoop(true); }, {{0xBF, 30, 127}}},
        {"toggleAutomation", [&] { cubase.toggleAutomation(); }, {{0xBF, 34, 127}}},
        {"quantize", [&] { cubase.quantize(); }, {{0xBF, 33, 127}}},
        {"toggleMute", [&] { cubase.toggleMute(); }, {{0xBF, 35, 127}}},
        {"toggleSolo", [&] { cubase.toggleSolo(); }, {{0xBF, 36, 127}}},
        {"muteSelect", [&] { cubase.muteSelect(); }, {{0xBF, 47, 127}}},
        {"soloSelect", [&] { cubase.soloSelect(); }, {{0xBF, 48, 127}}},
        {"pressScreenButton 7", [&] { cubase.pressScreenButton(7); }, {{0xBF, 46, 127}}},
        {"turnVolume 7 down", [&] { cubase.turnVolume(7, true); }, {{0xBF, 71, 127}}},
        {"turnPan 0 up", [&] { cubase.turnPan(0, false); }, {{0xBF, 80, 1}}},
        {"bankRight", [&] { cubase.bankRight(); }, {{0xBF, 38, 127}}},
        {"bankLeft", [&] { cubase.bankLeft(); }, {{0xBF, 37, 127}}},
        {"showAudioChannels", [&] { cubase.showAudioChannels(); }, {{0xBF, 49, 127}}},
        {"showMasterChannels", [&] { cubase.showMasterChannels(); }, {{0xBF, 50, 127}}},
    };
    for (const auto& action : actions) {
        // Cleared before each action, so a wrong or additional change is reported under the name
        // of the action that sent it.
        handle.port.clear();
        action.act();
        EXPECT_EQ(sent(), action.changes) << action.name;
    }
    EXPECT_EQ(handle.port.ports, std::vector<uint8_t>{1}) << "the DAW port's main port";
    // The last action's packet as it reaches the port. The two leading bytes belong to the port's
    // packet, and the control change follows them.
    EXPECT_EQ(handle.port.packets.back(), (Bytes{2, 3, 0xBF, 50, 127})) << "kind 2, three bytes";

    // The client has to ask for the port at each send: it was connected with one and must cope
    // when it is gone.
    handle.withPort = false;
    handle.port.clear();
    cubase.play();
    EXPECT_TRUE(handle.port.packets.empty()) << "no DAW port, nothing sent";
}

} // namespace
} // namespace OV::dawcontrol::cubase
