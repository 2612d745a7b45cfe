// The multi-line text field: the edit area over wrapped lines, and the bar that scrolls it.

#include "OV/QWL/MultilineTextEdit.h"

#include "OV/QWL/ComputedStyle.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/QWL/Slider.h"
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

// The low 17 bits of a key word; onEditKey masks with them to get the key alone and reads the
// modifiers from the unmasked word.
constexpr std::uint32_t kAreaKeyCodeBits = 0x1FFFF;
// Index of the pane timing for the first period after the caret is shown afresh;
// kAreaCaretBlinkSetting is the index for each later toggle in onTimer.
constexpr int kAreaCaretShownSetting = 3;
constexpr int kAreaCaretBlinkSetting = 4;
constexpr std::int32_t kTextCursorShape = 3;
constexpr std::int32_t kLeftTopFlags = 0x1100;
constexpr std::uint32_t kAreaDragDelay = 200;

// Rounds to the nearest unit: 25 pixels at a scale of 1.5 are 16.67 and give 17. A scale of 0 or
// less counts as 1, which keeps the division defined.
std::int32_t areaPixelsToUnits(std::int64_t pixels, float scale) {
    return std::int32_t(std::llround(double(pixels) / double(scale > 0.0f ? scale : 1.0f)));
}

} // namespace

namespace DETAIL {

MultilineTextEditContentArea::MultilineTextEditContentArea() {
    setAcceptsInput(true);
    setFocusable(true);
    setDragDelay(kAreaDragDelay);
    setDragCallbacks([this](const GP::Point& point) { return canStartDragAt(point); },
                     [this](UIA::MouseEventData*) { startSelectionDrag(); });
    addTextDropHandler(
        [this](UIA::DragDropRequestEventData* request) {
            return acceptDrag(this, request, kDropEffectCopy | kDropEffectMove);
        },
        [this](UIA::DragDropReceiveEventData* event, const std::string& text) { return receiveDrop(event, text); });
    // Fills m_lineStarts before any layout, because the position methods index it.
    rebreakText();
}

MultilineTextEditContentArea::~MultilineTextEditContentArea() = default;

GP::InternedString MultilineTextEditContentArea::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("MultilineTextEditContentArea");
    return symbol;
}

// ---------------------------------------------------------------------------------------------------------------
// Positions

std::int64_t MultilineTextEditContentArea::lineLength(std::int64_t line) const {
    if (line < 0 || line >= getLineCount())
        return 0;
    // Line starts are byte offsets into m_text, and entry line + 1 closes a line, the last one
    // included. The length is counted in code points and includes the line's own "\n".
    const std::size_t start = m_lineStarts[std::size_t(line)];
    const std::size_t end = std::max(start, m_lineStarts[std::size_t(line) + 1]);
    return std::int64_t(codePointsBetween(m_text, start, end));
}

std::int64_t MultilineTextEditContentArea::lastColumn(std::int64_t line) const {
    const std::int64_t length = lineLength(line);
    return std::max<std::int64_t>(line + 1 < getLineCount() ? length - 1 : length, 0);
}

MultilineTextEditContentArea::Position MultilineTextEditContentArea::heldToLines(Position position) const {
    const std::int64_t last = std::max<std::int64_t>(getLineCount() - 1, 0);
    position.line = std::clamp<std::int64_t>(position.line, 0, last);
    position.column = std::clamp<std::int64_t>(position.column, 0, lineLength(position.line));
    return position;
}

// A position only has meaning with the line table it was made for. Code that edits or re-wraps the
// text therefore takes the byte first and turns it back with positionOfPointer afterwards.
std::size_t MultilineTextEditContentArea::bytePosition(Position position) const {
    if (getLineCount() <= 0)
        return 0;
    position = heldToLines(position);
    const std::size_t start = m_lineStarts[std::size_t(position.line)];
    const std::size_t end = std::min(std::max(start, m_lineStarts[std::size_t(position.line) + 1]), m_text.size());
    return stepCodePoints(std::string_view(m_text).substr(0, end), start, position.column);
}

MultilineTextEditContentArea::Position MultilineTextEditContentArea::positionOfPointer(std::size_t byte) const {
    byte = std::min(byte, m_text.size());
    const std::int64_t lines = getLineCount();
    std::int64_t line = 0;
    for (std::int64_t i = 0; i < lines; ++i) {
        if (m_lineStarts[std::size_t(i)] <= byte)
            line = i;
        else
            break;
    }
    const std::size_t start = lines > 0 ? m_lineStarts[std::size_t(line)] : 0;
    return {std::int64_t(codePointsBetween(m_text, start, byte)), line};
}

std::int32_t MultilineTextEditContentArea::pitch() {
    // A negative line spacing may make the pitch 0 or less; it divides as 1.
    return std::max(linePitch(), 1);
}

std::int32_t MultilineTextEditContentArea::textHeight() {
    return getLineCount() * pitch();
}

MultilineTextEditContentArea::Position MultilineTextEditContentArea::positionAt(const Point& point) {
    const Margins& margin = getMargin();
    const std::int64_t last = std::max<std::int64_t>(getLineCount() - 1, 0);
    const std::int64_t line =
        std::min<std::int64_t>(std::max(0, point.y - getReservedSpace().y - margin.top) / pitch(), last);
    UIA::Font* font = measuringFont();
    if (font == nullptr || getLineCount() <= 0)
        return {0, line};
    const float scale = getScaleFactor();
    const std::string_view lineText = getLine(std::int32_t(line));
    const std::string first(getLine(0));
    const ComputedStyle* style = m_panelDrawer.refreshStyle(*this);
    const std::int32_t flags = style != nullptr ? style->alignmentFlags() : UIA::kAlignLeft;
    const std::int32_t aligned = areaPixelsToUnits(
        font->alignmentOffset(first.c_str(), flags, std::int32_t(std::lroundf(float(innerWidth()) * scale))), scale);
    // The font measures in pixels while points come in units, so the distance from the text's left
    // edge is scaled up first.
    const auto pixels =
        std::int32_t(std::lroundf(float(point.x - (getReservedSpace().x + margin.left) - aligned) * scale));
    const std::string lineCopy(lineText);
    // The result serves as a byte count and is then counted again in code points, because columns
    // are code points: a two-byte character moves the offset by 2 but the column by 1.
    const std::size_t bytes = std::min(font->charsFitting(lineCopy.c_str(), pixels, false), lineCopy.size());
    const std::size_t start = m_lineStarts[std::size_t(line)];
    return {std::int64_t(codePointsBetween(m_text, start, start + bytes)), line};
}

Rect MultilineTextEditContentArea::caretRect() {
    const Point at = textPosition(std::int32_t(m_caret.column), std::int32_t(m_caret.line));
    return {at.x, at.y, at.x + m_caretWidth, at.y + pitch()};
}

// The anchor may lie on either side of the caret; lowerByte and upperByte put the two in order and
// are equal when nothing is selected.
std::size_t MultilineTextEditContentArea::lowerByte() const {
    return std::min(bytePosition(m_caret), bytePosition(m_anchor));
}

std::size_t MultilineTextEditContentArea::upperByte() const {
    return std::max(bytePosition(m_caret), bytePosition(m_anchor));
}

// ---------------------------------------------------------------------------------------------------------------
// Movement

void MultilineTextEditContentArea::restartCaret() {
    // Shows the caret at once and starts its period again, so it does not blink out during typing.
    // caretMoved comes last, when m_caret is final, and makes the container scroll to it; it is
    // sent even without a pane.
    if (Pane* pane = getPane(); pane != nullptr)
        startTimer(pane->getTimingSetting(kAreaCaretShownSetting));
    m_caretVisible = true;
    invalidate();
    caretMoved();
}

void MultilineTextEditContentArea::setCaretPosition(Position position, bool extend) {
    m_caret = heldToLines(position);
    m_preferredColumn = m_caret.column;
    // Without extend the anchor follows and the selection is emptied; with it the anchor stays and
    // the selection reaches to the new caret.
    if (!extend)
        m_anchor = m_caret;
    restartCaret();
}

void MultilineTextEditContentArea::moveByCharacters(std::int64_t count, bool extend) {
    const std::size_t from = bytePosition(m_caret);
    setCaretPosition(positionOfPointer(stepCodePoints(m_text, from, count)), extend);
}

void MultilineTextEditContentArea::moveByLines(std::int64_t count, bool extend) {
    std::int64_t line = m_caret.line + count;
    if (count < 0 && m_caret.line < -count)
        line = 0;
    line = std::clamp<std::int64_t>(line, 0, std::max<std::int64_t>(getLineCount() - 1, 0));
    // m_preferredColumn is left alone, so a short line does not shorten the aim: from column 10, a
    // line whose last column is 4 puts the caret at 4, and the next long line puts it back at 10.
    m_caret = {std::min(m_preferredColumn, lastColumn(line)), line};
    if (!extend)
        m_anchor = m_caret;
    restartCaret();
}

void MultilineTextEditContentArea::selectAll() {
    m_anchor = {0, 0};
    m_caret = positionOfPointer(m_text.size());
    m_preferredColumn = m_caret.column;
    restartCaret();
}

// ---------------------------------------------------------------------------------------------------------------
// Editing

void MultilineTextEditContentArea::rebreakText() {
    // The table first becomes one line over the whole text, so no offset from before the edit is
    // left when wrapping starts.
    m_lineStarts = {0, m_text.size()};
    breakLines();
}

void MultilineTextEditContentArea::deleteSelection() {
    // Both ends are read while the lines still describe the old text. After the erase, lower is
    // still a valid offset and marks the new caret. No textChanged is sent here, which lets
    // insertText replace a selection and report it once.
    const std::size_t lower = lowerByte();
    const std::size_t upper = upperByte();
    m_text.erase(lower, upper - lower);
    rebreakText();
    m_caret = positionOfPointer(lower);
    m_preferredColumn = m_caret.column;
    m_anchor = m_caret;
    restartCaret();
}

void MultilineTextEditContentArea::deleteSelectionAndNotify() {
    deleteSelection();
    textChanged(m_text);
}

void MultilineTextEditContentArea::insertText(const std::string& raw) {
    const std::string text = sanitizeText(raw);
    // Input with nothing left to insert leaves the selection in place.
    if (text.empty())
        return;
    deleteSelection();
    // The caret's byte before the lines re-wrap: a re-wrap may move its line's start.
    const std::size_t at = bytePosition(m_caret);
    m_text.insert(at, text);
    rebreakText();
    m_caret = positionOfPointer(at + text.size());
    m_preferredColumn = m_caret.column;
    m_anchor = m_caret;
    restartCaret();
    textChanged(m_text);
    // During editing the commit waits for onFocusChanged. A field that is not the input widget,
    // for instance when text is dropped on it, has no editing to end, so it commits at once.
    if (!isInputWidget())
        textCommitted(m_text);
}

void MultilineTextEditContentArea::replaceText(const std::string& raw, bool notify) {
    std::string text = sanitizeText(raw);
    // Compared after sanitizing: a text that comes out the same keeps caret and selection and
    // sends no signal.
    if (text == m_text)
        return;
    m_text = std::move(text);
    rebreakText();
    // The caret keeps its line and column as far as the new text has them, rather than its byte,
    // and the selection is dropped.
    const std::int64_t line = std::clamp<std::int64_t>(m_caret.line, 0, std::max<std::int64_t>(getLineCount() - 1, 0));
    m_caret = {std::clamp<std::int64_t>(m_caret.column, 0, lastColumn(line)), line};
    m_preferredColumn = m_caret.column;
    m_anchor = m_caret;
    restartCaret();
    if (notify) {
        textChanged(m_text);
        if (!isInputWidget())
            textCommitted(m_text);
    }
}

void MultilineTextEditContentArea::setText(const std::string& text) {
    // Sends neither textChanged nor textCommitted, though a different text still raises
    // linesChanged and caretMoved.
    replaceText(text, false);
}

void MultilineTextEditContentArea::copySelection() {
    Pane* pane = getPane();
    if (pane == nullptr || !hasSelection())
        return;
    const std::size_t lower = lowerByte();
    pane->setClipboardText(m_text.substr(lower, upperByte() - lower));
}

void MultilineTextEditContentArea::breakLines() {
    // The signal after each wrap lets the container renew the scroll range. Edits wrap before they
    // call restartCaret, so the range already fits the new text when the caret is scrolled into
    // view.
    MultilineText::breakLines();
    linesChanged();
}

void MultilineTextEditContentArea::layoutChildren() {
    const std::int32_t width = innerWidth();
    if (width != m_lastInnerWidth) {
        const std::size_t caret = bytePosition(m_caret);
        const std::size_t anchor = bytePosition(m_anchor);
        m_lastInnerWidth = width;
        if (m_cachedInnerWidth != width) {
            m_cachedInnerWidth = width;
            breakLines();
        }
        m_caret = positionOfPointer(caret);
        m_anchor = positionOfPointer(anchor);
        m_preferredColumn = m_caret.column;
    } else if (m_cachedInnerWidth != width) {
        m_cachedInnerWidth = width;
        breakLines();
    }
}

void MultilineTextEditContentArea::applyStyle() {
    // A new font or spacing re-wraps the lines: caret and anchor stay on their characters.
    const std::size_t caret = bytePosition(m_caret);
    const std::size_t anchor = bytePosition(m_anchor);
    // caretRect uses this as the caret's width, and paint draws that many vertical lines side by
    // side.
    m_caretWidth = getStyleInt("cursor-width", 1);
    m_lineSpacing = getStyleInt("line-spacing", 0);
    Widget::applyStyle();
    breakLines();
    m_caret = positionOfPointer(caret);
    m_anchor = positionOfPointer(anchor);
    invalidate();
}

// ---------------------------------------------------------------------------------------------------------------
// Input role, keys, pointer and timer

void MultilineTextEditContentArea::onFocusChanged() {
    const bool input = isInputWidget();
    // m_editing reduces repeated notices to one start and one end.
    if (input && !m_editing) {
        m_editing = true;
        // Sent before m_committedText is taken, so a text that a handler sets here counts as the
        // starting text and not as an edit.
        editingStarted();
        m_committedText = m_text;
        restartCaret();
    } else if (!input && m_editing) {
        m_editing = false;
        startTimer(0);
        m_caretVisible = false;
        invalidate();
        // The commit goes out only when the text differs from the one at the start, and ahead of
        // editingEnded.
        if (m_text != m_committedText)
            textCommitted(m_text);
        editingEnded();
    }
}

void MultilineTextEditContentArea::onLiveChanged(bool live) {
    // A widget that leaves its pane is forgotten without being told: the next editing starts afresh.
    if (!live) {
        m_editing = false;
        m_caretVisible = false;
    }
}

bool MultilineTextEditContentArea::onKey(unsigned code, void* data) {
    if (!isInputWidget() || data == nullptr)
        return false;
    // True marks the event as used. Text arrives as a zero-terminated string in an event of its
    // own, apart from the key press, and a dead key is swallowed without inserting anything.
    switch (code) {
    case UIA::kKeyDownEventCode:
        return onEditKey(static_cast<const UIA::KeyDownEventData*>(data)->keyCode);
    case UIA::kTextEventCode:
        insertText(static_cast<const char*>(data));
        return true;
    case UIA::kDeadKeyTextEventCode:
        return true;
    default:
        return false;
    }
}

bool MultilineTextEditContentArea::onEditKey(std::uint32_t keyWord) {
    const std::uint32_t key = keyWord & kAreaKeyCodeBits;
    const bool shift = (keyWord & UIA::kModifierShift) != 0;
    const bool control = (keyWord & UIA::kModifierCtrl) != 0;
    const Margins& margin = getMargin();
    switch (key) {
    case UIA::kKeyEscape:
        // The starting text is put back before the focus leaves, so the comparison in
        // onFocusChanged finds nothing to commit. Handlers of textChanged still hear of the
        // return.
        replaceText(m_committedText, true);
        if (Pane* pane = getPane(); pane != nullptr)
            pane->restorePreviousFocus();
        return true;
    case UIA::kKeyBackspace:
    case UIA::kKeyDelete:
        // With no selection, one character next to the caret is selected first, so both cases
        // share the same deletion.
        if (!hasSelection())
            moveByCharacters(key == UIA::kKeyBackspace ? -1 : 1, true);
        deleteSelectionAndNotify();
        return true;
    case UIA::kKeyEnter:
        insertText("\n");
        return true;
    case UIA::kKeyInsert:
        return true;
    case UIA::kKeyHome:
        setCaretPosition({0, m_caret.line}, shift);
        return true;
    case UIA::kKeyEnd:
        setCaretPosition({lastColumn(m_caret.line), m_caret.line}, shift);
        return true;
    case UIA::kKeyPageUp:
    case UIA::kKeyPageDown: {
        // Only whole lines count: a height of 100 with margins of 4 and 4 and a pitch of 20 gives
        // 92 / 20 = 4 lines.
        const std::int64_t lines = (getSize().height - margin.bottom - margin.top) / pitch();
        moveByLines(key == UIA::kKeyPageUp ? -lines : lines, shift);
        return true;
    }
    case UIA::kKeyUp:
    case UIA::kKeyDown:
        moveByLines(key == UIA::kKeyUp ? -1 : 1, shift);
        return true;
    case UIA::kKeyLeft:
    case UIA::kKeyRight:
        moveByCharacters(key == UIA::kKeyLeft ? -1 : 1, shift);
        return true;
    default:
        break;
    }
    // Letter keys do something only with Ctrl held; the characters of plain typing reach
    // insertText through the text event in onKey.
    if (!control)
        return false;
    switch (key) {
    case 'A':
        selectAll();
        return true;
    case 'C':
        copySelection();
        return true;
    case 'V':
        deleteSelection();
        if (Pane* pane = getPane(); pane != nullptr)
            insertText(pane->getClipboardText());
        return true;
    case 'X':
        // The copy has to come first, since the deletion leaves no selection to copy.
        copySelection();
        deleteSelectionAndNotify();
        return true;
    default:
        return false;
    }
}

void MultilineTextEditContentArea::onPointer(unsigned code, void* data) {
    Pane* pane = getPane();
    if (pane == nullptr || data == nullptr)
        return;
    measuringFont();
    const auto& event = *static_cast<const UIA::MouseEventData*>(data);
    const Point point{event.x, event.y};
    const bool shift = (event.modifiers & UIA::kModifierShift) != 0;
    const unsigned button = UIA::kMouseButtonLeft;
    if (code == UIA::kPointerEnterEventCode) {
        pane->setCursorShape(kTextCursorShape);
    } else if (code == UIA::kPointerLeaveEventCode) {
        pane->resetCursor();
    } else if (code == kWidgetPressCode + button) {
        // The press sets both ends unless Shift is held. The drag moves below change only the
        // caret, so the anchor stays at the press and the selection grows from there.
        setCaretPosition(positionAt(point), shift);
        m_dragged = false;
    } else if (code == kWidgetClickCode + button) {
        // A click that ends a drag must leave the new selection alone; setting the anchor here
        // would empty it.
        if (!m_dragged) {
            m_caret = positionAt(point);
            m_preferredColumn = m_caret.column;
            if (!shift)
                m_anchor = m_caret;
            restartCaret();
        }
        m_dragged = false;
    } else if (code == kWidgetDoubleClickCode + button) {
        restartCaret();
        m_dragged = false;
    } else if (code == kWidgetDragMoveCode + button) {
        m_caret = positionAt(point);
        m_preferredColumn = m_caret.column;
        restartCaret();
        m_dragged = true;
    }
}

void MultilineTextEditContentArea::onTimer() {
    m_caretVisible = !m_caretVisible;
    invalidate();
    // Each toggle arms the timer for the next one, so the blinking goes on only while there is a
    // pane to give the period.
    if (Pane* pane = getPane(); pane != nullptr)
        startTimer(pane->getTimingSetting(kAreaCaretBlinkSetting));
}

// ---------------------------------------------------------------------------------------------------------------
// Drag and drop

bool MultilineTextEditContentArea::canStartDragAt(const Point& point) {
    if (!hasSelection())
        return false;
    const std::size_t at = bytePosition(positionAt(point));
    // The offset at the start of the selection does not count, the one at its end does: for bytes
    // 3 to 7, offsets 4 to 7 can start a drag.
    return at > lowerByte() && at <= upperByte();
}

void MultilineTextEditContentArea::startSelectionDrag() {
    if (!hasSelection())
        return;
    const std::size_t lower = lowerByte();
    // Only copying is offered to the target, and nothing is deleted here, so the dragged text
    // stays in the field.
    UIA::startTextDrag(m_text.substr(lower, upperByte() - lower), kDropEffectCopy, nullptr, {});
}

bool MultilineTextEditContentArea::receiveDrop(UIA::DragDropReceiveEventData* event, const std::string& text) {
    if (event != nullptr) {
        const Point& origin = getAbsolutePosition();
        // Event coordinates are made relative to the widget before positionAt reads them. Setting
        // the caret without extend also empties the selection, which insertText would otherwise
        // replace; with a null event that replacement does happen.
        setCaretPosition(positionAt({event->x - origin.x, event->y - origin.y}), false);
    }
    insertText(text);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Painting

void MultilineTextEditContentArea::paint(PaintContext& context) {
    UIA::Font* font = measuringFont();
    m_panelDrawer.paintPanel(*this, context);
    const ComputedStyle* style = m_panelDrawer.refreshStyle(*this);
    // Without a style only the panel is painted, with no text, selection or caret.
    if (style == nullptr)
        return;
    const Rect inner = innerRectOf(*this);
    const std::int32_t linePitch = pitch();
    const std::size_t lower = lowerByte();
    const std::size_t upper = upperByte();
    // Made from the ordered bytes, so from comes before to whichever way the selection was drawn
    // out.
    const Position from = positionOfPointer(lower);
    const Position to = positionOfPointer(upper);
    for (std::int32_t i = 0; i < getLineCount(); ++i) {
        if (hasSelection() && i >= from.line && i <= to.line) {
            const std::int64_t startColumn = i == from.line ? from.column : 0;
            const std::int64_t endColumn = i == to.line ? to.column : lineLength(i);
            const Point left = textPosition(std::int32_t(startColumn), i);
            const Point right = textPosition(std::int32_t(endColumn), i);
            if (right.x > left.x)
                m_panelDrawer.paintBox(*this, {left.x, left.y, right.x, left.y + linePitch}, kSelectionBackgroundColor,
                                       context);
        }
        const Point origin = textPosition(0, i);
        const Rect box{origin.x, origin.y, origin.x + innerWidth(), origin.y + linePitch};
        // Text of lines scrolled out of the inner rectangle is not drawn.
        if (!intersectRects(box, inner).isEmpty()) {
            std::string line(getLine(i));
            // The line table counts a "\n" as part of the line it ends, so it is taken off the
            // copy before drawing.
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            m_panelDrawer.drawTextLines(*this, line, box, context, kLeftTopFlags, false);
        }
    }
    const std::uint32_t colour = style->resolveColor(kSelectionForegroundColor, false, 0);
    // A colour of 0 means that no caret is drawn.
    if (colour != 0 && m_caretVisible && font != nullptr) {
        const Point at = textPosition(std::int32_t(m_caret.column), std::int32_t(m_caret.line));
        const std::int32_t height = m_lineSpacing + areaPixelsToUnits(font->lineHeight(), getScaleFactor());
        for (std::int32_t column = 0; column < m_caretWidth; ++column)
            context.drawLine({at.x + column, at.y}, {at.x + column, at.y + height}, colour);
    }
}

} // namespace DETAIL

// ---------------------------------------------------------------------------------------------------------------
// The container

MultilineTextEdit::MultilineTextEdit()
    : m_content(std::make_shared<DETAIL::MultilineTextEditContentArea>()),
      m_scrollbar(std::make_shared<ScrollbarExt>()) {
    addChild(m_content, "content");
    addChild(m_scrollbar, "scrollbar");
    DETAIL::MultilineTextEditContentArea& content = *m_content;
    m_connections[0] = m_scrollbar->positionChanged.connect([&content](std::int32_t position) {
        // Scrolling shifts the content by its reserved space: position 40 becomes a y of -40,
        // which positionAt takes off again when it maps a point to a line.
        content.setReservedSpace(0, -position);
        content.invalidate();
    });
    m_scrollbar->setHideWhenFull(true);
    m_scrollbar->updateVisibility();
    m_connections[1] = content.linesChanged.connect([this] { updateScrollbar(); });
    m_connections[2] = content.caretMoved.connect([this, &content] {
        const Rect caret = content.caretRect();
        // Taking off the reserved y turns the caret's place on screen into its place in the whole
        // text, which is what bar positions count: with a reserved y of -40, a caret at 20 is at
        // 60.
        m_scrollbar->ensureVisible(caret.top - content.getReservedSpace().y, caret.bottom - caret.top, 0, 1, 0);
    });
    m_connections[3] = content.editingStarted.connect([this] { editingStarted(); });
    m_connections[4] = content.textChanged.connect([this](const std::string& text) { textChanged(text); });
    m_connections[5] = content.editingEnded.connect([this] { editingEnded(); });
    m_connections[6] = content.textCommitted.connect([this](const std::string& text) { textCommitted(text); });
    setFlexChild(m_content.get());
    setAcceptsInput(true);
    // The container can be focused itself so that onFocusChanged can hand the focus on to the
    // content.
    setFocusable(true);
}

MultilineTextEdit::~MultilineTextEdit() = default;

GP::InternedString MultilineTextEdit::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("MultilineTextEdit");
    return symbol;
}

MultilineTextEdit& MultilineTextEdit::initMultilineTextEdit(const char* styleName) {
    m_content->init(styleName);
    m_scrollbar->initScrollbar(false, 1, 1, styleName);
    initBar(kDirectionLeftToRight, styleName);
    return *this;
}

void MultilineTextEdit::updateScrollbar() {
    Slider& slider = m_scrollbar->getSlider();
    const Margins& margin = m_content->getMargin();
    // The range is the height of all lines against the visible height without margins. Ten lines
    // at a pitch of 20 in an area of 92 give 200 against 92, and one step moves by one line.
    slider.setRange(m_content->textHeight(), m_content->getSize().height - margin.bottom - margin.top);
    m_scrollbar->updateVisibility();
    slider.setStep(m_content->pitch());
}

void MultilineTextEdit::onFocusChanged() {
    Pane* pane = getPane();
    // Moving the focus to the content can bring this method up again while it still runs;
    // m_passingFocus stops that second round.
    if (pane == nullptr || m_passingFocus || !containsFocus())
        return;
    m_passingFocus = true;
    m_content->setFocus();
    pane->setInputWidget(m_content.get());
    m_passingFocus = false;
}

void MultilineTextEdit::afterLayout() {
    Bar::afterLayout();
    // A change of height alone does not re-wrap the lines and sends no linesChanged, yet it
    // changes how much is visible, so the range is renewed here.
    updateScrollbar();
}

void MultilineTextEdit::onWheel(UIA::MouseWheelEventData* data) {
    // Events without vertical movement go to the base class; the others step the slider, whose
    // positionChanged then moves the content.
    if (data == nullptr || data->vertical == 0) {
        Widget::onWheel(data);
        return;
    }
    m_scrollbar->getSlider().step(data->delta);
    m_scrollbar->updateVisibility();
}

} // namespace OV::QWL
