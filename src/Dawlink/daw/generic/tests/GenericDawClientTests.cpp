// The generic DAW's clients end to end at the controller handle: the V-OZ2's server and client from the DAW port's
// bytes to the keyboard, and the A/M keyboards' control client (with the control-client base it shares with the
// Mackie Control client) from the keyboard's messages to what it sends back.

#include "DawLinkFixtures.h"

#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol::generic_daw {
namespace {

using QHL2::Message;
using testing::FakeKeyboard;
using testing::HandWorkers;

using testing::Bytes;
using testing::dcFrame;
using testing::forwardedDawBytes;

struct VOZ2Link {
    FakeKeyboard keyboard;
    GenericDAWServer server{keyboard};

    bool receive(const Bytes& bytes) { return server.onMidiFromDaw(bytes); }
    GenericDAWClient* client() { return keyboard.clientOf<GenericDAWClient>(&isGenericDawClient); }
};

TEST(GenericDawServer, GreetingMakesOneClientAndIsAnswered) {
    struct Case {
        int32_t type;
        uint8_t greeted;
        uint8_t answered;
    };
    for (const Case& c : {Case{1, 0, 2}, Case{1, 7, 3}, Case{1, 1, 1}, Case{0, 0, 1}}) {
        FakeKeyboard keyboard(c.type);
        GenericDAWServer server(keyboard);
        EXPECT_TRUE(server.onMidiFromDaw(testing::dawControlChange(1, c.greeted)));
        auto* client = keyboard.clientOf<GenericDAWClient>(&isGenericDawClient);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->converter().protocolVersion(), c.answered);
        EXPECT_NE(server.clientId(), 0u);
        // Only the V-OZ2's callback answers the server's 'LOBK'.
        EXPECT_EQ(keyboard.port.take(), c.type == 1 ? testing::dawControlChange(1, c.answered) : Bytes{})
            << int(c.greeted);
    }
}

TEST(GenericDawServer, SecondGreetingKeepsTheStateAndAnswersAgain) {
    VOZ2Link link;
    ASSERT_TRUE(link.receive(testing::dawControlChange(1, 2)));
    ASSERT_TRUE(link.receive(dcFrame(72, 0, testing::indexAndText(3, "Strings"))));
    GenericDAWClient* first = link.client();
    link.keyboard.port.take();
    ASSERT_TRUE(link.receive(testing::dawControlChange(1, 2)));
    EXPECT_EQ(link.client(), first);
    EXPECT_EQ(link.keyboard.attachedClients, 1);
    EXPECT_EQ(first->converter().tracks().at(3).name, "Strings");
    EXPECT_EQ(link.keyboard.port.take(), testing::dawControlChange(1, 2));
}

TEST(GenericDawServer, StatesNeedAClientAndTheFarewellRemovesIt) {
    VOZ2Link link;
    EXPECT_FALSE(
        link.receive(testing::dawControlChange(80, 127))); // before the greeting: dropped, offered to the next server
    EXPECT_FALSE(link.receive({0xB0, 1, 2}));              // a greeting on another channel is none
    ASSERT_TRUE(link.receive(testing::dawControlChange(1, 2)));
    ASSERT_TRUE(link.receive(testing::dawControlChange(16, 1)));
    EXPECT_TRUE(link.client()->converter().playState());
    ASSERT_TRUE(link.receive(testing::dawControlChange(2, 0)));
    EXPECT_EQ(link.client(), nullptr);
    EXPECT_EQ(link.server.clientId(), 0u);
    EXPECT_FALSE(link.receive(testing::dawControlChange(16, 1)));
    EXPECT_TRUE(
        link.receive(testing::dawControlChange(2, 0))); // a farewell without a client does nothing, and is taken
    // A new greeting builds a fresh client with empty state.
    ASSERT_TRUE(link.receive(testing::dawControlChange(1, 2)));
    EXPECT_FALSE(link.client()->converter().playState());
}

TEST(GenericDawServer, MessagesSplitOverCallsAndRunningStatus) {
    VOZ2Link link;
    const Bytes greeting = testing::dawControlChange(1, 3);
    EXPECT_FALSE(link.receive({greeting[0], greeting[1]}));
    EXPECT_TRUE(link.receive({greeting[2]}));
    const Bytes frame = dcFrame(72, 0, testing::indexAndText(1, "Bass"));
    EXPECT_FALSE(link.receive(Bytes(frame.begin(), frame.begin() + 9)));
    EXPECT_TRUE(link.receive(Bytes(frame.begin() + 9, frame.end())));
    EXPECT_EQ(link.client()->converter().tracks().at(1).name, "Bass");
    EXPECT_TRUE(link.receive({0xBF, 16, 1, 20, 1})); // running status: play, then stop
    EXPECT_TRUE(link.client()->converter().stopState());
    EXPECT_FALSE(link.receive({0xFE})); // active sensing is masked
}

TEST(GenericDawServer, InstanceTextFocusesAMatchingInstance) {
    VOZ2Link link;
    const uint64_t piano = link.keyboard.addApplicationClient("OVPB01 Grand Piano");
    ASSERT_TRUE(link.receive(testing::dawControlChange(1, 2)));
    ASSERT_TRUE(link.receive(dcFrame(65, 0, testing::indexAndText(0, "OVPB01"))));
    EXPECT_EQ(link.keyboard.pluginClient(), piano);
    EXPECT_EQ(link.keyboard.focus, piano);
    EXPECT_EQ(link.keyboard.midiModeSwitches, 0);

    ASSERT_TRUE(link.receive(dcFrame(65, 0, {0})));
    EXPECT_EQ(link.keyboard.pluginClient(), 0u);
    EXPECT_EQ(link.keyboard.midiModeSwitches, 1);

    // While the current page keeps the DAW out nothing changes but the plug-in client.
    link.keyboard.pages.dawKeptOut = true;
    link.keyboard.pages.showPage(kPageSetup); // not kept by the fake: the fallback answer holds
    ASSERT_TRUE(link.receive(dcFrame(65, 0, testing::indexAndText(0, "OVPB01"))));
    EXPECT_EQ(link.keyboard.midiModeSwitches, 1);
    EXPECT_EQ(link.keyboard.focusRequests.size(), 1u);
}

TEST(GenericDawServer, DisconnectRemovesTheClientAndItsPage) {
    VOZ2Link link;
    ASSERT_TRUE(link.receive(testing::dawControlChange(1, 2)));
    EXPECT_TRUE(link.keyboard.pages.hasPage(kPageGenericMixer));
    link.server.disconnect();
    EXPECT_EQ(link.client(), nullptr);
    EXPECT_FALSE(link.keyboard.pages.hasPage(kPageGenericMixer));
    EXPECT_EQ(link.keyboard.pages.shown.back(), kPageMidiControl);
    EXPECT_FALSE(link.keyboard.led(29).has_value()); // the callback's LEDs go off
}

// --- the A and M keyboards' control client ---

// What the control client sent to its keyboard, by code.
struct SentToKeyboard {
    std::vector<Message> messages;
    std::vector<uint32_t> codes() const {
        std::vector<uint32_t> all;
        for (const Message& m : messages)
            all.push_back(m.code());
        return all;
    }
    // The control changes of the 'MS' messages.
    std::vector<std::pair<uint8_t, uint8_t>> commands() const {
        std::vector<std::pair<uint8_t, uint8_t>> all;
        for (const Message& m : messages)
            if (m.code() == QHL2::Codes::Midi) {
                const uint32_t word = m.word(QHL2::MidiFrame::kWordsOffset);
                EXPECT_EQ(word & 0xFF, 0xBFu);
                all.emplace_back(uint8_t(word >> 8), uint8_t(word >> 16));
            }
        return all;
    }
};

// A controller object that records the messages handed on to it and counts its updates.
class RecordingController final : public hw::InternalController {
public:
    void handleMessage(Message& message) override { handled.push_back(message.code()); }
    void update() override { ++updates; }
    std::vector<uint32_t> handled;
    int updates = 0;
};

struct AMLink {
    HandWorkers workers;
    SentToKeyboard sent;
    RecordingController* controller = nullptr;
    GenericDAWControlClient client{2,
                                   [this](GenericDAWControlClient&, DawStateConverter&) {
                                       auto made = std::make_unique<RecordingController>();
                                       controller = made.get();
                                       return made;
                                   },
                                   workers.factory()};

    AMLink() {
        client.setSendToServer([this](Message& message) {
            sent.messages.push_back(message);
            return true;
        });
    }
    void deliver(const Message& message) {
        client.deliver(message);
        workers.drain();
    }
    // The DAW's bytes as the A/M controller forwards them: one 'MS' message.
    void fromDaw(const Bytes& bytes) { deliver(forwardedDawBytes(bytes)); }
};

Message flagMessage(uint32_t code, bool on) {
    Message message(code);
    message.setWord(QHL2::WordFrame::kSubjectOffset, on ? QHL2::FourCC::True : 0);
    message.setRequestSize(QHL2::WordFrame::kSubjectSize);
    return message;
}

constexpr uint32_t kGiveUp = QHL2::makeCode('C', '-');
constexpr uint32_t kDawSide = QHL2::makeCode('N', 's', 'A');
constexpr uint32_t kFocusByName = QHL2::makeCode('S', 's', 'F');

TEST(GenericDawControlClient, GreetingAndFarewell) {
    AMLink link;
    link.deliver(flagMessage(QHL2::Codes::DeviceState, true));
    EXPECT_FALSE(link.workers.anyStarted()); // not connected yet
    link.fromDaw(testing::dawControlChange(1, 0));
    EXPECT_EQ(link.client.protocolVersion(), 1);
    EXPECT_TRUE(link.client.isConnected());
    EXPECT_EQ(link.sent.commands(), (std::vector<std::pair<uint8_t, uint8_t>>{{1, 1}}));
    EXPECT_EQ(link.sent.codes(), (std::vector<uint32_t>{QHL2::Codes::Midi, QHL2::Codes::ClientMode, kDawSide}));
    EXPECT_EQ(link.sent.messages[1].word(QHL2::WordFrame::kSubjectOffset), QHL2::makeFourCC('u', 's', 'e', 'r'));
    EXPECT_EQ(link.sent.messages[2].word(QHL2::WordFrame::kSubjectOffset), QHL2::FourCC::True);
    EXPECT_TRUE(link.workers.anyStarted());
    link.workers.tickAll();
    EXPECT_EQ(link.controller->updates, 1);

    link.sent.messages.clear();
    link.fromDaw(testing::dawControlChange(1, 7));
    EXPECT_EQ(link.client.protocolVersion(), 3);
    link.sent.messages.clear();
    link.fromDaw(testing::dawControlChange(2, 0));
    EXPECT_FALSE(link.client.isConnected());
    EXPECT_FALSE(link.workers.anyStarted());
    EXPECT_EQ(link.sent.codes(), (std::vector<uint32_t>{kDawSide, kGiveUp}));
    EXPECT_EQ(link.sent.messages[0].word(QHL2::WordFrame::kSubjectOffset), 0u);
}

TEST(GenericDawControlClient, StateOnlyWhileConnected) {
    AMLink link;
    link.fromDaw(dcFrame(72, 0, testing::indexAndText(0, "Early")));
    link.fromDaw(testing::dawControlChange(16, 1));
    EXPECT_EQ(link.client.converter().tracks().at(0).name, "");
    EXPECT_FALSE(link.client.converter().playState());
    link.fromDaw(testing::dawControlChange(1, 2));
    link.fromDaw(dcFrame(72, 0, testing::indexAndText(0, "Lead")));
    link.fromDaw(testing::dawControlChange(16, 1));
    link.fromDaw(testing::dawControlChange(80, 127)); // levels are never applied here
    EXPECT_EQ(link.client.converter().tracks().at(0).name, "Lead");
    EXPECT_TRUE(link.client.converter().playState());
    EXPECT_EQ(link.client.converter().tracks().at(0).volume, 0.0f);
    link.fromDaw(testing::dawControlChange(2, 0));
    link.fromDaw(dcFrame(72, 0, testing::indexAndText(0, "Late")));
    EXPECT_EQ(link.client.converter().tracks().at(0).name, "Lead");
}

TEST(GenericDawControlClient, InstanceTextAsksForTheFocus) {
    AMLink link;
    link.deliver(flagMessage(QHL2::Codes::DeviceState, true));
    link.fromDaw(testing::dawControlChange(1, 2));
    link.sent.messages.clear();
    link.fromDaw(dcFrame(65, 0, testing::indexAndText(0, "OVPB03 Organ")));
    EXPECT_EQ(link.client.focusText(), "OVPB03 Organ");
    ASSERT_EQ(link.sent.codes(), std::vector<uint32_t>{kFocusByName});
    const Message& request = link.sent.messages[0];
    EXPECT_EQ(request.textAt(QHL2::Message::kPayloadOffset, request.requestSize() - 4), "OVPB03 Organ");

    link.sent.messages.clear();
    link.fromDaw(dcFrame(65, 0, testing::indexAndText(0, "OVPB"))); // the prefix alone is no instance
    EXPECT_EQ(link.client.focusText(), "");
    EXPECT_EQ(link.sent.codes(), std::vector<uint32_t>{QHL2::Codes::ClientMode});

    // Holding the focus: nothing is asked.
    link.deliver(flagMessage(QHL2::Codes::FocusState, true));
    link.sent.messages.clear();
    link.fromDaw(dcFrame(65, 0, testing::indexAndText(0, "OVPB03 Organ")));
    EXPECT_TRUE(link.sent.messages.empty());
}

TEST(DAWControlClientBase, FocusWhileNotConnectedIsGivenBack) {
    AMLink link;
    link.deliver(flagMessage(QHL2::Codes::FocusState, true));
    EXPECT_EQ(link.sent.codes(), std::vector<uint32_t>{kGiveUp});
    EXPECT_FALSE(link.client.hasFocus());
    EXPECT_EQ(link.controller->handled, std::vector<uint32_t>{QHL2::Codes::FocusState}); // still handed on
    EXPECT_EQ(DAWControlClient::focusTextFilter("OVPB1"), "OVPB1");
    EXPECT_EQ(DAWControlClient::focusTextFilter("OVPB"), "");
    EXPECT_EQ(DAWControlClient::focusTextFilter("Piano"), "");
}

TEST(DAWControlClientBase, InboxKeeps512InOrder) {
    AMLink link;
    for (uint32_t i = 0; i < 513; ++i) {
        Message message(QHL2::Codes::ValueChangedU);
        message.setWord(QHL2::WordFrame::kSubjectOffset, i);
        message.setRequestSize(QHL2::WordFrame::kSubjectValueSize);
        EXPECT_EQ(link.client.deliver(message), i < 512) << i;
    }
    link.workers.drain();
    EXPECT_EQ(link.client.handledCount(), 512u);
    EXPECT_EQ(link.controller->handled.size(), 512u);
}

// An 'MS' message of the given words, as the keyboard's server side sends it.
Message midiWords(const std::vector<uint32_t>& words, std::optional<uint32_t> count = std::nullopt) {
    Message message = Message::newMidiWords(0, 1, 0, words);
    if (count)
        message.setWord(QHL2::MidiFrame::kCountOffset, *count);
    return message;
}

class SplittingClient final : public DAWControlClient {
public:
    explicit SplittingClient(const TimedEventWorkerFactory& factory) : DAWControlClient(factory) { openInbox(); }
    ~SplittingClient() override { closeInbox(); }
    void onMidiEvent(const QHL2::MIDI::Event& event) override { events.push_back(event.bytes); }
    void onSysex(const QHL2::MIDI::SysEx& record) override { sysex.push_back(record); }
    hw::InternalController& controller() override { return idle; }

    std::vector<std::array<uint8_t, 4>> events;
    std::vector<QHL2::MIDI::SysEx> sysex;
    IdleInternalController idle;
};

TEST(DAWControlClientBase, MidiWordsSplitIntoEventsAndSysex) {
    HandWorkers workers;
    SplittingClient client(workers.factory());
    client.onMidiIn(midiWords({0x00644090, 0x00000080}));
    EXPECT_EQ(client.events, (std::vector<std::array<uint8_t, 4>>{{0x90, 0x40, 0x64, 0}, {0x80, 0, 0, 0}}));

    client.onMidiIn(midiWords({0x02017DF0, 5, 0x04030201, 0x00000005}));
    ASSERT_EQ(client.sysex.size(), 1u);
    EXPECT_EQ(client.sysex[0].manufacturerId, 0x7D0102u);
    EXPECT_EQ(client.sysex[0].data, (Bytes{1, 2, 3, 4, 5}));

    // Hostile length words and counts: nothing is read past the words present.
    client.sysex.clear();
    client.onMidiIn(midiWords({0x02017DF0, 0xFFFFFFFD, 0x04030201}));
    client.onMidiIn(midiWords({0x02017DF0, 9, 0x04030201, 0x08070605}));
    client.onMidiIn(midiWords({0x02017DF0}));
    client.onMidiIn(midiWords({0x00644090}, 0xFFFFFFFF));
    EXPECT_TRUE(client.sysex.empty());
    EXPECT_EQ(client.events.size(), 3u);
}

} // namespace
} // namespace OV::dawcontrol::generic_daw

namespace OV::dawcontrol::generic_daw {
namespace {

TEST(GenericDawServer, AClientTheKeyboardDroppedTakesNothing) {
    FakeKeyboard keyboard;
    GenericDAWServer server(keyboard);
    ASSERT_TRUE(server.onMidiFromDaw(testing::dawControlChange(1, 2)));
    const uint64_t clientId = keyboard.findClientId(&isGenericDawClient);
    keyboard.removeClient(clientId); // the keyboard's stop: the client goes without a farewell
    server.removeClient(clientId);
    EXPECT_FALSE(server.onMidiFromDaw(testing::dawControlChange(16, 1))); // offered to the next server
    keyboard.tick();                                                      // reaches no callback
    EXPECT_TRUE(server.onMidiFromDaw(testing::dawControlChange(1, 2)));   // a greeting makes a new one
    EXPECT_EQ(keyboard.clientCount(&isGenericDawClient), 1u);
}

} // namespace
} // namespace OV::dawcontrol::generic_daw
