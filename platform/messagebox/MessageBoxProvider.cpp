/*
 * Picks who shows a message box and holds the rules the providers share. presentMessageBox() asks
 * an active override first, then zenity when the environment allows it, and falls back to the
 * stderr provider. The override pointer sits in one mutex-guarded static that
 * MessageBoxProviderOverride sets and restores.
 */
#include "platform/messagebox/MessageBoxProvider.h"

#include "platform/messagebox/StderrMessageBox.h"
#include "platform/messagebox/ZenityMessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace OV::Platform {

namespace {

struct OverrideState {
    std::mutex mutex;
    MessageBoxProvider* active = nullptr;
};

OverrideState& overrideState() {
    static OverrideState state;
    return state;
}

// The lock covers only the read of the pointer; show() later runs without it, so the provider must
// outlive any call that picked it up.
MessageBoxProvider* activeOverride() {
    OverrideState& state = overrideState();
    std::lock_guard lock(state.mutex);
    return state.active;
}

bool displayMayShowBoxes() {
    const char* display = std::getenv("DISPLAY");
    const char* mode = std::getenv("OV_MESSAGEBOX");
    // An empty DISPLAY counts as unset, and only the exact value "stderr" turns boxes off: "auto"
    // leaves them on.
    return display != nullptr && *display != '\0' && (mode == nullptr || std::string_view(mode) != "stderr");
}

} // namespace

MessageBoxAnswer dismissedAnswer(const MessageBoxRequest& request) {
    const auto& buttons = request.buttons;
    if (std::find(buttons.begin(), buttons.end(), MessageBoxButton::Cancel) != buttons.end())
        return MessageBoxButton::Cancel;
    if (buttons.size() == 1 && buttons.front() == MessageBoxButton::Ok)
        return MessageBoxButton::Ok;
    return std::nullopt;
}

// ZenityMessageBox::interpret() matches zenity's output against these labels, so they must stay
// distinct.
const char* buttonLabel(MessageBoxButton button) {
    switch (button) {
    case MessageBoxButton::Ok:
        return "OK";
    case MessageBoxButton::Cancel:
        return "Cancel";
    case MessageBoxButton::Yes:
        return "Yes";
    case MessageBoxButton::No:
        return "No";
    case MessageBoxButton::Abort:
        return "Abort";
    case MessageBoxButton::Retry:
        return "Retry";
    case MessageBoxButton::Ignore:
        return "Ignore";
    }
    return "?";
}

MessageBoxAnswer presentMessageBox(const MessageBoxRequest& request) {
    if (MessageBoxProvider* provider = activeOverride())
        return provider->show(request);
    if (displayMayShowBoxes()) {
        const std::string zenity = findZenity();
        if (!zenity.empty())
            return ZenityMessageBox(zenity).show(request);
    }
    return StderrMessageBox().show(request);
}

MessageBoxProviderOverride::MessageBoxProviderOverride(MessageBoxProvider& provider) {
    OverrideState& state = overrideState();
    std::lock_guard lock(state.mutex);
    m_previous = state.active;
    state.active = &provider;
}

// Puts back the provider saved at construction, so nested instances must end in reverse order.
MessageBoxProviderOverride::~MessageBoxProviderOverride() {
    OverrideState& state = overrideState();
    std::lock_guard lock(state.mutex);
    state.active = m_previous;
}

} // namespace OV::Platform
