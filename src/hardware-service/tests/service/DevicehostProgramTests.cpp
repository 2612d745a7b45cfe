// The service program as its users meet it: started in the foreground, spoken to by the client library, stopped by
// SIGTERM, and installing and removing its unit.

#include "OV/GP/Registry.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/DeviceSubscription.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/TestPaths.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace OV::QHL2;
using OV::QHL2::IPCTesting::ChildProcess;
using OV::QHL2::SERVER::Testing::answersAsDevicehost;
using OV::QHL2::SERVER::Testing::devicehostProgram;
using OV::QHL2::SERVER::Testing::readFile;
using OV::QHL2::SERVER::Testing::ServerEnvironment;
using OV::QHL2::SERVER::Testing::waitUntil;

namespace {

// Each test runs the built service program as a separate process against the fixture's own
// environment and judges it by what shows from outside: exit status, socket file, answers to
// clients, unit file and setup log. Tests of the running service start a child, wait for the main
// port's socket, talk to it and end it with SIGTERM. Tests of switches and refused starts use run,
// which returns when the program has ended. The statuses expected are 0 for success, 1 for a
// failed start or installation and 2 for an unknown switch.
class DevicehostProgramTest : public ::testing::Test {
protected:
    // The socket file shows that the port exists, not that requests are answered, so tests that
    // need an answer also call answersAsDevicehost.
    bool waitForMainPort() {
        return waitUntil([this] { return std::filesystem::exists(environment.socket("OVHWMainHandler")); });
    }
    // Runs the program with the arguments to its end; answers its exit status.
    int run(const std::vector<std::string>& arguments) {
        const OV::GP::Expected<int> status = OV::Platform::runProgram(devicehostProgram(), arguments);
        EXPECT_TRUE(status);
        // A program that could not be run yields -1, which no test expects, so the caller's
        // comparison fails as well.
        return status.value_or(-1);
    }

    ServerEnvironment environment;
};

TEST_F(DevicehostProgramTest, TheServiceAnswersClientsAndEndsOnSIGTERMWithinASecond) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    ChildProcess service(devicehostProgram(), {});
    ASSERT_TRUE(service.started());
    ASSERT_TRUE(waitForMainPort());

    EXPECT_TRUE(answersAsDevicehost());

    AllFamiliesSubscription subscription;
    ASSERT_TRUE(subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::Primary, {}, {}));
    EXPECT_TRUE(subscription.requestDevices()); // no devices: nothing arrives

    Message attach;
    attach.initAttachRequest(Codes::AttachDevice, 0x1121, FourCC::EditorApplication, FourCC::Primary);
    attach.setName("Don't care");
    OV::QHL2::IPCConnection device;
    // The failure alone would prove little, as connect also fails when nobody listens; the error
    // code checked next tells the cases apart.
    EXPECT_FALSE(device.connect(attach, {}, {}, false));
    // The service serves the model, but no unit of it is plugged.
    EXPECT_EQ(device.getLastError(), ErrorCode::UnknownClientId);

    // Taken before the signal is sent, so the measured second covers the whole teardown up to the
    // collected exit status.
    const auto stopAsked = std::chrono::steady_clock::now();
    service.kill(SIGTERM);
    const int status = service.wait();
    const auto took = std::chrono::steady_clock::now() - stopAsked;
    EXPECT_LT(took, std::chrono::seconds(1));
    // A process killed by the signal has no exit status; this holds only if the program handled
    // SIGTERM and exited by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(environment.socket("OVHWMainHandler")));
}

TEST_F(DevicehostProgramTest, ASecondInstanceFailsToStartAndTheFirstKeepsServing) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    ChildProcess first(devicehostProgram(), {});
    ASSERT_TRUE(waitForMainPort());
    // The first instance must already own the main port here, otherwise the two would race for it
    // and this run might be the one that serves.
    EXPECT_EQ(run({}), 1);

    EXPECT_TRUE(answersAsDevicehost());
    first.kill(SIGTERM);
    EXPECT_EQ(first.wait(), 0);
}

TEST_F(DevicehostProgramTest, APipeFolderOthersMayWriteIntoStopsTheServiceBeforeItServes) {
    OV_SKIP_IF_SOCKET_DOES_NOT_FIT(environment.pipes());
    // Writable by others, or by the group without the sticky bit: someone else could remove the main port and
    // listen in its place.
    for (const unsigned mode : {0777u, 0770u, 02770u}) {
        ASSERT_EQ(::chmod(environment.pipes().c_str(), mode), 0);
        EXPECT_EQ(run({}), 1) << std::oct << mode;
        EXPECT_FALSE(std::filesystem::exists(environment.socket("OVHWMainHandler"))) << std::oct << mode;
    }

    // 03770 is the refused 02770 plus the sticky bit 01000, which keeps group members from
    // removing each other's files.
    for (const unsigned mode : {0700u, 03770u}) {
        ASSERT_EQ(::chmod(environment.pipes().c_str(), mode), 0);
        ChildProcess service(devicehostProgram(), {});
        ASSERT_TRUE(waitForMainPort()) << "a private or sticky shared folder serves: " << std::oct << mode;
        service.kill(SIGTERM);
        // The next mode reuses the same folder: a socket left behind by this service would satisfy
        // waitForMainPort before the next one listens.
        EXPECT_EQ(service.wait(), 0);
    }
}

TEST_F(DevicehostProgramTest, InstallAndRemoveWriteAndDeleteTheUnitInTheConfiguredFolder) {
    const std::string units = environment.path("units");
    std::filesystem::create_directories(units);
    OV::GP::setRegistryRoot("Controller Settings");
    ASSERT_TRUE(OV::GP::registrySetString("ServiceUnitFolder", units, OV::GP::kRegistryScopeUser));
    // The program is a process of its own and learns the folder from the stored setting, so the
    // setting is written and the registry shut down before the first run.
    OV::GP::shutdownRegistry();
    const std::string unit = units + "/Devicehost.service";

    EXPECT_EQ(run({"-frobnicate"}), 2) << "an unknown switch is refused";
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_FALSE(std::filesystem::exists(unit)) << "neither writes the unit";

    EXPECT_EQ(run({"-install"}), 0);
    ASSERT_TRUE(std::filesystem::exists(unit));
    // The closing quote and line end are part of the searched text, so the command must be the
    // resolved program path with no arguments after it.
    EXPECT_NE(readFile(unit).find("ExecStart=\"" + std::filesystem::canonical(devicehostProgram()).string() + "\"\n"),
              std::string::npos);
    const OV::GP::Expected<int> verified =
        std::filesystem::exists("/usr/bin/systemd-analyze")
            ? OV::Platform::runProgram("/usr/bin/systemd-analyze", {"verify", unit})
            : OV::GP::Expected<int>(OV::GP::unexpected(std::errc::no_such_file_or_directory));
    // Only a missing or unstartable systemd-analyze leaves no value; a unit it rejects gives a
    // nonzero status and fails the test.
    const bool canVerify = verified.has_value();
    if (canVerify) {
        EXPECT_EQ(*verified, 0);
    }

    // The other spelling, a slash and capitals, must be accepted too.
    EXPECT_EQ(run({"/REMOVE"}), 0);
    EXPECT_FALSE(std::filesystem::exists(unit));

    const std::string log = readFile(environment.logFolder() + "/Installer Log/devicehost 2.8.2.0 Setup PC Log.ini");
    // The line ends around "remove" demand a line of its own, so "removeService ..." does not
    // match it. The search proves presence, not order.
    for (const char* expected : {"\ninstall\n", "removeService OpenService Error. ERROR_SERVICE_DOES_NOT_EXIST\n",
                                 "\nremove\n", "removeService ControlService Error. ERROR_SERVICE_NOT_ACTIVE\n"}) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected;
    }
    // Skipping leaves the test body, so it comes after the other checks.
    if (!canVerify) {
        GTEST_SKIP() << "systemd-analyze is not installed; the unit was not verified";
    }
}

TEST_F(DevicehostProgramTest, AnInstallThatCannotWriteTheUnitFails) {
    OV::GP::setRegistryRoot("Controller Settings");
    ASSERT_TRUE(
        OV::GP::registrySetString("ServiceUnitFolder", environment.path("no such folder"), OV::GP::kRegistryScopeUser));
    OV::GP::shutdownRegistry();
    EXPECT_EQ(run({"-install"}), 1);
    const std::string log = readFile(environment.logFolder() + "/Installer Log/devicehost 2.8.2.0 Setup PC Log.ini");
    EXPECT_NE(log.find("installService OpenSCManager Error. ERROR_DATABASE_DOES_NOT_EXIST\n"), std::string::npos);
}

} // namespace
