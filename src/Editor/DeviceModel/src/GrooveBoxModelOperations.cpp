/*
 * Reads and switches page sets through the map handler, and unpacks a knob's column from its
 * packed word.
 */
#include "OV/Editor/GrooveBoxModelOperations.h"

#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/MapHandler.h"

namespace OV::GrooveBoxModelOperations {

namespace {
constexpr uint32_t kInColumnBit = 0x1;
constexpr uint32_t kColumnShift = 8;
constexpr uint32_t kColumnMask = 0xFF;
} // namespace

bool isPageSetEnabled(const IPagesSupport& model, uint32_t pageSet) {
    return model.getMapHandler().isTemplateOptionEnabled(pageSet);
}

// The signal comes after the change, so listeners that ask the handler find the new state.
void setPageSetEnabled(Model& model, uint32_t pageSet, bool enabled) {
    model.getMapHandler().setTemplateOptionEnabled(pageSet, enabled);
    model.pageSetEnabledChanged(pageSet, enabled);
}

// For 0x0301 the lowest bit is set and the column is 3. For 0x0300 the result is false and the
// caller's column is left untouched.
bool knobColumnOfWord(uint32_t word, uint32_t& column) {
    if ((word & kInColumnBit) == 0)
        return false;
    column = (word >> kColumnShift) & kColumnMask;
    return true;
}

bool getKnobColumn(const QHL2::Assignment& assignment, uint32_t& column) {
    return knobColumnOfWord(assignment.knobColumnWord(), column);
}

} // namespace OV::GrooveBoxModelOperations
