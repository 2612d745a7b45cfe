#include "OV/QHL2/NoteNames.h"

#include "OV/UIA/KeyNames.h"

namespace OV::QHL2 {

const std::string& noteName(uint32_t note) { return UIA::noteName(note); }

} // namespace OV::QHL2
