#pragma once

// A private world for the editor's tests: settings, runtime, state, configuration and pipe folders of its own,
// headless windows and message boxes on standard error. A silent main port starts no service. The settings are
// written through the product settings before a start and read back after it. EditorStart runs the editor in the
// test's own process.

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryAppModule.h"
#include "OV/GP/Registry.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "OV/TestSupport/SocketTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "OV/TestSupport/XvfbSession.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace OV::AssigneryTesting {

class EditorWorld {
public:
    // Whether the world stores "StartupSplashScreen" off or leaves the preference at its default (on).
    enum class StartupSplash { Off, Default };

    explicit EditorWorld(StartupSplash splash = StartupSplash::Off) {
        for (const char* sub : {"settings", "run", "state", "config", "home", "common", "programdata", "documents"})
            std::filesystem::create_directories(m_root.path() / sub);
        ::chmod((m_root.path() / "run").c_str(), 0700);
        TestSupport::writeTextFile(m_root.path() / "config" / "user-dirs.dirs",
                                   "XDG_DOCUMENTS_DIR=\"" + (m_root.path() / "documents").string() + "\"\n");
        m_environment.set("OV_SETTINGS_DIR", (m_root.path() / "settings").string())
            .set("XDG_RUNTIME_DIR", (m_root.path() / "run").string())
            .set("XDG_STATE_HOME", (m_root.path() / "state").string())
            .set("XDG_DATA_HOME", (m_root.path() / "state").string())
            .set("XDG_CONFIG_HOME", (m_root.path() / "config").string())
            .set("HOME", (m_root.path() / "home").string())
            .set("OV_COMMONFILES_DIR", (m_root.path() / "common").string())
            .set("OV_PROGRAMDATA_DIR", (m_root.path() / "programdata").string())
            .set("OV_WINDOW_SYSTEM", "headless")
            .set("OV_MESSAGEBOX", "stderr")
            .set("DISPLAY", "");
        // A main port that does not answer must not start a service. The start-up splash attaches every controller
        // and then waits up to 3 s for a device, about 6 s of every start without one: only the tests of the splash
        // and of what happens inside it turn it on.
        writeSettings([splash] {
            GP::registrySetString("HardwareServiceProgram", "/bin/true", GP::kRegistryScopeUser);
            if (splash == StartupSplash::Off)
                GP::registrySetBool("StartupSplashScreen", false, GP::kRegistryScopeUser);
        });
    }

    const std::filesystem::path& root() const { return m_root.path(); }
    std::filesystem::path settingsFolder() const { return m_root.path() / "settings"; }
    std::filesystem::path logFile() const { return m_root.path() / "state" / "Orvanta" / "logs" / "Assignery.log"; }
    const std::string& pipeFolder() const { return m_pipes.path(); }
    // Whether a hardware service started in this world opened its main port and device bus within the time.
    bool serviceListensWithin(std::chrono::milliseconds time) const {
        return TestSupport::waitUntil(
            [this] {
                return std::filesystem::exists(TestSupport::socketPath(pipeFolder(), "OVHWMainHandler")) &&
                       std::filesystem::exists(TestSupport::socketPath(pipeFolder(), "OVDeviceBus"));
            },
            time);
    }
    TestSupport::ScopedEnvironment& environment() { return m_environment; }

    // Runs the writes with the product settings open, and closes them again.
    static void writeSettings(const std::function<void()>& writes) {
        GP::setRegistryRoot("Assignery");
        writes();
        GP::shutdownRegistry();
    }
    static bool readBool(const char* name, bool& value) {
        GP::setRegistryRoot("Assignery");
        const bool found = GP::registryGetBool(name, false, value, GP::kRegistryScopeUser);
        GP::shutdownRegistry();
        return found;
    }
    static std::string readString(const char* name) {
        GP::setRegistryRoot("Assignery");
        std::string value;
        GP::registryGetString(name, "", value, GP::kRegistryScopeUser);
        GP::shutdownRegistry();
        return value;
    }

    // Every file below the settings folder with its bytes.
    std::map<std::string, std::string> settingsFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(settingsFolder())) {
            if (entry.is_regular_file())
                files[entry.path().string()] = TestSupport::readTextFile(entry.path());
        }
        return files;
    }

private:
    TestSupport::ScratchFolder m_root{TestSupport::temporaryFolder(), "ovassignery"};
    QHL2::IPCTesting::PipeFolderScope m_pipes;
    TestSupport::ScopedEnvironment m_environment;
};

// One start of the editor in this process: the runner's start, then, when the test is done, the loop until the
// quit it asks for, and the runner's shut-down.
class EditorStart {
public:
    EditorStart() { m_started = UIA::startApplicationModule(); }
    ~EditorStart() { end(); }
    EditorStart(const EditorStart&) = delete;
    EditorStart& operator=(const EditorStart&) = delete;

    bool started() const { return m_started; }
    AssigneryAppModule& module() { return m_module; }
    AssigneryApp& app() { return *getAssigneryApp(); }

    // Quits through the main window, as the quit command does, runs the loop to its end and shuts down.
    void end() {
        if (m_ended)
            return;
        m_ended = true;
        if (m_started) {
            app().requestQuit();
            UIA::runRegisteredApplication();
        }
        UIA::shutdownApplicationModule();
        // What the headless windows still had queued (the quit command the loop did not need) must not reach the
        // next start's windows, whose ids may be the same.
        if (auto* headless = dynamic_cast<Platform::HeadlessWindowSystem*>(&Platform::windowSystem())) {
            class Discard : public Platform::WindowInputSink {
                void onWindowInput(const Platform::WindowInput&) override {}
            } discard;
            headless->dispatch(discard);
        }
    }

private:
    AssigneryAppModule m_module;
    bool m_started = false;
    bool m_ended = false;
};

// The program of that name in the build's program folder.
inline std::string program(const char* name) {
    return std::string(OV_TEST_BIN_DIR) + "/" + name;
}

// How long the program, window and service tests wait for the editor, its windows or the service before they fail.
// The main window's client height once the start has fitted it to the first controller's picture, the keyboard's (723
// high, below the device header), on a screen with room for it; the window is made kClientHeight high before that.
inline constexpr std::int32_t kStartClientHeight = 779;
// Its client width then: the keyboard's picture (1045 wide) beside the inspector's least 450, with the window's
// margins and gap (24), on a screen with room for it.
inline constexpr std::int32_t kStartClientWidth = 1519;

inline constexpr std::chrono::seconds kProgramDeadline{30};
inline constexpr int kProgramDeadlineMs = 30'000;

// Turns the editor's loop (the test is its UI thread) until the condition holds or the deadline passes; the
// condition's answer at the end. An idle editor's loop sleeps until something happens: a timer of the loop's own
// wakes it every 20 ms, so that a condition that waits on another program or on the clock is asked again.
inline bool loopUntil(UIA::Application& app, const std::function<bool()>& condition,
                      std::chrono::milliseconds within = kProgramDeadline) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::optional<uint64_t> timer;
    std::function<void()> arm = [&] { timer = app.startTimer(20'000, [&arm] { arm(); }); };
    arm();
    app.runModalLoop([&] { return condition() || std::chrono::steady_clock::now() > deadline; });
    if (timer)
        app.stopTimer(*timer);
    return condition();
}

// The built editor copied into the folder beside a skin whose main sheet is the text, for the end-to-end tests that
// run it as its designers do; the copy's path. With the editor's sheets, the text's rules come first (so that they
// win over the editor's rules of the same weight) and the editor's own sheets follow, so that the program is laid
// out as it is with its compiled-in sheets.
inline std::string programBesideSkin(const std::filesystem::path& built, const std::filesystem::path& folder,
                                     const std::string& sheet, bool withEditorSheets = false) {
    const std::filesystem::path sheets = folder / "skin" / "stylesheets";
    std::filesystem::create_directories(sheets);
    std::filesystem::copy_file(built, folder / "assignery");
    std::string text = sheet;
    if (withEditorSheets) {
        const std::filesystem::path sources = std::filesystem::path(OV_TEST_SOURCE_DIR) / "resources" / "stylesheets";
        text += "\n" + TestSupport::readTextFile(sources / "DefaultStyles.txt");
        for (const char* imported : {"PopupMenus.txt", "DesignWidget.txt"})
            std::filesystem::copy_file(sources / imported, sheets / imported);
        // Each family's sheet as the program carries it: the shared device-picture rules, then the family's own.
        const std::string shared = TestSupport::readTextFile(sources / "DevicePictures.txt");
        for (const auto& family : std::filesystem::directory_iterator(sources / "families"))
            TestSupport::writeTextFile(sheets / family.path().filename(),
                                       shared + "\n" + TestSupport::readTextFile(family.path()));
    }
    TestSupport::writeTextFile(sheets / "DefaultStyles.txt", text);
    return (folder / "assignery").string();
}

// The X server for the windows, or null. The process makes its window system once and keeps its display to the end,
// and Xlib ends a process whose server went first: so the server lives as long as the process, and only a process
// that runs this test alone (whose window system this test makes) gets one.
inline TestSupport::XvfbSession* screenOfThisProcess() {
    if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) {
        std::printf("beside other tests: the windows stay headless\n");
        return nullptr;
    }
    static TestSupport::XvfbSession screen(true, 1600, 1000);
    if (!screen.ready()) {
        std::printf("no X server (%s): the windows stay headless\n", screen.why().c_str());
        return nullptr;
    }
    return &screen;
}

} // namespace OV::AssigneryTesting
