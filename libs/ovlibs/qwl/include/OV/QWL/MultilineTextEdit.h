#pragma once

// The multi-line text field: a bar holding a word-wrapping edit area ("content") and a vertical scroll bar
// ("scrollbar") that follows the text height and keeps the caret line in view.
//
// The area keeps its caret and its selection anchor as (column, line) positions in the wrapped lines: line indexes
// a line, column counts code points from the line's start. The selection is the text between anchor and caret.
// Positions from the pointer, the keys and the text's changes are held to the lines, so a position never names a
// byte past its line's end or the text's end. Text from outside is stored without control bytes (line feeds kept)
// and without the bytes of malformed UTF-8.
//
// UI thread only; the signals may be connected from any thread.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/MultilineText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace OV::UIA {
struct DragDropReceiveEventData;
struct MouseWheelEventData;
} // namespace OV::UIA

namespace OV::QWL {

class ScrollbarExt;

namespace DETAIL {

class MultilineTextEditContentArea : public MultilineText {
public:
    struct Position {
        std::int64_t column = 0;
        std::int64_t line = 0;
        friend constexpr bool operator==(const Position&, const Position&) = default;
    };

    MultilineTextEditContentArea();
    ~MultilineTextEditContentArea() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // A new inner width re-wraps the lines with caret and anchor kept on their characters.
    void layoutChildren() override;
    void paint(PaintContext& context) override;
    void onPointer(unsigned code, void* data) override;
    // Only while the area is the pane's input widget.
    bool onKey(unsigned code, void* data) override;
    void onTimer() override;
    void onFocusChanged() override;
    void onLiveChanged(bool live) override;
    // "cursor-width" (1), "line-spacing" (0), the widget's style, then the lines again.
    void applyStyle() override;
    // As replaceText without notification, so that caret and anchor stay inside the new text.
    void setText(const std::string& text) override;
    // The lines again, then linesChanged.
    void breakLines() override;
    // A different text replaces the current one; caret and anchor go to the caret's place held to the new lines.
    virtual void replaceText(const std::string& text, bool notify);

    void setCaretPosition(Position position, bool extend);
    void moveByCharacters(std::int64_t count, bool extend);
    void moveByLines(std::int64_t count, bool extend);
    // The position of a byte offset: the last line starting at or before it, the code points before it.
    Position positionOfPointer(std::size_t byte) const;
    // The byte offset of a position held to the lines.
    std::size_t bytePosition(Position position) const;
    // The position under a point in widget coordinates.
    Position positionAt(const Point& point);
    // Line height plus line spacing, at least 1.
    std::int32_t pitch();
    // Code points from the line's start to the next line's start.
    std::int64_t lineLength(std::int64_t line) const;
    std::int32_t textHeight();
    bool hasSelection() const { return m_caret != m_anchor; }
    Rect caretRect();
    void deleteSelection();
    void deleteSelectionAndNotify();
    void insertText(const std::string& text);
    void copySelection();
    void selectAll();

    Position getCaret() const { return m_caret; }
    Position getAnchor() const { return m_anchor; }
    std::int64_t getPreferredColumn() const { return m_preferredColumn; }
    const std::string& getCommittedText() const { return m_committedText; }
    bool isCaretVisible() const { return m_caretVisible; }
    std::int32_t getCaretWidth() const { return m_caretWidth; }

    GP::Signal<void()> editingStarted;
    GP::Signal<void(const std::string&)> textChanged;
    GP::Signal<void()> editingEnded;
    GP::Signal<void(const std::string&)> textCommitted;
    GP::Signal<void()> linesChanged;
    GP::Signal<void()> caretMoved;

private:
    // The lines for the current text (one line outside a pane, where nothing is measured).
    void rebreakText();
    // Caret shown, the caret timer restarted, repainted, caretMoved.
    void restartCaret();
    // The column of the last place on the line the caret may take: before a final line feed or wrap character.
    std::int64_t lastColumn(std::int64_t line) const;
    Position heldToLines(Position position) const;
    std::size_t lowerByte() const;
    std::size_t upperByte() const;
    bool onEditKey(std::uint32_t keyWord);
    bool canStartDragAt(const Point& point);
    void startSelectionDrag();
    bool receiveDrop(UIA::DragDropReceiveEventData* event, const std::string& text);

    std::string m_committedText;
    std::int32_t m_caretWidth = 1;
    bool m_caretVisible = false;
    bool m_dragged = false;
    Position m_caret;
    std::int64_t m_preferredColumn = 0;
    Position m_anchor;
    std::int32_t m_lastInnerWidth = 0;
    bool m_editing = false;
};

} // namespace DETAIL

class MultilineTextEdit : public Bar {
public:
    MultilineTextEdit();
    ~MultilineTextEdit() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    // A vertical wheel scrolls; the other axis goes to the parent.
    void onWheel(UIA::MouseWheelEventData* data) override;
    // The focus inside the edit goes to the area, which becomes the pane's input widget.
    void onFocusChanged() override;
    void afterLayout() override;

    // The area's and the scroll bar's style names and the bar's direction (left to right).
    MultilineTextEdit& initMultilineTextEdit(const char* styleName);
    // The scroll bar's range is the text height against the area's inner height, one line a step.
    void updateScrollbar();

    DETAIL::MultilineTextEditContentArea& getContent() const { return *m_content; }
    ScrollbarExt& getScrollbar() const { return *m_scrollbar; }
    const std::string& getText() const { return m_content->getText(); }
    void setText(const std::string& text, bool notify) { m_content->replaceText(text, notify); }

    GP::Signal<void()> editingStarted;
    GP::Signal<void(const std::string&)> textChanged;
    GP::Signal<void()> editingEnded;
    GP::Signal<void(const std::string&)> textCommitted;

private:
    std::shared_ptr<DETAIL::MultilineTextEditContentArea> m_content;
    std::shared_ptr<ScrollbarExt> m_scrollbar;
    GP::ScopedConnection m_connections[7];
    bool m_passingFocus = false;
};

} // namespace OV::QWL
