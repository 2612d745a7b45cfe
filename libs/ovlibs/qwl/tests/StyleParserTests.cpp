// The style parser's front end: byte-order marks, strings up to NUL, constants, imports from files, single
// selectors, widget selection, palette keys and the printed form of declarations.

#include "OV/TestSupport/StyleSheetTestSupport.h"

#include "OV/GP/MemoryStream.h"
#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::CollectedMessages;
using Testing::expecting;
using Testing::NamedWidget;
using Testing::rulesText;
using Testing::stringSheetError;

// Feeds style sheets to the parser as streams, strings and files, and compares the resulting
// rules, printed as text, and the reported messages with what is expected. The message collector
// is set up before the parser runs, so that it catches what the parser reports. Many faulty sheets
// still parse successfully: the fault shows in the messages and in the rules that remain, so the
// tests check these next to the return value. The tests on files write their sheets into a scratch
// folder first, because imports are resolved against real paths.
void writeFile(const std::filesystem::path& path, const std::string& content) {
    // Lets a test write "sub/a.css" without making the folder first.
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps byte-order marks and NUL bytes as they are. The unnamed stream closes at
    // the end of this statement, so the file is complete before a parser opens it.
    std::ofstream(path, std::ios::binary) << content;
}

// The message of a parser error reported under a file.
std::string fileError(const std::string& file, int line, const std::string& text) {
    // The line number appears twice in a message, once behind the file name and once in the
    // parser's own text, and both must agree.
    return "Stylesheet error: " + file + ":" + std::to_string(line) + " - PARSER ERROR at line " +
           std::to_string(line) + ": " + text;
}

TEST(StyleParser, DetectsByteOrderMarks) {
    // One input and all that can be seen of its parsing. The bytes are held in a string with a
    // length, as several inputs contain NULs.
    struct EncodingCase {
        const char* name;
        std::string bytes;
        bool result;
        std::int32_t encoding;
        std::string rules;
        std::vector<std::string> messages;
    };
    const std::string sheet = "A { p: 1; }";
    // No path stands before the colon because the input is a stream, and the line is 0 because the
    // sheet is refused before any of it is parsed.
    const std::string unsupported = "Stylesheet error: :0 - Unsupported buffer encoding";
    const std::vector<EncodingCase> cases = {
        {"plain", sheet, true, StyleParser2::kPlain, "L0 A {p=1:i0}", {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" + sheet, true, StyleParser2::kUtf8, "L0 A {p=1:i0}", {}},
        {"UTF-8 mark alone is plain",
         "\xEF\xBB\xBF",
         true,
         StyleParser2::kPlain,
         "",
         {expecting(1, "statement, whitespace or eoi")}},
        {"two bytes of a UTF-16 mark are plain",
         "\xFF\xFE",
         true,
         StyleParser2::kPlain,
         "",
         {expecting(1, "statement, whitespace or eoi")}},
        {"UTF-16 little-endian",
         std::string("\xFF\xFE"
                     "A\0{\0",
                     6),
         false,
         StyleParser2::kUtf16LittleEndian,
         "",
         {unsupported}},
        {"UTF-16 big-endian",
         std::string("\xFE\xFF\0A\0{", 6),
         false,
         StyleParser2::kUtf16BigEndian,
         "",
         {unsupported}},
        {"UTF-32 little-endian",
         std::string("\xFF\xFE\0\0", 4),
         false,
         StyleParser2::kUtf32LittleEndian,
         "",
         {unsupported}},
        {"UTF-32 big-endian",
         std::string("\0\0\xFE\xFF"
                     "A",
                     5),
         false,
         StyleParser2::kUtf32BigEndian,
         "",
         {unsupported}},
    };
    for (const EncodingCase& row : cases) {
        SCOPED_TRACE(row.name);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.memoryStorage()->open(row.bytes.data(), row.bytes.size()));
        // New for each row and created ahead of the parser, so the messages compared below belong
        // to this input alone.
        CollectedMessages collected;
        StyleParser2 parser;
        EXPECT_EQ(parser.parseStream(&stream, "sheet"), row.result);
        EXPECT_EQ(parser.encoding(), row.encoding);
        EXPECT_EQ(rulesText(parser.rules()), row.rules);
        EXPECT_EQ(collected.messages(), row.messages);
        // Rows that yield no rules have no selector to look at. Where there is one, it carries the
        // name passed to parseStream.
        if (!parser.rules().empty()) {
            EXPECT_EQ(parser.rules()[0].selectors.at(0).sourceName().view(), "sheet");
        }
    }
}

TEST(StyleParser, MissingStreamOrStorageFailsSilently) {
    CollectedMessages collected;
    StyleParser2 parser;
    EXPECT_FALSE(parser.parseStream(nullptr, "sheet"));
    GP::MemoryStream released;
    // Leaves a stream object without storage behind it, which must fail as quietly as a null
    // stream does.
    released.releaseStorage();
    EXPECT_FALSE(parser.parseStream(&released, "sheet"));
    EXPECT_TRUE(collected.messages().empty());
}

TEST(StyleParser, ProcessStringStopsAtNul) {
    CollectedMessages collected;
    StyleParser2 parser;
    // 23 is the full length: 11 characters of sheet, the NUL, and 11 of garbage. Passing it gets
    // the garbage into the string, where reading past the NUL would report errors.
    EXPECT_TRUE(parser.processString(std::string("A { p: 1; }\0}}} garbage", 23)));
    EXPECT_EQ(rulesText(parser.rules()), "L0 A {p=1:i0}");
    EXPECT_TRUE(collected.messages().empty());
    // A string has no file name, so its rules carry this fixed source name.
    EXPECT_EQ(parser.rules()[0].selectors[0].sourceName().view(), "(StyleParser2::processString)");
}

TEST(StyleParser, ConstantsAreDefinedOnceAndBeforeUse) {
    CollectedMessages collected;
    StyleParser2 parser;
    EXPECT_TRUE(parser.processString("A { p: $c; }\n@define $c 5px;\n@define $d $c;\n@define $c 7;\n"
                                     "B { q: $c; r: $d; }"));
    EXPECT_EQ(rulesText(parser.rules()), "L0 A {p=0:i0} | L5 B {q=5px:i1 r=5px:i1}");
    EXPECT_EQ(collected.messages(), (std::vector<std::string>{stringSheetError(1, "use of undefined constant c"),
                                                              stringSheetError(4, "constant already defined")}));
    // Only $c and $d are held; the refused second definition adds nothing.
    ASSERT_EQ(parser.constants().size(), 2u);
    EXPECT_EQ(std::get<std::int32_t>(parser.constants().at("d").value), 5);
}

// Gives each test its own scratch folder, with sheets named relative to it. The full path is
// needed for parseFile and for the expected messages.
class StyleParserFiles : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return (m_folder / relative).string(); }
    void write(const std::string& relative, const std::string& content) const {
        writeFile(m_folder / relative, content);
    }

    TestSupport::ScratchFolder m_folder;
};

TEST_F(StyleParserFiles, ImportsRelativeToTheImportingFile) {
    // The main sheet uses $c, which is defined only in the sheet it imports. That sheet in turn
    // imports "b.css" by a name that is relative to its own folder, "sub".
    write("main.css", "@import url(\"sub/a.css\");\nB { q: $c; }\n");
    write("sub/a.css", "A { p: 1; }\n@define $c 3;\n@import url('b.css');\n");
    write("sub/b.css", "\n\nC {\n x: 1;\n y 2; }\n");
    CollectedMessages collected;
    StyleParser2 parser;
    ASSERT_TRUE(parser.parseFile(path("main.css")));
    // The imported rules stand where their import stands; messages name the file being read.
    EXPECT_EQ(rulesText(parser.rules()), "L0 A {p=1:i0} | L3 C {x=1:i0 y=0:i0} | L2 B {q=3:i0}");
    EXPECT_EQ(collected.messages(), std::vector<std::string>{fileError(path("sub/b.css"), 5, "Expecting :")});
    // A selector's location gives the bare file name and the line, unlike the messages, which give
    // the whole path.
    EXPECT_EQ(parser.rules()[0].selectors[0].location(), "a.css:0");
    EXPECT_EQ(parser.rules()[2].selectors[0].location(), "main.css:2");
    // Imports are remembered as written in the importing sheet, so the nested one is listed as
    // "b.css" without its folder.
    EXPECT_EQ(parser.imports(), (std::set<std::string>{"sub/a.css", "b.css"}));
    // A file read by parseFile stays the current path; only imports restore theirs.
    EXPECT_EQ(parser.currentPath(), path("main.css"));
}

TEST_F(StyleParserFiles, ImportsEachPathOnce) {
    write("self.css", "A { p: 1; }\n@import url(\"self.css\");\n");
    // The backslash and the slash form name the same file, so the fourth line must be refused as a
    // repeat of the third.
    write("main.css", "@import url('a.css');\n@import url('b.css');\n@import url('sub\\x.css');\n"
                      "@import url('sub/x.css');\n");
    write("a.css", "@import url('c.css');");
    write("b.css", "\n@import url('c.css');");
    write("c.css", "C { p: 1; }");
    write("sub/x.css", "X { p: 1; }");
    {
        CollectedMessages collected;
        StyleParser2 parser;
        ASSERT_TRUE(parser.parseFile(path("self.css")));
        // The sheet is read once more through its own import, whose second reading is refused.
        EXPECT_EQ(rulesText(parser.rules()), "L0 A {p=1:i0} | L0 A {p=1:i0}");
        EXPECT_EQ(collected.messages(),
                  std::vector<std::string>{fileError(path("self.css"), 2, "recursive import of stylesheet self.css")});
    }
    CollectedMessages collected;
    StyleParser2 parser;
    ASSERT_TRUE(parser.parseFile(path("main.css")));
    // Importing c.css from a.css and from b.css is no cycle, but a second import of the same path
    // is refused all the same. C and X therefore appear once each.
    EXPECT_EQ(rulesText(parser.rules()), "L0 C {p=1:i0} | L0 X {p=1:i0}");
    EXPECT_EQ(collected.messages(),
              (std::vector<std::string>{fileError(path("b.css"), 2, "recursive import of stylesheet c.css"),
                                        fileError(path("main.css"), 4, "recursive import of stylesheet sub/x.css")}));
}

TEST_F(StyleParserFiles, FailedImportsAreReportedAndTriedAgain) {
    std::filesystem::create_directories(m_folder / "folder");
    write("utf16.css", std::string("\xFF\xFE"
                                   "A\0",
                                   4));
    // Five imports: a missing file named twice, a folder, a sheet in an unsupported encoding, and
    // one that can be read, given by its full path.
    write("main.css", "@import url('missing.css');\n@import url('missing.css');\n@import url('folder');\n"
                      "@import url('utf16.css');\n@import url('" +
                          path("abs.css") + "');\nB { q: 1; }\n");
    write("abs.css", "A { p: 1; }");
    CollectedMessages collected;
    StyleParser2 parser;
    // Failed imports do not fail the sheet that names them: the remaining lines are still read and
    // rule B is kept.
    ASSERT_TRUE(parser.parseFile(path("main.css")));
    EXPECT_EQ(rulesText(parser.rules()), "L0 A {p=1:i0} | L6 B {q=1:i0}");
    const std::string main = path("main.css");
    // A failed import is not remembered, so the second try reports the same failure and not a
    // recursive import. The UTF-16 sheet brings two messages, first its own about the encoding,
    // then that of the import.
    EXPECT_EQ(collected.messages(), (std::vector<std::string>{
                                        fileError(main, 1, "Failed to import stylesheet " + path("missing.css")),
                                        fileError(main, 2, "Failed to import stylesheet " + path("missing.css")),
                                        fileError(main, 3, "Failed to import stylesheet " + path("folder")),
                                        "Stylesheet error: " + path("utf16.css") + ":0 - Unsupported buffer encoding",
                                        fileError(main, 4, "Failed to import stylesheet " + path("utf16.css")),
                                    }));
    // Only the import that succeeded is listed, which is why the failed ones could be tried again.
    EXPECT_EQ(parser.imports(), std::set<std::string>{path("abs.css")});
}

TEST_F(StyleParserFiles, FilesThatCannotBeReadFailSilently) {
    std::filesystem::create_directories(m_folder / "folder");
    CollectedMessages collected;
    StyleParser2 parser;
    EXPECT_FALSE(parser.parseFile(path("missing.css")));
    EXPECT_FALSE(parser.parseFile(path("folder")));
    // This device can be opened but never comes to an end, so a reader that waited for the end of
    // the file would not return.
    EXPECT_FALSE(parser.parseFile("/dev/zero"));
    // A pipe would block the reader until a writer comes: only regular files are read.
    ASSERT_EQ(::mkfifo(path("pipe.css").c_str(), 0600), 0);
    EXPECT_FALSE(parser.parseFile(path("pipe.css")));
    EXPECT_TRUE(collected.messages().empty());
}

TEST(StyleParser, SingleSelectors) {
    CollectedMessages collected;
    {
        StyleParser2 parser;
        const std::optional<StyleRule> rule = parser.processStringSingleSelector("Bar::Button.ok:!enabled");
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->describe(), "Bar::Button.ok:!enabled((StyleParser2::processStringSingleSelector):0)");
        // The selector is also kept in the parser, as its one rule.
        EXPECT_EQ(parser.rules().size(), 1u);
    }
    // "A, B" is valid text but holds two selectors, so it is refused without a message. The other
    // three are syntax errors and report one message each.
    for (const char* text : {"A, B", "", "A:", "A {"}) {
        SCOPED_TRACE(text);
        StyleParser2 parser;
        EXPECT_FALSE(parser.processStringSingleSelector(text).has_value());
    }
    EXPECT_EQ(StyleParser2::parseSelector("*#x").describe(), "*#x((StyleParser2::processStringSingleSelector):0)");
    try {
        StyleParser2::parseSelector("A:");
        // Without this, a call that did not throw would let the test pass.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "invalid selector: A:");
    }
    // The syntax errors of the selectors were reported on the way.
    EXPECT_EQ(collected.messages().size(), 4u);
}

TEST(StyleParser, SelectsWidgetsInPreOrderWithoutTheRoot) {
    auto root = NamedWidget::make("Bar");
    NamedWidget* first = root->add("Bar", "first");
    NamedWidget* inner = first->add("Button", "inner");
    NamedWidget* second = root->add("Button", "second");
    // The button is plainly not selected, so a search that tested states would find nothing for
    // ":selected" below.
    inner->setSelected(false);
    const auto names = [](const std::vector<std::shared_ptr<Widget>>& widgets) {
        std::vector<std::string> ids;
        for (const auto& widget : widgets)
            ids.emplace_back(widget->getId().view());
        return ids;
    };
    // A widget comes before its children: "inner" follows its parent "first" and precedes
    // "second".
    EXPECT_EQ(names(StyleParser2::selectWidgets("*", *root)), (std::vector<std::string>{"first", "inner", "second"}));
    EXPECT_EQ(names(StyleParser2::selectWidgets("Bar", *root)), std::vector<std::string>{"first"});
    // The root is never returned, but it does count as a parent: "second" matches only because it
    // sits directly under the root Bar.
    EXPECT_EQ(names(StyleParser2::selectWidgets("Bar::Button", *root)), (std::vector<std::string>{"inner", "second"}));
    // Needs two Bars above the button. "inner" has "first" and the root, "second" has the root
    // alone.
    EXPECT_EQ(names(StyleParser2::selectWidgets("Bar Bar Button", *root)), std::vector<std::string>{"inner"});
    // States are not tested; attributes are.
    EXPECT_EQ(names(StyleParser2::selectWidgets("Button:selected", *root)),
              (std::vector<std::string>{"inner", "second"}));
    EXPECT_EQ(names(StyleParser2::selectWidgets("*[getId$=nd]", *root)), std::vector<std::string>{"second"});
    EXPECT_THROW(StyleParser2::selectWidgets("Bar,", *root), std::runtime_error);
    (void)second;
}

TEST(StyleParser, PaletteColorKeys) {
    const GP::InternedString key = StyleParser2::paletteColorKey(2, 5);
    EXPECT_EQ(key.view(), "palette2-color5");
    // Asking again for the same pair must give an equal interned key, since keys serve to look up
    // properties.
    EXPECT_EQ(StyleParser2::paletteColorKey(2, 5), key);
    // The numbers are put into the name as they are, with no range check, so a negative palette
    // keeps its sign.
    EXPECT_EQ(StyleParser2::paletteColorKey(-1, 12).view(), "palette-1-color12");
}

TEST(StyleParser, PrintsEveryKind) {
    // A made-up address that points at no font. It may be printed but must never be dereferenced.
    UIA::Font* font = reinterpret_cast<UIA::Font*>(static_cast<std::uintptr_t>(0x1234));
    std::ostringstream fontText;
    // How a pointer is printed differs between standard libraries, so the expected text goes
    // through the same stream output and is not written out.
    fontText << "font(\"" << static_cast<const void*>(font) << "\")";
    struct PrintCase {
        StyleParser2::tValue value;
        std::int32_t kind;
        std::string printed;
    };
    // The kind chooses the form and the value fills it in. Colours print their alpha last:
    // 0xE6000000 gives 230, since the top byte is E6. The last two rows pair a kind with a value
    // it cannot print: the number form prints nothing, and the pixel form only its unit.
    const std::vector<PrintCase> cases = {
        {std::int32_t{12}, Property::kPixels, "12px"},
        {2.5f, Property::kPercent, "2.5%"},
        {std::int32_t{-3}, Property::kNumber, "-3"},
        {std::uint32_t{7}, Property::kNumber, "7"},
        {std::string("left"), Property::kIdentifier, "left"},
        {true, Property::kBool, "bool(true)"},
        {std::string("a.png"), Property::kUrl, "url(\"a.png\")"},
        {std::uint32_t{0xE6000000}, Property::kColor, "rgba(0, 0, 0, 230)"},
        {std::uint32_t{0xFF102030}, Property::kColor, "rgba(16, 32, 48, 255)"},
        {font, Property::kFont, fontText.str()},
        {LazyPicture(), Property::kPicture, "picture"},
        {GP::Point{3, 4}, Property::kPoint, "point(3, 4)"},
        {LazyPicture(), Property::kNumber, ""},
        {GP::Point{3, 4}, Property::kPixels, "px"},
    };
    for (const PrintCase& row : cases) {
        SCOPED_TRACE(row.printed);
        std::ostringstream out;
        StyleParser2::tDeclaration::print(out, {row.value, GP::InternedString::empty(), row.kind});
        EXPECT_EQ(out.str(), row.printed);
    }
    std::ostringstream out;
    // These kinds demand one exact value type and throw when handed an integer, whereas the number
    // and pixel forms above pass over a value that does not fit.
    for (const std::int32_t kind :
         {Property::kBool, Property::kUrl, Property::kColor, Property::kFont, Property::kPoint}) {
        EXPECT_THROW(StyleParser2::tDeclaration::print(out, {std::int32_t{1}, GP::InternedString::empty(), kind}),
                     std::bad_variant_access);
    }
}

} // namespace
} // namespace OV::QWL
