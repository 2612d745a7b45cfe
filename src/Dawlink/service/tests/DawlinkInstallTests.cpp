// The agent program's install and removal as a user runs them: which command lines act, the unit they write into
// the folder the setting "ServiceUnitFolder" names, the installer log's lines, and that neither run serves a port.

#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/Connection.h"

#include "platform/service/ServiceManagerControl.h"
#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// Private settings, state and pipe folders for the program, and a unit folder named by its setting.
class DawlinkInstallTest : public ::testing::Test {
protected:
    DawlinkInstallTest() {
        fs::create_directories(m_root / "units");
        m_environment.set("OV_SETTINGS_DIR", (m_root / "settings").string())
            .set("XDG_STATE_HOME", (m_root / "state").string())
            .set("XDG_CONFIG_HOME", (m_root / "config").string())
            .set("OV_DEVICE_BUS", "simulated")
            .unset("NOTIFY_SOCKET");
        OV::GP::setRegistryRoot("Dawlink");
        EXPECT_TRUE(OV::GP::registrySetString("ServiceUnitFolder", units().string(), OV::GP::kRegistryScopeUser));
        OV::GP::shutdownRegistry();
    }

    fs::path units() const { return m_root / "units"; }
    fs::path unitFile() const { return units() / "Dawlink.service"; }
    fs::path logFile() const {
        return OV::GP::userLogFolder() / "Installer Log" / "dawlink 1.12.300.0 Setup PC Log.ini";
    }
    int run(const std::string& argument) const {
        const OV::GP::Expected<int> status =
            OV::Platform::runProgram(std::string(OV_TEST_BIN_DIR) + "/dawlink", {argument});
        EXPECT_TRUE(status) << argument;
        return status.value_or(-1);
    }
    // Neither run creates the main port or the device bus's pipe.
    bool servedNothing() const {
        return !fs::exists(m_pipes.socket(OV::QHL2::agentPortName())) &&
               !fs::exists(m_pipes.socket("OVDeviceBus.Dawlink"));
    }

    OV::QHL2::IPCTesting::PipeFolderScope m_pipes;
    OV::TestSupport::ScratchFolder m_root;
    OV::TestSupport::ScopedEnvironment m_environment;
};

TEST_F(DawlinkInstallTest, OnlyASwitchCharacterFollowedByInstallOrRemoveActs) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path());
    // What names no action is refused (status 2) and --help prints the usage (status 0): neither does anything.
    for (const char* idle : {"install", "", "-instal", "--install", "-install now", "--help"}) {
        EXPECT_EQ(run(idle), std::string_view(idle) == "--help" ? 0 : 2) << '"' << idle << '"';
        EXPECT_FALSE(fs::exists(unitFile())) << '"' << idle << '"';
        EXPECT_FALSE(fs::exists(logFile())) << '"' << idle << '"' << " initialises nothing";
    }
    EXPECT_TRUE(servedNothing());

    // Any switch character, any letter case.
    for (const char* install : {"-install", "/INSTALL", "xInStAlL"}) {
        EXPECT_EQ(run(install), 0) << install;
        EXPECT_TRUE(fs::exists(unitFile())) << install;
        EXPECT_TRUE(servedNothing()) << install;
        EXPECT_EQ(run("xRemove"), 0);
        EXPECT_FALSE(fs::exists(unitFile())) << "after " << install;
    }
}

TEST_F(DawlinkInstallTest, InstallWritesTheAgentsUnitAndTheLogTellsEveryStep) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_pipes.path());
    ASSERT_EQ(run("-install"), 0);
    const std::string unit = OV::TestSupport::readTextFile(unitFile());
    for (const std::string& line : std::vector<std::string>{
             "Description=Manages Orvanta Plenara Dirix S hardware. If this service is stopped, the hardware becomes "
             "unavailable.\n",
             "ExecStart=\"" + fs::canonical(std::string(OV_TEST_BIN_DIR) + "/dawlink").string() + "\"\n",
             "User=orvanta\n", "RuntimeDirectory=orvanta\n", "RuntimeDirectoryPreserve=yes\n",
             "StateDirectory=dawlink orvanta/settings\n",
             "RestrictAddressFamilies=AF_UNIX AF_NETLINK AF_INET AF_INET6\n", "IPAddressAllow=localhost\n"}) {
        EXPECT_NE(unit.find(line), std::string::npos) << line << unit;
    }
    // A first installation finds no service to remove first, and goes on.
    std::string log = OV::TestSupport::readTextFile(logFile());
    EXPECT_NE(log.find("\ninstall\n"), std::string::npos) << log;
    EXPECT_NE(log.find("removeService OpenService Error. ERROR_SERVICE_DOES_NOT_EXIST\n"), std::string::npos) << log;

    // The service in an unmanaged folder is installed but stopped: the stop control fails with the status dump.
    ASSERT_EQ(run("-remove"), 0);
    EXPECT_FALSE(fs::exists(unitFile()));
    log = OV::TestSupport::readTextFile(logFile());
    EXPECT_NE(log.find("\nremove\n"), std::string::npos) << log;
    EXPECT_NE(log.find("removeService ControlService Error. ERROR_SERVICE_NOT_ACTIVE\n"
                       "removeService ControlService ssStatus dwServiceType: SERVICE_WIN32_OWN_PROCESS\n"
                       "removeService ControlService ssStatus dwCurrentState: SERVICE_STOPPED\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(servedNothing());
}

TEST_F(DawlinkInstallTest, SystemdAcceptsTheWrittenUnit) {
    if (!fs::exists("/usr/bin/systemd-analyze")) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    ASSERT_EQ(run("-install"), 0);
    const OV::GP::Expected<OV::Platform::ProgramOutput> verified =
        OV::Platform::runProgramForOutput("/usr/bin/systemd-analyze", {"verify", unitFile().string()});
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->exitStatus, 0) << verified->output;
}

} // namespace
