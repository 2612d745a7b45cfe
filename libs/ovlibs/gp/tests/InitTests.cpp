/*
 * Tests starting and stopping the library, and the identity it keeps for the process: vendor name,
 * application code and locale. That identity is global and outlives a shut-down, so tests that
 * need an untouched process, or that start the library, run in a child process. The defaults are
 * read in a newly spawned copy of the test program, and the starts run as functions in a child
 * whose output and exit code are compared. The setters are called directly in the test process and
 * leave their last values behind.
 */
#include "OV/GP/Init.h"

#include "OV/GP/DeviceNotifications.h"
#include "OV/GP/SystemInfo.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include "ChildProcessOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn, so the new process sees the variable that the test sets just before.
extern char** environ;

using namespace OV::GP;
using OV::GP::Testing::runInChildProcess;
using OV::TestSupport::ScopedEnvironment;

namespace {

constexpr uint32_t kEditorCode = fourCC('O', 'v', 'M', 'M');

} // namespace

// Runs only inside the fresh process that IdentityBeforeStartUp starts, where nothing has touched the identity.
TEST(InitFreshProcess, IdentityDefaults) {
    // In an ordinary run other tests may already have changed the identity, so the defaults can
    // only be checked in the spawned process.
    if (std::getenv("OV_INIT_FRESH_PROCESS") == nullptr)
        GTEST_SKIP() << "started by Init.IdentityBeforeStartUp";
    EXPECT_STREQ(vendorName(), "Orvanta");
    // Four question marks, 0x3F each.
    EXPECT_EQ(applicationCode(), 0x3F3F3F3Fu);
    EXPECT_STREQ(currentLocaleName(), "");
}

TEST(Init, IdentityBeforeStartUp) {
    std::string filter = "--gtest_filter=InitFreshProcess.IdentityDefaults";
    char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    ScopedEnvironment environment;
    environment.set("OV_INIT_FRESH_PROCESS", "1");
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or the loop below would never see the
    // end of the output.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count;
    // Reads to the end before waiting: a child that fills the pipe would block, and waiting for it
    // first would never finish.
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(count));
    close(pipeEnds[0]);
    // Checked only now, because a failed ASSERT returns at once and would leave the descriptors
    // open.
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // A skipped test also exits with 0, so the exit code alone does not prove that the defaults
    // were checked. This line appears only if the one test really passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST(Init, IdentityValuesAreBounded) {
    const std::string longName(300, 'v');
    setVendorName(longName.c_str());
    // At most 255 characters are kept of the 300, and a null name then changes nothing.
    EXPECT_EQ(std::string(vendorName()), longName.substr(0, 255));
    setVendorName(nullptr);
    EXPECT_EQ(std::string(vendorName()), longName.substr(0, 255));
    // Puts the default name back for whatever runs later in this process.
    setVendorName("Orvanta");
    EXPECT_STREQ(vendorName(), "Orvanta");

    setGPLocale("ABCDEFGHIJKLMNOPQRST");
    // Locale names are cut to 15 characters.
    EXPECT_STREQ(currentLocaleName(), "ABCDEFGHIJKLMNO");
    setGPLocale("FRA");
    EXPECT_STREQ(currentLocaleName(), "FRA");

    setApplicationCode(kEditorCode);
    EXPECT_EQ(applicationCode(), 0x4F764D4Du); // first character in the most significant byte
}

TEST(Init, LocaleFromTheUsersLanguage) {
    const struct {
        const char* lang;
        const char* locale;
    } cases[] = {
        {"de_DE.UTF-8", "DEU"}, {"de_AT", "DEU"},       {"es_ES.UTF-8", "SPA"}, {"fr_CA", "FRA"}, {"it_IT", "ITA"},
        {"ja_JP.UTF-8", "JPN"}, {"pt_BR.UTF-8", "ENG"}, {"en_US.UTF-8", "ENG"}, {"C", "ENG"},     {nullptr, "ENG"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        // Both variables take precedence over LANG, so a value from the user's environment would
        // hide the case under test.
        environment.unset("LC_ALL").unset("LC_MESSAGES");
        c.lang ? environment.set("LANG", c.lang) : environment.unset("LANG");
        setGPLocale(nullptr);
        EXPECT_STREQ(currentLocaleName(), c.locale) << (c.lang ? c.lang : "(unset)");
        // A different name in between shows that the empty string looks up the language again, as
        // null does, and does not just keep the current locale.
        setGPLocale("XXX");
        setGPLocale("");
        EXPECT_STREQ(currentLocaleName(), c.locale) << (c.lang ? c.lang : "(unset)");
    }
}

// Start-up records process-wide state (the elevation, the first thread), so each start runs in a child process.
TEST(Init, StartAndShutDown) {
    const auto child = runInChildProcess([] {
        const auto report = [](const char* step) {
            std::printf("%s: code=%08x vendor=%s notifications=%d\n", step, applicationCode(), vendorName(),
                        int(DeviceNotificationHelper::isRunning()));
        };
        // Each exit code names the start that failed, since the test framework's checks would not
        // reach the parent from here.
        if (!Init_GP(kEditorCode, "Orvanta Assignery"))
            _exit(10);
        report("started");
        // Prints 1 when the recorded elevation agrees with the effective user being root, so the
        // expected text is the same for every user.
        std::printf("elevation recorded=%d\n", int(processIsElevated() == (geteuid() == 0)));
        shutdownGP();
        report("stopped");
        std::printf("first thread forgotten=%d\n", int(isProcessElevated()));
        forgetInitThread();
        shutdownGP(); // twice does no harm
        // Starting again after shut-down is no repeated start; a null vendor name keeps the current one.
        if (!Init_GP(fourCC('O', 'v', 'D', 'H'), nullptr))
            _exit(11);
        report("restarted");
        shutdownGP();
    });
    EXPECT_EQ(child.exitCode, 0);
    // Shut-down stops the notifications but keeps code and vendor name. The restart changes the
    // code to 'OvDH', 0x4f764448, and keeps the name because it passed null.
    EXPECT_EQ(child.output, "started: code=4f764d4d vendor=Orvanta Assignery notifications=1\n"
                            "elevation recorded=1\n"
                            "stopped: code=4f764d4d vendor=Orvanta Assignery notifications=0\n"
                            "first thread forgotten=1\n"
                            "restarted: code=4f764448 vendor=Orvanta Assignery notifications=1\n");
}

TEST(Init, FailedStartLeavesTheLibraryStopped) {
    const auto child = runInChildProcess([] {
        {
            // The inner block limits the bad path to the first start, so that the second start can
            // read the real mount table.
            ScopedEnvironment environment;
            environment.set("OV_MOUNTINFO", "/nonexistent/mountinfo"); // device notifications cannot start
            if (Init_GP(kEditorCode, "Failing") || DeviceNotificationHelper::isRunning())
                _exit(10);
            // Shutting down after a failed start, even twice, must leave the library ready to
            // start.
            shutdownGP();
            shutdownGP();
        }
        // Not initialised: starting again is no repeated start.
        if (!Init_GP(kEditorCode, nullptr) || !DeviceNotificationHelper::isRunning())
            _exit(11);
        shutdownGP();
        std::printf("vendor=%s\n", vendorName());
    });
    EXPECT_EQ(child.exitCode, 0);
    // The failed start had already stored its vendor name, and the null in the second start keeps
    // it.
    EXPECT_EQ(child.output, "vendor=Failing\n");
}

TEST(Init, RepeatedStartIsAFailedAssertion) {
    const auto child = runInChildProcess([] {
        if (!Init_GP(kEditorCode, "Orvanta Assignery"))
            _exit(10);
        Init_GP(kEditorCode, "Orvanta Assignery");
        // Reached only if the repeated start returns. The failed assertion should end the child
        // first, with exit code 1.
        _exit(11);
    });
    EXPECT_EQ(child.exitCode, 1);
    // The vendor name set by the first start is the heading of the message.
    EXPECT_EQ(child.output, "[Orvanta Assignery]\nError libs/ovlibs/gp/src/Common/Init_GP:55\n"
                            "(buttons: OK*; icon: none; answer: OK)\n");
}
