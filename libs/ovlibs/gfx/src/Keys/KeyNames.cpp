/*
 * Turns a key code with modifier bits into shortcut text made of translated names. Two tables are
 * built together on first use and stay unchanged afterwards; the accessors hand out references to
 * them, and shortcutText reads them through those accessors.
 */
#include "OV/UIA/KeyNames.h"

#include "OV/GP/Localizer.h"

#include <utility>

namespace OV::UIA {

namespace {

// The low 17 bits name the key: bit 16 keeps F1 (0x10001) apart from character codes, and the
// modifier bits lie above the mask.
constexpr uint32_t kKeyPartMask = 0x1FFFF;

struct NameTables {
    std::vector<KeyNameRow> keys;
    std::vector<KeyNameRow> modifiers;
};

// Fills both tables at once: the localizer's cache is unlocked, so it is used only here, under the one-time
// initialisation of the static below.
const NameTables& nameTables() {
    static const NameTables tables = [] {
        static GP::Localizer keyStrings("keys");
        NameTables t;
        static constexpr std::pair<uint32_t, const char*> keys[] = {
            {1, "Esc"},       {2, "BkSp"},     {3, "Tab"},      {4, "CapsLock"}, {5, "Enter"},     {6, "Shift"},
            {7, "Ctrl"},      {8, "Ins"},      {9, "Del"},      {10, "Home"},    {11, "End"},      {12, "PgUp"},
            {13, "PgDn"},     {14, "Up"},      {15, "Down"},    {16, "Left"},    {17, "Right"},    {18, "NumLock"},
            {32, "Space"},    {0x10001, "F1"}, {0x10002, "F2"}, {0x10003, "F3"}, {0x10004, "F4"},  {0x10005, "F5"},
            {0x10006, "F6"},  {0x10007, "F7"}, {0x10008, "F8"}, {0x10009, "F9"}, {0x1000A, "F10"}, {0x1000B, "F11"},
            {0x1000C, "F12"},
        };
        // Prefixes appear in the order of these rows, not of their bits: 0x30000041 gives the Ctrl
        // prefix, then the Shift prefix, then A.
        static constexpr std::pair<uint32_t, const char*> modifiers[] = {
            {0x20000000, "Ctrl+"}, {0x40000000, "Alt+"}, {0x10000000, "Shift+"},
            {0x01000000, "Win+"},  {0x00800000, "Num "},
        };
        for (const auto& [code, english] : keys) {
            t.keys.push_back({code, english, keyStrings.translate(english)});
        }
        for (const auto& [code, english] : modifiers) {
            t.modifiers.push_back({code, english, keyStrings.translate(english)});
        }
        return t;
    }();
    return tables;
}

} // namespace

const std::vector<KeyNameRow>& acceleratorKeyName() {
    return nameTables().keys;
}

const std::vector<KeyNameRow>& acceleratorModifierPrefix() {
    return nameTables().modifiers;
}

std::string shortcutText(uint32_t keyCode) {
    const uint32_t key = keyCode & kKeyPartMask;
    // Modifiers without a key give an empty text rather than a dangling prefix.
    if (key == 0) {
        return {};
    }
    std::string text;
    for (const KeyNameRow& row : acceleratorModifierPrefix()) {
        if ((keyCode & row.code) != 0) {
            text += row.translated;
        }
    }
    for (const KeyNameRow& row : acceleratorKeyName()) {
        if (row.code == key) {
            return text + row.translated;
        }
    }
    // A key that has no row is taken as a character code, so 0x41 becomes A.
    return text + char(keyCode & 0xFF);
}

} // namespace OV::UIA
