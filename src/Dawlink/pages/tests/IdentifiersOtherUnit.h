#pragma once

// Handles read in a unit of their own, for comparison with the same names read in a test's unit.

#include "OV/GP/InternedString.h"

namespace OV::dawcontrol::testing {

OV::GP::InternedString setupPageIdOfOtherUnit();
OV::GP::InternedString leftViewOfOtherUnit();

} // namespace OV::dawcontrol::testing
