// A windowed program for the end-to-end key tests: a main window titled "Key Peer" that prints one line per key
// event it receives ("down <code> id <id>" with " repeat" while a key repeats, "text <text>", "dead <text>",
// "command <id>", codes in hexadecimal) and takes every command. Ctrl+S is bound to 7001, the bare letter B to 7002
// and F11 to 7003, which switches full screen on and off ("fullscreen 1", "fullscreen 0"). With the argument
// "plugin" it runs as a plug-in host (host kind 2), otherwise as a standalone program. It prints "ready" once its
// window is shown and ends when the window is closed or after a minute.

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/WindowBase.h"
#include "OV/UIA/WindowEvents.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace OV::UIA;

constexpr int64_t kLifetimeMicroseconds = 60'000'000;
constexpr uint32_t kFullScreenCommand = 7003;
bool g_plugin = false;

void say(const char* format, auto... values) {
    if constexpr (sizeof...(values) == 0)
        std::fputs(format, stdout);
    else
        std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

class KeyWindow : public StandaloneWindow {
public:
    bool onEvent(uint32_t code, void* data) override {
        switch (code) {
        case kKeyDownEventCode: {
            const auto* key = static_cast<KeyDownEventData*>(data);
            const char* repeat = key->firstPress != 0 ? "" : " repeat";
            if (key->physicalKeyId < 0) {
                say("down %X id %d%s", key->keyCode, key->physicalKeyId, repeat);
            } else {
                say("down %X id %X%s", key->keyCode, unsigned(key->physicalKeyId), repeat);
            }
            return false;
        }
        case kTextEventCode:
            say("text %s", static_cast<const char*>(data));
            return false;
        case kDeadKeyTextEventCode:
            say("dead %s", static_cast<DeadKeyEventData*>(data)->text);
            return false;
        case kCommandEventCode: {
            const uint32_t command = static_cast<CommandEventData*>(data)->commandId;
            say("command %u", command);
            if (command == kFullScreenCommand && impl() != nullptr) {
                if (impl()->isFullScreen()) {
                    impl()->exitFullScreen();
                } else {
                    impl()->enterFullScreen();
                }
                say("fullscreen %d", impl()->isFullScreen() ? 1 : 0);
            }
            return true;
        }
        default:
            return StandaloneWindow::onEvent(code, data);
        }
    }
};

class PeerApplication : public Application {
public:
    bool init() override {
        if (!Application::init()) {
            return false;
        }
        setHostKind(g_plugin ? 2 : 1);
        setApplicationName("Key Peer");
        acceleratorMap().add(0x20000053, 7001);
        acceleratorMap().add('B', 7002);
        acceleratorMap().add(0x1000B, kFullScreenCommand);
        WindowDescription main;
        main.flags = kDescSizeGiven | kDescPositionGiven | kDescBackgroundGiven;
        main.left = 40;
        main.top = 40;
        main.right = 40 + 300;
        main.bottom = 40 + 200;
        main.setTitle("Key Peer");
        createWindowFromDescription(m_main, main);
        setMainWindow(&m_main);
        m_main.setVisible(true);
        say("ready");
        startTimer(kLifetimeMicroseconds, [this] { requestQuit(); });
        return true;
    }

private:
    KeyWindow m_main;
};

class PeerModule : public AppModule {
public:
    bool init() override {
        std::unique_ptr<IApplication> application = std::make_unique<PeerApplication>();
        return registerApplication(application);
    }
    void shutdown(bool) override { unregisterApplication(); }
};

PeerModule g_module;

} // namespace

int main(int argc, char** argv) {
    g_plugin = argc > 1 && std::strcmp(argv[1], "plugin") == 0;
    return runApplicationModule();
}
