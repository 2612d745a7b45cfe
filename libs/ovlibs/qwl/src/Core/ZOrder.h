#pragma once

// The paint and hit-test order of siblings: a stable sort by zIndex, equal zIndex keeping child order.

#include "OV/QWL/Widget.h"

#include <memory>
#include <vector>

namespace OV::QWL {

// Insertion sort below 33 entries; above, a merge sort whose scratch buffer holds half the entries (on the stack
// while that is at most 256).
void stableSortByZ(std::vector<std::shared_ptr<Widget>>& widgets);

} // namespace OV::QWL
