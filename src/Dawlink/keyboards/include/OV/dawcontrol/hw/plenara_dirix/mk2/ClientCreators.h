#pragma once

// The creator codes of the maker's applications that the V-OZ2 treats apart: the keyboard software and the
// groove-box software, each in its full and its demo edition.

#include "OV/QHL2/Message.h"

#include <cstdint>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

inline constexpr uint32_t kKeyboardSoftware = QHL2::makeFourCC('O', 'v', 'P', 'D');
inline constexpr uint32_t kKeyboardSoftwareDemo = QHL2::makeFourCC('O', 'D', 'P', 'D');
inline constexpr uint32_t kGrooveBoxSoftware = QHL2::makeFourCC('O', 'v', 'B', '2');
inline constexpr uint32_t kGrooveBoxSoftwareDemo = QHL2::makeFourCC('O', 'D', 'B', '2');

constexpr bool isKeyboardSoftware(uint32_t owner) {
    return owner == kKeyboardSoftware || owner == kKeyboardSoftwareDemo;
}
constexpr bool isGrooveBoxSoftware(uint32_t owner) {
    return owner == kGrooveBoxSoftware || owner == kGrooveBoxSoftwareDemo;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
