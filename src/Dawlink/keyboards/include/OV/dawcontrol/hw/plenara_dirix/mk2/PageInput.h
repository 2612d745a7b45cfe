#pragma once

// How the V-OZ2's in-process clients hand the keyboard's events to the page manager: each entry of a button ('sN'),
// wheel ('wN') or encoder ('eN') message goes to the manager's onPageButton, onWheel or onEncoder, and the
// entries it used are taken out of the message. Other messages are left as they are.

#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/Message.h"

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

class DirixS_MK2;

// True when the message was an event message.
bool routeEventsToPages(QHL2::Message& message, PDS2HardwarePageManager<DirixS_MK2>& pages);

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
