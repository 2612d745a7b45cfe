#pragma once

// What the groove-box pictures share with the other pictures that build their controls as assignable labels: the
// style of a control's face and the control names made from a pattern with one placeholder. UI thread only.

#include <string>
#include <string_view>

namespace OV {

class AssignableWidgetBase;

class BrakkaWidget {
public:
    // Gives the control's face (its child "Button") the style name; a control without a face is left alone.
    static void setSubPanelStyle(AssignableWidgetBase& control, const std::string& styleName);
};

// The pattern with every "%1%" replaced by the text ("%1%_A" with "LED" gives "LED_A").
std::string formatOneArgument(std::string_view pattern, std::string_view text);

} // namespace OV
