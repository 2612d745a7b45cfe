// The DAW server base over a stand-in V-OZ2: connecting the in-process client (the device state it is told, or not
// told while it holds the focus), addressing it, and the dispatch of the keyboard's messages to a DAW client's
// callback, with the ping answered through the client.

#include "StandInControllers.h"

#include "OV/dawcontrol/DawControlServer.h"

#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/Timestamp.h"
#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::dawcontrol {
namespace {

using namespace standins;
using QHL2::makeFourCC;
namespace Codes = QHL2::Codes;

constexpr uint32_t kCubs = makeFourCC('C', 'u', 'b', 's');

// A server whose client is the keyboard's first 'Cubs' client, as the Cubase server's is.
class ProbeServer final : public DawControlServer {
public:
    explicit ProbeServer(IControllerHandle& handle) : DawControlServer(handle), m_handle(handle) {}

    uint64_t registerClient() override {
        return m_handle.findClientId([](const ClientProperties& properties) { return properties.owner == kCubs; });
    }
    void removeClient(uint64_t clientId) override {
        if (clientId == this->clientId()) {
            setClientId(0);
        }
    }
    bool hasClient() override { return clientId() != 0; }

    using DawControlServer::connectClient;
    using DawControlServer::sendToClient;

private:
    IControllerHandle& m_handle;
};

class DawControlServerTest : public ::testing::Test {
protected:
    std::vector<RecordingClientTable::Sent> deviceStates() const {
        return m_standIn.clients.sentOf(Codes::DeviceState);
    }

    HandledStandIn<StandInS_MK2> m_standIn;
    ProbeServer m_server{m_standIn.handle};
};

TEST_F(DawControlServerTest, TheBaseAnswersNeutrally) {
    class BareServer final : public DawControlServer {
    public:
        explicit BareServer(IControllerHandle& handle) : DawControlServer(handle) {}
        uint64_t registerClient() override { return 0; }
    } bare(m_standIn.handle);
    const uint8_t midi[] = {0x90, 60, 100};
    EXPECT_FALSE(bare.hasClient());
    EXPECT_TRUE(bare.isActive());
    EXPECT_FALSE(bare.onMidiFromDaw(midi));
    Message buttons(Codes::ButtonEvents);
    bare.onButtons(buttons);
    bare.tick();
    EXPECT_TRUE(m_standIn.clients.sent.empty());
}

TEST_F(DawControlServerTest, WithoutItsClientConnectingStoresNothingAndSendsNothing) {
    m_server.connectClient();
    EXPECT_EQ(m_server.clientId(), 0u);
    Message buttons(Codes::ButtonEvents);
    m_server.onButtons(buttons);
    EXPECT_TRUE(m_standIn.clients.sent.empty()) << "an unaddressed message would reach every client";
}

TEST_F(DawControlServerTest, AConnectedClientWithoutTheFocusIsToldTheDeviceState) {
    struct Case {
        bool deviceOpen;
        uint32_t word;
    };
    for (const Case given : {Case{false, 0}, Case{true, QHL2::FourCC::True}}) {
        HandledStandIn<StandInS_MK2> standIn;
        standIn.clients.add(applicationClient("Keys 1", makeFourCC('O', 'v', 'P', 'D'), 1));
        const uint64_t daw = standIn.clients.add(applicationClient("Cubase", kCubs, 0));
        ASSERT_TRUE(standIn.handle.focusClientMatching("Keys 1")); // another client holds the focus
        standIn.clients.sent.clear();
        if (given.deviceOpen) {
            standIn.controller->open();
        }
        ProbeServer server(standIn.handle);
        server.connectClient();
        EXPECT_EQ(server.clientId(), daw);
        EXPECT_EQ(standIn.clients.sentOf(Codes::DeviceState),
                  (std::vector<RecordingClientTable::Sent>{{Codes::DeviceState, given.word, daw, 0}}))
            << "device open " << given.deviceOpen;
    }
}

TEST_F(DawControlServerTest, AClientHoldingTheFocusIsNotToldTheDeviceState) {
    const uint64_t daw = m_standIn.clients.add(applicationClient("Cubase", kCubs, 0));
    m_standIn.controller->changeFocus(daw, false);
    ASSERT_EQ(m_standIn.handle.focusClientId(), daw);
    m_server.connectClient();
    EXPECT_EQ(m_server.clientId(), daw);
    EXPECT_TRUE(deviceStates().empty());
}

TEST_F(DawControlServerTest, MessagesGoToTheClientOnlyAndRemovingAnotherClientKeepsIt) {
    const uint64_t daw = m_standIn.clients.add(applicationClient("Cubase", kCubs, 0));
    m_server.connectClient();
    m_standIn.clients.sent.clear();
    Message buttons(Codes::ButtonEvents);
    m_server.onButtons(buttons);
    EXPECT_EQ(m_standIn.clients.sent, (std::vector<RecordingClientTable::Sent>{{Codes::ButtonEvents, 0, daw, 0}}));
    m_server.removeClient(daw + 1);
    EXPECT_TRUE(m_server.hasClient());
    m_server.removeClient(daw);
    EXPECT_FALSE(m_server.hasClient());
}

// What reached each callback slot, by name.
class RecordingCallback final : public QHL2::ControllerCallback {
public:
    void onButtonEvents(const Message&) override { calls.push_back("buttons"); }
    void onPedalEvents(const Message&) override { calls.push_back("pedals"); }
    void onEncoderEvents(const Message&) override { calls.push_back("encoders"); }
    void onWheelEvents(const Message&) override { calls.push_back("wheels"); }
    void onJogwheelEvents(const Message&) override { calls.push_back("jogwheels"); }
    void onPadEvents(const Message&) override { calls.push_back("pads"); }
    void onTouchstripEvents(const Message&) override { calls.push_back("touchstrips"); }
    void onMidiIn(const Message&) override { calls.push_back("midi"); }
    void onValueChangedU(uint32_t key, uint32_t value) override {
        calls.push_back("valueU " + std::to_string(key) + " " + std::to_string(value));
    }
    void onValueChangedF(uint32_t key, float value) override {
        calls.push_back("valueF " + std::to_string(key) + " " + std::to_string(value));
    }
    void onDeviceStateChanged(bool running) override { calls.push_back(running ? "device on" : "device off"); }
    void onConnectionStateChanged(bool focused) override { calls.push_back(focused ? "focus on" : "focus off"); }

    std::vector<std::string> calls;
};

// An in-process DAW client that records what it sends back to the server.
class RecordingDawClient final : public QHL2::SERVER::InternalClient {
public:
    RecordingDawClient() : InternalClient(kCubs, makeFourCC('D', 'A', 'W', 'c'), "Cubase") {
        setSendToServer([this](Message& request) {
            sentBack.push_back(request);
            return true;
        });
    }
    void handleMessage(Message&) override {}

    std::vector<Message> sentBack;
};

Message wordMessage(uint32_t code, uint32_t first, uint32_t second, uint8_t version = 3) {
    Message message(code);
    message.setVersion(version);
    message.setWord(QHL2::WordFrame::kSubjectOffset, first);
    message.setWord(QHL2::WordFrame::kValueOffset, second);
    message.setRequestSize(QHL2::WordFrame::kSubjectValueSize);
    return message;
}

struct DispatchRow {
    const char* name;
    Message message;
    std::string reached; // empty: ignored
};

TEST(DispatchControllerMessage, EachCodeReachesItsCallbackSlotWhateverTheProtocolVersion) {
    const std::vector<DispatchRow> rows = {
        {"buttons", wordMessage(Codes::ButtonEvents, 0, 0), "buttons"},
        {"pedals", wordMessage(Codes::PedalEvents, 0, 0), "pedals"},
        {"encoders", wordMessage(Codes::EncoderEvents, 0, 0), "encoders"},
        {"wheels", wordMessage(Codes::WheelEvents, 0, 0, 2), "wheels"},
        {"jog wheels", wordMessage(Codes::JogwheelEvents, 0, 0), "jogwheels"},
        {"pads", wordMessage(Codes::PadEvents, 0, 0), "pads"},
        {"touch strips", wordMessage(Codes::TouchstripEvents, 0, 0), "touchstrips"},
        {"MIDI", wordMessage(Codes::Midi, 0, 0), "midi"},
        {"unsigned value", wordMessage(Codes::ValueChangedU, 7, 9), "valueU 7 9"},
        {"float value", wordMessage(Codes::ValueChangedF, 7, std::bit_cast<uint32_t>(0.5f)), "valueF 7 0.500000"},
        {"device open", wordMessage(Codes::DeviceState, QHL2::FourCC::True, 0), "device on"},
        {"device closed", wordMessage(Codes::DeviceState, 0, 0), "device off"},
        {"focus", wordMessage(Codes::FocusState, QHL2::FourCC::True, 0), "focus on"},
        {"focus lost", wordMessage(Codes::FocusState, 1, 0), "focus off"},
        {"another code", wordMessage(Codes::LEDUpdate, 0, 0), ""},
    };
    for (const DispatchRow& row : rows) {
        RecordingCallback callback;
        RecordingDawClient client;
        Message message = row.message;
        EXPECT_FALSE(dispatchControllerMessage(client, callback, message)) << row.name;
        EXPECT_EQ(callback.calls,
                  row.reached.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.reached})
            << row.name;
        EXPECT_TRUE(client.sentBack.empty()) << row.name;
    }
}

TEST(DispatchControllerMessage, TruncatedValueAndStateMessagesAreIgnored) {
    for (const uint32_t code :
         {Codes::ValueChangedU, Codes::ValueChangedF, Codes::DeviceState, Codes::FocusState, Codes::PingRequest}) {
        RecordingCallback callback;
        RecordingDawClient client;
        Message message(code); // the id alone
        EXPECT_FALSE(dispatchControllerMessage(client, callback, message));
        EXPECT_TRUE(callback.calls.empty()) << QHL2::codeOf(code);
        EXPECT_TRUE(client.sentBack.empty());
    }
}

TEST(DispatchControllerMessage, APingIsAnsweredWithItsStampAndAnAnswerIsTraced) {
    RecordingCallback callback;
    RecordingDawClient client;
    Message ping = wordMessage(Codes::PingRequest, 1, 2);
    EXPECT_FALSE(dispatchControllerMessage(client, callback, ping));
    ASSERT_EQ(client.sentBack.size(), 1u);
    const Message& answer = client.sentBack[0];
    EXPECT_EQ(answer.code(), Codes::PingAnswer);
    EXPECT_EQ(answer.word(QHL2::PingFrame::kTimestampHighOffset), 1u);
    EXPECT_EQ(answer.word(QHL2::PingFrame::kTimestampLowOffset), 2u);
    EXPECT_TRUE(callback.calls.empty());

    QHL2::Testing::TraceCapture trace({"+QHL.Controller"});
    Message returned(Codes::PingAnswer);
    returned.setTimestamp(QHL2::Timestamp::now());
    returned.setRequestSize(QHL2::PingFrame::kRequestSize);
    EXPECT_FALSE(dispatchControllerMessage(client, callback, returned));
    EXPECT_NE(trace.text().find("+QHL.Controller: Ping took "), std::string::npos) << trace.text();
    EXPECT_EQ(client.sentBack.size(), 1u);
}

} // namespace
} // namespace OV::dawcontrol
