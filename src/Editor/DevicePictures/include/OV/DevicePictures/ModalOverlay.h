#pragma once

// The editor's in-window message box: a panel with a title, body lines, optional links and a row of buttons with an
// optional "Don't show this again." checkbox, laid over a part of the main window by a host (a device picture's
// showOverlay, or the main widget's error overlay). Every button carries the caller's callback; after a button's
// callback the overlay emits its close signal (IClosingOverlay::closed), to which the host has connected its removal.
// Changing the checkbox calls its callback with the new state and never closes the overlay.
//
// Callers fill it in this order: setTitle, setBodyLines, addLink, then the buttons from the right edge leftwards,
// the checkbox last. Owned by shared pointers. UI thread only; the close signal calls its slots after releasing
// its mutex, so a slot may remove the overlay from its host.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class Label;
}

namespace OV {

class IModalOverlay : public QWL::Bar, public IWidgetCreator, public IClosingOverlay {
public:
    using Callback = std::function<void(std::int32_t)>;

    // The text that makes addCheckboxBar add the checkbox row.
    static constexpr const char* kCheckboxText = "Don't show this again.";
    // The least width, so that body lines break into a few lines where the style gives no width.
    static constexpr std::int32_t kMinimumWidth = 420;

    // The title, the message bar and the button bar, without body, link or buttons.
    IModalOverlay();
    ~IModalOverlay() override;

    GP::Signal<void()>& closeSignal() { return closed; }

    // The title, in the error colour of an error overlay.
    void setTitle(const std::string& text);
    // The title of a notice (a firmware notice): style class "Notice", in the notice colour instead.
    void setNoticeTitle(const std::string& text);
    // Once, before any link: one line per text, "index" pos1, pos2, ...
    void setBodyLines(const std::vector<std::string>& lines);
    // A link label between the message (or the link before) and the button bar.
    void addLink(const std::string& target, const std::string& text, bool enabled);
    // A button (at the left of those added before), or the checkbox row for kCheckboxText. The first callback
    // stored for a text is kept.
    void addCheckboxBar(const std::string& text, Callback callback, bool enabled);
    // A button's or the checkbox's slot: the text's callback with the value, then, for a button, the close signal.
    void onButton(const std::string& text, std::int32_t value);

    std::shared_ptr<QWL::Label> title;
    std::shared_ptr<QWL::Bar> messageBar;
    // The body lines and links, in creation order.
    std::vector<std::shared_ptr<QWL::Widget>> bodyWidgets;
    std::shared_ptr<QWL::Bar> buttonBar;

private:
    std::map<std::string, Callback> m_callbacks;
};

} // namespace OV
