#pragma once

// The widget library's multi-line text box, with its text optionally centred in the box's height: the style
// property "vertical-alignment" "center" turns it on. The mixer strips show long track names in it.

#include "OV/QWL/MultilineTextEdit.h"

namespace OV::dawcontrol::hw::gui {

class MultilineTextEdit : public QWL::MultilineTextEdit {
public:
    MultilineTextEdit();
    ~MultilineTextEdit() override;

    // Reads "vertical-alignment": exactly "center" centres, anything else or nothing does not.
    void applyStyle() override;
    // Centres first (when asked), then lays the box out as the library's text box does.
    void layoutChildren() override;
    // The content area's top margin that centres the laid-out text in the box's height, never below 0; the other
    // three margins stay.
    void centreText();

    bool centerVertically = false;
};

} // namespace OV::dawcontrol::hw::gui
