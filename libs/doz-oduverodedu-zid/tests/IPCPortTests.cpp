#include "OV/QHL2/IPCPort.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/OtherUser.h"
#include "OV/TestSupport/TestHardwareServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::IPCTesting;
using namespace std::chrono_literals;

namespace {

class IPCPortTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path()); }

    // A receive port on this test's pipe folder, started with the handler.
    std::shared_ptr<MessageReceivePort> serve(const std::string& name, bool listening, MessageHandler handler,
                                              size_t bufferLength = kDefaultReceiveBufferLength) {
        auto port = std::make_shared<MessageReceivePort>(name, listening, bufferLength);
        EXPECT_TRUE(port->open());
        EXPECT_TRUE(port->start(std::move(handler)));
        return port;
    }

    std::shared_ptr<MessageSendPort> openSendPort(const std::string& name, DropCallback onDrop = {}) {
        auto port = std::make_shared<MessageSendPort>(name);
        EXPECT_TRUE(port->open(std::move(onDrop)));
        return port;
    }

    // 'Vgu' asking for the value; the test servers answer value + 1000 at offset 20.
    static Message valueQuery(uint32_t value) {
        Message query(Codes::GetValueU);
        query.setRequestSize(8);
        query.setWord(16, value);
        query.setReply(20, 4);
        return query;
    }

    static bool answerValue(Message& message) {
        message.setWord(20, message.word(16) + 1000);
        message.setReply(20, 4);
        return true;
    }

    PipeFolderScope m_pipes;
};

TEST_F(IPCPortTest, OneShotCallsOnAListeningPort) {
    std::atomic<int> handled{0};
    auto server = serve("MainPort", true, [&](uint64_t context, Message& message) {
        EXPECT_EQ(context, 0u);
        ++handled;
        if (message.code() != Codes::ServiceVersion) {
            return true; // fire-and-forget: no reply
        }
        message.setWord(16, 0x00020802);
        if (message.version() >= 3) {
            message.setWord(20, 3);
            message.setReply(16, 8);
        } else {
            message.setReply(16, 4); // an older server answers the version word alone
        }
        return true;
    });
    EXPECT_EQ(server->state(), kPortListening);

    for (int round = 0; round < 3; ++round) { // one peer per connection, many in a row
        Message query(Codes::ServiceVersion);
        query.setReply(16, 8);
        query.setWord(20, 2);
        ASSERT_TRUE(Message::sendToNamedPort(query, "MainPort"));
        EXPECT_EQ(query.word(16), 0x00020802u);
        EXPECT_EQ(query.word(20), 3u);
    }
    Message oldQuery(Codes::ServiceVersion);
    oldQuery.setVersion(kOldProtocolVersion);
    oldQuery.setReply(16, 8);
    oldQuery.setWord(20, 2);
    ASSERT_TRUE(Message::sendToNamedPort(oldQuery, "MainPort")) << "a reply shorter than the buffer is fine";
    EXPECT_EQ(oldQuery.word(20), 2u) << "the preset protocol word stays";

    Message note(Codes::Detach);
    EXPECT_TRUE(Message::sendToNamedPort(note, "MainPort"));
    EXPECT_TRUE(waitUntil([&] { return handled == 5; }));
}

TEST_F(IPCPortTest, OneShotCallFailures) {
    auto server = serve("Quiet", true, [](uint64_t, Message& message) {
        if (message.code() == Codes::DriverVersion) {
            message.setReply(16, 64); // longer than the caller's buffer
        }
        return true; // answers nothing otherwise
    });
    struct Case {
        const char* what;
        std::string port;
        uint32_t code;
        uint32_t replySize;
    };
    const Case cases[] = {
        {"no such port", "Missing", Codes::ServiceVersion, 8},
        {"peer closes without an answer", "Quiet", Codes::ServiceVersion, 8},
        {"reply longer than the buffer", "Quiet", Codes::DriverVersion, 8},
        {"a path, not a name", "../Quiet", Codes::ServiceVersion, 8},
        {"a folder in the name", "sub/Quiet", Codes::ServiceVersion, 8},
    };
    for (const Case& c : cases) {
        Message query(c.code);
        query.setReply(16, c.replySize);
        EXPECT_FALSE(Message::sendToNamedPort(query, c.port)) << c.what;
    }
    Message offTheRecord(Codes::ServiceVersion);
    offTheRecord.setReply(Message::kStringRecordSize - 2, 8);
    EXPECT_FALSE(Message::sendToNamedPort(offTheRecord, "Quiet")) << "a reply area outside the record";
}

TEST_F(IPCPortTest, RequestReplyFromManyThreadsGetsEachItsOwnReply) {
    std::atomic<int> events{0};
    auto server = serve("Requests", false, [&](uint64_t, Message& message) {
        if (message.code() == Codes::GetValueU) {
            return answerValue(message);
        }
        ++events;
        return true;
    });
    auto client = openSendPort("Requests");
    EXPECT_EQ(server->state(), kPortServing);

    constexpr int kThreads = 6;
    constexpr int kRounds = 150;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const uint32_t value = uint32_t(t * 100000 + i);
                Message query = valueQuery(value);
                if (!client->send(query) || query.word(20) != value + 1000) {
                    ++wrong;
                }
                Message event(Codes::MidiUsage); // fire-and-forget in between
                event.setRequestSize(8);
                if (!client->send(event)) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(waitUntil([&] { return events == kThreads * kRounds; }));
}

TEST_F(IPCPortTest, AReplyThatNeverComesTimesOutAndThePortStaysUsable) {
    auto server = serve("Slow", false, [](uint64_t, Message& message) {
        switch (message.word(16)) {
        case 1:
            return true; // never answered
        case 3:
            std::this_thread::sleep_for(2300ms); // answered too late
            return answerValue(message);
        default:
            return answerValue(message);
        }
    });
    auto client = openSendPort("Slow");

    Message silent = valueQuery(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client->send(silent));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 1900ms);
    EXPECT_LT(waited, 3500ms);
    EXPECT_FALSE(client->isDropped());

    Message next = valueQuery(2);
    ASSERT_TRUE(client->send(next));
    EXPECT_EQ(next.word(20), 1002u);

    // The late answer to 3 must not be taken for the answer to 4.
    Message late = valueQuery(3);
    EXPECT_FALSE(client->send(late));
    std::this_thread::sleep_for(600ms);
    Message after = valueQuery(4);
    ASSERT_TRUE(client->send(after));
    EXPECT_EQ(after.word(20), 1004u);
}

TEST_F(IPCPortTest, AReplyLongerThanTheBufferFailsAndIsDrained) {
    auto server = serve("Long", false, [](uint64_t, Message& message) {
        if (message.word(16) == 1) {
            message.setReply(16, 64);
            return true;
        }
        return answerValue(message);
    });
    auto client = openSendPort("Long");
    Message tooLong = valueQuery(1);
    EXPECT_FALSE(client->send(tooLong));
    EXPECT_EQ(tooLong.word(24), 0u) << "nothing written past the reply area";
    Message next = valueQuery(2);
    ASSERT_TRUE(client->send(next));
    EXPECT_EQ(next.word(20), 1002u);
}

TEST_F(IPCPortTest, ASendOnABrokenPipeCallsTheDropCallbackOncePerSend) {
    auto server = serve("Gone", false, [](uint64_t, Message&) { return true; });
    std::atomic<int> drops{0};
    auto client = openSendPort("Gone", [&](uint64_t value) {
        EXPECT_EQ(value, 0u);
        ++drops;
    });
    Message ping(Codes::PingRequest);
    ping.setRequestSize(12);
    ASSERT_TRUE(client->send(ping));
    EXPECT_FALSE(client->isDropped());

    server.reset(); // the peer goes away
    EXPECT_FALSE(client->send(ping));
    EXPECT_TRUE(client->isDropped());
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(client->send(ping));
    EXPECT_EQ(drops, 2);

    client->close();
    EXPECT_FALSE(client->send(ping)) << "a closed port fails at once";
    EXPECT_EQ(drops, 2);
}

TEST_F(IPCPortTest, APeerOfAnotherUserIsRefusedBeforeAByteIsRead) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user to run a peer as nobody";
    }
    // The other user needs to reach the socket and the helper program wherever the checkout and $TMPDIR lie: both
    // go to folders it can enter, so that only the credential check stands in its way.
    const PipeFolderScope pipes(OV::TestSupport::sharedTemporaryFolder());
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    const OV::TestSupport::SharedProgramCopy program(testServerProgram());
    std::atomic<int> handled{0};
    auto server = serve("Guarded", true, [&](uint64_t, Message& message) {
        ++handled;
        message.setWord(16, 1);
        message.setReply(16, 8);
        return true;
    });
    ASSERT_EQ(::chmod(pipes.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(pipes.socket("Guarded").c_str(), 0666), 0);

    const int stranger = runAsNobody(program.path(), {"call", "--port", "Guarded"});
    ASSERT_NE(stranger, kCouldNotStartTheProgram) << "nobody cannot run " << program.path();
    ASSERT_NE(stranger, kCallPortUnreachable) << "nobody cannot reach the socket in " << pipes.path();
    EXPECT_EQ(stranger, kCallRefused);
    EXPECT_EQ(handled, 0);

    ChildProcess sameUser(testServerProgram(), {"call", "--port", "Guarded"});
    ASSERT_TRUE(sameUser.started());
    const int status = sameUser.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kCallAnswered);
    EXPECT_EQ(handled, 1);
}

TEST_F(IPCPortTest, AMainPortListenedOnByAnotherUserGetsNoRequest) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user to listen as nobody";
    }
    // A member of the pipe group planted a socket under a main port's name: it listens as a user that is neither
    // the services' account, the super-user nor the caller. The socket is bound here; the child that listens on it
    // (which fixes the credentials a client sees) is nobody.
    const std::string path = m_pipes.socket("Planted");
    const int planted = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(planted, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(planted, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool listening =
            ::setresuid(OV::TestSupport::NobodyId, OV::TestSupport::NobodyId, 0) == 0 && ::listen(planted, 8) == 0;
        const char answer = listening ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &answer, 1));
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    const uint8_t request[4] = {0, 'V', 'g', 3};
    uint8_t reply[8] = {};
    EXPECT_FALSE(callNamedPort("Planted", request, sizeof request, reply, sizeof reply));
    // The call connected (the listener's credentials come with the connection) and wrote nothing.
    const int accepted = ::accept4(planted, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    ASSERT_GE(accepted, 0);
    uint8_t received[16];
    EXPECT_EQ(::recv(accepted, received, sizeof received, 0), 0) << "no byte of the request reached the listener";
    ::close(accepted);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(planted);
}

TEST_F(IPCPortTest, StopFromInsideAHandlerReturnsWithoutJoining) {
    std::shared_ptr<MessageReceivePort> server;
    std::atomic<int> handled{0};
    std::atomic<bool> stopReturned{false};
    std::atomic<bool> markerInside{false};
    server = serve("SelfStop", false, [&](uint64_t, Message&) {
        markerInside = isReceiveThread();
        ++handled;
        server->stop(); // would deadlock if it joined this very thread
        stopReturned = true;
        return true;
    });
    EXPECT_FALSE(isReceiveThread());
    auto client = openSendPort("SelfStop");
    Message note(Codes::MidiUsage);
    note.setRequestSize(8);
    ASSERT_TRUE(client->send(note));
    ASSERT_TRUE(waitUntil([&] { return stopReturned.load(); }));
    EXPECT_TRUE(markerInside);
    EXPECT_EQ(server->state(), kPortIdle);

    client->send(note); // the loop has ended: nobody handles this one
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(handled, 1);
    server.reset(); // joins the finished thread
}

TEST_F(IPCPortTest, ReceivedMessagesAreFramedInTheBuffer) {
    std::mutex mutex;
    std::vector<std::pair<uint32_t, uint32_t>> seen; // requestSize, word at 40
    auto server = serve("Framing", false, [&](uint64_t, Message& message) {
        std::lock_guard lock(mutex);
        seen.emplace_back(message.requestSize(), message.word(40));
        return true;
    });
    auto client = openSendPort("Framing");

    Message longOne(Codes::LEDUpdate);
    longOne.setWord(40, 0xFFFFFFFF);
    longOne.setRequestSize(32);
    Message shortOne(Codes::Detach);
    Message oversized(Codes::DisplayData, 12 + 40000);
    oversized.setRequestSize(40000); // past the 32768-byte buffer: dropped, the loop goes on
    for (Message* message : {&longOne, &shortOne, &oversized, &shortOne}) {
        ASSERT_TRUE(client->send(*message));
    }
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return seen.size() == 3;
    }));
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(32u, 0xFFFFFFFFu));
    EXPECT_EQ(seen[1], std::make_pair(4u, 0u)) << "a short message reads zeros past its end";
    EXPECT_EQ(seen[2], std::make_pair(4u, 0u));
}

TEST_F(IPCPortTest, PipeNamesAreNamesNotPaths) {
    for (const char* name : {"", ".", "..", "a/b", "../escape", "line\nbreak"}) {
        MessageReceivePort receive(name);
        EXPECT_FALSE(receive.open()) << '"' << name << '"';
        MessageSendPort send(name);
        EXPECT_FALSE(send.open({})) << '"' << name << '"';
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_pipes.path()).parent_path() / "escape"));
    EXPECT_TRUE(std::filesystem::is_empty(m_pipes.path()));
}

TEST_F(IPCPortTest, APipeNameCanBeServedAgainRightAfterItsPortWent) {
    for (int round = 0; round < 20; ++round) {
        auto server = serve("Again", false, [](uint64_t, Message& message) {
            std::this_thread::sleep_for(1ms);
            return answerValue(message);
        });
        auto client = openSendPort("Again");
        Message query = valueQuery(uint32_t(round));
        ASSERT_TRUE(client->send(query)) << "round " << round;
        EXPECT_EQ(query.word(20), uint32_t(round) + 1000);
        Message last(Codes::MidiUsage); // still being handled when both ports go
        last.setRequestSize(8);
        ASSERT_TRUE(client->send(last));
    }
}

TEST_F(IPCPortTest, APortReleasedByItsOwnHandlerEndsItsLoop) {
    std::shared_ptr<MessageReceivePort> server;
    std::atomic<int> handled{0};
    std::atomic<bool> released{false};
    server = serve("Released", false, [&](uint64_t, Message& message) {
        ++handled;
        message.setReply(16, 4); // a reply that cannot go out: its port is gone by then
        server.reset();          // the last owner lets go from inside the handler
        released = true;
        return true;
    });
    auto client = openSendPort("Released");
    Message note(Codes::MidiUsage);
    note.setRequestSize(8);
    ASSERT_TRUE(client->send(note));
    ASSERT_TRUE(waitUntil([&] { return released && !std::filesystem::exists(m_pipes.socket("Released")); }));
    EXPECT_FALSE(client->send(note)) << "the pipe went with its port";
    EXPECT_EQ(handled, 1);
}

TEST_F(IPCPortTest, AQuickRequestIsAnsweredWhileEveryWorkerIsBusy) {
    // One worker, held by a slow request: any other request would wait for it, but a quick one is answered by the
    // receive thread itself.
    std::mutex mutex;
    std::condition_variable changed;
    bool slowEntered = false;
    bool slowReleased = false;
    auto port = std::make_shared<MessageReceivePort>("QuickPort", true, 0);
    port->setConcurrentRequests(1);
    port->setQuickRequests([](const uint8_t* bytes, size_t count) {
        return count >= 4 &&
               codeOf(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16) == Codes::ServiceVersion;
    });
    ASSERT_TRUE(port->open());
    ASSERT_TRUE(port->start([&](uint64_t, Message& message) {
        if (message.code() == Codes::GetValueU) {
            std::unique_lock lock(mutex);
            slowEntered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return slowReleased; });
            return answerValue(message);
        }
        message.setWord(16, 0x00020802);
        message.setReply(16, 4);
        return true;
    }));

    std::thread slowPeer([] {
        Message query = valueQuery(7);
        EXPECT_TRUE(Message::sendToNamedPort(query, "QuickPort"));
        EXPECT_EQ(query.word(20), 1007u);
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return slowEntered; }));
    }
    Message version(Codes::ServiceVersion);
    version.setReply(16, 4);
    const bool answered = Message::sendToNamedPort(version, "QuickPort");
    {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(slowReleased);
        slowReleased = true;
        changed.notify_all();
    }
    slowPeer.join();
    EXPECT_TRUE(answered) << "the version query waited for the busy worker";
    EXPECT_EQ(version.word(16), 0x00020802u);
}

} // namespace
