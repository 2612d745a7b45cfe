// The suite installed as a user installs it (`cmake --install` into a staging folder): the installed hardware
// service writes, on `install`, a unit that starts the installed program, and that unit is the one the installation
// ships beside it, line for line; both installed services start and serve as their units set them up.

#include "OV/GP/Registry.h"
#include "OV/QHL2/Connection.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// A staging installation of this build for /usr, removed with its folder.
class StagedInstallation {
public:
    StagedInstallation() {
        ::setenv("DESTDIR", m_folder.path().c_str(), 1);
        const OV::GP::Expected<int> status = OV::Platform::runProgram(
            OV_CMAKE_COMMAND, {"--install", fs::path(OV_TEST_BIN_DIR).parent_path().string(), "--prefix", "/usr"});
        ::unsetenv("DESTDIR");
        m_installed = status.value_or(-1) == 0;
    }

    bool installed() const { return m_installed; }
    fs::path path(const std::string& relative) const { return m_folder.path() / relative; }

private:
    OV::TestSupport::ScratchFolder m_folder;
    bool m_installed = false;
};

TEST(InstalledServiceTest, TheInstalledServiceInstallsTheUnitTheInstallationShipsForItsOwnPath) {
    OV::Platform::Testing::SettingsTestFolder settings;
    StagedInstallation staged;
    ASSERT_TRUE(staged.installed());
    const fs::path program = staged.path("usr/bin/devicehost");
    const fs::path shipped = staged.path("usr/lib/systemd/system/Devicehost.service");
    ASSERT_TRUE(fs::exists(program));
    ASSERT_TRUE(fs::exists(shipped));

    const fs::path units = staged.path("units");
    fs::create_directories(units);
    OV::GP::setRegistryRoot("Controller Settings");
    ASSERT_TRUE(OV::GP::registrySetString("ServiceUnitFolder", units.string(), OV::GP::kRegistryScopeUser));
    OV::GP::shutdownRegistry();

    const OV::GP::Expected<int> installed = OV::Platform::runProgram(program.string(), {"-install"});
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, 0);
    const std::string written = OV::TestSupport::readTextFile(units / "Devicehost.service");
    const std::string execStart = "ExecStart=\"" + fs::canonical(program).string() + "\"\n";
    ASSERT_NE(written.find(execStart), std::string::npos) << written;

    // The shipped unit names the program where the package puts it; otherwise the two are one text.
    std::string expected = OV::TestSupport::readTextFile(shipped);
    const std::string shippedStart = "ExecStart=\"/usr/bin/devicehost\"\n";
    ASSERT_NE(expected.find(shippedStart), std::string::npos) << expected;
    expected.replace(expected.find(shippedStart), shippedStart.size(), execStart);
    EXPECT_EQ(written, expected);

    EXPECT_TRUE(OV::Platform::runProgram(program.string(), {"-remove"}));
    EXPECT_FALSE(fs::exists(units / "Devicehost.service"));
}

// What a service manager gives each installed service, as its unit asks, short of the sandbox itself: the pipe folder
// with the unit's mode, the state and machine-settings folders named in its environment, its umask. Both services
// start there, side by side as installed, and answer on their main ports until SIGTERM ends them with status 0.
TEST(InstalledServiceTest, BothInstalledServicesStartAndServeInTheFoldersTheirUnitsGive) {
    StagedInstallation staged;
    ASSERT_TRUE(staged.installed());
    const OV::QHL2::IPCTesting::PipeFolderScope pipes;
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
    const OV::TestSupport::ScratchFolder state;
    OV::TestSupport::ScopedEnvironment environment;
    environment.set("OV_DEVICE_BUS", "simulated").unset("OV_SETTINGS_DIR");
    ASSERT_EQ(::chmod(pipes.path().c_str(), 03770), 0) << "RuntimeDirectoryMode=3770";
    const mode_t savedUmask = ::umask(077);

    struct Service {
        const char* unit;
        const char* program;
        std::string mainPort;
    };
    std::vector<std::unique_ptr<OV::QHL2::IPCTesting::ChildProcess>> running;
    for (const Service& service : {Service{"Devicehost.service", "usr/bin/devicehost", "OVHWMainHandler"},
                                   Service{"Dawlink.service", "usr/bin/dawlink", OV::QHL2::agentPortName()}}) {
        const std::string unit =
            OV::TestSupport::readTextFile(staged.path(std::string("usr/lib/systemd/system/") + service.unit));
        ASSERT_NE(unit.find("\nRuntimeDirectoryMode=3770\n"), std::string::npos) << unit;
        ASSERT_NE(unit.find("\"OV_MACHINE_SETTINGS_DIR=%S/orvanta/settings\""), std::string::npos) << unit;
        ASSERT_NE(unit.find("\nUMask=0077\n"), std::string::npos) << unit;
        const std::string own = state.path() / fs::path(service.program).filename();
        environment.set("XDG_STATE_HOME", own).set("XDG_CONFIG_HOME", own + "/config");
        environment.set("OV_MACHINE_SETTINGS_DIR", (state.path() / "orvanta/settings").string());
        running.push_back(std::make_unique<OV::QHL2::IPCTesting::ChildProcess>(staged.path(service.program).string(),
                                                                               std::vector<std::string>{}));
        ASSERT_TRUE(running.back()->started()) << service.program;
        EXPECT_TRUE(OV::QHL2::IPCTesting::waitUntil(
            [&] {
                OV::QHL2::IPCConnection connection(service.mainPort);
                uint32_t version = 0;
                uint32_t protocol = 0;
                return connection.queryServiceVersion(version, protocol) && version != 0 && protocol == 3;
            },
            std::chrono::seconds(20)))
            << service.program << " does not answer on " << service.mainPort;
    }
    ::umask(savedUmask);
    for (const auto& child : running) {
        child->kill(SIGTERM);
        const int status = child->wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

} // namespace
