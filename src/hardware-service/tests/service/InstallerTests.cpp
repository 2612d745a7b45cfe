#include "OV/VAR1/InstallerLog.h"
#include "OV/VAR1/ProcessEntry.h"
#include "OV/VAR1/ServiceInstaller.h"

#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/TestPaths.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <fstream>
#include <sstream>

using namespace OV::VAR1;
using OV::Platform::UnitActiveState;
using OV::QHL2::SERVER::Testing::readFile;
using OV::QHL2::SERVER::Testing::TempFolder;

namespace {

// The C library's asctime form without its line feed: "Wed Dec 16 00:47:44 2026".
bool isTimeLine(const std::string& line) {
    const std::string shape = "AAA AAA 99 99:99:99 9999";
    if (line.size() != shape.size()) {
        return false;
    }
    for (size_t i = 0; i < shape.size(); ++i) {
        const unsigned char c = uint8_t(line[i]);
        const bool fits = shape[i] == 'A'   ? std::isalpha(c) != 0
                          : shape[i] == '9' ? std::isdigit(c) != 0 || (i == 8 && c == ' ')
                                            : c == uint8_t(shape[i]);
        if (!fits) {
            return false;
        }
    }
    return true;
}

// A service manager whose answers the test scripts: the states of successive queries (the last one stays) and
// the errors of its operations.
class ScriptedManager : public OV::Platform::ServiceManagerControl {
public:
    OV::GP::Status reload() override { return record("reload", 0); }
    OV::GP::Status enable(const std::string& unit) override { return record("enable " + unit, 0); }
    OV::GP::Status disable(const std::string& unit) override { return record("disable " + unit, 0); }
    OV::GP::Status start(const std::string& unit) override { return record("start " + unit, startError); }
    OV::GP::Status stop(const std::string& unit) override { return record("stop " + unit, stopError); }
    OV::GP::Expected<UnitActiveState> activeState(const std::string&) override {
        if (queryError != 0) {
            return OV::GP::unexpectedErrno(queryError);
        }
        const UnitActiveState state = states.front();
        if (states.size() > 1) {
            states.pop_front();
        }
        return state;
    }

    std::deque<UnitActiveState> states{UnitActiveState::Inactive};
    std::vector<std::string> calls;
    int startError = 0;
    int stopError = 0;
    int queryError = 0;

private:
    OV::GP::Status record(const std::string& call, int error) {
        calls.push_back(call);
        if (error != 0) {
            return OV::GP::unexpectedErrno(error);
        }
        return {};
    }
};

class InstallerTest : public ::testing::Test {
protected:
    InstallerTest() {
        std::filesystem::create_directories(unitFolder());
        installer.setSleep([this](uint32_t ms) {
            sleeps.push_back(ms);
            now += ms + clockStep;
        });
        installer.setTickCount([this] { return now; });
    }

    std::string unitFolder() const { return m_folder.path() + "/units"; }
    std::string unitFile() const { return unitFolder() + "/Devicehost.service"; }
    std::string logText() const { return readFile(log.file()); }
    // The log without its time lines.
    std::string entries() const {
        std::istringstream lines(logText());
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (!isTimeLine(line)) {
                kept += line + "\n";
            }
        }
        return kept;
    }

    TempFolder m_folder;
    InstallerLog log{m_folder.path() + "/Installer Log/devicehost 2.8.2.0 Setup PC Log.ini"};
    ScriptedManager manager;
    ServiceInstaller installer{log, manager, unitFolder(), std::string(OV_TEST_BIN_DIR) + "/devicehost"};
    std::vector<uint32_t> sleeps;
    uint64_t now = 1000;
    uint64_t clockStep = 0;
};

TEST(ProcessEntry, TheCommandLineIsASwitchCharacterAndOneWord) {
    struct Case {
        const char* line;
        CommandLineAction action;
    };
    const Case cases[] = {
        {"", CommandLineAction::RunService},      {"-install", CommandLineAction::Install},
        {"/INSTALL", CommandLineAction::Install}, {"-ReMoVe", CommandLineAction::Remove},
        {"xremove", CommandLineAction::Remove},   {"install", CommandLineAction::None},
        {"-", CommandLineAction::None},           {"-install now", CommandLineAction::None},
        {"--install", CommandLineAction::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCommandLine(c.line), c.action) << '"' << c.line << '"';
    }
    const char* argv[] = {"devicehost", "-install", "now"};
    EXPECT_EQ(commandLineOf(3, const_cast<char**>(argv)), "-install now");
}

TEST(ProcessEntry, HelpAmongTheArgumentsAsksForTheUsageAndAnythingElseNamesNothing) {
    const char* help[] = {"devicehost", "-install", "--help"};
    EXPECT_EQ(actionOf(3, const_cast<char**>(help)), CommandLineAction::Help) << "nothing is installed";
    const char* unknown[] = {"devicehost", "--frob"};
    EXPECT_EQ(actionOf(2, const_cast<char**>(unknown)), CommandLineAction::None);
    const char* install[] = {"devicehost", "-install"};
    EXPECT_EQ(actionOf(2, const_cast<char**>(install)), CommandLineAction::Install);
}

TEST(InstallerLogText, StepEntriesNameTheirErrorCodes) {
    struct Case {
        int step;
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {1, 183, "installService OpenSCManager Error. ERROR_ALREADY_EXISTS "},
        {1, 2, "installService OpenSCManager Error. Unknown OpenSCManager Error. "},
        {2, 1073, "installService CreateService Error. ERROR_SERVICE_EXISTS"},
        {3, 5, "installService ChangeServiceConfig2 Error. "},
        {4, 1058, "installService StartService Error. ERROR_SERVICE_DISABLED"},
        {5, 1065, "removeService OpenSCManager Error. ERROR_DATABASE_DOES_NOT_EXIST"},
        {6, 123, "removeService OpenService Error. ERROR_INVALID_NAME "},
        {6, 1060, "removeService OpenService Error. ERROR_SERVICE_DOES_NOT_EXIST"},
        {7, 122, "removeService QueryServiceStatusEx Error.ERROR_INSUFFICIENT_BUFFER"},
        {7, 9, "removeService QueryServiceStatusEx Error.Unknown QueryServiceStatusEx Error. "},
        {8, 6, "removeService ControlService Error. ERROR_INVALID_HANDLE "},
        {9, 1072, "removeService DeleteService Error. ERROR_SERVICE_MARKED_FOR_DELETE"},
        {13, 7, "removeService CloseServiceHandle of SCManager Error. Unknown CloseServiceHandle Error. "},
        {0, 5, "Unknown Error Type."},
        {14, 5, "Unknown Error Type."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstallerLog::stepText(c.step, c.code), c.text) << c.step << " " << c.code;
    }
}

TEST(InstallerLogText, TheStatusDumpNamesEachFieldOrSaysUnknown) {
    ServiceStatus status;
    status.currentState = kServiceStopPending;
    status.controlsAccepted = kAcceptStop | kAcceptPowerEvent; // a combination has no name
    status.win32ExitCode = kServiceSpecificError;
    status.serviceSpecificExitCode = 7;
    status.checkPoint = 3;
    status.waitHint = 2000;
    EXPECT_EQ(InstallerLog::statusDump(status),
              "removeService ControlService ssStatus dwServiceType: SERVICE_WIN32_OWN_PROCESS\n"
              "removeService ControlService ssStatus dwCurrentState: SERVICE_STOP_PENDING\n"
              "removeService ControlService ssStatus dwControlsAccepted: Unknown Status.\n"
              "removeService ControlService ssStatus dwWin32ExitCode: ERROR_SERVICE_SPECIFIC_ERROR\n"
              "removeService ControlService ssStatus dwServiceSpecificExitCode: 7\n"
              "removeService ControlService ssStatus dwCheckPoint: 3\n"
              "removeService ControlService ssStatus dwWaitHint: 2000\n");
    status.serviceType = 3;
    status.currentState = 9;
    status.controlsAccepted = kAcceptPreshutdown;
    const std::string dump = InstallerLog::statusDump(status);
    EXPECT_NE(dump.find("dwServiceType: Unknown Status.\n"), std::string::npos);
    EXPECT_NE(dump.find("dwCurrentState: Unknown Status.\n"), std::string::npos);
    EXPECT_NE(dump.find("dwControlsAccepted: SERVICE_ACCEPT_PRESHUTDOWN\n"), std::string::npos);
}

TEST_F(InstallerTest, EntriesAreAppendedWithATimeLineAndALostEntryIsNoFailure) {
    log.writeInstallerLog("install");
    log.logServiceError(6, 1060);
    std::istringstream lines(logText());
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);) {
        read.push_back(line);
    }
    ASSERT_EQ(read.size(), 4u);
    EXPECT_TRUE(isTimeLine(read[0])) << read[0];
    EXPECT_EQ(read[1], "install");
    EXPECT_TRUE(isTimeLine(read[2])) << read[2];
    EXPECT_EQ(read[3], "removeService OpenService Error. ERROR_SERVICE_DOES_NOT_EXIST");

    const InstallerLog nowhere(unitFile() + "/not a folder/log.ini"); // its folder cannot exist
    nowhere.writeInstallerLog("lost");
}

TEST_F(InstallerTest, AFreshInstallFindsNoServiceThenWritesEnablesAndStartsTheUnit) {
    EXPECT_TRUE(installer.removeService());
    EXPECT_TRUE(installer.installService());

    EXPECT_EQ(entries(), "removeService OpenService Error. ERROR_SERVICE_DOES_NOT_EXIST\n");
    EXPECT_EQ(manager.calls,
              (std::vector<std::string>{"reload", "enable Devicehost.service", "reload", "start Devicehost.service"}));
    const std::string unit = readFile(unitFile());
    EXPECT_NE(unit.find("Description=Manages Orvanta controller hardware. If this service is stopped, the hardware "
                        "becomes unavailable.\n"),
              std::string::npos);
    EXPECT_NE(unit.find("ExecStart=\"" + std::string(OV_TEST_BIN_DIR) + "/devicehost\"\n"), std::string::npos);
    EXPECT_NE(unit.find("User=orvanta\n"), std::string::npos);

    std::string output;
    OV::GP::Expected<int> status = OV::GP::unexpected(std::errc::no_such_file_or_directory);
    if (std::filesystem::exists("/usr/bin/systemd-analyze")) {
        status = OV::Platform::runProgram("/usr/bin/systemd-analyze", {"verify", unitFile()});
    }
    if (!status) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    EXPECT_EQ(*status, 0);
}

TEST_F(InstallerTest, InstallingOverAnInstalledServiceOrIntoNoFolderFails) {
    ASSERT_TRUE(installer.installService());
    manager.calls.clear();
    EXPECT_FALSE(installer.installService());
    EXPECT_TRUE(manager.calls.empty());

    ServiceInstaller missing(log, manager, unitFolder() + "/missing", "/bin/true");
    EXPECT_FALSE(missing.installService());
    EXPECT_FALSE(missing.removeService());
    EXPECT_EQ(entries(), "installService CreateService Error. ERROR_SERVICE_EXISTS\n"
                         "installService OpenSCManager Error. ERROR_DATABASE_DOES_NOT_EXIST\n"
                         "removeService OpenSCManager Error. ERROR_DATABASE_DOES_NOT_EXIST\n");
}

TEST_F(InstallerTest, AFailedStartLeavesTheServiceInstalled) {
    manager.startError = EIO;
    EXPECT_FALSE(installer.installService());
    EXPECT_TRUE(std::filesystem::exists(unitFile()));
    EXPECT_EQ(entries(), "installService StartService Error. Unknown StartService Error. \n");
}

TEST_F(InstallerTest, RemovingAStoppedServiceLogsTheStopErrorAndDeletesIt) {
    ASSERT_TRUE(installer.installService());
    manager.calls.clear();
    EXPECT_TRUE(installer.removeService());
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"disable Devicehost.service", "reload"}));
    EXPECT_EQ(entries(), "removeService ControlService Error. ERROR_SERVICE_NOT_ACTIVE\n" +
                             InstallerLog::statusDump(installer.status()));
    EXPECT_NE(entries().find("dwCurrentState: SERVICE_STOPPED\n"), std::string::npos);
}

TEST_F(InstallerTest, RemovingARunningServiceStopsItAndWaitsUntilItStopped) {
    ASSERT_TRUE(installer.installService());
    manager.states = {UnitActiveState::Active, UnitActiveState::Active, UnitActiveState::Deactivating,
                      UnitActiveState::Deactivating, UnitActiveState::Inactive};
    EXPECT_TRUE(installer.removeService());
    EXPECT_EQ(entries(), "removeService Service not stopped after ControlService.\n"
                         "removeService ControlService ssStatus dwCurrentState: SERVICE_STOP_PENDING\n");
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{0, 0})); // the stopping service's own wait hint
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
}

TEST_F(InstallerTest, AServiceThatIsAlreadyStoppingIsWaitedForInSecondSteps) {
    ASSERT_TRUE(installer.installService());
    manager.states = {UnitActiveState::Deactivating, UnitActiveState::Deactivating, UnitActiveState::Inactive};
    EXPECT_TRUE(installer.removeService());
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{1000, 1000}));
    EXPECT_EQ(entries().find("removeService Service stop pending...\nremoveService Service stop pending...\n"
                             "removeService ControlService Error. ERROR_SERVICE_NOT_ACTIVE\n"),
              0u);
}

TEST_F(InstallerTest, WaitingEndsAfterThirtySecondsAndDeletionIsTriedAnyway) {
    ASSERT_TRUE(installer.installService());
    manager.states = {UnitActiveState::Deactivating};
    clockStep = 9000;
    EXPECT_TRUE(installer.removeService());
    // 10, 20 and 30 s keep waiting; at 40 s the first loop gives up, and the wait after the stop at once.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{1000, 1000, 1000, 1000, 0}));
    EXPECT_NE(entries().find("removeService Service stop pending...\nremoveService Wait timed out\n"),
              std::string::npos);
    EXPECT_NE(entries().find("SERVICE_STOP_PENDING\nremoveService Wait timed out\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(unitFile()));
}

TEST(ServiceInstallerSleeps, TheFirstLoopSleepsATenthOfTheWaitHintWithinBounds) {
    for (const auto& [hint, sleep] : {std::pair{0u, 1000u}, {5000u, 1000u}, {20000u, 2000u}, {200000u, 10000u}}) {
        EXPECT_EQ(ServiceInstaller::stopPendingSleep(hint), sleep) << hint;
    }
}

} // namespace
