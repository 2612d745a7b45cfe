#pragma once

// The overlays and tool windows the editor opens itself: the "Standalone Mode" question over the shown device
// picture, and the widget library's design tool beside the main window. UI thread only.

#include <string>

namespace OV {

class AssigneryWindow;
class MainWidget;

// Asks whether the selected model's device shall keep the current template as its standalone default; "Yes" has the
// model store it, "No" only closes. Nothing without a selected model, a valid selected template or a shown picture.
void showStandaloneDefaultPrompt(MainWidget& widget);

} // namespace OV
