/*
 * Checks conversion between UTF-8 and code pages in both directions, including zeros, invalid
 * bytes and characters the target page lacks.
 */
#include "OV/GP/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace OV::GP;
using namespace std::string_literals;

TEST(CodePageTests, Windows1252ToUtf8) {
    EXPECT_EQ(toUtf8FromCodePage("Gain", kCodePageWindows1252), "Gain");
    EXPECT_EQ(toUtf8FromCodePage("\x80 \xE9t\xE9", kCodePageWindows1252), "\u20AC \u00E9t\u00E9");
    // 0x81 has no character in Windows-1252 and comes through as the control code U+0081.
    EXPECT_EQ(toUtf8FromCodePage("\x93q\x94\x81", kCodePageWindows1252), "\u201Cq\u201D\u0081");
    EXPECT_EQ(toUtf8FromCodePage("ab\0cd"s, kCodePageWindows1252), "ab") << "stops at the first zero";
}

TEST(CodePageTests, AnsiIsUtf8WithInvalidSequencesSkipped) {
    EXPECT_EQ(toUtf8FromCodePage("dB \u00B0", kCodePageAnsi), "dB \u00B0");
    // The literal is split because "\xFFb" would read b as a further hex digit. The final 0xC3
    // starts a sequence that never continues.
    EXPECT_EQ(toUtf8FromCodePage("a\xFF"
                                 "b\xC3",
                                 kCodePageAnsi),
              "ab");
    EXPECT_EQ(toUtf8FromCodePage("x\0y"s, kCodePageAnsi), "x");
}

TEST(CodePageTests, Utf8ToWindows1252) {
    EXPECT_EQ(fromUtf8ToCodePage("Caf\u00E9 \u20AC\u2122", kCodePageWindows1252), "Caf\xE9 \x80\x99");
    // U+1F3B9 takes two UTF-16 units but must still give one '?'.
    EXPECT_EQ(fromUtf8ToCodePage("\u4E2D\U0001F3B9!", kCodePageWindows1252), "?"
                                                                             "?!")
        << "one '?' per character";
    EXPECT_EQ(fromUtf8ToCodePage("a\xFFz", kCodePageWindows1252), "az");
}

} // namespace
