/*
 * Checks how a second start hands its argument to a running instance, first inside the test
 * process and then between real processes. The in-process tests give raw payloads to
 * handleHandOver and compare its answer with the events that a recording application collected.
 * The process tests start a peer program with fork and exec, read its output line by line and
 * write hand-made frames to its socket. The first peer must have printed "ready" before a second
 * one starts or a frame is sent. Peers of one test get the same runtime folder through
 * XDG_RUNTIME_DIR.
 */
#include "AppTestSupport.h"

#include "OV/GP/StringUtils.h"
#include "OV/TestSupport/OtherUser.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/UIA/SingleInstance.h"

#include "OV/TestSupport/TestPaths.h"
#include "platform/instance/InstanceChannel.h"
#include "platform/pipes/PipeSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::UIA {
namespace {

using Testing::RecordingApplication;
using Testing::RuntimeFolder;
using Testing::TestModule;

// The first instance's side with a registered application that records what reaches it.
class HandOverTests : public ::testing::Test {
protected:
    // The raw pointer is taken before the object goes into a base-class unique_ptr and on to the
    // module, because the tests still need the recorder's own members afterwards. The file is
    // really written, since an open-file payload has to name something that exists.
    void SetUp() override {
        auto application = std::make_unique<RecordingApplication>();
        m_application = application.get();
        std::unique_ptr<IApplication> registered = std::move(application);
        ASSERT_TRUE(m_module.registerApplication(registered));
        m_file = m_folder.path() / "template.ovt";
        std::ofstream(m_file) << "x";
    }

    // Copies the code units byte by byte in host order; the pointer arithmetic runs on char16_t,
    // so size() counts units and not bytes. The terminator is one zero unit, that is two zero
    // bytes: u"ab" gives 6 bytes, and u"" gives 2, which is different from an empty payload.
    static std::vector<uint8_t> utf16Payload(const std::u16string& text, bool terminated = true) {
        std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   reinterpret_cast<const uint8_t*>(text.data() + text.size()));
        if (terminated) {
            bytes.push_back(0);
            bytes.push_back(0);
        }
        return bytes;
    }
    static std::vector<uint8_t> utf8Payload(const std::string& text, bool terminated = true) {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        if (terminated) {
            bytes.push_back(0);
        }
        return bytes;
    }

    RuntimeFolder m_folder;
    TestModule m_module;
    // Borrowed from the object handed over in SetUp, not owned by the fixture.
    RecordingApplication* m_application = nullptr;
    std::filesystem::path m_file;
};

// The expected answer doubles as the expected number of events: an accepted payload gives 1 and
// one event, a refused one gives 0 and must leave the application untouched.
TEST_F(HandOverTests, PayloadsAreCheckedBeforeTheApplicationSeesThem) {
    const std::u16string path = GP::toUtf16(m_file.string());
    struct Case {
        std::string name;
        unsigned kind;
        std::vector<uint8_t> payload;
        unsigned answer;
    };
    const std::vector<Case> table{
        {"existing file", kHandOverOpenFile, utf16Payload(path), 1},
        {"link", kHandOverOpenLink, utf8Payload("ov://template/1"), 1},
        {"any text is a link", kHandOverOpenLink, utf8Payload("not a link at all"), 1},
        {"empty payload", kHandOverOpenFile, {}, 0},
        {"empty path", kHandOverOpenFile, utf16Payload(u""), 0},
        {"empty link", kHandOverOpenLink, utf8Payload(""), 0},
        {"unterminated path", kHandOverOpenFile, utf16Payload(path, false), 0},
        {"unterminated link", kHandOverOpenLink, utf8Payload("ov://x", false), 0},
        {"odd path size", kHandOverOpenFile,
         [&] {
             // A terminated path of n units takes 2n + 2 bytes; one more byte makes the size odd,
             // so it can no longer be split into whole UTF-16 units.
             auto p = utf16Payload(path);
             p.push_back(0);
             return p;
         }(),
         0},
        {"text after the terminator", kHandOverOpenLink, utf8Payload(std::string("a\0b", 3)), 0},
        {"missing file", kHandOverOpenFile, utf16Payload(path + u".missing"), 0},
        {"relative path", kHandOverOpenFile, utf16Payload(u"template.ovt"), 0},
        {"malformed UTF-8 link", kHandOverOpenLink, utf8Payload("\xff\xfe"), 0},
        {"unknown kind", 10004, utf8Payload("ov://x"), 0},
    };
    for (const Case& c : table) {
        // Emptied for each row, so that the count below belongs to this payload alone.
        m_application->events.clear();
        EXPECT_EQ(handleHandOver(c.kind, c.payload.data(), c.payload.size()), c.answer) << c.name;
        EXPECT_EQ(m_application->events.size(), c.answer) << c.name;
    }
    // A null pointer is refused even though the length claims 4 bytes.
    EXPECT_EQ(handleHandOver(kHandOverOpenLink, nullptr, 4), 0u);
}

TEST_F(HandOverTests, EventsCarryTheTextAndTheApplicationsAnswer) {
    const auto payload = utf8Payload("ov://x");
    EXPECT_EQ(handleHandOver(kHandOverOpenLink, payload.data(), payload.size()), 1u);
    ASSERT_EQ(m_application->events.size(), 1u);
    EXPECT_EQ(m_application->events[0].code, kOpenLinkEventCode);
    EXPECT_EQ(m_application->events[0].text, "ov://x");
    // The same valid payload now gives 0, because the answer passes on what the application
    // returned and does not merely say that the payload was well formed.
    m_application->handleOpen = false;
    EXPECT_EQ(handleHandOver(kHandOverOpenLink, payload.data(), payload.size()), 0u);
}

TEST_F(HandOverTests, PluginHostsTakeNoHandOver) {
    // The host kind outlives this test, so the old value is put back at the end. The checks in
    // between are EXPECTs, which do not return early and so cannot skip that.
    const uint32_t before = hostKind();
    const auto payload = utf8Payload("ov://x");
    for (uint32_t kind : {2u, 3u, 5u, 8u}) {
        setHostKind(kind);
        EXPECT_EQ(handleHandOver(kHandOverOpenLink, payload.data(), payload.size()), 0u) << kind;
    }
    setHostKind(1);
    EXPECT_EQ(handleHandOver(kHandOverOpenLink, payload.data(), payload.size()), 1u);
    setHostKind(before);
}

TEST(SingleInstanceTests, EveryTextIsAWellFormedUri) {
    // Even the empty text and "::::" pass: this check turns none of these texts away, whatever
    // their syntax.
    for (const char* text : {"", "http://host/path?q#f", "C:\\folder\\file", "::::", "#", "?", "a b c", "//"}) {
        EXPECT_TRUE(isWellFormedUri(text)) << text;
    }
}

TEST(SingleInstanceTests, WithoutModuleOrApplicationThisIsTheFirstInstance) {
    // The first claim needs a process without a module, so a module left behind by another test
    // must stop this one here.
    ASSERT_EQ(applicationModule(), nullptr);
    EXPECT_FALSE(claimSingleInstance("UIATests", false));
    TestModule module;
    EXPECT_FALSE(claimSingleInstance("UIATests", false));
}

// A started instance of the peer program, with its standard output.
class PeerProcess {
public:
    static std::filesystem::path builtProgram() { return std::string(OV_TEST_BIN_DIR) + "/ovuia_instance_peer"; }

    // uid/gid of another user, or -1 for this one; another user runs a copy it can reach (`program`).
    PeerProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                const std::string& runtimeFolder, int uid = -1, int gid = -1,
                const std::filesystem::path& peerProgram = builtProgram()) {
        // O_CLOEXEC closes both pipe ends at exec, so peers started later do not inherit them. The
        // copy that dup2 puts on descriptor 1 does not carry the flag and stays open as the
        // child's standard output.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        const std::string program = peerProgram.string();
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            // The child leaves with _exit, so that it neither flushes the buffers copied from the
            // parent nor runs the parent's exit handlers. Code 126 means that a step before exec
            // failed, 127 that exec itself did.
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
            // Groups and group id are changed while the process is still privileged. After setuid
            // to an ordinary user both calls would be refused, so setuid has to come last.
            if (gid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(gid)) != 0)) {
                ::_exit(126);
            }
            if (uid >= 0 && ::setuid(uid_t(uid)) != 0) {
                ::_exit(126);
            }
            // execv wants an array of char pointers closed by a null pointer. The pointers lead
            // into the strings of argv, which must stay unchanged until the call.
            std::vector<char*> raw;
            for (auto& a : argv) {
                raw.push_back(a.data());
            }
            raw.push_back(nullptr);
            ::execv(program.c_str(), raw.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has given up its write end, so a read reports the end of the output once no
        // process holds the other end any more.
        m_out = fds[0];
    }
    ~PeerProcess() {
        // With a failed fork m_pid is -1, and kill(-1) would signal every process the caller may
        // signal. Once wait() has collected the child, its number may belong to another process,
        // hence m_reaped.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) {
            ::close(m_out);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // The next line of output, or "" when none came within the time-out.
    std::string readLine(int timeoutMs = 10'000) {
        // One deadline covers the whole line. Output that arrives in small pieces does not start
        // the time-out again.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // A read can bring several lines or part of one. The buffer is searched first, and
            // what follows the newline stays there for the next call.
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // poll takes a negative time-out as "wait for ever", so a deadline that has passed
            // must end the search here.
            if (left.count() <= 0) {
                return {};
            }
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, int(left.count())) <= 0) {
                return {};
            }
            char chunk[256];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            // End of output and read errors give "" as well, and a last line without a newline
            // stays in the buffer.
            if (got <= 0) {
                return {};
            }
            m_buffer.append(chunk, size_t(got));
        }
    }

    // The exit code, or -1 when it did not end within the time-out.
    int wait(int timeoutMs = 10'000) {
        // Polls in steps of 10 ms, so the default of 10,000 ms allows 1,000 tries.
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                // A death by signal is reported as 128 plus the signal number, as shells do:
                // SIGKILL, number 9, gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10'000);
        }
        return -1;
    }

    bool alive() {
        int status = 0;
        return ::waitpid(m_pid, &status, WNOHANG) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
    std::string m_buffer;
};

// Sends one raw frame to the instance's socket; the 32-bit answer, or nothing when the connection closed.
std::optional<uint32_t> sendRawFrame(const std::string& path, const std::vector<uint8_t>& frame) {
    Platform::PipeConnection connection;
    if (!connection.connect(path, 2000).ok()) {
        return std::nullopt;
    }
    if (!connection.writeFrame(frame.data(), frame.size(), 2000).ok()) {
        return std::nullopt;
    }
    uint8_t answer[8];
    const auto read = connection.readFrame(answer, sizeof answer, 8000);
    if (!read.ok()) {
        return std::nullopt;
    }
    // Only the bytes received are parsed, so a short answer is not filled up with uninitialised
    // bytes of the array.
    return Platform::HandOverAnswer::parse(answer, read.bytes);
}

TEST(SingleInstanceProcessTests, SecondStartHandsItsArgumentToTheFirst) {
    RuntimeFolder runtime;
    // Addresses of Unix sockets have a small fixed size limit, so a long temporary folder makes
    // this test skip, not fail.
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT((runtime.path() / "orvanta").string());
    const std::filesystem::path work = runtime.path() / "work";
    std::filesystem::create_directories(work / "sub");
    std::ofstream(work / "sub" / "My Template.ovt") << "x";
    const std::string runtimeFolder = runtime.path().string();

    PeerProcess first({}, work, runtimeFolder);
    // Waiting for "ready" settles which process is the first; without it the next start could win
    // the socket.
    ASSERT_EQ(first.readLine(), "ready");

    // A relative path arrives as its canonical absolute path.
    {
        PeerProcess second({"sub/../sub/My Template.ovt"}, work, runtimeFolder);
        EXPECT_EQ(second.readLine(), "second");
        EXPECT_EQ(second.wait(), 0);
    }
    EXPECT_EQ(first.readLine(), "open-file " + std::filesystem::canonical(work / "sub" / "My Template.ovt").string());

    // Anything that names no file goes as a link text.
    {
        PeerProcess second({"ov://templates/42"}, work, runtimeFolder);
        EXPECT_EQ(second.readLine(), "second");
        EXPECT_EQ(second.wait(), 0);
    }
    EXPECT_EQ(first.readLine(), "open-link ov://templates/42");

    // Without an argument the second only brings the first to the front and ends.
    {
        PeerProcess second({}, work, runtimeFolder);
        EXPECT_EQ(second.readLine(), "second");
        EXPECT_EQ(second.wait(), 0);
    }

    // Hostile frames are answered 0 and the first instance goes on.
    const auto path = Platform::instanceSocketPath("UIATestPeer");
    ASSERT_TRUE(path);
    using Platform::HandOverFrame;
    EXPECT_EQ(sendRawFrame(*path, {}), 0u);
    EXPECT_EQ(sendRawFrame(*path, {1, 2}), 0u);
    // One byte more than the largest frame.
    EXPECT_EQ(sendRawFrame(*path, std::vector<uint8_t>(HandOverFrame::kMaxSize + 1, 'x')), 0u);
    // The length 12 leaves out the literal's NUL, so the text arrives without a terminator.
    EXPECT_EQ(sendRawFrame(*path, HandOverFrame::build(10006, "unterminated", 12)), 0u);
    EXPECT_EQ(sendRawFrame(*path, HandOverFrame::build(10006, "", 0)), 0u);
    EXPECT_EQ(sendRawFrame(*path, HandOverFrame::build(10003, "/etc", 4)), 0u); // not UTF-16 with its NUL
    // The text is terminated properly here (2 bytes for "x"), so it is the unknown kind that gets
    // the 0.
    EXPECT_EQ(sendRawFrame(*path, HandOverFrame::build(4242, "x", 2)), 0u);
    EXPECT_TRUE(first.alive());

    // 9 characters and the NUL make 10 bytes; the peer ends itself on this text.
    EXPECT_EQ(sendRawFrame(*path, HandOverFrame::build(10006, "peer:quit", 10)), 1u);
    // This is the next line after the link from above. A line printed for the start without an
    // argument or for a refused frame would come out here first and fail the comparison.
    EXPECT_EQ(first.readLine(), "open-link peer:quit");
    EXPECT_EQ(first.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(*path));
}

TEST(SingleInstanceProcessTests, APeerOfAnotherUserIsRefused) {
    // Changing the owner of the folder and the user of the child both need the super-user's
    // rights.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs the super-user to start an instance as another user";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user nobody";
    }
    RuntimeFolder runtime;
    const std::filesystem::path theirs = runtime.path() / "nobody-run";
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT((theirs / "orvanta").string());
    std::filesystem::create_directories(theirs);
    // The folder has to belong to nobody before mode 0700 closes it to others, or the peer could
    // not create its socket there.
    ASSERT_EQ(::chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::filesystem::permissions(theirs, std::filesystem::perms(0700));
    ASSERT_TRUE(TestSupport::userCanReach(theirs, nobody->pw_uid)) << "nobody cannot reach " << theirs;

    // The checkout may lie where nobody cannot enter: nobody runs a copy of the peer program.
    const TestSupport::SharedProgramCopy program(PeerProcess::builtProgram());
    PeerProcess first({}, "/", theirs.string(), int(nobody->pw_uid), int(nobody->pw_gid), program.path());
    ASSERT_EQ(first.readLine(), "ready") << "the instance of nobody did not start";

    // The super-user reaches the socket through the folder's mode, but the instance serves its own user only.
    const std::string path = TestSupport::socketPath((theirs / "orvanta").string(), "UIATestPeer.instance");
    ASSERT_TRUE(std::filesystem::exists(path));
    // The frame is well formed, with 6 characters and the NUL. The sender gets no answer at all,
    // unlike the 0 that malformed frames of the instance's own user receive.
    EXPECT_EQ(sendRawFrame(path, Platform::HandOverFrame::build(10006, "ov://x", 7)), std::nullopt);
    EXPECT_TRUE(first.alive());
    // Silence can only be seen by waiting out the time-out, so a short one is used.
    EXPECT_EQ(first.readLine(300), "");
}

} // namespace
} // namespace OV::UIA
