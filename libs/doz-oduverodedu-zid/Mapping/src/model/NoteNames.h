#pragma once

#include <cstdint>
#include <string>

namespace OV::QHL2 {

// The name of a MIDI note, translated: in English 0 is "C-2", 1 "C#-2", 60 "C3", 127 "G8". Built once, on first
// use; the empty text for numbers above 127.
const std::string& noteName(uint32_t note);

} // namespace OV::QHL2
