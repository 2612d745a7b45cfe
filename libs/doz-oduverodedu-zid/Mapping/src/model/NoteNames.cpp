/*
 * Passes the look-up on to GP::noteName and returns its reference unchanged.
 */
#include "model/NoteNames.h"

#include "OV/GP/NoteNames.h"

namespace OV::QHL2 {

const std::string& noteName(uint32_t note) {
    return GP::noteName(note);
}

} // namespace OV::QHL2
