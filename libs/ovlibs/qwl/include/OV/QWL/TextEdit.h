#pragma once

// The one-line text field. It shows a UTF-8 text scrolled so that its caret is visible, and while it is the pane's
// text-input widget ("editing") it takes keys, typed and composed text, edit commands, clipboard keys, pointer
// selection with auto-scroll, and drags of its selection out and drops of text in. Editing starts with Return (or a
// click, or an owner making it the input widget) and ends with Return, Tab, Escape or the loss of the role; what
// happened is told through seven signals.
//
// Offsets are bytes of the text, always at code-point boundaries; the selection is the span between its two ends
// (either may be the larger), (-1, -1) or two equal ends for none. Text from outside (setText, typed, composed,
// pasted or dropped) is stored without the bytes of malformed UTF-8, and ranges an input method sets are held to the
// text and its code points. The edit is also the window's text-input target (UIA::TextInputBase) while editing.
//
// UI thread only; the signals may be connected from any thread.

#include "OV/GP/Signal.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/TextInput.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::QWL {

class TextEdit : public WidgetTemplate<TextEdit>, public UIA::TextInputBase {
public:
    TextEdit();
    ~TextEdit() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    void onLiveChanged(bool live) override;
    void onPointer(unsigned code, void* data) override;
    bool onKey(unsigned code, void* data) override;
    void onTimer() override;
    void onFocusChanged() override;
    // "cursor-width" (the current width when the style has none), then the widget's own style.
    void applyStyle() override;

    // --- the input method's target ---

    void setSelectedRange(UIA::TextRange range) override;
    UIA::TextRange getSelectedRange() const override;
    void selectAll() override;
    GP::Rect getScreenRect() const override;
    void setMarkedRange(UIA::TextRange range) override;
    UIA::TextRange getMarkedRange() const override;

    // --- building and text ---

    // Hover-sensitive, focusable, able to take the input role, painted by paint; then the text and the style name.
    TextEdit& initTextEdit(const std::string& text, const char* styleName, bool notify);
    // A different text replaces the current one: the caret snaps back into it, selection and composition go, the
    // view scrolls to the caret. With notify textChanged fires, and textCommitted too while not editing.
    void setText(const std::string& text, bool notify);
    const std::string& getText() const { return m_text; }
    // The text up to its first control byte, without the bytes of malformed UTF-8.
    static std::string cleanInput(std::string_view text);

    // --- editing primitives ---

    void setCaret(std::int32_t offset, bool extend);
    // The offset held to the text and snapped back to a code point first.
    void setCaretAt(std::int64_t offset, bool extend);
    void moveCaretBy(std::int32_t codePoints, bool extend);
    // True when there was a selection to delete.
    bool deleteSelection();
    void deleteBackward();
    void deleteForward();
    // Committed text (composition false) replaces the selection and the composition; composition text replaces the
    // composition and becomes it, with the caret caretInComposition bytes into it.
    void insertText(const std::string& text, bool composition, std::int32_t caretInComposition = 0);
    // The word around the caret (delimited by space, carriage return and line feed) becomes the selection.
    void selectWordAtCaret();
    void scrollToCaret();
    // The caret offset for a point in widget coordinates; the caret itself for a point outside the text area.
    std::int32_t hitTest(const Point& point);
    void copySelection();
    void pasteClipboard();
    void cutSelection();

    // --- state ---

    bool hasSelection() const { return m_selectionStart != m_selectionEnd; }
    bool isEditing() const { return m_editing; }
    const std::string& getCommittedText() const { return m_committedText; }
    std::int32_t getScrollOffset() const { return m_scrollOffset; }
    std::int32_t getCaret() const { return m_caret; }
    std::int32_t getSelectionStart() const { return m_selectionStart; }
    std::int32_t getSelectionEnd() const { return m_selectionEnd; }
    std::int32_t getMarkedStart() const { return m_markedStart; }
    std::int32_t getMarkedEnd() const { return m_markedEnd; }
    std::int32_t getAutoScrollDirection() const { return m_autoScroll; }
    bool isDragging() const { return m_dragging; }
    bool isCaretVisible() const { return m_caretVisible; }
    std::int32_t getCaretWidth() const { return m_caretWidth; }
    PanelDrawer& getPanelDrawer() { return m_panelDrawer; }

    // The panel, the selection box, the composition underline, the visible text and, while editing, the caret.
    static void paint(TextEdit& edit, PaintContext& context);

    GP::Signal<void()> editingStarted;
    GP::Signal<void(const std::string&)> textChanged;
    GP::Signal<void()> editingEnded;
    GP::Signal<void(const std::string&)> textCommitted;
    // Whether Shift was held.
    GP::Signal<void(bool)> tabPressed;
    GP::Signal<void()> returnPressed;
    // Fires only with a slot connected; without one Escape restores the text of the editing start.
    GP::Signal<void()> escapePressed;

private:
    bool onTextInput(unsigned code, void* data);
    bool onEditKey(std::uint32_t keyWord);
    bool onEditCommand(const UIA::TextEditCommandEventData& command);
    void dropSelectionAndMarked();
    void restartCaret(std::int32_t ticks);
    void giveUpInput();
    void registerWithWindow(bool registered);
    // Widths in widget units of text bytes, with the style font at the widget's scale; 0 without a font.
    std::int32_t widthOf(std::size_t from, std::size_t to);
    std::int32_t innerWidth() const;
    // The horizontal offset of the visible text in the inner width for the style's alignment.
    std::int32_t alignmentOffset();
    // Bytes of text from its start that cover width widget units, the crossing code point counted.
    std::size_t bytesCovering(std::int32_t width);
    bool canStartDragAt(const Point& point);
    void startSelectionDrag();
    bool receiveDrop(UIA::DragDropReceiveEventData* event, const std::string& text);

    std::string m_text;
    std::string m_committedText;
    std::int32_t m_scrollOffset = 0;
    std::int32_t m_caret = 0;
    std::int32_t m_selectionStart = -1;
    std::int32_t m_selectionEnd = -1;
    std::int32_t m_markedStart = -1;
    std::int32_t m_markedEnd = -1;
    std::int32_t m_autoScroll = 0;
    bool m_dragging = false;
    bool m_caretVisible = false;
    std::int32_t m_caretWidth = 1;
    PanelDrawer m_panelDrawer;
    bool m_editing = false;
    bool m_registeredWithWindow = false;
};

} // namespace OV::QWL
