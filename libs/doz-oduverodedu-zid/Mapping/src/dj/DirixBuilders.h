#pragma once

// What the family's template constructor asks of the per-model builders.

#include "OV/QHL2/SpindraDirix.h"

namespace OV::QHL2::Spindra {

// Builds the model's template-level assignments into the template's own store (nothing for models without any). Runs
// inside the template constructor, under the builder defaults the model's row asks for.
void buildDirixTemplateControls(DirixMap& map, uint8_t unit);

} // namespace OV::QHL2::Spindra
