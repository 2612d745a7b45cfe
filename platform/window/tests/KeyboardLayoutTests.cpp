#include "platform/window/KeyboardLayout.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace OV::Platform {
namespace {

TEST(KeyboardScanCodeTests, NativeKeysMapToSetOnePositionsAndBack) {
    struct Case {
        const char* name;
        uint32_t keycode;
        ScanCode scan;
    };
    for (const Case& c : {
             Case{"Escape", 9, {0x01, false}},
             Case{"Q", 24, {0x10, false}},
             Case{"keypad 7", 79, {0x47, false}},
             Case{"Home", 110, {0x47, true}},
             Case{"keypad Enter", 104, {0x1C, true}},
             Case{"keypad divide", 106, {0x35, true}},
             Case{"right Alt", 108, {0x38, true}},
             Case{"Num Lock", 77, {0x45, true}},
             Case{"Pause", 127, {0x45, false}},
             Case{"F11", 95, {0x57, false}},
             Case{"left Windows key", 133, {0x5B, true}},
             // Outside the table: nothing, never a stray read.
             Case{"below the first key", 7, {}},
             Case{"zero", 0, {}},
             Case{"past the table", 136, {}},
             Case{"far past", 0xFFFFFFFF, {}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanCodeOfKeycode(c.keycode), c.scan);
        if (c.scan.code != 0) {
            EXPECT_EQ(keycodeOfScanCode(c.scan), c.keycode);
        }
    }
    EXPECT_EQ(keycodeOfScanCode({}), 0u);
    EXPECT_EQ(keycodeOfScanCode({0x7F, true}), 0u);
}

TEST(KeyboardLayoutTests, AnUnknownLayoutDoesNotCompile) {
    EXPECT_EQ(KeyboardLayout::fromNames("no-such-layout"), nullptr);
}

// Presses and releases through a compiled layout: the virtual key, the text and the modifiers of each stroke.
TEST(KeyboardLayoutTests, StrokesFollowTheLayoutAndItsState) {
    auto us = KeyboardLayout::fromNames("us");
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(us->activeLayoutName(), "English (US)");

    KeyStroke a = us->press(38);
    EXPECT_EQ(a.virtualKey, uint32_t('A'));
    EXPECT_EQ(a.scanCode, 0x1Eu);
    EXPECT_EQ(a.text, "a");
    EXPECT_FALSE(a.autoRepeat);
    EXPECT_TRUE(us->press(38).autoRepeat);
    us->release(38);
    EXPECT_FALSE(us->press(38).autoRepeat);
    us->release(38);

    // Shift and Ctrl change the text and the modifiers; Ctrl+S is the control character 0x13.
    const KeyStroke shift = us->press(50);
    EXPECT_EQ(shift.virtualKey, 0x10u);
    EXPECT_TRUE(shift.modifiers.shift);
    EXPECT_EQ(us->press(38).text, "A");
    us->release(38);
    EXPECT_FALSE(us->release(50).modifiers.shift);
    us->press(37);
    EXPECT_TRUE(us->modifiers().control);
    EXPECT_EQ(us->press(39).text, "\x13");
    us->release(39);
    us->release(37);

    // Caps Lock stays on after its release; Num Lock turns the keypad into digits.
    us->press(66);
    EXPECT_TRUE(us->release(66).modifiers.capsLockOn);
    us->press(66);
    us->release(66);
    EXPECT_FALSE(us->modifiers().capsLockOn);
    EXPECT_EQ(us->press(79).virtualKey, 0x24u); // keypad Home
    us->release(79);
    us->press(77);
    us->release(77);
    const KeyStroke seven = us->press(79);
    EXPECT_EQ(seven.virtualKey, 0x67u);
    EXPECT_EQ(seven.text, "7");
    us->release(79);

    // The Delete key types no DEL character.
    EXPECT_EQ(us->press(119).text, "");
}

TEST(KeyboardLayoutTests, CharactersWithEveryKeyUpAndVirtualKeys) {
    auto fr = KeyboardLayout::fromNames("fr");
    ASSERT_NE(fr, nullptr);
    struct Case {
        uint32_t keycode;
        std::optional<KeyCharacter> character;
    };
    for (const Case& c : {
             Case{24, KeyCharacter{U'a', false}},
             Case{10, KeyCharacter{U'&', false}},
             Case{34, KeyCharacter{U'^', true}}, // dead circumflex
             Case{50, std::nullopt},             // Shift
             Case{0, std::nullopt},
             Case{300, std::nullopt},
         }) {
        SCOPED_TRACE(c.keycode);
        EXPECT_EQ(fr->characterWithKeysUp(c.keycode), c.character);
    }
    EXPECT_EQ(fr->keycodeOfVirtualKey('A'), 24u);
    EXPECT_EQ(fr->keycodeOfVirtualKey('Q'), 38u);
    EXPECT_EQ(fr->keycodeOfVirtualKey('1'), 10u);
    EXPECT_EQ(fr->keycodeOfVirtualKey(0), 0u);
    EXPECT_EQ(fr->keycodeOfVirtualKey(0x1234), 0u);
    // The answers follow the active group.
    auto both = KeyboardLayout::fromNames("us,fr");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->keycodeOfVirtualKey('Q'), 24u);
    both->setState(0, 1);
    EXPECT_EQ(both->keycodeOfVirtualKey('Q'), 38u);
    both->setState(0, 0);
    EXPECT_EQ(both->keycodeOfVirtualKey('Q'), 24u);
}

TEST(KeyboardLayoutTests, DeadKeysComposeAndOtherwiseTypeTheirSpacingForm) {
    auto fr = KeyboardLayout::fromNames("fr");
    ASSERT_NE(fr, nullptr);
    const KeyStroke dead = fr->press(34);
    fr->release(34);
    EXPECT_EQ(dead.deadText, "^");
    EXPECT_EQ(dead.text, "");
    EXPECT_EQ(fr->press(26).text, "\u00EA");
    fr->release(26);
    // The composition is over: the next e is plain.
    EXPECT_EQ(fr->press(26).text, "e");
    fr->release(26);
    EXPECT_EQ(spacingCharacterOfDeadKey(0xFE51), U'\u00B4');
    EXPECT_EQ(spacingCharacterOfDeadKey('a'), 0u);
}

// The compose table is read at the first press, not with the layout: a compose file written after the layout was made
// is the one its first keys compose by.
TEST(KeyboardLayoutTests, TheComposeTableIsReadAtTheFirstPress) {
    TestSupport::ScratchFolder folder;
    const std::filesystem::path file = folder.path() / "Compose";
    TestSupport::ScopedEnvironment environment;
    environment.set("XCOMPOSEFILE", file.string());
    auto us = KeyboardLayout::fromNames("us");
    ASSERT_NE(us, nullptr);
    std::ofstream(file) << "<q> <w> : \"\u00DF\"\n";
    EXPECT_EQ(us->press(24).text, "") << "q begins the file's sequence";
    us->release(24);
    EXPECT_EQ(us->press(25).text, "\u00DF");
    us->release(25);
    EXPECT_EQ(us->press(24).text, "");
}

} // namespace
} // namespace OV::Platform
