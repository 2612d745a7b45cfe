#pragma once

// A text shown on a button that turns into a text edit for editing: a double click on the button swaps in the edit
// with the whole text selected, and once the edit stops being the pane's input widget (Return, Tab, Escape, a click
// elsewhere) its text goes back to the button and the button shows again. The widget property "isInput" tells
// style selectors which of the two shows ("true" while editing, "false" after).

#include "OV/GP/Signal.h"
#include "OV/QWL/Stack.h"

#include <memory>
#include <string>

namespace OV::QWL {

class Button;
class TextEdit;

class SelectableTextEdit : public Stack {
public:
    SelectableTextEdit();
    ~SelectableTextEdit() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // The text of both the button and the edit (without the edit's notification).
    void setText(const std::string& text);
    // Shows the edit with the button's text, all selected, as the pane's input widget.
    void beginEdit();
    // Shows the button again with the edit's text.
    void endEdit();

    Button& getButton() const { return *m_button; }
    TextEdit& getTextEdit() const { return *m_textEdit; }

    GP::Signal<void()> editStarted;
    GP::Signal<void()> editFinished;

private:
    std::shared_ptr<Button> m_button;
    std::shared_ptr<TextEdit> m_textEdit;
    GP::ScopedConnection m_doubleClickConnection;
    GP::ScopedConnection m_editingEndedConnection;
};

} // namespace OV::QWL
