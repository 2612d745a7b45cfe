/*
 * Turns native key numbers into scan codes, virtual keys and typed text with xkbcommon, behind the
 * KeyboardLayout interface. Two tables built at compile time lead from kernel key codes to set-1
 * positions and from those positions to fallback virtual keys. Both factories end in
 * keyboardLayoutFromKeymap, which hands the context and keymap to an XkbKeyboardLayout. A press is
 * read against the modifier state as it stood before the key, and only then does the key change
 * that state. The xkb state, the compose state and the set of held keys carry over between calls,
 * so presses and releases must be passed on in order.
 */
#include "platform/window/KeyboardLayout.h"
#include "platform/window/KeyboardLayoutXkb.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <optional>
#include <string>

namespace OV::Platform {

namespace {

// Native key number = kernel key code + 8.
constexpr uint32_t kKeycodeOffset = 8;

// Kernel key code -> set-1 scan code; the codes 1 to 83 are the same in both.
constexpr std::array<ScanCode, 128> makeScanTable() {
    // Entries that are not set below stay {0, false}, the answer for a key without a set-1
    // position.
    std::array<ScanCode, 128> table{};
    for (uint32_t code = 1; code <= 83; ++code) {
        table[code] = {code, false};
    }
    // Must follow the loop, which has just written {0x45, false} here. That pair belongs to Pause,
    // and keycodeOfScanCode takes the first match, so a pair may stand in the table only once.
    table[69] = {0x45, true}; // Num Lock comes with the extended flag; Pause has 0x45 without it
    table[86] = {0x56, false};
    table[87] = {0x57, false};  // F11
    table[88] = {0x58, false};  // F12
    table[96] = {0x1C, true};   // keypad Enter
    table[97] = {0x1D, true};   // right Ctrl
    table[98] = {0x35, true};   // keypad /
    table[99] = {0x37, true};   // Print Screen
    table[100] = {0x38, true};  // right Alt
    table[102] = {0x47, true};  // Home
    table[103] = {0x48, true};  // Up
    table[104] = {0x49, true};  // Page Up
    table[105] = {0x4B, true};  // Left
    table[106] = {0x4D, true};  // Right
    table[107] = {0x4F, true};  // End
    table[108] = {0x50, true};  // Down
    table[109] = {0x51, true};  // Page Down
    table[110] = {0x52, true};  // Insert
    table[111] = {0x53, true};  // Delete
    table[119] = {0x45, false}; // Pause
    table[125] = {0x5B, true};  // left Windows key
    table[126] = {0x5C, true};  // right Windows key
    table[127] = {0x5D, true};  // Menu
    return table;
}
constexpr std::array<ScanCode, 128> kScanTable = makeScanTable();

// Virtual keys the layer names.
constexpr uint32_t kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
                   kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
                   kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
                   kVkRight = 0x27, kVkDown = 0x28, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E,
                   kVkLeftWin = 0x5B, kVkRightWin = 0x5C, kVkApps = 0x5D, kVkNumpad0 = 0x60, kVkMultiply = 0x6A,
                   kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkF1 = 0x70,
                   kVkNumLock = 0x90, kVkScroll = 0x91, kVkRightMenu = 0xA5;

// The virtual key of each set-1 position on the US layout: the key's meaning when its symbol names none.
constexpr std::array<uint8_t, 0x59> makePositionTable() {
    // Positions 0x00, 0x54 and 0x55 are not set below and stay 0, which means no virtual key.
    std::array<uint8_t, 0x59> t{};
    t[0x01] = kVkEscape;
    // Digits and letters have their ASCII codes as virtual keys: i = 0 puts '1' at 0x02, i = 8
    // puts '9' at 0x0A. The 0 key lies to the right of 9, so it is set on its own.
    for (uint32_t i = 0; i < 9; ++i) {
        t[0x02 + i] = uint8_t('1' + i);
    }
    t[0x0B] = '0';
    t[0x0C] = 0xBD;
    t[0x0D] = 0xBB;
    t[0x0E] = kVkBack;
    t[0x0F] = kVkTab;
    const char top[] = "QWERTYUIOP";
    for (uint32_t i = 0; i < 10; ++i) {
        t[0x10 + i] = uint8_t(top[i]);
    }
    t[0x1A] = 0xDB;
    t[0x1B] = 0xDD;
    t[0x1C] = kVkReturn;
    t[0x1D] = kVkControl;
    const char middle[] = "ASDFGHJKL";
    for (uint32_t i = 0; i < 9; ++i) {
        t[0x1E + i] = uint8_t(middle[i]);
    }
    t[0x27] = 0xBA;
    t[0x28] = 0xDE;
    t[0x29] = 0xC0;
    t[0x2A] = kVkShift;
    t[0x2B] = 0xDC;
    const char bottom[] = "ZXCVBNM";
    for (uint32_t i = 0; i < 7; ++i) {
        t[0x2C + i] = uint8_t(bottom[i]);
    }
    t[0x33] = 0xBC;
    t[0x34] = 0xBE;
    t[0x35] = 0xBF;
    t[0x36] = kVkShift;
    t[0x37] = kVkMultiply;
    t[0x38] = kVkMenu;
    t[0x39] = kVkSpace;
    t[0x3A] = kVkCapital;
    // F1 to F10 fill 0x3B to 0x44. F11 and F12 are not next to them and are set at the end.
    for (uint32_t i = 0; i < 10; ++i) {
        t[0x3B + i] = uint8_t(kVkF1 + i);
    }
    t[0x45] = kVkNumLock;
    t[0x46] = kVkScroll;
    // The keypad block from here to 0x53 has its meaning without Num Lock; keypad digits are
    // recognised by their symbols in virtualKeyOfSymbol.
    t[0x47] = kVkHome;
    t[0x48] = kVkUp;
    t[0x49] = kVkPrior;
    t[0x4A] = kVkSubtract;
    t[0x4B] = kVkLeft;
    t[0x4C] = kVkClear;
    t[0x4D] = kVkRight;
    t[0x4E] = kVkAdd;
    t[0x4F] = kVkEnd;
    t[0x50] = kVkDown;
    t[0x51] = kVkNext;
    t[0x52] = kVkInsert;
    t[0x53] = kVkDelete;
    t[0x56] = 0xE2;
    t[0x57] = kVkF1 + 10;
    t[0x58] = kVkF1 + 11;
    return t;
}
constexpr std::array<uint8_t, 0x59> kPositionTable = makePositionTable();

// The virtual key a symbol names, 0 when it names none.
uint32_t virtualKeyOfSymbol(xkb_keysym_t sym) {
    // Both cases of a letter give the capital's code, so Shift and Caps Lock do not change a
    // letter's virtual key.
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) {
        return 'A' + (sym - XKB_KEY_a);
    }
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) {
        return sym;
    }
    // The symbols of Latin capitals and digits have their ASCII values, which are the virtual keys
    // too.
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) {
        return sym;
    }
    // KP_7 gives 0x60 + 7 = 0x67. With Num Lock off the same key usually gives KP_Home instead and
    // is answered by the switch as Home.
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) {
        return kVkNumpad0 + (sym - XKB_KEY_KP_0);
    }
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24) {
        return kVkF1 + (sym - XKB_KEY_F1);
    }
    switch (sym) {
    case XKB_KEY_BackSpace:
        return kVkBack;
    case XKB_KEY_Tab:
    // Layouts commonly give this symbol for Shift+Tab; it has to stay the Tab key.
    case XKB_KEY_ISO_Left_Tab:
        return kVkTab;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        return kVkReturn;
    case XKB_KEY_Pause:
        return kVkPause;
    case XKB_KEY_Escape:
        return kVkEscape;
    case XKB_KEY_space:
        return kVkSpace;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior:
        return kVkPrior;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next:
        return kVkNext;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
        return kVkEnd;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
        return kVkHome;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
        return kVkLeft;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
        return kVkUp;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
        return kVkRight;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
        return kVkDown;
    // The keypad's 5 without Num Lock.
    case XKB_KEY_KP_Begin:
        return kVkClear;
    case XKB_KEY_Print:
        return kVkSnapshot;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
        return kVkInsert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
        return kVkDelete;
    case XKB_KEY_Super_L:
        return kVkLeftWin;
    case XKB_KEY_Super_R:
        return kVkRightWin;
    case XKB_KEY_Menu:
        return kVkApps;
    case XKB_KEY_KP_Multiply:
        return kVkMultiply;
    case XKB_KEY_KP_Add:
        return kVkAdd;
    case XKB_KEY_KP_Subtract:
        return kVkSubtract;
    case XKB_KEY_KP_Decimal:
    case XKB_KEY_KP_Separator: // the keypad's decimal key on layouts whose keypad types a comma
        return kVkDecimal;
    case XKB_KEY_KP_Divide:
        return kVkDivide;
    case XKB_KEY_Num_Lock:
        return kVkNumLock;
    case XKB_KEY_Scroll_Lock:
        return kVkScroll;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return kVkShift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return kVkControl;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
        return kVkMenu;
    case XKB_KEY_ISO_Level3_Shift: // AltGr: a key of its own, neither Ctrl nor Alt
        return kVkRightMenu;
    case XKB_KEY_Caps_Lock:
        return kVkCapital;
    // Punctuation and letters outside A to Z end here; the 0 makes virtualKeyOf go by position.
    default:
        return 0;
    }
}

// The symbol goes before the position. On a French layout the key at 0x10 types a and gives 'A',
// although the position table has 'Q' there; the key at 0x03 types é, which names no virtual key,
// and so gives '2'.
uint32_t virtualKeyOf(xkb_keysym_t sym, ScanCode scan) {
    if (const uint32_t named = virtualKeyOfSymbol(sym)) {
        return named;
    }
    // The table holds only positions without the extended flag. Keypad / is 0x35 with the flag,
    // and looking it up here would give the virtual key of the main block's 0x35.
    if (!scan.extended && scan.code < kPositionTable.size()) {
        return kPositionTable[scan.code];
    }
    return 0;
}

// Encodes one character in one to four bytes. U+00B4 takes the second branch: 0xC0 | 2 and 0x80 |
// 0x34 make the bytes C2 B4. The callers pass only results of spacingCharacterOfDeadKey, which
// need one or two bytes.
std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

// The text of the key in the present state, outside any composition. The library applies Ctrl
// itself: s is 0x73, and 0x73 & 0x1F is 0x13.
std::string keyText(xkb_state* state, xkb_keycode_t keycode) {
    // Without a buffer the call only measures: the length in bytes, not counting the terminator.
    const int size = xkb_state_key_get_utf8(state, keycode, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    // One byte more than the text, because the library writes a terminating NUL and would cut the
    // text short to fit it. The last resize drops it again.
    std::string text(size_t(size) + 1, '\0');
    xkb_state_key_get_utf8(state, keycode, text.data(), text.size());
    text.resize(size_t(size));
    return text;
}

// The locale whose compose table is used: the environment's, else en_US.UTF-8.
std::string composeLocale() {
    // In the usual order of precedence for locale variables. The first one that is set and not
    // empty decides: LC_ALL=C gives en_US.UTF-8 even when LANG names another locale.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) {
            const std::string locale = value;
            return locale == "C" || locale == "POSIX" ? "en_US.UTF-8" : locale;
        }
    }
    return "en_US.UTF-8";
}

// Owns one reference each to the context and keymap it is given, and the state and compose objects
// it makes itself. Copying is deleted because two objects would release the same references.
class XkbKeyboardLayout final : public KeyboardLayout {
public:
    // Takes over the caller's references without adding its own. The state may come out null, so
    // valid() has to be asked before any other method, as those use m_state unchecked.
    XkbKeyboardLayout(xkb_context* context, xkb_keymap* keymap)
        : m_context(context), m_keymap(keymap), m_state(xkb_state_new(keymap)) {
        // A modifier name the keymap does not know gives XKB_MOD_INVALID, which active() reads as
        // not held.
        m_shift = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
        m_control = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
        m_alt = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_ALT);
        m_caps = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CAPS);
        m_logo = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_LOGO);
    }
    // The unref functions accept null, so this also holds for a layout that never saw a key press
    // or whose state could not be made.
    ~XkbKeyboardLayout() override {
        xkb_compose_state_unref(m_compose);
        xkb_compose_table_unref(m_composeTable);
        xkb_state_unref(m_state);
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }
    XkbKeyboardLayout(const XkbKeyboardLayout&) = delete;
    XkbKeyboardLayout& operator=(const XkbKeyboardLayout&) = delete;

    bool valid() const { return m_state != nullptr; }

    // Symbol, virtual key and text are taken before the key changes the state, the modifiers after
    // it. Pressing Shift therefore reports shift as set in its own stroke.
    KeyStroke press(uint32_t keycode) override {
        KeyStroke stroke = describe(keycode);
        // Key numbers from 256 up have no bit in m_down and are never reported as repeats.
        if (keycode < m_down.size()) {
            // Tested before the bit is set; the other way round, each first press would count as a
            // repeat.
            stroke.autoRepeat = m_down.test(keycode);
            m_down.set(keycode);
        }
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(m_state, keycode);
        const char32_t spacing = spacingCharacterOfDeadKey(sym);
        xkb_compose_state* compose = composeState();
        bool plain = true;
        // Modifier keys are not accepted by the compose state and leave it as it is, so Shift can
        // go down between a dead key and its letter without ending the sequence.
        if (compose != nullptr && xkb_compose_state_feed(compose, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
            switch (xkb_compose_state_get_status(compose)) {
            case XKB_COMPOSE_COMPOSING:
                plain = false;
                // A Compose key also starts a sequence but has no spacing character, so deadText
                // stays empty for it.
                if (spacing != 0) {
                    stroke.deadText = utf8Of(spacing);
                }
                break;
            case XKB_COMPOSE_COMPOSED: {
                plain = false;
                // Dead acute followed by e ends here: the first press gave only deadText, and this
                // one gives é, with size 2 and a buffer of 3 bytes for the terminator.
                const int size = xkb_compose_state_get_utf8(compose, nullptr, 0);
                if (size > 0) {
                    stroke.text.assign(size_t(size) + 1, '\0');
                    xkb_compose_state_get_utf8(compose, stroke.text.data(), stroke.text.size());
                    stroke.text.resize(size_t(size));
                }
                xkb_compose_state_reset(compose);
                break;
            }
            case XKB_COMPOSE_CANCELLED:
                // No sequence continues with this key. As plain is still true, the key types its
                // own text below, and the pending dead key is dropped without adding its spacing
                // character.
                xkb_compose_state_reset(compose);
                break;
            case XKB_COMPOSE_NOTHING:
                break;
            }
        } else if (compose == nullptr && spacing != 0) {
            // With no compose table the dead key still shows its spacing character, but the next
            // key is not combined with it.
            plain = false;
            stroke.deadText = utf8Of(spacing);
        }
        // The Delete keys give no character: their symbol's DEL is not text.
        if (plain && sym != XKB_KEY_Delete && sym != XKB_KEY_KP_Delete) {
            stroke.text = keyText(m_state, keycode);
        }
        // Comes after everything that reads the symbol or text, and before modifiers(), which has
        // to include this key.
        xkb_state_update_key(m_state, keycode, XKB_KEY_DOWN);
        stroke.modifiers = modifiers();
        return stroke;
    }

    // The key is described while it still counts as held, and the modifiers are read once it is
    // up: releasing Shift reports shift as false. Text stays empty, and a composition under way is
    // not touched.
    KeyStroke release(uint32_t keycode) override {
        KeyStroke stroke = describe(keycode);
        if (keycode < m_down.size()) {
            m_down.reset(keycode);
        }
        xkb_state_update_key(m_state, keycode, XKB_KEY_UP);
        stroke.modifiers = modifiers();
        return stroke;
    }

    void setState(uint32_t coreModifiers, uint32_t group) override {
        // Lock (Caps Lock) and Mod2 (Num Lock) are locks; the rest are held.
        constexpr uint32_t kLocks = 0x02 | 0x10;
        // Replaces the modifiers and group that earlier presses and releases built up, and clears
        // latches. For 0x13, 0x01 becomes held and 0x12 locked. The 0xFF keeps the eight modifier
        // bits and drops the pointer buttons that X reports above them. The group goes in as the
        // locked one.
        xkb_state_update_mask(m_state, coreModifiers & 0xFF & ~kLocks, 0, coreModifiers & kLocks, 0, 0, group);
    }

    ModifierKeys modifiers() const override {
        ModifierKeys keys;
        keys.shift = active(m_shift, XKB_STATE_MODS_EFFECTIVE);
        keys.control = active(m_control, XKB_STATE_MODS_EFFECTIVE);
        keys.alt = active(m_alt, XKB_STATE_MODS_EFFECTIVE);
        // Only the locked part counts here, because the effective state also includes the Caps
        // Lock key being held down. The other modifiers count whether held, latched or locked.
        keys.capsLockOn = active(m_caps, XKB_STATE_MODS_LOCKED);
        keys.superKey = active(m_logo, XKB_STATE_MODS_EFFECTIVE);
        return keys;
    }

    uint32_t keycodeOfVirtualKey(uint32_t virtualKey) const override {
        // Entry 0 of the table collects keys without a virtual key, so a question for 0 must not
        // reach it.
        if (virtualKey == 0 || virtualKey >= kVirtualKeyCount) {
            return 0;
        }
        // One walk over the keys answers every virtual key of the active group: the UI layer asks for each of them.
        const xkb_layout_index_t group = activeLayout();
        // The keymap stays the same for the object's life and only base symbols are used, so the
        // table depends on nothing but the active group.
        if (!m_keycodesOfVirtualKeys || m_keycodesGroup != group) {
            m_keycodesOfVirtualKeys.emplace();
            m_keycodesOfVirtualKeys->fill(0);
            m_keycodesGroup = group;
            // Keymaps may define higher key numbers; the walk stops at 255, the highest X keycode.
            const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(m_keymap), 255);
            for (xkb_keycode_t keycode = xkb_keymap_min_keycode(m_keymap); keycode <= last; ++keycode) {
                const xkb_keysym_t sym = baseSymbol(keycode);
                if (sym == XKB_KEY_NoSymbol) {
                    continue;
                }
                const uint32_t given = virtualKeyOf(sym, scanCodeOfKeycode(keycode));
                // An entry of 0 is still free. Both Shift keys give kVkShift; with the usual
                // numbers 50 and 62, the left one is met first and stays.
                if (given < kVirtualKeyCount && (*m_keycodesOfVirtualKeys)[given] == 0) {
                    (*m_keycodesOfVirtualKeys)[given] = keycode; // the lowest key that gives it
                }
            }
        }
        return (*m_keycodesOfVirtualKeys)[virtualKey];
    }

    // Goes by the base symbol and so ignores held modifiers and locks; only the active group
    // matters.
    std::optional<KeyCharacter> characterWithKeysUp(uint32_t keycode) const override {
        const xkb_keysym_t sym = baseSymbol(keycode);
        if (sym == XKB_KEY_NoSymbol) {
            return std::nullopt;
        }
        // Asked first, because a dead key's symbol converts to no character and would end as
        // nullopt below.
        if (const char32_t spacing = spacingCharacterOfDeadKey(sym)) {
            return KeyCharacter{spacing, true};
        }
        const uint32_t character = xkb_keysym_to_utf32(sym);
        // Keys such as Shift or F1 have no character. Return does have one, U+000D.
        if (character == 0) {
            return std::nullopt;
        }
        return KeyCharacter{char32_t(character), false};
    }

    std::string activeLayoutName() const override {
        const char* name = xkb_keymap_layout_get_name(m_keymap, activeLayout());
        // A group may have no name, and a std::string must not be built from null.
        return name != nullptr ? name : "";
    }

private:
    // Fills in what press and release share. It reads the symbol from the current state, so both
    // call it before they update the key; repeat flag, modifiers and text are left to them.
    KeyStroke describe(uint32_t keycode) const {
        KeyStroke stroke;
        stroke.keycode = keycode;
        const ScanCode scan = scanCodeOfKeycode(keycode);
        stroke.scanCode = scan.code;
        stroke.extended = scan.extended;
        stroke.virtualKey = virtualKeyOf(xkb_state_key_get_one_sym(m_state, keycode), scan);
        return stroke;
    }

    // The compose state, its table read from the locale's compose file at the first key press: a program that
    // never takes a key (and every start) does without the file, the largest part of building a layout.
    xkb_compose_state* composeState() {
        if (m_composeRead) {
            return m_compose;
        }
        // Set before the attempt, so that a failed load is not tried again at every key press;
        // m_compose then stays null for good.
        m_composeRead = true;
        const std::string locale = composeLocale();
        m_composeTable = xkb_compose_table_new_from_locale(m_context, locale.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
        // A locale without a compose table gets the en_US.UTF-8 one, unless that is the one that
        // has just failed.
        if (m_composeTable == nullptr && locale != "en_US.UTF-8") {
            m_composeTable = xkb_compose_table_new_from_locale(m_context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
        }
        if (m_composeTable != nullptr) {
            m_compose = xkb_compose_state_new(m_composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
        }
        return m_compose;
    }

    xkb_layout_index_t activeLayout() const { return xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE); }

    // The key's first symbol at the first level of the active group (the group wraps for keys with fewer).
    xkb_keysym_t baseSymbol(uint32_t keycode) const {
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(m_keymap, keycode);
        // Covers key numbers the keymap does not have, and keeps the modulo below from dividing by
        // zero.
        if (groups == 0) {
            return XKB_KEY_NoSymbol;
        }
        const xkb_layout_index_t group = activeLayout() % groups;
        // Will point into the keymap's own memory, so it is not freed here.
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, group, 0, &syms);
        return count >= 1 && syms != nullptr ? syms[0] : XKB_KEY_NoSymbol;
    }

    // The library answers 1 for active, 0 for inactive and -1 for an error; an error counts as not
    // active.
    bool active(xkb_mod_index_t index, xkb_state_component which) const {
        return index != XKB_MOD_INVALID && xkb_state_mod_index_is_active(m_state, index, which) > 0;
    }

    xkb_context* m_context;
    xkb_keymap* m_keymap;
    xkb_state* m_state;
    xkb_compose_table* m_composeTable = nullptr;
    xkb_compose_state* m_compose = nullptr;
    // Tells a table not yet looked for from one that could not be loaded, as m_compose is null in
    // both cases.
    bool m_composeRead = false;
    // The lowest native key of each virtual key in the group m_keycodesGroup, built at the first question.
    static constexpr uint32_t kVirtualKeyCount = 256;
    // Written by the const method keycodeOfVirtualKey, so even const calls need to stay on one
    // thread.
    mutable std::optional<std::array<uint32_t, kVirtualKeyCount>> m_keycodesOfVirtualKeys;
    mutable xkb_layout_index_t m_keycodesGroup = 0;
    xkb_mod_index_t m_shift = XKB_MOD_INVALID;
    xkb_mod_index_t m_control = XKB_MOD_INVALID;
    xkb_mod_index_t m_alt = XKB_MOD_INVALID;
    xkb_mod_index_t m_caps = XKB_MOD_INVALID;
    xkb_mod_index_t m_logo = XKB_MOD_INVALID;
    // The keys held down, by native key number. Only press and release change it; setState leaves
    // it alone.
    std::bitset<256> m_down;
};

} // namespace

// Native key 38 is kernel code 30 and gives 0x1E. The lower bound is tested first because the
// unsigned subtraction would wrap below 8.
ScanCode scanCodeOfKeycode(uint32_t keycode) {
    if (keycode < kKeycodeOffset || keycode - kKeycodeOffset >= kScanTable.size()) {
        return {};
    }
    return kScanTable[keycode - kKeycodeOffset];
}

uint32_t keycodeOfScanCode(ScanCode scan) {
    // Unused table entries are {0, false}; without this test a zero scan code would match the
    // first of them and give key 8.
    if (scan.code == 0) {
        return 0;
    }
    for (uint32_t code = 0; code < kScanTable.size(); ++code) {
        if (kScanTable[code] == scan) {
            return code + kKeycodeOffset;
        }
    }
    return 0;
}

// Callers read 0 as "not a dead key". A dead key that is not listed can still take part in a
// composition, but shows no deadText.
char32_t spacingCharacterOfDeadKey(uint32_t keysym) {
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    default:
        return 0;
    }
}

std::unique_ptr<KeyboardLayout> keyboardLayoutFromKeymap(xkb_context* context, xkb_keymap* keymap) {
    if (context == nullptr || keymap == nullptr) {
        // The references are taken over on failure too, so a caller never releases them after this
        // call. Unref accepts the null one of the pair.
        xkb_keymap_unref(keymap);
        xkb_context_unref(context);
        return nullptr;
    }
    auto layout = std::make_unique<XkbKeyboardLayout>(context, keymap);
    // The layout already owns both references, and its destructor releases them on this return.
    if (!layout->valid()) {
        return nullptr;
    }
    return layout;
}

std::unique_ptr<KeyboardLayout> KeyboardLayout::fromNames(const std::string& layout, const std::string& variant,
                                                          const std::string& options) {
    // The XKB_DEFAULT_* environment variables are left out, so the result does not depend on them,
    // even for an empty name.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context == nullptr) {
        return nullptr;
    }
    xkb_rule_names names{};
    // These rules number the keys as kernel code + 8, which the scan table counts on.
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layout.c_str();
    names.variant = variant.c_str();
    names.options = options.c_str();
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // A keymap that did not compile is null and is passed on as it is; the callee then releases
    // the context.
    return keyboardLayoutFromKeymap(context, keymap);
}

} // namespace OV::Platform
