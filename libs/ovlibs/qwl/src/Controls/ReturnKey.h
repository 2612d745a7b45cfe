#pragma once

// Return as the controls take it: a key down whose key code (the low 17 bits of the key word) is Return, whatever
// the modifiers and the keypad bit above it.

#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

namespace OV::QWL::DETAIL {

inline constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;

// The key record when the event is Return going down, else null.
inline const UIA::KeyDownEventData* returnKeyDown(unsigned code, const void* data) {
    if (code != UIA::kKeyDownEventCode || data == nullptr)
        return nullptr;
    const auto* key = static_cast<const UIA::KeyDownEventData*>(data);
    return (key->keyCode & kKeyCodeBits) == UIA::kKeyEnter ? key : nullptr;
}

} // namespace OV::QWL::DETAIL
