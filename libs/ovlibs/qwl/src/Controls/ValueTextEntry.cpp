// The value edit's text entry: typing at the end of the text, the whole-text selection and the editing role.

#include "OV/QWL/ValueTextEntry.h"

#include "OV/QWL/Pane.h"
#include "OV/UIA/KeyTranslation.h"
#include "OV/UIA/WindowEvents.h"

namespace OV::QWL {

namespace {

// Edits a value as text, adding and removing at its end. When editing begins, onFocusChanged keeps
// a copy of the text; keys then change the text without notifying, and when editing ends the text
// is compared with the copy and committed if it differs. Enter and Escape both work by giving up
// the input, so the commit is decided in that one place. Selection covers the whole text or
// nothing, and the next typing or Backspace replaces or clears it.
constexpr std::uint32_t kKeyCodeBits = 0x1FFFF;
constexpr std::int32_t kSelectionPhase = 1;

// The text without its last code point.
void dropLastCodePoint(std::string& text) {
    // Continuation bytes of UTF-8 have the form 10xxxxxx and go first, then the lead byte: for C3
    // A9 both bytes are removed, for a plain letter just one.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

} // namespace

ValueTextEntry::ValueTextEntry() = default;

ValueTextEntry::~ValueTextEntry() = default;

GP::InternedString ValueTextEntry::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("ValueTextEntry");
    return symbol;
}

ValueTextEntry& ValueTextEntry::initValueTextEntry(const std::string& text, const char* styleName, bool notify) {
    setHoverSensitive(true);
    setAcceptsInput(true);
    setFocusable(true);
    setPaintFunction(&ValueTextEntry::paintFunction);
    invalidate();
    setText(text, notify);
    initStyleName(styleName);
    return *this;
}

void ValueTextEntry::setText(const std::string& text, bool notify) {
    if (text == getText())
        return;
    m_allSelected = false;
    TextPanel::setText(text);
    // During editing the signal is held back even if asked for; onFocusChanged sends it at the
    // end.
    if (notify && !isEditing())
        textCommitted(getText());
}

void ValueTextEntry::selectAll() {
    if (m_allSelected)
        return;
    m_allSelected = true;
    invalidate();
}

void ValueTextEntry::clearSelection() {
    if (!m_allSelected)
        return;
    m_allSelected = false;
    invalidate();
}

// Does nothing unless editing, so it cannot take the focus from another widget.
void ValueTextEntry::giveUpInput() {
    if (Pane* pane = getPane(); pane != nullptr && isEditing())
        pane->restorePreviousFocus();
}

bool ValueTextEntry::onKey(unsigned code, void* data) {
    // Returning false leaves the key to others while the entry is not being edited.
    if (!isEditing() || data == nullptr)
        return false;
    if (code == UIA::kTextEventCode) {
        const std::string typed(static_cast<const char*>(data));
        // Control characters (Return, Tab, Escape as text) are no part of a value.
        if (typed.empty() || static_cast<unsigned char>(typed.front()) < 0x20 || typed.front() == 0x7F)
            return true;
        // A selected text is replaced as a whole, so the typed text starts from an empty one.
        std::string text = m_allSelected ? std::string() : getText();
        setText(text + typed, false);
        return true;
    }
    if (code != UIA::kKeyDownEventCode)
        return false;
    // Higher bits of the key code are masked off before the comparison with plain keys.
    switch (static_cast<const UIA::KeyDownEventData*>(data)->keyCode & kKeyCodeBits) {
    case UIA::kKeyBackspace: {
        std::string text = m_allSelected ? std::string() : getText();
        if (!m_allSelected)
            dropLastCodePoint(text);
        setText(text, false);
        // setText returns early when the text was already empty and would leave the selection set,
        // so it is cleared here as well.
        clearSelection();
        return true;
    }
    case UIA::kKeyEnter:
        giveUpInput();
        return true;
    case UIA::kKeyEscape:
        // The old text must be back before the input is given up: onFocusChanged then finds no
        // difference and commits nothing.
        setText(m_committedText, false);
        giveUpInput();
        return true;
    default:
        return false;
    }
}

void ValueTextEntry::onFocusChanged() {
    if (isEditing()) {
        // The reference both for Escape and for deciding at the end whether anything changed.
        m_committedText = getText();
        return;
    }
    clearSelection();
    if (getText() != m_committedText)
        textCommitted(getText());
    // Sent after a possible commit, and also when the text stayed the same.
    editingEnded();
}

void ValueTextEntry::paintFunction(ValueTextEntry& entry, PaintContext& context) {
    PanelDrawer& drawer = entry.getPanelDrawer();
    drawer.paintPanel(entry, context);
    // The selection box goes between panel and text so that the text stays readable on top; an
    // empty text gets no box.
    if (entry.m_allSelected && !entry.getText().empty())
        drawer.paintBox(entry, innerRectOf(entry), kSelectionPhase, context);
    drawer.paintText(entry, entry.getText(), context, false);
}

} // namespace OV::QWL
