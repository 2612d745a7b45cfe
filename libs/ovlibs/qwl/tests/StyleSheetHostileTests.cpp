// Hostile sheets: random bytes, mutations of a sheet with every form, unterminated comments and strings, megabyte
// lines, NUL bytes and imports that loop. Every parse ends and answers true (the recovery carries it to the end of
// the input), reading nothing outside the text; run under AddressSanitizer and UBSan to see the latter.

#include "OV/TestSupport/StyleSheetTestSupport.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::CollectedMessages;

std::string readSample() {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/style/every-form.css", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parses the bytes as a plain buffer (NUL bytes included) and from a heap copy of exactly their size, so that a
// read past the end shows under AddressSanitizer.
bool parsesToTheEnd(const std::string& bytes) {
    const auto copy = std::make_unique<char[]>(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    StyleParser2 parser;
    return parser.parseBuffer(std::string_view(copy.get(), bytes.size()), "hostile");
}

TEST(StyleSheetHostile, SampleWithEveryFormParsesCleanly) {
    CollectedMessages collected;
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString(readSample()));
    EXPECT_TRUE(collected.messages().empty()) << collected.messages().front();
    EXPECT_EQ(parser.rules().size(), 4u);
}

TEST(StyleSheetHostile, RandomAndMutatedSheetsEnd) {
    const std::string sample = readSample();
    const std::string alphabet = "{}[]():;,.#*<>!=^$@/\"'\\\n\r\t -_%+0123456789aeifnprtuxzAERGB";
    std::mt19937 random(59);
    CollectedMessages quiet;
    for (int round = 0; round < 400; ++round) {
        std::string sheet;
        const std::size_t length = random() % 600;
        for (std::size_t i = 0; i < length; ++i)
            sheet += random() % 16 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        ASSERT_TRUE(parsesToTheEnd(sheet)) << sheet;
    }
    for (int round = 0; round < 400; ++round) {
        std::string sheet = sample;
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % sheet.size();
            switch (random() % 3) {
            case 0:
                sheet.erase(at, 1 + random() % 8);
                break;
            case 1:
                sheet.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            default:
                sheet[at] = static_cast<char>(random() % 256);
                break;
            }
            if (sheet.empty())
                sheet = "}";
        }
        ASSERT_TRUE(parsesToTheEnd(sheet)) << sheet;
        // Every cut of the sheet ends too, also at each expectation point.
        if (round < 4) {
            for (std::size_t cut = 0; cut <= sheet.size(); ++cut)
                ASSERT_TRUE(parsesToTheEnd(sheet.substr(0, cut))) << cut;
        }
    }
}

TEST(StyleSheetHostile, UnterminatedCommentsStringsAndBigLines) {
    const std::string megabyte(1 << 20, 'a');
    const std::string digits(1 << 20, '7');
    const std::vector<std::string> sheets = {
        "A { p: 1; } /* no end",
        "A { p: 1; /* no end }",
        "A /* no end",
        "A { p: url('no end",
        "A { p: url(\"no end\n}",
        "@import url('no end",
        "A { p: " + megabyte + "; }",
        "A { p: 1; } // " + megabyte,
        "/*" + megabyte,
        megabyte + " { p: 1; }",
        "A { p: " + digits + "; q: 0." + digits + "; r: " + digits + "e5; s: " + digits + "px; }",
        "A { p: rgb(" + std::string(1 << 19, '1') + ",1,1); }",
        "A { p: #" + std::string(1 << 20, '0') + "1; }",
        "A " + std::string(1 << 20, ' ') + "}",
        std::string(1 << 20, '\n') + "}",
        std::string(1 << 20, '}'),
        std::string(1 << 19, '['),
        "A {" + std::string(1 << 20, ';') + "}",
        std::string("A { p: 1\0; }\0\0", 15),
        std::string("\0", 1),
        "A { p: rgb(1,\n" + std::string(100000, ',') + ")}",
    };
    CollectedMessages quiet;
    for (const std::string& sheet : sheets) {
        SCOPED_TRACE(sheet.substr(0, 40));
        EXPECT_TRUE(parsesToTheEnd(sheet));
        StyleParser2 parser;
        EXPECT_TRUE(parser.processString(sheet));
    }
}

TEST(StyleSheetHostile, ImportsOfMissingFilesFoldersAndThemselvesEnd) {
    TestSupport::ScratchFolder folder;
    std::filesystem::create_directories(folder / "dir");
    std::ofstream(folder / "self.css") << "@import url('self.css');\n@import url('./self.css');\n"
                                          "@import url('.//self.css');\n@import url('dir/../self.css');\n"
                                          "@import url('missing.css');\n@import url('dir');\n@import url('');\n"
                                          "@import url('/');\nA { p: 1; }\n";
    CollectedMessages collected;
    StyleParser2 parser;
    EXPECT_TRUE(parser.parseFile((folder / "self.css").string()));
    // The four spellings name one sheet: it is read once through its imports.
    EXPECT_EQ(parser.imports(), std::set<std::string>{"self.css"});
    EXPECT_FALSE(parser.rules().empty());
    EXPECT_FALSE(collected.messages().empty());
}

// A sheet of about 200 KB that names itself in 4000 spellings, a sheet that imports itself through 20,000 symbolic
// links, and a chain of 7000 sheets each importing the next. Each sheet is read at most once through imports and
// the imports nest at most kMaxImportDepth deep, so each parse ends within seconds with a message per refused
// import, where the spellings took minutes and gigabytes of messages, the links and the chain overflowed the stack.
class StyleSheetHostileImports : public ::testing::Test {
protected:
    static constexpr auto kDeadline = std::chrono::seconds(20);
    static constexpr const char* kRule = "A { p: 1; }\n";

    // Parses the file, checking that the parse ends before the deadline.
    void parse(const std::filesystem::path& file) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(m_parser.parseFile(file.string()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline);
    }
    size_t messagesContaining(const std::string& text) const {
        size_t count = 0;
        for (const std::string& message : m_messages.messages())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    TestSupport::ScratchFolder m_folder;
    CollectedMessages m_messages;
    StyleParser2 m_parser;
};

TEST_F(StyleSheetHostileImports, ASheetNamingItselfInThousandsOfSpellingsIsReadTwice) {
    std::string sheet = kRule;
    // Twelve elements "./" or ".//", chosen by the bits of i, in front of the name: 4000 different spellings.
    for (int i = 0; i < 4000; ++i) {
        std::string spelling;
        for (int bit = 0; bit < 12; ++bit)
            spelling += (i >> bit & 1) != 0 ? ".//" : "./";
        sheet += "@import url('" + spelling + "Y.txt');\n";
    }
    ASSERT_GT(sheet.size(), 200000u);
    std::ofstream(m_folder / "Y.txt") << sheet;
    parse(m_folder / "Y.txt");
    // Once as the file given, once through its first import; every other import is refused once per reading.
    EXPECT_EQ(m_parser.rules().size(), 2u);
    EXPECT_EQ(m_parser.imports().size(), 1u);
    EXPECT_EQ(messagesContaining("recursive import of stylesheet"), 2u * 4000u - 1u);
    EXPECT_EQ(m_messages.messages().size(), 2u * 4000u - 1u);
}

TEST_F(StyleSheetHostileImports, LinksToOneSheetAreThatSheet) {
    constexpr int kLinks = 20000;
    std::string sheet = kRule;
    for (int i = 0; i < kLinks; ++i) {
        const std::string name = "L" + std::to_string(i) + ".css";
        std::filesystem::create_symlink("Y.css", m_folder / name);
        sheet += "@import url('" + name + "');\n";
    }
    std::ofstream(m_folder / "Y.css") << sheet;
    parse(m_folder / "Y.css");
    EXPECT_EQ(m_parser.rules().size(), 2u);
    EXPECT_EQ(m_messages.messages().size(), 2u * kLinks - 1u);
    EXPECT_EQ(messagesContaining("recursive import of stylesheet"), 2u * kLinks - 1u);
}

TEST_F(StyleSheetHostileImports, AChainOfImportsEndsAtTheDepthLimit) {
    constexpr int kSheets = 7000;
    for (int i = 0; i < kSheets; ++i)
        std::ofstream(m_folder / ("s" + std::to_string(i) + ".css"))
            << kRule << "@import url('s" << (i + 1) % kSheets << ".css');\n";
    parse(m_folder / "s0.css");
    // The first sheet and kMaxImportDepth imported ones; the next import is refused with its own message, at the
    // line of the import in the last sheet read.
    EXPECT_EQ(m_parser.rules().size(), size_t(StyleParser2::kMaxImportDepth) + 1);
    const std::string last = (m_folder / ("s" + std::to_string(StyleParser2::kMaxImportDepth) + ".css")).string();
    EXPECT_EQ(m_messages.messages(), std::vector<std::string>{"Stylesheet error: " + last +
                                                              ":2 - PARSER ERROR at line 2: import of "
                                                              "stylesheet s33.css nested deeper than 32 levels"});
}

} // namespace
} // namespace OV::QWL
