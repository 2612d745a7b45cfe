#include "OV/QHL2/IPCPort.h"
#include "core/ReplyHelpers.h"
#include "core/RequestText.h"
#include "ipc/IPCConnection.h"

#include "platform/pipes/PipeHangupWatcher.h"
#include "platform/pipes/PipeSocket.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

// The client's side of a pipe connection: its notification pipe, which records what arrives.
class ClientNotificationPipe {
public:
    explicit ClientNotificationPipe(const std::string& name) : m_port(std::make_shared<MessageReceivePort>(name)) {
        m_port->open();
        m_port->start([this](uint64_t, Message& message) {
            std::lock_guard lock(m_mutex);
            m_received.push_back(message);
            return true;
        });
    }
    std::vector<Message> received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void close() { m_port.reset(); }

private:
    std::shared_ptr<MessageReceivePort> m_port;
    mutable std::mutex m_mutex;
    std::vector<Message> m_received;
};

class PipeConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes()); }

    Message attachRequest(uint8_t version) {
        Message message;
        message.initAttachRequest(Codes::AttachDevice, 1, 2, FourCC::MidiClient);
        message.setVersion(version);
        return message;
    }
    Message confirm(const std::string& name) {
        Message message = textRequest(Codes::ConfirmConnection, name);
        return message;
    }
    Message deviceAdded() {
        Message note;
        note.initWithString(Codes::DeviceAdded, "12AB34");
        note.setWord(20, 0x1234);
        return note;
    }

    ServerEnvironment environment;
    SERVER::IPCConnection connection{"OVHWTest0001", std::nullopt};
};

TEST_F(PipeConnectionTest, OpeningWritesTheReplyAndCreatesTheRequestPipes) {
    Message attach = attachRequest(2);
    EXPECT_TRUE(connection.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, [](uint64_t, Message&) { return true; }, 0));
    EXPECT_EQ(attach.replyStatus(), FourCC::True);
    EXPECT_EQ(attach.replySendPortName(), "OVHWTest0001Request");
    EXPECT_EQ(attach.replyReceivePortName(), "OVHWTest0001Notification");
    EXPECT_EQ(connection.clientProtocolVersion(), 2);
    EXPECT_TRUE(std::filesystem::exists(environment.socket("OVHWTest0001Request")));
    EXPECT_TRUE(std::filesystem::exists(environment.socket("OVHWTest0001RequestMidi")));

    connection.close();
    EXPECT_FALSE(std::filesystem::exists(environment.socket("OVHWTest0001Request")));
}

TEST_F(PipeConnectionTest, ConfirmationLinksOnlyToTheIssuedNotificationPipe) {
    Message attach = attachRequest(3);
    connection.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, {}, 0);
    Message beforeConnect = deviceAdded();
    EXPECT_FALSE(connection.send(beforeConnect));

    ClientNotificationPipe elsewhere("OVHWOther0002Notification");
    Message notIssued = confirm("OVHWOther0002Notification");
    EXPECT_FALSE(connection.connect(notIssued, {}));
    EXPECT_EQ(notIssued.word(16), 0u);
    EXPECT_EQ(notIssued.replyOffset(), 16u);

    Message withPath = confirm("../pipes/OVHWTest0001Notification");
    EXPECT_FALSE(connection.connect(withPath, {}));

    Message noPipeYet = confirm("OVHWTest0001Notification");
    EXPECT_FALSE(connection.connect(noPipeYet, {}));
    EXPECT_EQ(noPipeYet.word(16), 0u);

    ClientNotificationPipe client("OVHWTest0001Notification");
    Message unterminated = confirm("OVHWTest0001Notification");
    unterminated.setRequestSize(4 + 12 + 10);
    EXPECT_FALSE(connection.connect(unterminated, {}));

    Message issued = confirm("OVHWTest0001Notification");
    EXPECT_TRUE(connection.connect(issued, {}));
    EXPECT_EQ(issued.word(16), FourCC::True);
    EXPECT_TRUE(connection.isConnected());
    Message again = confirm("OVHWTest0001Notification");
    EXPECT_FALSE(connection.connect(again, {}));
    EXPECT_TRUE(elsewhere.received().empty());
}

TEST_F(PipeConnectionTest, DeviceNotificationsAreConvertedForProtocolTwoClientsOnly) {
    for (const uint8_t version : {uint8_t(2), uint8_t(3)}) {
        SERVER::IPCConnection client("OVHWVersion" + std::to_string(version), std::nullopt);
        Message attach = attachRequest(version);
        client.openReceivePorts(
            attach, [](uint64_t, Message&) { return true; }, {}, 0);
        ClientNotificationPipe pipe(client.notificationPipeName());
        Message issued = confirm(client.notificationPipeName());
        ASSERT_TRUE(client.connect(issued, {}));

        Message note = deviceAdded();
        ASSERT_TRUE(client.send(note));
        ASSERT_TRUE(waitUntil([&] { return pipe.received().size() == 1; }));
        const Message arrived = pipe.received()[0];
        EXPECT_EQ(arrived.version(), version);
        EXPECT_EQ(arrived.word(20), 0x1234u);
        if (version == 2) {
            EXPECT_EQ(arrived.requestSize(), 30u);
            EXPECT_EQ(arrived.textUTF16At(28, 512), "12AB34");
        } else {
            EXPECT_EQ(arrived.requestSize(), note.requestSize());
            EXPECT_EQ(arrived.textAt(28, 512), "12AB34");
        }
    }
}

TEST_F(PipeConnectionTest, ABrokenNotificationPipeCallsTheDropHandler) {
    Message attach = attachRequest(3);
    connection.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, {}, 0);
    auto client = std::make_unique<ClientNotificationPipe>("OVHWTest0001Notification");
    std::atomic<int> drops{0};
    Message issued = confirm("OVHWTest0001Notification");
    ASSERT_TRUE(connection.connect(issued, [&](uint64_t) { ++drops; }));

    client.reset();
    for (int i = 0; i < 20 && drops.load() == 0; ++i) {
        Message note = deviceAdded();
        connection.send(note);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(drops.load(), 0);
}

TEST_F(PipeConnectionTest, AClientClosingOnlyItsNotificationPipeIsDroppedWithoutWaitingForASend) {
    OV::Platform::PipeHangupWatcher hangups;
    SERVER::IPCConnection watched{"OVHWTest0004", std::nullopt, &hangups};
    std::atomic<int> drops{0};
    watched.setDropFunction([&] { ++drops; });
    Message attach = attachRequest(3);
    ASSERT_TRUE(watched.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, {}, 0));
    OV::Platform::PipeConnection requests; // stays connected throughout
    ASSERT_TRUE(requests.connect(environment.socket("OVHWTest0004Request"), 1000).ok());
    auto client = std::make_unique<ClientNotificationPipe>("OVHWTest0004Notification");
    Message issued = confirm("OVHWTest0004Notification");
    ASSERT_TRUE(watched.connect(issued, {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(drops, 0) << "a linked notification pipe is no drop";

    client.reset();
    EXPECT_TRUE(waitUntil([&] { return drops == 1; }, std::chrono::seconds(1)));
    Message note = deviceAdded();
    watched.send(note);
    requests.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(drops, 1) << "the later send and the request pipe's loss are the same drop";
}

TEST_F(PipeConnectionTest, ANotificationPipeOfAnotherUserIsRefused) {
    // A connection attached by another user than the one that created the pipe.
    SERVER::IPCConnection stranger{"OVHWTest0002",
                                   PeerIdentity{1, OV::TestSupport::strangerId(), OV::TestSupport::strangerId()}};
    Message attach = attachRequest(3);
    stranger.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, {}, 0);
    ClientNotificationPipe ours("OVHWTest0002Notification");
    Message confirmation = confirm("OVHWTest0002Notification");
    EXPECT_FALSE(stranger.connect(confirmation, {}));
    EXPECT_EQ(confirmation.word(16), 0u);
    EXPECT_FALSE(stranger.isConnected());
}

TEST_F(PipeConnectionTest, ANotificationPipePlantedByAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user to run a peer as nobody";
    }
    Message attach = attachRequest(3);
    connection.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, {}, 0);
    // Another user gets into the folder first and listens under the issued name.
    const std::filesystem::path pipes = environment.pipes();
    ::chmod(pipes.parent_path().c_str(), 0755);
    ::chmod(pipes.c_str(), 0777);
    ASSERT_TRUE(OV::TestSupport::userCanReach(pipes)) << "nobody cannot enter " << pipes;
    const std::string planted = (pipes / "OVHWTest0001Notification").string();
    const std::string script = "import socket,sys,time\n"
                               "s=socket.socket(socket.AF_UNIX)\n"
                               "s.bind(sys.argv[1])\n"
                               "s.listen(4)\n"
                               "time.sleep(30)\n";
    IPCTesting::ChildProcess plant("/usr/bin/python3", {"-c", script, planted}, IPCTesting::RunAs::Nobody);
    ASSERT_TRUE(plant.started());
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return std::filesystem::exists(planted); }));

    Message confirmation = confirm("OVHWTest0001Notification");
    EXPECT_FALSE(connection.connect(confirmation, {}));
    EXPECT_EQ(confirmation.word(16), 0u);
    EXPECT_FALSE(connection.isConnected());
}

TEST_F(PipeConnectionTest, APeerThatLeavesAnyRequestPipeOrNeverComesIsReportedOnceAndAStopIsNot) {
    std::atomic<int> drops{0};
    connection.setDropFunction([&] { ++drops; });
    Message attach = attachRequest(3);
    ASSERT_TRUE(connection.openReceivePorts(
        attach, [](uint64_t, Message&) { return true; }, [](uint64_t, Message&) { return true; }, 0));
    OV::Platform::PipeConnection requests;
    OV::Platform::PipeConnection midi;
    ASSERT_TRUE(requests.connect(environment.socket("OVHWTest0001Request"), 1000).ok());
    ASSERT_TRUE(midi.connect(environment.socket("OVHWTest0001RequestMidi"), 1000).ok());
    midi.close();
    ASSERT_TRUE(waitUntil([&] { return drops == 1; }));
    requests.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(drops, 1) << "the second pipe's loss is the same drop";

    SERVER::IPCConnection dawdler("OVHWTest0002", std::nullopt);
    std::atomic<int> dawdlerDrops{0};
    dawdler.setDropFunction([&] { ++dawdlerDrops; });
    dawdler.setConnectTimeout(200);
    Message second = attachRequest(3);
    ASSERT_TRUE(dawdler.openReceivePorts(
        second, [](uint64_t, Message&) { return true; }, {}, 0));
    EXPECT_TRUE(waitUntil([&] { return dawdlerDrops == 1; }, std::chrono::seconds(2)))
        << "nobody connected the request pipe within the time-out";

    SERVER::IPCConnection stopped("OVHWTest0003", std::nullopt);
    std::atomic<int> stoppedDrops{0};
    stopped.setDropFunction([&] { ++stoppedDrops; });
    Message third = attachRequest(3);
    ASSERT_TRUE(stopped.openReceivePorts(
        third, [](uint64_t, Message&) { return true; }, {}, 0));
    OV::Platform::PipeConnection peer;
    ASSERT_TRUE(peer.connect(environment.socket("OVHWTest0003Request"), 1000).ok());
    stopped.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(stoppedDrops, 0) << "closing from the server's side is no drop";
}

TEST_F(PipeConnectionTest, ASocketOfAnotherUserUnderTheRequestPipeNameFailsTheAttachAndIsLeftAlone) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user to run a peer as nobody";
    }
    const std::filesystem::path pipes = environment.pipes();
    ::chmod(pipes.parent_path().c_str(), 0755);
    ::chmod(pipes.c_str(), 0777);
    // A listening socket, and one that only looks stale (bound, never listening).
    const std::string script = "import socket,sys,time\n"
                               "s=socket.socket(socket.AF_UNIX)\n"
                               "s.bind(sys.argv[1])\n"
                               "if sys.argv[2]=='live': s.listen(4)\n"
                               "time.sleep(30)\n";
    for (const std::string kind : {"live", "stale"}) {
        SCOPED_TRACE(kind);
        const std::string base = "OVHWTest" + kind;
        const std::string planted = (pipes / (base + "Request")).string();
        IPCTesting::ChildProcess plant("/usr/bin/python3", {"-c", script, planted, kind}, IPCTesting::RunAs::Nobody);
        ASSERT_TRUE(plant.started());
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(planted); }))
            << "the other user could not reach the folder: nothing was planted";
        struct stat before {};
        ASSERT_EQ(::lstat(planted.c_str(), &before), 0);

        SERVER::IPCConnection victim(base, std::nullopt);
        Message attach = attachRequest(3);
        EXPECT_FALSE(victim.openReceivePorts(
            attach, [](uint64_t, Message&) { return true; }, {}, 0));
        EXPECT_EQ(attach.word(24), 0u) << "no 'true' for a pipe the service did not create";
        EXPECT_EQ(attach.replySize(), 12u);
        struct stat after {};
        ASSERT_EQ(::lstat(planted.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the other user's socket is not replaced";
    }
}

} // namespace
