#include "OV/QHL2/ControlTables.h"

#include <span>

namespace OV::QHL2 {

namespace {

// The table of a group; empty for a group without one, which is every group so far.
std::span<const uint32_t> controlTableOf(uint32_t /*group*/) {
    return {};
}

} // namespace

bool findControlTableIndex(uint32_t group, uint32_t controlId, uint32_t& position) {
    const std::span<const uint32_t> table = controlTableOf(group);
    for (uint32_t index = 0; index < table.size() && index < kControlTableLength; ++index)
        if (table[index] == controlId) {
            position = index;
            return true;
        }
    return false;
}

} // namespace OV::QHL2
