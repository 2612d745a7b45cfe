// The Live client's mirror and actions: what each address that Live reports does to the mirror, and what each
// action sends to the script, with the messages fed through the server's forwarder and the sends read by a peer
// on the server's send port. The link is made, fed and ticked on the service thread, as in the agent; the actions
// and queries run on the test's thread, as on the keyboard's event thread.

#include "LiveTestSupport.h"

#include "OV/dawcontrol/live/LiveClient.h"
#include "OV/dawcontrol/live/LiveServer.h"
#include "OV/dawcontrol/live/LiveWire.h"
#include "OV/dawcontrol/live/OSCDatagramReader.h"

#include "OV/GP/Check.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace OV::dawcontrol::live {
namespace {

using testing::oscMessage;
using testing::Packet;
using testing::TableHandle;
using testing::UdpPeer;
using Texts = std::vector<std::string>;

// Actions have no number to clamp when they get this: the tests expect a volume of NaN to go out
// as 0 and a pan of NaN as -1, the low end of each range.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LiveClientTest : public ::testing::Test {
protected:
    explicit LiveClientTest(int32_t type = kControllerTypeDirixS_MK2) : m_handle(type) {}
    ~LiveClientTest() override { m_handle.clear(); } // the client goes before its server

    void SetUp() override {
        // The first port number is borrowed from a temporary peer that is gone when the statement
        // ends. The second is m_script's own port, so whatever the server sends arrives there.
        m_server = std::make_unique<LiveServer>(m_handle, LivePorts{UdpPeer().port(), m_script.port()});
        // This has to come before the client is looked up, and on the service thread: setConnected
        // reaches client code that checks the thread.
        m_onService([this] { m_server->setConnected(true); });
        // A borrowed pointer: the handle keeps the client, so m_client is good until the
        // destructor clears the handle.
        m_client = m_handle.client<LiveClient>().get();
        ASSERT_NE(m_client, nullptr);
        // Without this drain the greeting would be the first entry in a test's first sent() and
        // would break the exact comparisons.
        static_cast<void>(m_script.drainTexts()); // "/script/init"
    }

    // The received packet points into bytes and the lambda captures by reference, so the service
    // thread must be done with the message before this returns. That is also why a test can query
    // the mirror straight after a feed.
    void feed(const std::string& bytes) {
        m_onService(
            [&] { m_server->onOscMessage(osc::ReceivedMessage(osc::ReceivedPacket(bytes.data(), bytes.size()))); });
    }
    // Ticks the clients through the handle, not the server. Track information requests left over
    // from a large size go out here.
    void tick() {
        m_onService([this] { m_handle.tick(); });
    }
    // "/live/size" and the names of four tracks (types 1, 0, 2 and 5), two returns and the master.
    void feedSession(int32_t tracks = 4, int32_t scenes = 8, int32_t returns = 2) {
        // Only the size is fed, so records start with empty names, and the information requests
        // that it triggers are thrown away. A test that needs names or states feeds them itself.
        feed((Packet("/live/size") << tracks << scenes << returns).message());
        static_cast<void>(m_script.drainTexts());
    }
    // Takes everything received since the last call, so each call covers just the steps between.
    // An entry is the address followed by its arguments, each with a type letter: "/live/loop i0"
    // is the integer 0, "/live/scrub f-0.5" a float.
    Texts sent() { return m_script.drainTexts(); }
    // Returns a copy, so a test can hold it as a snapshot and compare it with a later one.
    Tracks tracks() { return m_client->trackList(); }

    // Declared first and so destroyed last: the server and the handle go while service thread
    // calls are still possible.
    testing::ServiceThreadCalls m_onService;
    TableHandle m_handle;
    UdpPeer m_script;
    std::unique_ptr<LiveServer> m_server;
    LiveClient* m_client = nullptr;
};

// The four-character codes and the name are what identifies this client to the rest of the system.
// The count of 25 is fixed here, so adding or removing a handled address means changing this test
// as well. An address without a handler must pass silently and send nothing.
TEST_F(LiveClientTest, TheClientIsTheLiveDawClientWithTwentyFiveAddresses) {
    const QHL2::SERVER::ClientProperties& properties = m_client->properties();
    EXPECT_EQ(properties.owner, QHL2::makeFourCC('L', 'i', 'v', 'e'));
    EXPECT_EQ(properties.serial, QHL2::makeFourCC('D', 'A', 'W', 'c'));
    EXPECT_EQ(properties.type, QHL2::makeFourCC('s', 'c', 'n', 'd'));
    EXPECT_EQ(properties.name, "Ableton Live");
    EXPECT_EQ(m_client->addressCount(), 25u);
    feed(oscMessage("/live/unknown"));
    EXPECT_TRUE(sent().empty());
}

// Which value means "on" depends on the address. Play, record, session record and metronome are on
// at 2 and off at 1 or 0; loop and session automation record are on at 1 and off at 2. A message
// without an argument turns play, record and loop off but leaves session automation record as it
// was.
TEST_F(LiveClientTest, TransportStatesFollowTheirOwnValueRules) {
    using Query = bool (LiveClient::*)();
    struct Step {
        std::string message;
        // A member pointer, so that one loop can check any of the client's boolean queries.
        Query query;
        bool expected;
    };
    const auto state = [](const char* address, int32_t value) { return (Packet(address) << value).message(); };
    // The rows share one client and run in order, so a row's expectation can rest on an earlier
    // one. The last row, for example, stays true only because the row before it set play to 2.
    const std::vector<Step> steps = {
        {state("/live/play", 2), &LiveClient::playing, true},
        {state("/live/play", 1), &LiveClient::playing, false},
        {state("/live/play", 2), &LiveClient::playing, true},
        {oscMessage("/live/play"), &LiveClient::playing, false},
        {state("/live/record", 2), &LiveClient::recording, true},
        {oscMessage("/live/record"), &LiveClient::recording, false},
        {state("/live/session_record", 2), &LiveClient::sessionRecording, true},
        {state("/live/session_record", 1), &LiveClient::sessionRecording, false},
        {state("/live/metronome", 2), &LiveClient::metronomeOn, true},
        {state("/live/metronome", 0), &LiveClient::metronomeOn, false},
        {state("/live/loop", 1), &LiveClient::loopOn, true},
        {state("/live/loop", 2), &LiveClient::loopOn, false},
        {state("/live/loop", 1), &LiveClient::loopOn, true},
        {oscMessage("/live/loop"), &LiveClient::loopOn, false},
        {state("/live/session_automation_record", 1), &LiveClient::sessionAutomationRecording, true},
        {oscMessage("/live/session_automation_record"), &LiveClient::sessionAutomationRecording, true},
        {state("/live/session_automation_record", 2), &LiveClient::sessionAutomationRecording, false},
        {state("/live/play", 2), &LiveClient::playing, true},
        // a float where the state is read keeps what was stored
        {(Packet("/live/play") << 1.0f).message(), &LiveClient::playing, true},
    };
    for (std::size_t index = 0; index < steps.size(); ++index) {
        feed(steps[index].message);
        EXPECT_EQ((m_client->*steps[index].query)(), steps[index].expected) << "step " << index;
    }
    // None of the messages above may touch these three states.
    EXPECT_FALSE(m_client->reservedStateA() || m_client->reservedStateB() || m_client->reservedStateC());
}

TEST_F(LiveClientTest, UndoAndRedoNeedBothCounts) {
    // A lone count is not taken as the undo count, although 1 would mean that undo is possible.
    feed((Packet("/live/undo_redo") << 1).message());
    EXPECT_FALSE(m_client->canUndo());
    // Any count above zero enables its action: 3 and 0 allow undo but not redo.
    feed((Packet("/live/undo_redo") << 3 << 0).message());
    EXPECT_TRUE(m_client->canUndo());
    EXPECT_FALSE(m_client->canRedo());
    feed((Packet("/live/undo_redo") << 0 << 1).message());
    EXPECT_FALSE(m_client->canUndo());
    EXPECT_TRUE(m_client->canRedo());
}

// Loop was reported as 1 and record as 2, so both count as on and are sent 0. The other three were
// not reported, count as off and are sent 1. Requests use 0 and 1 even where Live reports "on" as
// 2.
TEST_F(LiveClientTest, TogglesSendTheOppositeOfTheMirrorAndLeaveItAsItIs) {
    feed((Packet("/live/loop") << 1).message());
    feed((Packet("/live/record") << 2).message());
    m_client->toggleLoop();
    m_client->toggleRecord();
    m_client->toggleSessionRecord();
    m_client->toggleMetronome();
    m_client->toggleSessionAutomationRecord();
    EXPECT_EQ(sent(), (Texts{"/live/loop i0", "/live/record i0", "/live/session_record i1", "/live/metronome i1",
                             "/live/session_automation_record i1"}));
    // The toggle does not change the mirror itself, so a second toggle before Live answers would
    // send the same value again.
    EXPECT_TRUE(m_client->loopOn()) << "until Live reports the change";
}

TEST_F(LiveClientTest, TheSessionSizeMakesTheListsAndAsksForEveryTrack) {
    feed((Packet("/live/size") << 3 << 8 << 2).message());
    // Tracks are asked for with wire type 5 and returns with wire type 3, each counted from 0. The
    // master gets its record without a request.
    EXPECT_EQ(sent(), (Texts{"/live/track/info i5 i0", "/live/track/info i5 i1", "/live/track/info i5 i2",
                             "/live/track/info i3 i0", "/live/track/info i3 i1"}));
    const Tracks list = tracks();
    ASSERT_EQ(list.tracks().size(), 3u);
    EXPECT_EQ(list.returns().size(), 2u);
    ASSERT_TRUE(list.hasMaster());
    // The joined index runs over tracks, then returns, then the master: with 3 tracks and 2
    // returns the master sits at 3 + 2 = 5.
    EXPECT_EQ(list.at(5).name, "Master");
    EXPECT_EQ(list.at(5).kind, Track::kMaster);
    for (const Track& track : list.tracks())
        EXPECT_EQ(track.clipSlots, std::vector<ClipSlot>(8));
    EXPECT_EQ(list.maxSlotCount(), 8u);
    EXPECT_TRUE(m_client->hasNextTrack());
    EXPECT_TRUE(m_client->hasNextScene());

    // The scene count is eight: from scene 7 there is no next one.
    feed((Packet("/live/scene") << 7).message());
    EXPECT_EQ(m_client->selectedSceneIndex(), 7u);
    EXPECT_FALSE(m_client->hasNextScene());
    m_client->nextScene();
    m_client->previousScene();
    // One message for two calls: nextScene sends nothing at the last scene, and previousScene goes
    // from 7 to 6.
    EXPECT_EQ(sent(), Texts{"/live/scene/view i6"});
    // Indices count from 0, so with eight scenes the highest one accepted is 7.
    feed((Packet("/live/scene") << 8).message());
    EXPECT_EQ(m_client->selectedSceneIndex(), 7u) << "a scene past the count is ignored";

    // A mistyped count leaves everything as it was.
    feed((Packet("/live/size") << 1 << 1.0f << 0).message());
    EXPECT_EQ(tracks(), list);
    EXPECT_TRUE(sent().empty());
}

TEST_F(LiveClientTest, NamesAndTrackInformationFillTheRecords) {
    feedSession(2, 4, 2);
    // The arguments are index, name, colour and wire type. Unlike track information, this message
    // is stored whole or not at all, as the last feed below shows.
    feed((Packet("/live/name/track") << 0 << "Bass" << 5 << 1).message());
    // The arguments are wire type, index, name, colour, armed, soloed, muted, volume and pan. The
    // returns are fed in reverse order on purpose of the index: "B-Delay" must land in record 1,
    // not in the first free one.
    feed((Packet("/live/track/info") << 3 << 1 << "B-Delay" << 12 << 0 << 0 << 0 << 0.7f << 0.0f).message());
    feed((Packet("/live/track/info") << 3 << 0 << "reverb" << 7 << 0 << 1 << 1 << 0.5f << -0.5f).message());
    feed((Packet("/live/name/track") << 1 << "Keys" << 9).message()); // no type: nothing is stored
    const Tracks list = tracks();
    const Track& bass = list.tracks()[0];
    EXPECT_EQ(bass.label, "1");
    EXPECT_EQ(bass.name, "Bass");
    EXPECT_EQ(bass.colour, 5);
    EXPECT_EQ(bass.kind, 1);
    EXPECT_EQ(bass.meterLeft, 0.0f);
    EXPECT_EQ(bass.meterRight, 0.0f);
    EXPECT_EQ(list.tracks()[1].name, "");
    const Track& delay = list.returns()[1];
    EXPECT_EQ(delay.label, "B");
    EXPECT_EQ(delay.name, "Delay");
    EXPECT_EQ(delay.colour, 12);
    EXPECT_FLOAT_EQ(delay.volume, 0.7f);
    EXPECT_EQ(delay.kind, Track::kReturn);
    const Track& reverb = list.returns()[0];
    EXPECT_EQ(reverb.label, "A") << "a name without a capital prefix keeps the label of its index";
    EXPECT_EQ(reverb.name, "reverb");
    EXPECT_TRUE(reverb.soloed && reverb.muted && !reverb.armed);
    EXPECT_FLOAT_EQ(reverb.pan, -0.5f);
}

// The label is the run of capitals before the first hyphen and the name is everything after it,
// later hyphens included: "AB-Echo - Wide" gives "AB" and "Echo - Wide". With no capitals, a small
// letter, a space in place of the hyphen or a line break, the name stays whole and the label falls
// back to the index, "A" for return 0.
TEST_F(LiveClientTest, AReturnsNameSplitsIntoLabelAndNameOnlyAfterCapitalsAndAHyphen) {
    struct Row {
        const char* name;
        const char* label;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {"B-Delay", "B", "Delay"},
        {"AB-Echo - Wide", "AB", "Echo - Wide"},
        {"C-", "C", ""},
        {"-Delay", "A", "-Delay"},
        {"b-Delay", "A", "b-Delay"},
        {"B Delay", "A", "B Delay"},
        {"B-De\nlay", "A", "B-De\nlay"},
        {"", "A", ""},
    };
    feedSession(0, 1, 1);
    // All rows write to the same return, so this also checks that a label is reset: after "C-" has
    // set "C", "-Delay" must bring back "A".
    for (const Row& row : rows) {
        feed((Packet("/live/name/return") << 0 << row.name << 1 << 3).message());
        const Track record = tracks().returns()[0];
        EXPECT_EQ(record.label, row.label) << row.name;
        EXPECT_EQ(record.name, row.shown) << row.name;
    }
    // The session has no tracks, so naming track 0 first adds it to the list.
    feed((Packet("/live/name/track") << 0 << "B-Delay" << 1 << 1).message());
    EXPECT_EQ(tracks().tracks()[0].name, "B-Delay") << "only returns split";
}

TEST_F(LiveClientTest, TrackInformationKeepsWhatItStoredBeforeAMistypedArgument) {
    feedSession(1, 1, 0);
    // The float stands where the solo integer is expected. Fields are stored one by one as they
    // are read, so name, colour and armed are kept, while the later 0.9 never becomes the volume.
    feed((Packet("/live/track/info") << 5 << 0 << "Keys" << 3 << 1 << 1.0f << 1 << 0.9f << 0.0f).message());
    const Track keys = tracks().tracks()[0];
    EXPECT_EQ(keys.name, "Keys");
    EXPECT_EQ(keys.colour, 3);
    EXPECT_TRUE(keys.armed);
    EXPECT_FALSE(keys.soloed);
    EXPECT_FALSE(keys.muted) << "nothing after the float";
    EXPECT_EQ(keys.volume, 0.0f);
    EXPECT_EQ(keys.kind, 0) << "wire type 5";
}

// A level is scaled by 0.5691638 in the lower part, so 0.5 shows as 0.2845819 and 0.674674 as
// 0.384. Full level still shows as 1, which makes the top part steeper.
TEST_F(LiveClientTest, MetersAreMappedForDisplayAndNeedExactlyFourArguments) {
    feedSession(2, 1, 1);
    struct Row {
        // Channel 0 is left and 1 is right. joined is where the record sits in the whole list:
        // with two tracks and one return, return 0 is at 2 and the master at 3, whatever index the
        // message gives for the master.
        int32_t type, index, channel;
        float level;
        std::size_t joined;
        bool left;
        float shown;
    };
    const std::vector<Row> rows = {
        {1, 0, 0, 1.0f, 0, true, 1.0f},         {1, 0, 0, 0.5f, 0, true, 0.2845819f},
        {0, 1, 1, 0.674674f, 1, false, 0.384f}, {3, 0, 0, 0.25f, 2, true, 0.25f * 0.5691638f},
        {4, 9, 1, 0.674674f, 3, false, 0.384f},
    };
    for (const Row& row : rows) {
        feed((Packet("/live/meter") << row.type << row.index << row.channel << row.level).message());
        const Track record = tracks().at(row.joined);
        EXPECT_NEAR(row.left ? record.meterLeft : record.meterRight, row.shown, 1e-6f) << row.joined;
    }
    const Tracks before = tracks();
    // Four messages that must change nothing: one with no level, one for a channel that is neither
    // 0 nor 1, and two with indices outside the two tracks. Track index 2 must not run on into the
    // returns, and a meter does not lengthen the list as a name does.
    feed((Packet("/live/meter") << 1 << 0 << 0).message());
    feed((Packet("/live/meter") << 1 << 0 << 2 << 0.9f).message());
    feed((Packet("/live/meter") << 1 << 2 << 0 << 0.9f).message());
    feed((Packet("/live/meter") << 1 << -1 << 0 << 0.9f).message());
    EXPECT_EQ(tracks(), before);
}

TEST_F(LiveClientTest, MuteSoloArmVolumeAndPanReachTheirRecords) {
    feedSession(2, 1, 2);
    // With two tracks and two returns, the joined indices are 0 and 1 for tracks, 2 and 3 for
    // returns and 4 for the master.
    feed((Packet("/live/mute") << 3 << 0 << 1).message());
    EXPECT_TRUE(tracks().at(2).muted) << "the first return";
    // Mute reports with wire types 4 and 5 are ignored: neither the master nor track 0 changes.
    feed((Packet("/live/mute") << 4 << 0 << 1).message());
    feed((Packet("/live/mute") << 5 << 0 << 1).message());
    EXPECT_FALSE(tracks().at(0).muted);
    EXPECT_FALSE(tracks().at(4).muted);
    feed((Packet("/live/solo") << 1 << 1 << 1).message());
    EXPECT_TRUE(tracks().at(1).soloed);
    feed((Packet("/live/arm") << 0 << 1 << 1).message());
    feed((Packet("/live/arm") << 3 << 0 << 1).message());
    EXPECT_TRUE(tracks().at(1).armed);
    EXPECT_FALSE(tracks().at(2).armed) << "returns are never armed";
    feed((Packet("/live/volume") << 4 << 7 << 0.5f).message());
    EXPECT_FLOAT_EQ(tracks().at(4).volume, 0.5f) << "the master whatever the index";
    feed((Packet("/live/pan") << 3 << 1 << -0.25f).message());
    EXPECT_FLOAT_EQ(tracks().at(3).pan, -0.25f);
    // Index 2 is past the two tracks, and the next message has one argument too many; either way
    // the volume stays at 0.
    feed((Packet("/live/volume") << 1 << 2 << 0.5f).message());
    feed((Packet("/live/volume") << 1 << 0 << 0.5f << 1).message());
    EXPECT_EQ(tracks().at(0).volume, 0.0f) << "past the list, or four arguments";
}

TEST_F(LiveClientTest, TheSelectedTrackComesFromItsTypeAndFollowsTheNamedInstance) {
    testing::FocusPageManager pages;
    m_handle.pages = &pages;
    feedSession(4, 1, 2);
    // Wire type 3 with index 1 is the second return: after four tracks its joined index is 4 + 1 =
    // 5, and the master is at 6.
    feed((Packet("/live/track") << 3 << 1 << "").message());
    EXPECT_EQ(m_client->selectedTrackIndex(), 5u);
    EXPECT_TRUE(m_client->hasPreviousTrack());
    EXPECT_TRUE(m_client->hasNextTrack()) << "the master follows";
    EXPECT_EQ(m_handle.midiControlPageShown, 1) << "no instance: the MIDI-control page";
    EXPECT_TRUE(m_handle.focusedByName.empty());

    // Live will name this instance "Synth1", so the lookup must match in spite of the " (3)" at
    // the end.
    const uint64_t instance = m_handle.addClient({QHL2::makeFourCC('O', 'v', 'P', 'D'), 1, 0, 1, 0, "Synth1 (3)"});
    feed((Packet("/live/track") << 4 << 0 << "Synth1").message());
    EXPECT_EQ(m_client->selectedTrackIndex(), 6u) << "the master";
    EXPECT_FALSE(m_client->hasNextTrack());
    EXPECT_EQ(m_handle.pluginClient(), instance);
    EXPECT_EQ(m_handle.focusedByName, Texts{"Synth1"});
    EXPECT_EQ(m_handle.midiControlPageShown, 2) << "the stand-in's focus by name fails";

    // From here the current page refuses to give up the focus, so the count of MIDI-control pages
    // shown must stay at 2 even though no instance matches.
    pages.yields = false;
    // The two halves of the message are handled apart: the index is refused and the selection
    // stays, yet the unknown name still clears the plug-in client.
    feed((Packet("/live/track") << 1 << 9 << "Other").message());
    EXPECT_EQ(m_client->selectedTrackIndex(), 6u) << "past the lists: the selection stays";
    EXPECT_EQ(m_handle.pluginClient(), 0u);
    EXPECT_EQ(m_handle.midiControlPageShown, 2) << "the current page keeps the focus";

    // This address carries a name without a track, and it sets the plug-in client just as a track
    // selection does.
    feed((Packet("/track/device/instance-name") << "Synth1").message());
    EXPECT_EQ(m_handle.pluginClient(), instance);
}

TEST_F(LiveClientTest, TheGrooveBoxNameActivatesTheFocusedSleepClient) {
    const uint64_t sleep = m_handle.addClient(
        {QHL2::makeFourCC('S', 'r', 'v', 'c'), 0, QHL2::makeFourCC('S', 'l', 'e', 'p'), 0, 0, "Sleep"});
    // The name alone is not enough: the sleep client exists but does not have the focus, so no
    // message is sent to it. After the focus moves, the same name produces one ClientMode message
    // with 1 in its subject word.
    feed((Packet("/track/device/instance-name") << "Brakka MK3").message());
    EXPECT_TRUE(m_handle.fromClients.empty()) << "the sleep client does not hold the focus";
    m_handle.focusClient = sleep;
    feed((Packet("/track/device/instance-name") << "Brakka MK3").message());
    ASSERT_EQ(m_handle.fromClients.size(), 1u);
    EXPECT_EQ(m_handle.fromClients[0].code(), QHL2::Codes::ClientMode);
    EXPECT_EQ(m_handle.fromClients[0].word(QHL2::WordFrame::kSubjectOffset), 1u);
}

// Actions take a joined index and send a wire type with an index inside that type's list. With
// three tracks, joined 3 goes out as type 3, index 0.
TEST_F(LiveClientTest, ActionsOnTracksSendTheWireTypeAndIndex) {
    feedSession(3, 2, 2);
    feed((Packet("/live/track/info") << 1 << 0 << "Armed" << 1 << 1 << 0 << 0 << 0.5f << 0.0f).message());
    feed((Packet("/live/track/info") << 2 << 1 << "Audio" << 1 << 0 << 0 << 1 << 0.5f << 0.0f).message());
    feed((Packet("/live/track/info") << 0 << 2 << "Midi" << 1 << 0 << 0 << 0 << 0.5f << 0.0f).message());
    feed((Packet("/live/track/info") << 3 << 0 << "A-Reverb" << 1 << 0 << 1 << 0 << 0.5f << 0.0f).message());
    // The type does not survive the round trip here: wire type 2 is stored as kind 0, and kind 0
    // is sent as 5, which is why the rows for track 1 expect i5.
    EXPECT_EQ(tracks().at(1).kind, 0) << "wire type 2 is stored as 0";
    static_cast<void>(sent());
    struct Row {
        std::function<void(LiveClient&)> action;
        Texts expected;
    };
    // Volumes are held to 0..1 and pans to -1..1, so 1.7 goes out as 1 and -3 as -1. A record
    // without a known kind, such as an undescribed return or index 40, is muted with type 6 and
    // its joined index, but setting the volume at 40 sends nothing. The master cannot be armed,
    // and stopping it stops all clips.
    const std::vector<Row> rows = {
        {[](LiveClient& c) { c.toggleArm(0); }, {"/live/arm i1 i0 i0"}},
        {[](LiveClient& c) { c.toggleArm(2); }, {"/live/arm i0 i2 i1"}},
        {[](LiveClient& c) { c.toggleArm(3); }, {}},
        {[](LiveClient& c) { c.toggleArm(5); }, {}},
        {[](LiveClient& c) { c.toggleMute(1); }, {"/live/mute i5 i1 i0"}},
        {[](LiveClient& c) { c.toggleSolo(3); }, {"/live/solo i3 i0 i0"}},
        {[](LiveClient& c) { c.toggleMute(3); }, {"/live/mute i3 i0 i1"}},
        {[](LiveClient& c) { c.toggleMute(4); }, {"/live/mute i6 i4 i1"}}, // a return not described yet
        {[](LiveClient& c) { c.toggleMute(40); }, {"/live/mute i6 i40 i1"}},
        {[](LiveClient& c) { c.setTrackVolume(0, 1.7f); }, {"/live/volume i1 i0 f1"}},
        {[](LiveClient& c) { c.setTrackPan(3, -3.0f); }, {"/live/pan i3 i0 f-1"}},
        {[](LiveClient& c) { c.setTrackVolume(1, kNaN); }, {"/live/volume i5 i1 f0"}},
        {[](LiveClient& c) { c.setTrackVolume(40, 0.5f); }, {}},
        {[](LiveClient& c) { c.setMasterVolume(kNaN); }, {"/live/volume i4 i0 f0"}},
        {[](LiveClient& c) { c.setMasterVolume(0.25f); }, {"/live/volume i4 i0 f0.25"}},
        {[](LiveClient& c) { c.setMasterPan(kNaN); }, {"/live/pan i4 i0 f-1"}},
        {[](LiveClient& c) { c.setMasterPan(2.0f); }, {"/live/pan i4 i0 f1"}},
        {[](LiveClient& c) { c.selectTrack(3); }, {"/live/return/view i0", "/live/midi_arm_exclusive"}},
        {[](LiveClient& c) { c.selectTrack(5); }, {"/live/master/view", "/live/midi_arm_exclusive"}},
        {[](LiveClient& c) { c.selectTrack(1); }, {"/live/track/view i1", "/live/midi_arm_exclusive"}},
        {[](LiveClient& c) { c.selectTrack(40); }, {"/live/track/view i40", "/live/midi_arm_exclusive"}},
        {[](LiveClient& c) { c.stopTrack(5); }, {"/live/stop/all_clips"}},
        {[](LiveClient& c) { c.stopTrack(2); }, {"/live/stop/track i2"}},
        {[](LiveClient& c) { c.stopTrack(40); }, {"/live/stop/track i40"}},
        {[](LiveClient& c) { c.stopSelectedTrack(); }, {"/live/stop/track i0"}},
        {[](LiveClient& c) { c.selectPreviousTrack(); }, {}},
        {[](LiveClient& c) { c.selectNextTrack(); }, {"/live/track/view i1", "/live/midi_arm_exclusive"}},
        {[](LiveClient& c) { c.playScene(3); }, {"/live/play/scene i3"}},
        {[](LiveClient& c) { c.playClip(1, 2); }, {"/live/play/clip i1 i2"}},
        {[](LiveClient& c) { c.stopClip(1, 2); }, {"/live/stop/clip i1 i2"}},
        {[](LiveClient& c) { c.playSelectedClipSlot(); }, {"/live/play/clipslot i0 i0"}},
        {[](LiveClient& c) { c.playSelectedScene(); }, {"/live/play/scene i0"}},
        {[](LiveClient& c) { c.showScene(1); }, {"/live/scene/view i1"}},
        {[](LiveClient& c) { c.scrub(-0.5f); }, {"/live/scrub f-0.5"}},
        {[](LiveClient& c) {
             c.undo();
             c.redo();
             c.play();
             c.stop();
             c.tapTempo();
             c.quantizeClip();
         },
         {"/live/undo", "/live/redo", "/live/play", "/live/stop", "/live/tap_tempo", "/live/clip/quantize"}},
    };
    // No reports are fed between rows and actions leave the mirror alone, so each row starts from
    // the state fed above and the selection stays on track 0.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        rows[index].action(*m_client);
        EXPECT_EQ(sent(), rows[index].expected) << "row " << index;
    }
}

TEST_F(LiveClientTest, ClipSlotsGrowWithInformationAndStatusAndEmptyWhenRemoved) {
    feedSession(1, 1, 0);
    // The session has one track with one scene. Information for track 2, slot 3 lengthens the list
    // to three tracks and gives that track four slots.
    feed((Packet("/live/clip/info") << 2 << 3 << "Loop" << 7 << 0 << 0 << 0 << 0 << 0).message());
    feed((Packet("/live/clip/status") << 2 << 3 << 1 << 1 << 0 << 0.1f << 0.2f << 0.3f << 0.4f).message());
    Tracks list = tracks();
    ASSERT_EQ(list.tracks().size(), 3u);
    ASSERT_EQ(list.tracks()[2].clipSlots.size(), 4u);
    ClipSlot expected;
    expected.name = "Loop";
    expected.colour = 7;
    expected.state = 1;
    expected.clipFlags = {true, false};
    expected.clipValues = {0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(list.tracks()[2].clipSlots[3], expected);
    EXPECT_EQ(list.maxSlotCount(), 4u);

    // A state out of range is skipped and reading goes on to the flags, whereas an argument of the
    // wrong type ends the reading. So the first value becomes 0.5 and the other three keep their
    // old numbers.
    feed((Packet("/live/clip/status") << 2 << 3 << 9 << 0 << 1 << 0.5f << 1 << 0.0f << 0.0f).message());
    list = tracks();
    EXPECT_EQ(list.tracks()[2].clipSlots[3].state, 1) << "a state past 5 is kept as it was";
    EXPECT_EQ(list.tracks()[2].clipSlots[3].clipFlags, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(list.tracks()[2].clipSlots[3].clipValues[0], 0.5f);
    EXPECT_EQ(list.tracks()[2].clipSlots[3].clipValues[1], 0.2f) << "the integer ends the message";

    // Removing empties the slot but keeps its place. The next two messages point past the slots
    // and past the tracks, and must not lengthen either list.
    feed((Packet("/live/clip/removed") << 2 << 3).message());
    feed((Packet("/live/clip/removed") << 2 << 30).message());
    feed((Packet("/live/clip/removed") << 20 << 0).message());
    EXPECT_EQ(tracks().tracks()[2].clipSlots[3], ClipSlot{});
    EXPECT_EQ(tracks().tracks().size(), 3u);
}

TEST_F(LiveClientTest, CountsAndIndicesPastTheLimitsAreIgnoredAndLoggedOnce) {
    QHL2::Testing::TraceCapture trace({"Dlnk.osc"});
    feedSession(2, 2, 1);
    const Tracks before = tracks();
    feed((Packet("/live/size") << int32_t(2000) << 8 << 2).message());
    feed((Packet("/live/size") << -1 << 8 << 2).message());
    feed((Packet("/live/size") << std::numeric_limits<int32_t>::min() << 8 << 2).message());
    // Each count is within its own limit here, but 1024 tracks of 1024 scenes make 1,048,576
    // slots, above the total of 256 x 1024 = 262,144.
    feed((Packet("/live/size") << 1024 << 1024 << 0).message());
    feed((Packet("/live/name/track") << 5000 << "Far" << 1 << 1).message());
    // The index is accepted before the integer in the name's place ends the reading, so the list
    // of returns grows from one to two.
    feed((Packet("/live/track/info") << 3 << 1 << 0 << 0).message());
    feed((Packet("/live/track/info") << 5 << 1 << 24 << "Far").message());
    feed((Packet("/live/track/info") << 5 << 100000).message());
    feed((Packet("/live/clip/info") << 3 << 5000 << "Far" << 0 << 0 << 0 << 0 << 0 << 0).message());
    feed((Packet("/live/clip/info") << -3 << 0 << "Far" << 0 << 0 << 0 << 0 << 0 << 0).message());
    EXPECT_TRUE(sent().empty());
    const Tracks after = tracks();
    EXPECT_EQ(after.tracks().size(), before.tracks().size());
    EXPECT_EQ(after.returns().size(), 2u) << "return 1 was described";
    const std::string text = trace.text();
    const std::string line = "Dlnk.osc: ";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // The search starts again just past the first match: all the refusals above share a single log
    // line, so a flood cannot fill the log.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << "once: " << text;

    // All the clip slots the mirror holds: 256 tracks of 1024 scenes, and not one more.
    feed((Packet("/live/size") << 256 << 1024 << 0).message());
    // At 64 requests a tick, three ticks would not do: the small session fed first has already
    // used three of the current share, so 61 go out with the size, then 64, 64, 64 and 3.
    for (int round = 0; round < 4; ++round) // the requests go out over ticks
        tick();
    EXPECT_EQ(sent().size(), 256u);
    // The slots are exactly used up, so one more track with a single slot is refused, even though
    // 256 is an acceptable track index by itself.
    feed((Packet("/live/clip/info") << 256 << 0 << "One more" << 0 << 0 << 0 << 0 << 0 << 0).message());
    EXPECT_EQ(tracks().tracks().size(), 256u);
}

TEST_F(LiveClientTest, ASizeEqualToTheOneInForceAsksNothingAgain) {
    feed((Packet("/live/size") << 3 << 8 << 2).message());
    EXPECT_EQ(sent().size(), 5u);
    feed((Packet("/live/size") << 3 << 8 << 2).message());
    EXPECT_TRUE(sent().empty());
    // A track named past the size lengthens the list: the same size then applies again, and asks again.
    feed((Packet("/live/name/track") << 5 << "Far" << 1 << 1).message());
    ASSERT_EQ(tracks().tracks().size(), 6u);
    feed((Packet("/live/size") << 3 << 8 << 2).message());
    EXPECT_EQ(tracks().tracks().size(), 3u);
    EXPECT_EQ(sent().size(), 5u);
}

TEST_F(LiveClientTest, TrackInfoRequestsGoOutAtMostSixtyFourATickTracksFirst) {
    Texts expected;
    for (int track = 0; track < 150; ++track)
        expected.push_back("/live/track/info i5 i" + std::to_string(track));
    for (int track = 0; track < 20; ++track)
        expected.push_back("/live/track/info i3 i" + std::to_string(track));
    // 170 requests follow from 150 tracks and 20 returns: 64 with the size, 64 at the first tick,
    // 42 at the second and none at the third. The mirror has one record more, for the master.
    feed((Packet("/live/size") << 150 << 4 << 20).message());
    EXPECT_EQ(tracks().size(), 171u) << "the mirror takes the whole size at once";
    Texts asked = sent();
    EXPECT_EQ(asked.size(), LiveClient::kInfoRequestsPerTick);
    for (int round = 0; round < 3; ++round) {
        tick();
        const Texts more = sent();
        EXPECT_LE(more.size(), LiveClient::kInfoRequestsPerTick);
        asked.insert(asked.end(), more.begin(), more.end());
    }
    EXPECT_EQ(asked, expected);
    tick();
    EXPECT_TRUE(sent().empty());
    // A new size starts over from the first track, within what is left of the tick's share.
    feed((Packet("/live/size") << 100 << 4 << 0).message());
    EXPECT_EQ(sent().size(), LiveClient::kInfoRequestsPerTick);
    tick();
    const Texts rest = sent();
    // 100 tracks less the 64 already asked for leave 36, starting at index 64.
    ASSERT_EQ(rest.size(), 36u);
    EXPECT_EQ(rest.front(), "/live/track/info i5 i64");
}

// The field's flood: a 16 KiB bundle of 454 sizes, here two sizes in turn, drained as the server's tick drains.
TEST_F(LiveClientTest, ADrainChangesTheSizeOnceAndTheLastSizeFollowsAtTheNextTick) {
    Packet bundle;
    bundle.stream() << osc::BeginBundleImmediate;
    // Even copies give 1024 tracks, no scenes and 1024 returns; odd copies give 1024 tracks, 256
    // scenes and no returns. The last copy is number 453, so the odd size is the one that must
    // remain in the end.
    for (int copy = 0; copy < 454; ++copy)
        bundle.stream() << osc::BeginMessage("/live/size") << osc::int32(1024) << osc::int32(copy % 2 == 0 ? 0 : 256)
                        << osc::int32(copy % 2 == 0 ? 1024 : 0) << osc::EndMessage;
    bundle.stream() << osc::EndBundle;
    const std::string bytes = bundle.bytes();
    ASSERT_LE(bytes.size(), OSCDatagram::kCapacity);
    m_onService([&] {
        // The batch has to live across the whole read: it marks the messages as one drain. Within
        // it the first size applies at once and later ones wait, so that 454 sizes do not rebuild
        // the lists 454 times.
        const LiveServer::ForwardingBatch batch(*m_server);
        readOscDatagram(bytes.data(), bytes.size(),
                        [this](const osc::ReceivedMessage& message) { m_server->onOscMessage(message); });
    });
    EXPECT_EQ(tracks().returns().size(), 1024u) << "the first size";
    EXPECT_EQ(tracks().maxSlotCount(), 0u);
    EXPECT_EQ(sent().size(), LiveClient::kInfoRequestsPerTick);
    // The tick applies the waiting size and brings a fresh share of requests, so another 64 go out
    // for the new lists.
    tick();
    EXPECT_EQ(tracks().returns().size(), 0u) << "the last size";
    EXPECT_EQ(tracks().maxSlotCount(), 256u);
    EXPECT_EQ(sent().size(), LiveClient::kInfoRequestsPerTick);
}

TEST_F(LiveClientTest, ASelectionPastShrunkenListsReadsAsTheEmptyRecord) {
    feedSession(4, 1, 0);
    feed((Packet("/live/track/info") << 5 << 3 << "Last" << 1 << 1 << 1 << 1 << 0.5f << 0.0f).message());
    feed((Packet("/live/track") << 5 << 3 << "").message());
    EXPECT_EQ(m_client->selectedTrackName(), "Last");
    EXPECT_TRUE(m_client->selectedTrackArmed() && m_client->selectedTrackMuted() && m_client->selectedTrackSoloed());
    // Shrinking the lists does not move the selection. With three tracks and no returns, index 3
    // now lands on the master.
    feed((Packet("/live/size") << 3 << 1 << 0).message());
    EXPECT_EQ(m_client->selectedTrackIndex(), 3u);
    EXPECT_EQ(m_client->selectedTrackRecord().kind, Track::kMaster) << "joined index 3 is the master now";
    // One track and the master leave only indices 0 and 1, so index 3 reads as an empty record
    // instead of reaching past the list.
    feed((Packet("/live/size") << 1 << 1 << 0).message());
    EXPECT_EQ(m_client->selectedTrackRecord().kind, Track::kNoChannel);
    EXPECT_EQ(m_client->selectedTrackName(), "");
    EXPECT_FALSE(m_client->selectedTrackArmed());
}

// The handlers and the ticks keep unlocked state of the service thread's: called from another thread, they end the
// process in the builds with the debug checks (the sanitizer binaries).
TEST_F(LiveClientTest, AHandlerOrATickOffTheServiceThreadEndsTheProcess) {
#if defined(OV_DCHECK_ON)
    // The service thread is already running, so the child process starts the test binary afresh
    // rather than just forking this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OV::TestSupport::ScopedEnvironment environment;
    // The failed check must write to stderr, where EXPECT_EXIT looks for the pattern, and not wait
    // in a message box.
    environment.set("OV_MESSAGEBOX", "stderr");
    const std::string play = (Packet("/live/play") << 2).message();
    // Builds the pattern for a failed thread check in the given file, with any line number. Naming
    // the file shows which layer caught the call.
    const auto failedIn = [](const char* file) {
        return std::string(file) + ":[0-9]+.*Check failed: .*isCurrentThread\\(\\)";
    };
    // Called directly on the test's thread, unlike feed(). The forwarder passes the message on,
    // and it is the client's handler that stops the process.
    EXPECT_EXIT(m_server->onOscMessage(osc::ReceivedMessage(osc::ReceivedPacket(play.data(), play.size()))),
                ::testing::ExitedWithCode(1), failedIn("LiveClient\\.cpp"));
    EXPECT_EXIT(m_handle.tick(), ::testing::ExitedWithCode(1), failedIn("LiveClient\\.cpp"));
    EXPECT_EXIT(m_server->tick(), ::testing::ExitedWithCode(1), failedIn("LiveServer\\.cpp"));
    EXPECT_EXIT(m_server->setConnected(true), ::testing::ExitedWithCode(1), failedIn("LiveClient\\.cpp"));
    // The exits happened in child processes, so this process still has a working link and the same
    // bytes are accepted on the right thread.
    feed(play);
    EXPECT_TRUE(m_client->playing()) << "on the service thread the handler runs";
#else
    GTEST_SKIP() << "the debug checks are compiled out of this build";
#endif
}

// The two tables are inverses for 0 to 5, for example wire 0 to kind 2 and back, and everything
// else becomes 6 in both directions. The mapping itself turns wire type 2 into kind 3; it is the
// track records that keep such a track as kind 0.
TEST(LiveWireTest, TrackTypesMapBothWays) {
    const std::vector<std::pair<int32_t, int32_t>> fromWire = {{0, 2}, {1, 1}, {2, 3}, {3, 4},
                                                               {4, 5}, {5, 0}, {6, 6}, {-1, 6}};
    for (const auto& [wire, kind] : fromWire)
        EXPECT_EQ(fromWireTrackType(wire), kind) << wire;
    const std::vector<std::pair<int32_t, int32_t>> toWire = {{0, 5}, {1, 1}, {2, 0}, {3, 2},
                                                             {4, 3}, {5, 4}, {6, 6}, {99, 6}};
    for (const auto& [kind, wire] : toWire)
        EXPECT_EQ(toWireTrackType(kind), wire) << kind;
}

} // namespace
} // namespace OV::dawcontrol::live
