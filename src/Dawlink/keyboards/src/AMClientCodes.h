#pragma once

// The message codes and client kinds that the A/M keyboard controller and its in-process clients share.

#include "OV/QHL2/MessageCodes.h"

#include <cstdint>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM::codes {

inline constexpr uint32_t kSelectInstance = QHL2::makeCode('S', 's', 'i');

// The keyboard software and the groove-box software, each in its full and its demo edition.
inline bool isApplicationOwner(uint32_t owner) {
    return QHL2::ClientCode::isInstanceApplication(owner);
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM::codes
