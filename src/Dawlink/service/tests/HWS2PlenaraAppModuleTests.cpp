// The agent's application module in the test process: what init creates, without opening anything, and what release
// leaves (the program's own tests cover start, serving and the stop).

#include "OV/HWS2/HWS2PlenaraAppModule.h"
#include "OV/HWS2/PlenaraDeviceManager.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/dawcontrol/accessibility/SpeechService.h"

#include "OV/DeviceIds.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

using namespace OV::HWS2;
using namespace OV::QHL2;

namespace {

// Each test gets a fixture object of its own, so its pipe and settings folders exist before the
// module is created and outlast it.
class AgentModuleTest : public ::testing::Test {
protected:
    void SetUp() override { OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path()); }

    bool mainPortExists() const { return std::filesystem::exists(pipes.socket(agentPortName())); }

    OV::QHL2::IPCTesting::PipeFolderScope pipes;
    OV::Platform::Testing::SettingsTestFolder settings;
};

TEST_F(AgentModuleTest, InitCreatesTheServerWithTheAgentsIdentityAndOpensNothing) {
    HWS2PlenaraAppModule module;
    ASSERT_TRUE(module.init());
    ASSERT_TRUE(module.mainPort() && module.ipcServer() && module.deviceManager());
    EXPECT_FALSE(mainPortExists());
    // The manager holds a bare pointer to the server, which release clears before it drops the
    // server.
    EXPECT_EQ(module.deviceManager()->ipcServer(), module.ipcServer().get());
    EXPECT_TRUE(OV::QWL::isWidgetLibraryInitialised()) << "the display pages' widget library";

    // This copy keeps the server object alive past release, so the later checks show that the
    // module let go of its pointers, not that the server was destroyed.
    const auto server = module.ipcServer();
    // The same word that the running program answers to a version query on its main port.
    EXPECT_EQ(server->getVersion(), 0x10C2Cu);
    EXPECT_EQ(server->getName(), "ovdawlinkservice_tests") << "the running program's name";
    EXPECT_EQ(server->families().at(SERVER::kFamilyDJControllers).count(OV::DeviceIds::Product::kSpindraDirixX1MK3),
              0u);
    EXPECT_EQ(server->families().at(SERVER::kFamilyDJControllers).size(), 15u);

    // The module's destructor would drop the three objects too, but only release ends the widget
    // library, which the last check looks at.
    module.release(true);
    EXPECT_FALSE(module.mainPort() || module.ipcServer() || module.deviceManager());
    EXPECT_FALSE(mainPortExists());
    EXPECT_FALSE(OV::QWL::isWidgetLibraryInitialised());
}

// The names of this process's threads.
std::multiset<std::string> threadNames() {
    // A multiset keeps equal names apart, so a second thread of the same name shows up as a count
    // of 2.
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        // Linux keeps at most 15 characters of a thread name; "SpeechSynthCtl" has 14 and is read
        // back whole. A thread that ends before its file is opened adds an empty name.
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    return names;
}

// An accessibility client in Python (the script in the test data), read line by line.
class SpeechListener {
public:
    SpeechListener(const std::string& mainPort, const std::string& folder, size_t texts) {
        // Error output is merged into the pipe, so a failing script shows up as unexpected lines
        // in the comparison.
        const std::string command = "python3 '" OV_TEST_DATA_DIR "/speech_listener.py' '" + mainPort + "' '" + folder +
                                    "' " + std::to_string(texts) + " 2>&1";
        m_pipe = ::popen(command.c_str(), "r");
    }
    // pclose waits for the script to exit, so the script has to end by itself.
    ~SpeechListener() {
        if (m_pipe != nullptr) {
            ::pclose(m_pipe);
        }
    }
    SpeechListener(const SpeechListener&) = delete;
    SpeechListener& operator=(const SpeechListener&) = delete;

    // The next line without its end; empty at the end of the output.
    std::string line() {
        // The longest expected line has 8 characters of numbers, 1022 hex digits and the line end,
        // 1031 in all; a line longer than the buffer would come back in pieces.
        char buffer[2048];
        if (m_pipe == nullptr || std::fgets(buffer, sizeof buffer, m_pipe) == nullptr) {
            return {};
        }
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        return text;
    }

private:
    std::FILE* m_pipe = nullptr;
};

std::string hexOf(const std::string& bytes) {
    std::ostringstream hex;
    // Unsigned, so that a byte such as 0xC3 gives the digits "c3" and not a negative index.
    for (const unsigned char byte : bytes) {
        static const char digits[] = "0123456789abcdef";
        hex << digits[byte >> 4] << digits[byte & 15];
    }
    return hex.str();
}

TEST_F(AgentModuleTest, SpokenTextsReachEachAttachedAccessibilityClientOnceInQueueOrder) {
    if (!std::filesystem::exists("/usr/bin/python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    HWS2PlenaraAppModule module;
    ASSERT_TRUE(module.init());
    ASSERT_TRUE(module.start());
    // Each thread names itself once it runs: on a loaded machine that can come after start() returned.
    std::multiset<std::string> names;
    OV::TestSupport::waitUntil(
        [&] {
            names = threadNames();
            return names.count("ServiceThread") == 1 && names.count("SpeechSynthCtl") == 1;
        },
        std::chrono::seconds(30));
    EXPECT_EQ(names.count("ServiceThread"), 1u);
    EXPECT_EQ(names.count("SpeechSynthCtl"), 1u);

    OV::dawcontrol::accessibility::speakText("before anyone listens"); // goes to nobody, and is no error
    constexpr size_t kTextsPerThread = 20;
    // Two speakers with 20 texts each and the long text at the end make 41.
    constexpr size_t kTexts = 2 * kTextsPerThread + 1;
    std::vector<std::unique_ptr<SpeechListener>> listeners;
    for (int i = 0; i < 2; ++i) {
        listeners.push_back(std::make_unique<SpeechListener>(pipes.socket(agentPortName()), pipes.path(), kTexts));
        // Waiting for each listener here keeps the speakers from starting before both are ready.
        ASSERT_EQ(listeners.back()->line(), "ready");
    }

    std::mutex queueing;
    std::vector<std::string> expected;
    const auto speaker = [&](const std::string& prefix) {
        for (size_t i = 0; i < kTextsPerThread; ++i) {
            // The lock covers both the record and the call, so the expected order is the queue
            // order even with two threads speaking.
            const std::lock_guard hold(queueing);
            const std::string text = prefix + " " + std::to_string(i);
            // For "Octave 0", 8 bytes long, this gives "25 9 4f63746176652030". Lengths count
            // bytes, so the accented letter counts as two.
            expected.push_back(std::to_string(16 + text.size() + 1) + " " + std::to_string(text.size() + 1) + " " +
                               hexOf(text));
            OV::dawcontrol::accessibility::speakText(text);
        }
    };
    std::thread left(speaker, "Octave");
    std::thread right(speaker, "Instance Selection. \xC3\x89tude"); // UTF-8 passes unchanged
    left.join();
    right.join();
    // Both speakers have finished, so this text is last. Of its 600 bytes 511 arrive, hence 511 +
    // 1 = 512 and 16 + 512 = 528.
    OV::dawcontrol::accessibility::speakText(std::string(600, 'x'));
    expected.push_back("528 512 " + hexOf(std::string(511, 'x')));

    for (const auto& listener : listeners) {
        std::vector<std::string> received;
        // Reads until the script's output ends, so a text sent twice or missing changes the list.
        for (std::string line = listener->line(); !line.empty(); line = listener->line()) {
            received.push_back(line);
        }
        EXPECT_EQ(received, expected);
    }
    module.release(true);
}

} // namespace
