// plugview: shows the editor of a VST2 plug-in file, or of the first audio-module class of a VST3 module (".vst3"),
// in a plug-in window of the hosting library.
//
//   plugview FILE                    opens the editor in a top-level window; pressing the window's close button
//                                    closes the editor and ends the program
//   plugview --parent WINDOW FILE    opens the editor as a child of another program's window, given by its X11
//                                    window id (decimal or 0x hexadecimal); ends when that window goes
//   plugview --keep-open FILE        a top-level editor whose owner leaves close requests unanswered: the close
//                                    button is reported and the window stays (the way to see that the window
//                                    system never closes a plug-in window by itself)
//
// Once the editor is open it prints "open <window id> <width>x<height>" (the plug-in window's id, hexadecimal, and
// its client size); it prints "close requested" when the close button is pressed and "closed" when the editor
// closed. Exit status: 0 done, 1 the plug-in did not load, has no editor or its editor did not open, 2 wrong usage.

#include "OV/GP/CommandLine.h"
#include "OV/HOSTING/EditorBaseUIA.h"
#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/EventTimerManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace OV;
using namespace OV::HOSTING;

const HostIdentity kIdentity{"OV plugview", 0};

// The top-level window's place on the screen, shown at once (show state 5); a child's (show state 1).
constexpr std::int32_t kShowStateShown = 5;
constexpr std::int32_t kShowStateNormal = 1;
constexpr UIA::WindowPoint kTopLevelPosition{40, 40};
// How often the program looks whether a child editor's window is still there.
constexpr std::int32_t kWatchIntervalMs = 200;

struct Arguments {
    std::filesystem::path file;
    NativeWindowHandle parent = 0;
    bool keepOpen = false;
};

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Both formats' editors are plug-in windows of the editor base.
EditorBaseUIA* editorOf(Plugin& plugin) {
    return static_cast<EditorBaseUIA*>(plugin.editor());
}

class PlugviewApplication final : public UIA::Application {
public:
    PlugviewApplication(Arguments arguments, int& status) : m_arguments(std::move(arguments)), m_status(status) {}

    bool init() override {
        if (!Application::init()) {
            return false;
        }
        setApplicationName("plugview");
        m_status = 1;
        try {
            if (m_arguments.file.extension() == ".vst3") {
                m_plugin =
                    std::make_unique<VST3Plugin>(VST3PluginDescriptor(m_arguments.file, VST3UID{}, {}), kIdentity);
            } else {
                m_plugin = std::make_unique<VST2Plugin>(VST2PluginDescriptor(m_arguments.file), kIdentity);
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "plugview: %s\n", error.what());
            return false;
        }
        EditorBaseUIA& editor = *editorOf(*m_plugin);
        if (!editor.hasEditor()) {
            std::fprintf(stderr, "plugview: %s has no editor\n", m_arguments.file.c_str());
            return false;
        }
        editor.setCloseRequestedCallback([this] {
            say("close requested");
            if (!m_arguments.keepOpen) {
                // The owner's answer, once the window's event is over: the editor closes and the program ends.
                postToUIThread([this] { finish(); });
            }
        });
        // A closing editor calls back for itself and again for its window.
        editor.setClosedCallback([this] {
            if (!m_closed) {
                m_closed = true;
                say("closed");
            }
        });
        UIA::WindowPlacementInfo placement;
        placement.state = m_arguments.parent != 0 ? kShowStateNormal : kShowStateShown;
        placement.normalPosition = m_arguments.parent != 0 ? UIA::WindowPoint{} : kTopLevelPosition;
        editor.open(m_arguments.parent, placement);
        if (!editor.isOpen()) {
            std::fprintf(stderr, "plugview: the editor did not open\n");
            return false;
        }
        if (m_arguments.parent != 0) {
            editor.show();
        }
        const UIA::WindowSize size = editor.size(UIA::kRectClient);
        char line[96];
        std::snprintf(line, sizeof line, "open 0x%llx %dx%d", static_cast<unsigned long long>(editor.nativeHandle()),
                      size.width, size.height);
        say(line);
        m_watch = eventTimerManager().addTarget(&m_watcher, kWatchIntervalMs, 0);
        m_status = 0;
        return true;
    }

    void exit(bool initOk) override {
        if (m_watch != nullptr) {
            eventTimerManager().removeTarget(&m_watcher, m_watch);
            m_watch = nullptr;
        }
        m_plugin.reset(); // closes the editor first
        Application::exit(initOk);
    }

private:
    // Ends the program once a child editor's window is gone with its parent.
    class Watcher : public UIA::EventTarget {
    public:
        explicit Watcher(PlugviewApplication& application) : m_application(application) {}
        bool onEvent(std::uint32_t code, void*) override {
            if (code != UIA::kTickEventCode) {
                return false;
            }
            if (m_application.m_plugin && !editorOf(*m_application.m_plugin)->isOpen()) {
                m_application.finish();
            }
            return true;
        }

    private:
        PlugviewApplication& m_application;
    };

    void finish() {
        if (m_plugin) {
            editorOf(*m_plugin)->close();
        }
        requestQuit();
        postToUIThread([] {}); // no main window takes the quit command: this wakes the loop to end
    }

    Arguments m_arguments;
    int& m_status;
    std::unique_ptr<Plugin> m_plugin;
    Watcher m_watcher{*this};
    UIA::TimerNode* m_watch = nullptr;
    bool m_closed = false;
};

class PlugviewModule final : public UIA::AppModule {
public:
    PlugviewModule(Arguments arguments, int& status) : m_arguments(std::move(arguments)), m_status(status) {}

    bool init() override {
        std::unique_ptr<UIA::IApplication> application = std::make_unique<PlugviewApplication>(m_arguments, m_status);
        return registerApplication(application);
    }
    void shutdown(bool) override { unregisterApplication(); }

private:
    Arguments m_arguments;
    int& m_status;
};

constexpr GP::ProgramUsage kUsage{"plugview", "usage: plugview [--parent WINDOW | --keep-open] FILE\n"};

bool parseWindow(const char* text, NativeWindowHandle& window) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (end == text || *end != '\0' || errno != 0 || value == 0) {
        return false;
    }
    window = value;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (GP::asksForHelp(argc, argv)) {
        return kUsage.help();
    }
    Arguments arguments;
    int at = 1;
    for (; at < argc && GP::isOption(argv[at]); ++at) {
        const std::string option = argv[at];
        if (option == "--keep-open" && arguments.parent == 0) {
            arguments.keepOpen = true;
        } else if (option == "--parent" && !arguments.keepOpen) {
            if (at + 1 >= argc) {
                return kUsage.refuseMissingValue(option);
            }
            if (!parseWindow(argv[at + 1], arguments.parent)) {
                return kUsage.refuse("\"" + std::string(argv[at + 1]) + "\" is no window id");
            }
            ++at;
        } else if (option == "--keep-open" || option == "--parent") {
            return kUsage.refuse("--parent and --keep-open exclude each other");
        } else {
            return kUsage.refuseArgument(option);
        }
    }
    if (at >= argc) {
        return kUsage.refuse("no FILE");
    }
    if (at + 1 != argc) {
        return kUsage.refuseArgument(argv[at + 1]);
    }
    arguments.file = argv[at];
    int status = 1;
    PlugviewModule module(arguments, status);
    UIA::runApplicationModule();
    return status;
}
