#pragma once

// Names of MIDI notes, translated through the library table "lib": in English 0 is "C-2", 1 "C#-2", 60 "C3", 127
// "G8". The table is filled once, on first use (from any thread), and only read afterwards. The UI layer's key names
// and the mapping model both show notes by these names.

#include <cstdint>
#include <string>

namespace OV::GP {

// The translated name of MIDI note 0 to 127; the empty text above 127.
const std::string& noteName(uint32_t note);

// The note a name such as "C#-1", "c 3" or "G8" gives, or 0xFFFF for text that is no note from 0 to 127.
uint32_t parseNoteName(const char* text);

} // namespace OV::GP
