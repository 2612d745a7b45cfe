#pragma once

// A value shown by a dragger that can also be typed: a stack of the dragger ("Dragger", shown) and a one-line text
// edit ("TextEdit"). A double click on the dragger opens the edit with the value's text selected. The editing ends
// with Return (the typed text is committed), Escape (the text of the start is put back, nothing is committed) or
// the edit losing the input role otherwise, such as by a press elsewhere (a changed text is committed). A committed
// text sets the value when it reads as one (in note-name mode a note name such as "C#3" first) and leaves it as it
// was otherwise; the dragger shows again when the editing ends. valueChanged repeats the dragger's. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Stack.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {

class Dragger;
class TextEdit;

class DraggerableValueEdit : public Stack {
public:
    DraggerableValueEdit();
    ~DraggerableValueEdit() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // The builder: the dragger as initDragger makes it with an empty label, the text edit with an empty text and
    // the style name, and the stack's own panel and style name.
    DraggerableValueEdit& initDraggerableValueEdit(std::int32_t first, std::int32_t count, std::int32_t axis,
                                                   const char* styleName, bool notify);
    // Shows the text edit with the dragger's text (empty for a custom text, the note name in note-name mode), makes
    // it the pane's text-input widget and selects its whole text.
    void beginEdit();
    void commitText(const std::string& text);
    // Back to the dragger, then its setValue.
    void setValue(std::int32_t value, bool notify);
    void setCustomText(const std::string& text);
    // The dragger shows and takes note names.
    void setNoteNameMode();
    // distance: half the pixels a drag takes to cross the whole range outside fine mode; step: values per unit.
    void setStepCount(std::int32_t distance, std::int32_t step);
    // Relative mode (hidden pointer held in place) when the library allows relative pointer motion.
    DraggerableValueEdit& setDragBehaviour(bool relative);

    Dragger& getDragger() const { return *m_dragger; }
    TextEdit& getTextEdit() const { return *m_textEdit; }
    bool isNoteNameMode() const { return m_noteNameMode; }
    bool isEditing() const;

    GP::Signal<void(std::int32_t, float)> valueChanged;

private:
    void showDragger();

    std::shared_ptr<Dragger> m_dragger;
    std::shared_ptr<TextEdit> m_textEdit;
    bool m_noteNameMode = false;
    GP::ScopedConnection m_doubleClickConnection;
    GP::ScopedConnection m_valueConnection;
    GP::ScopedConnection m_commitConnection;
    GP::ScopedConnection m_endConnection;
};

} // namespace OV::QWL
