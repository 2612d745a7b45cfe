#pragma once

// The overlays and tool windows the editor opens itself: the "Standalone Mode" question over the shown device
// picture, and the widget library's design tool beside the main window. UI thread only.

#include <cstdint>
#include <string>

namespace OV {

class AssigneryWindow;
class MainWidget;

// Asks whether the selected model's device shall keep the current template as its standalone default; "Yes" has the
// model store it, "No" only closes. Nothing without a selected model, a valid selected template or a shown picture.
void showStandaloneDefaultPrompt(MainWidget& widget);

// Switches the widget library's design mode on and opens its design tool over the main window's widget tree in a
// window of its own (320 x 240 at 600, 400, owned by the main window, styled by the named sheet). Answers the tool
// window's native handle, 0 when it could not be made; the main window destroys it when it goes itself.
std::uint64_t showDesignWidget(AssigneryWindow& window, const std::string& styleSheet);

} // namespace OV
