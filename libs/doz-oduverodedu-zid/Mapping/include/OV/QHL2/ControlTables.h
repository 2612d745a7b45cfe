#pragma once

// The control tables of the control groups: for a group, the ordered ids that its colour and control menus list, at
// most 19 of them. The editor turns a stored value that is no position (19 or more) into the position of that id.

#include <cstdint>

namespace OV::QHL2 {

inline constexpr uint32_t kControlTableLength = 19;

// True and the id's position (below 19) in the group's table; false, position unchanged, when the group has no
// table or its table does not hold the id. The library keeps no tables yet, so every group answers false.
bool findControlTableIndex(uint32_t group, uint32_t controlId, uint32_t& position);

} // namespace OV::QHL2
