#pragma once

// The device families a client may subscribe to as a whole, each the set of its products' device type ids.

#include <cstdint>
#include <map>
#include <set>

namespace OV::QHL2::SERVER {

inline constexpr uint32_t kFamilyKeyboards = 0xF001;
inline constexpr uint32_t kFamilyGrooveBoxes = 0xF002;
inline constexpr uint32_t kFamilyDJControllers = 0xF004;
inline constexpr uint32_t kFamilyOlderControllers = 0xF008;
inline constexpr uint32_t kFamilyAll = 0xFFFF; // the union of the four

using FamilyTable = std::map<uint32_t, std::set<uint32_t>>;

// Built on first use, never changed.
const FamilyTable& familyIdTable();

bool isFamilyId(uint32_t id);

} // namespace OV::QHL2::SERVER
