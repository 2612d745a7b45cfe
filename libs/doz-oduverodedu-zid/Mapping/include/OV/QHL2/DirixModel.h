#pragma once

// The models of the DJ controller family, shared by the family's templates and handlers and by the screen drawers of
// the D2, S5 and S8.

#include <cstddef>
#include <cstdint>

namespace OV::QHL2::Spindra {

enum class DirixModel : uint8_t { D2, F1, S2MK1, S2MK2, S4MK1, S4MK2, S5, S8, X1MK1, X1MK2, Z1, Z2 };
inline constexpr size_t kDirixModelCount = 12;

} // namespace OV::QHL2::Spindra
