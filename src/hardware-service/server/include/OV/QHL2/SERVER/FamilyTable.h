#pragma once

// The device families a client may subscribe to as a whole, each the set of its products' device type ids. Each
// IPC server keeps its own table: Devicehost's is familyIdTable(); a server that serves a narrower set of products
// leaves the others out of its families, so that a subscription to a family there is told only of what it serves.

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

// Devicehost's families; built on first use, never changed.
const FamilyTable& familyIdTable();

// A copy of the table in which no family holds the product.
FamilyTable familyTableWithout(const FamilyTable& table, uint32_t productId);

} // namespace OV::QHL2::SERVER
