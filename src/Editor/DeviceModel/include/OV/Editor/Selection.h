#pragma once

// The values the selection is made of: one selected control with copies of its three actions' assignments, the
// click modes of the device pictures, and the tri-state answer of the inspector's queries over the selection.

#include "OV/QHL2/Assignment.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace OV {

// One selected control. Action 0 is a copy of the control's own assignment, actions 1 and 2 copies of its linked
// controls' assignments (default-constructed, kind 9, when it has none). The copies hold no LED children: those
// belong to the template and are looked up by id through the map handler whenever they are needed.
struct SelectionEntry {
    std::array<QHL2::Assignment, 3> actions;
};

// The selection of one device section, in the order the controls were selected.
using SelectionList = std::vector<SelectionEntry>;

// How a click on a control changes the selection: a plain click, with Shift held, with Ctrl held.
enum class AssignmentSelectionMode : uint32_t { Replace = 0, Extend = 1, Toggle = 2 };

// The answer of a tri-state query: the first entry's value, and whether there was none (0), every entry agreed (1)
// or one differed (2).
template <class T> struct SelectionState {
    static constexpr uint8_t kNone = 0;
    static constexpr uint8_t kOne = 1;
    static constexpr uint8_t kMixed = 2;

    T value{};
    uint8_t state = kNone;

    // Takes one entry's value; false once the answer is mixed, when a scan stops.
    bool accumulate(const T& v) {
        if (state == kNone) {
            value = v;
            state = kOne;
        } else if (state == kOne && !(v == value)) {
            state = kMixed;
        }
        return state != kMixed;
    }
    bool mixed() const { return state == kMixed; }
};

} // namespace OV
