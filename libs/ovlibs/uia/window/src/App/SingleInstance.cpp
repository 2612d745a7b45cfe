#include "OV/UIA/SingleInstance.h"

#include "ApplicationDispatchWindow.h"
#include "OV/GP/StringUtils.h"
#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"

#include "platform/instance/InstanceChannel.h"
#include "platform/process/CommandLine.h"
#include "platform/window/WindowSystem.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>

namespace OV::UIA {

namespace {

// How long a second instance waits for the first one's answer, and the first instance's server for its UI thread.
constexpr int kHandOverTimeoutMs = 5000;
constexpr auto kUIThreadWait = std::chrono::milliseconds(kHandOverTimeoutMs);
// Titles are compared as the first 511 characters at most.
constexpr size_t kTitleLimit = 511;

struct SingleInstanceState {
    bool decided = false;
    bool otherOwns = false;
    Platform::InstanceServer server;
};

SingleInstanceState& instanceState() {
    static SingleInstanceState state;
    return state;
}

bool isPluginHost(uint32_t kind) {
    return kind == 2 || kind == 3 || kind == 5 || kind == 8;
}

// Runs the request on the UI thread and waits for its answer there; 0 when the application is gone or busy.
uint32_t handOverThroughUIThread(const std::shared_ptr<UIThreadQueue>& queue,
                                 const Platform::HandOverRequest& request) {
    auto task = std::make_shared<std::packaged_task<uint32_t()>>(
        [request] { return handleHandOver(request.kind, request.payload.data(), request.payload.size()); });
    auto answer = task->get_future();
    if (!queue->post([task] { (*task)(); })) {
        return 0;
    }
    if (answer.wait_for(kUIThreadWait) != std::future_status::ready) {
        return 0;
    }
    try {
        return answer.get();
    } catch (...) {
        return 0; // dropped unrun with the application, or the handler failed
    }
}

// The first NUL-terminated text of the payload, which must end right after its terminator.
template <typename Char> std::optional<std::basic_string<Char>> terminatedText(const void* payload, size_t size) {
    if (payload == nullptr || size < sizeof(Char) || size % sizeof(Char) != 0) {
        return std::nullopt;
    }
    std::basic_string<Char> text(size / sizeof(Char), Char(0));
    std::memcpy(text.data(), payload, size);
    const size_t end = text.find(Char(0));
    if (end != text.size() - 1) {
        return std::nullopt;
    }
    text.resize(end);
    return text;
}

void sendToOtherInstance(const std::string& instanceName, const std::string& argument) {
    std::error_code error;
    const std::filesystem::path given(argument);
    if (!argument.empty() && std::filesystem::exists(given, error)) {
        std::filesystem::path absolute = std::filesystem::canonical(given, error);
        if (error) {
            absolute = std::filesystem::absolute(given, error).lexically_normal();
        }
        try {
            std::u16string path = GP::toUtf16(absolute.string());
            Platform::sendHandOver(instanceName, kHandOverOpenFile, path.c_str(), (path.size() + 1) * sizeof(char16_t),
                                   kHandOverTimeoutMs);
            return;
        } catch (const std::exception&) {
            // Not a text path: handed over as a text below.
        }
    }
    if (!argument.empty() && isWellFormedUri(argument)) {
        Platform::sendHandOver(instanceName, kHandOverOpenLink, argument.c_str(), argument.size() + 1,
                               kHandOverTimeoutMs);
    }
}

void bringMainWindowToFront(const std::string& applicationName) {
    Platform::WindowSystem& system = Platform::windowSystem();
    for (const Platform::NativeWindow window : system.topLevelWindows()) {
        std::string title = system.title(window);
        // The first 511 UTF-16 units, as UTF-8.
        std::u16string units = GP::toWide(title);
        if (units.size() > kTitleLimit) {
            units.resize(kTitleLimit);
            title = GP::wideToUtf8(units);
        }
        if (title.compare(0, applicationName.size(), applicationName) == 0) {
            if (system.isMinimised(window) || !system.isVisible(window)) {
                system.restore(window);
            }
            system.raise(window);
            return;
        }
    }
}

} // namespace

// The generic URI pattern ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?, walked part by part: scheme,
// authority, path, query, then the fragment takes whatever is left. Every part is optional, so every text matches.
bool isWellFormedUri(std::string_view text) {
    const auto endOr = [&text](size_t found) { return found == std::string_view::npos ? text.size() : found; };
    size_t at = 0;
    const size_t schemeEnd = text.find_first_of(":/?#");
    if (schemeEnd != std::string_view::npos && schemeEnd > 0 && text[schemeEnd] == ':') {
        at = schemeEnd + 1;
    }
    if (text.substr(at, 2) == "//") {
        at = endOr(text.find_first_of("/?#", at + 2));
    }
    at = endOr(text.find_first_of("?#", at));
    if (at < text.size() && text[at] == '?') {
        at = endOr(text.find('#', at));
    }
    return at == text.size() || text[at] == '#';
}

unsigned handleHandOver(unsigned kind, const void* payload, size_t size) {
    Application* application = getApplication();
    if (application == nullptr || isPluginHost(hostKind()) || payload == nullptr || size == 0) {
        return 0;
    }
    if (kind == kHandOverOpenFile) {
        const auto path = terminatedText<char16_t>(payload, size);
        if (!path || path->empty()) {
            return 0;
        }
        std::filesystem::path fsPath;
        try {
            fsPath = GP::toUtf8(*path);
        } catch (const std::exception&) {
            return 0;
        }
        std::error_code error;
        if (!fsPath.is_absolute() || !std::filesystem::exists(fsPath, error)) {
            return 0;
        }
        OpenFileEventData data{path->c_str()};
        return application->sendEvent(kOpenFileEventCode, &data) ? 1 : 0;
    }
    if (kind == kHandOverOpenLink) {
        auto text = terminatedText<char>(payload, size);
        if (!text || text->empty() || !isWellFormedUri(*text)) {
            return 0;
        }
        try {
            GP::toUtf16(*text); // only well-formed UTF-8 goes on
        } catch (const std::exception&) {
            return 0;
        }
        return application->sendEvent(kOpenLinkEventCode, text->data()) ? 1 : 0;
    }
    return 0;
}

bool claimSingleInstance(const std::string& instanceName, bool runWhenNoArguments) {
    Application* application = getApplication();
    if (applicationModule() == nullptr || application == nullptr) {
        return false;
    }
    SingleInstanceState& state = instanceState();
    if (!state.decided) {
        state.decided = true;
        auto queue = application->uiThreadQueue();
        const auto claim = state.server.claim(instanceName, [queue](const Platform::HandOverRequest& request) {
            return handOverThroughUIThread(queue, request);
        });
        state.otherOwns = claim == Platform::InstanceClaim::Other;
    }
    if (!state.otherOwns) {
        return false;
    }
    const std::vector<std::string> arguments = Platform::processArguments();
    if (arguments.empty()) {
        if (runWhenNoArguments) {
            return false;
        }
    } else {
        sendToOtherInstance(instanceName, arguments.front());
    }
    bringMainWindowToFront(application->applicationName());
    return true;
}

} // namespace OV::UIA
