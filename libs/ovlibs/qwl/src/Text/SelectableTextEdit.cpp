// The button that becomes a text edit.

#include "OV/QWL/SelectableTextEdit.h"

#include "OV/QWL/Button.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/TextEdit.h"

namespace OV::QWL {

namespace {

// The two indices follow the order in which the constructor adds the children.
constexpr std::int32_t kButtonIndex = 0;
constexpr std::int32_t kEditIndex = 1;

GP::InternedString isInputProperty() {
    static const GP::InternedString name = GP::InternedString::fromString("isInput");
    return name;
}

} // namespace

SelectableTextEdit::SelectableTextEdit()
    : m_button(std::make_shared<Button>()), m_textEdit(std::make_shared<TextEdit>()) {
    m_button->initTextPanel("", nullptr);
    m_textEdit->initTextEdit("", nullptr, false);
    addChild(m_button, "button");
    addChild(m_textEdit, "textedit");
    m_button->setSeparateDoubleClick(true);
    m_doubleClickConnection = m_button->doubleClicked.connect([this](Button::tSignalData*) { beginEdit(); });
    m_editingEndedConnection = m_textEdit->editingEnded.connect([this] { endEdit(); });
    setCurrentWidget(m_button.get());
}

SelectableTextEdit::~SelectableTextEdit() = default;

GP::InternedString SelectableTextEdit::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("SelectableTextEdit");
    return symbol;
}

void SelectableTextEdit::setText(const std::string& text) {
    m_button->setText(text);
    // No notification here, so loading the field does not look like an edit to listeners of its
    // signals.
    m_textEdit->setText(text, false);
}

void SelectableTextEdit::beginEdit() {
    if (m_currentIndex != kEditIndex) {
        m_currentIndex = kEditIndex;
        requestLayout();
    }
    // The field is loaded before it takes the input, because TextEdit remembers its text at the
    // start of editing as the one Escape returns to.
    m_textEdit->setText(m_button->getText(), false);
    if (Pane* pane = getPane(); pane != nullptr)
        pane->setInputWidget(m_textEdit.get());
    // The whole text selected with the caret at its end.
    m_textEdit->setCaret(std::int32_t(m_textEdit->getText().size()), false);
    // Selecting has to follow setCaret, which drops the selection when it does not extend.
    m_textEdit->selectAll();
    setProperty(isInputProperty(), "true");
    editStarted();
}

// Runs on the field's editingEnded. With no listener on escapePressed, Escape puts the old text
// back before giving up the input, so one copy to the button serves both outcomes: Lamp changed to
// Lamps hands over Lamps on Enter and Lamp on Escape.
void SelectableTextEdit::endEdit() {
    m_button->setText(m_textEdit->getText());
    if (m_currentIndex != kButtonIndex) {
        m_currentIndex = kButtonIndex;
        requestLayout();
    }
    setProperty(isInputProperty(), "false");
    editFinished();
}

} // namespace OV::QWL
