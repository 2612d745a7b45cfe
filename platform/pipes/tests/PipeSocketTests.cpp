#include "platform/pipes/PipeFolder.h"
#include "platform/pipes/PipeHangupWatcher.h"
#include "platform/pipes/PipeRequestQueue.h"
#include "platform/pipes/PipeSocket.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/OtherUser.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/ThreadWakeups.h"

#include "OV/TestSupport/ExpectedTestSupport.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <grp.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <numeric>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OV::Platform;
using namespace std::chrono_literals;
using OV::TestSupport::errorNumberOf;

namespace {

// A temporary folder of the test's own.
class PipeFolderTest : public ::testing::Test {
protected:
    PipeFolderTest() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovpipe-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_folder = ::mkdtemp(buffer.data()) ? buffer.data() : "";
    }
    ~PipeFolderTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string m_folder;
};

// Sockets in the temporary folder, under the tests' short pipe names (at most 8 characters).
class PipeSocketTest : public PipeFolderTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.empty()) << "no temporary folder";
        if (!pipeSocketPath(m_folder, std::string(8, 'n'))) {
            GTEST_SKIP() << "the temporary folder " << m_folder << " is too deep for a socket path";
        }
    }

    std::string path(const std::string& name) const { return pipeSocketPath(m_folder, name).value(); }

    // A listener and one connected pair: client end and accepted end.
    void connectPair(PipeListener& listener, PipeConnection& client, PipeConnection& server) {
        ASSERT_TRUE(listener.create(path("pair")).ok());
        ASSERT_TRUE(client.connect(path("pair"), 1000).ok());
        const auto peer = listener.accept(server, 1000);
        ASSERT_TRUE(peer);
        EXPECT_EQ(peer->uid, ::geteuid());
    }
};

TEST_F(PipeSocketTest, FramesKeepTheirBoundariesAtAnySize) {
    PipeListener listener;
    PipeConnection client;
    PipeConnection server;
    connectPair(listener, client, server);

    const std::vector<size_t> sizes = {1, 0, 4, 65535, 65536, 600000, 3};
    std::thread writer([&] {
        for (size_t size : sizes) {
            std::vector<uint8_t> frame(size);
            std::iota(frame.begin(), frame.end(), uint8_t(size));
            EXPECT_TRUE(client.writeFrame(frame.data(), frame.size(), 5000).ok());
        }
    });
    std::vector<uint8_t> buffer(700000);
    for (size_t size : sizes) {
        const PipeResult read = server.readFrame(buffer.data(), buffer.size(), 5000);
        ASSERT_TRUE(read.ok()) << size;
        ASSERT_EQ(read.bytes, size);
        std::vector<uint8_t> expected(size);
        std::iota(expected.begin(), expected.end(), uint8_t(size));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << size;
    }
    writer.join();
}

TEST_F(PipeSocketTest, ReadOutcomes) {
    PipeListener listener;
    PipeConnection client;
    PipeConnection server;
    connectPair(listener, client, server);
    uint8_t small[8];

    EXPECT_EQ(server.readFrame(small, sizeof small, 50).status, PipeStatus::TimedOut);

    const std::vector<uint8_t> big(100, 7);
    ASSERT_TRUE(client.writeFrame(big.data(), big.size(), 1000).ok());
    ASSERT_TRUE(client.writeFrame("ok", 2, 1000).ok());
    const PipeResult tooLong = server.readFrame(small, sizeof small, 1000);
    EXPECT_EQ(tooLong.status, PipeStatus::TooLong);
    EXPECT_EQ(tooLong.bytes, 100u);
    const PipeResult next = server.readFrame(small, sizeof small, 1000);
    ASSERT_TRUE(next.ok()) << "the long frame was drained";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), next.bytes), "ok");

    StopEvent stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(50ms);
        stop.set();
    });
    EXPECT_EQ(server.readFrame(small, sizeof small, kWaitForever, &stop).status, PipeStatus::Stopped);
    stopper.join();
    EXPECT_TRUE(stop.isSet());
    stop.reset();
    EXPECT_FALSE(stop.isSet());

    ASSERT_TRUE(client.writeFrame(nullptr, 0, 1000).ok());
    const PipeResult empty = server.readFrame(small, sizeof small, 1000);
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.bytes, 0u);

    // A length beyond any frame means the stream is not framed by a peer of ours: the connection is given up.
    const int raw = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path("pair").c_str());
    ASSERT_EQ(::connect(raw, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    PipeConnection accepted;
    ASSERT_TRUE(listener.accept(accepted, 1000));
    const uint8_t garbage[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(::write(raw, garbage, sizeof garbage), 4);
    const PipeResult broken = accepted.readFrame(small, sizeof small, 1000);
    EXPECT_EQ(broken.status, PipeStatus::Closed);
    EXPECT_EQ(broken.error, EPROTO);
    ::close(raw);

    client.close();
    EXPECT_EQ(server.readFrame(small, sizeof small, 1000).status, PipeStatus::Closed);
    EXPECT_EQ(server.writeFrame("x", 1, 1000).status, PipeStatus::Closed);
}

// A reader learns a frame's length before it reads the frame, so that it can make room: the length is answered
// once its four bytes are there, the frame itself stays for readFrame, and a peer that leaves ends the wait.
TEST_F(PipeSocketTest, AFramesLengthIsAnsweredBeforeItsBody) {
    PipeConnection client;
    PipeConnection server;
    ASSERT_TRUE(PipeConnection::makePair(client, server).ok());

    const auto nothingYet = server.waitForFrameLength(30);
    ASSERT_FALSE(nothingYet);
    EXPECT_EQ(nothingYet.error().status, PipeStatus::TimedOut);

    const std::vector<uint8_t> body(70000, 5); // longer than what a connection stages
    ASSERT_TRUE(client.writeFrame(body.data(), body.size(), 1000).ok());
    const auto length = server.waitForFrameLength(1000);
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, body.size());
    EXPECT_EQ(server.announcedFrameLength(), body.size());
    std::vector<uint8_t> read(*length);
    const PipeResult frame = server.readFrame(read.data(), read.size(), 1000);
    ASSERT_TRUE(frame.ok());
    EXPECT_EQ(read, body);

    client.close();
    const auto gone = server.waitForFrameLength(1000);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().status, PipeStatus::Closed);
}

// A peer whose credentials are refused is disconnected before a byte is read, and the refusal names it, so that a
// server can log who was turned away.
TEST_F(PipeSocketTest, ARefusedPeerIsDisconnectedAndNamedByTheRefusal) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the super-user can connect as another user";
    }
    PipeListener listener;
    ASSERT_TRUE(listener.create(path("refuse")).ok());
    ASSERT_EQ(::chmod(m_folder.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path("refuse").c_str(), 0666), 0);
    if (!OV::TestSupport::userCanReach(m_folder)) {
        GTEST_SKIP() << "the user nobody cannot reach " << m_folder;
    }
    PipeConnection server;
    OV::GP::Expected<PeerCredentials, PipeAcceptFailure> accepted;
    std::thread acceptor([&] { accepted = listener.accept(server, 10000); });
    const bool turnedAway = OV::TestSupport::runInChild(
        [&] {
            PipeConnection client;
            uint8_t buffer[4];
            return client.connect(path("refuse"), 1000).ok() &&
                   client.readFrame(buffer, sizeof buffer, 10000).status == PipeStatus::Closed;
        },
        OV::TestSupport::NobodyId);
    acceptor.join();
    EXPECT_TRUE(turnedAway) << "nobody connected and was then disconnected";
    ASSERT_FALSE(accepted);
    EXPECT_EQ(accepted.error().status, PipeStatus::Refused);
    EXPECT_EQ(accepted.error().refusedPeer.uid, OV::TestSupport::NobodyId);
    EXPECT_FALSE(server.isOpen());
}

TEST_F(PipeSocketTest, ArrivedFramesCanBeDiscarded) {
    PipeListener listener;
    PipeConnection client;
    PipeConnection server;
    connectPair(listener, client, server);
    ASSERT_TRUE(server.writeFrame("stale1", 6, 1000).ok());
    ASSERT_TRUE(server.writeFrame("stale2", 6, 1000).ok());
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(client.discardArrivedFrames(), 2u);
    ASSERT_TRUE(server.writeFrame("fresh", 5, 1000).ok());
    char buffer[16];
    const PipeResult read = client.readFrame(buffer, sizeof buffer, 1000);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(buffer, read.bytes), "fresh");
}

TEST_F(PipeSocketTest, AllBusyAnswersBusyAfterTheTimeout) {
    PipeListener listener;
    ASSERT_TRUE(listener.create(path("busy")).ok());
    std::vector<std::unique_ptr<PipeConnection>> queued;
    PipeResult result;
    for (int i = 0; i < 1000; ++i) { // fills the listener's queue; nobody accepts
        auto connection = std::make_unique<PipeConnection>();
        result = connection->connect(path("busy"), 0);
        if (!result.ok()) {
            break;
        }
        queued.push_back(std::move(connection));
    }
    ASSERT_EQ(result.status, PipeStatus::Busy);
    PipeConnection late;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(late.connect(path("busy"), 200).status, PipeStatus::Busy);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
}

TEST_F(PipeSocketTest, ListenersReplaceOnlyStaleSockets) {
    {
        PipeListener first;
        ASSERT_TRUE(first.create(path("owned")).ok());
        PipeListener second;
        EXPECT_EQ(second.create(path("owned")).error, EADDRINUSE) << "a live pipe is not taken over";
        first.close();
        EXPECT_FALSE(std::filesystem::exists(path("owned")));
    }
    std::ofstream(path("file")) << "data";
    PipeListener onFile;
    EXPECT_EQ(onFile.create(path("file")).error, EEXIST);
    EXPECT_TRUE(std::filesystem::is_regular_file(path("file")));

    // A socket file nobody listens on any more (its process died) is stale.
    ASSERT_TRUE(OV::TestSupport::makeStaleSocket(path("orphan")));
    PipeListener replacing;
    EXPECT_TRUE(replacing.create(path("orphan")).ok());
    PipeConnection client;
    EXPECT_TRUE(client.connect(path("orphan"), 100).ok());

    // Another user's socket is never replaced, stale or not, not even by the super-user.
    if (::geteuid() == 0) {
        ASSERT_TRUE(OV::TestSupport::makeStaleSocket(path("theirs")));
        ASSERT_EQ(::lchown(path("theirs").c_str(), OV::TestSupport::NobodyId, OV::TestSupport::NobodyId), 0);
        PipeListener notTheirs;
        EXPECT_EQ(notTheirs.create(path("theirs")).error, EADDRINUSE);
    }
}

// Two listeners that find the same stale socket at once: one listens at the path, the other is told the path is
// taken; neither removes the socket the other just made.
TEST_F(PipeSocketTest, ListenersFindingOneStaleSocketLeaveOneListeningThere) {
    for (int round = 0; round < 200; ++round) {
        const std::string pipe = path("contested");
        ASSERT_TRUE(OV::TestSupport::makeStaleSocket(pipe));
        PipeListener listeners[2];
        PipeResult results[2];
        std::atomic<int> ready{0};
        std::thread racers[2];
        for (int i = 0; i < 2; ++i) {
            racers[i] = std::thread([&, i] {
                ++ready;
                while (ready.load() < 2) {
                    std::this_thread::yield();
                }
                results[i] = listeners[i].create(pipe);
            });
        }
        for (std::thread& racer : racers) {
            racer.join();
        }
        ASSERT_NE(results[0].ok(), results[1].ok())
            << "round " << round << ": errors " << results[0].error << ", " << results[1].error;
        EXPECT_EQ((results[0].ok() ? results[1] : results[0]).error, EADDRINUSE) << "round " << round;
        PipeConnection client;
        ASSERT_TRUE(client.connect(pipe, 1000).ok()) << "round " << round << ": the path names no listener";
        listeners[0].close();
        listeners[1].close();
        ASSERT_FALSE(std::filesystem::exists(pipe)) << "round " << round;
    }
}

// A peer that waits for a pipe's path to appear connects as soon as it sees it: the path never names a socket that
// does not listen yet, and nothing else is left in the folder. So in the temporary folder, and in a folder so deep
// that the names are shortened to fit, leaving 20 bytes for a name.
TEST_F(PipeSocketTest, APipeIsListeningOnceItsPathExists) {
    constexpr int kRounds = 1000;
    constexpr size_t kShortenedRoom = 20;
    constexpr int kTightProbes = 100;
    // Names longer than the one a listener gets ready under, so that it never has to bind at the path itself.
    const auto pipeName = [](int round) { return "listening-once-its-path-exists-" + std::to_string(round); };
    if (!pipeSocketPath(m_folder, pipeName(kRounds))) {
        GTEST_SKIP() << "the temporary folder " << m_folder << " is too deep for a long pipe name";
    }
    std::vector<std::string> folders = {m_folder};
    const size_t deepLength = 107 - kShortenedRoom - 1;
    if (m_folder.size() + 2 <= deepLength) {
        folders.push_back(m_folder + "/" + std::string(deepLength - m_folder.size() - 1, 'd'));
        std::filesystem::create_directory(folders.back());
    }
    for (const std::string& folder : folders) {
        const auto pipePath = [&](int round) { return pipeSocketPath(folder, pipeName(round)).value(); };
        std::atomic<int> probed{-1};
        std::atomic<bool> failed{false};
        std::thread creator([&] {
            for (int round = 0; round < kRounds && !failed.load(); ++round) {
                PipeListener listener;
                if (!listener.create(pipePath(round)).ok()) {
                    failed.store(true);
                    break;
                }
                while (probed.load() < round) { // kept open until the peer has tried it
                    std::this_thread::yield();
                }
            }
        });
        std::vector<std::string> refused;
        for (int round = 0; round < kRounds && !failed.load(); ++round) {
            const std::string pipe = pipePath(round);
            struct stat found {};
            // Probes as fast as it can; once the path is a while in coming, the creator is likely waiting for this
            // thread's processor (a busy machine, or both on one core), which each further probe then leaves to it.
            for (int probes = 0; ::lstat(pipe.c_str(), &found) != 0 && !failed.load(); ++probes) {
                if (probes >= kTightProbes) {
                    std::this_thread::yield();
                }
            }
            PipeConnection client;
            if (const PipeResult connected = client.connect(pipe, 0); !failed.load() && !connected.ok()) {
                refused.push_back("round " + std::to_string(round) + ": error " + std::to_string(connected.error));
            }
            probed.store(round);
        }
        creator.join();
        ASSERT_FALSE(failed.load()) << "a listener could not be created in " << folder;
        EXPECT_TRUE(refused.empty()) << folder << ": " << refused.size() << " refused, first " << refused.front();
        std::string left;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_directory()) {
                left += entry.path().filename().string() + " ";
            }
        }
        EXPECT_EQ(left, "") << folder;
    }
    if (folders.size() == 1) {
        GTEST_SKIP() << "the temporary folder " << m_folder << " is too deep to try shortened names";
    }
}

TEST_F(PipeFolderTest, NamesAndPaths) {
    for (const char* bad : {"", ".", "..", "a/b", "/abs", "tab\there", "del\x7F"}) {
        EXPECT_FALSE(isValidPipeName(bad)) << bad;
        EXPECT_FALSE(pipeSocketPath(m_folder, bad).has_value()) << bad;
    }
    EXPECT_TRUE(isValidPipeName("OVHWBrakka-Editor0001Notification"));
    EXPECT_TRUE(isValidPipeName("com.orvanta.Dawlink"));
    EXPECT_FALSE(isValidPipeName(std::string(256, 'n')));
    EXPECT_EQ(*pipeSocketPath("/run/orvanta", "OVHWMainHandler"), "/run/orvanta/OVHWMainHandler");

    // Names too long for a socket address get a stable shortened form that keeps them apart.
    const std::string longA(200, 'a');
    const std::string longB = std::string(199, 'a') + "b";
    const auto pathA = pipeSocketPath("/run/orvanta", longA);
    ASSERT_TRUE(pathA.has_value());
    EXPECT_EQ(pathA->size(), 107u) << "the longest path a socket address holds";
    EXPECT_EQ(pathA->rfind("/run/orvanta/aaaa", 0), 0u);
    EXPECT_EQ(pathA, pipeSocketPath("/run/orvanta/", longA));
    EXPECT_NE(pathA, pipeSocketPath("/run/orvanta", longB));

    // A folder too deep to leave room even for the shortened form gives no path; a path too long for a socket
    // address is refused with ENAMETOOLONG, never cut short.
    const std::string deep = "/" + std::string(110, 'd');
    EXPECT_FALSE(pipeSocketPath(deep, "p").has_value());
    EXPECT_FALSE(pipeSocketPath(deep, longA).has_value());
    EXPECT_FALSE(pipeSocketPath("/" + std::string(90, 'd'), longA).has_value()) << "no room for the hash";
    PipeListener tooDeep;
    EXPECT_EQ(tooDeep.create(deep + "/p").error, ENAMETOOLONG);
    PipeConnection toTooDeep;
    EXPECT_EQ(toTooDeep.connect(deep + "/p", 0).error, ENAMETOOLONG);

    // In a real folder: the shortened form is a working pipe, and so is a path of the longest length that fits.
    const auto shortened = pipeSocketPath(m_folder, longA);
    if (!shortened) {
        GTEST_SKIP() << "the temporary folder " << m_folder << " leaves no room for a shortened pipe name";
    }
    PipeListener listener;
    EXPECT_TRUE(listener.create(*shortened).ok());
    PipeConnection client;
    EXPECT_TRUE(client.connect(*shortened, 100).ok());
    const std::string longest = m_folder + "/" + std::string(107 - m_folder.size() - 1, 'x');
    PipeListener pastTheLimit;
    EXPECT_EQ(pastTheLimit.create(longest + "y").error, ENAMETOOLONG);
    EXPECT_FALSE(std::filesystem::exists(longest)) << "nothing was made under a name cut short";
    PipeListener atTheLimit;
    EXPECT_TRUE(atTheLimit.create(longest).ok());
    PipeConnection atTheLimitClient;
    EXPECT_TRUE(atTheLimitClient.connect(longest, 100).ok());
}

TEST_F(PipeFolderTest, PipeFolders) {
    ::setenv("OV_PIPE_DIR", m_folder.c_str(), 1);
    EXPECT_EQ(defaultPipeFolder(), m_folder);
    EXPECT_EQ(findPipeFolder("anything"), m_folder);
    ::unsetenv("OV_PIPE_DIR");

    ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    EXPECT_EQ(userPipeFolder(), m_folder + "/orvanta");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(userPipeFolder(), "");

    const std::string created = m_folder + "/pipes";
    EXPECT_EQ(errorNumberOf(preparePipeFolder(created)), 0);
    EXPECT_EQ(std::filesystem::status(created).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(created, m_folder + "/link");
    EXPECT_EQ(errorNumberOf(preparePipeFolder(m_folder + "/link")), ENOTDIR) << "a link is not a pipe folder";
    std::ofstream(m_folder + "/plain") << "x";
    EXPECT_EQ(errorNumberOf(preparePipeFolder(m_folder + "/plain")), ENOTDIR);

    // The folder a service serves from: missing (made later) or private; never one others may write into.
    EXPECT_EQ(errorNumberOf(checkServingPipeFolder(m_folder + "/missing")), 0);
    EXPECT_EQ(errorNumberOf(checkServingPipeFolder(created)), 0);
    EXPECT_EQ(errorNumberOf(checkServingPipeFolder(m_folder + "/link")), ENOTDIR);
    std::filesystem::permissions(created, std::filesystem::perms(0777));
    EXPECT_EQ(errorNumberOf(checkServingPipeFolder(created)), EPERM);
    // Shared with the group only with the sticky bit, so that no member removes or renames another's socket.
    for (const auto& [mode, error] : std::vector<std::pair<unsigned, int>>{
             {0770, EPERM}, {02770, EPERM}, {0750, 0}, {01770, 0}, {03770, 0}, {01777, EPERM}}) {
        ::chmod(created.c_str(), mode);
        EXPECT_EQ(errorNumberOf(checkServingPipeFolder(created)), error) << std::oct << mode;
    }
}

TEST(PipePeerRules, OnlyTheServicesAccountRootOrTheCallerCountAsAService) {
    const uint32_t self = ::geteuid();
    EXPECT_TRUE(isServicePeer({1, 0, 0}));
    EXPECT_TRUE(isServicePeer({1, self, 12345}));
    const passwd* account = ::getpwnam(kServiceAccountName);
    const uint32_t stranger = self == 54321 ? 54322 : 54321;
    EXPECT_FALSE(isServicePeer({1, stranger, 0})) << "another user, even with the super-user's group";
    if (const group* pipeGroup = ::getgrnam(kPipeGroupName); pipeGroup != nullptr) {
        EXPECT_FALSE(isServicePeer({1, stranger, uint32_t(pipeGroup->gr_gid)})) << "a member of the pipe group";
    }
    if (account != nullptr) {
        EXPECT_TRUE(isServicePeer({1, uint32_t(account->pw_uid), uint32_t(account->pw_gid)}));
    }
}

TEST_F(PipeSocketTest, PendingRequestsAreHandedOutFirstCompleteFirstAndSilentOnesExpire) {
    PipeListener listener;
    ASSERT_TRUE(listener.create(path("main")).ok());
    PipeRequestQueue requests(300);
    StopEvent stop;

    PipeConnection silent;
    ASSERT_TRUE(silent.connect(path("main"), 1000).ok());
    PipeConnection slow;
    ASSERT_TRUE(slow.connect(path("main"), 1000).ok());
    PipeConnection prompt;
    ASSERT_TRUE(prompt.connect(path("main"), 1000).ok());
    ASSERT_TRUE(prompt.writeFrame("prompt", 6, 1000).ok());

    std::unique_ptr<PipeConnection> ready;
    PeerCredentials peer;
    char buffer[64] = {};
    const auto asked = std::chrono::steady_clock::now();
    PipeResult read = requests.next(listener, ready, peer, buffer, sizeof buffer, &stop);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 200ms) << "the silent ones ahead of it do not hold it up";
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(buffer, read.bytes), "prompt");
    EXPECT_EQ(peer.uid, ::geteuid());
    ASSERT_TRUE(ready->writeFrame("answer", 6, 1000).ok());
    ASSERT_TRUE(prompt.readFrame(buffer, sizeof buffer, 1000).ok());
    ready.reset();

    ASSERT_TRUE(slow.writeFrame("slow", 4, 1000).ok());
    read = requests.next(listener, ready, peer, buffer, sizeof buffer, &stop);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(std::string(buffer, read.bytes), "slow");
    ready.reset();
    EXPECT_EQ(requests.pendingCount(), 1u);

    // Nothing more comes: while the queue waits, the silent connection is closed after its time-out; a stop ends
    // the wait.
    std::thread stopper([&] {
        std::this_thread::sleep_for(600ms);
        stop.set();
    });
    EXPECT_EQ(requests.next(listener, ready, peer, buffer, sizeof buffer, &stop).status, PipeStatus::Stopped);
    stopper.join();
    EXPECT_EQ(requests.pendingCount(), 0u);
    EXPECT_EQ(silent.readFrame(buffer, sizeof buffer, 1000).status, PipeStatus::Closed);
}

// A watcher that watches nothing holds no thread; its thread starts with the first watch.
TEST_F(PipeSocketTest, TheHangupWatchersThreadStartsWithItsFirstWatch) {
    const auto threads = [] {
        const std::filesystem::directory_iterator tasks("/proc/self/task");
        return std::distance(std::filesystem::begin(tasks), std::filesystem::end(tasks));
    };
    const auto before = threads();
    PipeHangupWatcher watcher;
    EXPECT_LE(threads(), before);
    EXPECT_FALSE(OV::TestSupport::threadNamed(::getpid(), "PipeHangups"));

    PipeListener listener;
    auto watched = std::make_shared<PipeConnection>();
    auto peer = std::make_unique<PipeConnection>();
    connectPair(listener, *watched, *peer);
    std::atomic<int> calls{0};
    std::promise<void> firstCall;
    const std::future<void> called = firstCall.get_future();
    const auto watch = watcher.watch(watched, [&] {
        if (++calls == 1)
            firstCall.set_value();
    });
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(threads(), before + 1);
    peer.reset();
    ASSERT_EQ(called.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(OV::TestSupport::threadNamed(::getpid(), "PipeHangups"));
}

// The sending end of a connection is watched; the peer is the accepted end.
TEST_F(PipeSocketTest, AHangUpIsReportedOnceAndOnlyAHangUp) {
    PipeListener listener;
    auto watched = std::make_shared<PipeConnection>();
    auto peer = std::make_unique<PipeConnection>();
    connectPair(listener, *watched, *peer);
    PipeHangupWatcher watcher;
    std::atomic<int> calls{0};
    std::promise<void> firstCall;
    const std::future<void> called = firstCall.get_future();
    const auto watch = watcher.watch(watched, [&] {
        if (++calls == 1)
            firstCall.set_value();
    });
    ASSERT_NE(watch, nullptr);

    // Traffic both ways, and a reply left unread on the watched end, are no hang-up.
    const uint8_t frame[4] = {1, 2, 3, 4};
    ASSERT_TRUE(watched->writeFrame(frame, sizeof frame, 1000).ok());
    uint8_t buffer[16];
    ASSERT_TRUE(peer->readFrame(buffer, sizeof buffer, 1000).ok());
    ASSERT_TRUE(peer->writeFrame(frame, sizeof frame, 1000).ok());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.load(), 0);

    peer.reset(); // the peer closes its end
    ASSERT_EQ(called.wait_for(2s), std::future_status::ready);
    std::this_thread::sleep_for(50ms); // no second call follows
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(PipeSocketTest, WatchesEndCleanlyBeforeDuringAndAfterTheirCall) {
    PipeHangupWatcher watcher;
    {
        // Ended before the hang-up: never called.
        PipeListener listener;
        auto watched = std::make_shared<PipeConnection>();
        PipeConnection peer;
        connectPair(listener, *watched, peer);
        std::atomic<int> calls{0};
        auto watch = watcher.watch(watched, [&] { ++calls; });
        watch.reset();
        peer.close();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(calls.load(), 0);
    }
    std::filesystem::remove(path("pair"));
    {
        // A peer gone before the watch began is reported at once; the callback ends its own watch without waiting
        // for itself.
        PipeListener listener;
        auto watched = std::make_shared<PipeConnection>();
        PipeConnection peer;
        connectPair(listener, *watched, peer);
        peer.close();
        std::unique_ptr<PipeHangupWatcher::Watch> watch;
        std::mutex mutex;
        std::atomic<bool> ended{false};
        bool made = false;
        {
            std::lock_guard lock(mutex);
            watch = watcher.watch(watched, [&] {
                std::lock_guard inner(mutex);
                watch.reset();
                ended = true;
            });
            made = watch != nullptr;
        }
        ASSERT_TRUE(made);
        const auto deadline = std::chrono::steady_clock::now() + 2s;
        while (!ended.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(ended.load());
    }
    std::filesystem::remove(path("pair"));
    {
        // Ending a watch while its callback runs waits for the callback to return.
        PipeListener listener;
        auto watched = std::make_shared<PipeConnection>();
        PipeConnection peer;
        connectPair(listener, *watched, peer);
        std::atomic<bool> running{false};
        std::atomic<bool> finished{false};
        auto watch = watcher.watch(watched, [&] {
            running = true;
            std::this_thread::sleep_for(200ms);
            finished = true;
        });
        peer.close();
        while (!running.load())
            std::this_thread::sleep_for(1ms);
        watch.reset();
        EXPECT_TRUE(finished.load());
    }
    // Nothing to watch.
    EXPECT_EQ(watcher.watch(std::make_shared<PipeConnection>(), [] {}), nullptr);
    EXPECT_EQ(watcher.watch(nullptr, [] {}), nullptr);
}

TEST_F(PipeSocketTest, AWatchMayOutliveItsWatcher) {
    PipeListener listener;
    auto watched = std::make_shared<PipeConnection>();
    PipeConnection peer;
    connectPair(listener, *watched, peer);
    std::atomic<int> calls{0};
    std::unique_ptr<PipeHangupWatcher::Watch> watch;
    {
        PipeHangupWatcher watcher;
        watch = watcher.watch(watched, [&] { ++calls; });
    }
    peer.close();
    std::this_thread::sleep_for(50ms);
    watch.reset();
    EXPECT_EQ(calls.load(), 0);
}

TEST(PeerRightsTest, ActingForAUser) {
    constexpr uint32_t kOwner = 1234;
    constexpr uint32_t kNobody = 65534;
    struct Case {
        const char* what;
        PeerCredentials peer;
        bool allowed;
    } cases[] = {
        {"the owner", {1, kOwner, kNobody}, true},
        {"the super-user", {1, 0, kNobody}, true},
        {"another user outside the group", {1, kNobody, kNobody}, false},
        {"credentials that could not be read", {0, uint32_t(-1), uint32_t(-1)}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mayPeerActFor(c.peer, kOwner), c.allowed) << c.what;
    }
    EXPECT_TRUE(isPeerAllowed({1, ::geteuid(), ::getegid()}));

    const group* pipeGroup = ::getgrnam(kPipeGroupName);
    if (pipeGroup == nullptr) {
        GTEST_SKIP() << "no group " << kPipeGroupName << " on this machine";
    }
    EXPECT_TRUE(mayPeerActFor({1, kNobody, uint32_t(pipeGroup->gr_gid)}, kOwner)) << "a member of the group";
}

// Descriptors passed with frames: the receiver takes those of each frame in the order they were sent, also when
// the frames arrived together, and the objects they refer to are the sender's.
TEST(PipePassedDescriptors, ArriveWithTheirFramesInOrder) {
    PipeConnection sender;
    PipeConnection receiver;
    ASSERT_TRUE(PipeConnection::makePair(sender, receiver).ok());
    receiver.acceptDescriptors(8);
    OwnedDescriptor first = createEventDescriptor();
    OwnedDescriptor second = createEventDescriptor();
    OwnedDescriptor buffer = createSharedMemory("passed", 64);
    ASSERT_TRUE(first.isValid() && second.isValid() && buffer.isValid());
    const uint8_t frame[3] = {1, 2, 3};
    const int events[] = {first.get(), second.get()};
    const int shared[] = {buffer.get()};
    ASSERT_TRUE(sender.writeFrame(frame, 1, events, 1000).ok());
    ASSERT_TRUE(sender.writeFrame(frame, 2, 1000).ok());
    ASSERT_TRUE(sender.writeFrame(frame, 3, shared, 1000).ok());
    const int tooMany[kMaxPassedDescriptors + 1] = {};
    EXPECT_EQ(sender.writeFrame(frame, 1, tooMany, 1000).status, PipeStatus::Failed);

    uint8_t read[8];
    std::vector<OwnedDescriptor> passed;
    const auto take = [&](size_t count) {
        auto taken = receiver.takeDescriptors(count);
        if (taken) {
            std::move(taken->begin(), taken->end(), std::back_inserter(passed));
        }
        return taken;
    };
    ASSERT_EQ(receiver.readFrame(read, sizeof read, 1000).bytes, 1u);
    ASSERT_TRUE(take(2));
    ASSERT_EQ(receiver.readFrame(read, sizeof read, 1000).bytes, 2u);
    ASSERT_TRUE(take(0));
    ASSERT_EQ(receiver.readFrame(read, sizeof read, 1000).bytes, 3u);
    const auto tooFew = take(2);
    ASSERT_FALSE(tooFew) << "the third frame passed one";
    EXPECT_EQ(tooFew.error().error, EPROTO);
    ASSERT_TRUE(take(1));
    ASSERT_EQ(passed.size(), 3u);

    SignalEvent event;
    ASSERT_TRUE(event.reference(passed[1].get()));
    event.signal();
    EXPECT_EQ(takeEventCount(second.get()), 1u) << "the second event is the sender's second";
    EXPECT_EQ(takeEventCount(first.get()), 0u);
    SharedMapping mapping;
    ASSERT_EQ(mapping.map(passed[2].get(), 64), SharedMapping::Result::Mapped);
    EXPECT_FALSE(event.reference(passed[2].get())) << "a memfd is no event";
}

// A receiver that does not take descriptors keeps none (the write end of a pipe passed to it is closed, so its
// read end sees the end of the stream); one whose queue would overflow ends the connection.
TEST(PipePassedDescriptors, AreClosedUnlessTakenAndEndTheConnectionPastTheQueue) {
    PipeConnection sender;
    PipeConnection receiver;
    ASSERT_TRUE(PipeConnection::makePair(sender, receiver).ok());
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    OwnedDescriptor readEnd(ends[0]);
    OwnedDescriptor writeEnd(ends[1]);
    const uint8_t frame[1] = {7};
    const int passedEnd[] = {writeEnd.get()};
    ASSERT_TRUE(sender.writeFrame(frame, 1, passedEnd, 1000).ok());
    writeEnd = OwnedDescriptor();
    uint8_t read[4];
    ASSERT_TRUE(receiver.readFrame(read, sizeof read, 1000).ok());
    char byte = 0;
    EXPECT_EQ(::read(readEnd.get(), &byte, 1), 0) << "nobody holds the write end any more";

    receiver.acceptDescriptors(2);
    OwnedDescriptor events[3] = {createEventDescriptor(), createEventDescriptor(), createEventDescriptor()};
    const int three[] = {events[0].get(), events[1].get(), events[2].get()};
    ASSERT_TRUE(sender.writeFrame(frame, 1, three, 1000).ok());
    EXPECT_EQ(receiver.readFrame(read, sizeof read, 1000).status, PipeStatus::Closed);
    EXPECT_EQ(receiver.readFrame(read, sizeof read, 1000).status, PipeStatus::Closed) << "and stays ended";
}

} // namespace
