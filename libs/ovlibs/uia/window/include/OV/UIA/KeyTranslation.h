#pragma once

// Key translation: every key reaches the layer's users as a key code that follows the active layout (the uppercase
// character the key types with no modifier held, or a named special key, with the keypad bit and the modifier
// bits) and a physical key id that names the key by its position (its meaning on a US layout). Three process-wide
// tables of 256 entries stand behind it, -1 meaning no entry. UI thread only; built by initUIA.

#include <array>
#include <cstdint>

namespace OV::UIA {

// Special key codes.
inline constexpr uint32_t kKeyEscape = 1;
inline constexpr uint32_t kKeyBackspace = 2;
inline constexpr uint32_t kKeyTab = 3;
inline constexpr uint32_t kKeyEnter = 5;
inline constexpr uint32_t kKeyInsert = 8;
inline constexpr uint32_t kKeyDelete = 9;
inline constexpr uint32_t kKeyHome = 10;
inline constexpr uint32_t kKeyEnd = 11;
inline constexpr uint32_t kKeyPageUp = 12;
inline constexpr uint32_t kKeyPageDown = 13;
inline constexpr uint32_t kKeyUp = 14;
inline constexpr uint32_t kKeyDown = 15;
inline constexpr uint32_t kKeyLeft = 16;
inline constexpr uint32_t kKeyRight = 17;
inline constexpr uint32_t kKeyNumLock = 18;
inline constexpr uint32_t kKeyF1 = 0x10001; // to F12 0x1000C
inline constexpr uint32_t kKeyFunctionBit = 0x10000;
inline constexpr uint32_t kKeypadBit = 0x00800000;

// The physical key id of a key down or up whose code is 0 that produces no event.
inline constexpr int32_t kNoKeyEvent = 0x7FFFFFFF;

// The layer's key messages: what interceptKeyMessage is asked about, with the key's virtual key or character as
// wParam and the lParam below.
inline constexpr uint32_t kKeyDownMessage = 0x0100;
inline constexpr uint32_t kKeyUpMessage = 0x0101;
inline constexpr uint32_t kCharMessage = 0x0102;       // wParam: the character (a code point)
inline constexpr uint32_t kDeadCharMessage = 0x0103;   // wParam: the dead key's spacing character
inline constexpr uint32_t kSysKeyDownMessage = 0x0104; // with Alt held, and F10
inline constexpr uint32_t kSysKeyUpMessage = 0x0105;
inline constexpr uint32_t kSysCharMessage = 0x0106;
inline constexpr uint32_t kSysDeadCharMessage = 0x0107;

// Virtual keys the key steps name.
inline constexpr uint32_t kVkReturn = 0x0D;
inline constexpr uint32_t kVkMenu = 0x12; // Alt
inline constexpr uint32_t kVkF10 = 0x79;

// lParam of a key message: repeat count 1 (bits 0-15), the scan code (bits 16-23), the extended flag (bit 24),
// Alt held (bit 29), the key was down before (bit 30), the key is going up (bit 31).
intptr_t keyMessageLParam(uint32_t scanCode, bool extended, bool altHeld, bool wasDown, bool released);
inline uint32_t scanCodeOf(intptr_t lParam) {
    return uint32_t(lParam >> 16) & 0xFF;
}
inline bool isExtendedKey(intptr_t lParam) {
    return (lParam & (intptr_t(1) << 24)) != 0;
}
inline bool isAltHeld(intptr_t lParam) {
    return (lParam & (intptr_t(1) << 29)) != 0;
}
inline bool wasKeyDown(intptr_t lParam) {
    return (lParam & (intptr_t(1) << 30)) != 0;
}

using KeyTable = std::array<int32_t, 256>;

// Builds the tables once (later calls answer true at once) and fills the layout's part.
bool initKeyCodeTables();
// keyCodeTable back to its defaults, then every virtual key without an entry takes the uppercase of the character
// its key gives in the active layout with every key up (a dead key's spacing character counts).
void refreshKeyboardLayout();
// The key code of the virtual key with the scan code and extended flag of lParam, with the keypad bit and the
// current modifiers; `physicalKeyId` is the key's id by position. A key that is in no table and gives no character
// has code 0 (and modifiers); cacheNew keeps what the layout answered for the virtual key.
uint32_t translateKey(uint32_t virtualKey, intptr_t lParam, int32_t& physicalKeyId, bool cacheNew);

// The tables, indexed by virtual key (keyCodeTable, keyCodeDefaults) and by scan code with 0x80 added for the
// keypad variant (physicalKeyTable).
const KeyTable& keyCodeTable();
const KeyTable& keyCodeDefaults();
const KeyTable& physicalKeyTable();

} // namespace OV::UIA
