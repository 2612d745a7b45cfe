// build/bin/assignery as a program: a second start while one runs ends at once with status 0 and changes no
// setting (headless), and end to end under Xvfb with openbox beside devicehost and a simulated Brakka MK2: the
// window "Orvanta Assignery" with its size and icon, a second start that brings it to the front, and a close that
// ends the program with status 0 after saving the preferences. Every wait has a deadline; a failing end-to-end test
// keeps its screenshot in $TMPDIR. The end-to-end test also prints the start time, memory, threads and idle
// wake-ups of the running editor; another, without a unit, checks that the idle editor sleeps and still repaints.

#include "EditorTestSupport.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/ProgramPeer.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/ThreadWakeups.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace OV;
using namespace OV::AssigneryTesting;
using namespace std::chrono_literals;
using QHL2::IPCTesting::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kTitle = "Orvanta Assignery";

// The exit status of the child once it ended within the deadline, else -1 (the child is left running).
int exitStatusWithin(pid_t pid, std::chrono::milliseconds deadline) {
    int status = 0;
    const bool ended = TestSupport::waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, deadline);
    if (!ended)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool hasEntries(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::exists(folder, error) && !std::filesystem::is_empty(folder, error);
}

// A value of /proc/<pid>/status ("VmRSS", "Threads", ...) as a number; -1 when missing.
long statusValue(pid_t pid, const std::string& path, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + path);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0)
            return std::atol(line.c_str() + name.size() + 1);
    }
    return -1;
}

TEST(AssigneryProgram, ASecondStartEndsWithStatusZeroAndLeavesTheSettingsAloneAndSIGTERMEndsInOrder) {
    EditorWorld world;
    ChildProcess first(program("assignery"), {});
    ASSERT_TRUE(first.started());
    const std::filesystem::path instances = world.root() / "run" / "orvanta";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hasEntries(instances); }, kProgramDeadline))
        << "the first start claims the instance";
    ASSERT_EQ(exitStatusWithin(first.pid(), 0ms), -1) << "the first start runs";
    // Without the service its first tick shuts the models down and keeps the selection: from then on it is steady.
    ASSERT_TRUE(TestSupport::waitUntil([] { return !EditorWorld::readString("SelectedController").empty(); },
                                       kProgramDeadline));
    const auto before = world.settingsFiles();

    ChildProcess second(program("assignery"), {});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(exitStatusWithin(second.pid(), kProgramDeadline), 0);
    EXPECT_EQ(world.settingsFiles(), before) << "the second start wrote no setting";
    EXPECT_EQ(exitStatusWithin(first.pid(), 0ms), -1) << "the first start still runs";

    // SIGTERM ends it as closing its window does: status 0, the preferences saved.
    first.kill(SIGTERM);
    EXPECT_EQ(exitStatusWithin(first.pid(), kProgramDeadline), 0);
    bool labels = false;
    EXPECT_TRUE(EditorWorld::readBool("ShowAllLabels", labels)) << "stored at the orderly end";
}

// The program as a hard link (or a copy) in a scratch folder, so that a marker beside it concerns it alone.
std::filesystem::path programBesideMarker(const std::filesystem::path& folder) {
    const std::filesystem::path linked = folder / "assignery";
    std::filesystem::create_directories(folder);
    std::error_code error;
    std::filesystem::create_hard_link(program("assignery"), linked, error);
    if (error) {
        error.clear();
        std::filesystem::copy_file(program("assignery"), linked, error);
    }
    std::filesystem::create_directory(folder / "Assignery.robot_enable");
    return error ? std::filesystem::path() : linked;
}

// How many names python3's xmlrpc.client gets from get_keyword_names on the port.
std::string keywordNames(int port) {
    const std::string command = "python3 -c 'import sys, xmlrpc.client; print(len(xmlrpc.client.ServerProxy("
                                "\"http://127.0.0.1:%s/RPC2\" % sys.argv[1]).get_keyword_names()))' " +
                                std::to_string(port) + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

TEST(AssigneryProgram, WithItsMarkerTheEditorServesTheRobotAndATakenPortOnlyCostsTheServer) {
    if (TestSupport::findProgram("python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    EditorWorld world;
    const std::filesystem::path editor = programBesideMarker(world.root() / "program");
    ASSERT_FALSE(editor.empty());
    const std::filesystem::path instances = world.root() / "run" / "orvanta";

    // A free port: the robot's session reaches the keyword store and its 66 keywords.
    const int port = TestSupport::freeLoopbackPort();
    ASSERT_GT(port, 0);
    world.environment().set("OV_AUTOMATION_PORT", std::to_string(port));
    {
        ChildProcess served(editor.string(), {});
        ASSERT_TRUE(served.started());
        EXPECT_TRUE(TestSupport::waitUntil([&] { return keywordNames(port) == "66\n"; }, kProgramDeadline))
            << "get_keyword_names answered on port " << port;
        served.kill(SIGTERM);
        served.wait();
    }
    std::filesystem::remove_all(instances);

    // The port taken by another program: the editor says so and runs on without the server.
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    world.environment().set("OV_AUTOMATION_PORT", std::to_string(ntohs(address.sin_port)));
    const std::filesystem::path errors = world.root() / "errors.txt";
    ChildProcess refused("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", editor.string(), errors.string()});
    ASSERT_TRUE(refused.started());
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            return TestSupport::readTextFile(errors).find("can't bind to port for robotframework") != std::string::npos;
        },
        kProgramDeadline))
        << TestSupport::readTextFile(errors);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return hasEntries(instances); }, kProgramDeadline));
    EXPECT_EQ(exitStatusWithin(refused.pid(), 200ms), -1) << "the editor runs on";
    ::close(taken);
}

// The editor's world under Xvfb beside devicehost on the simulated bus.
class EditorBesideService : public ::testing::Test {
protected:
    explicit EditorBesideService(bool windowManager, int width, int height) : m_session(windowManager, width, height) {}

    void SetUp() override {
        if (!m_session.ready())
            GTEST_SKIP() << "no X server for the test: " << m_session.why();
        for (const char* tool : {"xdotool", "wmctrl", "xprop", "xwininfo", "import", "xmessage"}) {
            if (TestSupport::findProgram(tool).empty())
                GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
        }
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(m_world.pipeFolder());
        for (const char* name : {"assignery", "devicehost", "ovsim"}) {
            if (!std::filesystem::exists(program(name)))
                GTEST_SKIP() << program(name) << " was not built";
        }
        m_world.environment().set("OV_DEVICE_BUS", "simulated");
        m_service.emplace(program("devicehost"), std::vector<std::string>{});
        ASSERT_TRUE(m_service->started());
        ASSERT_TRUE(m_world.serviceListensWithin(kProgramDeadline)) << "the service's main port and device bus";
    }
    void TearDown() override {
        if (HasFailure() && m_session.ready()) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            m_session.keepScreenshot(std::string("assignery-") + test->name());
        }
        m_unit.reset();
        if (m_service) {
            m_service->kill(SIGTERM);
            m_service->wait();
        }
    }

    // The editor's top-level window by its exact title; empty until it is there.
    std::string editorWindow() const {
        const std::string found =
            m_session.run(std::string("xdotool search --onlyvisible --name '^") + kTitle + "$'").output;
        return found.substr(0, found.find('\n'));
    }

    // Declared first: the X server outlives the programs on it.
    TestSupport::XvfbSession m_session;
    EditorWorld m_world;
    std::optional<ChildProcess> m_service;
    std::optional<ChildProcess> m_unit;
};

// With openbox and a simulated Brakka MK2.
class AssigneryEndToEnd : public EditorBesideService {
protected:
    AssigneryEndToEnd() : EditorBesideService(true, 1024, 1024) {}

    void SetUp() override {
        EditorBesideService::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // What the service writes to the unit is not the test's business.
        m_unit.emplace("/bin/sh", std::vector<std::string>{"-c",
                                                           "exec \"$0\" --model 'Brakka MK2' --serial OVSIM0001 "
                                                           ">/dev/null",
                                                           program("ovsim")});
        ASSERT_TRUE(m_unit->started());
    }
    std::string activeWindow() const {
        const std::string line = m_session.run("xprop -root _NET_ACTIVE_WINDOW").output;
        const size_t at = line.find("0x");
        return at == std::string::npos ? std::string() : std::to_string(std::stoul(line.substr(at), nullptr, 16));
    }
};

TEST_F(AssigneryEndToEnd, TheWindowAppearsASecondStartRaisesItAndClosingSavesThePreferences) {
    const auto started = Clock::now();
    TestSupport::ProgramPeer editor(m_session.display(), program("assignery"), {});
    std::string window;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(window = editorWindow()).empty(); }, kProgramDeadline))
        << "the window \"" << kTitle << "\" is shown";
    const auto shown = Clock::now();

    // The window fits the first controller's picture once it is laid out.
    std::string geometry;
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            geometry = m_session.run("xwininfo -id " + window).output;
            return TestSupport::xwininfoField(geometry, "Height:") > kStartClientHeight;
        },
        kProgramDeadline))
        << geometry;
    EXPECT_EQ(TestSupport::xwininfoField(geometry, "Width:"), 1266) << "wider than the 1024-pixel screen: " << geometry;
    // The client area is fitted to the keyboard's picture; the menu bar's strip (its height follows the menu font)
    // lies above it, inside the same X window.
    const int strip = TestSupport::xwininfoField(geometry, "Height:") - kStartClientHeight;
    EXPECT_GT(strip, 0) << geometry;
    EXPECT_LT(strip, 64) << geometry;
    const std::string icon = m_session.run("xprop -notype -id " + window + " 32c _NET_WM_ICON").output;
    EXPECT_EQ(icon.rfind("_NET_WM_ICON = 48, 48, ", 0), 0u) << icon.substr(0, 80);
    EXPECT_NE(icon.find(" 16, 16, "), std::string::npos) << "the small icon follows the large one";

    // The start's figures, for the record: the idle footprint (wake-ups over a span) is measured by hand, never in a
    // timed test.
    const pid_t pid = editor.pid();
    std::printf("[ figure ] assignery start to shown window: %.0f ms; when shown: %ld kB resident, %ld threads\n",
                std::chrono::duration<double, std::milli>(shown - started).count(),
                statusValue(pid, "/status", "VmRSS"), statusValue(pid, "/status", "Threads"));

    // Another window takes the focus; a second start brings the editor's window back to the front and ends.
    TestSupport::ProgramPeer other(m_session.display(), "/usr/bin/xmessage", {"-title", "ovother", "other"});
    std::string otherWindow;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const std::string found = m_session.run("xdotool search --onlyvisible --name '^ovother$'").output;
            otherWindow = found.substr(0, found.find('\n'));
            return !otherWindow.empty();
        },
        kProgramDeadline));
    m_session.run("xdotool windowactivate --sync " + otherWindow);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activeWindow() == otherWindow; }, kProgramDeadline));
    const auto settingsBefore = m_world.settingsFiles();
    {
        TestSupport::ProgramPeer second(m_session.display(), program("assignery"), {});
        EXPECT_EQ(second.waitExit(int(std::chrono::milliseconds(kProgramDeadline).count())), 0);
    }
    EXPECT_TRUE(TestSupport::waitUntil([&] { return activeWindow() == window; }, kProgramDeadline))
        << "the first window becomes the active one; active: " << activeWindow();
    EXPECT_EQ(m_world.settingsFiles(), settingsBefore) << "the second start changed no setting";

    // Closing the window ends the editor with status 0 and saves the labels and the selection.
    ASSERT_EQ(m_session.run("wmctrl -i -c " + window).status, 0);
    EXPECT_EQ(editor.waitExit(int(std::chrono::milliseconds(kProgramDeadline).count())), 0);
    bool labels = false;
    EXPECT_TRUE(EditorWorld::readBool("ShowAllLabels", labels));
    EXPECT_TRUE(labels);
    EXPECT_FALSE(EditorWorld::readString("SelectedController").empty());
}

// Left alone without a unit and without a window manager (nothing else on the display), the editor's UI thread
// sleeps once its start has settled (the tick pauses while nothing is to be done) and the watcher thread wakes only
// for the service's poll; a click on the "Pages" tab still changes the window at once.
class IdleEditorEndToEnd : public EditorBesideService {
protected:
    IdleEditorEndToEnd() : EditorBesideService(false, 1600, 1200) {}

    std::string windowPicture(const std::string& window) const {
        return m_session.run("import -window " + window + " rgb:-").output;
    }
};

// The "Pages" tab of the side panel, from the window's top right corner.
constexpr int kPagesTabFromRight = 290;
constexpr int kPagesTabFromTop = 100;

TEST_F(IdleEditorEndToEnd, TheIdleEditorSleepsAndAClickStillRepaintsAtOnce) {
    TestSupport::ProgramPeer editor(m_session.display(), program("assignery"), {});
    std::string window;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !(window = editorWindow()).empty(); }, kProgramDeadline))
        << "the window \"" << kTitle << "\" is shown";
    const pid_t pid = editor.pid();
    // The start has settled once a span of a second passes with the UI thread all but asleep (a loaded machine
    // may take a while to get there); a tick that never pauses makes 25 wake-ups in every such span.
    const auto wakesOver = [&](std::chrono::milliseconds span) {
        const std::int64_t before = TestSupport::voluntarySwitches(pid, pid);
        std::this_thread::sleep_for(span);
        return TestSupport::voluntarySwitches(pid, pid) - before;
    };
    std::int64_t settling = 0;
    EXPECT_TRUE(TestSupport::waitUntil([&] { return (settling = wakesOver(1s)) <= 3; }, 30s))
        << "the UI thread still wakes " << settling << " times a second";
    const std::int64_t idle = wakesOver(3s);
    EXPECT_LE(idle, 6) << "UI thread wake-ups over 3 s of idling";
    const std::optional<pid_t> watcher = TestSupport::threadNamed(pid, "OvCtlMgrWatcher");
    std::int64_t watcherWakes = -1;
    if (watcher) {
        const std::int64_t before = TestSupport::voluntarySwitches(pid, *watcher);
        std::this_thread::sleep_for(3s);
        watcherWakes = TestSupport::voluntarySwitches(pid, *watcher) - before;
        EXPECT_LE(watcherWakes, 4) << "a service poll every 2.5 s, not a wake every 200 ms";
    }
    std::printf("[ figure ] idle assignery: UI thread %lld wake-ups over 3 s, watcher %lld over 3 s\n",
                static_cast<long long>(idle), static_cast<long long>(watcherWakes));

    // A click on the "Pages" tab shows that page: the tick that paints it runs although the window had gone quiet.
    const std::string geometry = m_session.run("xwininfo -id " + window).output;
    const int width = TestSupport::xwininfoField(geometry, "Width:");
    ASSERT_GT(width, kPagesTabFromRight) << geometry;
    const std::string before = windowPicture(window);
    ASSERT_FALSE(before.empty());
    const auto clicked = Clock::now();
    m_session.run("xdotool mousemove --window " + window + " " + std::to_string(width - kPagesTabFromRight) + " " +
                  std::to_string(kPagesTabFromTop) + " click 1");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return windowPicture(window) != before; }, 5s))
        << "the click changed nothing on the screen";
    std::printf("[ figure ] click to a changed window: %.0f ms (with the screen captures)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - clicked).count());
}

} // namespace
