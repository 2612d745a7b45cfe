// Labels: the one-text label and the word-wrapping multi-line text and label.

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/MultilineText.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/TextCursor.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OV::QWL {
namespace {

using Testing::paintAtScale;

// The first label runs along the text and the second across it, so the second must end up with the
// first one's fitted width and height exchanged.
TEST(LabelTests, BuilderFitsTheTextAlongOrAcrossOnceStyled) {
    Testing::LibraryScope library;
    Testing::Tree tree({300, 200});
    auto along = std::make_shared<Label>();
    auto across = std::make_shared<Label>(1);
    for (Label* label : {along.get(), across.get()}) {
        label->autoSize = true;
        label->initLabel("Wide label text", nullptr);
        EXPECT_EQ(label->getSize(), (Size{18, 18})) << "the style name sets the size until the style is applied";
        EXPECT_EQ(label->getText(), "Wide label text");
    }
    tree.root->addChild(along, "along");
    tree.root->addChild(across, "across");
    tree.settle();

    UIA::Font& font = *along->getFont();
    // The label's size is in units, so the font is measured at scale 1, where device pixels and
    // units agree.
    font.setScale(1.0f);
    const Size fitted{font.textWidth("Wide label text"), font.lineHeight()};
    EXPECT_EQ(along->getSize(), fitted);
    EXPECT_EQ(across->getSize(), (Size{fitted.height, fitted.width}));
    EXPECT_EQ(along->getTypeName().view(), "Label");
    EXPECT_EQ(across->verticalText, 1);
}

// A multi-line label free in a 400 x 300 pane at the given scale; the sheet, when given, is the main sheet.
struct WrappedLabel {
    // The order matters: the sheet is loaded and the scale set before the label joins the tree, so
    // the first settle already styles it with both. A LibraryScope must be alive before this is
    // built, because the sheet goes to the shared ManagerContainer.
    explicit WrappedLabel(float scale = 1.0f, const std::string& sheet = {}) {
        tree.pane.setSize(400, 300);
        if (!sheet.empty())
            ManagerContainer::instance()->styleSheets().mainSheet().loadText(sheet);
        paintAtScale(tree.pane, scale);
        label->init(nullptr);
        label->setMinimumSize({0, 0});
        tree.root->addChild(label, "label");
        tree.settle();
    }
    // Sets the inner width (the margins stay) and the text, then lays out.
    void show(const std::string& text, std::int32_t inner) {
        // The new width is settled before the text is set, so that setText breaks the lines at
        // that width. No settle follows: callers read the lines and the height at once and thereby
        // also check that setText brings them up to date by itself.
        const Margins& m = label->getMargin();
        label->setSize({inner + m.left + m.right, label->getSize().height});
        tree.settle();
        label->setText(text);
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        for (std::int32_t i = 0; i < label->getLineCount(); ++i)
            result.emplace_back(label->getLine(i));
        return result;
    }
    // Device pixels at the pane's scale.
    UIA::Font& font() const { return *label->getPanelDrawer().fontFor(*label); }
    // Turns a width in device pixels into whole units, rounding halves away from zero: 45 pixels
    // at scale 2 are 22.5 and give 23. The length is passed along because a view need not end in a
    // null byte.
    std::int32_t units(std::string_view text) const {
        return std::int32_t(
            std::lround(font().textWidth(text.data(), std::ptrdiff_t(text.size())) / double(tree.pane.getScale())));
    }

    Testing::Tree tree;
    std::shared_ptr<MultilineLabel> label = std::make_shared<MultilineLabel>();
};

using Lines = std::vector<std::string>;

TEST(MultilineTextTests, BreaksAtTheLastBreakCharacterThatFits) {
    Testing::LibraryScope library;
    WrappedLabel wrapped;
    struct Case {
        const char* name;
        std::string text;
        // Giving the width as a text keeps the cases independent of the font's real measures.
        std::string fits; // the inner width is this text's width
        Lines expected;
    };
    // Each expected line keeps the character that ended it, be it a space, a hyphen or a line
    // feed, so the lines joined together give the stored text again. For "aaa bbb" at the width of
    // "aaa b", the second "b" of the last word no longer fits, and the break goes back to just
    // after the space.
    const std::vector<Case> cases{
        {"an empty text is one empty line", "", "abc", {""}},
        {"the space ends the first line", "aaa bbb", "aaa b", {"aaa ", "bbb"}},
        {"in a run of spaces only the last is a break opportunity", "a  b", "a  ", {"a  ", "b"}},
        {"hyphen, slash and backslash break too", "ab-cd/ef\\gh", "ab-c", {"ab-", "cd/", "ef\\", "gh"}},
        {"a word longer than the width is split where it no longer fits", "abcdefgh", "abc", {"abc", "def", "gh"}},
        {"line feeds break without measuring", "x\ny", "x", {"x\n", "y"}},
        {"a closing line feed gives an empty last line", "x\n", "x", {"x\n", ""}},
        {"control bytes and malformed UTF-8 are dropped",
         "a\tb\x01\xc3"
         "c\xff\xe2\x82"
         "d",
         "abcd",
         {"abcd"}},
        {"a mark composes into the character before it",
         "cafe\xcc\x81 e\xcc\x81",
         "cafe\xcc\x81 ",
         {"cafe\xcc\x81 ", "e\xcc\x81"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wrapped.show(c.text, wrapped.units(c.fits));
        EXPECT_EQ(wrapped.lines(), c.expected);
    }

    // Traced: the line starts at 0, "W" at byte 0 does not fit and there is no earlier break
    // character, so the next line starts at 0 too. The first line is then empty and "W" stands on
    // the second, although it is too wide there as well.
    wrapped.show("W", 1);
    EXPECT_EQ(wrapped.lines(), (Lines{"", "W"})) << "a first code point wider than the width leaves an empty line";
}

// The line breaking as first designed: every prefix of the line measured anew, for each code point.
std::vector<std::size_t> breakByPrefixes(const std::string& text, const UIA::Font& font, float scale,
                                         std::int32_t available) {
    const auto isBreak = [&](std::size_t p) {
        return p < text.size() && std::string_view("\t -/\\").find(text[p]) != std::string_view::npos;
    };
    // Holds the byte offset where each line starts and, at the end, the length of the text, so n
    // lines give n + 1 entries: "x\ny" gives 0, 2, 3, and an empty text gives 0, 0.
    std::vector<std::size_t> starts{0};
    // Offset of the last usable break character in the current line. While it equals the line's
    // start there is none, and a word that does not fit is split.
    std::size_t candidate = 0;
    UIA::TextCursor cursor(text.c_str(), text.size());
    // Here p is the first byte of the code point just decoded and next the byte after it, so a
    // line never starts inside a UTF-8 sequence.
    for (std::size_t p = 0; cursor.utf8Decode() > 0; p = cursor.position()) {
        const std::size_t next = cursor.position();
        // A line feed starts a new line without being measured, and the candidate moves along so
        // that no break character of the finished line is used again.
        if (text[p] == '\n') {
            starts.push_back(next);
            candidate = next;
        } else {
            const std::size_t start = starts.back();
            // Measured from the line's start and rounded to units in the same way as
            // WrappedLabel::units, since a different rounding could shift a break by one code
            // point.
            const auto width = std::lround(font.textWidth(text.c_str() + start, std::ptrdiff_t(next - start)) / scale);
            if (available < width) {
                // Without a candidate the code point that did not fit opens the next line:
                // "abcdefgh" at the width of "abc" breaks at 3. With one, the line ends after the
                // break character: "aaa bbb" with the space at 3 goes on at 4.
                starts.push_back(start == candidate ? p : candidate + 1);
                candidate = starts.back();
            }
        }
        // Only the last of a run of break characters counts, and one at the very end of the text
        // does not. In "a  b" that is the space at 2, not the one at 1. This comes after the
        // overflow check so that a break character which does not fit cannot serve as the end of
        // the very line it overflows.
        if (isBreak(p) && next < text.size() && !isBreak(next))
            candidate = p;
    }
    starts.push_back(text.size());
    return starts;
}

class LineBreakingAgreement : public ::testing::TestWithParam<float> {};

TEST_P(LineBreakingAgreement, RunningWidthsBreakAsPrefixMeasuresDo) {
    Testing::LibraryScope library;
    WrappedLabel wrapped(GetParam());
    // Mixes precomposed letters, marks that compose with their letter, marks stacked on a letter,
    // a line feed, each kind of visible break character and a four-byte code point. Those are the
    // places where adding up widths could drift from measuring a whole prefix.
    const std::string text = "Na\xc3\xafve cafe\xcc\x81s serve x\xcc\x81\xcc\x82\xcc\x83\xcc\x84y cre\xcc\x80me "
                             "br\xc3\xbbl\xc3\xa9"
                             "e\nand long-winded/slashed\\words \xe2\x82\xac"
                             "10 "
                             "\xf0\x9f\x98\x80 a\xcc\x81\xcc\x81\xcc\x81\xcc\x81"
                             "b  two  spaces and more words";
    for (std::int32_t inner : {1, 7, 23, 40, 61, 97, 150, 1000}) {
        SCOPED_TRACE(inner);
        wrapped.show(text, inner);
        // The reference gets the text back from the label, not the literal above: the label
        // composes marks, which shortens the text, and offsets into the literal would not match.
        EXPECT_EQ(wrapped.label->getLineStarts(),
                  breakByPrefixes(wrapped.label->getText(), wrapped.font(), wrapped.tree.pane.getScale(), inner));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, LineBreakingAgreement, ::testing::Values(1.0f, 2.0f));

TEST(MultilineTextTests, LinesFollowThePaneTheWidthAndTheText) {
    Testing::LibraryScope library;
    auto detached = std::make_shared<MultilineLabel>();
    detached->setSize({30, 40});
    detached->setText("one two three");
    // The text has 13 bytes, so the one line runs from 0 to 13 although the label is only 30 wide.
    EXPECT_EQ(detached->getLineStarts(), (std::vector<std::size_t>{0, 13})) << "outside a pane: one unbroken line";

    WrappedLabel wrapped;
    wrapped.label->setText("one two three");
    wrapped.tree.root->addChild(detached, "detached");
    detached->setFreePosition(true);
    wrapped.tree.settle();
    EXPECT_GT(detached->getLineCount(), 1) << "styled in the pane, the lines are broken";

    wrapped.show("one two three", wrapped.units("one two three"));
    EXPECT_EQ(wrapped.label->getLineCount(), 1);
    wrapped.label->setSize({wrapped.units("one two "), 40});
    wrapped.tree.settle();
    EXPECT_EQ(wrapped.lines(), (Lines{"one two ", "three"})) << "a narrower width re-breaks at the layout";

    // The text ends in the first two bytes of a three-byte sequence. They are dropped rather than
    // reported by an exception.
    EXPECT_NO_THROW(wrapped.label->setText("ab\xe2\x82"));
    EXPECT_EQ(wrapped.label->getText(), "ab");
}

TEST(MultilineTextTests, TextPositionsAlignEachLineByItsOwnWidth) {
    Testing::LibraryScope library;
    for (const char* alignment : {"left", "right", "center"}) {
        SCOPED_TRACE(alignment);
        WrappedLabel wrapped(1.0f, std::string("MultilineLabel { horizontal-alignment: ") + alignment +
                                       "; margin-left: 3; margin-top: 2; line-spacing: 4; }");
        // The 5 reserved here adds to the top margin of 2, which is why the lines below start at
        // 7.
        wrapped.label->setReservedSpace(0, 5);
        wrapped.show("wide words\nab", wrapped.units("wide words") + 20);
        ASSERT_EQ(wrapped.lines(), (Lines{"wide words\n", "ab"}));
        const std::int32_t pitch = wrapped.label->lineHeight() + 4;
        const std::int32_t inner = wrapped.label->innerWidth();
        for (std::int32_t line = 0; line < 2; ++line) {
            const std::string text = line == 0 ? "wide words" : "ab";
            const std::int32_t spare = inner - wrapped.units(text);
            // Centring rounds an odd remainder up: a spare width of 21 gives an offset of 11.
            const std::int32_t offset = alignment[0] == 'l' ? 0 : alignment[0] == 'r' ? spare : (spare + 1) / 2;
            EXPECT_EQ(wrapped.label->textPosition(0, line), (Point{3 + offset, 2 + 5 + line * pitch}));
            EXPECT_EQ(wrapped.label->textPosition(2, line),
                      (Point{3 + offset + wrapped.units(text.substr(0, 2)), 2 + 5 + line * pitch}));
        }
        EXPECT_EQ(wrapped.label->textPosition(99, 9).y, 2 + 5 + pitch) << "beyond the text: its last line";
    }
}

// Records every text the label draws (its text transformer sees each one).
struct DrawnLines {
    // The text is returned unchanged, so that what is painted stays the same. The lambda holds a
    // pointer to this object, which must therefore stay in place and alive for every paint of the
    // label.
    explicit DrawnLines(MultilineLabel& label) {
        label.getPanelDrawer().textTransformer = [this](std::string_view text, UIA::Font&, std::int32_t) {
            texts.emplace_back(text);
            return std::string(text);
        };
    }
    Lines texts;
};

TEST(MultilineLabelTests, CutsTheLastLineThatFitsAndTakesItsHeightFromTheLines) {
    Testing::LibraryScope library;
    WrappedLabel probe;
    // Makes the distance from line to line exactly 15 whatever height the font has, so the heights
    // below can be written as plain numbers. A separate label is measured first because the sheet
    // must be complete before the tested one is styled.
    const std::int32_t spacing = 15 - probe.label->lineHeight();
    const std::string sheet =
        "MultilineLabel { foreground-color: rgb(255, 255, 255); line-spacing: " + std::to_string(spacing) + "; }";
    {
        WrappedLabel wrapped(1.0f, sheet);
        ASSERT_EQ(wrapped.label->linePitch(), 15);
        DrawnLines drawn(*wrapped.label);
        wrapped.label->setSize({200, 40});
        wrapped.show("one\ntwo\nthree", 200);
        paintAtScale(wrapped.tree.pane, 1.0f);
        EXPECT_EQ(drawn.texts, (Lines{"one\n", "two.."})) << "15 + 2 x 15 >= 40: line 1 is cut, line 2 not drawn";

        drawn.texts.clear();
        wrapped.label->setSize({200, 46});
        wrapped.tree.settle();
        paintAtScale(wrapped.tree.pane, 1.0f);
        EXPECT_EQ(drawn.texts, (Lines{"one\n", "two\n", "three"})) << "the last line is never cut";
    }
    struct AutoHeight {
        // With 0 the height is not limited, as the 75 and 82 below show.
        std::int32_t maximum;
        Margins margin;
        std::int32_t height;
        // A line is drawn when it starts above the label's bottom edge. At a height of 50 the
        // lines start at 0, 15, 30 and 45, and the fifth would start at 60, so four are drawn. At
        // 80 with a top margin of 3 the fifth starts at 63 and is still drawn.
        std::size_t drawn;
    };
    // Five lines of pitch 15; the margins are kept besides the lines, so that the last line shows whole.
    for (const AutoHeight& c : {AutoHeight{0, {}, 75, 5}, AutoHeight{50, {}, 50, 4}, AutoHeight{0, {0, 3, 0, 4}, 82, 5},
                                AutoHeight{80, {0, 3, 0, 4}, 80, 5}}) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.maximum << " margins " << c.margin.top << ","
                                        << c.margin.bottom);
        WrappedLabel wrapped(1.0f, sheet);
        DrawnLines drawn(*wrapped.label);
        wrapped.label->setMaximumSize({0, c.maximum});
        wrapped.label->setMargin(c.margin.left, c.margin.top, c.margin.right, c.margin.bottom);
        wrapped.label->setAutoHeight(true);
        wrapped.show("1\n2\n3\n4\n5", 200);
        // Read before any layout or paint, so the label must have taken its new height within
        // setText.
        EXPECT_EQ(wrapped.label->getSize().height, c.height);
        paintAtScale(wrapped.tree.pane, 1.0f);
        EXPECT_EQ(drawn.texts.size(), c.drawn)
            << "with auto height no line is cut, lines below the label are not drawn";
    }
}

// The first row of the picture with a pixel that is not black, -1 for none.
std::int32_t firstInkedRow(const UIA::Picture& picture) {
    // The mask drops the alpha byte, so that opaque black counts as empty too.
    for (std::int32_t y = 0; y < picture.height(); ++y)
        for (std::int32_t x = 0; x < picture.width(); ++x)
            if ((picture.pixels()[std::size_t(y) * std::size_t(picture.width()) + std::size_t(x)] & 0xFFFFFF) != 0)
                return y;
    return -1;
}

TEST(MultilineLabelTests, VerticalAlignmentPlacesTheLines) {
    Testing::LibraryScope library;
    // Two lines of pitch 15 in an inner height of 50 (margins 3 and 7 of 60): centred 10 lower, at the bottom 20.
    std::map<std::string, std::int32_t> inkTop;
    for (const std::string alignment : {"top", "center", "bottom"}) {
        WrappedLabel probe;
        const std::int32_t spacing = 15 - probe.label->lineHeight();
        WrappedLabel wrapped(1.0f, "MultilineLabel { foreground-color: rgb(255, 255, 255); margin-top: 3;"
                                   " margin-bottom: 7; vertical-alignment: " +
                                       alignment + "; line-spacing: " + std::to_string(spacing) + "; }");
        wrapped.label->setSize({200, 60});
        wrapped.show("Ag\nAg", 200);
        BackgroundDrawingCanvas canvas;
        canvas.resize({400, 300});
        GP::Region whole;
        wrapped.tree.pane.paint(canvas, whole, kPaintAllLayers);
        inkTop[alignment] = firstInkedRow(canvas.getPicture());
        EXPECT_EQ(wrapped.label->getVerticalAlignment(), alignment == "top" ? 256 : alignment == "bottom" ? 16 : 0);
    }
    // Glyphs need not touch the top of their line, so the first ink may lie lower than the margin
    // of 3. That is why the other two alignments are compared with this row and not with fixed
    // ones. A picture without ink gives -1 and stops the test here.
    ASSERT_GE(inkTop["top"], 3);
    EXPECT_EQ(inkTop["center"], inkTop["top"] + 10);
    EXPECT_EQ(inkTop["bottom"], inkTop["top"] + 20);
}

} // namespace
} // namespace OV::QWL
