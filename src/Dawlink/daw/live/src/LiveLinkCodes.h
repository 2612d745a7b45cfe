#pragma once

// The Live link's own codes, shared by its server, client and endpoint.

#include "OV/QHL2/Message.h"

#include <cstdint>

namespace OV::dawcontrol::live::detail {

inline constexpr const char* kLogChannel = "Dlnk.osc";

} // namespace OV::dawcontrol::live::detail
