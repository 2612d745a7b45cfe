#pragma once

// Message boxes. A provider shows one box and answers the button pressed. Without a display (or with
// OV_MESSAGEBOX=stderr) the stderr provider prints the box and answers at once, so no box ever blocks a
// process that nobody can see.

#include <optional>
#include <string>
#include <vector>

namespace OV::Platform {

// Numbered like the message-box result codes of the base library.
enum class MessageBoxButton : int { Ok = 0, Cancel = 1, Yes = 2, No = 3, Abort = 4, Retry = 5, Ignore = 6 };

enum class MessageBoxIcon { None, Error, Warning, Question, Information };

struct MessageBoxRequest {
    std::string title;                     // UTF-8
    std::string text;                      // UTF-8, may hold line feeds
    std::vector<MessageBoxButton> buttons; // in display order; never empty
    size_t defaultButton = 0;              // index into buttons
    MessageBoxIcon icon = MessageBoxIcon::None;
};

// The button that answers the box, or nullopt when the box could not be shown.
using MessageBoxAnswer = std::optional<MessageBoxButton>;

class MessageBoxProvider {
public:
    virtual ~MessageBoxProvider() = default;
    // Shows the box and blocks until it is answered.
    virtual MessageBoxAnswer show(const MessageBoxRequest& request) = 0;
};

// The answer of a box closed without pressing a button (Escape, close button): Cancel where it is offered, OK for
// a box with only OK, else none.
MessageBoxAnswer dismissedAnswer(const MessageBoxRequest& request);

// The display name of a button: "OK", "Cancel", "Yes", "No", "Abort", "Retry", "Ignore".
const char* buttonLabel(MessageBoxButton button);

// Shows the box with the provider for the current environment: zenity when DISPLAY is set, OV_MESSAGEBOX is not
// "stderr" and zenity is on PATH; the stderr provider otherwise. An active override wins.
MessageBoxAnswer presentMessageBox(const MessageBoxRequest& request);

// Test seam: while an instance lives, presentMessageBox() uses its provider. Instances nest.
class MessageBoxProviderOverride {
public:
    explicit MessageBoxProviderOverride(MessageBoxProvider& provider);
    ~MessageBoxProviderOverride();
    MessageBoxProviderOverride(const MessageBoxProviderOverride&) = delete;
    MessageBoxProviderOverride& operator=(const MessageBoxProviderOverride&) = delete;

private:
    MessageBoxProvider* m_previous;
};

} // namespace OV::Platform
