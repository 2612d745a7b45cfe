// The multi-line text edit on a headless pane: movement over wrapped lines with a preferred column, editing and its
// signals, re-wrapping, the pointer, the scroll bar that follows the caret, and hostile text.

#include "DragDropTestSupport.h"
#include "OV/GP/StringUtils.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/MultilineTextEdit.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "TextEditTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using Area = DETAIL::MultilineTextEditContentArea;
using Position = Area::Position;
using Testing::kCtrl;
using Testing::kShift;
using Testing::Log;

// The text goes in before Multi connects its signals, so the initial content never shows up in a
// test's log.
std::shared_ptr<MultilineTextEdit> makeMultiline(const std::string& text) {
    auto edit = std::make_shared<MultilineTextEdit>();
    edit->initMultilineTextEdit(nullptr);
    edit->setText(text, false);
    return edit;
}

std::string toText(const Position& p) {
    return "(" + std::to_string(p.column) + ", " + std::to_string(p.line) + ")";
}

// One multi-line edit in a pane, with its four container signals written to a single log so that
// their order relative to each other is checked as well.
struct Multi : Testing::EditTree<MultilineTextEdit> {
    explicit Multi(const std::string& text, Size size = {200, 100}, const std::string& sheet = {})
        : EditTree(makeMultiline(text), size) {
        // The base constructor has already built the tree when the sheet is loaded, so the style
        // is marked dirty and settled here. Otherwise a test could read the area's properties
        // before the new rules reach it.
        if (!sheet.empty()) {
            ManagerContainer::instance()->styleSheets().mainSheet().loadText(sheet);
            root->markStyleDirty();
            settle();
        }
        MultilineTextEdit& container = *edit;
        // The lambdas capture this, so a Multi has to stay where it was constructed; a copy would
        // still log into the first object.
        container.editingStarted.connect([this] { signals.push_back("started"); });
        container.textChanged.connect([this](const std::string& t) { signals.push_back("changed " + t); });
        container.editingEnded.connect([this] { signals.push_back("ended"); });
        container.textCommitted.connect([this](const std::string& t) { signals.push_back("committed " + t); });
    }
    Area& area() const { return edit->getContent(); }
    // Clearing the log drops the "started" entry, so expected logs list just what the keys cause.
    // A test that wants to see "started" calls setInputWidget itself.
    void startEditing() {
        pane.setInputWidget(edit.get());
        signals.clear();
    }
    std::string caret() const { return toText(area().getCaret()); }
    std::string anchor() const { return toText(area().getAnchor()); }

    Log signals;
};

// Each table row gives a start position and a list of keys, then states the caret, anchor, text
// and signals expected. The steps after the table share one edit because each builds on the text
// left by the one before.
TEST(MultilineTextEditTests, KeysMoveOverLinesKeepingThePreferredColumnAndEdit) {
    Testing::LibraryScope library;
    struct Key {
        std::uint32_t code;
        std::uint32_t modifiers = 0;
    };
    struct Case {
        const char* name;
        std::string text;
        Position start;
        std::vector<Key> keys;
        std::string caret;
        std::string anchor;
        std::string result;
        // Left empty, this asserts that the keys emit nothing, so the rows that only move the
        // caret also prove that movement is silent.
        Log signals = {};
    };
    // Two six-letter lines around a two-letter one: the short middle line is what forces the caret
    // off its column and shows whether the column is remembered. The lines start at bytes 0, 7 and
    // 10.
    const std::string lines = "abcdef\ngh\nijklmn";
    // Down from (5, 0) lands on (2, 1) because "gh" ends there, and a second Down gives (5, 2),
    // not (2, 2). Left, Left, Right from (0, 1) goes through (6, 0) and (5, 0) back to (6, 0).
    // Shift+Down from (0, 0) selects "abcdef" with its line feed, so Delete leaves "gh" as the
    // first line.
    const std::vector<Case> cases{
        {"Down from column 5 stops before the short line's line feed",
         lines,
         {5, 0},
         {{UIA::kKeyDown}},
         "(2, 1)",
         "(2, 1)",
         lines},
        {"and Down again returns to column 5",
         lines,
         {5, 0},
         {{UIA::kKeyDown}, {UIA::kKeyDown}},
         "(5, 2)",
         "(5, 2)",
         lines},
        {"Up at the first line stays on it", lines, {3, 0}, {{UIA::kKeyUp}}, "(3, 0)", "(3, 0)", lines},
        {"End stops before the line feed and typing extends the line",
         lines,
         {1, 0},
         {{UIA::kKeyEnd}},
         "(6, 0)",
         "(6, 0)",
         lines},
        {"Home", lines, {4, 2}, {{UIA::kKeyHome}}, "(0, 2)", "(0, 2)", lines},
        {"Left and Right cross line feeds",
         lines,
         {0, 1},
         {{UIA::kKeyLeft}, {UIA::kKeyLeft}, {UIA::kKeyRight}},
         "(6, 0)",
         "(6, 0)",
         lines},
        {"Shift+Down selects down to the same column",
         "abcdef\nghijkl",
         {3, 0},
         {{UIA::kKeyDown, kShift}},
         "(3, 1)",
         "(3, 0)",
         "abcdef\nghijkl"},
        {"Backspace at the start deletes nothing but tells a change",
         lines,
         {0, 0},
         {{UIA::kKeyBackspace}},
         "(0, 0)",
         "(0, 0)",
         lines,
         {"changed " + lines}},
        {"Backspace joins two lines",
         lines,
         {0, 1},
         {{UIA::kKeyBackspace}},
         "(6, 0)",
         "(6, 0)",
         "abcdefgh\nijklmn",
         {"changed abcdefgh\nijklmn"}},
        {"Delete takes a selection",
         lines,
         {0, 0},
         {{UIA::kKeyDown, kShift}, {UIA::kKeyDelete}},
         "(0, 0)",
         "(0, 0)",
         "gh\nijklmn",
         {"changed gh\nijklmn"}},
        {"Return breaks the line", "ab", {1, 0}, {{UIA::kKeyEnter}}, "(0, 1)", "(0, 1)", "a\nb", {"changed a\nb"}},
        {"Insert and a composition are taken and do nothing",
         "ab",
         {1, 0},
         {{UIA::kKeyInsert}},
         "(1, 0)",
         "(1, 0)",
         "ab"},
        {"Ctrl+A selects all", lines, {2, 1}, {{'A', kCtrl}}, "(6, 2)", "(0, 0)", lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh edit per row keeps the text, the caret and the remembered column from leaking
        // into the next row.
        Multi multi(c.text);
        multi.startEditing();
        // With false the anchor moves along with the caret, so the row starts without a selection;
        // with true the anchor would stay behind.
        multi.area().setCaretPosition(c.start, false);
        for (const Key& key : c.keys)
            EXPECT_TRUE(multi.key(key.code, key.modifiers)) << key.code;
        EXPECT_EQ(multi.caret(), c.caret);
        EXPECT_EQ(multi.anchor(), c.anchor);
        EXPECT_EQ(multi.area().getText(), c.result);
        EXPECT_EQ(multi.signals, c.signals);
    }

    // End has to stop before the line feed: a caret placed after it would put the "X" at the start
    // of "gh".
    Multi multi(lines);
    multi.startEditing();
    multi.area().setCaretPosition({1, 0}, false);
    multi.key(UIA::kKeyEnd);
    multi.type("X");
    EXPECT_EQ(multi.area().getText(), "abcdefX\ngh\nijklmn") << "End, then typing, extends the first line";
    EXPECT_TRUE(multi.compose("^"));
    EXPECT_EQ(multi.area().getText(), "abcdefX\ngh\nijklmn") << "a composition is taken and ignored";
    // The selection runs from (0, 0) to the end of the last line, so the first typed character
    // replaces everything and the others follow it, leaving the caret at column 3.
    multi.key('A', kCtrl);
    multi.type("new");
    EXPECT_EQ(multi.area().getText(), "new") << "select all, then typing replaces the whole text";
    EXPECT_EQ(multi.caret(), "(3, 0)");
    // An unbound shortcut is reported as not taken, unlike Insert above, which is taken although
    // it changes nothing.
    EXPECT_FALSE(multi.key('Q', kCtrl));
    multi.pane.setInputWidget(nullptr);
    EXPECT_FALSE(multi.key(UIA::kKeyLeft)) << "nothing is taken while not editing";
}

// One editing session from taking the input to Escape. The log is not cleared in between, so the
// check after Escape covers the whole sequence, and setInputWidget is called directly to keep
// "started" in it.
TEST(MultilineTextEditTests, ClipboardEscapeAndTheSignalsTheContainerForwards) {
    Testing::LibraryScope library;
    Multi multi("one\ntwo");
    multi.pane.setInputWidget(multi.edit.get());
    EXPECT_TRUE(multi.area().isInputWidget()) << "the container hands the input role to its area";
    EXPECT_EQ(multi.signals, (Log{"started"}));
    multi.area().setCaretPosition({0, 1}, false);
    // The selection holds "two" without the line feed before it, which is why the cut leaves
    // "one\n" and an empty second line.
    multi.key(UIA::kKeyEnd, kShift);
    multi.key('C', kCtrl);
    EXPECT_EQ(multi.pane.clipboard, "two");
    multi.key('X', kCtrl);
    EXPECT_EQ(multi.area().getText(), "one\n");
    multi.pane.clipboard = "line1\r\nmore";
    multi.key('V', kCtrl);
    EXPECT_EQ(multi.area().getText(), "one\nline1\nmore") << "control bytes but the line feed are dropped";
    EXPECT_EQ(multi.caret(), "(4, 2)");
    // Escape restores the text the session began with, tells that as a change and ends the
    // editing. No "committed" entry appears, because the edits were given up.
    multi.key(UIA::kKeyEscape);
    EXPECT_EQ(multi.area().getText(), "one\ntwo");
    EXPECT_FALSE(multi.area().isInputWidget());
    EXPECT_EQ(multi.signals,
              (Log{"started", "changed one\n", "changed one\nline1\nmore", "changed one\ntwo", "ended"}));

    multi.signals.clear();
    // Passing true sends the signals. Outside a session there is no later end of editing to commit
    // the text, so the commit follows the change at once.
    multi.edit->setText("set", true);
    EXPECT_EQ(multi.signals, (Log{"changed set", "committed set"})) << "a change while not editing is committed";
    multi.edit->setText("set", true);
    EXPECT_EQ(multi.signals.size(), 2u) << "the same text changes nothing";
}

// The page size is the area's height divided by the pitch, which is the line height plus the line
// spacing. A sheet sets the spacing so that the outcome does not depend on the font.
TEST(MultilineTextEditTests, PageKeysMoveByTheLinesThatFitAndAPitchBelowOneDividesAsOne) {
    Testing::LibraryScope library;
    // Each of the twenty lines ends in a line feed, so there is a 21st, empty line with index 20,
    // the furthest the caret can go.
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "line " + std::to_string(i) + "\n";
    // A line spacing that makes the pitch 15, and one that makes it negative.
    Multi probe("x");
    // Measured on an edit without a sheet, before the loop loads any spacing.
    const std::int32_t lineHeight = probe.area().lineHeight();
    ASSERT_GT(lineHeight, 0);
    // A pitch of 15 in a height of 100 gives 100 / 15 = 6 lines. The second spacing gives a pitch
    // of -40, which counts as 1: a page is then 100 lines and the caret stops at the last one, 20.
    for (const auto& [spacing, pageLines] : {std::pair{15 - lineHeight, 6}, std::pair{-lineHeight - 40, 20}}) {
        SCOPED_TRACE("line spacing " + std::to_string(spacing));
        Multi multi(text, {200, 100},
                    "MultilineTextEditContentArea { line-spacing: " + std::to_string(spacing) + "; }");
        // The expected page counts hold only if the rule reached the area, so a sheet that did not
        // apply ends the test here.
        ASSERT_EQ(multi.area().getLineSpacing(), spacing);
        multi.startEditing();
        multi.key(UIA::kKeyPageDown);
        EXPECT_EQ(multi.area().getCaret().line, pageLines);
        multi.key(UIA::kKeyPageUp);
        EXPECT_EQ(multi.area().getCaret().line, 0);
        // A click turns a y coordinate into a line, which is the other place where a negative
        // pitch could do harm. Just the absence of an exception is checked, not the line hit.
        EXPECT_NO_THROW(multi.click(20, 60));
    }
}

// Wrapping changes columns and lines but not the text, so the caret and the anchor are compared as
// byte positions before and after the resize.
TEST(MultilineTextEditTests, ReWrappingKeepsCaretAndAnchorOnTheirCharacters) {
    Testing::LibraryScope library;
    Multi multi("aaa bbb ccc ddd eee", {200, 100});
    Area& area = multi.area();
    // The width below is measured with the font the area itself draws with; another font could
    // wrap the text elsewhere.
    UIA::Font& font = *area.getPanelDrawer().fontFor(area);
    // An active scroll bar takes its width from the text, so that width is added to the new size
    // to leave exactly "aaa bbb " for the first line.
    const std::int32_t scrollbar =
        multi.edit->getScrollbar().isActive() ? multi.edit->getScrollbar().getSize().width : 0;
    ASSERT_EQ(area.getLineCount(), 1);
    area.setCaretPosition(area.positionOfPointer(9), false); // after the first c
    // Passing true moves the caret alone, giving a selection from byte 9 to byte 13, just after
    // the first d.
    area.setCaretPosition(area.positionOfPointer(13), true);
    multi.edit->setSize({Testing::unitsOf(font, "aaa bbb ") + scrollbar, 100});
    multi.settle();
    ASSERT_GT(area.getLineCount(), 1);
    EXPECT_EQ(area.bytePosition(area.getCaret()), 13u);
    EXPECT_EQ(area.bytePosition(area.getAnchor()), 9u);
    EXPECT_EQ(area.getCaret().line, 1) << "the caret's character moved to the second line";

    // A first character wider than the area leaves an empty line that is not the last: its column is 0.
    Multi narrow("W", {3, 100});
    Area& thin = narrow.area();
    // Without a minimum size the area can shrink to the 3 units given. The layout request and
    // settle() are needed before the line count reflects that.
    thin.setMinimumSize({0, 0});
    narrow.edit->requestLayout();
    narrow.settle();
    ASSERT_EQ(thin.getLineCount(), 2);
    thin.setCaretPosition({0, 0}, false);
    narrow.startEditing();
    narrow.key(UIA::kKeyEnd);
    EXPECT_EQ(narrow.caret(), "(0, 0)");
    narrow.key(UIA::kKeyDown);
    narrow.key(UIA::kKeyUp);
    EXPECT_EQ(narrow.caret(), "(0, 0)");
    EXPECT_EQ(thin.bytePosition({5, 0}), 0u) << "no byte past the next line's start";
    EXPECT_EQ(thin.bytePosition({5, 9}), 1u) << "nor past the text's end";
}

// The steps depend on each other: the drag leaves a selection, and the plain click at the end has
// to remove it.
TEST(MultilineTextEditTests, PointerSelectsAndADragEndedByAClickKeepsItsSelection) {
    Testing::LibraryScope library;
    Multi multi("first line\nsecond line");
    Area& area = multi.area();
    // A y of pitch + 2 is two units into the second line whatever the font's height.
    const std::int32_t pitch = area.pitch();
    UIA::MouseEventData over = Testing::mouse(30, 20);
    multi.pane.onEvent(UIA::kPointerMoveEventCode, &over);
    EXPECT_EQ(multi.pane.cursorShape, 3) << "the text cursor over the area";
    multi.press(0, 2);
    EXPECT_TRUE(area.isInputWidget());
    EXPECT_EQ(multi.caret(), "(0, 0)");
    // The column reached at x = 40 depends on the font, so afterwards only the caret's line is
    // compared.
    multi.drag(40, pitch + 2);
    multi.release(40, pitch + 2);
    EXPECT_EQ(multi.anchor(), "(0, 0)");
    EXPECT_EQ(area.getCaret().line, 1);
    EXPECT_TRUE(area.hasSelection()) << "the click that ends the drag keeps the selection";
    multi.click(0, 2, kShift);
    EXPECT_EQ(multi.caret(), "(0, 0)");
    multi.click(40, pitch + 2);
    EXPECT_FALSE(area.hasSelection());
    // This point is beyond the 200 by 100 edit, so the move makes the pointer leave the area.
    UIA::MouseEventData away = Testing::mouse(290, 190);
    multi.pane.onEvent(UIA::kPointerMoveEventCode, &away);
    EXPECT_EQ(multi.pane.cursorShape, -1) << "reset on leaving";
}

TEST(MultilineTextEditTests, TheScrollBarFollowsTheCaretAndTheWheel) {
    Testing::LibraryScope library;
    // Starting with "0" and putting the line feed before each further number gives exactly thirty
    // lines. A trailing line feed would add one and break the check of the total.
    std::string text = "0";
    for (int i = 1; i < 30; ++i)
        text += "\n" + std::to_string(i);
    Multi multi(text, {200, 100});
    Area& area = multi.area();
    ScrollbarExt& scrollbar = multi.edit->getScrollbar();
    multi.settle();
    EXPECT_TRUE(scrollbar.isActive()) << "thirty lines do not fit";
    EXPECT_EQ(scrollbar.getTotal(), 30 * area.pitch());
    EXPECT_EQ(scrollbar.getPage(), area.getSize().height);
    multi.startEditing();
    for (int i = 0; i < 20; ++i)
        multi.key(UIA::kKeyDown);
    multi.settle();
    // Several scroll positions can show the caret line, so two bounds are checked instead of one
    // value: its top is not above the view and its bottom is not below it.
    const std::int32_t position = scrollbar.getPosition();
    const std::int32_t caretTop = 20 * area.pitch();
    EXPECT_LE(position, caretTop);
    EXPECT_GE(position + scrollbar.getPage(), caretTop + area.pitch()) << "the caret line is in view";
    // The text is shifted up by the scroll position, so the two must change together; the same is
    // checked again after the wheel.
    EXPECT_EQ(area.getReservedSpace().y, -position);
    UIA::MouseWheelEventData wheel{20, 20, 0, UIA::kWheelStep, 1};
    multi.pane.onEvent(UIA::kWheelEventCode, &wheel);
    EXPECT_EQ(scrollbar.getPosition(), position - area.pitch()) << "a notch up scrolls one line";
    EXPECT_EQ(area.getReservedSpace().y, -scrollbar.getPosition());

    // The edit is not resized: the shorter text alone has to make the scroll bar go away at the
    // next layout.
    multi.edit->setText("short", false);
    multi.settle();
    EXPECT_FALSE(scrollbar.isActive()) << "hidden once the text fits";
}

TEST(MultilineTextEditTests, HostileBytesThroughEveryEntryLeaveValidTextAndNoException) {
    Testing::LibraryScope library;
    auto scripted = std::make_unique<Testing::ScriptedDelegate>();
    // The reference is taken before the pointer is moved away. It can be used only while the
    // delegate stays installed, which lasts until the reset at the end of the test.
    Testing::ScriptedDelegate& delegate = *scripted;
    UIA::setDragDropDelegate(std::move(scripted));
    // The string with the embedded zero is given its length, because a plain literal would be cut
    // off at that zero.
    const std::vector<std::string> hostile{"\xE2\x82",
                                           "a\xC0\xAFz",
                                           "\xED\xA0\x80x\n",
                                           "\xF8\x88\x80\x80\x80",
                                           "\x80\n\xE2\x82\xAC\xC3",
                                           std::string("n\0ul", 4),
                                           "\xF4\x90\x80\x80"};
    // Text counts as valid if repairing it changes nothing.
    const auto valid = [](const std::string& text) { return GP::repairUtf8(text) == text; };
    // One edit serves all the strings, so each round also starts from the state the one before
    // left behind.
    Multi multi("", {60, 60});
    // The order matters: Ctrl+A selects the text for the copy and the cut, the paste then brings
    // it back, and Escape comes last because it ends the editing.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> keys{{UIA::kKeyEnd, 0},
                                                                    {UIA::kKeyLeft, kShift},
                                                                    {UIA::kKeyUp, 0},
                                                                    {UIA::kKeyDown, kShift},
                                                                    {UIA::kKeyHome, kShift},
                                                                    {UIA::kKeyBackspace, 0},
                                                                    {UIA::kKeyDelete, 0},
                                                                    {UIA::kKeyPageDown, 0},
                                                                    {UIA::kKeyPageUp, kShift},
                                                                    {'A', kCtrl},
                                                                    {'C', kCtrl},
                                                                    {'X', kCtrl},
                                                                    {'V', kCtrl},
                                                                    {UIA::kKeyEnter, 0},
                                                                    {UIA::kKeyRight, 0},
                                                                    {UIA::kKeyEscape, 0}};
    for (const std::string& bytes : hostile) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Each way in gets the same bytes: both setText layers, typing, insertText, paste and
        // drop, followed by keys, pointer and a resize. The qualified MultilineText::setText call
        // runs the base version directly, past any override in the area. The new width follows the
        // string's length, so two bytes give 22.
        EXPECT_NO_THROW({
            multi.edit->setText(bytes + "tail" + bytes, true);
            multi.area().DETAIL::MultilineText::setText(bytes);
            multi.area().setText(bytes + bytes);
            multi.startEditing();
            multi.type(bytes);
            multi.area().insertText(bytes);
            multi.pane.clipboard = bytes + "p" + bytes;
            multi.key('V', kCtrl);
            multi.pane.clipboard.clear();
            delegate.text = bytes + "d";
            UIA::DragDropRequestEventData request;
            multi.area().onEvent(UIA::kDragRequestEventCode, &request);
            UIA::DragDropReceiveEventData drop;
            drop.x = 12;
            drop.y = 12;
            multi.area().onEvent(UIA::kDropEventCode, &drop);
            for (const auto& [key, modifiers] : keys)
                multi.key(key, modifiers);
            multi.doubleClick(5, 5);
            multi.drag(50, 40);
            multi.release(50, 40);
            multi.edit->setSize({20 + std::int32_t(bytes.size()), 60});
            multi.settle();
        });
        EXPECT_TRUE(valid(multi.area().getText())) << testing::PrintToString(multi.area().getText());
        // The clipboard was emptied after the paste, so what is checked here comes from the area's
        // own copy or cut and not from the raw bytes planted before.
        EXPECT_TRUE(valid(multi.pane.clipboard));
    }
    // The delegate is global to UIA, so it is taken out again before other tests run.
    UIA::setDragDropDelegate(nullptr);
}

} // namespace
} // namespace OV::QWL
