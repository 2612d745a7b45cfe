// The agent program as the suite's own clients meet it through the hardware client: the version query, the editor's
// subscription to every family and the speech companion's accessibility attach, all on the agent's main port.

#include "OV/QHL2/Connection.h"
#include "OV/QHL2/DeviceSubscription.h"
#include "OV/QHL2/MessageCodes.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>

using namespace OV::QHL2;

namespace {

TEST(DawlinkProgramTest, TheEditorsSubscriptionAndTheSpeechCompanionAttachToTheAgent) {
    IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    OV::Platform::Testing::SettingsTestFolder settings;
    IPCTesting::ChildProcess agent(std::string(OV_TEST_BIN_DIR) + "/dawlink", {});
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(IPCTesting::waitUntil([&] { return std::filesystem::exists(pipes.socket(agentPortName())); }));
    // Each thread names itself once it runs, which on a loaded machine may come after the port is open.
    std::multiset<std::string> threads;
    const auto readThreads = [&] {
        threads.clear();
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(agent.pid()) + "/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            threads.insert(name);
        }
        return threads.count("ServiceThread") != 0 && threads.count("SpeechSynthCtl") != 0;
    };
    EXPECT_TRUE(IPCTesting::waitUntil(readThreads));
    EXPECT_EQ(threads.count("ServiceThread"), 1u) << "the service thread runs while the agent serves";
    EXPECT_EQ(threads.count("SpeechSynthCtl"), 1u);

    IPCConnection query(agentPortName());
    uint32_t version = 0;
    uint32_t protocol = 0;
    ASSERT_TRUE(query.queryServiceVersion(version, protocol));
    EXPECT_EQ(version, 0x10C2Cu);
    EXPECT_EQ(protocol, 3u);

    AllFamiliesSubscription subscription(agentPortName());
    ASSERT_TRUE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::Primary, {}, {}));
    EXPECT_TRUE(subscription.requestDevices()); // the agent serves no device yet: nothing arrives

    Message attach;
    attach.initAttachRequest(Codes::AccessibilityAttach, 0, 0, FourCC::Primary);
    IPCConnection speech(agentPortName());
    EXPECT_TRUE(speech.connect(
        attach, [](uint64_t, Message&) { return true; }, {}, false));
    speech.disconnect();

    agent.kill(SIGTERM);
    const int status = agent.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
