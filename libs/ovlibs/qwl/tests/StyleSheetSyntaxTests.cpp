// The style-sheet language read from strings: accepted forms, values, every expectation point with its words, line
// counting and recovery. Each table row is one sheet with the rules it gives (in the short form of
// StyleSheetTestSupport.h) and the messages it reports.

#include "OV/TestSupport/StyleSheetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QWL {
namespace {

using Testing::expecting;
using Testing::parseSheet;
using Testing::stringSheetError;

// Drives the parser with tables in which a row pairs a sheet with the exact rules and messages
// expected from it. checkCases parses each row on its own and compares the complete outcome, so a
// surplus rule or message fails as surely as a lacking one. Tables with a simpler shape, such as
// the values, build their sheets around a fragment. The last two tests use StyleParser2 directly,
// because relations and conditions per operator can't be seen in the short form.
struct SheetCase {
    // Shown by the scoped trace when a row fails; it takes no part in the check.
    const char* name;
    std::string sheet;
    std::string rules;
    // In the order of reporting; an empty list demands silence.
    std::vector<std::string> messages;
};

void checkCases(const std::vector<SheetCase>& cases) {
    for (const SheetCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Testing::ParsedSheet parsed = parseSheet(row.sheet);
        // Holds for broken sheets too: a syntax error shows up in the messages, not in the result.
        EXPECT_TRUE(parsed.result);
        EXPECT_EQ(parsed.rules, row.rules);
        EXPECT_EQ(parsed.messages, row.messages);
    }
}

// Some accepted forms leave no trace in the rule: an empty block gives no rule at all, empty style
// names and ids vanish, and an unknown state such as hovering is dropped without a message. For
// one state given twice the later condition replaces the earlier, so A:!down:down is A:down.
TEST(StyleSheetSyntax, AcceptsEveryFormWithoutReport) {
    checkCases({
        {"empty sheet", "", "", {}},
        {"white space and comments only", " \t\n// c\n/* a\n b */\r\n", "", {}},
        {"empty block", "A { }", "", {}},
        {"block of one ;", "A { ; }", "", {}},
        {"last declaration without ;", "A { p: 1 }", "L0 A {p=1:i0}", {}},
        {"value right before }", "A{p:1;q:2}", "L0 A {p=1:i0 q=2:i0}", {}},
        {"universal type with style", "*.x { p: 1; }", "L0 *.x {p=1:i0}", {}},
        {"style name and id", "A.1-b#-x { p: 1; }", "L0 A.1-b#-x {p=1:i0}", {}},
        {"empty style name and id", "A.# { p: 1; }", "L0 A {p=1:i0}", {}},
        {"template argument", "Vector< Button > { p: 1; }", "L0 Vector<Button> {p=1:i0}", {}},
        {"template argument of *", "*<Button> { p: 1; }", "L0 * {p=1:i0}", {}},
        {"child relation", "A::B { p: 1; }", "L0 A::B {p=1:i0}", {}},
        {"child relation with blanks", "A :: B { p: 1; }", "L0 A::B {p=1:i0}", {}},
        {"child relation, blank before", "A ::B { p: 1; }", "L0 A::B {p=1:i0}", {}},
        {"child relation, blank after", "A:: B { p: 1; }", "L0 A::B {p=1:i0}", {}},
        {"descendant relation", "A B\t/*c*/ C { p: 1; }", "L0 A B C {p=1:i0}", {}},
        {"state", "A:focus { p: 1; }", "L0 A:focus {p=1:i0}", {}},
        {"negated state", "A:!enabled { p: 1; }", "L0 A:!enabled {p=1:i0}", {}},
        {"states in table order", "A:focus:!enabled { p: 1; }", "L0 A:!enabledfocus {p=1:i0}", {}},
        {"later state condition wins", "A:!down:down { p: 1; }", "L0 A:down {p=1:i0}", {}},
        {"unknown state", "A:hovering { p: 1; }", "L0 A {p=1:i0}", {}},
        {"five attribute operators",
         "A[a=b][c^=d][e$=f][g*=h][i!=j] { p: 1; }",
         "L0 A[a:TODO][c:TODO][e:TODO][g:TODO][i:TODO] {p=1:i0}",
         {}},
        {"blanks inside brackets", "A[ x=y ] { p: 1; }", "L0 A[x:TODO] {p=1:i0}", {}},
        {"comma list", "A , B,C { p: 1; }", "L0 A,B,C {p=1:i0}", {}},
        {"blank before { is no relation", "A \n { p: 1; }", "L0 A {p=1:i0}", {}},
        {"blanks around colon and ;", "A { p : 1 ; q:2 }", "L0 A {p=1:i0 q=2:i0}", {}},
        {"units after blanks", "A { p: 10 px; q: 5 %; r: 1.5px }", "L0 A {p=10px:i1 q=5%:i2 r=1.5px:r1}", {}},
        {"comments around a unit", "A { p: 10 /*c*/ px /*d*/ ; }", "L0 A {p=10px:i1}", {}},
        {"infinity is a real", "A { p: Infinity; }", "L0 A {p=inf:r0}", {}},
        {"statements without separators", "@define $c 1;A{p:$c}B{q:2}", "L0 A {p=1:i0} | L0 B {q=2:i0}", {}},
    });
}

// Integers that leave the signed 32-bit range turn into reals: 2147483647 is i0, 2147483648 is r0.
// Colour components keep their low 8 bits, so 256 becomes 0. A # colour is one hexadecimal number,
// not a digit per channel: #123 is 0x000123, which gives 0, 1, 35. With eight digits the top byte
// is ignored and alpha stays 255, so #12345678 gives 0x34, 0x56, 0x78, that is 52, 86, 120.
TEST(StyleSheetSyntax, ValueKindsAndStorage) {
    struct ValueCase {
        const char* value;
        const char* declaration;
    };
    const ValueCase cases[] = {
        {"12", "p=12:i0"},
        {"12px", "p=12px:i1"},
        {"12 %", "p=12%:i2"},
        {"-3", "p=-3:i0"},
        {"+4", "p=4:i0"},
        {"007", "p=7:i0"},
        {"2147483647", "p=2147483647:i0"},
        {"-2147483648", "p=-2147483648:i0"},
        {"2147483648", "p=2.14748e+09:r0"},
        {"1.5px", "p=1.5px:r1"},
        {"3 /* not the end */ px", "p=3px:i1"},
        {"1e3", "p=1000:r0"},
        {"1.5E-1%", "p=0.15%:r2"},
        {".5", "p=0.5:r0"},
        {"5.", "p=5:r0"},
        {"nan", "p=nan:r0"},
        {"nan(x)", "p=nan:r0"},
        {"-INF", "p=-inf:r0"},
        {"true", "p=bool(true):b3"},
        {"false", "p=bool(false):b3"},
        {"url( \"a b\" )", "p=url(\"a b\"):t4"},
        {"URL('x\"y')", "p=url(\"x\"y\"):t4"},
        {"url('\xC3\xA4')", "p=url(\"\xC3\xA4\"):t4"},
        {"rgb(255, 0, 0)", "p=rgba(255, 0, 0, 255):u6"},
        {"rgba(0,0,0,230)", "p=rgba(0, 0, 0, 230):u6"},
        {"rgb(256,0,0)", "p=rgba(0, 0, 0, 255):u6"},
        {"RgB ( 1 , 2 , 3 )", "p=rgba(1, 2, 3, 255):u6"},
        {"RGBA(1,2,3,4)", "p=rgba(1, 2, 3, 4):u6"},
        {"#123", "p=rgba(0, 1, 35, 255):u6"},
        {"#12345678", "p=rgba(52, 86, 120, 255):u6"},
        {"#00000000aB", "p=rgba(0, 0, 171, 255):u6"},
        {"ident", "p=ident:t5"},
        {"_a-b9", "p=_a-b9:t5"},
    };
    for (const ValueCase& row : cases) {
        SCOPED_TRACE(row.value);
        // The appended ; ends the value, so a value that is only partly consumed would report a
        // message instead of passing.
        const Testing::ParsedSheet parsed = parseSheet(std::string("A { p: ") + row.value + "; }");
        EXPECT_EQ(parsed.rules, std::string("L0 A {") + row.declaration + "}");
        // front() is evaluated only when the check fails, and then the list has an element.
        EXPECT_TRUE(parsed.messages.empty()) << parsed.messages.front();
    }
}

// What survives depends on where the parse fails. Inside a declaration the rule stays and the
// property becomes 0. Inside an attribute's brackets only that condition is lost. After a complete
// value, or in the selector itself, these sheets end without a rule. Keywords are taken as
// prefixes with no check for the end of the word: nanny is read as nan and then fails at ny, and
// urlx fails for want of a (.
TEST(StyleSheetSyntax, ExpectationPointsReportTheirWords) {
    checkCases({
        {"constant name", "A { p: $1; }", "L0 A {p=0:r0}", {expecting(1, "Identifier")}},
        {"template identifier", "A<>\n{ p: 1; }", "", {expecting(1, "Identifier")}},
        {"template closing", "A<B C>\n{ p: 1; }", "", {expecting(1, ">")}},
        {"closing apostrophe", "A { p: url('x);\n}", "L0 A {p=0:r0}", {expecting(1, "'")}},
        {"closing double quote", "A { p: url(\"x);\n}", "L0 A {p=0:r0}", {expecting(1, "\"")}},
        {"url (", "A { p: url x; }", "L0 A {p=0:r0}", {expecting(1, "(")}},
        {"url string", "A { p: url(x); }", "L0 A {p=0:r0}", {expecting(1, "string")}},
        {"url )", "A { p: url('x' y); }", "L0 A {p=0:r0}", {expecting(1, ")")}},
        {"rgb (", "A { p: rgb 1; }", "L0 A {p=0:r0}", {expecting(1, "(")}},
        {"negative component", "A { p: rgb(-1, 2, 3); }", "L0 A {p=0:r0}", {expecting(1, "unnamed-rule")}},
        {"rgba )", "A { p: RGBA(1,2,3,4 ; }", "L0 A {p=0:r0}", {expecting(1, ")")}},
        {"# without digit", "A { p: #xyz; }", "L0 A {p=0:r0}", {expecting(1, "unsigned-integer")}},
        {"nine hex digits", "A { p: #123456789; }", "L0 A {p=0:r0}", {expecting(1, "unsigned-integer")}},
        {"attribute operator", "A[x y] { p: 1; }", "L0 A {p=1:i0}", {expecting(1, "unnamed-rule")}},
        {"blank before operator", "A[x =y] { p: 1; }", "L0 A {p=1:i0}", {expecting(1, "unnamed-rule")}},
        {"attribute value", "A[x=] { p: 1; }", "L0 A {p=1:i0}", {expecting(1, "Identifier")}},
        {"attribute name", "A[1] { p: 1; }", "L0 A {p=1:i0}", {expecting(1, "attribute declaration")}},
        {"closing bracket", "A[x=y z] { p: 1; }", "L0 A {p=1:i0}", {expecting(1, "]")}},
        {"state name", "A:\n{ p: 1; }", "", {expecting(1, "Identifier")}},
        {"colon", "A { p 1; }", "L0 A {p=0:r0}", {expecting(1, ":")}},
        {"missing value", "A { p: ; }", "L0 A {p=0:r0}", {expecting(1, "sequence")}},
        {"no value form", "A { p: -; }", "L0 A {p=0:r0}", {expecting(1, "sequence")}},
        {"{", "A ! { }", "", {expecting(1, "selector relation operator or {")}},
        {"blank before <", "Vector <Button> { p: 1; }", "", {expecting(1, "selector relation operator or {")}},
        {"}", "A { p: 1 x }", "", {expecting(1, "} or ;")}},
        {"upper-case unit", "A { p: 10PX; }", "", {expecting(1, "} or ;")}},
        {"word after nan", "A { p: nanny; }", "", {expecting(1, "} or ;")}},
        {"word after inf", "A { p: information; }", "", {expecting(1, "} or ;")}},
        {"word starting with url", "A { p: urlx; }", "L0 A {p=0:r0}", {expecting(1, "(")}},
        {"word starting with rgb", "A { p: rgbx; }", "L0 A {p=0:r0}", {expecting(1, "(")}},
        {"define name and value", "@define $x1;", "", {expecting(1, "WS")}},
        {"define value", "@define $x ;", "", {expecting(1, "Property")}},
        {"blank after @define", "@define$x 1;", "", {expecting(1, "WS")}},
        {"constant without $", "@define x 1;", "", {expecting(1, "unnamed-rule")}},
        {"blank after @import", "@import'x';", "", {expecting(1, "WS")}},
        {"import without url", "@import 'x';", "", {expecting(1, "URL")}},
        {"; after define", "@define $x 1 A { p: 1; }", "", {expecting(1, ";")}},
        {"end of input", "}", "", {expecting(1, "statement, whitespace or eoi")}},
        {"selector starting with .", ".x { p: 1; }", "", {expecting(1, "statement, whitespace or eoi")}},
        {"selector starting with #", "#x { p: 1; }", "", {expecting(1, "statement, whitespace or eoi")}},
        {"byte above 127 in a name", "A\xC3\xA4 { p: 1; }", "", {expecting(1, "selector relation operator or {")}},
    });
}

// A wrong number of components still yields a colour, rgba(0, 0, 0, 0), and the block goes on, so
// the four declarations give four messages and all stay in the rule. A syntax error would instead
// skip the rest of the block.
TEST(StyleSheetSyntax, ColourComponentCountsAreNotSyntaxErrors) {
    const std::string invalid = stringSheetError(1, "invalid color declaration");
    checkCases({
        {"wrong counts",
         "A { a: rgb(1, 2); b: rgba(1, 2, 3); c: rgb(1,2,3,4); d: rgba(1,2,3,4,5); }",
         "L0 A {a=rgba(0, 0, 0, 0):u6 b=rgba(0, 0, 0, 0):u6 c=rgba(0, 0, 0, 0):u6 d=rgba(0, 0, 0, 0):u6}",
         {invalid, invalid, invalid, invalid}},
        // The colour is built before its ")" is missed.
        {"wrong count and no )", "A { a: rgb(1, 2; }", "L0 A {a=0:r0}", {invalid, expecting(1, ")")}},
    });
}

TEST(StyleSheetSyntax, CountsEveryLineEndOnce) {
    // A stray } at statement level works as a probe: it has to fail, and the line in its message
    // reveals the count reached so far, even for line ends inside a block that no rule would show.
    // In the row without a comment end, the count is 1, plus 1 for the line end after the rule,
    // plus twice the 2 inside the comment, which makes 6.
    const std::string atStatementLevel = "statement, whitespace or eoi";
    checkCases({
        {"carriage returns", "\r\rA { p: 1; }", "L3 A {p=1:i0}", {}},
        {"line feeds", "\n\nA { p: 1; }", "L3 A {p=1:i0}", {}},
        {"CR LF pairs", "\r\n\r\nA { p: 1; }", "L3 A {p=1:i0}", {}},
        {"LF then CR", "\n\rA { p: 1; }", "L3 A {p=1:i0}", {}},
        {"block comment", "/* a\n b */\nA { p: 1; }", "L3 A {p=1:i0}", {}},
        {"line comment", "// x\r\nA { p: 1; }", "L2 A {p=1:i0}", {}},
        {"first rule on the first line", "A { p: 1; }", "L0 A {p=1:i0}", {}},
        {"rule after line ends", "A { p: 1; }\n\n\n\nB { q: 2; }", "L0 A {p=1:i0} | L5 B {q=2:i0}", {}},
        {"rule on the line of the last }",
         "A { p: 1; }\nB { q: 2; } C { r: 3; }",
         "L0 A {p=1:i0} | L2 B {q=2:i0} | L0 C {r=3:i0}",
         {}},
        {"failure on line 7", "\n\n\n\n\n\n}", "", {expecting(7, atStatementLevel)}},
        {"after the last ;", "A { p: 1;\n\n}\n}", "L0 A {p=1:i0}", {expecting(4, atStatementLevel)}},
        {"around ::", "A\n::\nB { p: 1; }\n}", "L0 A::B {p=1:i0}", {expecting(4, atStatementLevel)}},
        {"comment inside a block", "A {\n/*\n*/ p: 1; }\n}", "L0 A {p=1:i0}", {expecting(4, atStatementLevel)}},
        {"between a value and its unit", "A { p: 1\n px; }\n}", "L0 A {p=1px:i1}", {expecting(3, atStatementLevel)}},
        // A comment without its end is no comment, but the line ends in it are counted each time it is tried as
        // white space (twice at statement level) and again by the skip.
        {"comment without end", "A { p: 1; }\n/* x\ny\n", "L0 A {p=1:i0}", {expecting(6, atStatementLevel)}},
    });
}

// Selectors and declarations collected before a failure stay pending until a block is completed,
// which is why the rule after a broken one can take them over: A { a: 1;; } followed by B { b: 2;
// } becomes A,B with both properties. The skip steps over comments as a whole but knows no quotes,
// so the } in '}' ends the block and the remainder fails again at statement level. A failed
// property's 0 keeps the storage of the value before it: b=0:i0 after an integer, p=0:r0 when it
// comes first.
TEST(StyleSheetSyntax, RecoversAsDescribed) {
    checkCases({
        {"two ; in a row join the next rule",
         "A { a: 1;; }\nB { b: 2; }",
         "L0 A,B {a=1:i0 b=2:i0}",
         {expecting(1, "} or ;")}},
        {"rgb without ) keeps the declaration as 0",
         "A { a: 1; b: rgb(1, 2, 3; c: 3; }",
         "L0 A {a=1:i0 b=0:i0}",
         {expecting(1, ")")}},
        {"bad selector loses the rest of its line", "A B:\n{ p: 1; }", "L0 A {p=1:i0}", {expecting(1, "Identifier")}},
        {"the cut simple selector's conditions stay",
         "A B[x=y]:\n{ p: 1; }\nC { q: 2; }",
         "L0 A {p=1:i0} | L3 C[x:TODO] {q=2:i0}",
         {expecting(1, "Identifier")}},
        {"missing { joins the next rule",
         "A }\nB { b: 2; }",
         "L0 A,B {b=2:i0}",
         {expecting(1, "selector relation operator or {")}},
        // The white space before the "}" is read as a relation, given back and read again.
        {"missing { on the next line",
         "A\n}\nB { b: 2; }",
         "L0 A,B {b=2:i0}",
         {expecting(3, "selector relation operator or {")}},
        {"bool prefix of a word",
         "A { p: trueish; }\nB { q: 1; }",
         "L0 A,B {p=bool(true):b3 q=1:i0}",
         {expecting(1, "} or ;")}},
        {"skip passes } in comments",
         "A { p: ?; /* } */ // }\n q: 1; }\nB { r: 2; }",
         "L0 A {p=0:r0} | L3 B {r=2:i0}",
         {expecting(1, "sequence")}},
        {"skip stops at } in quotes",
         "A { p: ?; q: '}'; r: 1; }",
         "L0 A {p=0:r0}",
         {expecting(1, "sequence"), expecting(1, "statement, whitespace or eoi")}},
        {"input ends during a skip", "A { p: ?", "", {expecting(1, "sequence"), expecting(1, "} or ;")}},
        {"a bad statement loses its line", "@define $x 1 junk\nA { p: $x; }", "L2 A {p=1:r0}", {expecting(1, ";")}},
        {"later declarations get the reset value", "A { a: 1; b 2; }", "L0 A {a=1:i0 b=0:i0}", {expecting(1, ":")}},
    });
}

TEST(StyleSheetSyntax, ChainWithBothRelations) {
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString("A :: B C { p: 1; }"));
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(parser.rules().size(), 1u);
    const StyleRule& rule = parser.rules()[0].selectors.at(0);
    EXPECT_EQ(rule.subject().type.view(), "C");
    // Ancestors are stored from the subject outwards, so B comes before A.
    ASSERT_EQ(rule.ancestors().size(), 2u);
    EXPECT_EQ(rule.ancestors()[0].element.type.view(), "B");
    // The flag sits on the ancestor and describes its relation to the element on its right: B is
    // followed by a blank, A by ::.
    EXPECT_FALSE(rule.ancestors()[0].directParent);
    EXPECT_EQ(rule.ancestors()[1].element.type.view(), "A");
    EXPECT_TRUE(rule.ancestors()[1].directParent);
    EXPECT_EQ(rule.describe(), "A::B C((StyleParser2::processString):0)");
    EXPECT_EQ(rule.sourceName().view(), "(StyleParser2::processString)");
}

TEST(StyleSheetSyntax, AttributeConditionsPerAttributeAndOperator) {
    StyleParser2 parser;
    ASSERT_TRUE(parser.processString("A[x=a][x=b][x!=c] B[y^=d]:focus { p: 1; }"));
    ASSERT_EQ(parser.rules().size(), 1u);
    const StyleRule& rule = parser.rules()[0].selectors.at(0);
    // The ancestor A has conditions on x alone, so the first entry is the one for x.
    const StyleRule::tConditions& onX = rule.ancestors().at(0).element.attributes.begin()->second;
    // Conditions are kept per operator: x=b replaces x=a because both use =, while x!=c has its
    // own entry.
    EXPECT_EQ(onX, (StyleRule::tConditions{{AttibuteSelector::kEquals, "b"}, {AttibuteSelector::kDiffers, "c"}}));
    // Attribute conditions stay on the ancestor; its state conditions are dropped.
    EXPECT_EQ(rule.subject().attributes.size(), 1u);
    // Slot 4 of the state table belongs to focus.
    EXPECT_EQ(rule.states()[4], StyleRule::kStateOn);
    // A and x give 1 + 16, with x counted once for its three conditions; B, y and focus give 1 +
    // 16 + 256, in all 290.
    EXPECT_EQ(rule.specificity(), 1u + 16u + 1u + 16u + 256u);
}

} // namespace
} // namespace OV::QWL
