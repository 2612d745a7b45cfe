// A second unit that includes the names, so the tests can compare handles made in two units.

#include "IdentifiersOtherUnit.h"

#include "OV/dawcontrol/Identifiers.h"

namespace OV::dawcontrol::testing {

OV::GP::InternedString setupPageIdOfOtherUnit() {
    return kPageSetup;
}

OV::GP::InternedString leftViewOfOtherUnit() {
    return kGrooveBoxMk3Views[0];
}

} // namespace OV::dawcontrol::testing
