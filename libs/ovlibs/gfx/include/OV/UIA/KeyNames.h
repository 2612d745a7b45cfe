#pragma once

// Localised names of keys, modifiers and MIDI notes. The key and modifier names come from the translation table
// "keys" and are filled together, once, on first use (from any thread), and only read afterwards; the note names are
// the base library's table.

#include "OV/GP/NoteNames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::UIA {

struct KeyNameRow {
    uint32_t code;
    const char* english;
    std::string translated;
};

// The named keys (key part, name) and the modifier prefixes in the order shortcut texts show them.
const std::vector<KeyNameRow>& acceleratorKeyName();
const std::vector<KeyNameRow>& acceleratorModifierPrefix();

// The shortcut text of a key code ("Ctrl+Shift+L", "F1"), or the empty text when its key part is 0.
std::string shortcutText(uint32_t keyCode);

// The translated name of MIDI note 0 to 127 ("C-2" .. "G8"); the empty text above 127.
using GP::noteName;

// The note a name such as "C#-1", "c 3" or "G8" gives, or 0xFFFF for text that is no note from 0 to 127.
using GP::parseNoteName;

} // namespace OV::UIA
