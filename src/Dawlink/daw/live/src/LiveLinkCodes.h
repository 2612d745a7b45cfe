#pragma once

// The Live link's own codes, shared by its server, client and endpoint.

#include "OV/QHL2/Message.h"

#include <cstdint>

namespace OV::dawcontrol::live::detail {

inline constexpr const char* kLogChannel = "Dlnk.osc";
// The Live client's owner word: the server finds its client by it.
inline constexpr uint32_t kLiveOwner = QHL2::makeFourCC('L', 'i', 'v', 'e');

} // namespace OV::dawcontrol::live::detail
