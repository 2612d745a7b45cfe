#pragma once

// The active keyboard layout and what a key means in it. Each key is named three ways for the UI layer: its native
// key number (an X keycode: the kernel's key code + 8), its position as a set-1 scan code with the extended flag,
// and a virtual key that follows the symbol the key gives at the current level (letters and digits by what they
// type, keypad keys by Num Lock, the punctuation keys by their position). A press also yields the text it types,
// composed across dead keys with the locale's compose table (read at the first press), with Ctrl's control
// characters (Ctrl+S is 0x13).
// xkbcommon stays inside the source; the X11 backend builds its layout from the server's keymap, the headless one
// compiles a named layout from the system's keyboard data.

#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace OV::Platform {

// The character a key gives with no modifier held. A dead key answers its spacing form with `dead` set.
struct KeyCharacter {
    char32_t character = 0;
    bool dead = false;
    bool operator==(const KeyCharacter&) const = default;
};

// The set-1 position of a native key number; code 0 when the key has none. Keys past the table have none.
struct ScanCode {
    uint32_t code = 0;
    bool extended = false;
    bool operator==(const ScanCode&) const = default;
};
ScanCode scanCodeOfKeycode(uint32_t keycode);
// The native key number at a set-1 position; 0 when none.
uint32_t keycodeOfScanCode(ScanCode scan);

// The spacing character of a dead-key symbol (circumflex -> '^'); 0 for every other symbol.
char32_t spacingCharacterOfDeadKey(uint32_t keysym);

class KeyboardLayout {
public:
    // Compiles the layout by its names in the system's keyboard data ("us", "fr"; variant and options may be
    // empty); null when it does not compile.
    static std::unique_ptr<KeyboardLayout> fromNames(const std::string& layout, const std::string& variant = {},
                                                     const std::string& options = {});
    virtual ~KeyboardLayout() = default;

    // A key went down or up. The stroke names the key and, for a press, the text it types; the layout's own
    // modifier and lock state follow the key. A press of a key that is down already is an auto-repeat.
    virtual KeyStroke press(uint32_t keycode) = 0;
    virtual KeyStroke release(uint32_t keycode) = 0;
    // Takes the modifier state and the active group as a window system reports them with a key event (the core
    // state bits: Shift 0x1, Lock 0x2, Control 0x4, Mod1 to Mod5 0x8 to 0x80; the group 0 to 3).
    virtual void setState(uint32_t coreModifiers, uint32_t group) = 0;
    // The modifiers as the layout's state has them now.
    virtual ModifierKeys modifiers() const = 0;

    // The native key that gives the virtual key with no modifier held in the active group (the lowest such key);
    // 0 when none does.
    virtual uint32_t keycodeOfVirtualKey(uint32_t virtualKey) const = 0;
    // The key's character with every key up (no modifier, no lock) in the active group; nullopt when it gives none.
    virtual std::optional<KeyCharacter> characterWithKeysUp(uint32_t keycode) const = 0;
    // The active group's name, such as "English (US)" or "French".
    virtual std::string activeLayoutName() const = 0;
};

} // namespace OV::Platform
