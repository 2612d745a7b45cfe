/*
 * Checks the clipboard converters both ways: UTF-8 text against 16-bit text blocks, path lists
 * against file list blocks, and path lists against URI lists. Each test first looks at what the
 * encoder writes, then runs a table of inputs through the decoder, printing the case name on
 * failure. The hand-built inputs cover bytes from other programs, which a round trip through our
 * own encoder would not produce.
 */
#include "platform/window/ClipboardTargets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Platform {
namespace {

// Builds a header with no names after it: the offset of the first name in bytes 0 to 3, low byte
// first, and the wide flag at byte 16. Only the low byte of wide is kept, so pass 0 or 1.
std::vector<uint8_t> header(uint32_t firstName, uint32_t wide) {
    std::vector<uint8_t> block(20, 0);
    block[0] = uint8_t(firstName);
    block[1] = uint8_t(firstName >> 8);
    block[2] = uint8_t(firstName >> 16);
    block[3] = uint8_t(firstName >> 24);
    block[16] = uint8_t(wide);
    return block;
}

TEST(ClipboardTargetsTests, TextBlocksAndUtf8ConvertBothWays) {
    // Holds characters of one to four UTF-8 bytes; the last needs a surrogate pair. The literal is
    // split because a hex escape would take the following "e" as another digit.
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x9C\x93 \xF0\x9F\x8E\xB9";
    const std::vector<uint8_t> block = textBlockFromUtf8(text);
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block[block.size() - 1], 0);
    EXPECT_EQ(block[block.size() - 2], 0);
    EXPECT_EQ(utf8FromTextBlock(block), text);
    EXPECT_EQ(textBlockFromUtf8(""), (std::vector<uint8_t>{0, 0}));

    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        std::string text;
    };
    // Units are low byte first. Three bytes hold one whole unit, so the odd "b" is dropped.
    const std::vector<Case> cases{
        {"no NUL unit", {'a', 0, 'b', 0}, "ab"},
        {"odd last byte", {'a', 0, 'b'}, "a"},
        {"text after the NUL", {'a', 0, 0, 0, 'b', 0}, "a"},
        {"unpaired high surrogate",
         {0x00, 0xD8, 'a', 0},
         "\xEF\xBF\xBD"
         "a"},
        {"lone low surrogate", {0x00, 0xDC}, "\xEF\xBF\xBD"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8FromTextBlock(c.block), c.text) << c.name;
    }
    // Invalid UTF-8 from another program becomes replacement characters, never raw bytes.
    EXPECT_EQ(utf8FromTextBlock(textBlockFromUtf8("a\xFF\xC3")), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    // These three bytes would spell the surrogate D800, which UTF-8 forbids, so each byte is
    // replaced by itself.
    EXPECT_EQ(utf8FromTextBlock(textBlockFromUtf8("\xED\xA0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ClipboardTargetsTests, FileListBlocksStayInsideTheirBytes) {
    const std::vector<std::string> paths{"/a", "/data/Gr\xC3\xBC\xC3\x9F"
                                               "e.ncm"};
    const std::vector<uint8_t> block = fileListBlockFromPaths(paths);
    EXPECT_EQ(block[0], 20);
    EXPECT_EQ(block[16], 1);
    EXPECT_EQ(pathsFromFileListBlock(block), paths);
    // 20 header bytes, then 2 + 3 units for the names with their NULs and 1 for the list end: 20 +
    // 6 * 2 = 32.
    EXPECT_EQ(fileListBlockFromPaths({"a", "bc"}).size(), 32u);

    std::vector<uint8_t> narrow = header(20, 0);
    // The length is given because the text holds NULs, at which a plain literal would stop.
    for (const char c : std::string("/x\0/y\0\0", 7)) {
        narrow.push_back(uint8_t(c));
    }
    std::vector<uint8_t> unterminated = header(20, 1);
    unterminated.insert(unterminated.end(), {'/', 0, 'a', 0});
    std::vector<uint8_t> oddTail = fileListBlockFromPaths({"/a"});
    oddTail.pop_back();

    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        // No value means the block is no file list at all; an empty list means it has a header but
        // no usable name.
        std::optional<std::vector<std::string>> paths;
    };
    const std::vector<Case> cases{
        {"shorter than the header", std::vector<uint8_t>(19, 0), std::nullopt},
        {"first name past the block", header(0xFFFFFFF0, 1), std::vector<std::string>{}},
        {"first name inside the header", header(4, 1), std::vector<std::string>{}},
        {"8-bit names", narrow, std::vector<std::string>{"/x", "/y"}},
        {"a name running past the block", unterminated, std::vector<std::string>{}},
        {"the list end missing", oddTail, std::vector<std::string>{"/a"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathsFromFileListBlock(c.block), c.paths) << c.name;
    }
}

TEST(ClipboardTargetsTests, UriListsCarryOnlyFilePaths) {
    // The relative path is left out, and a literal percent sign becomes %25 so that decoding gives
    // it back.
    EXPECT_EQ(uriListFromPaths({"/tmp/a b", "relative", "/x/%\xC3\xBC"}),
              "file:///tmp/a%20b\r\nfile:///x/%25%C3%BC\r\n");
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> paths;
    };
    // A bad line costs only itself: /ok survives the three broken escapes before it.
    const std::vector<Case> cases{
        {"round trip", uriListFromPaths({"/tmp/a b", "/x/\xC3\xBC"}), {"/tmp/a b", "/x/\xC3\xBC"}},
        {"bare newlines and comments", "# copied\nfile:///a\n\nfile:///b", {"/a", "/b"}},
        {"localhost and the short form", "file://localhost/a\r\nfile:/b\r\n", {"/a", "/b"}},
        {"other schemes and hosts", "http://h/a\r\nfile://elsewhere/b\r\nsmb://c\r\n", {}},
        {"bad escapes", "file:///a%2\r\nfile:///b%zz\r\nfile:///c%\r\nfile:///ok\r\n", {"/ok"}},
        {"an escaped NUL", "file:///a%00b\r\n", {}},
        {"no path", "file://\r\nfile:\r\nfile:x\r\n", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathsFromUriList(c.list), c.paths) << c.name;
    }
}

} // namespace
} // namespace OV::Platform
