// The suite installed as a user installs it (`cmake --install` into a staging folder): the installed hardware
// service writes, on `install`, a unit that starts the installed program, and that unit is the one the installation
// ships beside it, line for line.

#include "OV/GP/Registry.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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

} // namespace
