#pragma once

// Small rules the selection, inspector and LED-query sources share.

#include "OV/QHL2/Assignment.h"

#include <cstdint>

namespace OV::SelectionRules {

// Actions 0, 1 and 2 exist in every selection entry.
inline bool validAction(uint8_t action) {
    return action < 3;
}

inline bool isKnobOrPedal(const QHL2::Assignment& a) {
    return a.kind == QHL2::KindKnob || a.kind == QHL2::KindPedal;
}

} // namespace OV::SelectionRules
