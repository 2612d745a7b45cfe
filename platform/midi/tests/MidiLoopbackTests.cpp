#include "platform/midi/MidiLoopback.h"
#include "platform/pipes/PipeFolder.h"

#include "OV/TestSupport/ExpectedTestSupport.h"
#include "OV/TestSupport/OtherUser.h"
#include "OV/TestSupport/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace OV::Platform;
using OV::TestSupport::errorNumberOf;

namespace {

constexpr const char* kBus = "Devicehost";

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A private pipe folder for one test, reachable by the user "nobody" for the test that lets it try.
class LoopbackTest : public ::testing::Test {
protected:
    LoopbackTest() {
        std::filesystem::permissions(m_folder.path(), std::filesystem::perms(0755));
        ::setenv("OV_PIPE_DIR", (m_folder.path() / "pipes").c_str(), 1);
    }
    ~LoopbackTest() override { ::unsetenv("OV_PIPE_DIR"); }

    void SetUp() override {
        if (!portFits(std::string(kLongestPortName, 'p'))) {
            GTEST_SKIP() << "the temporary folder " << m_folder.path() << " is too deep for the ports' socket paths";
        }
    }

    // The test's ports have names of at most this many characters.
    static constexpr size_t kLongestPortName = 20;

    // Where the port's socket appears.
    static std::optional<std::string> portSocketPath(const std::string& port) {
        return pipeSocketPath(std::getenv("OV_PIPE_DIR"), *loopbackPortPipeName(kBus, port));
    }
    static bool portFits(const std::string& port) {
        const auto path = portSocketPath(port);
        return path && path->ends_with("/" + *loopbackPortPipeName(kBus, port));
    }

    // Adds a port: 0 with its index, or the error number.
    static int addPortAt(MidiBus& bus, const std::string& busName, const std::string& port, const std::string& shown,
                         int& index) {
        const OV::GP::Expected<int> added = bus.addPort(busName, port, shown);
        index = added.value_or(-1);
        return errorNumberOf(added);
    }

    // Adds and connects a port whose input is collected.
    int addConnected(LoopbackMidiBus& bus, const std::string& port, MidiBus::Handle& handle) {
        int index = -1;
        EXPECT_EQ(addPortAt(bus, kBus, port, port, index), 0);
        const auto connected = bus.connect(kBus, index, 3, [this](const uint8_t* bytes, size_t length) {
            std::lock_guard lock(m_mutex);
            m_input.emplace_back(bytes, bytes + length);
            m_changed.notify_all();
        });
        EXPECT_TRUE(connected);
        handle = connected.value_or(0);
        return index;
    }
    std::string portPath(const std::string& port) {
        const auto ports = listLoopbackPorts();
        for (const auto& p : ports) {
            if (p.bus == kBus && p.port == port) {
                return p.path;
            }
        }
        return {};
    }
    std::vector<std::vector<uint8_t>> waitForInput(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_input.size() >= count; });
        return m_input;
    }

    OV::TestSupport::SharedScratchFolder m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<uint8_t>> m_input;
};

TEST_F(LoopbackTest, ReadersGetWhatThePortSendsAndWhatTheySendArrivesAsInput) {
    LoopbackMidiBus bus;
    ASSERT_TRUE(bus.isBusInstalled(kBus));
    MidiBus::Handle handle = 0;
    const int index = addConnected(bus, "Spindra Dirix S2 MK3", handle);
    EXPECT_EQ(bus.portIndexByName(kBus, "Spindra Dirix S2 MK3"), index);
    EXPECT_EQ(bus.portIndexByName(kBus, "Other"), -1);
    const std::string path = portPath("Spindra Dirix S2 MK3");
    ASSERT_FALSE(path.empty());

    LoopbackMidiReader first;
    LoopbackMidiReader second;
    ASSERT_EQ(errorNumberOf(first.open(path)), 0);
    ASSERT_EQ(errorNumberOf(second.open(path)), 0);
    ASSERT_TRUE(waitUntil([&] { return bus.readerCount(index) == 2; }));
    const uint8_t note[3] = {0x90, 0x3C, 0x64};
    const uint8_t clock[1] = {0xF8};
    ASSERT_EQ(errorNumberOf(bus.send(handle, note, 3)), 0);
    ASSERT_EQ(errorNumberOf(bus.send(handle, clock, 1)), 0);
    for (LoopbackMidiReader* reader : {&first, &second}) {
        const auto first = reader->read(2000);
        ASSERT_TRUE(first) << first.error().message();
        EXPECT_EQ(*first, std::vector<uint8_t>(note, note + 3));
        const auto second = reader->read(2000);
        ASSERT_TRUE(second) << second.error().message();
        EXPECT_EQ(*second, std::vector<uint8_t>{0xF8});
    }

    const uint8_t cc[3] = {0xB0, 0x07, 0x40};
    ASSERT_TRUE(first.write(cc, 3));
    ASSERT_TRUE(second.write(note, 3));
    const auto input = waitForInput(2);
    ASSERT_EQ(input.size(), 2u);
    EXPECT_TRUE((input[0] == std::vector<uint8_t>(cc, cc + 3)) || (input[1] == std::vector<uint8_t>(cc, cc + 3)));

    EXPECT_EQ(errorNumberOf(bus.connect(kBus, index, 3, nullptr)), EBUSY) << "one connection per port";
    EXPECT_EQ(errorNumberOf(bus.disconnect(handle, 3)), 0);
    EXPECT_EQ(errorNumberOf(bus.removePort(kBus, index)), 0);
    EXPECT_TRUE(portPath("Spindra Dirix S2 MK3").empty()) << "the socket goes with the port";
    EXPECT_EQ(errorNumberOf(bus.send(handle, note, 3)), ENOTCONN);
}

// A reader that has just connected gets what the port sends next, whether or not the port's thread has accepted it
// by then: a peer that connects and at once asks for an answer must not lose it. A reader that the send took in
// before the port's thread came round to it is read from all the same: a peer that connects while the port is
// sending, and then speaks, is heard.
TEST_F(LoopbackTest, AReaderGetsWhatIsSentRightAfterItsConnectReturnsAndIsHeard) {
    LoopbackMidiBus bus;
    MidiBus::Handle handle = 0;
    addConnected(bus, "Newcomer", handle);
    const std::string path = portPath("Newcomer");
    for (int round = 0; round < 200; ++round) {
        LoopbackMidiReader reader;
        ASSERT_EQ(errorNumberOf(reader.open(path)), 0);
        const uint8_t note[3] = {0x90, uint8_t(round & 0x7F), 0x40};
        ASSERT_EQ(errorNumberOf(bus.send(handle, note, 3)), 0);
        const auto received = reader.read(2000);
        ASSERT_TRUE(received) << "round " << round << ": " << received.error().message();
        ASSERT_EQ(*received, std::vector<uint8_t>(note, note + 3)) << "round " << round;

        const uint8_t greeting[3] = {0xBF, 0x01, uint8_t(round & 0x7F)};
        ASSERT_TRUE(reader.write(greeting, 3));
        const auto input = waitForInput(size_t(round) + 1);
        ASSERT_EQ(input.size(), size_t(round) + 1) << "round " << round << ": the reader's message was not read";
        EXPECT_EQ(input.back(), std::vector<uint8_t>(greeting, greeting + 3)) << "round " << round;
    }
}

TEST_F(LoopbackTest, AReaderThatNeverReadsNeverBlocksTheSenderAndLosesWholeMessagesOnly) {
    LoopbackMidiBus bus;
    MidiBus::Handle handle = 0;
    const int index = addConnected(bus, "Stalled", handle);
    LoopbackMidiReader stalled;
    ASSERT_EQ(errorNumberOf(stalled.open(portPath("Stalled"))), 0);
    ASSERT_TRUE(waitUntil([&] { return bus.readerCount(index) == 1; }));

    // Far more than the socket and the queue hold: messages of 61 bytes, each numbered, until the bus drops some
    // for the stalled reader (that is, once the socket and the queue are full, whatever their sizes here), and then
    // 100000 more, 6 MB. Every one of those meets a full reader: a sender that waited even 0.2 ms for it each time
    // would take longer than the limit. The bound ends a bus that never drops.
    constexpr uint32_t kMessagesPastTheFirstDrop = 100000;
    constexpr uint32_t kMostMessages = 40 * 1024 * 1024 / 61;
    std::vector<uint8_t> message(61, 0x11);
    uint32_t messages = kMostMessages;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < messages; ++i) {
        std::memcpy(message.data(), &i, sizeof(i));
        ASSERT_EQ(errorNumberOf(bus.send(handle, message.data(), message.size())), 0);
        if (messages == kMostMessages && bus.droppedFrames(index) != 0) {
            messages = i + 1 + kMessagesPastTheFirstDrop;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(20));
    ASSERT_GT(bus.droppedFrames(index), 0u);

    // What did arrive is whole messages in the order they were sent. The bus may still be draining its queue into
    // the socket on a slow machine, so the reader waits until every message is either read or counted as dropped.
    uint32_t last = 0;
    size_t count = 0;
    while (count + bus.droppedFrames(index) < messages) {
        const auto received = stalled.read(5000);
        if (!received) {
            break;
        }
        ASSERT_EQ(received->size(), 61u);
        uint32_t number = 0;
        std::memcpy(&number, received->data(), sizeof(number));
        if (count != 0) {
            ASSERT_GT(number, last);
        }
        last = number;
        ++count;
    }
    EXPECT_GT(count, 0u);
    EXPECT_EQ(count + bus.droppedFrames(index), messages);
    const auto beyond = stalled.read(200);
    ASSERT_FALSE(beyond) << "nothing arrives beyond what was sent";
    EXPECT_EQ(beyond.error(), std::errc::timed_out);
}

TEST_F(LoopbackTest, AReaderSendingGarbageIsDisconnectedAndTheOthersStayServed) {
    LoopbackMidiBus bus;
    MidiBus::Handle handle = 0;
    const int index = addConnected(bus, "Garbage", handle);
    const std::string path = portPath("Garbage");

    LoopbackMidiReader good;
    ASSERT_EQ(errorNumberOf(good.open(path)), 0);
    const int raw = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::connect(raw, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(waitUntil([&] { return bus.readerCount(index) == 2; }));
    // A whole frame first, then a length far beyond any MIDI message.
    const uint8_t frames[] = {2, 0, 0, 0, 0xC0, 0x05, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
    ASSERT_EQ(::send(raw, frames, sizeof(frames), MSG_NOSIGNAL), ssize_t(sizeof(frames)));
    ASSERT_TRUE(waitUntil([&] { return bus.readerCount(index) == 1; }));
    ::close(raw);

    const auto input = waitForInput(1);
    ASSERT_EQ(input.size(), 1u);
    EXPECT_EQ(input[0], (std::vector<uint8_t>{0xC0, 0x05}));
    const uint8_t note[3] = {0x90, 0x3C, 0x64};
    ASSERT_EQ(errorNumberOf(bus.send(handle, note, 3)), 0);
    const auto message = good.read(2000);
    ASSERT_TRUE(message) << message.error().message();
    EXPECT_EQ(*message, std::vector<uint8_t>(note, note + 3));
}

TEST_F(LoopbackTest, AReaderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the super-user can try the port as another user";
    }
    if (!OV::TestSupport::userCanReach(m_folder.path())) {
        GTEST_SKIP() << "the user nobody cannot reach the test folder";
    }
    LoopbackMidiBus bus;
    MidiBus::Handle handle = 0;
    const int index = addConnected(bus, "Private", handle);
    const std::string path = portPath("Private");
    // The pipe folder is private to its owner: open it up so that the peer check is what refuses.
    std::filesystem::permissions(std::filesystem::path(path).parent_path(), std::filesystem::perms(0777));
    std::filesystem::permissions(path, std::filesystem::perms(0777));
    const bool connected = OV::TestSupport::runInChild(
        [&] {
            LoopbackMidiReader reader;
            if (!reader.open(path)) {
                return false;
            }
            // Refused: the port closes the connection before anything arrives.
            return !reader.read(2000);
        },
        OV::TestSupport::NobodyId);
    EXPECT_TRUE(connected) << "nobody reached the socket and was then turned away";
    EXPECT_TRUE(waitUntil([&] { return bus.refusedReaders(index) == 1; }));
    EXPECT_EQ(bus.readerCount(index), 0u);
}

// A reader that waits for a port's socket to appear connects as soon as it sees it: the path never names a socket
// that does not listen yet, and nothing else is left in the folder.
TEST_F(LoopbackTest, APortIsListeningOnceItsPathExists) {
    constexpr int kRounds = 1000;
    const auto portName = [](int round) { return "Listening" + std::to_string(round); };
    ASSERT_LE(portName(kRounds).size(), kLongestPortName);
    LoopbackMidiBus bus;
    std::atomic<int> probed{-1};
    std::atomic<bool> failed{false};
    std::thread creator([&] {
        for (int round = 0; round < kRounds && !failed.load(); ++round) {
            int index = -1;
            if (addPortAt(bus, kBus, portName(round), portName(round), index) != 0) {
                failed.store(true);
                break;
            }
            while (probed.load() < round) { // kept until the reader has tried it
                std::this_thread::yield();
            }
            static_cast<void>(bus.removePort(kBus, index));
        }
    });
    std::vector<std::string> refused;
    for (int round = 0; round < kRounds && !failed.load(); ++round) {
        const std::string path = *portSocketPath(portName(round));
        struct stat found {};
        while (::lstat(path.c_str(), &found) != 0 && !failed.load()) {
        }
        LoopbackMidiReader reader;
        if (const int error = errorNumberOf(reader.open(path)); !failed.load() && error != 0) {
            refused.push_back("round " + std::to_string(round) + ": error " + std::to_string(error));
        }
        probed.store(round);
    }
    creator.join();
    ASSERT_FALSE(failed.load()) << "a port could not be added";
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused, first " << refused.front();
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(std::getenv("OV_PIPE_DIR"))) {
        left += entry.path().filename().string() + " ";
    }
    EXPECT_EQ(left, "");
}

// A stale port socket of this user is replaced; another user's, stale or not, never is, not even by the super-user.
TEST_F(LoopbackTest, OnlyThisUsersStalePortSocketsAreReplaced) {
    ASSERT_EQ(errorNumberOf(preparePipeFolder(std::getenv("OV_PIPE_DIR"))), 0);
    ASSERT_TRUE(OV::TestSupport::makeStaleSocket(*portSocketPath("Stale")));
    LoopbackMidiBus bus;
    int index = -1;
    EXPECT_EQ(addPortAt(bus, kBus, "Stale", "Stale", index), 0);
    EXPECT_FALSE(portPath("Stale").empty());
    if (::geteuid() != 0) {
        return; // only the super-user can leave another user's socket here
    }
    ASSERT_TRUE(OV::TestSupport::makeStaleSocket(*portSocketPath("Theirs")));
    ASSERT_EQ(::lchown(portSocketPath("Theirs")->c_str(), OV::TestSupport::NobodyId, OV::TestSupport::NobodyId), 0);
    EXPECT_EQ(addPortAt(bus, kBus, "Theirs", "Theirs", index), EADDRINUSE);
}

TEST_F(LoopbackTest, PortNamesThatAreNoPipeNamesAreRefused) {
    LoopbackMidiBus bus;
    int index = -1;
    EXPECT_EQ(addPortAt(bus, kBus, "a/b", "a/b", index), EINVAL);
    EXPECT_EQ(addPortAt(bus, "Dev.host", "P", "P", index), EINVAL);
    EXPECT_EQ(addPortAt(bus, kBus, std::string(300, 'x'), "x", index), EINVAL);
    ASSERT_EQ(addPortAt(bus, kBus, "Twice", "Twice", index), 0);
    int again = -1;
    EXPECT_EQ(addPortAt(bus, kBus, "Twice", "Twice", again), EEXIST);
    LoopbackMidiBus otherProcessBus;
    EXPECT_EQ(addPortAt(otherProcessBus, kBus, "Twice", "Twice", again), EADDRINUSE) << "a live port is not taken over";

    // Readers find ports by the names in their sockets' file names: a name that would have to be shortened to fit
    // in a socket address makes no port, and neither does a folder too deep for any name.
    const std::string longName(100, 'L');
    EXPECT_EQ(addPortAt(bus, kBus, longName, longName, index), ENAMETOOLONG);
    const std::string deep = m_folder.path() / std::string(120, 'd');
    ::setenv("OV_PIPE_DIR", deep.c_str(), 1);
    EXPECT_EQ(addPortAt(bus, kBus, "P", "P", index), ENAMETOOLONG);
    EXPECT_TRUE(std::filesystem::is_empty(deep));
}

} // namespace

namespace {

TEST_F(LoopbackTest, SendersOnSeveralThreadsDeliverWholeMessagesWhileReadersComeAndGo) {
    LoopbackMidiBus bus;
    MidiBus::Handle handle = 0;
    const int index = addConnected(bus, "Busy", handle);
    const std::string path = portPath("Busy");
    LoopbackMidiReader steady;
    ASSERT_EQ(errorNumberOf(steady.open(path)), 0);
    ASSERT_TRUE(waitUntil([&] { return bus.readerCount(index) == 1; }));

    constexpr int kSenders = 3;
    constexpr int kPerSender = 2000;
    std::atomic<bool> done{false};
    std::thread visitor([&] { // readers that connect and leave at once
        while (!done.load()) {
            LoopbackMidiReader passing;
            static_cast<void>(passing.open(path));
        }
    });
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            // Each sender's messages have their own length: a mixed-up frame shows as a wrong length.
            const std::vector<uint8_t> message(size_t(3 + s), uint8_t(0x10 + s));
            for (int i = 0; i < kPerSender; ++i) {
                EXPECT_EQ(errorNumberOf(bus.send(handle, message.data(), message.size())), 0);
            }
        });
    }
    size_t received = 0;
    while (received + bus.droppedFrames(index) < size_t(kSenders * kPerSender)) {
        const auto read = steady.read(2000);
        if (!read) {
            break;
        }
        const std::vector<uint8_t>& message = *read;
        ASSERT_FALSE(message.empty());
        const size_t sender = message[0] - 0x10u;
        ASSERT_LT(sender, size_t(kSenders));
        ASSERT_EQ(message, std::vector<uint8_t>(3 + sender, message[0]));
        ++received;
    }
    for (std::thread& sender : senders) {
        sender.join();
    }
    done.store(true);
    visitor.join();
    EXPECT_GT(received, 0u);
}

} // namespace
