// The template reader's own parser beside the XML library: every text it takes gives, through the node handles the
// readers use, the tree the library gives; every other text is left to the library with the library's verdict; and
// every family's templates, and crafted template files, read from it exactly as from the library's tree.

#include "TemplateFileTestSupport.h"
#include "groovebox/GrooveTestSupport.h"

#include "OV/QHL2/AudioDirixMaps.h"
#include "OV/QHL2/PedalBoardMaps.h"
#include "OV/QHL2/PlenaraDirix.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/QHL2/XmlNode.h"
#include "OV/QHL2/ZeffaMaps.h"
#include "OV/TestSupport/TestPaths.h"
#include "xml/CompactXmlTree.h"
#include "xml/TemplateDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using TemplateFileTesting::fileText;
using TemplateFileTesting::printedList;
using TemplateFileTesting::treeOutline;

// Runs XML texts through the compact parser, whole, in steps and behind TemplateDocument, and
// through pugixml, then compares the trees as printed outlines. The first tests cover texts the
// compact parser must take, texts it must leave to pugixml, and the conversion of numbers. The
// later ones go one level up: readBoth reads one text into two new handlers of a family, one by
// each route, and hands back the outcomes and printed lists for the tests to compare. pugixml
// loads with parse_full throughout, so comments and declarations count as part of its tree.
struct TextCase {
    const char* name;
    std::string text;
};

// Built once and kept for the whole run, which the returned reference relies on. A text belongs
// here only if parse and parseInSteps both take it and pugixml loads it too; a text that the
// compact parser leaves to pugixml goes into the list of the next test.
const std::vector<TextCase>& takenTexts() {
    static const std::vector<TextCase> cases = {
        {"declaration, attributes in both quotes",
         "<?xml version=\"1.0\"?>\n<r a=\"1\" b='two' c=\"it's\" d='say \"x\"'/>"},
        {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>"},
        {"named entities", "<r a=\"&lt;&gt;&amp;&quot;&apos;\">x &lt;&gt;&amp;&quot;&apos; y</r>"},
        {"character references", "<r a=\"&#65;&#x42;&#xe9;\">&#0065;&#x20AC;&#x1F600;&#10;&#x10FFFF;</r>"},
        {"white space between attributes", "<r\n\ta=\"1\"\r\n  b=\"2\"   >t</r>"},
        {"line ends in text", "<r>a\r\nb\rc\n\r</r>"},
        {"spaces around text are kept, blank runs dropped",
         "<r>\n  <a>  x  </a>\n\t<b> </b>\r\n<c>&#32;</c><d> &amp; </d></r>"},
        {"mixed content and split text", "<r>one<a/>two<!-- c -->three<b>four</b></r>"},
        {"comments everywhere", "<!-- before --><r><!----><a><!-- in --></a></r><!-- after -->\n"},
        {"empty and unknown elements", "<r><a/><b></b><c /><x-y.z:w_1 q=\"\"/></r>"},
        {"deep nesting",
         [] {
             std::string open, close;
             for (int i = 0; i < 60; ++i) {
                 open += "<e" + std::to_string(i) + ">";
                 // The new end tag goes in front of the earlier ones, so the innermost element
                 // closes first: after i = 1 the string is "</e1></e0>". Appending, as for the
                 // start tags, would give crossed tags, which no XML parser takes.
                 close = "</e" + std::to_string(i) + ">" + close;
             }
             return open + "deep" + close;
         }()},
        {"bytes beyond ASCII, '>' in text and values", "<r a=\"\xc3\xa9>\">\xe2\x82\xac > \xf0\x9f\x98\x80</r>"},
        {"several attributes of one name", "<r id=\"first\" id=\"second\"/>"},
        // Indentation is skipped and end tags are compared sixteen bytes at a time: runs across those blocks, and long
        // names, values and texts beside them.
        {"long names, values, texts and indentation",
         "<r>\n" + std::string(37, ' ') +
             "<TouchstripSpringStrength a-long.attribute:name_1=\"a value longer than "
             "sixteen bytes &amp; more\">a text longer than sixteen bytes, and longer still</TouchstripSpringStrength>"
             "<abcdefghijklmnop>16</abcdefghijklmnop><abcdefghijklmnopabcdefghijklmnop>32</"
             "abcdefghijklmnopabcdefghijklmnop>"
             "\n" +
             std::string(16, ' ') + "</r>"},
        {"every kind of name character", "<aZ09_:.-b c_.-:9=\"1\" Zz=\"2\"/>"},
        // Elements of plain text or nothing are taken with their end tags at once; others as they come.
        {"elements of text, of blanks, of nothing and of more",
         "<r><a>x</a><b> \n </b><c></c><d>&amp;</d><e>a\r\nb</e><f>t<g/>u</f><h>\n  v</h>\n</r>"},
        {"a root of plain text", "<r>text</r>"},
    };
    return cases;
}

TEST(CompactXmlTree, TakesPlainTextsAndGivesTheLibrarysTree) {
    for (const TextCase& c : takenTexts()) {
        CompactXmlTree compact;
        // An assertion and not an expectation, because the outlines below mean nothing once a
        // parse has failed.
        ASSERT_TRUE(compact.parse(c.text)) << c.name;
        pugi::xml_document library;
        // parse_full keeps comments and the declaration as nodes but still drops text made only of
        // white space, so the case with blank runs checks that the compact parser drops the same
        // ones.
        ASSERT_TRUE(library.load_buffer(c.text.data(), c.text.size(), pugi::parse_full, pugi::encoding_auto)) << c.name;
        EXPECT_EQ(treeOutline(compact.document()), treeOutline(library)) << c.name;
        // The outline from the root element is compared as well as the one from the document,
        // since the readers start at the root and the two handles are obtained by different calls.
        EXPECT_EQ(treeOutline(compact.documentElement()), treeOutline(library.document_element())) << c.name;
        // Parsed in steps as the readers walk it.
        CompactXmlTree inSteps;
        // True here says only that the start was taken; the rest is parsed while treeOutline walks
        // the nodes, so this tree is walked from the root element first, the way a reader would do
        // it.
        ASSERT_TRUE(inSteps.parseInSteps(c.text)) << c.name;
        EXPECT_EQ(treeOutline(inSteps.documentElement()), treeOutline(library.document_element())) << c.name;
        EXPECT_EQ(treeOutline(inSteps.document()), treeOutline(library)) << c.name;
        // Asked last on purpose: a fault in the later part of a text can show only once the walk
        // has reached it, so the same question before the outlines would prove little.
        EXPECT_FALSE(inSteps.failed()) << c.name;
    }
}

TEST(CompactXmlTree, LeavesEveryOtherTextToTheLibrary) {
    // Some of these texts pugixml reads, such as the CDATA section, and some it refuses, such as
    // the wrong end tag; the loop below asks it each time, so a case need not say which. Texts
    // holding NUL bytes are built with their length, 8 in both cases, because a string made from
    // the bare literal would end at the first NUL.
    const std::vector<TextCase> cases = {
        {"document type", "<!DOCTYPE r><r/>"},
        {"CDATA section", "<r><![CDATA[a<b]]></r>"},
        {"processing instruction", "<r><?pi x?></r>"},
        {"byte-order mark", "\xef\xbb\xbf<r/>"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9</r>"},
        {"UTF-16", std::string("<\0r\0/\0>\0", 8)},
        {"declaration of another form", "<?xml version='1.0'?><r/>"},
        {"declaration not first", " <?xml version=\"1.0\"?><r/>"},
        {"tab in an attribute value", "<r a=\"x\ty\"/>"},
        {"line end in an attribute value", "<r a=\"x\ny\"/>"},
        {"unknown entity", "<r>&nbsp;</r>"},
        {"bare ampersand", "<r>a & b</r>"},
        {"reference to 0", "<r>&#0;</r>"},
        {"reference to a surrogate", "<r>&#xD800;</r>"},
        {"reference beyond Unicode", "<r>&#x110000;</r>"},
        {"reference without ';'", "<r a=\"&#65\"/>"},
        {"unclosed element", "<r><a></r>"},
        {"end of text inside", "<r><a>"},
        {"other end tag", "<r></q>"},
        {"end tag differing after sixteen characters", "<r><abcdefghijklmnopqr></abcdefghijklmnopqX></r>"},
        {"end tag longer than its start tag", "<r><abcdefghijklmnopq></abcdefghijklmnopqr></r>"},
        {"end tag of another name after a text", "<r><a>x</b></r>"},
        {"end tag longer than its start tag after a text", "<r><a>x</ab></r>"},
        {"end tag shorter than its start tag after a text", "<r><ab>x</a></r>"},
        {"end tag cut at the end", "<r><abcdefghijklmnopqrstuvwxyz></abcdefghijklmno"},
        {"long text cut at the end", "<r>" + std::string(40, 'x')},
        {"long value cut at the end", "<r a=\"" + std::string(40, 'x')},

        {"end tag with space", "<r></r >"},
        {"two roots", "<r/><s/>"},
        {"text after the root", "<r/>x"},
        {"text before the root", "x<r/>"},
        {"unquoted attribute", "<r a=1/>"},
        {"attributes without space", "<r a=\"1\"b=\"2\"/>"},
        {"space around '='", "<r a = \"1\"/>"},
        {"name beyond ASCII", "<r\xc3\xa9/>"},
        {"'<' in a value", "<r a=\"<\"/>"},
        {"NUL byte", std::string("<r>\0</r>", 8)},
        {"empty", ""},
        {"comment with '--'", "<r><!-- a -- b --></r>"},
        {"name of 256 characters", "<r><" + std::string(256, 'n') + "/></r>"},
        {"256 attributes",
         [] {
             // Gives a0 to a255, all different and all empty, so that the number of attributes is
             // the only unusual thing about the element.
             std::string text = "<r";
             for (int i = 0; i < 256; ++i)
                 text += " a" + std::to_string(i) + "=\"\"";
             return text + "/>";
         }()},
        {"too deep",
         [] {
             // The depth limit is bracketed from both sides: 60 nested elements are among the
             // taken texts and 70 are refused here. A change of the limit beyond either number
             // needs these cases changed too.
             std::string open, close;
             for (int i = 0; i < 70; ++i) {
                 open += "<e>";
                 close += "</e>";
             }
             return open + close;
         }()},
    };
    // Each character just beside a range of name characters, inside a name.
    std::vector<TextCase> all = cases;
    // For '@', the character just before 'A', the text becomes "<r><ab@c/></r>"; '[' follows 'Z',
    // '`' and '{' enclose the small letters, ',' comes before '-', '/' lies between '.' and '0',
    // and ';' follows ':'. A range test that is off by one would take one of them as part of the
    // name.
    for (const char* beside : {"@", "[", "`", "{", "/", ",", ";", "\x7f", "\xc3\xa9"})
        all.push_back(
            {"a name holding a character beside the name ranges", std::string("<r><ab") + beside + "c/></r>"});
    for (const TextCase& c : all) {
        CompactXmlTree compact;
        EXPECT_FALSE(compact.parse(c.text)) << c.name << ": " << c.text;
        // A refused parse must leave an empty handle, so that no caller can walk a half-built
        // tree.
        EXPECT_FALSE(compact.document()) << c.name;
        // The document falls back to the library, at once or once the rest is parsed: its verdict and its tree.
        TemplateDocument document;
        // The result is not looked at, because a text may start well and fail later; finish parses
        // the rest and gives the verdict that counts.
        document.parse(c.text);
        const bool parsed = document.finish();
        // Without this check the comparison below could pass although the compact parser had
        // wrongly taken the text.
        EXPECT_FALSE(document.isCompact()) << c.name;
        pugi::xml_document library;
        const bool libraryParsed =
            static_cast<bool>(library.load_buffer(c.text.data(), c.text.size(), pugi::parse_full, pugi::encoding_auto));
        EXPECT_EQ(parsed, libraryParsed) << c.name;
        // Compared even when pugixml refuses the text, so whatever tree is left after a refusal
        // has to agree as well.
        EXPECT_EQ(treeOutline(document.root()), treeOutline(library.document_element())) << c.name;
    }
}

TEST(CompactXmlTree, NumbersConvertAsTheLibraryConvertsThem) {
    // Each number stands both as attribute and as text, since the two are converted through
    // different handles. The values cover signs, leading blanks, hexadecimal, a fraction, a word,
    // the largest 32-bit unsigned number 4294967295, and 99999999999 in both signs, which fits
    // neither 32-bit type. The last element has an empty attribute and no text at all.
    const std::string text =
        "<r><n a=\"7\">7</n><n a=\"-12\">-12</n><n a=\" 5\"> 5</n><n a=\"+3\">+3</n>"
        "<n a=\"0x1F\">0x1F</n><n a=\"99999999999\">99999999999</n><n a=\"-99999999999\">-9999999999"
        "9</n><n a=\"1.5\">1.5</n><n a=\"x\">x</n><n a=\"1234567890\">1234567890</n>"
        "<n a=\"4294967295\">4294967295</n><n a=\"-1\">-1</n><n a=\"\"/></r>";
    CompactXmlTree compact;
    ASSERT_TRUE(compact.parse(text));
    pugi::xml_document library;
    ASSERT_TRUE(library.load_string(text.c_str(), pugi::parse_full));
    // Moves along in step with the loop over pugixml's children, so element n of one tree is
    // always checked against element n of the other.
    XmlNode own = compact.documentElement().first_child();
    for (pugi::xml_node theirs : library.document_element().children()) {
        // Stops the test if the compact tree has fewer children, instead of comparing an empty
        // handle with real values.
        ASSERT_TRUE(own);
        const std::string value = theirs.attribute("a").value();
        EXPECT_EQ(own.attribute("a").as_int(), theirs.attribute("a").as_int()) << value;
        EXPECT_EQ(own.attribute("a").as_uint(), theirs.attribute("a").as_uint()) << value;
        // The default 4 comes into play for the last element, which has no text: both sides must
        // then give 4, and not 0.
        EXPECT_EQ(own.text().as_int(4), theirs.text().as_int(4)) << value;
        EXPECT_EQ(own.text().as_uint(4), theirs.text().as_uint(4)) << value;
        own = own.next_sibling();
    }
    // After the loop the handle must have run out too; otherwise the compact tree holds more
    // children than pugixml's.
    EXPECT_FALSE(own);
}

// --- templates read from either tree ---

struct HandlerFamily {
    std::string name;
    // A factory and not a handler, because each read needs a handler that no earlier read has
    // filled.
    std::function<std::unique_ptr<MapHandler>()> make;
};

std::vector<HandlerFamily> everyFamily() {
    std::vector<HandlerFamily> all;
    all.push_back({"TestBox", [] { return std::make_unique<TemplateFileTesting::BoxHandler>(); }});
    // The function stored for a family keeps a reference to it and runs long after this loop, so
    // the families themselves have to outlive the returned list.
    for (const GrooveTesting::Family& family : GrooveTesting::families())
        all.push_back({family.name, [&family] { return family.makeHandler(nullptr); }});
    for (size_t m = 0; m < Spindra::kDirixModelCount; ++m) {
        // Captured by value below, as this variable is gone by the time the function is called.
        const auto model = static_cast<Spindra::DirixModel>(m);
        all.push_back({std::string(Spindra::dirixModelInfo(model).typeName), [model] {
                           return std::unique_ptr<MapHandler>(Spindra::makeDirixMapHandler(model, nullptr, 0));
                       }});
    }
    all.push_back({"keyboard", [] { return std::make_unique<Plenara::DirixMK1::MapHandler>(); }});
    all.push_back({"pedal board", [] { return std::make_unique<Chordane::MapHandler>(); }});
    all.push_back({"audio", [] { return std::make_unique<AD1::MapHandler>(); }});
    all.push_back({"Zeffa 1", [] { return std::make_unique<ZEFFA::Zeffa1MapHandler>(); }});
    all.push_back({"Zeffa 2", [] { return std::make_unique<ZEFFA::Zeffa2MapHandler>(); }});
    return all;
}

// The text read into a new handler of the family as template files are read (the compact parser in steps, the
// library where it gives up) and from the library's tree: the results and the lists the handlers then print.
struct BothReads {
    // Refused is also the result when nothing sets another one: in readBoth a text that pugixml
    // parses, but whose templates readTemplatesXml turns down, leaves libraryRead at this value.
    DocumentRead compactRead = DocumentRead::Refused;
    DocumentRead libraryRead = DocumentRead::Refused;
    std::string compactList;
    std::string libraryList;
};

BothReads readBoth(const HandlerFamily& family, const std::string& text) {
    BothReads reads;
    TemplateDocument document;
    // The result can be ignored here, since readTemplateDocument works on the document afterwards
    // and reports Unparsable itself when the text cannot be read.
    document.parse(text);
    const auto fromDocument = family.make();
    reads.compactRead = readTemplateDocument(*fromDocument, document, false);
    reads.compactList = printedList(*fromDocument);

    pugi::xml_document library;
    const auto fromLibrary = family.make();
    // Repeats by hand the three outcomes of the other route: Unparsable when the XML fails, Read
    // when the templates are taken, and otherwise the Refused set at the start.
    if (!library.load_buffer(text.data(), text.size(), pugi::parse_full, pugi::encoding_auto))
        reads.libraryRead = DocumentRead::Unparsable;
    else if (readTemplatesXml(*fromLibrary, library.document_element(), false))
        reads.libraryRead = DocumentRead::Read;
    // Printed after a failed read as well, so the tests also see whether a refusal left both
    // handlers with the same list.
    reads.libraryList = printedList(*fromLibrary);
    return reads;
}

TEST(CompactXmlTree, EveryFamilysTemplatesReadBackByteIdenticalFromIt) {
    for (const HandlerFamily& family : everyFamily()) {
        const auto written = family.make();
        // The name holds '<', '&', '>', double quotes and a two-byte UTF-8 character, so the
        // writer has to escape it and both parsers have to bring back the same bytes.
        written->addTemplate("Second <&> \"quoted\" \xc3\xa9", false);
        const std::string text = printedList(*written);
        TemplateDocument document;
        ASSERT_TRUE(document.parse(text));
        // The handlers' own files must never need the fallback. Without this check a fallback
        // would go unseen, as readBoth would then compare pugixml's tree with itself.
        EXPECT_TRUE(document.finish() && document.isCompact()) << family.name;
        const BothReads reads = readBoth(family, text);
        EXPECT_EQ(reads.compactRead, DocumentRead::Read) << family.name;
        EXPECT_EQ(reads.libraryRead, DocumentRead::Read) << family.name;
        EXPECT_EQ(reads.compactList, text) << family.name;
        EXPECT_EQ(reads.libraryList, text) << family.name;
    }
}

// Template files changed by hand in the ways that the parser takes: each reads as from the library's tree.
TEST(CompactXmlTree, EditedTemplateFilesReadAsFromTheLibrarysTree) {
    const std::string base =
        fileText(std::filesystem::path(OV_TEST_DATA_DIR) / "templates" / "every-kind-with-values.qcs");
    // Stops here when the data file is missing or empty; every case built from it would otherwise
    // be an empty text.
    ASSERT_FALSE(base.empty());
    // Replaces every occurrence and goes on searching behind the inserted text. That matters where
    // the new text contains the old one, as "\r\n" contains "\n": a search from the same place
    // would never end. Text that is not found leaves the file unchanged, and the case would then
    // only repeat the one named "as written".
    const auto replacedIn = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Each call starts again from the unchanged file, so the cases do not build on one another; a
    // case that needs two changes nests the call in replacedIn.
    const auto replaced = [&](const std::string& from, const std::string& to) { return replacedIn(base, from, to); };
    const std::vector<TextCase> cases = {
        {"as written", base},
        {"CR LF line ends", replaced("\n", "\r\n")},
        {"references in names and numbers", replaced("name=\"Template 1\"", "name=\"T&#101;mplate &amp; &#x31;\"")},
        {"numbers as references", replaced("<channel>0</channel>", "<channel>&#49;&#x35;</channel>")},
        {"numbers with spaces and signs", replaced("<min>0</min>", "<min> +4 </min>")},
        {"single quotes", replaced("version=\"1\"", "version='1'")},
        {"comments between elements", replaced("</wheel>", "</wheel><!-- edited -->")},
        {"comments inside values", replaced("<last>3</last>", "<last>3<!-- x -->9</last>")},
        {"unknown elements and attributes",
         replaced("<controls>", "<controls extra=\"1\"><unknown a=\"b\"><x/></unknown>")},
        {"empty elements written open", replaced("<disabled />", "<disabled></disabled>")},
        {"text around elements", replaced("<controls>", "<controls>stray text")},
        {"an element of another kind refused",
         replacedIn(replaced("<wheel ticks", "<knob ticks"), "</wheel>", "</knob>")},
        {"no templates", "<?xml version=\"1.0\"?><ov-controller-midi-map version=\"1\"><wrapmode>1</wrapmode>"
                         "</ov-controller-midi-map>"},
        {"a template of another type", replaced("type=\"TestBox\"", "type=\"Other\"")},
        // The compact parser takes the start and gives up later: the library's tree is read instead.
        {"CDATA late", replaced("<last>3</last>", "<last><![CDATA[3]]></last>")},
        {"unknown entity late", replaced("</ov-controller-midi-map>", "&nbsp;</ov-controller-midi-map>")},
        {"root not closed", replaced("</ov-controller-midi-map>", "")},
        {"a second root", base + "<again/>"},
        {"malformed in a template", replaced("</wheel>", "</whee1>")},
    };
    // One family is enough here, because the edited file holds templates of the type TestBox.
    const HandlerFamily box{"TestBox", [] { return std::make_unique<TemplateFileTesting::BoxHandler>(); }};
    for (const TextCase& c : cases) {
        const BothReads reads = readBoth(box, c.text);
        EXPECT_EQ(reads.compactRead, reads.libraryRead) << c.name;
        EXPECT_EQ(reads.compactList, reads.libraryList) << c.name;
    }
    // A text the library refuses leaves the handler as it was; one it reads replaces the list.
    EXPECT_EQ(readBoth(box, replaced("</ov-controller-midi-map>", "")).compactRead, DocumentRead::Unparsable);
    // pugixml accepts the CDATA section, so giving up halfway must still end in a complete read,
    // with nothing of the abandoned attempt showing in the result.
    EXPECT_EQ(readBoth(box, replaced("<last>3</last>", "<last><![CDATA[3]]></last>")).compactRead, DocumentRead::Read);
}

} // namespace
} // namespace OV::QHL2
