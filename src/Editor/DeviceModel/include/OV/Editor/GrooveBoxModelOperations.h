#pragma once

// What the later groove-box family models (Brakka MK3 and Plus, Studio, Rove, the Quills) ask their map handler in
// the same way: every page set's switch, the knob column of an assignment, the MCU mode of the current knob page and
// the colour of the current pad group. UI thread.

#include "OV/Editor/Model.h"

#include <cstdint>

namespace OV::QHL2 {
class Assignment;
}

namespace OV::GrooveBoxModelOperations {

// The page set's switch as the current template keeps it; the maps that keep no switch for it answer false.
bool isPageSetEnabled(const IPagesSupport& model, uint32_t pageSet);

// Stores the page set's switch in the current template (the map handler's template option of that page set) and
// tells the model's pageSetEnabledChanged with the page set and the switch; the selection stays as it is (the
// Studio's and the Rove's page sets).
void setPageSetEnabled(Model& model, uint32_t pageSet, bool enabled);

// A column word with bit 0 set gives its column (bits 8 to 15): true and the column; false, column unchanged,
// otherwise.
bool knobColumnOfWord(uint32_t word, uint32_t& column);
// The knob column the assignment belongs to (its column word).
bool getKnobColumn(const QHL2::Assignment& assignment, uint32_t& column);

// The MCU mode of the current knob page (false without one); setting it changes the template and refreshes the
// unit's LEDs and screens, even without a knob page.
template <class Handler> bool isKnobPageMcuMode(const Handler& handler) {
    return handler.getMcuModeOfCurrentKnobPage();
}
template <class Handler> void setKnobPageMcuMode(Handler& handler, bool on) {
    handler.setMcuModeOfCurrentKnobPage(on);
}

// The colour index of the current pad page (page set 1); setting it is an assignment change of the model.
template <class Handler> void setCurrentGroupColor(Model& model, Handler& handler, uint32_t colour) {
    handler.setGroupColorOfCurrentPage(static_cast<int32_t>(colour));
    model.notifyAssignmentChange();
}
template <class Handler> uint32_t getCurrentGroupColor(const Handler& handler) {
    return static_cast<uint32_t>(handler.getGroupColorOfCurrentPage());
}

} // namespace OV::GrooveBoxModelOperations
