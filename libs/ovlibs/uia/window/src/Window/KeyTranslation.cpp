/*
 * Turns virtual keys and scan codes into key codes and layout-independent physical key ids. Three
 * process-wide tables are built on first use: fixed defaults, the working key codes (the defaults
 * plus what the current keyboard layout types) and the physical ids. translateKey looks a key up
 * in them, asks the layout when the working table has no entry, and adds the keypad bit and the
 * current modifiers. refreshKeyboardLayout has to run after a layout change, because the working
 * table keeps the old characters until then.
 */
#include "OV/UIA/KeyTranslation.h"

#include "OV/UIA/InputState.h"

#include "platform/window/KeyboardLayout.h"
#include "platform/window/WindowSystem.h"

#include <utf8proc.h>

#include <optional>

namespace OV::UIA {

namespace {

constexpr uint32_t kVkBack = 0x08, kVkTab = 0x09, kVkEscape = 0x1B, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
                   kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D,
                   kVkDelete = 0x2E, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D,
                   kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70, kVkNumLock = 0x90;

// An entry of -1 means that the key has no code or id. The defaults are kept apart so that a
// refresh can drop the characters of the previous layout.
struct Tables {
    KeyTable keyCodes;
    KeyTable defaults;
    KeyTable physical;
    bool built = false;
};

Tables& tables() {
    static Tables t;
    return t;
}

// These keys do not depend on the layout. refreshKeyboardLayout skips entries that are already
// set, so no layout character can replace them.
void writeFixedKeyCodes(KeyTable& table) {
    table[kVkBack] = int32_t(kKeyBackspace);
    table[kVkTab] = int32_t(kKeyTab);
    table[kVkReturn] = int32_t(kKeyEnter);
    table[kVkEscape] = int32_t(kKeyEscape);
    table[kVkPrior] = int32_t(kKeyPageUp);
    table[kVkNext] = int32_t(kKeyPageDown);
    table[kVkEnd] = int32_t(kKeyEnd);
    table[kVkHome] = int32_t(kKeyHome);
    table[kVkLeft] = int32_t(kKeyLeft);
    table[kVkUp] = int32_t(kKeyUp);
    table[kVkRight] = int32_t(kKeyRight);
    table[kVkDown] = int32_t(kKeyDown);
    table[kVkInsert] = int32_t(kKeyInsert);
    table[kVkDelete] = int32_t(kKeyDelete);
    for (uint32_t digit = 0; digit < 10; ++digit) {
        table[kVkNumpad0 + digit] = int32_t(kKeypadBit | ('0' + digit));
    }
    table[kVkMultiply] = int32_t(kKeypadBit | '*');
    table[kVkAdd] = int32_t(kKeypadBit | '+');
    table[kVkSubtract] = int32_t(kKeypadBit | '-');
    table[kVkDecimal] = int32_t(kKeypadBit | ','); // a comma on every layout
    table[kVkDivide] = int32_t(kKeypadBit | '/');
    for (uint32_t n = 0; n < 12; ++n) {
        table[kVkF1 + n] = int32_t(kKeyF1 + n);
    }
    table[kVkNumLock] = int32_t(kKeyNumLock);
}

// Indexed by scan code, with 0x80 added for keypad keys. Scan code 0x47 is shared by Home and
// keypad 7: Home is found at 0x47 and keypad 7 at 0xC7. The letters and digits name positions of a
// US keyboard, whatever the current layout types there.
void writeFixedPhysicalIds(KeyTable& table) {
    auto put = [&table](uint32_t scan, uint32_t id) { table[scan] = int32_t(id); };
    put(0x01, kKeyEscape);
    const char digits[] = "1234567890";
    for (uint32_t i = 0; i < 10; ++i) {
        put(0x02 + i, uint32_t(digits[i]));
    }
    put(0x0C, '-');
    put(0x0D, '=');
    put(0x0E, kKeyBackspace);
    put(0x0F, kKeyTab);
    const char top[] = "QWERTYUIOP";
    for (uint32_t i = 0; i < 10; ++i) {
        put(0x10 + i, uint32_t(top[i]));
    }
    put(0x1A, '[');
    put(0x1B, ']');
    put(0x1C, kKeyEnter);
    const char middle[] = "ASDFGHJKL";
    for (uint32_t i = 0; i < 9; ++i) {
        put(0x1E + i, uint32_t(middle[i]));
    }
    put(0x27, ';');
    put(0x28, '"');
    put(0x29, '~');
    put(0x2B, '\\');
    const char bottom[] = "ZXCVBNM";
    for (uint32_t i = 0; i < 7; ++i) {
        put(0x2C + i, uint32_t(bottom[i]));
    }
    put(0x33, ',');
    put(0x34, '.');
    put(0x35, '/');
    put(0x39, ' ');
    for (uint32_t i = 0; i < 10; ++i) {
        put(0x3B + i, kKeyF1 + i);
    }
    put(0x57, kKeyF1 + 10);
    put(0x58, kKeyF1 + 11);
    put(0x47, kKeyHome);
    put(0x48, kKeyUp);
    put(0x49, kKeyPageUp);
    put(0x4B, kKeyLeft);
    put(0x4D, kKeyRight);
    put(0x4F, kKeyEnd);
    put(0x50, kKeyDown);
    put(0x51, kKeyPageDown);
    put(0x52, kKeyInsert);
    put(0x53, kKeyDelete);
    put(0xB5, kKeypadBit | '/');
    put(0xB7, kKeypadBit | '*');
    put(0xC5, kKeyNumLock);
    put(0xC7, kKeypadBit | '7');
    put(0xC8, kKeypadBit | '8');
    put(0xC9, kKeypadBit | '9');
    put(0xCA, kKeypadBit | '-');
    put(0xCB, kKeypadBit | '4');
    put(0xCC, kKeypadBit | '5');
    put(0xCD, kKeypadBit | '6');
    put(0xCE, kKeypadBit | '+');
    put(0xCF, kKeypadBit | '1');
    put(0xD0, kKeypadBit | '2');
    put(0xD1, kKeypadBit | '3');
    put(0xD2, kKeypadBit | '0');
    put(0xD3, kKeypadBit | ',');
}

// What "the key with every key up" types, as a key code: the uppercase of its character (a dead key's spacing
// character); a character outside the 16-bit range counts by its last UTF-16 unit. nullopt when it types nothing.
std::optional<int32_t> keyCodeOfCharacter(const Platform::KeyboardLayout& layout, uint32_t keycode) {
    if (keycode == 0) {
        return std::nullopt;
    }
    const auto character = layout.characterWithKeysUp(keycode);
    if (!character) {
        return std::nullopt;
    }
    uint32_t upper = uint32_t(utf8proc_toupper(utf8proc_int32_t(character->character)));
    if (upper > 0xFFFF) {
        // The low surrogate of the pair: U+1F600 gives 0xDC00 + (0xF600 & 0x3FF) = 0xDE00.
        upper = 0xDC00 + ((upper - 0x10000) & 0x3FF);
    }
    return int32_t(upper);
}

// The extended flag tells twin keys apart. Enter is the keypad's when extended, whereas the
// arrows, Home, End, Page Up, Page Down, Insert and Delete are the keypad's when not extended,
// which is how they arrive with Num Lock off.
bool takesKeypadBit(uint32_t virtualKey, bool extended) {
    if (virtualKey == kVkReturn) {
        return extended;
    }
    if ((virtualKey >= kVkPrior && virtualKey <= kVkDown) || virtualKey == kVkInsert || virtualKey == kVkDelete) {
        return !extended;
    }
    return virtualKey >= kVkNumpad0 && virtualKey <= kVkDivide;
}

} // namespace

// Packs a key event in the layout of a Windows key message: repeat count 1 in the low word, the
// scan code from bit 16 and the flags at bits 24, 29, 30 and 31. Scan code 0x1C with the extended
// flag alone gives 0x011C0001.
intptr_t keyMessageLParam(uint32_t scanCode, bool extended, bool altHeld, bool wasDown, bool released) {
    intptr_t value = 1 | intptr_t(scanCode & 0xFF) << 16;
    if (extended) {
        value |= intptr_t(1) << 24;
    }
    if (altHeld) {
        value |= intptr_t(1) << 29;
    }
    if (wasDown) {
        value |= intptr_t(1) << 30;
    }
    if (released) {
        value |= intptr_t(1) << 31;
    }
    return value;
}

bool initKeyCodeTables() {
    Tables& t = tables();
    if (t.built) {
        return true;
    }
    t.keyCodes.fill(-1);
    t.physical.fill(-1);
    writeFixedKeyCodes(t.keyCodes);
    writeFixedPhysicalIds(t.physical);
    // Copied before any layout character is written, so the defaults hold the fixed keys alone.
    t.defaults = t.keyCodes;
    // Set before the refresh: refreshKeyboardLayout calls back into this function while the flag
    // is false, and the two would otherwise call each other without end.
    t.built = true;
    refreshKeyboardLayout();
    return true;
}

void refreshKeyboardLayout() {
    Tables& t = tables();
    if (!t.built) {
        initKeyCodeTables(); // builds the defaults, then comes back here
        return;
    }
    // Also discards what translateKey cached under the old layout. Without a layout the table is
    // left with just the fixed keys.
    t.keyCodes = t.defaults;
    const Platform::KeyboardLayout* layout = Platform::windowSystem().keyboardLayout();
    if (layout == nullptr) {
        return;
    }
    for (uint32_t virtualKey = 0; virtualKey < 256; ++virtualKey) {
        if (t.keyCodes[virtualKey] != -1) {
            continue;
        }
        if (const auto code = keyCodeOfCharacter(*layout, layout->keycodeOfVirtualKey(virtualKey))) {
            t.keyCodes[virtualKey] = *code;
        }
    }
    // The layout is asked without a state: no dead key is left pending by these questions.
}

// A key with neither a table entry nor a character yields code 0, to which the keypad bit and the
// modifiers are still added. The physical id is looked up independently of the code.
uint32_t translateKey(uint32_t virtualKey, intptr_t lParam, int32_t& physicalKeyId, bool cacheNew) {
    initKeyCodeTables();
    Tables& t = tables();
    const uint32_t scan = scanCodeOf(lParam);
    const bool extended = isExtendedKey(lParam);
    uint32_t code = 0;
    if (virtualKey < 256 && t.keyCodes[virtualKey] != -1) {
        code = uint32_t(t.keyCodes[virtualKey]);
    } else if (const Platform::KeyboardLayout* layout = Platform::windowSystem().keyboardLayout()) {
        const uint32_t keycode = Platform::keycodeOfScanCode({scan, extended});
        if (const auto character = keyCodeOfCharacter(*layout, keycode)) {
            code = uint32_t(*character);
            // The bare character is cached, before the keypad bit and modifiers are added, since
            // those belong to this one key press. The entry lasts until the next refresh.
            if (cacheNew && virtualKey < 256) {
                t.keyCodes[virtualKey] = *character;
            }
        }
    }
    const bool keypad = takesKeypadBit(virtualKey, extended);
    if (keypad) {
        code |= kKeypadBit;
    }
    // For keypad 7, 0x47 + 0x80 = 0xC7. The sum can lie past the end of the table, hence the
    // bounds check, and such a key gets -1.
    const uint32_t index = scan + (keypad ? 0x80 : 0);
    physicalKeyId = index < t.physical.size() ? t.physical[index] : -1;
    return code | currentModifiers();
}

// The reference is to the live table, so its contents change with later refreshes and cached keys.
const KeyTable& keyCodeTable() {
    initKeyCodeTables();
    return tables().keyCodes;
}

const KeyTable& keyCodeDefaults() {
    initKeyCodeTables();
    return tables().defaults;
}

const KeyTable& physicalKeyTable() {
    initKeyCodeTables();
    return tables().physical;
}

} // namespace OV::UIA
