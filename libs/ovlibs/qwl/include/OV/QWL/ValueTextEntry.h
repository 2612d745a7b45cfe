#pragma once

// The one-line text entry that a draggable value edit types its value into, until the library's full text edit
// takes its place there: a text panel that takes typed characters and Backspace at the end of its text while it
// holds the pane's text-input role, and whose whole text can be selected (the next character then replaces it).
// Return gives the role up; Escape puts the text of the editing start back first. Losing the role ends the editing:
// textCommitted (when the text differs from the one at the start), then editingEnded. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/TextPanel.h"

#include <string>

namespace OV::QWL {

class ValueTextEntry : public TextPanel<ValueTextEntry> {
public:
    ValueTextEntry();
    ~ValueTextEntry() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }
    bool onKey(unsigned code, void* data) override;
    void onFocusChanged() override;

    // The builder: takes the input role and the focus, painted with its text and selection, the text, the style.
    ValueTextEntry& initValueTextEntry(const std::string& text, const char* styleName, bool notify);
    // A different text drops the selection; with notify while not editing it is committed.
    void setText(const std::string& text, bool notify);
    void selectAll();
    void clearSelection();
    bool isAllSelected() const { return m_allSelected; }
    bool isEditing() const { return isInputWidget(); }

    // The panel, the selection box (colour phase 1) behind a selected text, then the text.
    static void paintFunction(ValueTextEntry& entry, PaintContext& context);

    GP::Signal<void(const std::string&)> textCommitted;
    GP::Signal<void()> editingEnded;

private:
    void giveUpInput();

    std::string m_committedText;
    bool m_allSelected = false;
};

} // namespace OV::QWL
