#include "platform/servicelaunch/ServiceLauncher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace OV::Platform;

namespace {

class ServiceLauncherTest : public ::testing::Test {
protected:
    ServiceLauncherTest() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovlaunch-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_folder = ::mkdtemp(buffer.data()) ? buffer.data() : "";
    }
    ~ServiceLauncherTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A shell script that records its parent process and its session.
    std::string writeScript(const std::string& name) {
        const std::string script = m_folder + "/" + name;
        std::ofstream(script) << "#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho $4 $6 > " << m_folder << "/ran.tmp\nmv "
                              << m_folder << "/ran.tmp " << m_folder << "/ran\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    bool waitForFile(const std::string& path) {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(path)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::string m_folder;
};

} // namespace

TEST_F(ServiceLauncherTest, RunProgramAnswersTheExitStatusOrTheError) {
    int status = -1;
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "exit 3"}, status), 0);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(runProgram("/bin/true", {}, status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(runProgram(m_folder + "/missing", {}, status), ENOENT);
}

TEST_F(ServiceLauncherTest, ADetachedProgramIsNoChildOfTheCaller) {
    const std::string script = writeScript("service");
    ASSERT_EQ(spawnDetachedProgram(script, {}), 0);
    ASSERT_TRUE(waitForFile(m_folder + "/ran"));
    std::ifstream ran(m_folder + "/ran");
    long parent = 0;
    long session = 0;
    ran >> parent >> session;
    EXPECT_NE(parent, long(::getpid()));
    EXPECT_NE(session, long(::getsid(0))) << "a session of its own";
    EXPECT_EQ(spawnDetachedProgram(m_folder + "/missing", {}), ENOENT);
}

TEST_F(ServiceLauncherTest, WithoutSystemdTheServiceProgramIsStarted) {
    if (isSystemdRunning()) {
        GTEST_SKIP() << "systemd runs here: the launcher asks systemctl";
    }
    SystemServiceLauncher launcher(writeScript("Devicehost"));
    EXPECT_EQ(launcher.startService("Devicehost"), 0);
    EXPECT_TRUE(waitForFile(m_folder + "/ran"));
    EXPECT_EQ(SystemServiceLauncher("").startService("Devicehost"), ENOENT);
    EXPECT_EQ(SystemServiceLauncher(m_folder + "/missing").startService("Devicehost"), ENOENT);
}
