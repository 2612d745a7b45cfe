// The one-line text edit on a headless pane: stepping, selection, typing, composition, clipboard, the editing role
// and its signals, scrolling, the pointer with auto-scroll, the input method's target, drags and drops, hostile text;
// and the selectable text edit that swaps it in for a button.

#include "DragDropTestSupport.h"
#include "HostTestSupport.h"
#include "OV/GP/StringUtils.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/QWL/TextEdit.h"
#include "OV/QWL/Window.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/WindowDescription.h"
#include "TextEditTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

using namespace UIA::DragDropSupport;
using Testing::kCtrl;
using Testing::kShift;
using Testing::Log;

// The edit's signals in the order they fire.
void recordSignals(TextEdit& edit, Log& log) {
    // The slots keep a reference to log, so it must outlive the signals they answer. escapePressed
    // gets no slot here, because having one changes what Escape does to the text; a test that
    // wants it connects it itself.
    edit.editingStarted.connect([&log] { log.push_back("started"); });
    edit.textChanged.connect([&log](const std::string& text) { log.push_back("changed " + text); });
    edit.editingEnded.connect([&log] { log.push_back("ended"); });
    edit.textCommitted.connect([&log](const std::string& text) { log.push_back("committed " + text); });
    edit.tabPressed.connect([&log](bool shift) { log.push_back(shift ? "tab 1" : "tab 0"); });
    edit.returnPressed.connect([&log] { log.push_back("return"); });
}

std::shared_ptr<TextEdit> makeEdit(const std::string& text) {
    auto edit = std::make_shared<TextEdit>();
    edit->initTextEdit(text, nullptr, false);
    return edit;
}

struct Edit : Testing::EditTree<TextEdit> {
    // The base builds, places and settles the edit first and the slots come after, so the set-up
    // leaves the log empty.
    explicit Edit(const std::string& text, Size size = {200, 20}) : EditTree(makeEdit(text), size) {
        recordSignals(*edit, signals);
    }
    // Gives the role straight from the pane instead of through Return, which would also move the
    // caret to 0. Clearing the log drops the "started" this causes, so expectations begin with the
    // test's own steps.
    void startEditing() {
        pane.setInputWidget(edit.get());
        signals.clear();
    }
    // "-1,-1" stands for no selection. The start can lie after the end, as in "2,0", since some
    // commands move the end the caret is on without sorting the two.
    std::string selection() const {
        return std::to_string(edit->getSelectionStart()) + "," + std::to_string(edit->getSelectionEnd());
    }
    // The font the edit draws with, so that pointer positions computed from text widths hit the
    // intended character.
    UIA::Font& font() const { return *edit->getPanelDrawer().fontFor(*edit); }

    Log signals;
};

// Carets and ranges count bytes: a is 0, b is 1, the euro sign fills 2 to 4 and the text ends at
// 5. Carets may rest at 0, 1, 2 and 5, while 3 and 4 lie inside a code point.
constexpr const char* kAbEuro = "ab\xE2\x82\xAC"; // a, b and the 3-byte euro sign

TEST(TextEditTests, KeysAndEditCommandsStepOverWholeCodePoints) {
    Testing::LibraryScope library;
    struct Step {
        bool command;
        std::uint32_t code;
        std::uint32_t modifiers = 0; // for a command: extend when not 0
    };
    struct Case {
        const char* name;
        std::int32_t caret;
        std::vector<Step> steps;
        std::string text;
        std::int32_t expectedCaret;
        std::string selection;
        std::string clipboard = "";
    };
    const std::string euro = "\xE2\x82\xAC";
    // Two rows need tracing. With extend, caret 2 goes to the end (2,5), then the same end goes to
    // the start, giving "2,0" rather than a sorted pair. For Ctrl+X, Shift+Left from 2 selects
    // "1,2", the cut puts "b" in the clipboard and leaves four bytes with the caret at 1, and
    // Ctrl+A then selects "0,4" without moving it.
    const std::vector<Case> cases{
        {"Right from 2 passes the euro sign", 2, {{false, UIA::kKeyRight}}, kAbEuro, 5, "-1,-1"},
        {"Left from 5 comes back to 2", 5, {{false, UIA::kKeyLeft}}, kAbEuro, 2, "-1,-1"},
        {"command 0 from 5 goes to 2", 5, {{true, UIA::kTextEditCaretBack}}, kAbEuro, 2, "-1,-1"},
        {"command 1 from 2 goes to 5", 2, {{true, UIA::kTextEditCaretForward}}, kAbEuro, 5, "-1,-1"},
        {"Left at the start and Right at the end stay", 0, {{false, UIA::kKeyLeft}}, kAbEuro, 0, "-1,-1"},
        {"Shift+Right twice selects two",
         0,
         {{false, UIA::kKeyRight, kShift}, {false, UIA::kKeyRight, kShift}},
         kAbEuro,
         2,
         "0,2"},
        {"then Shift+Left gives one back",
         0,
         {{false, UIA::kKeyRight, kShift}, {false, UIA::kKeyRight, kShift}, {false, UIA::kKeyLeft, kShift}},
         kAbEuro,
         1,
         "0,1"},
        {"Shift+Left from the end moves the start end",
         5,
         {{false, UIA::kKeyLeft, kShift}, {false, UIA::kKeyLeft, kShift}},
         kAbEuro,
         1,
         "1,5"},
        {"Shift+Home from the end", 5, {{false, UIA::kKeyHome, kShift}}, kAbEuro, 0, "0,5"},
        {"End, then a plain Left drops the selection",
         0,
         {{false, UIA::kKeyEnd, kShift}, {false, UIA::kKeyLeft}},
         kAbEuro,
         2,
         "-1,-1"},
        {"commands 5 and 4 with extend: the end the caret is on moves",
         2,
         {{true, UIA::kTextEditCaretToEnd, 1}, {true, UIA::kTextEditCaretToStart, 1}},
         kAbEuro,
         0,
         "2,0"},
        {"Backspace after the euro sign deletes its three bytes", 5, {{false, UIA::kKeyBackspace}}, "ab", 2, "-1,-1"},
        {"Delete before it too", 2, {{false, UIA::kKeyDelete}}, "ab", 2, "-1,-1"},
        {"Backspace at the start deletes nothing", 0, {{false, UIA::kKeyBackspace}}, kAbEuro, 0, "-1,-1"},
        {"command 9 deletes backward", 2, {{true, UIA::kTextEditDeleteBackward}}, "a" + euro, 1, "-1,-1"},
        {"command 8 deletes forward", 0, {{true, UIA::kTextEditDeleteForward}}, "b" + euro, 0, "-1,-1"},
        {"Backspace deletes a selection",
         0,
         {{false, UIA::kKeyEnd, kShift}, {false, UIA::kKeyBackspace}},
         "",
         0,
         "-1,-1"},
        {"Shift+Delete cuts it",
         0,
         {{false, UIA::kKeyRight, kShift}, {false, UIA::kKeyRight, kShift}, {false, UIA::kKeyDelete, kShift}},
         euro,
         0,
         "-1,-1",
         "ab"},
        {"Ctrl+X cuts, Ctrl+A selects all and leaves the caret",
         2,
         {{false, UIA::kKeyLeft, kShift}, {false, 'X', kCtrl}, {false, 'A', kCtrl}},
         "a" + euro,
         1,
         "0,4",
         "b"},
        {"Ctrl+C copies", 0, {{false, UIA::kKeyEnd, kShift}, {false, 'C', kCtrl}}, kAbEuro, 5, "0,5", kAbEuro},
        {"Insert alone does nothing", 1, {{false, UIA::kKeyInsert}}, kAbEuro, 1, "-1,-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit(kAbEuro);
        edit.startEditing();
        edit.edit->setCaret(c.caret, false);
        for (const Step& step : c.steps) {
            const bool handled = step.command ? edit.command(std::int32_t(step.code), step.modifiers != 0)
                                              : edit.key(step.code, step.modifiers);
            // Steps that change nothing, such as Left at the start or Insert alone, still have to
            // report the key as handled.
            EXPECT_TRUE(handled) << step.code;
        }
        EXPECT_EQ(edit.edit->getText(), c.text);
        EXPECT_EQ(edit.edit->getCaret(), c.expectedCaret);
        EXPECT_EQ(edit.selection(), c.selection);
        EXPECT_EQ(edit.pane.clipboard, c.clipboard);
    }

    Edit edit(kAbEuro);
    edit.startEditing();
    EXPECT_FALSE(edit.command(3)) << "an unknown edit command is not handled";
    EXPECT_FALSE(edit.key('Q', kCtrl)) << "nor a control key the edit has no use for";
    EXPECT_FALSE(edit.key('A')) << "letters come as text";
}

TEST(TextEditTests, ReturnStartsEditingAtTheStartAndReturnTabAndEscapeEndIt) {
    Testing::LibraryScope library;
    Edit edit("hello");
    // A caret at 3 shows that Return moves it to 0 when editing starts; without that move the x
    // would land after "hel".
    edit.edit->setCaret(3, false);
    // Focus alone does not start editing: the edit takes Tab and Return from here, while arrows
    // and text are refused until it is the input widget.
    edit.pane.setFocusWidget(edit.edit.get());
    EXPECT_TRUE(edit.key(UIA::kKeyTab)) << "Tab while not editing";
    EXPECT_FALSE(edit.key(UIA::kKeyLeft)) << "other keys are not taken while not editing";
    EXPECT_FALSE(edit.type("x"));
    EXPECT_TRUE(edit.key(UIA::kKeyEnter));
    EXPECT_TRUE(edit.edit->isInputWidget());
    EXPECT_EQ(edit.edit->getCaret(), 0);
    EXPECT_TRUE(edit.type("x"));
    EXPECT_EQ(edit.edit->getText(), "xhello") << "the first typed character goes to the start";
    EXPECT_TRUE(edit.key(UIA::kKeyEnter));
    EXPECT_FALSE(edit.edit->isInputWidget());
    // The first Return gives "started" without a "return"; the second commits, ends and then
    // signals the Return. A slot on returnPressed therefore finds the new text committed and
    // editing over.
    EXPECT_EQ(edit.signals, (Log{"tab 0", "started", "changed xhello", "committed xhello", "ended", "return"}));

    edit.signals.clear();
    edit.key(UIA::kKeyEnter);
    edit.key(UIA::kKeyTab, kShift);
    EXPECT_EQ(edit.signals, (Log{"started", "ended", "tab 1"})) << "an unchanged text is not committed";
    EXPECT_EQ(edit.edit->getCommittedText(), "xhello");
}

TEST(TextEditTests, EscapeRestoresTheStartTextUnlessItsSignalHasASlot) {
    Testing::LibraryScope library;
    struct Case {
        bool slot;
        std::string text;
        Log signals;
    };
    // With a slot, Escape keeps "xab" and commits it, then leaves the rest to the slot. Without
    // one it puts back the text from the start of editing, which is a second change and no commit.
    const std::vector<Case> cases{
        {true, "xab", {"changed xab", "committed xab", "ended", "escape"}},
        {false, "ab", {"changed xab", "changed ab", "ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot ? "with a slot" : "without a slot");
        Edit edit("ab");
        if (c.slot)
            edit.edit->escapePressed.connect([&edit] { edit.signals.push_back("escape"); });
        edit.startEditing();
        edit.type("x");
        EXPECT_TRUE(edit.key(UIA::kKeyEscape));
        EXPECT_EQ(edit.edit->getText(), c.text);
        EXPECT_EQ(edit.signals, c.signals);
        EXPECT_FALSE(edit.edit->isInputWidget());
    }
}

TEST(TextEditTests, SetTextNotifiesOnlyForAChangeAndCommitsOnlyWhileNotEditing) {
    Testing::LibraryScope library;
    Edit edit("same");
    edit.edit->setText("same", true);
    EXPECT_TRUE(edit.signals.empty());
    edit.edit->setText("other", true);
    edit.edit->setText("quiet", false);
    edit.startEditing();
    edit.edit->setText("typed", true);
    EXPECT_EQ(edit.signals, (Log{"changed typed"}));
    // Taking the role away commits as Return does, but without a "return" signal. The commit was
    // held back until now because the text was set during editing.
    edit.pane.setInputWidget(nullptr);
    EXPECT_EQ(edit.signals, (Log{"changed typed", "committed typed", "ended"}));

    Edit losing("x");
    losing.startEditing();
    losing.pane.setInputWidget(nullptr);
    EXPECT_EQ(losing.signals, (Log{"ended"})) << "losing the role with an unchanged text";
}

TEST(TextEditTests, TypingReplacesTheSelectionAndPastesStopAtALineBreak) {
    Testing::LibraryScope library;
    Edit edit("hello");
    edit.startEditing();
    // Selects "ell", bytes 1 to 4. Typing removes it ("ho", caret 1) and inserts two bytes, so the
    // caret ends at 3 and the log gets two changes.
    edit.edit->setCaret(1, false);
    edit.edit->setCaret(4, true);
    edit.type("XY");
    EXPECT_EQ(edit.edit->getText(), "hXYo");
    EXPECT_EQ(edit.edit->getCaret(), 3) << "the caret ends after the typed text";
    EXPECT_FALSE(edit.edit->hasSelection());

    // The paste ends before the carriage return: the five bytes "line1" go in at 3, leaving the
    // caret at 8. The rest of the clipboard is not used, since a one-line edit has no second line.
    edit.pane.clipboard = "line1\r\nmore";
    EXPECT_TRUE(edit.key('V', kCtrl));
    EXPECT_EQ(edit.edit->getText(), "hXYline1o");
    EXPECT_EQ(edit.edit->getCaret(), 8);
    edit.pane.clipboard = "!";
    EXPECT_TRUE(edit.key(UIA::kKeyInsert, kShift));
    EXPECT_EQ(edit.edit->getText(), "hXYline1!o");
    EXPECT_EQ(edit.signals, (Log{"changed ho", "changed hXYo", "changed hXYline1o", "changed hXYline1!o"}))
        << "a replaced selection is one change for the deletion and one for the insertion";

    // Both keys are handled although nothing is selected; writing the empty selection out would
    // wipe what the user had copied before.
    edit.pane.clipboard = "kept";
    EXPECT_TRUE(edit.key('C', kCtrl));
    EXPECT_TRUE(edit.key('X', kCtrl));
    EXPECT_EQ(edit.pane.clipboard, "kept") << "copy and cut without a selection leave the clipboard";
}

TEST(TextEditTests, ADoubleClickSelectsTheWordUnderThePointer) {
    Testing::LibraryScope library;
    Edit edit("foo bar");
    const std::int32_t insideA = Testing::unitsOf(edit.font(), "foo b") + 1;
    edit.doubleClick(insideA, 10);
    EXPECT_EQ(edit.selection(), "4,7");
    EXPECT_EQ(edit.edit->getCaret(), 7);
    EXPECT_TRUE(edit.edit->isInputWidget()) << "the click made it the input widget";

    struct Case {
        const char* name;
        std::string text;
        std::int32_t caret;
        std::string selection;
        std::int32_t expectedCaret;
    };
    // Index 3 of "foo bar" is the space, and the search goes on to "bar". In " foo" the space at 0
    // is not seen as a delimiter, so the selection is 0 to 4. In "a\r\nbc d" the line feed at 2
    // and the space at 5 bound bytes 3 to 5. The caret goes to the selection's end.
    const std::vector<Case> cases{
        {"inside the second word", "foo bar", 5, "4,7", 7},
        {"on the space: the word after it", "foo bar", 3, "4,7", 7},
        {"the first word", "foo bar", 1, "0,3", 3},
        {"a delimiter at index 0 counts as none", " foo", 2, "0,4", 4},
        {"carriage return and line feed delimit", "a\r\nbc d", 4, "3,5", 5},
        {"an empty text selects nothing", "", 0, "-1,-1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.edit->setText(c.text, false);
        edit.edit->setCaret(c.caret, false);
        edit.edit->selectWordAtCaret();
        EXPECT_EQ(edit.selection(), c.selection);
        EXPECT_EQ(edit.edit->getCaret(), c.expectedCaret);
    }
}

// Plain ASCII, so byte offsets, code points and carets count alike and shown - 1 is a valid cut
// below.
constexpr const char* kLongText = "The quick brown fox jumps over the lazy dog";

TEST(TextEditTests, EndScrollsTheEndIntoViewAndLosingTheRoleShowsTheStart) {
    Testing::LibraryScope library;
    Edit edit(kLongText, {60, 20});
    const std::int32_t inner = 60;
    edit.startEditing();
    edit.key(UIA::kKeyEnd);
    const std::string text = kLongText;
    const auto shown = std::size_t(edit.edit->getScrollOffset());
    // An offset of 0 would make shown - 1 wrap around to the largest size_t and substr throw, so
    // the test stops here first.
    ASSERT_GT(shown, 0u);
    EXPECT_LE(Testing::unitsOf(edit.font(), text.substr(shown)), inner) << "the end fits from the scroll offset";
    EXPECT_GT(Testing::unitsOf(edit.font(), text.substr(shown - 1)), inner) << "and no earlier byte is needed";

    edit.key(UIA::kKeyLeft);
    EXPECT_EQ(std::size_t(edit.edit->getScrollOffset()), shown) << "a caret still in view does not scroll";
    edit.key(UIA::kKeyHome);
    EXPECT_EQ(edit.edit->getScrollOffset(), 0);
    // Scrolls to the end once more, because the reset on losing the role would prove nothing from
    // offset 0.
    edit.key(UIA::kKeyEnd);
    edit.pane.setInputWidget(nullptr);
    EXPECT_EQ(edit.edit->getScrollOffset(), 0);
    EXPECT_EQ(edit.edit->getCaret(), 0);
}

TEST(TextEditTests, DraggingPastTheRightEdgeScrollsOneCodePointAfterOneTickThenEveryFive) {
    Testing::LibraryScope library;
    Edit edit(kLongText, {60, 20});
    // The press at 55 is inside the 60 wide edit and sets the fixed end of the selection; the drag
    // to 80 leaves it on the right, which turns auto-scroll on.
    edit.press(55, 10);
    const std::int32_t pressed = edit.edit->getCaret();
    edit.drag(80, 10);
    EXPECT_EQ(edit.edit->getAutoScrollDirection(), 1);
    std::vector<std::int32_t> carets;
    // The pointer stays still, so the ticks alone move the caret: on ticks 1, 6 and 11, one code
    // point each. The list holds the distance from the pressed caret after each tick.
    for (int tick = 0; tick < 11; ++tick) {
        edit.tick();
        carets.push_back(edit.edit->getCaret() - pressed);
    }
    EXPECT_EQ(carets, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
    EXPECT_EQ(edit.selection(), std::to_string(pressed) + "," + std::to_string(pressed + 3));
    EXPECT_GT(edit.edit->getScrollOffset(), 0);

    edit.drag(10, 10);
    EXPECT_EQ(edit.edit->getAutoScrollDirection(), 0) << "back inside the text area";
    // The drag back has already moved the caret, so the comparison starts from here. Six ticks are
    // more than the interval of five, long enough to expose a scroll that had not stopped.
    const std::int32_t inside = edit.edit->getCaret();
    edit.tick(6);
    EXPECT_EQ(edit.edit->getCaret(), inside);
    edit.release(10, 10);
    EXPECT_TRUE(edit.edit->hasSelection()) << "the click that ends a drag extends the selection";
    EXPECT_FALSE(edit.edit->isDragging());

    edit.click(2, 10);
    EXPECT_FALSE(edit.edit->hasSelection());
    edit.click(40, 10, kShift);
    EXPECT_TRUE(edit.edit->hasSelection()) << "a Shift click extends from the caret";
    edit.click(2, 10);
    EXPECT_FALSE(edit.edit->hasSelection());
}

TEST(TextEditTests, TheCaretBlinksWhileEditingAndShowsSteadilyAfterInput) {
    Testing::LibraryScope library;
    Edit edit("abc");
    edit.startEditing();
    // Each digit is taken after its tick. The fifth tick is the first toggle, so four ones come
    // first, then five zeros from ticks 5 to 9, and the tenth shows the caret again.
    std::string phases;
    for (int tick = 0; tick < 12; ++tick) {
        edit.tick();
        phases += edit.edit->isCaretVisible() ? '1' : '0';
    }
    EXPECT_EQ(phases, "111100000111") << "shown for 5 ticks, then toggled every 5";
    edit.type("d");
    EXPECT_TRUE(edit.edit->isCaretVisible());
    // The timer entry holds the interval in ticks. It stays in the map with 0 when editing ends,
    // which is why at() can be used again below without throwing.
    EXPECT_EQ(edit.pane.getWidgetTimers().at(edit.edit.get()), 5);
    edit.key(UIA::kKeyEnter);
    EXPECT_FALSE(edit.edit->isCaretVisible());
    EXPECT_EQ(edit.pane.getWidgetTimers().at(edit.edit.get()), 0) << "no timer once editing ended";
}

TEST(TextEditTests, TheInputMethodTargetHoldsRangesToTheTextAndItsCodePoints) {
    Testing::LibraryScope library;
    Edit edit(kAbEuro, {50, 20});
    EXPECT_EQ(edit.pane.windowUserValue, 0);
    edit.startEditing();
    // The window value is an address stored as an integer. It has to be the address of the
    // TextInputBase part, since an object with several bases may keep that part elsewhere than at
    // its own start; the cast back would otherwise point at the wrong bytes.
    UIA::TextInputBase* target = reinterpret_cast<UIA::TextInputBase*>(edit.pane.windowUserValue);
    ASSERT_EQ(target, static_cast<UIA::TextInputBase*>(edit.edit.get()));

    struct Case {
        UIA::TextRange range;
        UIA::TextRange selected;
    };
    // Offsets are bytes. {1, 3} ends at 4, inside the euro sign, and snaps back to 2, leaving
    // length 1. {4, -3} runs from 4 to 1: the start snaps to 2, so the length becomes -1. A
    // selection keeps that direction, while a marked range is checked to have no negative length.
    const std::vector<Case> cases{
        {{1, 3}, {1, 1}},         // b and two bytes of the euro sign: the end snaps back to the sign's start
        {{3, 1}, {2, 0}},         // inside the euro sign: its start
        {{-5, 100}, {0, 5}},      // around the text
        {{4, -3}, {2, -1}},       // a negative length
        {{0, INT64_MAX}, {0, 5}}, // a length beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range.start) + "+" + std::to_string(c.range.length));
        target->setSelectedRange(c.range);
        EXPECT_EQ(target->getSelectedRange(), c.selected);
        target->setMarkedRange(c.range);
        const UIA::TextRange marked = target->getMarkedRange();
        EXPECT_GE(marked.start, 0);
        EXPECT_GE(marked.length, 0);
        EXPECT_LE(marked.start + marked.length, 5);
    }
    target->selectAll();
    EXPECT_EQ(target->getSelectedRange(), (UIA::TextRange{0, 5}));
    EXPECT_EQ(target->getMarkedRange(), (UIA::TextRange{-1, 0}));
    // The rectangle holds edges: the edit sits at (10, 10) and is 50 x 20, so right is 60 and
    // bottom 30.
    EXPECT_EQ(target->getScreenRect(), (GP::Rect{10, 10, 60, 30}));

    edit.pane.setInputWidget(nullptr);
    EXPECT_EQ(edit.pane.windowUserValue, 0) << "cleared when editing ends";
    edit.startEditing();
    // The edit leaves while it holds the role. The window must let go of the address at that
    // moment, or it would keep pointing at an object the pane no longer holds.
    edit.root->removeChild(edit.edit);
    EXPECT_EQ(edit.pane.windowUserValue, 0) << "cleared when the edit leaves the pane";
    edit.root->addChild(edit.edit, "edit");
    edit.settle();
    edit.signals.clear();
    edit.pane.setInputWidget(edit.edit.get());
    EXPECT_EQ(edit.signals, (Log{"started"})) << "an edit that left the pane while editing edits afresh";
    EXPECT_NE(edit.pane.windowUserValue, 0);
}

TEST(TextEditTests, DeadKeyCompositionIsReplacedByTheCommittedCharacter) {
    Testing::LibraryScope library;
    Edit edit("ab");
    edit.startEditing();
    edit.edit->setCaret(2, false);
    EXPECT_FALSE(edit.key('^')) << "the dead key's own key is not the edit's";
    // The caret argument is 0 and counts from the start of the composition, so the caret stays at
    // 2, in front of the marked "^".
    EXPECT_TRUE(edit.compose("^"));
    EXPECT_EQ(edit.edit->getText(), "ab^");
    EXPECT_EQ(edit.edit->getMarkedRange(), (UIA::TextRange{2, 1}));
    EXPECT_EQ(edit.edit->getCaret(), 2) << "the caret 0 bytes into the composition";
    EXPECT_FALSE(edit.key('E'));
    // The two bytes replace the marked one: 3 - 1 + 2 gives length and caret 4. Unlike a
    // typed-over selection this logs a single change, without an intermediate "ab".
    EXPECT_TRUE(edit.type("\xC3\xAA"));
    EXPECT_EQ(edit.edit->getText(), "ab\xC3\xAA");
    EXPECT_EQ(edit.edit->getMarkedRange(), (UIA::TextRange{-1, 0}));
    EXPECT_EQ(edit.edit->getCaret(), 4);
    EXPECT_EQ(edit.signals, (Log{"changed ab^", "changed ab\xC3\xAA"}));

    edit.compose("\xC2\xB4", 99);
    EXPECT_EQ(edit.edit->getCaret(), 6) << "a caret past the composition is held to its end";
    edit.compose("");
    EXPECT_EQ(edit.edit->getText(), "ab\xC3\xAA") << "an empty composition takes the marked text back";
    EXPECT_EQ(edit.edit->getMarkedRange(), (UIA::TextRange{-1, 0}));
    EXPECT_EQ(edit.edit->getCaret(), 4);

    edit.edit->setCaret(0, false);
    edit.edit->setCaret(2, true);
    edit.compose("~");
    EXPECT_EQ(edit.edit->getText(), "~\xC3\xAA") << "a composition replaces the selection";
}

// Time under the test's control: the drag delay is measured with now(), so a test steps clock by
// hand instead of waiting.
class ClockedEdit : public TextEdit {
public:
    std::uint32_t clock = 1000;

protected:
    std::uint32_t now() const override { return clock; }
};

TEST(TextEditTests, TheSelectionDragsOutAsTextAndDroppedTextGoesInAtTheDropPoint) {
    Testing::LibraryScope library;
    auto scripted = std::make_unique<Testing::ScriptedDelegate>();
    // The reference is taken first, because ownership moves away on the next line. It stays good
    // until the delegate is replaced at the end of the test.
    Testing::ScriptedDelegate& delegate = *scripted;
    UIA::setDragDropDelegate(std::move(scripted));
    auto clocked = std::make_shared<ClockedEdit>();
    clocked->initTextEdit("hello world", nullptr, false);
    Testing::EditTree<ClockedEdit> tree(clocked, {200, 20});
    UIA::Font& font = *clocked->getPanelDrawer().fontFor(*clocked);

    tree.pane.setInputWidget(clocked.get());
    clocked->setCaret(0, false);
    clocked->setCaret(5, true);
    const std::int32_t insideE = Testing::unitsOf(font, "h") + 1;
    // The press at clock 1000 falls inside the selected "hello". It must not collapse the
    // selection, as that is the text to be dragged.
    tree.press(insideE, 10);
    EXPECT_EQ(clocked->getSelectionEnd(), 5) << "a press inside the selection is kept for the drag";
    // 100 after the press is too early and 200 is late enough. The drag starts from a move event,
    // so the pointer has to move again after the clock advances.
    clocked->clock = 1100;
    tree.drag(insideE + 30, 10);
    EXPECT_TRUE(delegate.textDrags.empty()) << "not before the drag delay";
    clocked->clock = 1200;
    tree.drag(insideE + 31, 10);
    ASSERT_EQ(delegate.textDrags.size(), 1u);
    EXPECT_EQ(delegate.textDrags[0], std::make_pair(std::string("hello"), std::uint32_t(kDropEffectCopy)));
    tree.release(insideE + 31, 10);

    delegate.text = "X\xFFY\nZ";
    UIA::DragDropRequestEventData request;
    request.allowedEffects = kDropEffectCopy | kDropEffectMove;
    // The request uses the edit's own coordinates, the drop below the window's, which differ by
    // the edit's position (10, 10). One unit into the space puts the text after it, at index 6,
    // and the two bytes that survive bring the caret to 8.
    request.x = Testing::unitsOf(font, "hello") + 1;
    request.y = 5;
    EXPECT_TRUE(clocked->onEvent(UIA::kDragRequestEventCode, &request));
    EXPECT_EQ(request.target, clocked.get());
    EXPECT_EQ(request.chosenEffect, std::uint32_t(kDropEffectMove));
    UIA::DragDropReceiveEventData drop;
    drop.x = 10 + request.x; // the drop comes in window coordinates
    drop.y = 15;
    EXPECT_TRUE(clocked->onEvent(UIA::kDropEventCode, &drop));
    EXPECT_EQ(clocked->getText(), "hello XYworld") << "invalid bytes and the line break on are dropped";
    EXPECT_EQ(clocked->getCaret(), 8);
    // The delegate is global, so it is taken out again before another test runs.
    UIA::setDragDropDelegate(nullptr);
}

// Bytes that are not UTF-8, through every way text enters, then every key the edit takes: nothing throws and the
// stored text stays valid.
TEST(TextEditTests, HostileBytesThroughEveryEntryLeaveValidTextAndNoException) {
    Testing::LibraryScope library;
    auto scripted = std::make_unique<Testing::ScriptedDelegate>();
    Testing::ScriptedDelegate& delegate = *scripted;
    UIA::setDragDropDelegate(std::move(scripted));
    // The explicit length 4 keeps the zero byte and what follows it in the string. setText and
    // insertText get it whole, while type and compose pass a bare pointer, so there the text ends
    // at the zero.
    const std::vector<std::string> hostile{"\xE2\x82",
                                           "a\xC0\xAFz",
                                           "\xED\xA0\x80x",
                                           "\xF8\x88\x80\x80\x80",
                                           "\x80\x80\xE2\x82\xAC\xC3",
                                           std::string("n\0ul", 4),
                                           "\xF4\x90\x80\x80"};
    // Repair leaves well-formed text as it is, so text that comes back unchanged is valid.
    const auto valid = [](const std::string& text) { return GP::repairUtf8(text) == text; };
    Edit edit("", {40, 20});
    edit.pane.setFocusWidget(edit.edit.get());
    edit.edit->escapePressed.connect([] {});
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> keys{{UIA::kKeyEnter, 0},
                                                                    {UIA::kKeyEnd, 0},
                                                                    {UIA::kKeyLeft, kShift},
                                                                    {UIA::kKeyLeft, 0},
                                                                    {UIA::kKeyRight, 0},
                                                                    {UIA::kKeyHome, kShift},
                                                                    {UIA::kKeyBackspace, 0},
                                                                    {UIA::kKeyDelete, 0},
                                                                    {'A', kCtrl},
                                                                    {'C', kCtrl},
                                                                    {'X', kCtrl},
                                                                    {'V', kCtrl},
                                                                    {UIA::kKeyInsert, kShift},
                                                                    {UIA::kKeyDelete, kShift},
                                                                    {UIA::kKeyTab, 0},
                                                                    {UIA::kKeyEscape, 0}};
    for (const std::string& bytes : hostile) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // One edit serves all inputs, so each round starts on what the previous one left behind.
        // The arguments go astray too: a composition caret of 2 may fall inside a code point, -7
        // and the start -1 are negative, and the commands run from 0 to 9 with extend on the even
        // ones. The closing drag to 70 leaves the 40 wide edit, so the ticks run auto-scroll as
        // well.
        EXPECT_NO_THROW({
            edit.edit->setText(bytes + "tail" + bytes, true);
            edit.pane.setInputWidget(edit.edit.get());
            edit.type(bytes);
            edit.compose(bytes, 2);
            edit.type(bytes);
            edit.pane.clipboard = bytes + "p" + bytes;
            edit.key('V', kCtrl);
            edit.pane.clipboard.clear();
            edit.edit->insertText(bytes, true, -7);
            edit.edit->setMarkedRange({1, 3});
            edit.edit->setSelectedRange({-1, 3});
            edit.edit->insertText(bytes, false);
            delegate.text = bytes + "d";
            UIA::DragDropRequestEventData request;
            edit.edit->onEvent(UIA::kDragRequestEventCode, &request);
            UIA::DragDropReceiveEventData drop;
            drop.x = 12;
            edit.edit->onEvent(UIA::kDropEventCode, &drop);
            for (int command = 0; command < 10; ++command)
                edit.command(command, command % 2 == 0);
            for (const auto& [key, modifiers] : keys)
                edit.key(key, modifiers);
            edit.doubleClick(5, 5);
            edit.drag(70, 5);
            edit.tick(3);
            edit.release(70, 5);
        });
        EXPECT_TRUE(valid(edit.edit->getText())) << testing::PrintToString(edit.edit->getText());
        EXPECT_TRUE(valid(edit.pane.clipboard));
    }
    UIA::setDragDropDelegate(nullptr);
}

// On a window host of the headless window system: the platform window holds the editing edit as its text-input
// target, and copy and paste go through the window system's clipboard.
TEST(TextEditHostTests, TheWindowHoldsTheEditingEditAsItsTextInputAndTheClipboardIsTheSystems) {
    Testing::LibraryScope library;
    Testing::HostModule module;
    std::unique_ptr<UIA::IApplication> application = std::make_unique<UIA::Application>();
    ASSERT_TRUE(module.registerApplication(application));
    {
        // The inner scope destroys the window while the application is still registered.
        Window<UIA::PopupWindow> host;
        auto root = Testing::TestWidget::make({200, 40});
        auto edit = makeEdit("abc");
        root->addChild(edit, "edit");
        edit->setMinimumSize({0, 0});
        edit->setSize({150, 20});
        host.setRootWidget(root, "root");
        UIA::WindowDescription description;
        description.flags = UIA::kDescSizeGiven | UIA::kDescClientSize;
        description.right = 200;
        description.bottom = 40;
        UIA::createPopupWindowFromDescription(host, description);
        ASSERT_NE(host.nativeHandle(), 0u);
        Pane& pane = host;
        const auto key = [&pane](std::uint32_t code) {
            UIA::KeyDownEventData data{code};
            return pane.onEvent(UIA::kKeyDownEventCode, &data);
        };

        // The role is given after the native window exists, so the value reaches the platform
        // window.
        pane.setInputWidget(edit.get());
        EXPECT_EQ(host.windowUserValue(),
                  reinterpret_cast<std::intptr_t>(static_cast<UIA::TextInputBase*>(edit.get())));
        EXPECT_TRUE(key('A' | kCtrl));
        EXPECT_TRUE(key('C' | kCtrl));
        EXPECT_EQ(pane.getClipboardText(), "abc");
        pane.setClipboardText("line1\r\nmore");
        // Everything is still selected from Ctrl+A, so the paste replaces "abc" instead of adding
        // to it.
        EXPECT_TRUE(key('V' | kCtrl));
        EXPECT_EQ(edit->getText(), "line1");
        pane.setInputWidget(nullptr);
        EXPECT_EQ(host.windowUserValue(), 0);
    }
    class Discard : public Platform::WindowInputSink {
        void onWindowInput(const Platform::WindowInput&) override {}
    } discard;
    Testing::headless().dispatch(discard);
    module.unregisterApplication();
}

// ---------------------------------------------------------------------------------------------------------------
// The selectable text edit

TEST(SelectableTextEditTests, ADoubleClickEditsWithAllSelectedAndReturnGivesTheTextBackToTheButton) {
    Testing::LibraryScope library;
    auto selectable = std::make_shared<SelectableTextEdit>();
    selectable->setText("name");
    Testing::EditTree<SelectableTextEdit> tree(selectable, {100, 20});
    Log log;
    selectable->editStarted.connect([&log] { log.push_back("editStarted"); });
    selectable->editFinished.connect([&log] { log.push_back("editFinished"); });
    const GP::InternedString isInput = GP::InternedString::fromString("isInput");
    TextEdit& edit = selectable->getTextEdit();
    Button& button = selectable->getButton();
    EXPECT_EQ(selectable->getTypeName().view(), "SelectableTextEdit");
    EXPECT_EQ(selectable->getCurrentIndex(), 0);
    EXPECT_EQ(selectable->findProperty(isInput), nullptr) << "no property before the first edit";
    EXPECT_FALSE(edit.isActive());

    // The single click is tried first, as a double click begins with one: it must leave the button
    // in place.
    tree.click(20, 10);
    EXPECT_TRUE(log.empty()) << "a single click does not edit";
    tree.doubleClick(20, 10);
    tree.settle();
    EXPECT_EQ(log, (Log{"editStarted"}));
    EXPECT_EQ(selectable->getCurrentIndex(), 1);
    EXPECT_TRUE(edit.isActive());
    EXPECT_FALSE(button.isActive());
    EXPECT_TRUE(edit.isInputWidget());
    // Checked with ASSERT since the next line dereferences it. Once set, the property stays and
    // changes between "true" and "false" instead of being removed.
    ASSERT_NE(selectable->findProperty(isInput), nullptr);
    EXPECT_EQ(*selectable->findProperty(isInput), "true");
    EXPECT_EQ(edit.getText(), "name");
    EXPECT_EQ(edit.getSelectedRange(), (UIA::TextRange{0, 4}));
    EXPECT_EQ(edit.getCaret(), 4);

    // All four bytes are selected, so typing replaces the name. Return then ends the edit, which
    // copies "new" to the button and shows it again.
    tree.type("new");
    tree.key(UIA::kKeyEnter);
    tree.settle();
    EXPECT_EQ(log, (Log{"editStarted", "editFinished"}));
    EXPECT_EQ(button.getText(), "new");
    EXPECT_EQ(*selectable->findProperty(isInput), "false");
    EXPECT_EQ(selectable->getCurrentIndex(), 0);
    EXPECT_TRUE(button.isActive());
    EXPECT_FALSE(edit.isActive());
}

} // namespace
} // namespace OV::QWL
