#include "OV/QHL2/Connection.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestHardwareServer.h"
#include "platform/pipes/PipeSocket.h"
#include "platform/servicelaunch/ServiceLauncher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace OV::QHL2;
using namespace OV::QHL2::IPCTesting;
using namespace std::chrono_literals;

namespace {

// A launcher that runs a test action in place of the service manager and counts the calls.
class TestLauncher : public OV::Platform::ServiceLauncher {
public:
    explicit TestLauncher(std::function<void()> action = {}) : m_action(std::move(action)) {}
    OV::GP::Status startService(const std::string& serviceName) override {
        ++calls;
        lastService = serviceName;
        if (m_action) {
            m_action();
        }
        return {};
    }
    std::atomic<int> calls{0};
    std::string lastService;

private:
    std::function<void()> m_action;
};

// Waits until the socket takes a connection. Its file appears a moment before the server listens: a handshake that
// is refused there finds the service silent and starts it.
bool waitUntilListening(const std::string& socket) {
    return waitUntil([&] {
        OV::Platform::PipeConnection probe;
        return probe.connect(socket, 0).ok();
    });
}

Message attachRequest(const std::string& name = "Dev 1") {
    Message request;
    request.initAttachRequest(Codes::AttachDevice, 0x1234, FourCC::EditorApplication, FourCC::MidiClient);
    request.setName(name);
    return request;
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path()); }

    void startServer(TestServerOptions options = {}) {
        m_server = std::make_unique<TestHardwareServer>(std::move(options));
        ASSERT_TRUE(m_server->start());
    }

    // Connects with a handler that records the codes it sees.
    bool connect(IPCConnection& connection, Message request, bool withMidi = true) {
        return connection.connect(
            request,
            [this](uint64_t, Message& message) {
                std::lock_guard lock(m_mutex);
                m_notifications.push_back(message.code());
                m_lastNotificationWord = message.word(16);
                return true;
            },
            [this](uint64_t) { ++m_drops; }, withMidi);
    }

    size_t notificationCount(uint32_t code) {
        std::lock_guard lock(m_mutex);
        return size_t(std::count(m_notifications.begin(), m_notifications.end(), code));
    }

    std::vector<ReceivedMessage> receivedWithCode(uint32_t code) const {
        std::vector<ReceivedMessage> found;
        for (const ReceivedMessage& message : m_server->received()) {
            if (message.code() == code) {
                found.push_back(message);
            }
        }
        return found;
    }

    PipeFolderScope m_pipes;
    std::unique_ptr<TestHardwareServer> m_server;
    std::mutex m_mutex;
    std::vector<uint32_t> m_notifications;
    uint32_t m_lastNotificationWord = 0;
    std::atomic<int> m_drops{0};
};

TEST_F(ConnectionTest, HandshakeWithACurrentServer) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    IPCConnection connection;
    EXPECT_EQ(connection.mainPortName(), "OVHWMainHandler");
    ASSERT_TRUE(connect(connection, attachRequest()));
    EXPECT_TRUE(connection.isConnected());
    EXPECT_EQ(connection.protocolVersion(), 3u);
    EXPECT_EQ(connection.getLastError(), 0u);
    EXPECT_EQ(connection.getErrorText(), "");

    const auto received = m_server->received();
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(received[0].code(), Codes::ServiceVersion);
    EXPECT_EQ(received[0].version(), 3);
    EXPECT_EQ(received[1].code(), Codes::AttachDevice);
    EXPECT_EQ(received[1].record().textAt(Message::kNameOffset, 64), "Dev 1");
    EXPECT_EQ(received[2].code(), Codes::ConfirmConnection);
    EXPECT_EQ(received[2].pipe, m_server->requestPipeName());
    const std::string notification = received[2].record().stringField();
    EXPECT_EQ(notification, "OVHWtest-Client0001Notification");
    EXPECT_TRUE(std::filesystem::exists(m_pipes.socket(notification))) << "beside the request pipe";

    // The server answers '@C' and then reports the device state on the notification pipe.
    ASSERT_TRUE(waitUntil([&] { return notificationCount(Codes::DeviceState) == 1; }));
    EXPECT_EQ(m_lastNotificationWord, FourCC::True);

    Message value(Codes::GetValueU);
    value.setRequestSize(8);
    value.setWord(16, 41);
    value.setReply(20, 4);
    ASSERT_TRUE(connection.sendMessage(value));
    EXPECT_EQ(value.word(20), 42u);

    Message midi;
    midi.initShortMidi(0, 0, 0, 0x00403090);
    ASSERT_TRUE(connection.sendMessage(midi));
    ASSERT_TRUE(m_server->waitFor(Codes::Midi));
    EXPECT_EQ(receivedWithCode(Codes::Midi).at(0).pipe, m_server->requestPipeName() + "Midi");

    uint32_t serviceVersion = 0;
    uint32_t protocol = 0;
    ASSERT_TRUE(connection.queryServiceVersion(serviceVersion, protocol));
    EXPECT_EQ(serviceVersion, 0x00020802u);
    EXPECT_EQ(receivedWithCode(Codes::ServiceVersion).back().pipe, m_server->requestPipeName())
        << "a linked connection asks on its request pipe";

    connection.disconnect();
    EXPECT_FALSE(connection.isConnected());
    ASSERT_TRUE(m_server->waitFor(Codes::Detach));
    connection.disconnect();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_server->countOf(Codes::Detach), 1u) << "an unlinked connection sends nothing";
    EXPECT_FALSE(connection.sendMessage(value));
    EXPECT_EQ(m_drops, 0);
}

TEST_F(ConnectionTest, AnOlderServerGetsRequestsInItsProtocol) {
    TestServerOptions options;
    options.protocol = 2;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    IPCConnection connection;
    ASSERT_TRUE(connect(connection, attachRequest("D\xC3\xA9v")));
    EXPECT_EQ(connection.protocolVersion(), 2u);

    const ReceivedMessage attach = receivedWithCode(Codes::AttachDevice).at(0);
    EXPECT_EQ(attach.version(), 2);
    const Message attachRecord = attach.record();
    EXPECT_EQ(attachRecord.word(Message::kNameCountOffset), 4u) << "units with the NUL";
    EXPECT_EQ(attachRecord.textUTF16At(Message::kNameOffset, 4), "D\xC3\xA9v");
    EXPECT_EQ(attach.wire.size(), 20u + 8u);

    uint32_t serviceVersion = 0;
    uint32_t protocol = 0;
    ASSERT_TRUE(connection.queryServiceVersion(serviceVersion, protocol));
    EXPECT_EQ(receivedWithCode(Codes::ServiceVersion).back().version(), 3) << "'SgV' keeps version 3";

    Message name;
    name.initWithString(Codes::ClientName, "Editor \xC3\xA9");
    ASSERT_TRUE(connection.sendMessage(name));
    ASSERT_TRUE(m_server->waitFor(Codes::ClientName));
    const ReceivedMessage sentName = receivedWithCode(Codes::ClientName).at(0);
    EXPECT_EQ(sentName.version(), 2);
    EXPECT_EQ(sentName.record().stringFieldUTF16(), "Editor \xC3\xA9");

    Message clientName;
    clientName.initReplyString(Codes::ClientNameByIndex);
    clientName.setRequestSize(8);
    clientName.setWord(16, 7);
    ASSERT_TRUE(connection.sendMessage(clientName));
    EXPECT_EQ(receivedWithCode(Codes::ClientNameByIndex).at(0).version(), 2);
    EXPECT_EQ(clientName.version(), 3) << "set back once the reply is rewritten";
    EXPECT_EQ(clientName.stringField(), "Client \xC3\xA9"
                                        "7");
}

TEST_F(ConnectionTest, RequestsAnOlderServerCannotCarry) {
    struct Case {
        const char* what;
        uint32_t code;
        bool linked;
        uint8_t versionSent; // 0: not sent at all
    };
    const Case cases[] = {
        {"'Du' goes as version 2", Codes::SubscribeArrivals, true, 2},
        {"'DC' fails at once", Codes::AttachDeviceV2, false, 0},
        {"'Au' fails at once", Codes::AccessibilityAttach, false, 0},
    };
    TestServerOptions options;
    options.protocol = 2;
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = m_server->countOf(c.code);
        IPCConnection connection;
        Message request;
        request.initAttachRequest(c.code, 0xFFFF, FourCC::EditorApplication, FourCC::Primary);
        EXPECT_EQ(connect(connection, request, false), c.linked);
        EXPECT_EQ(connection.getLastError(), 0u);
        if (c.versionSent == 0) {
            EXPECT_EQ(m_server->countOf(c.code), before);
        } else {
            EXPECT_EQ(receivedWithCode(c.code).back().version(), c.versionSent);
        }
    }
}

TEST_F(ConnectionTest, HandshakeFailuresLeaveTheConnectionClosedWithTheirCode) {
    struct Case {
        const char* what;
        uint32_t attachStatus;
        bool confirm;
        uint32_t error;
        const char* text;
    };
    const Case cases[] = {
        {"server rejects the device", ErrorCode::UnknownController, true, ErrorCode::UnknownController,
         "The installed version of the Orvanta Hardware Controller Support does not recognize your hardware "
         "controller.\nPlease install the latest update."},
        {"server's own code", ErrorCode::UnknownClientId, true, ErrorCode::UnknownClientId,
         "An unknown error occured when trying to connect to the Orvanta Hardware Controller Support."},
        {"confirmation refused", FourCC::True, false, ErrorCode::Communication,
         "An error occured in the communication between the Orvanta Hardware Controller Support and this "
         "application.\nPlease restart the application or the computer or contact the Orvanta support team."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestServerOptions options;
        options.attachStatus = c.attachStatus;
        options.confirm = c.confirm;
        ASSERT_NO_FATAL_FAILURE(startServer(options));
        IPCConnection connection;
        EXPECT_FALSE(connect(connection, attachRequest()));
        EXPECT_FALSE(connection.isConnected());
        EXPECT_EQ(connection.getLastError(), c.error);
        EXPECT_EQ(connection.getErrorText(), c.text);
        if (c.attachStatus != FourCC::True) {
            EXPECT_EQ(m_server->requestPipeName(), "") << "no port opened";
        }
        // Nothing is left listening in the pipe folder but the server's own pipes.
        for (const auto& entry : std::filesystem::directory_iterator(m_pipes.path())) {
            EXPECT_EQ(entry.path().filename().string().find("Notification"), std::string::npos);
        }
        m_server.reset();
    }
}

TEST_F(ConnectionTest, ErrorTextsOfEveryCode) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {FourCC::True, ""},
        {ErrorCode::UnknownRole, "The installed version of the Orvanta Hardware Controller Support does not "
                                 "recognize this application.\nPlease install the latest application update.!"},
        {ErrorCode::ObsoleteApi, "The installed version of the Orvanta Hardware Controller Support does no longer "
                                 "support this application.\nPlease install the latest application update."},
        {ErrorCode::ServiceNotFound,
         "The Orvanta Hardware Controller Support is not running.\nPlease install the latest update."},
        {ErrorCode::UnsupportedApi, "The installed version of the Orvanta Hardware Controller Support seems to be "
                                    "outdated.\nPlease install the latest update."},
        {ErrorCode::VersionTooOld, "This application requires a newer version of the Orvanta Hardware Controller "
                                   "Support.\nPlease install the latest update."},
        {0x12345678, "An unknown error occured when trying to connect to the Orvanta Hardware Controller Support."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IPCConnection::errorText(c.code), c.text) << std::hex << c.code;
    }
}

TEST_F(ConnectionTest, ASilentServiceIsStartedOnceThroughTheLauncher) {
    std::unique_ptr<ChildProcess> service;
    auto launcher = std::make_shared<TestLauncher>([&] {
        service = std::make_unique<ChildProcess>(testServerProgram(), std::vector<std::string>{"serve"});
        waitUntilListening(m_pipes.socket("OVHWMainHandler"));
    });
    IPCConnection connection;
    connection.setServiceLauncher(launcher);
    ASSERT_TRUE(connect(connection, attachRequest()));
    EXPECT_EQ(launcher->calls, 1);
    EXPECT_EQ(launcher->lastService, "Devicehost");
    connection.close();
}

TEST_F(ConnectionTest, AServiceThatStaysSilentFailsWithNotRunning) {
    struct Case {
        const char* what;
        std::string port;
        int launches;
    };
    const Case cases[] = {
        {"hardware service", "", 1},
        {"agent", agentPortName(), 0},
        {"other port", "SomeOtherPort", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto launcher = std::make_shared<TestLauncher>();
        IPCConnection connection(c.port);
        connection.setServiceLauncher(launcher);
        EXPECT_FALSE(connect(connection, attachRequest()));
        EXPECT_EQ(launcher->calls, c.launches);
        EXPECT_EQ(connection.getLastError(), ErrorCode::ServiceNotFound);
        EXPECT_EQ(connection.getErrorText(),
                  "The Orvanta Hardware Controller Support is not running.\nPlease install the latest update.");
        EXPECT_EQ(connection.protocolVersion(), 2u);
    }
}

TEST_F(ConnectionTest, HandlersMaySendButNotWaitForReplies) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    IPCConnection connection;
    std::atomic<int> refused{-1};
    std::atomic<int> sent{-1};
    Message request = attachRequest();
    ASSERT_TRUE(connection.connect(
        request,
        [&](uint64_t, Message& message) {
            if (message.code() == Codes::FocusState) {
                Message value(Codes::GetValueU);
                value.setReply(20, 4);
                const auto start = std::chrono::steady_clock::now();
                refused = connection.sendMessage(value) ? 0 : 1;
                EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms) << "refused at once";
                Message answer(Codes::PingAnswer);
                answer.setRequestSize(12);
                sent = connection.sendMessage(answer) ? 1 : 0;
            }
            return true;
        },
        {}, false));
    Message focus(Codes::FocusState);
    focus.setRequestSize(8);
    focus.setWord(16, FourCC::True);
    ASSERT_TRUE(m_server->notify(focus));
    ASSERT_TRUE(waitUntil([&] { return sent != -1; }));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(m_server->waitFor(Codes::PingAnswer));
    EXPECT_EQ(m_server->countOf(Codes::GetValueU), 0u);
}

TEST_F(ConnectionTest, AKilledServerIsNoticedOnTheNextSendOnce) {
    ChildProcess service(testServerProgram(), {"serve"});
    ASSERT_TRUE(waitUntilListening(m_pipes.socket("OVHWMainHandler")));
    // The server runs, so the handshake starts no service; were it to, the launcher keeps the real one from starting
    // and outliving the test.
    auto launcher = std::make_shared<TestLauncher>();
    IPCConnection connection;
    connection.setServiceLauncher(launcher);
    ASSERT_TRUE(connect(connection, attachRequest()));
    EXPECT_EQ(launcher->calls, 0);

    service.kill(SIGKILL);
    service.wait();

    // Several threads find the pipe broken at once: the owner hears of it once.
    std::vector<std::thread> senders;
    std::atomic<int> succeeded{0};
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            Message usage(Codes::MidiUsage);
            usage.setRequestSize(8);
            if (connection.sendMessage(usage)) {
                ++succeeded;
            }
        });
    }
    for (auto& sender : senders) {
        sender.join();
    }
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(m_drops, 1);
    EXPECT_FALSE(connection.isConnected());

    Message usage(Codes::MidiUsage);
    EXPECT_FALSE(connection.sendMessage(usage));
    EXPECT_EQ(m_drops, 1);
}

} // namespace
