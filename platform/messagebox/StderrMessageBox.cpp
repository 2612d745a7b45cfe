/*
 * Turns a message box into one block of text on standard error and an immediate answer. show()
 * settles the answer first, from the environment or the default button, because the printed text
 * includes it; then it prints and returns that answer.
 */
#include "platform/messagebox/StderrMessageBox.h"

#include "platform/debugout/DebugOutput.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace OV::Platform {

namespace {

const char* iconName(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Error:
        return "error";
    case MessageBoxIcon::Warning:
        return "warning";
    case MessageBoxIcon::Question:
        return "question";
    case MessageBoxIcon::Information:
        return "information";
    case MessageBoxIcon::None:
        break;
    }
    return "none";
}

// The button OV_MESSAGEBOX_ANSWER names, when it is set to a result code of a button the box offers.
MessageBoxAnswer scriptedAnswer(const MessageBoxRequest& request) {
    const char* value = std::getenv("OV_MESSAGEBOX_ANSWER");
    if (value == nullptr)
        return std::nullopt;
    int code = -1;
    const char* end = value + std::strlen(value);
    // The whole value must be a number: "1" gives 1, while "x1", "1x" and an empty value give no
    // answer.
    if (auto [last, error] = std::from_chars(value, end, code); error != std::errc() || last != end)
        return std::nullopt;
    const auto& buttons = request.buttons;
    // A code outside the enum, such as 9, matches no offered button.
    const auto found = std::find(buttons.begin(), buttons.end(), MessageBoxButton(code));
    return found != buttons.end() ? MessageBoxAnswer(*found) : std::nullopt;
}

} // namespace

MessageBoxAnswer StderrMessageBox::show(const MessageBoxRequest& request) {
    // buttons[defaultIndex] below needs at least one button.
    if (request.buttons.empty())
        return std::nullopt;
    // An index out of range falls back to the first button: 9 with two buttons becomes 0.
    const size_t defaultIndex = request.defaultButton < request.buttons.size() ? request.defaultButton : 0;
    MessageBoxAnswer answer = scriptedAnswer(request);
    if (!answer)
        answer = request.buttons[defaultIndex];

    std::string box = "[" + request.title + "]\n" + request.text + "\n(buttons:";
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        box += ' ';
        box += buttonLabel(request.buttons[i]);
        if (i == defaultIndex)
            box += '*';
    }
    box += "; icon: ";
    box += iconName(request.icon);
    box += "; answer: ";
    box += buttonLabel(*answer);
    box += ")\n";
    writeToStandardError(box);
    return answer;
}

} // namespace OV::Platform
