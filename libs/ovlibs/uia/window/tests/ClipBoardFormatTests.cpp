/*
 * Checks the bytes that the text, file list and internal token formats write, and how their
 * decoders treat blocks that are short, cut off or oddly laid out. The helpers build expected
 * blocks byte by byte, so a mistake shared by encode and decode cannot hide in a round trip. Most
 * decode tests start from a value that is already filled, which shows whether decoding replaces it
 * or leaves it alone. The last tests send the same formats through the headless clipboard, which
 * is emptied before and after each of them.
 */
#include "OV/UIA/ClipBoardFormat.h"
#include "platform/window/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace OV::UIA {
namespace {

// Little-endian UTF-16 bytes of an ASCII text, without terminator.
ClipBoardBlock wideBytes(const std::string& ascii) {
    // The high byte is always 0, which is right for ASCII only: "ab" becomes 61 00 62 00. Callers
    // add the terminator themselves, so they can also build blocks that lack one.
    ClipBoardBlock bytes;
    for (char c : ascii) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(0);
    }
    return bytes;
}

// Sets only the name offset and the wide flag and leaves the other header bytes zero. Both are
// written lowest byte first whatever the host's byte order: an offset of 20 becomes 14 00 00 00.
ClipBoardBlock fileListHeader(uint32_t firstNameOffset, uint32_t wide) {
    ClipBoardBlock block(FileListHeader::kSize, 0);
    for (int i = 0; i < 4; ++i) {
        block[FileListHeader::kFirstNameOffset + i] = uint8_t(firstNameOffset >> (8 * i));
        block[FileListHeader::kWideOffset + i] = uint8_t(wide >> (8 * i));
    }
    return block;
}

// The left side is taken by value and extended, so chained sums leave their operands unchanged.
ClipBoardBlock operator+(ClipBoardBlock a, const ClipBoardBlock& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ClipBoardFormatHandleTest, StandardNamesTakeStandardIdsOthersAreRegisteredOnce) {
    EXPECT_EQ(textFormatHandle().id(), kUnicodeTextFormatId);
    EXPECT_EQ(fileListFormatHandle().id(), kFileListFormatId);
    EXPECT_EQ(clipBoardFormatName(13), "orvanta.unicodetext");
    EXPECT_EQ(clipBoardFormatName(15), "orvanta.filelist");

    // Asking twice for one name gives the same id, and another name gets its own.
    const ClipBoardFormatHandle first("test.clipboard.same");
    const ClipBoardFormatHandle second("test.clipboard.same");
    const ClipBoardFormatHandle other("test.clipboard.other");
    EXPECT_GE(first.id(), kFirstRegisteredFormatId);
    EXPECT_EQ(first.id(), second.id());
    EXPECT_NE(first.id(), other.id());
    EXPECT_EQ(clipBoardFormatName(other.id()), "test.clipboard.other");
    // An id without a known name gives an empty string and no failure, both above and below the
    // known range.
    EXPECT_EQ(clipBoardFormatName(0xFFFF), "");
    EXPECT_EQ(clipBoardFormatName(1), "");
}

TEST(ClipBoardFormatHandleTest, InternalNameIsARandomUuidOfThisProcess) {
    const auto& handle = internalFormatHandle();
    // The pattern fixes the version digit to 4 and the variant digit to 8, 9, a or b, as a random
    // UUID has them. regex_match must cover the whole name, so nothing may follow the last group.
    EXPECT_TRUE(std::regex_match(
        handle.name(), std::regex("orvanta\\.[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << handle.name();
    EXPECT_GE(handle.id(), kFirstRegisteredFormatId);
    EXPECT_EQ(clipBoardFormatName(handle.id()), handle.name());
    // A newly made format uses the same handle, so copies made within one process recognise each
    // other by id.
    EXPECT_EQ(InternalClipBoardFormat().handle().id(), handle.id());
}

struct TextEncodeCase {
    const char* name;
    std::string text;
    // The whole block including the two zero bytes of the terminator.
    ClipBoardBlock expected;
};

class TextEncodeTest : public testing::TestWithParam<TextEncodeCase> {};

TEST_P(TextEncodeTest, EncodesUnitsWithATerminatorAndDecodesBack) {
    TextClipBoardFormat format;
    format.setText(GetParam().text);
    EXPECT_EQ(format.byteSize(), GetParam().expected.size());
    // The block starts with foreign bytes to show that encode replaces the content and does not
    // append to it.
    ClipBoardBlock block{9, 9, 9};
    ASSERT_TRUE(format.encode(block));
    EXPECT_EQ(block, GetParam().expected);

    TextClipBoardFormat decoded;
    decoded.setText("old");
    ASSERT_TRUE(decoded.decode(block));
    EXPECT_EQ(decoded.text(), GetParam().text);
}

// For U+1F600, subtracting 0x10000 leaves 0xF600. Its upper ten bits, 0x3D, give the unit D83D and
// its lower ten, 0x200, give DE00, stored as 3D D8 00 DE.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextEncodeTest,
    testing::Values(TextEncodeCase{"Empty", "", {0, 0}}, TextEncodeCase{"Ascii", "ab", {'a', 0, 'b', 0, 0, 0}},
                    // U+00E9 and U+20AC, one unit each
                    TextEncodeCase{"NonAscii", "\xC3\xA9\xE2\x82\xAC", {0xE9, 0x00, 0xAC, 0x20, 0, 0}},
                    // U+1F600, a surrogate pair
                    TextEncodeCase{"Surrogates", "\xF0\x9F\x98\x80", {0x3D, 0xD8, 0x00, 0xDE, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextDecodeCase {
    const char* name;
    ClipBoardBlock block;
    std::string expected;
};

class TextDecodeTest : public testing::TestWithParam<TextDecodeCase> {};

// Text decoding succeeds for each of these blocks, even an empty one, and the old text is always
// replaced.
TEST_P(TextDecodeTest, ReadsUnitsUpToTheFirstNulInsideTheBlock) {
    TextClipBoardFormat format;
    format.setText("old");
    EXPECT_TRUE(format.decode(GetParam().block));
    EXPECT_EQ(format.text(), GetParam().expected);
}

// In OddTrailingByte five bytes hold two whole units, and the single byte left over is dropped. In
// StopsAtNul the "b" behind the terminator is ignored.
INSTANTIATE_TEST_SUITE_P(
    Blocks, TextDecodeTest,
    testing::Values(TextDecodeCase{"EmptyBlock", {}, ""}, TextDecodeCase{"NoNul", wideBytes("abc"), "abc"},
                    TextDecodeCase{"OddTrailingByte", wideBytes("ab") + ClipBoardBlock{'c'}, "ab"},
                    TextDecodeCase{"StopsAtNul", wideBytes("a") + ClipBoardBlock{0, 0} + wideBytes("b"), "a"},
                    TextDecodeCase{"LeadingNul", ClipBoardBlock{0, 0} + wideBytes("b"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileListClipBoardFormatTest, TwoPathsMakeTheDropListLayout) {
    FileListClipBoardFormat format;
    format.paths = {u"a", u"bc"};
    ClipBoardBlock block;
    ASSERT_TRUE(format.encode(block));
    // The size adds up as 20 header bytes, 2 for "a", 2 for its terminator, 4 for "bc" and 4 for
    // its terminator plus the one that ends the list, 32 in all.
    const ClipBoardBlock expected =
        fileListHeader(20, 1) + wideBytes("a") + ClipBoardBlock{0, 0} + wideBytes("bc") + ClipBoardBlock{0, 0, 0, 0};
    EXPECT_EQ(block.size(), 32u);
    EXPECT_EQ(block, expected);

    FileListClipBoardFormat decoded;
    decoded.paths = {u"stale"};
    ASSERT_TRUE(decoded.decode(block));
    EXPECT_EQ(decoded.paths, format.paths);
}

TEST(FileListClipBoardFormatTest, RoundTripsNonAsciiAndEmptyLists) {
    // The empty list must also survive, so encoding no paths still yields a block that decodes
    // successfully.
    for (const std::vector<std::u16string>& paths :
         {std::vector<std::u16string>{}, std::vector<std::u16string>{u"/tmp/caf\u00e9 \U0001F600.txt", u"/x"}}) {
        FileListClipBoardFormat format;
        format.paths = paths;
        ClipBoardBlock block;
        ASSERT_TRUE(format.encode(block));
        FileListClipBoardFormat decoded;
        ASSERT_TRUE(decoded.decode(block));
        EXPECT_EQ(decoded.paths, paths);
    }
}

struct FileListDecodeCase {
    const char* name;
    ClipBoardBlock block;
    bool result;
    // When result is false this is the value from before the call, since a refused block must not
    // change the paths.
    std::vector<std::u16string> expected;
};

class FileListDecodeTest : public testing::TestWithParam<FileListDecodeCase> {};

TEST_P(FileListDecodeTest, StaysInsideTheReceivedBytes) {
    FileListClipBoardFormat format;
    format.paths = {u"stale"};
    EXPECT_EQ(format.decode(GetParam().block), GetParam().result);
    EXPECT_EQ(format.paths, GetParam().expected);
}

// One wide terminator: the first ends a name, and a second directly after it ends the list.
const ClipBoardBlock kNul16{0, 0};

// Only a block shorter than the header is refused; bad offsets give an empty list. LaterOffset
// starts at 24 and so skips the four bytes of "xy". A name counts only with its full terminator:
// "bc" is dropped in UnterminatedName, and OddCutName holds just half a terminator. With the wide
// flag 0, names are UTF-8 with one-byte terminators, so C3 A9 becomes U+00E9.
INSTANTIATE_TEST_SUITE_P(
    Blocks, FileListDecodeTest,
    testing::Values(
        FileListDecodeCase{"ShortHeader", ClipBoardBlock(19, 0), false, {u"stale"}},
        FileListDecodeCase{"HeaderOnly", fileListHeader(20, 1), true, {}},
        FileListDecodeCase{"OffsetPastBlock", fileListHeader(0xFFFFFFF0u, 1) + wideBytes("a") + kNul16, true, {}},
        FileListDecodeCase{"OffsetInsideHeader", fileListHeader(4, 1), true, {}},
        FileListDecodeCase{
            "LaterOffset", fileListHeader(24, 1) + wideBytes("xy") + wideBytes("a") + kNul16 + kNul16, true, {u"a"}},
        FileListDecodeCase{"NoFinalNul",
                           fileListHeader(20, 1) + wideBytes("a") + kNul16 + wideBytes("b") + kNul16,
                           true,
                           {u"a", u"b"}},
        FileListDecodeCase{
            "UnterminatedName", fileListHeader(20, 1) + wideBytes("a") + kNul16 + wideBytes("bc"), true, {u"a"}},
        FileListDecodeCase{"OddCutName", fileListHeader(20, 1) + wideBytes("a") + ClipBoardBlock{0}, true, {}},
        FileListDecodeCase{"NarrowUtf8Names",
                           fileListHeader(20, 0) + ClipBoardBlock{'a', 0, 0xC3, 0xA9, 0, 0},
                           true,
                           {u"a", u"\u00e9"}},
        FileListDecodeCase{"NarrowUnterminated", fileListHeader(20, 0) + ClipBoardBlock{'a', 0, 'b'}, true, {u"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InternalClipBoardFormatTest, CarriesOnlyTheTokenAndRefusesShortBlocks) {
    InternalClipBoardFormat format;
    // Each byte differs, A0 to AF, so a swapped or shifted byte would show.
    for (uint8_t i = 0; i < 16; ++i)
        format.token[i] = uint8_t(0xA0 + i);
    ClipBoardBlock block;
    ASSERT_TRUE(format.encode(block));
    ASSERT_EQ(block.size(), 16u);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), format.token.begin()));

    InternalClipBoardFormat decoded;
    // Three extra bytes make 19; decoding takes the first 16 and ignores the rest.
    ASSERT_TRUE(decoded.decode(block + ClipBoardBlock{1, 2, 3}));
    EXPECT_EQ(decoded.token, format.token);

    // With 15 bytes the block is one short, and a refusal must leave the earlier token whole, not
    // partly overwritten.
    block.pop_back();
    InternalClipBoardFormat refused;
    refused.token.fill(7);
    EXPECT_FALSE(refused.decode(block));
    EXPECT_FALSE(refused.decode({}));
    OV::GP::Uuid unchanged;
    unchanged.fill(7);
    EXPECT_EQ(refused.token, unchanged);
}

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override {
        // The pointer form of the cast gives null when another window system is active, and the
        // tests are then skipped so that a real clipboard is not touched.
        m_headless = dynamic_cast<Platform::HeadlessWindowSystem*>(&Platform::windowSystem());
        if (m_headless == nullptr)
            GTEST_SKIP() << "the clipboard tests need the headless window system";
        m_headless->setClipboard({});
    }
    void TearDown() override {
        // TearDown runs even when SetUp skipped the test, so the pointer may still be null here.
        if (m_headless != nullptr)
            m_headless->setClipboard({});
    }

    Platform::HeadlessWindowSystem* m_headless = nullptr;
};

TEST_F(ClipboardTest, ValuesRoundTripUnderTheirFormatNames) {
    TextClipBoardFormat text;
    text.setText("gr\xC3\xBC\xC3\x9F dich");
    ASSERT_TRUE(copyToClipboard(text));
    // The two non-ASCII letters are U+00FC and U+00DF, one unit each, and the block ends with the
    // terminator.
    const ClipBoardBlock expected =
        wideBytes("gr") + ClipBoardBlock{0xFC, 0, 0xDF, 0} + wideBytes(" dich") + ClipBoardBlock{0, 0};
    EXPECT_EQ(m_headless->clipboardData("orvanta.unicodetext"), expected);
    TextClipBoardFormat pasted;
    ASSERT_TRUE(readClipboard(pasted));
    EXPECT_EQ(pasted.text(), text.text());

    FileListClipBoardFormat files;
    files.paths = {u"/tmp/a b", u"/tmp/\u00e9"};
    ASSERT_TRUE(copyToClipboard(files));
    FileListClipBoardFormat dropped;
    ASSERT_TRUE(readClipboard(dropped));
    EXPECT_EQ(dropped.paths, files.paths);
    // Copying replaces the whole content: the text is gone.
    EXPECT_FALSE(readClipboard(pasted));
    // A failed read keeps the text of the earlier paste.
    EXPECT_EQ(pasted.text(), text.text());
}

TEST_F(ClipboardTest, MissingOrUndecodableBlocksLeaveTheValueUnchanged) {
    FileListClipBoardFormat files;
    files.paths = {u"/kept"};
    EXPECT_FALSE(readClipboard(files));
    // Seven bytes cannot hold the 20-byte header, so the format is present but its block is
    // refused. The read before this one failed because the clipboard was empty.
    m_headless->setClipboard({{"orvanta.filelist", ClipBoardBlock(7, 0xFF)}});
    EXPECT_FALSE(readClipboard(files));
    EXPECT_EQ(files.paths, std::vector<std::u16string>{u"/kept"});

    InternalClipBoardFormat internal;
    internal.token.fill(1);
    m_headless->setClipboard({{internalFormatHandle().name(), ClipBoardBlock(15, 0xEE)}});
    EXPECT_FALSE(readClipboard(internal));
    EXPECT_EQ(internal.token[0], 1);
}

} // namespace
} // namespace OV::UIA
