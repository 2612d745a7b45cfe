/*
 * Runs the channel end to end inside one process: a server claims a name in a throw-away runtime
 * folder while the test's own thread plays the second program, through sendHandOver or by writing
 * raw frames to the socket. Handlers run on the server's thread, so call counts are atomic and a
 * received request is read only after its answer has come back. The fixture changes
 * XDG_RUNTIME_DIR for the whole process, so nothing else in it may rely on that variable
 * meanwhile. The frame tests at HandOverFrame level need neither socket nor folder.
 */
#include "platform/instance/InstanceChannel.h"
#include "platform/pipes/PipeSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

// A private XDG_RUNTIME_DIR for the life of the fixture.
class InstanceChannelTests : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable buffer and m_folder takes
        // the name only afterwards.
        std::string pattern = "/tmp/ovinstance-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The value is copied at once, because the setenv below may invalidate the pointer that
        // getenv answered.
        if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
            m_previous = previous;
            m_hadPrevious = true;
        }
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        if (m_hadPrevious) {
            ::setenv("XDG_RUNTIME_DIR", m_previous.c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
        // With an error_code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Sends raw bytes as one frame and answers the reply, or nothing when the server closed without one.
    std::optional<uint32_t> sendRaw(const std::string& path, const std::vector<uint8_t>& frame) {
        PipeConnection connection;
        // A fatal ASSERT works only in a function returning void, so the failure is recorded here
        // and the caller gets no answer.
        if (!connection.connect(path, 1000).ok()) {
            ADD_FAILURE() << "no connection";
            return std::nullopt;
        }
        if (!connection.writeFrame(frame.data(), frame.size(), 1000).ok()) {
            return std::nullopt;
        }
        // An answer has 4 bytes; parse gets the count that was read, not the size of this buffer.
        uint8_t answer[8];
        const PipeResult read = connection.readFrame(answer, sizeof answer, 3000);
        if (!read.ok()) {
            return std::nullopt;
        }
        return HandOverAnswer::parse(answer, read.bytes);
    }

    std::string m_folder;
    std::string m_previous;
    // Kept apart from m_previous, because a variable that was set but empty must be put back as
    // empty and not be unset.
    bool m_hadPrevious = false;
};

TEST_F(InstanceChannelTests, SecondClaimSeesTheFirstAndHandsOver) {
    // Both variables are captured by reference and declared before the server, so they outlive its
    // thread, which the destructor joins.
    std::atomic<int> calls{0};
    // Needs no lock: the handler writes it before its answer is sent, and the test reads it after
    // sendHandOver has returned that answer.
    HandOverRequest received;
    InstanceServer first;
    ASSERT_EQ(first.claim("Assignery",
                          [&](const HandOverRequest& request) {
                              received = request;
                              ++calls;
                              return 1u;
                          }),
              InstanceClaim::First);

    // The folder did not exist before, so claim itself has created it and its mode can be checked
    // here.
    struct stat info {};
    ASSERT_EQ(::stat((m_folder + "/orvanta").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    InstanceServer second;
    EXPECT_EQ(second.claim("Assignery", {}), InstanceClaim::Other);

    // sizeof counts the closing zero: 9 characters make a payload of 10 bytes, and the comparison
    // below uses the same length.
    const char text[] = "ov://open";
    EXPECT_EQ(sendHandOver("Assignery", 10006, text, sizeof text, 2000), 1u);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(received.kind, 10006u);
    EXPECT_EQ(std::string(received.payload.begin(), received.payload.end()), std::string(text, sizeof text));

    // Once the first is gone, the name is free again.
    first.stop();
    EXPECT_EQ(sendHandOver("Assignery", 10006, text, sizeof text, 500), std::nullopt);
    // The object first still exists here, so it is stop() and not the destructor that has to free
    // the name.
    InstanceServer third;
    EXPECT_EQ(third.claim("Assignery", {}), InstanceClaim::First);
}

TEST_F(InstanceChannelTests, NamesThatAreNotNamesAreRefused) {
    // Joined to the folder as paths, "a/b" and "../Assignery" would name places outside the
    // folder's own level, which is why both sides refuse them.
    for (const char* name : {"", "a/b", "..", ".", "../Assignery", "x\n"}) {
        InstanceServer server;
        EXPECT_EQ(server.claim(name, {}), InstanceClaim::Unavailable) << name;
        EXPECT_EQ(sendHandOver(name, 10006, "x", 2, 100), std::nullopt) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/b.instance"));
}

TEST_F(InstanceChannelTests, FolderOthersMayEnterIsNotUsed) {
    ASSERT_EQ(::mkdir((m_folder + "/orvanta").c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask: under 077 the folder would end up 0700 and be
    // accepted, so the mode is set again explicitly.
    ASSERT_EQ(::chmod((m_folder + "/orvanta").c_str(), 0755), 0);
    EXPECT_EQ(prepareInstanceFolder(m_folder + "/orvanta").error().errorNumber(), EPERM);
    InstanceServer server;
    EXPECT_EQ(server.claim("Assignery", {}), InstanceClaim::Unavailable);

    std::filesystem::remove(m_folder + "/orvanta");
    // The link's target is a real 0700 folder of this user, made by mkdtemp. Only the link itself
    // can cause the refusal, so the check must not follow it.
    std::filesystem::create_directory_symlink(m_folder, m_folder + "/orvanta");
    EXPECT_EQ(prepareInstanceFolder(m_folder + "/orvanta").error().errorNumber(), ENOTDIR);
}

TEST_F(InstanceChannelTests, WithoutRuntimeFolderThereIsNoChannel) {
    ::unsetenv("XDG_RUNTIME_DIR");
    InstanceServer server;
    EXPECT_EQ(server.claim("Assignery", {}), InstanceClaim::Unavailable);
    ::setenv("XDG_RUNTIME_DIR", "relative/folder", 1);
    // A relative value counts as no value at all, so the socket never depends on the current
    // folder.
    EXPECT_EQ(instanceFolder(), "");
}

TEST(HandOverFrameTests, ParsesOnlyFramesOfAllowedSize) {
    const auto frame = HandOverFrame::build(10003, "ab", 2);
    // 4 bytes of kind and 2 of payload.
    ASSERT_EQ(frame.size(), 6u);
    EXPECT_EQ(frame[0], 0x13); // 10003 = 0x2713, little-endian
    EXPECT_EQ(frame[1], 0x27);
    const auto parsed = HandOverFrame::parse(frame.data(), frame.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, 10003u);
    EXPECT_EQ(parsed->payload, (std::vector<uint8_t>{'a', 'b'}));

    EXPECT_FALSE(HandOverFrame::parse(frame.data(), 0));
    // One byte short of the kind.
    EXPECT_FALSE(HandOverFrame::parse(frame.data(), 3));
    // A null pointer is refused even with a size that would be allowed.
    EXPECT_FALSE(HandOverFrame::parse(nullptr, 6));
    // Tests both sides of the limit: kMaxSize is 4 + 65536 = 65540, so 65541 bytes are refused and
    // 65540 are parsed.
    const std::vector<uint8_t> big(HandOverFrame::kMaxSize + 1);
    EXPECT_FALSE(HandOverFrame::parse(big.data(), big.size()));
    EXPECT_TRUE(HandOverFrame::parse(big.data(), big.size() - 1));

    const auto answer = HandOverAnswer::build(1);
    EXPECT_EQ(HandOverAnswer::parse(answer.data(), answer.size()), 1u);
    EXPECT_EQ(HandOverAnswer::parse(answer.data(), 3), std::nullopt);
}

TEST_F(InstanceChannelTests, HostileFramesAreAnsweredZeroAndTheServerGoesOn) {
    std::atomic<int> calls{0};
    InstanceServer server;
    ASSERT_EQ(server.claim("Assignery",
                           [&](const HandOverRequest&) {
                               // The handler answers 1, so each 0 expected below can only come
                               // from the server itself.
                               ++calls;
                               return 1u;
                           }),
              InstanceClaim::First);
    const std::string path = server.path();

    EXPECT_EQ(sendRaw(path, {}), 0u);                                                       // empty
    EXPECT_EQ(sendRaw(path, {0x13, 0x27, 0}), 0u);                                          // shorter than its header
    EXPECT_EQ(sendRaw(path, std::vector<uint8_t>(HandOverFrame::kMaxSize + 100, 'x')), 0u); // oversized
    EXPECT_EQ(calls.load(), 0);

    // A peer that stops in the middle of a frame gets no answer and holds the server only until its time-out.
    const int stalled = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(stalled, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const uint8_t partial[] = {100, 0, 0, 0, 0x16, 0x27};
    ASSERT_EQ(::write(stalled, partial, sizeof partial), ssize_t(sizeof partial));
    // Connections are served one at a time, so this request waits behind the stalled one. sendRaw
    // waits 3000 ms for the reply; the server has to give up on the stalled peer sooner than that.
    EXPECT_EQ(sendRaw(path, HandOverFrame::build(10006, "x", 2)), 1u);
    EXPECT_EQ(calls.load(), 1);
    ::close(stalled);
}

} // namespace
} // namespace OV::Platform
