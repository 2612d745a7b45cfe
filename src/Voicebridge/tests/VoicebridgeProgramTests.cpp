// The program as the agent meets it: its accessibility request, the texts it speaks into the WAV file that
// "SpeechOutputFile" names, its goodbye at SIGTERM, and what it does without an agent or with hostile messages. A
// small hardware server of the tests stands in for the agent on the agent's main port.

#include "OV/GP/Registry.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/Voicebridge/VoicebridgeApp.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/TestHardwareServer.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace OV::QHL2;
using namespace std::chrono_literals;
using IPCTesting::ChildProcess;
using IPCTesting::TestHardwareServer;

std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PCM bytes of a WAV file: everything behind its "data" chunk's header.
std::vector<std::uint8_t> samplesOf(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t data = text.find("data");
    return data == std::string_view::npos ? std::vector<std::uint8_t>{}
                                          : std::vector<std::uint8_t>(bytes.begin() + long(data + 8), bytes.end());
}

class VoicebridgeProgramTest : public ::testing::Test {
protected:
    VoicebridgeProgramTest() {
        OV::GP::setRegistryRoot("Voicebridge");
        OV::GP::registrySetString("SpeechOutputFile", speech().string(), OV::GP::kRegistryScopeUser);
        OV::GP::shutdownRegistry();
    }

    fs::path speech() const { return m_output.path() / "speech.wav"; }

    std::unique_ptr<TestHardwareServer> startAgent() {
        IPCTesting::TestServerOptions options;
        options.mainPortName = agentPortName();
        auto agent = std::make_unique<TestHardwareServer>(options);
        EXPECT_TRUE(agent->start());
        return agent;
    }
    // The agent's notification pipe to the program opens as it answers the program's confirmation: the first
    // message waits for it.
    static bool notifyOnceOpen(TestHardwareServer& agent, Message& message) {
        return OV::TestSupport::waitUntil([&] { return agent.notify(message); }, 10s);
    }
    std::unique_ptr<ChildProcess> startProgram() {
        return std::make_unique<ChildProcess>(std::string(OV_TEST_BIN_DIR) + "/voicebridge",
                                              std::vector<std::string>{});
    }

    static Message speechMessage(std::string_view text, uint8_t version = 3) {
        Message message;
        message.initWithString(Codes::SpeechText, text);
        message.setVersion(version);
        return message;
    }

    // Waits for the WAV file to hold exactly the samples of the reference text, spoken by the program itself.
    bool waitForSpeechOf(const std::vector<std::uint8_t>& expected) const {
        return OV::TestSupport::waitUntil([&] { return samplesOf(speech()) == expected; }, 20s);
    }
    // The samples espeak-ng's program writes for the text.
    std::vector<std::uint8_t> reference(const std::string& text) const {
        const fs::path out = m_output.path() / "reference.wav";
        EXPECT_TRUE(OV::Platform::runProgram("/usr/bin/espeak-ng", {"-w", out.string(), text}));
        return samplesOf(out);
    }

    IPCTesting::PipeFolderScope m_pipes;
    OV::Platform::Testing::SettingsTestFolder m_settings;
    OV::TestSupport::ScratchFolder m_output;
};

TEST_F(VoicebridgeProgramTest, ItAttachesAsAnAccessibilityClientSpeaksTheTextsAndSaysGoodbyeAtSIGTERM) {
    if (!fs::exists("/usr/bin/espeak-ng"))
        GTEST_SKIP() << "the espeak-ng program is not installed: nothing to compare the speech with";
    auto agent = startAgent();
    auto program = startProgram();
    ASSERT_TRUE(agent->waitFor(Codes::AccessibilityAttach, 1, 10s));
    ASSERT_TRUE(agent->waitFor(Codes::ConfirmConnection, 1, 10s));
    std::vector<std::uint8_t> attach;
    for (const IPCTesting::ReceivedMessage& message : agent->received())
        if (message.code() == Codes::AccessibilityAttach)
            attach = message.wire;
    const std::vector<std::uint8_t> expected = {0x00, 0x75, 0x41, 0x03, 0,   0,   0, 0, 0, 0,
                                                0,    0,    'y',  'm',  'r', 'p', 0, 0, 0, 0};
    EXPECT_EQ(attach, expected);

    // Version 2 is spoken as version 3 is; another code is not spoken.
    Message other;
    other.initWithString(Codes::ClientName, "not spoken");
    ASSERT_TRUE(notifyOnceOpen(*agent, other));
    Message hello = speechMessage("Hello world", 2);
    ASSERT_TRUE(agent->notify(hello));
    EXPECT_TRUE(waitForSpeechOf(reference("Hello world")));

    program->kill(SIGTERM);
    const int status = program->wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(agent->waitFor(Codes::Detach, 1, 5s));
    for (const IPCTesting::ReceivedMessage& message : agent->received()) {
        if (message.code() == Codes::Detach) {
            EXPECT_EQ(message.wire, (std::vector<std::uint8_t>{0x00, 0x2D, 0x44, 0x03}));
        }
    }
}

TEST_F(VoicebridgeProgramTest, HostileTextsCostNothingAndTheLastOneIsSpoken) {
    if (!fs::exists("/usr/bin/espeak-ng"))
        GTEST_SKIP() << "the espeak-ng program is not installed: nothing to compare the speech with";
    auto agent = startAgent();
    auto program = startProgram();
    ASSERT_TRUE(agent->waitFor(Codes::ConfirmConnection, 1, 10s));

    // A text without its NUL, running to the end of the message; invalid UTF-8; a flood of texts.
    Message unterminated(Codes::SpeechText, Message::kStringOffset + 600);
    for (std::size_t i = 0; i < 600; ++i)
        unterminated.setByte(Message::kStringOffset + i, 'a');
    unterminated.setRequestSize(uint32_t(Message::kStringOffset + 600 - Message::kIdOffset));
    ASSERT_TRUE(notifyOnceOpen(*agent, unterminated));
    Message invalid = speechMessage("\xff\xfe\xc3");
    ASSERT_TRUE(agent->notify(invalid));
    for (int i = 0; i < 1000; ++i) {
        Message flood = speechMessage("number " + std::to_string(i));
        ASSERT_TRUE(agent->notify(flood));
    }
    // A text cut inside a character is spoken without it.
    Message last = speechMessage("Goodbye \xc3");
    ASSERT_TRUE(agent->notify(last));
    EXPECT_TRUE(waitForSpeechOf(reference("Goodbye ")));
    EXPECT_EQ(::kill(program->pid(), 0), 0) << "the program ended";
}

TEST_F(VoicebridgeProgramTest, WithoutAnAgentAtItsStartItStaysIdleAndALaterAgentGetsNoRequest) {
    // A port that takes the program's calls and closes them unanswered, until the program calls no more: its one
    // connection attempt has failed by then. Only then does an agent start.
    const std::string port = m_pipes.socket(agentPortName());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(port.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, port.c_str(), port.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    auto program = startProgram();
    ASSERT_TRUE(program->started());
    int calls = 0;
    for (;;) {
        pollfd waiting{listener, POLLIN, 0};
        if (::poll(&waiting, 1, calls == 0 ? 10000 : 1000) <= 0)
            break;
        ::close(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        ++calls;
    }
    ::close(listener);
    ::unlink(port.c_str());
    ASSERT_GT(calls, 0) << "the program never called the agent's port";
    auto agent = startAgent();
    EXPECT_FALSE(agent->waitFor(Codes::AccessibilityAttach, 1, 1500ms));
    EXPECT_EQ(::kill(program->pid(), 0), 0) << "the program ended";
    program->kill(SIGTERM);
    const int status = program->wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(VoicebridgeProgramTest, AnAgentThatGoesLeavesTheProgramRunningUntilItIsStoppedAndItDoesNotCallAgain) {
    auto agent = startAgent();
    auto program = startProgram();
    ASSERT_TRUE(agent->waitFor(Codes::ConfirmConnection, 1, 10s));
    agent.reset();
    auto next = startAgent();
    EXPECT_FALSE(next->waitFor(Codes::AccessibilityAttach, 1, 1500ms));
    EXPECT_EQ(::kill(program->pid(), 0), 0) << "the program ended";
    program->kill(SIGTERM);
    const int status = program->wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(VoicebridgeAppTest, TheConnectRequestIsTheAccessibilityAttachOfAPrimaryClient) {
    Message request = OV::VoicebridgeApp::makeConnectRequest();
    EXPECT_EQ(request.requestSize(), 20u);
    EXPECT_EQ(request.replyOffset(), 24u);
    EXPECT_EQ(request.replySize(), 1032u);
    EXPECT_EQ(request.id(), 0x03417500u);
    EXPECT_EQ(request.word(16), 0u);
    EXPECT_EQ(request.word(20), 0u);
    EXPECT_EQ(request.word(24), 0x70726D79u);
    EXPECT_EQ(request.word(28), 0u);
}

} // namespace
