// The draggable value edit: the dragger and the text edit in one stack.

#include "OV/QWL/DraggerableValueEdit.h"

#include "OV/QWL/Dragger.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/TextEdit.h"
#include "OV/UIA/KeyNames.h"

#include <algorithm>

namespace OV::QWL {

namespace {

// Stacks a dragger and a text edit as two children and shows one at a time, so a number can be
// dragged or typed. A double click on the dragger runs beginEdit, which fills the text edit and
// gives it the input; committed text comes back through commitText, which hands it to the dragger.
// The value is read from and written to the dragger, whose changes go out through this widget's
// own valueChanged.
constexpr std::uint32_t kNoNote = 0xFFFF;
constexpr float kSmallestDragScale = 0.001f;

// Drops the edit's selection and composition; the caret stays where it is.
void clearSelectionOf(TextEdit& edit) {
    edit.setCaret(edit.getCaret(), false);
}

} // namespace

DraggerableValueEdit::DraggerableValueEdit()
    : m_dragger(std::make_shared<Dragger>()), m_textEdit(std::make_shared<TextEdit>()) {
    addChild(m_dragger, "Dragger");
    addChild(m_textEdit, "TextEdit");
    m_dragger->setDeferredStart(true);
    m_doubleClickConnection = m_dragger->doubleClicked.connect([this](UIA::MouseEventData*) { beginEdit(); });
    m_valueConnection =
        m_dragger->valueChanged.connect([this](std::int32_t value, float real) { valueChanged(value, real); });
    m_commitConnection = m_textEdit->textCommitted.connect([this](const std::string& text) { commitText(text); });
    m_endConnection = m_textEdit->editingEnded.connect([this] { showDragger(); });
    setCurrentWidget(m_dragger.get());
}

DraggerableValueEdit::~DraggerableValueEdit() = default;

GP::InternedString DraggerableValueEdit::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("DraggerableValueEdit");
    return symbol;
}

DraggerableValueEdit& DraggerableValueEdit::initDraggerableValueEdit(std::int32_t first, std::int32_t count,
                                                                     std::int32_t axis, const char* styleName,
                                                                     bool notify) {
    m_dragger->initDragger("", first, count, axis, styleName, notify);
    m_textEdit->initTextEdit("", styleName, notify);
    initPanel(styleName);
    return *this;
}

bool DraggerableValueEdit::isEditing() const {
    // Derived from the stack's current child instead of a flag of its own, so the two cannot
    // disagree.
    return m_currentIndex == indexOf(m_textEdit.get());
}

void DraggerableValueEdit::showDragger() {
    setCurrentWidget(m_dragger.get());
}

void DraggerableValueEdit::beginEdit() {
    setCurrentWidget(m_textEdit.get());
    std::string text;
    // A dragger with custom text leaves the edit empty. The lower bound of 0 matters in note mode:
    // a value of -1 cast to unsigned would become 4294967295.
    if (m_dragger->getCustomText().empty())
        text = m_noteNameMode ? UIA::noteName(std::uint32_t(std::max(0, m_dragger->getValue())))
                              : m_dragger->getValueText();
    m_textEdit->setText(text, false);
    if (Pane* pane = getPane())
        pane->setInputWidget(m_textEdit.get());
    // Comes after setText so that the selection covers the new text.
    m_textEdit->selectAll();
}

void DraggerableValueEdit::commitText(const std::string& text) {
    if (m_noteNameMode) {
        const std::uint32_t note = UIA::parseNoteName(text.c_str());
        // Text that is no note name falls through to the dragger's own parsing, so note mode also
        // passes other input on.
        if (note != kNoNote) {
            clearSelectionOf(*m_textEdit);
            showDragger();
            m_dragger->setValue(std::int32_t(note), true);
            return;
        }
    }
    m_dragger->setValueFromText(text, true);
}

void DraggerableValueEdit::setValue(std::int32_t value, bool notify) {
    clearSelectionOf(*m_textEdit);
    showDragger();
    m_dragger->setValue(value, notify);
}

void DraggerableValueEdit::setCustomText(const std::string& text) {
    m_dragger->setCustomText(text);
}

// Changes painting, the text beginEdit offers and the parsing in commitText together; nothing here
// turns the mode off again.
void DraggerableValueEdit::setNoteNameMode() {
    m_noteNameMode = true;
    m_dragger->setPaintFunction(&Dragger::notePaintFunction);
}

void DraggerableValueEdit::setStepCount(std::int32_t distance, std::int32_t step) {
    m_dragger->setStep(step);
    // With step 1, distance 50 and count 200 the scale is 0.25, which gives 2 units per pixel
    // below. The lower limit keeps that division away from zero when step or distance is 0, and so
    // caps the result at 500.
    const float scale = std::max(kSmallestDragScale, float(step) * float(distance) / float(m_dragger->getCount()));
    m_dragger->setDragScale(scale);
    m_dragger->dragState().unitsPerPixel = 0.5 / double(scale);
}

DraggerableValueEdit& DraggerableValueEdit::setDragBehaviour(bool relative) {
    // The permission is asked for at this call only; a later change of it takes effect when this
    // is called again.
    m_dragger->dragState().relativeMode = relative && isRelativePointerMotionAllowed();
    return *this;
}

} // namespace OV::QWL
