#pragma once

// Steps the groove-box update threads share when they fill their screen data from a template.

#include "OV/QHL2/MapHandlerUpdateThread.h"

#include <cstdint>

namespace OV::QHL2::GrooveUpdate {

// mcuShown from mcuSeen; when shown, the MCU display halves from lines 0 and 1 of the template's MCU text.
void fillMcuDisplay(MapHandlerUpdateThread& thread, const ControllerMap* map);
// The template's assignment of the control id; none without a template.
const Assignment* assignmentOf(const ControllerMap* map, uint32_t controlId);
// A value record from the control's assignment ("EMPTY" without one); an MCU message type sets mcuSeen.
const Assignment* fillButton(MapHandlerUpdateThread& thread, ButtonValueRecord& record, const ControllerMap* map,
                             uint32_t controlId);
void fillKnob(MapHandlerUpdateThread& thread, KnobValueRecord& record, const ControllerMap* map, uint32_t controlId);
// The control's assignment when it exists and is enabled.
const Assignment* enabledPad(const ControllerMap* map, uint32_t controlId);
// The display name of the assignment, or the empty text without one.
void setDisplayName(ScreenText& target, const Assignment* a);
// Whether the template at index handles the page collection; false when there is no template at index.
bool templateHandles(const MapHandlerUpdateThread::TemplateList& templates, size_t index, uint32_t collection,
                     bool& handles);
// Steps the thread's pad sensitivity (0-1) by delta. When its percentage changes the page redraws and the device gets
// 'PadS'; once the device took it, settingsChanged is set and the change is told. The stored value keeps its new
// position even when the device does not take it. The fields are the thread's, guarded by its screen-data lock.
void stepPadSensitivity(MapHandlerUpdateThread& thread, float& sensitivity, uint8_t& settingsChanged, float delta);

} // namespace OV::QHL2::GrooveUpdate
