// Hostile sheets: random bytes, mutations of a sheet with every form, unterminated comments and strings, megabyte
// lines, NUL bytes and imports that loop. Every parse ends and answers true (the recovery carries it to the end of
// the input), reading nothing outside the text; run under AddressSanitizer and UBSan to see the latter.

#include "OV/TestSupport/StyleSheetTestSupport.h"

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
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
    // Each distinct text is read once; the reads nest no deeper than the number of texts.
    EXPECT_EQ(parser.imports().size(), 4u);
    EXPECT_FALSE(parser.rules().empty());
    EXPECT_FALSE(collected.messages().empty());
}

} // namespace
} // namespace OV::QWL
