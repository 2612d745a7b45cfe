/*
 * Runs real child programs, mostly small shell scripts, and compares what the crash helpers answer
 * with what those programs did. The run helper carries the process tests; the others build a
 * scratch folder, point PATH and other variables at it and look at the files left behind. Signal
 * mask, signal actions and environment belong to the whole test process, so each test that changes
 * the signal state puts it back before it ends. The last test covers date formatting and needs no
 * child.
 */
#include "OV/TestSupport/FolderTestSupport.h"
#include "platform/crash/CrashProcesses.h"
#include "platform/crash/CrashTime.h"
#include "platform/debugout/tests/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>

namespace OV::Platform {
namespace {

using TestSupport::readTextFile;
using TestSupport::ScopedEnvironment;
using TestSupport::ScratchFolder;
using TestSupport::writeTextFile;

// The first element is the program and is handed over separately from the rest, so command must
// not be empty. prepared is a local that lives until runAndWait has returned, which keeps the
// program and argv it hands out valid for the whole run.
int run(const std::vector<std::string>& command, const RunOptions& options = {}) {
    PreparedCommand prepared(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
    return runAndWait(prepared.program(), prepared.argv(), options);
}

// Pins the answers a caller can tell apart: the program's own exit status (3), 127 for a program
// that cannot be started, -1 for one ended by a signal or by the time limit, and -2 when the
// status is lost.
TEST(CrashProcessesTest, RunAndWaitAnswersTheExitStatus) {
    EXPECT_EQ(run({"/bin/sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(run({"/nonexistent/program"}), 127);
    EXPECT_EQ(run({"/bin/sh", "-c", "kill -9 $$"}), -1);

    // The sleep would take 10 seconds by itself, so finishing in under 5 shows that the limit of
    // 200 ended the run. The wide margin keeps a slow machine from failing the test.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run({"/bin/sleep", "10"}, RunOptions{false, false, 200}), -1) << "ran too long";
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // Reaped automatically: the status is lost, but the wait still lasts until the program ends.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &ignore, &previous);
    // While SIGCHLD is ignored the kernel reaps children itself and keeps no status to collect.
    // Even a clean exit 0 must therefore come back as -2 and not as a made-up success.
    EXPECT_EQ(run({"/bin/sh", "-c", "exit 0"}), -2);
    ::sigaction(SIGCHLD, &previous, nullptr);
}

TEST(CrashProcessesTest, TheProgramStartsWithAPrivateFileModeAndNoBlockedSignals) {
    ScratchFolder folder;
    // A blocked signal mask is inherited through fork and exec, so a program started from a crash
    // handler would run with these signals blocked unless the mask is cleared for it. Blocking two
    // signals here imitates that situation.
    sigset_t crashSignals;
    sigemptyset(&crashSignals);
    sigaddset(&crashSignals, SIGSEGV);
    sigaddset(&crashSignals, SIGABRT);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &crashSignals, &previous);
    const std::string script = "touch '" + (folder / "made").string() + "'; grep SigBlk /proc/self/status > '" +
                               (folder / "blocked").string() + "'; echo noise; echo noise >&2";
    // The capture redirects the descriptor itself, so output of the child would land in it too.
    // The empty text below shows that the first run option silences the script's echo.
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"/bin/sh", "-c", script}, RunOptions{true, false, -1}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "quiet";
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    struct stat info {};
    ASSERT_EQ(::stat((folder / "made").c_str(), &info), 0);
    // touch asks for mode 0666, so 0600 shows that the bits for group and others were masked off
    // for the child.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The mask has one bit per signal, counted from signal 1. Had SIGABRT (6) and SIGSEGV (11)
    // stayed blocked, the value would end in 420: 0x20 plus 0x400.
    EXPECT_EQ(readTextFile(folder / "blocked"), "SigBlk:\t0000000000000000\n");
}

TEST(CrashProcessesTest, FindOnPathTakesAbsoluteFoldersOnly) {
    ScratchFolder folder;
    writeTextFile(folder / "bin" / "tool", "#!/bin/sh\n");
    ::chmod((folder / "bin" / "tool").c_str(), 0755);
    writeTextFile(folder / "plain" / "tool", "not executable");
    ScopedEnvironment environment;
    // Three entries, two of which must be passed over: the relative one, and the plain folder
    // whose tool lacks the execute permission. The search has to go on after a file of the right
    // name that cannot be run.
    environment.set("PATH", "relative:" + (folder / "plain").string() + ":" + (folder / "bin").string());
    EXPECT_EQ(findOnPath("tool"), (folder / "bin" / "tool").string());
    EXPECT_EQ(findOnPath("missing"), "");
    EXPECT_EQ(findOnPath("bin/tool"), "");
    // With nothing but a relative entry left, the answer is the empty text, the same as for a
    // missing tool.
    environment.set("PATH", "bin");
    EXPECT_EQ(findOnPath("tool"), "");
}

// An empty program path and a program that exits with a failure must both answer false, and
// neither may leave a partial core file in the folder.
TEST(CrashProcessesTest, CoreDumperWithoutGcoreFails) {
    ScratchFolder folder;
    CoreDumper dumper("");
    EXPECT_FALSE(dumper.dump((folder / "core").c_str()));
    CoreDumper failing("/bin/false");
    EXPECT_FALSE(failing.dump((folder / "core").c_str()));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(CrashProcessesTest, CrashMessageUsesTheDialogOnlyWithADisplay) {
    ScratchFolder folder;
    // A stand-in dialog program that records its arguments.
    const auto dialog = folder / "bin" / "zenity";
    writeTextFile(dialog, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + (folder / "args").string() + "'\n");
    ::chmod(dialog.c_str(), 0755);
    ScopedEnvironment environment;
    environment.set("PATH", (folder / "bin").string() + ":/usr/bin:/bin");

    struct Case {
        const char* display;
        const char* provider;
        bool dialogShown;
    };
    // An unset and an empty DISPLAY both count as no display. With a display, the provider
    // "stderr" still forces the text form; the last case alone reaches the dialog.
    for (const Case c : {Case{nullptr, nullptr, false}, Case{"", nullptr, false}, Case{":7", "stderr", false},
                         Case{":7", nullptr, true}}) {
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)"));
        // Removing the record first ties its presence or absence below to this round.
        std::filesystem::remove(folder / "args");
        c.display ? environment.set("DISPLAY", c.display) : environment.unset("DISPLAY");
        c.provider ? environment.set("OV_MESSAGEBOX", c.provider) : environment.unset("OV_MESSAGEBOX");
        const CrashMessage message("App", "Line one\nLine two");
        TestSupport::StandardErrorCapture capture;
        message.show();
        const std::string written = capture.finish();
        if (c.dialogShown) {
            EXPECT_EQ(written, "");
            // Four arguments give five lines, because the text argument contains a line feed
            // itself and must arrive as one argument.
            EXPECT_EQ(readTextFile(folder / "args"), "--error\n--no-markup\n--title=App\n--text=Line one\nLine two\n");
        } else {
            EXPECT_EQ(written, "[App]\nLine one\nLine two\n(buttons: OK*; icon: error; answer: OK)\n");
            EXPECT_FALSE(std::filesystem::exists(folder / "args"));
        }
    }
}

TEST(CrashTimeTest, DateInTheLocaleAndTimeIn24Hours) {
    ScopedEnvironment environment;
    // The C locale writes dates as month/day/year with two digits each, which makes the expected
    // text independent of the machine. tzset makes the C library take up the new TZ value.
    environment.set("TZ", "UTC").set("LC_ALL", "C");
    tzset();
    // 15 December 2026, 15:34:26 UTC.
    EXPECT_EQ(formatLocalDateTime(1797348866), "12/15/26 15:34:26");
    // A locale name that cannot be loaded must fall back to the C form and not to an empty or
    // failed text.
    environment.set("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(formatLocalDateTime(1797348866), "12/15/26 15:34:26") << "a locale that is not installed";
    environment.unset("TZ");
    tzset();
}

} // namespace
} // namespace OV::Platform
