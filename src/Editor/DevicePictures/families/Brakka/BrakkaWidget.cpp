/*
 * Styles the face of a control and fills one-placeholder name patterns, the latter by way of the
 * two-placeholder formatter.
 */
#include "Brakka/BrakkaWidget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/GP/InternedString.h"
#include "OV/QHL2/SpindraDirix.h"

namespace OV {

void BrakkaWidget::setSubPanelStyle(AssignableWidgetBase& control, const std::string& styleName) {
    // Interned once, on the first call, so later calls compare ids without building the name
    // again.
    static const GP::InternedString face = GP::InternedString::fromString("Button");
    for (const auto& child : control.getChildren())
        if (child->getId() == face) {
            // The first matching child ends the search.
            child->setStyleName(styleName);
            return;
        }
}

std::string formatOneArgument(std::string_view pattern, std::string_view text) {
    // The two-placeholder form with the second placeholder standing for itself.
    return QHL2::Spindra::formatTwoArguments(pattern, text, "%2%");
}

} // namespace OV
