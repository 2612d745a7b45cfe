// The one-line text field: caret, selection and composition over a byte offset model, keys and pointer, clipboard,
// drags and painting.

#include "OV/QWL/TextEdit.h"

#include "OV/GP/StringUtils.h"
#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/Pane.h"
#include "OV/UIA/DragDrop.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/InputState.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"
#include "Utf8Steps.h"

#include <algorithm>
#include <cmath>

namespace OV::QWL {

namespace {

using namespace UIA::DragDropSupport;

// Keeps the low 17 bits of a key word, which hold the key itself; modifiers are tested on the
// whole word.
constexpr std::uint32_t kEditKeyCodeBits = 0x1FFFF;
constexpr std::uint32_t kEditKeyA = 'A';
constexpr std::uint32_t kEditKeyC = 'C';
constexpr std::uint32_t kEditKeyV = 'V';
constexpr std::uint32_t kEditKeyX = 'X';
// The pane's tick settings the edit reads.
constexpr int kEditCaretAfterInputSetting = 0;
// Auto-scroll waits for the first setting once when the pointer leaves the text area, then for the
// repeat setting between steps.
constexpr int kFirstAutoScrollSetting = 1;
constexpr int kAutoScrollRepeatSetting = 2;
constexpr int kEditCaretBlinkSetting = 4;
// Milliseconds a press inside the selection must last before a move drags the selection.
constexpr std::uint32_t kSelectionDragDelay = 200;

// Rounds to the nearest unit, halves away from zero: 15 pixels at scale 2 give 7.5 and so 8 units.
// A scale of zero or less counts as 1, which avoids the division by zero.
std::int32_t editPixelsToUnits(std::int64_t pixels, float scale) {
    return std::int32_t(std::llround(double(pixels) / double(scale > 0.0f ? scale : 1.0f)));
}

std::int32_t editUnitsToPixels(std::int32_t units, float scale) {
    return std::int32_t(std::lroundf(float(units) * scale));
}

// Only these three bytes separate words, so punctuation belongs to the word around it: "a,b" is
// one word. All three are ASCII and cannot occur inside a multi-byte UTF-8 character.
bool isWordDelimiter(char byte) {
    return byte == ' ' || byte == '\r' || byte == '\n';
}

} // namespace

TextEdit::TextEdit() {
    setDragDelay(kSelectionDragDelay);
    setDragCallbacks([this](const GP::Point& point) { return canStartDragAt(point); },
                     [this](UIA::MouseEventData*) { startSelectionDrag(); });
    addTextDropHandler(
        [this](UIA::DragDropRequestEventData* request) {
            return acceptDrag(this, request, kDropEffectCopy | kDropEffectMove);
        },
        [this](UIA::DragDropReceiveEventData* event, const std::string& text) { return receiveDrop(event, text); });
}

TextEdit::~TextEdit() {
    // While this edit is registered, the window's user value points at it, so the pointer has to
    // be cleared before the object goes away.
    registerWithWindow(false);
}

GP::InternedString TextEdit::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("TextEdit");
    return symbol;
}

TextEdit& TextEdit::initTextEdit(const std::string& text, const char* styleName, bool notify) {
    setHoverSensitive(true);
    setAcceptsInput(true);
    setFocusable(true);
    setPaintFunction(&TextEdit::paint);
    invalidate();
    setText(text, notify);
    initStyleName(styleName);
    return *this;
}

// ---------------------------------------------------------------------------------------------------------------
// Text and caret primitives

std::string TextEdit::cleanInput(std::string_view text) {
    // Input is cut at the first control byte, not filtered: "ab\ncd" becomes "ab", and a leading
    // tab leaves nothing. The unsigned cast matters because bytes of multi-byte characters can be
    // negative as plain char and would then count as control bytes.
    const auto control =
        std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    return GP::repairUtf8(text.substr(0, std::size_t(control - text.begin())));
}

void TextEdit::dropSelectionAndMarked() {
    // -1 stands for no range. insertText tests m_markedStart >= 0 to tell whether a composition is
    // in progress.
    m_selectionStart = m_selectionEnd = -1;
    m_markedStart = m_markedEnd = -1;
}

// The central place where the text is replaced. Text equal to the current one after repair returns
// early, leaving caret, selection and marked range as they were and emitting nothing. Callers
// therefore build a changed copy and pass it in; altering m_text first would make the change
// invisible here.
void TextEdit::setText(const std::string& text, bool notify) {
    std::string repaired = GP::repairUtf8(text);
    if (repaired == m_text)
        return;
    m_text = std::move(repaired);
    // The old offset may lie past the end of the new text or inside one of its characters, so it
    // is brought back to a usable position.
    m_caret = std::int32_t(DETAIL::utf8SnapBack(m_text, m_caret));
    dropSelectionAndMarked();
    scrollToCaret();
    invalidate();
    if (notify) {
        textChanged(m_text);
        // While the edit has the input, the commit waits for onFocusChanged. Without the input no
        // such moment will come, so the change is committed at once.
        if (!isInputWidget())
            textCommitted(m_text);
    }
}

// Moves the caret to a byte offset the caller has already aligned to a character. Without extend,
// selection and marked range go even if the caret stays put. With extend, the selection end at the
// caret moves: range 2 to 5 with the caret at 5, extended to 7, becomes 2 to 7. Extending it to 1
// instead stores start 2 and end 1, so code that reads the range has to take the minimum and
// maximum.
void TextEdit::setCaret(std::int32_t offset, bool extend) {
    if (!extend)
        dropSelectionAndMarked();
    if (offset != m_caret) {
        if (extend && hasSelection()) {
            if (m_caret < m_selectionEnd)
                m_selectionStart = offset;
            else
                m_selectionEnd = offset;
        } else if (extend) {
            // With no selection yet, the old caret position becomes the fixed end of a new one.
            m_selectionStart = std::min(m_caret, offset);
            m_selectionEnd = std::max(m_caret, offset);
        }
        if (extend)
            m_markedStart = m_markedEnd = -1;
        m_caret = offset;
        invalidate();
    }
    // Runs even when the caret did not move, since the text or the size may have changed since the
    // last scroll.
    scrollToCaret();
}

void TextEdit::setCaretAt(std::int64_t offset, bool extend) {
    setCaret(std::int32_t(DETAIL::utf8SnapBack(m_text, offset)), extend);
}

// Counts code points rather than bytes, so one step crosses a whole multi-byte character.
void TextEdit::moveCaretBy(std::int32_t codePoints, bool extend) {
    const std::size_t from = DETAIL::utf8SnapBack(m_text, m_caret);
    setCaret(std::int32_t(DETAIL::stepCodePoints(m_text, from, codePoints)), extend);
}

// Removes the selected bytes through setText and puts the caret where they began: "hello world"
// with 5 to 11 selected becomes "hello" with the caret at 5. Returns false when nothing was
// selected.
bool TextEdit::deleteSelection() {
    if (!hasSelection())
        return false;
    // Ordering copes with a reversed range, and clamping keeps erase from throwing on an offset
    // past the end.
    const auto lower = std::size_t(
        std::clamp<std::int64_t>(std::min(m_selectionStart, m_selectionEnd), 0, std::int64_t(m_text.size())));
    const auto upper = std::size_t(
        std::clamp<std::int64_t>(std::max(m_selectionStart, m_selectionEnd), 0, std::int64_t(m_text.size())));
    std::string remaining = m_text;
    remaining.erase(lower, upper - lower);
    setText(remaining, true);
    // setText has only adjusted the old caret, which may have stood at the far end of the removed
    // range, so the caret is placed explicitly.
    m_caret = std::int32_t(DETAIL::utf8SnapBack(m_text, std::int64_t(lower)));
    // Needed besides the drop in setText, which is skipped when the clamped range was empty and
    // the text did not change.
    dropSelectionAndMarked();
    scrollToCaret();
    return true;
}

// Without a selection, the character before the caret is selected by an extending step and then
// deleted like any other selection. At offset 0 nothing gets selected and the call does nothing.
void TextEdit::deleteBackward() {
    if (!hasSelection() && m_caret > 0)
        moveCaretBy(-1, true);
    deleteSelection();
}

void TextEdit::deleteForward() {
    if (!hasSelection() && m_caret < std::int32_t(m_text.size()))
        moveCaretBy(1, true);
    deleteSelection();
}

// Takes both final text and the changing text of a composition. A composition replaces its own
// marked range on each call: in "ab" with the caret at 2, composing "k" gives "abk" with 2 to 3
// marked, then "ka" gives "abka" with 2 to 4 marked. Final text replaces what is still marked, or
// goes in at the caret, and leaves no mark.
void TextEdit::insertText(const std::string& raw, bool composition, std::int32_t caretInComposition) {
    const std::string text = cleanInput(raw);
    std::int64_t newCaret = m_caret;
    if (!composition) {
        // Checked after cleaning, so input consisting of a control character does not wipe the
        // selection.
        if (text.empty())
            return;
        deleteSelection();
        std::string edited = m_text;
        // Read after deleteSelection, which moves the caret and shortens the text.
        std::size_t at = DETAIL::utf8SnapBack(m_text, m_caret);
        if (m_markedStart >= 0) {
            const std::size_t start = DETAIL::utf8SnapBack(m_text, m_markedStart);
            const std::size_t end = std::max(start, DETAIL::utf8SnapBack(m_text, m_markedEnd));
            edited.erase(start, end - start);
            at = start;
            m_markedStart = m_markedEnd = -1;
        }
        edited.insert(at, text);
        setText(edited, true);
        newCaret = std::int64_t(at + text.size());
    } else {
        // An empty composition with nothing marked has nothing to take back, so it must not delete
        // the selection.
        if (!text.empty() || m_markedStart >= 0)
            deleteSelection();
        const std::size_t caret = DETAIL::utf8SnapBack(m_text, m_caret);
        const std::size_t start = m_markedStart >= 0 ? DETAIL::utf8SnapBack(m_text, m_markedStart) : caret;
        // With nothing marked, start and end are both the caret, and the replace below becomes a
        // plain insertion.
        const std::size_t end = m_markedStart >= 0 ? std::max(start, DETAIL::utf8SnapBack(m_text, m_markedEnd)) : caret;
        std::string edited = m_text;
        edited.replace(start, end - start, text);
        setText(edited, true);
        if (text.empty()) {
            // The composition was taken back: nothing of it stays, and the caret stays where it began.
            setCaret(std::int32_t(DETAIL::utf8SnapBack(m_text, std::int64_t(start))), false);
            return;
        }
        // The marks are set after setText, which drops them whenever the text changes.
        m_markedStart = std::int32_t(start);
        m_markedEnd = std::int32_t(start + text.size());
        // The caret within the composition is limited to its text: for 4 composed bytes, 9 becomes
        // 4 and -1 becomes 0.
        const std::int64_t inside = std::clamp<std::int64_t>(caretInComposition, 0, std::int64_t(text.size()));
        newCaret = std::int64_t(start) + inside;
    }
    if (hasSelection()) {
        dropSelectionAndMarked();
    }
    // The caret is written directly because setCaret without extend would drop the marked range
    // just recorded.
    const auto caret = std::int32_t(DETAIL::utf8SnapBack(m_text, newCaret));
    if (caret != m_caret) {
        m_caret = caret;
        invalidate();
    }
    scrollToCaret();
}

// Selects the run between delimiters around the caret. In "foo bar" with the caret at 5, the walk
// back meets the space at 3, so start is 4, and the search forward reaches the end at 7, selecting
// "bar".
void TextEdit::selectWordAtCaret() {
    if (m_text.empty())
        return;
    const std::string_view text = m_text;
    const std::size_t length = text.size();
    const std::size_t caret = std::min(std::size_t(std::max(m_caret, 0)), length);
    // A caret at the end of the text has no byte under it, so the walk starts at the last byte.
    const std::size_t from = std::min(caret, length - 1);
    std::size_t start = 0;
    // Testing before the decrement lets the unsigned index visit offset 0 and stop without
    // wrapping.
    for (std::size_t i = from + 1; i-- > 0;) {
        if (isWordDelimiter(text[i])) {
            start = i >= 1 ? std::min(i + 1, length) : 0;
            break;
        }
    }
    const auto delimiterFrom = [&](std::size_t position) {
        const auto found = std::find_if(text.begin() + std::ptrdiff_t(position), text.end(), isWordDelimiter);
        return std::size_t(found - text.begin());
    };
    std::size_t end = delimiterFrom(caret);
    // A caret on a delimiter finds that delimiter as the end. In "foo bar" with the caret at 3,
    // start is 4 and end is 3, so the search is repeated from 4 and gives 7: the following word is
    // taken.
    if (end <= start && end != length)
        end = delimiterFrom(start);
    // Has to come before the selection is stored, since it drops the old one.
    setCaret(std::int32_t(DETAIL::utf8SnapBack(text, std::int64_t(end))), false);
    m_selectionStart = std::int32_t(start);
    m_selectionEnd = std::int32_t(end);
    m_markedStart = m_markedEnd = -1;
    invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Measuring and scrolling

std::int32_t TextEdit::innerWidth() const {
    const Margins& margin = getMargin();
    return getSize().width - margin.left - margin.right;
}

std::int32_t TextEdit::widthOf(std::size_t from, std::size_t to) {
    // The font is asked for only in a pane. Without one, widths are 0, so the text can be set and
    // the caret moved before the edit is shown.
    UIA::Font* font = getPane() != nullptr ? m_panelDrawer.fontFor(*this) : nullptr;
    from = std::min(from, m_text.size());
    to = std::min(to, m_text.size());
    if (font == nullptr || to <= from)
        return 0;
    return editPixelsToUnits(font->textWidth(m_text.data() + from, std::ptrdiff_t(to - from)), getScaleFactor());
}

// Measures from the start of the text, not from the scroll offset, so the result can serve
// directly as a scroll offset.
std::size_t TextEdit::bytesCovering(std::int32_t width) {
    UIA::Font* font = getPane() != nullptr ? m_panelDrawer.fontFor(*this) : nullptr;
    if (font == nullptr)
        return 0;
    return font->fitText(m_text.c_str(), editUnitsToPixels(width, getScaleFactor()), UIA::kFitInclusive);
}

std::int32_t TextEdit::alignmentOffset() {
    UIA::Font* font = getPane() != nullptr ? m_panelDrawer.fontFor(*this) : nullptr;
    const ComputedStyle* style = m_panelDrawer.refreshStyle(*this);
    if (font == nullptr || style == nullptr)
        return 0;
    const float scale = getScaleFactor();
    // Alignment is worked out for the text from the scroll offset on. Painting adds this offset
    // and hitTest subtracts it, so the two must use the same value.
    const char* visible = m_text.c_str() + std::min(std::size_t(std::max(m_scrollOffset, 0)), m_text.size());
    return editPixelsToUnits(
        font->alignmentOffset(visible, style->alignmentFlags(), editUnitsToPixels(innerWidth(), scale)), scale);
}

// Keeps the caret in view. m_scrollOffset is a byte offset of the first visible character, not a
// distance. Take 30 one-byte characters, each 10 units wide, in 100 units: the furthest scroll is
// about 20. A caret at 25 needs about 15, and moving it back to 5 then scrolls to 5.
void TextEdit::scrollToCaret() {
    const std::int32_t before = m_scrollOffset;
    const std::int32_t available = innerWidth();
    const std::int32_t textWidth = widthOf(0, m_text.size());
    if (textWidth <= available) {
        m_scrollOffset = 0;
        invalidate();
        return;
    }
    const auto maxScroll = std::int32_t(bytesCovering(textWidth - available));
    // After the text shrinks or the field widens, the old offset can lie beyond the furthest
    // useful one and would leave empty space at the right.
    if (m_scrollOffset > maxScroll) {
        m_scrollOffset = std::min(m_caret, maxScroll);
    } else if (m_caret < m_scrollOffset) {
        m_scrollOffset = m_caret;
    } else {
        m_scrollOffset = std::int32_t(DETAIL::utf8SnapBack(m_text, m_scrollOffset));
        const std::int32_t toCaret = widthOf(0, std::size_t(std::max(m_caret, 0)));
        // Taking the larger value scrolls forward only as far as the caret requires and leaves the
        // view still when the caret is already visible.
        if (m_caret > m_scrollOffset && toCaret > available)
            m_scrollOffset = std::max(m_scrollOffset, std::int32_t(bytesCovering(toCaret - available)));
    }
    if (m_scrollOffset != before)
        invalidate();
}

std::int32_t TextEdit::hitTest(const Point& point) {
    const Margins& margin = getMargin();
    // Points in the margins give the current caret, so a press there does not move it; drags that
    // leave the text area are handled by auto-scroll.
    if (point.x < margin.left || point.x >= getSize().width - margin.right)
        return m_caret;
    UIA::Font* font = getPane() != nullptr ? m_panelDrawer.fontFor(*this) : nullptr;
    if (font == nullptr)
        return m_caret;
    const std::size_t scroll = std::min(std::size_t(std::max(m_scrollOffset, 0)), m_text.size());
    const std::int32_t pixels = editUnitsToPixels(point.x - margin.left - alignmentOffset(), getScaleFactor());
    const std::size_t fitting = font->charsFitting(m_text.c_str() + scroll, pixels, false);
    // The font counts from the first visible character, so the scroll offset is added back to get
    // an offset in the whole text.
    return std::int32_t(std::min(scroll + fitting, m_text.size()));
}

// ---------------------------------------------------------------------------------------------------------------
// The input method's target

void TextEdit::setSelectedRange(UIA::TextRange range) {
    // The length may be negative: start 5 with length -3 ends at 2. The selection keeps that
    // order, unlike the marked range.
    const std::int64_t end = std::int64_t(range.start) + std::clamp<std::int64_t>(range.length, INT32_MIN, INT32_MAX);
    m_selectionStart = std::int32_t(DETAIL::utf8SnapBack(m_text, range.start));
    m_selectionEnd = std::int32_t(DETAIL::utf8SnapBack(m_text, end));
    invalidate();
}

UIA::TextRange TextEdit::getSelectedRange() const {
    // Without a selection this gives start -1 and length 0; a reversed selection gives a negative
    // length.
    return {m_selectionStart, std::int64_t(m_selectionEnd) - m_selectionStart};
}

// The caret stays where it is, so a caller that wants it at the end has to move it first.
void TextEdit::selectAll() {
    const auto length = std::int32_t(m_text.size());
    if (m_selectionStart != 0 || m_selectionEnd != length) {
        m_selectionStart = 0;
        m_selectionEnd = length;
        m_markedStart = m_markedEnd = -1;
        invalidate();
    }
    m_markedStart = m_markedEnd = -1;
}

GP::Rect TextEdit::getScreenRect() const {
    const Point& origin = getAbsolutePosition();
    // Outside a pane there is nothing to map to the screen, and the edit's own position is used as
    // it is.
    const Point screen = getPane() != nullptr ? getPane()->mapToScreen(origin) : origin;
    return {screen.x, screen.y, screen.x + getSize().width, screen.y + getSize().height};
}

void TextEdit::setMarkedRange(UIA::TextRange range) {
    const std::int64_t end = std::int64_t(range.start) + std::clamp<std::int64_t>(range.length, INT32_MIN, INT32_MAX);
    m_markedStart = std::int32_t(DETAIL::utf8SnapBack(m_text, range.start));
    m_markedEnd = std::int32_t(DETAIL::utf8SnapBack(m_text, end));
    // Painting underlines only when the end lies after the start, and insertText replaces from
    // start to end, so a reversed range is turned round here.
    if (m_markedEnd < m_markedStart)
        std::swap(m_markedStart, m_markedEnd);
    invalidate();
}

UIA::TextRange TextEdit::getMarkedRange() const {
    return {m_markedStart, std::int64_t(m_markedEnd) - m_markedStart};
}

// ---------------------------------------------------------------------------------------------------------------
// Editing role

void TextEdit::registerWithWindow(bool registered) {
    // Makes repeated calls harmless and keeps an edit that was not registered from clearing the
    // value another one has set.
    if (registered == m_registeredWithWindow)
        return;
    m_registeredWithWindow = registered;
    Pane* pane = getPane();
    if (pane == nullptr)
        return;
    // The pointer is converted to TextInputBase before it becomes an integer, because a base class
    // can sit at a different address within the object. Code that reads the value has to cast it
    // back to that same type.
    if (registered)
        pane->setWindowUserValue(reinterpret_cast<std::intptr_t>(static_cast<UIA::TextInputBase*>(this)));
    else
        pane->clearWindowUserValue();
}

// Shows the caret at once and puts off the next blink by the given time, so it does not vanish
// while the user is typing.
void TextEdit::restartCaret(std::int32_t ticks) {
    startTimer(ticks);
    m_caretVisible = true;
    invalidate();
}

void TextEdit::giveUpInput() {
    if (Pane* pane = getPane(); pane != nullptr && isInputWidget())
        pane->restorePreviousFocus();
}

// Compares the actual input role with m_editing, so each gain or loss is handled once even if the
// call is repeated.
void TextEdit::onFocusChanged() {
    Pane* pane = getPane();
    const bool input = isInputWidget();
    if (input && !m_editing) {
        m_editing = true;
        registerWithWindow(true);
        editingStarted();
        // Stored after editingStarted, so text set by a listener of that signal counts as the
        // starting text. Escape returns to it, and the end of editing compares against it.
        m_committedText = m_text;
        if (pane != nullptr)
            restartCaret(pane->getTimingSetting(kEditCaretAfterInputSetting));
    } else if (!input && m_editing) {
        m_editing = false;
        startTimer(0);
        m_caretVisible = false;
        m_autoScroll = 0;
        dropSelectionAndMarked();
        // Going back to the start makes an idle field show the beginning of its text.
        m_caret = 0;
        scrollToCaret();
        invalidate();
        // An unchanged text is not committed. The commit comes before editingEnded, so listeners
        // of the latter run after the value has been reported.
        if (m_text != m_committedText)
            textCommitted(m_text);
        registerWithWindow(false);
        editingEnded();
    }
}

void TextEdit::onLiveChanged(bool live) {
    if (live)
        return;
    registerWithWindow(false);
    // A widget that leaves its pane is forgotten without being told: the next editing starts afresh.
    m_editing = false;
    m_caretVisible = false;
    m_autoScroll = 0;
}

void TextEdit::applyStyle() {
    m_caretWidth = getStyleInt("cursor-width", m_caretWidth);
    Widget::applyStyle();
}

// ---------------------------------------------------------------------------------------------------------------
// Keys

bool TextEdit::onKey(unsigned code, void* data) {
    Pane* pane = getPane();
    // The handlers below read through data without checking it again.
    if (pane == nullptr || data == nullptr)
        return false;
    bool handled = false;
    // Without the input only key presses count: Tab is reported, Enter starts editing with the
    // caret at 0, and other keys are left to the caller.
    if (!isInputWidget()) {
        if (code != UIA::kKeyDownEventCode)
            return false;
        const std::uint32_t keyWord = static_cast<const UIA::KeyDownEventData*>(data)->keyCode;
        const std::uint32_t key = keyWord & kEditKeyCodeBits;
        if (key == UIA::kKeyTab) {
            tabPressed((keyWord & UIA::kModifierShift) != 0);
            handled = true;
        } else if (key == UIA::kKeyEnter) {
            dropSelectionAndMarked();
            m_caret = 0;
            scrollToCaret();
            pane->setInputWidget(this);
            handled = true;
        }
    } else {
        handled = onTextInput(code, data);
    }
    // The caret shows steadily for a while after input; an edit that gave up the role keeps no timer.
    if (handled && isInputWidget())
        restartCaret(pane->getTimingSetting(kEditCaretAfterInputSetting));
    return handled;
}

bool TextEdit::onTextInput(unsigned code, void* data) {
    switch (code) {
    case UIA::kKeyDownEventCode:
        return onEditKey(static_cast<const UIA::KeyDownEventData*>(data)->keyCode);
    case UIA::kTextEventCode:
        insertText(static_cast<const char*>(data), false);
        return true;
    case UIA::kDeadKeyTextEventCode: {
        const auto* dead = static_cast<const UIA::DeadKeyEventData*>(data);
        // A missing text is passed on as an empty composition, which removes what was composed so
        // far.
        insertText(dead->text != nullptr ? dead->text : "", true, dead->reserved);
        return true;
    }
    case UIA::kTextEditCommandEventCode:
        return onEditCommand(*static_cast<const UIA::TextEditCommandEventData*>(data));
    default:
        return false;
    }
}

bool TextEdit::onEditKey(std::uint32_t keyWord) {
    const std::uint32_t key = keyWord & kEditKeyCodeBits;
    const bool shift = (keyWord & UIA::kModifierShift) != 0;
    const bool control = (keyWord & UIA::kModifierCtrl) != 0;
    switch (key) {
    case UIA::kKeyEscape:
        // A listener takes over what Escape means: the edited text stays and is committed as the
        // input is lost. Otherwise the starting text is restored first, so onFocusChanged finds
        // nothing to commit.
        if (escapePressed.slotCount() > 0) {
            giveUpInput();
            escapePressed();
        } else {
            setText(m_committedText, true);
            giveUpInput();
        }
        return true;
    case UIA::kKeyBackspace:
        deleteBackward();
        return true;
    case UIA::kKeyTab:
        // The input is given up before the signal, here and for Enter. The other way round, a
        // listener that puts the input back on this edit would lose it again at once.
        giveUpInput();
        tabPressed(shift);
        return true;
    case UIA::kKeyEnter:
        giveUpInput();
        returnPressed();
        return true;
    case UIA::kKeyInsert:
        // Insert without Shift is consumed but does nothing.
        if (shift)
            pasteClipboard();
        return true;
    case UIA::kKeyDelete:
        if (shift)
            cutSelection();
        else
            deleteForward();
        return true;
    case UIA::kKeyHome:
        setCaret(0, shift);
        return true;
    case UIA::kKeyEnd:
        setCaret(std::int32_t(m_text.size()), shift);
        return true;
    case UIA::kKeyLeft:
    case UIA::kKeyRight:
        moveCaretBy(key == UIA::kKeyLeft ? -1 : 1, shift);
        return true;
    default:
        break;
    }
    // Plain letters are not handled as keys; their characters arrive through the text event.
    if (!control)
        return false;
    switch (key) {
    case kEditKeyA:
        selectAll();
        return true;
    case kEditKeyC:
        copySelection();
        return true;
    case kEditKeyV:
        pasteClipboard();
        return true;
    case kEditKeyX:
        cutSelection();
        return true;
    default:
        return false;
    }
}

bool TextEdit::onEditCommand(const UIA::TextEditCommandEventData& command) {
    switch (command.command) {
    case UIA::kTextEditCaretBack:
        // One byte back may land inside a character, and setCaretAt then goes to its start. After
        // a two-byte character at offset 0, the caret goes from 2 to 1 and from there to 0.
        setCaretAt(std::int64_t(m_caret) - 1, command.extend);
        return true;
    case UIA::kTextEditCaretForward:
        moveCaretBy(1, command.extend);
        return true;
    case UIA::kTextEditCaretToStart:
        setCaretAt(0, command.extend);
        return true;
    case UIA::kTextEditCaretToEnd:
        setCaretAt(std::int64_t(m_text.size()), command.extend);
        return true;
    case UIA::kTextEditDeleteForward:
        deleteForward();
        return true;
    case UIA::kTextEditDeleteBackward:
        deleteBackward();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Clipboard

void TextEdit::copySelection() {
    Pane* pane = getPane();
    if (pane == nullptr || !hasSelection())
        return;
    const std::size_t lower = DETAIL::utf8SnapBack(m_text, std::min(m_selectionStart, m_selectionEnd));
    const std::size_t upper = DETAIL::utf8SnapBack(m_text, std::max(m_selectionStart, m_selectionEnd));
    pane->setClipboardText(m_text.substr(lower, upper - lower));
}

void TextEdit::pasteClipboard() {
    // Pasting follows the same path as typing, so it replaces the selection and stops at the first
    // line break or other control byte.
    if (Pane* pane = getPane(); pane != nullptr)
        insertText(pane->getClipboardText(), false);
}

void TextEdit::cutSelection() {
    // Without a pane copySelection would copy nothing, and deleting afterwards would lose the
    // text.
    if (getPane() == nullptr || !hasSelection())
        return;
    copySelection();
    deleteSelection();
}

// ---------------------------------------------------------------------------------------------------------------
// Pointer, timer, drag and drop

void TextEdit::onPointer(unsigned code, void* data) {
    // A press sets the caret, moves extend the selection from it, and the click that follows
    // settles the final position. Each code is a base value plus the button number.
    Pane* pane = getPane();
    if (pane == nullptr || data == nullptr)
        return;
    const auto& event = *static_cast<const UIA::MouseEventData*>(data);
    const Point point{event.x, event.y};
    const bool shift = (event.modifiers & UIA::kModifierShift) != 0;
    const unsigned button = UIA::kMouseButtonLeft;
    if (code == kWidgetPressCode + button) {
        setCaret(hitTest(point), shift);
        restartCaret(pane->getTimingSetting(kEditCaretAfterInputSetting));
    } else if (code == kWidgetReleaseCode + button) {
        m_autoScroll = 0;
    } else if (code == kWidgetClickCode + button) {
        // After a drag the click has to extend as well, or it would collapse the selection the
        // drag has just made.
        setCaret(hitTest(point), shift || m_dragging);
        m_dragging = false;
        m_autoScroll = 0;
        restartCaret(pane->getTimingSetting(kEditCaretAfterInputSetting));
    } else if (code == kWidgetDoubleClickCode + button) {
        restartCaret(pane->getTimingSetting(kEditCaretAfterInputSetting));
        selectWordAtCaret();
    } else if (code == kWidgetDragMoveCode + button) {
        m_dragging = true;
        const Margins& margin = getMargin();
        // -1 means the pointer is left of the text area, 1 right of it and 0 inside; the value
        // also serves as the step in code points for onTimer.
        const std::int32_t direction = point.x < margin.left ? -1 : point.x >= getSize().width - margin.right ? 1 : 0;
        if (direction == 0) {
            m_autoScroll = 0;
            // Stops a pending scroll step, which shares its timer with the blinking caret.
            startTimer(0);
            setCaret(hitTest(point), true);
        } else if (direction != m_autoScroll) {
            // Reached only when the direction changes, so further moves outside the text area do
            // not keep restarting the first delay.
            m_autoScroll = direction;
            startTimer(pane->getTimingSetting(kFirstAutoScrollSetting));
        }
    }
}

void TextEdit::onTimer() {
    Pane* pane = getPane();
    if (pane == nullptr)
        return;
    // One timer serves two purposes. While auto-scroll is on, each tick extends the selection by
    // one code point and setCaret scrolls along; otherwise it toggles the caret.
    if (m_autoScroll != 0) {
        m_caretVisible = true;
        startTimer(pane->getTimingSetting(kAutoScrollRepeatSetting));
        moveCaretBy(m_autoScroll, true);
        return;
    }
    m_caretVisible = !m_caretVisible;
    invalidate();
    startTimer(pane->getTimingSetting(kEditCaretBlinkSetting));
}

bool TextEdit::canStartDragAt(const Point& point) {
    if (!hasSelection())
        return false;
    const std::int32_t at = hitTest(point);
    // The lower end is excluded and the upper end included: with 2 to 5 selected, hits at 3, 4 and
    // 5 can start a drag, while 2 cannot.
    return at > std::min(m_selectionStart, m_selectionEnd) && at <= std::max(m_selectionStart, m_selectionEnd);
}

void TextEdit::startSelectionDrag() {
    if (!hasSelection())
        return;
    const std::size_t lower = DETAIL::utf8SnapBack(m_text, std::min(m_selectionStart, m_selectionEnd));
    const std::size_t upper = DETAIL::utf8SnapBack(m_text, std::max(m_selectionStart, m_selectionEnd));
    std::string dragged = m_text.substr(lower, upper - lower);
    // Line breaks are removed rather than ending the text, so "a\nb" is dragged as "ab".
    std::erase(dragged, '\n');
    // Only copying is offered, and the selected text stays in this edit.
    UIA::startTextDrag(dragged, kDropEffectCopy, nullptr, {});
}

bool TextEdit::receiveDrop(UIA::DragDropReceiveEventData* event, const std::string& text) {
    if (event != nullptr) {
        const Point& origin = getAbsolutePosition();
        // The event's position is made relative to the edit, as hitTest expects: x 130 with the
        // edit at 100 becomes 30. Without an event the text goes in at the present caret.
        setCaret(hitTest({event->x - origin.x, event->y - origin.y}), false);
    }
    // Matters when there is no event and setCaret has not run: insertText would otherwise replace
    // the selection or composition with the dropped text.
    dropSelectionAndMarked();
    insertText(text, false);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Painting

void TextEdit::paint(TextEdit& edit, PaintContext& context) {
    // The layers go from back to front: panel, selection, composition underline, text, caret. The
    // selection box has to precede the text or it would cover it.
    PanelDrawer& drawer = edit.m_panelDrawer;
    drawer.paintPanel(edit, context);
    const ComputedStyle* style = drawer.refreshStyle(edit);
    if (style == nullptr)
        return;
    const Rect inner = innerRectOf(edit);
    const std::string& text = edit.m_text;
    // Clamped because substr below throws when its start lies past the end of the text.
    const auto scroll = std::size_t(std::clamp<std::int64_t>(edit.m_scrollOffset, 0, std::int64_t(text.size())));
    const std::int32_t aligned = edit.alignmentOffset();
    const auto offsetOf = [&](std::int32_t offset) {
        return std::size_t(std::clamp<std::int64_t>(offset, 0, std::int64_t(text.size())));
    };

    if (edit.hasSelection()) {
        // The part scrolled out of view is cut off: with scroll 4 and 2 to 8 selected, only 4 to 8
        // is painted. A selection wholly before the scroll offset gets width 0 and no box.
        const std::size_t lower = std::max(offsetOf(std::min(edit.m_selectionStart, edit.m_selectionEnd)), scroll);
        const std::size_t upper = offsetOf(std::max(edit.m_selectionStart, edit.m_selectionEnd));
        const std::int32_t left = inner.left + aligned + edit.widthOf(scroll, lower);
        const std::int32_t right = std::min(left + edit.widthOf(lower, upper), inner.right);
        if (right > left)
            drawer.paintBox(edit, {left, inner.top, right, inner.bottom}, kSelectionBackgroundColor, context);
    }

    const GP::Point displacement = style->textDisplacement().value_or(GP::Point{});
    if (edit.m_markedEnd > edit.m_markedStart) {
        const std::uint32_t colour = style->resolveColor(kForegroundColor, false, drawer.paletteColorNumber);
        UIA::Font* font = drawer.fontFor(edit);
        if (colour != 0 && font != nullptr) {
            const std::size_t start = std::max(offsetOf(edit.m_markedStart), scroll);
            const std::int32_t x = inner.left + displacement.x + edit.widthOf(scroll, start);
            // The underline sits one line height below the top of the text, with the font's pixels
            // converted to units first.
            const std::int32_t y =
                inner.top + displacement.y + editPixelsToUnits(font->lineHeight(), edit.getScaleFactor());
            const std::int32_t length = edit.widthOf(start, offsetOf(edit.m_markedEnd));
            if (length > 0)
                context.drawHorizontalLine({x, y}, length, colour);
        }
    }

    // Passing only the text from the scroll offset on keeps it in line with the selection and
    // caret, whose positions are measured from the same offset.
    drawer.drawTextIn(edit, text.substr(scroll), inner, context, false);

    if (edit.isInputWidget() && edit.m_caretVisible) {
        const std::uint32_t colour = style->resolveColor(kSelectionForegroundColor, false, 0);
        if (colour != 0) {
            const std::int32_t x = inner.left + aligned + edit.widthOf(scroll, offsetOf(edit.m_caret));
            // The caret is drawn as adjacent vertical lines, one for each unit of m_caretWidth, so
            // a width of 0 draws none.
            for (std::int32_t column = 0; column < edit.m_caretWidth; ++column)
                context.drawLine({x + column, inner.top}, {x + column, inner.bottom}, colour);
        }
    }
}

} // namespace OV::QWL
