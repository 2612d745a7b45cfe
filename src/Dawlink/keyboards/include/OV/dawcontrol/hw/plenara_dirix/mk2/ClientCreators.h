#pragma once

// The creator codes of the maker's applications that the V-OZ2 treats apart: the keyboard software and the
// groove-box software, each in its full and its demo edition.

#include "OV/QHL2/MessageCodes.h"

#include <cstdint>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

inline constexpr uint32_t kKeyboardSoftware = QHL2::ClientCode::KeyboardSoftware;
inline constexpr uint32_t kKeyboardSoftwareDemo = QHL2::ClientCode::KeyboardSoftwareDemo;
inline constexpr uint32_t kGrooveBoxSoftware = QHL2::ClientCode::GrooveBoxSoftware;
inline constexpr uint32_t kGrooveBoxSoftwareDemo = QHL2::ClientCode::GrooveBoxSoftwareDemo;

using QHL2::ClientCode::isGrooveBoxSoftware;
using QHL2::ClientCode::isKeyboardSoftware;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
