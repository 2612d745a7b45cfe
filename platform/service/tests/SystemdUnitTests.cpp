/*
 * Checks the unit text for a service, the handling of its file in a folder, and how systemd and
 * the service manager classes judge the result. Most cases render or write a small valid
 * ServiceUnit, change one field and look for exact lines or error numbers. The file tests work in
 * a temporary folder of their own and leave the machine's units alone. Two cases hand the written
 * file to systemd-analyze and are skipped where that program is not installed. The last cases
 * cover state words, program output and the choice of manager by folder.
 */
#include "platform/service/ServiceManagerControl.h"
#include "platform/service/SystemdUnit.h"
#include "platform/servicelaunch/ServiceLauncher.h"

#include "OV/TestSupport/ExpectedTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace OV::Platform;
using OV::TestSupport::errorNumberOf;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Gives each test a fresh folder and removes it afterwards. mkdtemp fills in the X characters in
// place, so it gets a writable, null-terminated copy of the pattern. The removal takes an
// error_code, so a file system error does not throw out of the destructor.
class SystemdUnitTest : public ::testing::Test {
protected:
    SystemdUnitTest() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovunit-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_folder = ::mkdtemp(buffer.data()) ? buffer.data() : "";
    }
    ~SystemdUnitTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    ServiceUnit unit(const std::string& executable = "/usr/bin/true") const {
        // The values follow the order of the fields in ServiceUnit, so reordering the struct
        // changes their meaning: "orvanta" is first the account, then the runtime folder, and
        // "example" is the state folder. usesLoopbackNetwork is left out and keeps its default,
        // false.
        return {"Example", "An example service", executable, "orvanta", "orvanta", "example"};
    }
    std::string unitPath() const { return m_folder + "/Example.service"; }

    std::string m_folder;
};

TEST_F(SystemdUnitTest, TheUnitRunsTheProgramHardenedAsTheDedicatedAccount) {
    // The path holds the characters that have a meaning in ExecStart. The quotes keep the blank
    // inside one word, % and $ are doubled so that systemd does not expand them, and the quote and
    // the backslash each get a backslash.
    const std::string text = renderServiceUnit(unit("/opt/my tools/100%/$x\"y\\z"));
    EXPECT_NE(text.find("ExecStart=\"/opt/my tools/100%%/$$x\\\"y\\\\z\"\n"), std::string::npos) << text;
    // Most entries end with a line break, so that a longer value does not match:
    // "CapabilityBoundingSet=\n" is found only when the set is empty.
    for (const char* line : {"[Service]\n",
                             "Type=notify\n",
                             "User=orvanta\n",
                             "Group=orvanta\n",
                             "NoNewPrivileges=yes\n",
                             "PrivateTmp=yes\n",
                             "ProtectSystem=strict\n",
                             "RuntimeDirectory=orvanta\n",
                             "RuntimeDirectoryMode=3770\n",
                             "RuntimeDirectoryPreserve=yes\n",
                             "StateDirectory=example orvanta/settings\n",
                             "\"OV_MACHINE_SETTINGS_DIR=%S/orvanta/settings\"",
                             "Description=An example service\n",
                             "WantedBy=multi-user.target\n",
                             "CapabilityBoundingSet=\n",
                             "DevicePolicy=closed\n",
                             "DeviceAllow=char-hidraw rw\n",
                             "DeviceAllow=char-usb_device rw\n",
                             "SystemCallFilter=@system-service\n",
                             "RestrictAddressFamilies=AF_UNIX AF_NETLINK\n",
                             "IPAddressDeny=any\n",
                             "UMask=0077\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // AF_INET is also the start of AF_INET6, so this one search rules out both.
    EXPECT_EQ(text.find("AF_INET"), std::string::npos) << "no network without need";
    EXPECT_EQ(text.find("IPAddressAllow"), std::string::npos);
    ServiceUnit networked = unit();
    networked.usesLoopbackNetwork = true;
    const std::string agentText = renderServiceUnit(networked);
    EXPECT_NE(agentText.find("\nRestrictAddressFamilies=AF_UNIX AF_NETLINK AF_INET AF_INET6\n"), std::string::npos);
    // Searched as one piece: the deny line must stay when the network is used, with localhost as
    // the exception right after it.
    EXPECT_NE(agentText.find("\nIPAddressDeny=any\nIPAddressAllow=localhost\n"), std::string::npos) << agentText;
    // The account is the static one the sysusers.d file declares: a dynamic user's group could not be named by the
    // udev rules that give it the controllers, nor joined by the desktop users who talk to the service.
    EXPECT_EQ(text.find("DynamicUser"), std::string::npos) << text;

    ServiceUnit percent = unit();
    // A percent sign starts a specifier in the description too: "50% done" must be written as
    // "50%% done".
    percent.description = "50% done";
    EXPECT_NE(renderServiceUnit(percent).find("Description=50%% done\n"), std::string::npos);
}

TEST_F(SystemdUnitTest, FieldsThatCannotBeWrittenIntoAUnitAreRefused) {
    // Each copy starts valid and gets a single bad field, so a failure points to the rule that was
    // missed.
    std::vector<ServiceUnit> bad(5, unit());
    bad[0].executable = "relative/program";
    // A line break would end the ExecStart line and turn the rest into a directive of its own.
    bad[1].executable = "/usr/bin/true\nExecStartPre=/bin/evil";
    bad[2].description = "two\nlines";
    bad[3].account = "root;x";
    bad[4].name = "../Example";
    for (const ServiceUnit& u : bad) {
        EXPECT_EQ(renderServiceUnit(u), "");
        EXPECT_EQ(errorNumberOf(writeUnitFile(m_folder, u, true)), EINVAL);
    }
}

TEST_F(SystemdUnitTest, WritingReplacesOnlyWhenAskedAndNeverFollowsALink) {
    ASSERT_EQ(errorNumberOf(writeUnitFile(m_folder, unit(), false)), 0);
    EXPECT_TRUE(unitFileExists(m_folder, "Example"));
    ServiceUnit changed = unit();
    changed.description = "Changed";
    EXPECT_EQ(errorNumberOf(writeUnitFile(m_folder, changed, false)), EEXIST);
    // The refused write must leave the first text in place, not just answer EEXIST.
    EXPECT_NE(readFile(unitPath()).find("Description=An example service"), std::string::npos);
    EXPECT_EQ(errorNumberOf(writeUnitFile(m_folder, changed, true)), 0);
    EXPECT_NE(readFile(unitPath()).find("Description=Changed"), std::string::npos);
    // Compared for equality, so a stricter mode such as 0600 fails as well as a looser one.
    EXPECT_EQ(std::filesystem::status(unitPath()).permissions(), std::filesystem::perms(0644));

    ASSERT_EQ(errorNumberOf(removeUnitFile(m_folder, "Example")), 0);
    EXPECT_EQ(errorNumberOf(removeUnitFile(m_folder, "Example")), ENOENT);

    const std::string target = m_folder + "/target";
    std::ofstream(target) << "untouched";
    // A link now stands under the unit's name. Without replace it counts as an existing unit; with
    // replace the link itself must give way, and the file it points to must keep its text.
    std::filesystem::create_symlink(target, unitPath());
    EXPECT_EQ(errorNumberOf(writeUnitFile(m_folder, unit(), false)), EEXIST);
    EXPECT_EQ(errorNumberOf(writeUnitFile(m_folder, unit(), true)), 0);
    EXPECT_EQ(readFile(target), "untouched");
    EXPECT_FALSE(std::filesystem::is_symlink(unitPath()));
    // The two entries are the link's former target and the unit file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()),
              2); // no temporary file is left behind
}

TEST_F(SystemdUnitTest, TheUnitFolderMustBeAFolder) {
    EXPECT_EQ(errorNumberOf(checkUnitFolder(m_folder)), 0);
    // A missing folder and a file in its place give different errors, ENOENT and ENOTDIR; an empty
    // path counts as missing.
    EXPECT_EQ(errorNumberOf(checkUnitFolder(m_folder + "/missing")), ENOENT);
    std::ofstream(m_folder + "/file") << "x";
    EXPECT_EQ(errorNumberOf(checkUnitFolder(m_folder + "/file")), ENOTDIR);
    EXPECT_EQ(errorNumberOf(checkUnitFolder("")), ENOENT);
}

TEST_F(SystemdUnitTest, SystemdAcceptsTheUnitOfAProgramWhosePathHasBlanks) {
    if (!std::filesystem::exists("/usr/bin/systemd-analyze")) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    const std::string program = m_folder + "/my tools/100% true";
    std::filesystem::create_directories(m_folder + "/my tools");
    // systemd-analyze verify also checks that the command in ExecStart can be executed, so a real
    // program is copied to the path with the blank and the percent sign.
    std::filesystem::copy_file("/usr/bin/true", program);
    ASSERT_EQ(errorNumberOf(writeUnitFile(m_folder, unit(program), false)), 0);
    const auto status = runProgram("/usr/bin/systemd-analyze", {"verify", unitPath()});
    // Two separate checks: the first fails when the program could not be run, the second when it
    // ran and rejected the unit.
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
}

// systemd's own rating of the unit's sandbox, for a service with and without the loopback network: 3.5 at most
// ("OK" is below 4).
TEST_F(SystemdUnitTest, SystemdRatesTheSandboxOfTheUnitOk) {
    if (!std::filesystem::exists("/usr/bin/systemd-analyze")) {
        GTEST_SKIP() << "systemd-analyze is not installed";
    }
    for (const bool networked : {false, true}) {
        ServiceUnit rated = unit();
        rated.usesLoopbackNetwork = networked;
        // The second round writes over the file of the first, hence replace.
        ASSERT_EQ(errorNumberOf(writeUnitFile(m_folder, rated, true)), 0);
        const auto shown =
            runProgramForOutput("/usr/bin/systemd-analyze", {"security", "--offline=true", "--no-pager", unitPath()});
        ASSERT_TRUE(shown);
        const std::string marker = "Overall exposure level for Example.service: ";
        const size_t at = shown->output.find(marker);
        ASSERT_NE(at, std::string::npos) << shown->output;
        // strtod stops at the first character that is not part of a number: "3.2 OK" after the
        // marker gives 3.2.
        const double exposure = std::strtod(shown->output.c_str() + at + marker.size(), nullptr);
        EXPECT_LE(exposure, 3.5) << (networked ? "with" : "without") << " the network:\n" << shown->output;
    }
}

TEST(ServiceManagerControl, StateWordsAndProgramOutput) {
    // Words come with and without the line break a program prints. "reloading" counts as active,
    // since the service still runs, and an empty or unlisted word gives Unknown instead of an
    // error.
    const std::pair<const char*, UnitActiveState> cases[] = {
        {"active\n", UnitActiveState::Active},
        {"reloading", UnitActiveState::Active},
        {"inactive\n", UnitActiveState::Inactive},
        {"activating\n", UnitActiveState::Activating},
        {"deactivating\n", UnitActiveState::Deactivating},
        {"failed\n", UnitActiveState::Failed},
        {"", UnitActiveState::Unknown},
        {"maintenance\n", UnitActiveState::Unknown},
    };
    for (const auto& [word, state] : cases) {
        EXPECT_EQ(parseActiveState(word), state) << word;
    }

    // Output must survive a non-zero exit status: systemctl is-active prints the state and exits
    // non-zero for a unit that is not active.
    const auto shown = runProgramForOutput("/bin/sh", {"-c", "echo deactivating; exit 4"});
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->output, "deactivating\n");
    EXPECT_EQ(shown->exitStatus, 4);
    // A program that cannot be run gives an error, not a result with some exit status.
    EXPECT_FALSE(runProgramForOutput("/no/such/program", {}));
}

TEST(ServiceManagerControl, OnlySystemdsOwnUnitFolderIsManagedBySystemd) {
    // For a folder systemd does not read, the manager reports the unit as inactive and start
    // answers success, so callers need no special case.
    const auto unmanaged = serviceManagerFor("/tmp/somewhere");
    const auto state = unmanaged->activeState("Example.service");
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, UnitActiveState::Inactive);
    EXPECT_EQ(errorNumberOf(unmanaged->start("Example.service")), 0);
    // Holds on both kinds of machine: the system folder gets the unmanaged kind exactly when
    // systemd is not running.
    EXPECT_EQ(dynamic_cast<UnmanagedUnitFolder*>(serviceManagerFor(kSystemUnitFolder).get()) == nullptr,
              isSystemdRunning());
}

} // namespace
