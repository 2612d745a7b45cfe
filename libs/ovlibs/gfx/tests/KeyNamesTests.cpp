#include "OV/UIA/KeyNames.h"

#include "OV/GP/Init.h"
#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace OV::UIA {
namespace {

TEST(KeyNamesTests, ShortcutTextsInEnglish) {
    struct Case {
        uint32_t keyCode;
        const char* text;
    };
    const Case cases[] = {
        {0x2000004C, "Ctrl+L"},
        {0x00010001, "F1"},
        {0x0001000C, "F12"},
        {0x30000053, "Ctrl+Shift+S"}, // Ctrl before Shift whatever the bit order
        {0x71000020, "Ctrl+Alt+Shift+Win+Space"},
        {0x20800031, "Ctrl+Num 1"},
        {0x00000009, "Del"},
        {0x00000030, "0"},
        {0x20000000, ""}, // no key part: no shortcut
        {0x00000000, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortcutText(c.keyCode), c.text) << std::hex << c.keyCode;
    }
}

TEST(KeyNamesTests, NoteNamesFromTheFixedList) {
    EXPECT_EQ(noteName(0), "C-2");
    EXPECT_EQ(noteName(1), "C#-2");
    EXPECT_EQ(noteName(13), "C#-1");
    EXPECT_EQ(noteName(60), "C3");
    EXPECT_EQ(noteName(127), "G8");
    EXPECT_EQ(noteName(128), "");
    for (uint32_t n = 0; n < 128; ++n) {
        EXPECT_EQ(parseNoteName(noteName(n).c_str()), n) << noteName(n);
    }
}

TEST(KeyNamesTests, ParseNoteName) {
    struct Case {
        const char* text;
        uint32_t note;
    };
    const Case cases[] = {
        {"C-2", 0},      {"C#-1", 13},   {"c3", 60},      {"G8", 127},     {"  c # - 1", 13}, {"b 0", 35},
        {"a-2", 9},      {"A8", 0xFFFF}, {"E#3", 0xFFFF}, {"B#3", 0xFFFF}, {"H3", 0xFFFF},    {"C9", 0xFFFF},
        {"C-3", 0xFFFF}, {"", 0xFFFF},   {"C", 0xFFFF},   {"C#", 0xFFFF},  {"3C", 0xFFFF},    {"C--1", 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNoteName(c.text), c.note) << '"' << c.text << '"';
    }
    EXPECT_EQ(parseNoteName(nullptr), 0xFFFFu);
}

// Compiles a catalogue with msgfmt; empty when that fails.
std::vector<uint8_t> compileCatalogue(const std::string& po) {
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/ovuia-keys-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        return {};
    }
    const std::filesystem::path dir(folder);
    std::ofstream(dir / "in.po", std::ios::binary) << po;
    const std::string command =
        "msgfmt -o '" + (dir / "out.mo").string() + "' '" + (dir / "in.po").string() + "' 2>/dev/null";
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir / "out.mo", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove_all(dir);
    return bytes;
}

TEST(KeyNamesTests, NamesComeTranslatedFromTheKeysAndLibCatalogues) {
    static const std::vector<uint8_t> keys =
        compileCatalogue("msgid \"Ctrl+\"\nmsgstr \"Strg+\"\n\nmsgid \"Shift+\"\nmsgstr \"Umschalt+\"\n\n"
                         "msgid \"Del\"\nmsgstr \"Entf\"\n\nmsgid \"Num \"\nmsgstr \"Ziff \"\n");
    static const std::vector<uint8_t> lib = compileCatalogue("msgid \"C3\"\nmsgstr \"Do3\"\n");
    if (keys.empty() || lib.empty()) {
        GTEST_SKIP() << "msgfmt (gettext) is not installed";
    }
    // The tables are filled once per process with the locale in force then: a fresh process of this test does it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            using GP::InternedString;
            GP::ResourceRegistry::add(InternedString::fromString("LOCA"), InternedString::fromString("keys_DEU"), 9101,
                                      GP::ByteRange{keys.data(), keys.size()});
            GP::ResourceRegistry::add(InternedString::fromString("LOCA"), InternedString::fromString("lib_DEU"), 9102,
                                      GP::ByteRange{lib.data(), lib.size()});
            GP::setGPLocale("DEU");
            const bool ok = shortcutText(0x30800009) == "Strg+Umschalt+Ziff Entf" &&
                            shortcutText(0x40000041) == "Alt+A" && noteName(60) == "Do3" && noteName(61) == "C#3" &&
                            parseNoteName("C3") == 60;
            std::fprintf(stderr, "%s|%s\n", shortcutText(0x30800009).c_str(), noteName(60).c_str());
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Strg\\+Umschalt\\+Ziff Entf\\|Do3");
}

} // namespace
} // namespace OV::UIA
