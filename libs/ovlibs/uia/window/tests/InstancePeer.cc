// A windowed program for the single-instance tests: the first start (per XDG_RUNTIME_DIR) prints "ready" and then
// one line per file or link handed over to it ("open-file <path>", "open-link <text>"); a later start hands its
// first argument over, prints "second" and ends. The link "peer:quit" ends the first instance.

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/SingleInstance.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kInstanceName = "UIATestPeer";
constexpr int64_t kLifetimeMicroseconds = 30'000'000;

class PeerApplication : public OV::UIA::Application {
public:
    bool init() override {
        if (!Application::init()) {
            return false;
        }
        setApplicationName("UIA Test Peer");
        if (OV::UIA::claimSingleInstance(kInstanceName, false)) {
            std::printf("second\n");
            std::fflush(stdout);
            return false;
        }
        startTimer(kLifetimeMicroseconds, [this] { requestQuit(); });
        std::printf("ready\n");
        std::fflush(stdout);
        return true;
    }

    bool onEvent(uint32_t code, void* data) override {
        if (code == OV::UIA::kOpenFileEventCode) {
            std::string path;
            for (const char16_t* p = static_cast<OV::UIA::OpenFileEventData*>(data)->path; *p != 0; ++p) {
                path += char(*p);
            }
            std::printf("open-file %s\n", path.c_str());
            std::fflush(stdout);
            return true;
        }
        if (code == OV::UIA::kOpenLinkEventCode) {
            const std::string text = static_cast<const char*>(data);
            std::printf("open-link %s\n", text.c_str());
            std::fflush(stdout);
            if (text == "peer:quit") {
                requestQuit();
            }
            return true;
        }
        return Application::onEvent(code, data);
    }
};

class PeerModule : public OV::UIA::AppModule {
public:
    bool init() override {
        std::unique_ptr<OV::UIA::IApplication> application = std::make_unique<PeerApplication>();
        return registerApplication(application);
    }
    void shutdown(bool) override { unregisterApplication(); }
};

PeerModule g_module;

} // namespace

int main() {
    return OV::UIA::runApplicationModule();
}
