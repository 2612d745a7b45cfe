// The IPC server behind a real main port, spoken to by the hardware-client library and by raw pipe peers.

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/DeviceSubscription.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/FamilyTable.h"
#include "OV/VAR1/IPCServer.h"

#include "platform/pipes/PipeSocket.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <thread>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;
using namespace OV::QHL2::SERVER::Testing;

namespace {

constexpr uint32_t kRoveType = 0x1121; // a groove box
constexpr uint32_t kOwner = makeFourCC('T', 'e', 's', 't');
constexpr uint32_t kSerialByIndex = makeCode('c', 'g', 'I');

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes()); }

    EndToEndTest() {
        rove->setSerial("RV0042");
        rove->setDevicePresent(true);
        devices->addController(kRoveType, rove);
        mainPort->setConcurrentRequests(kMainPortConcurrentRequests); // as the service's main port
        mainPort->setQuickRequests(&IPCServer::isQuickRequest);
        mainPort->open();
        mainPort->start(
            [this](uint64_t context, Message& message) { return server->dispatchRequest(context, message, "IPC"); });
    }
    ~EndToEndTest() override {
        mainPort->stop();
        mainPort.reset();
        server.reset();
    }

    // A device client attached through the client library; its notifications are counted by code.
    struct DeviceClient {
        std::shared_ptr<OV::QHL2::IPCConnection> connection = std::make_shared<OV::QHL2::IPCConnection>();
        std::mutex mutex;
        std::vector<uint32_t> notifications;
        bool attach(const std::string& identifier) {
            Message request;
            request.initAttachRequest(Codes::AttachDevice, kRoveType, kOwner, FourCC::Primary);
            request.setName(identifier);
            return connection->connect(
                request,
                [this](uint64_t, Message& message) {
                    std::lock_guard lock(mutex);
                    notifications.push_back(message.code());
                    return true;
                },
                {}, false);
        }
        uint32_t ask(uint32_t code, uint32_t argument) {
            Message message(code);
            message.setWord(16, argument);
            message.setRequestSize(8);
            message.setReply(20, 4);
            EXPECT_TRUE(connection->sendMessage(message));
            return message.word(20);
        }
    };

    // An attach of a groove-box client as raw bytes on the main port; answers the reply's bytes (empty when none).
    std::vector<uint8_t> attachRaw(const std::string& name) {
        Message attach;
        attach.initAttachRequest(Codes::AttachDevice, kRoveType, kOwner, FourCC::Primary);
        attach.setName(name);
        OV::Platform::PipeConnection pipe;
        std::vector<uint8_t> reply(2048, 0);
        if (!pipe.connect(environment.socket("OVHWMainHandler"), 1000).ok() ||
            !pipe.writeFrame(attach.data() + 12, attach.requestSize(), 1000).ok()) {
            return {};
        }
        const OV::Platform::PipeResult read = pipe.readFrame(reply.data(), reply.size(), 3000);
        reply.resize(read.ok() ? read.bytes : 0);
        return reply;
    }
    static uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t offset) {
        return bytes.size() < offset + 4 ? 0xFFFFFFFF
                                         : bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                               uint32_t(bytes[offset + 3]) << 24;
    }
    bool onlyClientIsConfirmed() const {
        const auto clients = server->clients();
        return clients.size() == 1 && clients.front()->connection && clients.front()->connection->isConnected();
    }

    Message deviceAdded(uint32_t type, const std::string& serial) {
        Message note;
        note.initWithString(Codes::DeviceAdded, serial);
        note.setWord(20, type);
        return note;
    }

    ServerEnvironment environment;
    std::shared_ptr<TestDeviceManager> devices = std::make_shared<TestDeviceManager>();
    std::shared_ptr<TestController> rove = std::make_shared<TestController>("Brakka Rove");
    std::shared_ptr<OV::VAR1::IPCServer> server = std::make_shared<OV::VAR1::IPCServer>(devices);
    std::shared_ptr<MessageReceivePort> mainPort =
        std::make_shared<MessageReceivePort>(kHardwareServicePortName, true, 0);
};

// The median time of five version queries, each on its own connection.
std::chrono::milliseconds medianVersionQueryTime() {
    std::vector<std::chrono::steady_clock::duration> times;
    for (int i = 0; i < 5; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_TRUE(answersAsDevicehost());
        times.push_back(std::chrono::steady_clock::now() - asked);
    }
    std::sort(times.begin(), times.end());
    return std::chrono::duration_cast<std::chrono::milliseconds>(times[2]);
}

TEST_F(EndToEndTest, TheClientLibraryQueriesTheVersionAndSubscribes) {
    ASSERT_TRUE(answersAsDevicehost());

    std::mutex mutex;
    std::vector<std::string> added;
    AllFamiliesSubscription subscription;
    ASSERT_TRUE(subscription.subscribe(kFamilyAll, kOwner, FourCC::Primary,
                                       [&](const DeviceRecord& device, const std::string& name) {
                                           std::lock_guard lock(mutex);
                                           added.push_back(std::to_string(device.productId) + " " + name);
                                       },
                                       {}));
    ASSERT_EQ(server->clients().size(), 1u);
    const std::optional<PeerIdentity> attachedBy = server->clients().front()->attachedBy;
    ASSERT_TRUE(attachedBy.has_value()) << "the subscriber's credentials are recorded from its pipe";
    EXPECT_EQ(attachedBy->pid, int32_t(::getpid()));
    EXPECT_EQ(attachedBy->uid, uint32_t(::geteuid()));
    ASSERT_TRUE(subscription.requestDevices());
    ASSERT_TRUE(waitUntil([&] { return devices->listedTypes().size() == familyIdTable().at(kFamilyAll).size(); }));

    Message note = deviceAdded(kRoveType, "RV0042");
    server->notifySubscribers(note);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return !added.empty();
    }));
    EXPECT_EQ(added[0], std::to_string(kRoveType) + " RV0042");

    subscription.release();
    EXPECT_TRUE(waitUntil([&] { return server->clients().empty(); }));
}

TEST_F(EndToEndTest, ArrivalsReachTheSubscriptionsOfTheirFamilyTypeAndAllFamilies) {
    struct Subscriber {
        Subscriber(uint32_t subscribedId, bool reached) : id(subscribedId), expected(reached) {}
        uint32_t id;
        bool expected;
        std::atomic<int> arrivals{0};
        AllFamiliesSubscription subscription;
    };
    Subscriber subscribers[] = {
        {kFamilyGrooveBoxes, true}, {kRoveType, true}, {kFamilyAll, true}, {kFamilyDJControllers, false}};
    for (Subscriber& s : subscribers) {
        ASSERT_TRUE(s.subscription.subscribe(s.id, kOwner, FourCC::Primary,
                                             [&s](const DeviceRecord&, const std::string&) { ++s.arrivals; }, {}));
    }
    Message note = deviceAdded(kRoveType, "RV0042");
    server->notifySubscribers(note);
    ASSERT_TRUE(waitUntil([&] { return subscribers[2].arrivals.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const Subscriber& s : subscribers) {
        EXPECT_EQ(s.arrivals.load(), s.expected ? 1 : 0) << std::hex << s.id;
    }
}

TEST_F(EndToEndTest, DeviceClientsAskForTheDevicesClientList) {
    DeviceClient first;
    DeviceClient second;
    ASSERT_TRUE(first.attach("Editor"));
    ASSERT_TRUE(second.attach("Don't care"));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(first.mutex);
        return !first.notifications.empty();
    }));
    EXPECT_EQ(first.notifications.front(), Codes::DeviceState); // sent right after the confirmation

    EXPECT_EQ(first.ask(Codes::GetValueU, FourCC::ClientCount), 2u);
    const uint32_t firstSerial = first.ask(kSerialByIndex, 0);
    EXPECT_EQ(firstSerial, server->clients().front()->properties.serial);
    EXPECT_EQ(first.ask(kSerialByIndex, 2), 0u);

    Message name;
    name.initWithString(Codes::ClientName, "Mixer Desk");
    ASSERT_TRUE(first.connection->sendMessage(name));
    first.ask(Codes::GetValueU, FourCC::ClientCount); // answered after the name request, which has no answer
    Message query(Codes::ClientNameByIndex);
    query.setWord(16, firstSerial);
    query.setRequestSize(8);
    query.setReply(24, 516);
    ASSERT_TRUE(second.connection->sendMessage(query));
    EXPECT_EQ(query.stringField(), "Mixer Desk");

    second.connection->disconnect();
    EXPECT_TRUE(waitUntil([&] { return server->clients().size() == 1; }));
    EXPECT_EQ(first.ask(Codes::GetValueU, FourCC::ClientCount), 1u);
}

TEST_F(EndToEndTest, AClientThatVanishesIsRemovedOnTheNextSend) {
    DeviceClient client;
    ASSERT_TRUE(client.attach("Gone"));
    const uint64_t id = server->clients().front()->clientId;
    client.connection->close(); // no detach: the pipes just go away

    Message note(Codes::ValueChangedU);
    note.setRequestSize(12);
    note.setReply(16, 0);
    ASSERT_TRUE(waitUntil([&] {
        server->sendToClients(rove.get(), note, 0, 0);
        server->waitForBackgroundWork();
        return server->clients().empty();
    }));
    EXPECT_EQ(rove->removed(), std::vector<uint64_t>{id});
}

TEST_F(EndToEndTest, HostileRequestsAreRefusedOrDroppedAndOthersAreStillServed) {
    auto oneShot = [&](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        OV::Platform::PipeConnection pipe;
        if (!pipe.connect(environment.socket("OVHWMainHandler"), 1000).ok()) {
            return OV::Platform::PipeStatus::Failed;
        }
        pipe.writeFrame(frame.data(), frame.size(), 1000);
        reply.assign(2048, 0);
        const OV::Platform::PipeResult read = pipe.readFrame(reply.data(), reply.size(), 3000);
        reply.resize(read.bytes);
        return read.status;
    };
    auto frameOf = [](const Message& message) {
        return std::vector<uint8_t>(message.data() + 12, message.data() + 12 + message.requestSize());
    };
    std::vector<uint8_t> reply;

    std::vector<uint8_t> oversized(40000, 0xAB); // longer than the main port's buffer
    EXPECT_EQ(oneShot(oversized, reply), OV::Platform::PipeStatus::Closed);

    Message unterminated;
    unterminated.initAttachRequest(Codes::AttachDevice, kRoveType, kOwner, FourCC::Primary);
    unterminated.setName(std::string(40, 'n'));
    unterminated.setRequestSize(20 + 40); // the name without its zero
    ASSERT_EQ(oneShot(frameOf(unterminated), reply), OV::Platform::PipeStatus::Ok);
    ASSERT_GE(reply.size(), 4u);
    EXPECT_EQ(reply[0] | reply[1] << 8 | reply[2] << 16 | uint32_t(reply[3]) << 24, ErrorCode::UnknownRole);

    Message tiny(Codes::ServiceVersion);
    tiny.setRequestSize(2);
    EXPECT_EQ(oneShot(frameOf(tiny), reply), OV::Platform::PipeStatus::Closed); // not recognised: no reply

    std::vector<std::thread> burst;
    std::atomic<int> answered{0};
    for (int i = 0; i < 48; ++i) {
        burst.emplace_back([&] {
            OV::QHL2::IPCConnection connection;
            uint32_t version = 0;
            uint32_t protocol = 0;
            if (connection.queryServiceVersion(version, protocol) && version == 0x20802u) {
                ++answered;
            }
        });
    }
    for (std::thread& thread : burst) {
        thread.join();
    }
    EXPECT_EQ(answered.load(), 48);
    EXPECT_TRUE(server->clients().empty());
}

TEST_F(EndToEndTest, APeerOfAnotherUserIsRefusedBeforeItIsRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user to run a peer as nobody";
    }
    // Let the stranger reach the socket, so that only the server's own check stands in its way.
    const std::string root = std::filesystem::path(environment.pipes()).parent_path().string();
    ::chmod(root.c_str(), 0755);
    ::chmod(environment.pipes().c_str(), 0755);
    ::chmod((environment.socket("OVHWMainHandler")).c_str(), 0666);
    ASSERT_TRUE(OV::TestSupport::userCanReach(environment.pipes())) << "nobody cannot enter " << environment.pipes();
    // Exit status 3: connected, then refused; 4: could not connect at all.
    const std::string script = "import socket,struct,sys\n"
                               "s=socket.socket(socket.AF_UNIX)\n"
                               "s.settimeout(5)\n"
                               "try:\n"
                               "  s.connect(sys.argv[1])\n"
                               "except OSError:\n"
                               "  sys.exit(4)\n"
                               "m=struct.pack('<I',0x03536756)\n"
                               "try:\n"
                               "  s.sendall(struct.pack('<I',len(m))+m)\n"
                               "  d=s.recv(64)\n"
                               "except OSError:\n"
                               "  d=b''\n"
                               "sys.exit(0 if d else 3)\n";
    EXPECT_EQ(IPCTesting::runAsNobody("/usr/bin/python3", {"-c", script, environment.socket("OVHWMainHandler")}), 3);

    EXPECT_TRUE(answersAsDevicehost());
}

// An outside client process: attaches to the groove box, confirms its notification pipe, then waits to be killed.
const std::string kConfirmingClient = R"(import os,socket,struct,sys,time
pipes=sys.argv[1]
def frame(s,b): s.sendall(struct.pack('<I',len(b))+b)
def exact(s,n):
  d=b''
  while len(d)<n:
    c=s.recv(n-len(d))
    if not c: raise ConnectionError('closed')
    d+=c
  return d
def read(s): return exact(s,struct.unpack('<I',exact(s,4))[0])
def fourcc(t): return struct.unpack('>I',t.encode())[0]
def mid(t): t=(t+'\0\0')[:3]; return (3<<24)|(ord(t[0])<<16)|(ord(t[1])<<8)|ord(t[2])
name=b'Killed\0'
m=socket.socket(socket.AF_UNIX); m.connect(os.path.join(pipes,'OVHWMainHandler'))
frame(m,struct.pack('<IIIII',mid('DI'),0x1121,fourcc('Test'),fourcc('prmy'),len(name))+name)
r=read(m); m.close()
if struct.unpack_from('<I',r,0)[0]!=fourcc('true'): sys.exit(4)
n1=struct.unpack_from('<I',r,4)[0]; req=r[8:8+n1-1].decode()
n2=struct.unpack_from('<I',r,8+n1)[0]; note=r[12+n1:12+n1+n2-1].decode()
l=socket.socket(socket.AF_UNIX); l.bind(os.path.join(pipes,note)); l.listen(1)
q=socket.socket(socket.AF_UNIX); q.connect(os.path.join(pipes,req))
b=note.encode()+b'\0'
frame(q,struct.pack('<IIII',mid('@C'),0,0,len(b))+b)
if read(q)!=struct.pack('<I',fourcc('true')): sys.exit(5)
c,_=l.accept()
time.sleep(60)
)";

// The pipe hang-up watcher's thread and the server's worker, which start with the server's first client and stay for
// the next ones.
constexpr size_t kFirstClientThreads = 2;

TEST_F(EndToEndTest, AClientKilledAfterConfirmingIsRemovedWithinASecondWithEverythingItHeld) {
    ASSERT_TRUE(answersAsDevicehost()); // the main port's first use is paid for before counting
    const size_t threadsBefore = settledThreadCount() + kFirstClientThreads;
    const size_t descriptorsBefore = openDescriptorCount();

    IPCTesting::ChildProcess client("/usr/bin/python3", {"-c", kConfirmingClient, environment.pipes()});
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(waitUntil([&] { return onlyClientIsConfirmed(); }, std::chrono::seconds(10)));
    const uint64_t id = server->clients().front()->clientId;

    client.kill(SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return server->clients().empty(); }, std::chrono::seconds(1)));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(1));
    client.wait();
    server->waitForBackgroundWork();
    EXPECT_EQ(rove->removed(), std::vector<uint64_t>{id}) << "one removal, however many of its pipes broke";
    EXPECT_TRUE(waitUntil([&] {
        return processThreadCount() == threadsBefore && openDescriptorCount() == descriptorsBefore;
    })) << processThreadCount()
        << " threads (" << threadsBefore << " before), " << openDescriptorCount() << " descriptors ("
        << descriptorsBefore << " before)";
}

TEST_F(EndToEndTest, AnAttachNeverFollowedByAConnectionIsRemovedAfterTheConnectTimeOut) {
    ClientLimits limits;
    limits.connectTimeoutMs = 300;
    server->setClientLimits(limits);
    ASSERT_TRUE(answersAsDevicehost());
    const size_t threadsBefore = settledThreadCount() + kFirstClientThreads;

    const std::vector<uint8_t> reply = attachRaw("Dawdler");
    ASSERT_EQ(wordAt(reply, 0), FourCC::True) << "the attach answer is unchanged";
    ASSERT_EQ(server->clients().size(), 1u);
    const uint64_t id = server->clients().front()->clientId;
    // The main-port worker that answered may still be on its way out; the request pipe waits without a thread.
    EXPECT_TRUE(waitUntil([&] { return processThreadCount() == threadsBefore; }))
        << processThreadCount() << " threads (" << threadsBefore << " before): a waiting request pipe costs none";

    ASSERT_TRUE(waitUntil([&] { return server->clients().empty(); }, std::chrono::seconds(3)));
    server->waitForBackgroundWork();
    EXPECT_EQ(rove->removed(), std::vector<uint64_t>{id});
    EXPECT_TRUE(waitUntil([&] { return processThreadCount() == threadsBefore; }));
}

TEST_F(EndToEndTest, APeerUserOverItsClientLimitGetsNoPipesAndTheOthersKeepTheirs) {
    ClientLimits limits;
    limits.perUser = 2;
    server->setClientLimits(limits);
    EXPECT_EQ(wordAt(attachRaw("First"), 0), FourCC::True);
    EXPECT_EQ(wordAt(attachRaw("Second"), 0), FourCC::True);

    const std::vector<uint8_t> refused = attachRaw("Third");
    ASSERT_EQ(refused.size(), 12u) << "status and both name counts, all 0";
    EXPECT_EQ(wordAt(refused, 0), 0u);
    EXPECT_EQ(wordAt(refused, 4), 0u);
    EXPECT_EQ(wordAt(refused, 8), 0u);
    EXPECT_EQ(server->clients().size(), 2u);

    AllFamiliesSubscription subscription; // every kind of client counts
    EXPECT_FALSE(subscription.subscribe(kFamilyAll, kOwner, FourCC::Primary, {}, {}));
    EXPECT_EQ(server->clients().size(), 2u);

    server->removeClient(server->clients().front());
    EXPECT_EQ(wordAt(attachRaw("Fourth"), 0), FourCC::True) << "a removed client frees its place";
}

// A user floods the main port with attaches it never follows up, from processes of its own. It gets its share
// of the pending clients and no more, the waiting attaches cost no thread, and another user's client attaches and is
// served at once. The flooder's identity is given to the server as a pipe peer's would be; the other client is
// this test's own user over real pipes. The flood runs under the descriptor limit a service gets by default, which
// a thread and a socket per waiting attach used up.
TEST_F(EndToEndTest, AnAttachFloodOfOneUserKeepsNoOtherClientAway) {
    ASSERT_TRUE(answersAsDevicehost());
    const size_t threadsBefore = settledThreadCount();
    rlimit savedLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &savedLimit), 0);
    rlimit flooded = savedLimit;
    flooded.rlim_cur = std::min<rlim_t>(savedLimit.rlim_cur, rlim_t(openDescriptorCount() + 1024));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &flooded), 0);

    const uint32_t flooder = ::geteuid() == 54321 ? 54322 : 54321;
    size_t accepted = 0;
    for (int32_t i = 0; i < 1024; ++i) {
        const CurrentPeerScope peer(PeerIdentity{100000 + i, flooder, flooder});
        Message attach;
        attach.initAttachRequest(Codes::AttachDevice, kRoveType, kOwner, FourCC::Primary);
        attach.setName("Flood" + std::to_string(i));
        attach.setReply(AttachFrame::kReplyOffset, AttachFrame::kReplySize);
        server->dispatchRequest(0, attach, "IPC");
        accepted += attach.replyStatus() == FourCC::True ? 1 : 0;
    }
    const ClientLimits limits;
    EXPECT_EQ(accepted, limits.pendingPerUser) << "the flooding user's share of the pending clients";
    EXPECT_LE(processThreadCount(), threadsBefore + 2) << "waiting attaches cost no thread each";

    DeviceClient other;
    const auto asked = std::chrono::steady_clock::now();
    const bool attached = other.attach("Other");
    const uint32_t served = attached ? other.ask(Codes::GetValueU, FourCC::ClientCount) : 0;
    const auto took = std::chrono::steady_clock::now() - asked;
    ::setrlimit(RLIMIT_NOFILE, &savedLimit);
    ASSERT_TRUE(attached) << other.connection->getErrorText();
    EXPECT_NE(served, 0u) << "the attached client is answered";
    EXPECT_LT(took, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

TEST_F(EndToEndTest, TwentyIdleConnectionsOnTheMainPortDoNotDelayAnotherClientsQuery) {
    ASSERT_TRUE(answersAsDevicehost());
    std::vector<std::unique_ptr<OV::Platform::PipeConnection>> idle;
    for (int i = 0; i < 20; ++i) {
        auto connection = std::make_unique<OV::Platform::PipeConnection>();
        ASSERT_TRUE(connection->connect(environment.socket("OVHWMainHandler"), 1000).ok());
        idle.push_back(std::move(connection));
    }
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(answersAsDevicehost());
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";

    // The silent ones are closed once their own read time-out has passed.
    uint8_t buffer[16];
    EXPECT_EQ(idle.front()->readFrame(buffer, sizeof buffer, 4000).status, OV::Platform::PipeStatus::Closed);
}

TEST_F(EndToEndTest, ASlowSenderOfALongRequestDoesNotDelayAnotherClientsQuery) {
    ASSERT_TRUE(answersAsDevicehost());
    // A peer announces a frame of 60 MB and sends its first kilobyte, then stalls.
    OV::Platform::PipeConnection slow;
    ASSERT_EQ(slow.connect(environment.socket("OVHWMainHandler"), 2000).status, OV::Platform::PipeStatus::Ok);
    std::vector<uint8_t> start(4 + 1024, 0x55);
    const uint32_t announced = 60u * 1024 * 1024;
    std::memcpy(start.data(), &announced, 4);
    ASSERT_EQ(slow.writeUnframed(start.data(), start.size(), 2000).status, OV::Platform::PipeStatus::Ok);

    EXPECT_LT(medianVersionQueryTime(), std::chrono::milliseconds(100));
    // The too long request is dropped with its connection.
    uint8_t buffer[16];
    EXPECT_EQ(slow.readFrame(buffer, sizeof buffer, 4000).status, OV::Platform::PipeStatus::Closed);
}

TEST_F(EndToEndTest, AnAttachWaitingForASilentUnitDoesNotDelayAnotherClientsQuery) {
    ASSERT_TRUE(answersAsDevicehost());
    std::mutex mutex;
    std::condition_variable changed;
    bool looking = false;
    bool unitAnswered = false;
    devices->setOnFindDevice([&] {
        std::unique_lock lock(mutex);
        looking = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [&] { return unitAnswered; });
    });
    std::vector<uint8_t> attachReply;
    std::thread attach([&] { attachReply = attachRaw("Waiting"); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return looking; }));
    }
    const std::chrono::milliseconds took = medianVersionQueryTime();
    {
        std::lock_guard lock(mutex);
        unitAnswered = true;
        changed.notify_all();
    }
    attach.join();
    EXPECT_LT(took, std::chrono::milliseconds(100));
    EXPECT_EQ(wordAt(attachReply, 0), FourCC::True) << "the attach itself is answered once the unit is";
}

TEST_F(EndToEndTest, AForwardPortNamingThisServersOwnPortIsRefused) {
    constexpr uint32_t kForwardedType = 0x1700;
    devices->setForwardPort(kForwardedType, kHardwareServicePortName);
    Message attach;
    attach.initAttachRequest(Codes::AttachDevice, kForwardedType, kOwner, FourCC::Primary);
    attach.setName("Loop");
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(Message::sendToNamedPort(attach, kHardwareServicePortName));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(attach.replyStatus(), ErrorCode::UnknownController);
    EXPECT_TRUE(server->clients().empty());
}

} // namespace
