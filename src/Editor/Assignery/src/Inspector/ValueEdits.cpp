/*
 * Implements the inspector's number editors: a single field, a pair of fields for a range, and a
 * slider. Each one listens to its inner control, filters or converts what arrives, and then raises
 * its own signal, so owners connect to the editor and not to the control inside. The field editors
 * remember the last accepted value and put it back when an entry is refused. Fields for both come
 * from the same helpers, which also keep a flag on the main window set while a value is being
 * dragged.
 */
#include "OV/Assignery/Inspector/ValueEdits.h"

#include "InspectorBuilders.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QWL/BrightSlider.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/Label.h"

#include <cstdlib>

namespace OV {

using Inspector::makeLabel;

namespace {

// A count, not a maximum: the default range is 0 to 127.
constexpr int32_t kDefaultCount = 128;
// A drag crosses the whole range in 200 steps of one value.
constexpr int32_t kDragSteps = 200;
constexpr int32_t kBigValueCount = 1000;

// Does nothing when there is no application object or no main window, so fields can also be used
// without them.
void setMainWindowDragFlag(bool on) {
    if (AssigneryApp* application = getAssigneryApp())
        if (AssigneryWindow* window = application->mainWindow())
            window->valueDragActive = on;
}

std::shared_ptr<QWL::DraggerableValueEdit> makeField(bool noteNames) {
    auto field = std::make_shared<QWL::DraggerableValueEdit>();
    field->initDraggerableValueEdit(0, kDefaultCount, QWL::kDraggerAxisUp, nullptr, false);
    if (noteNames)
        field->setNoteNameMode();
    bindValueDragFlag(*field);
    return field;
}

// The field's range, with its drag resolution and drag behaviour applied again.
void applyRange(QWL::DraggerableValueEdit& field, int32_t minimum, int32_t count, bool notify) {
    // A count below 1 is raised to 1, so the range holds at least its minimum.
    field.getDragger().setRange(minimum, count < 1 ? 1 : count, notify);
    field.setStepCount(kDragSteps, 1);
    field.setDragBehaviour(true);
}

// The mixed text is set after the number, so it is the last thing written to the field, while the
// number stays underneath as the field's value.
void showValue(QWL::DraggerableValueEdit& field, const TriState& value, bool notify) {
    field.setValue(value.value, notify);
    if (value.mixed())
        field.setCustomText(kMixedText);
}

} // namespace

void bindValueDragFlag(QWL::DraggerableValueEdit& field) {
    field.getDragger().dragStarted.connect([] { setMainWindowDragFlag(true); });
    field.getDragger().released.connect([](UIA::MouseEventData*) { setMainWindowDragFlag(false); });
}

// --- one value ---

OneValueEdit::OneValueEdit(const std::string& caption, const std::string& unit, bool noteNames)
    : m_edit(makeField(noteNames)) {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setBreadthFromChildren();
    addChild(makeLabel(caption, "LeftColumn"), "Label");
    addChild(m_edit, "Edit");
    applyRange(*m_edit, 0, kDefaultCount, false);
    addChild(makeLabel(unit, nullptr), "RightLabel");
    setFlexIndex(2);
    // The handler captures this, which is why the destructor has to disconnect it.
    m_edit->valueChanged.connect([this](int32_t value, float) { onFieldChanged(value); });
}

// The field is shared with the widget tree and may outlive this object, so its handlers must go
// first. This removes every listener of the field's signal, not only the one connected here.
OneValueEdit::~OneValueEdit() {
    m_edit->valueChanged.disconnectAll();
}

// The property depends on the count, not on the largest value: 1000 values give "true", 999 give
// "false".
void OneValueEdit::setRange(int32_t minimum, int32_t count, bool notify) {
    applyRange(*m_edit, minimum, count, notify);
    const std::string big = count >= kBigValueCount ? "true" : "false";
    setProperty(WidgetPropertyNames::hasBigValues, big);
}

void OneValueEdit::setValue(const TriState& value, bool notify) {
    // Where zero is not allowed, it leaves the last accepted value in the field instead.
    if (value.value == 0 && !m_allowZero) {
        m_edit->setValue(m_lastValue, notify);
        return;
    }
    showValue(*m_edit, value, notify);
}

void OneValueEdit::onFieldChanged(int32_t value) {
    if (value == 0 && !m_allowZero) {
        // Restored without notification, so a refused zero neither re-enters this handler nor
        // reaches listeners.
        m_edit->setValue(m_lastValue, false);
        return;
    }
    // Stored before the signal is raised, so a listener that calls back into this edit already
    // finds the new value remembered.
    m_lastValue = value;
    valueChanged(value);
}

// --- range ---

bool RangeEditValueValidator::acceptsFirst(int32_t first, int32_t second) const {
    // Each rule applies only if its flag is set. With kOrdered alone, 5 and 5 pass but 6 and 5 do
    // not; adding kDistinct refuses 5 and 5 too, so the first must then be strictly lower.
    return !((m_flags & kDistinct) != 0 && first == second) && !((m_flags & kOrdered) != 0 && first > second);
}

// The same rules seen from the second field; the value being changed comes first in the argument
// list.
bool RangeEditValueValidator::acceptsSecond(int32_t second, int32_t first) const {
    return !((m_flags & kDistinct) != 0 && second == first) && !((m_flags & kOrdered) != 0 && second < first);
}

RangeEdit::RangeEdit(const std::string& caption, const std::string& firstMiddle, const std::string& secondMiddle,
                     const std::string& unit, uint32_t flags, bool noteNames)
    : RangeEditValueValidator(flags) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    setLengthFromChildren();
    // makeRow also fills in m_first and m_second through its last parameter, so both rows must
    // exist before the signals are connected below.
    m_firstRow = makeRow(caption, firstMiddle, "CCW", unit, noteNames, m_first);
    m_secondRow = makeRow(std::string(), secondMiddle, "CW", unit, noteNames, m_second);
    addChild(m_firstRow, "FirstRow");
    addChild(m_secondRow, "SecondRow");
    m_first->valueChanged.connect([this](int32_t value, float) { onFieldChanged(true, value); });
    m_second->valueChanged.connect([this](int32_t value, float) { onFieldChanged(false, value); });
}

RangeEdit::~RangeEdit() {
    m_first->valueChanged.disconnectAll();
    m_second->valueChanged.disconnectAll();
}

std::shared_ptr<QWL::Bar> RangeEdit::makeRow(const std::string& caption, const std::string& middle, const char* image,
                                             const std::string& unit, bool noteNames,
                                             std::shared_ptr<QWL::DraggerableValueEdit>& field) {
    auto row = std::make_shared<QWL::Bar>();
    row->initBar(QWL::kDirectionLeftToRight, nullptr);
    row->setBreadthFromChildren();
    row->addChild(makeLabel(caption, "LeftColumn"), "LeftLabel");
    auto mid = makeLabel(middle, nullptr);
    // Compares the text itself: only a middle label reading exactly "CCW" in the first row or "CW"
    // in the second gets the image property.
    if (middle == image)
        mid->setProperty(WidgetPropertyNames::hasImage, middle);
    row->addChild(mid, "MidLabel");
    field = makeField(noteNames);
    row->addChild(field, "Edit");
    row->addChild(makeLabel(unit, nullptr), "RightLabel");
    return row;
}

void RangeEdit::setRange(int32_t minimum, int32_t count, bool notify) {
    applyRange(*m_first, minimum, count, notify);
    applyRange(*m_second, minimum, count, notify);
    const std::string big = count >= 1000 ? "true" : "false";
    m_first->setProperty(WidgetPropertyNames::hasBigValues, big);
    m_second->setProperty(WidgetPropertyNames::hasBigValues, big);
}

void RangeEdit::setValues(const TriState& first, const TriState& second, bool notify) {
    // Set together, the two values are not checked against each other's former value.
    m_applying = true;
    showValue(*m_first, first, false);
    showValue(*m_second, second, false);
    m_applying = false;
    // Read back from the draggers instead of taken from the arguments, so the values to fall back
    // on are the ones the fields really hold.
    m_lastFirst = m_first->getDragger().getValue();
    m_lastSecond = m_second->getDragger().getValue();
    // The fields were filled silently, so the signals are raised here by hand, after both values
    // are in place. A listener to the first signal therefore already sees the new second value.
    if (notify) {
        firstValueChanged(m_lastFirst);
        secondValueChanged(m_lastSecond);
    }
}

// Checks an edit against the other field's present value. With kOrdered, a second value of 64 and
// a last first value of 20, entering 70 in the first field puts 20 back and raises no signal;
// entering 40 is remembered and reported.
void RangeEdit::onFieldChanged(bool firstField, int32_t value) {
    if (m_applying)
        return;
    const int32_t other = (firstField ? m_second : m_first)->getDragger().getValue();
    const bool accepted = firstField ? acceptsFirst(value, other) : acceptsSecond(value, other);
    if (!accepted) {
        // Undone in the field and not reported.
        m_applying = true;
        (firstField ? m_first : m_second)->setValue(firstField ? m_lastFirst : m_lastSecond, false);
        m_applying = false;
        return;
    }
    (firstField ? m_lastFirst : m_lastSecond) = value;
    (firstField ? firstValueChanged : secondValueChanged)(value);
}

// --- slider ---

SliderEdit::SliderEdit(const std::string& caption, int32_t maximum, int32_t mode)
    : m_slider(std::make_shared<QWL::BrightSlider>()), m_maximum(maximum), m_mode(mode) {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setBreadthFromChildren();
    addChild(makeLabel(caption, "LeftColumn"), "Label");
    addChild(m_slider, "Slider");
    // The slider takes a number of positions, so a maximum of 8 needs 9 of them, 0 to 8.
    m_slider->initSlider(true, maximum + 1, 1, "RightColumn");
    setFlexIndex(1);
    m_slider->positionChanged.connect([this](int32_t position, float) {
        // The position is written back without notification, so this handler does not trigger
        // itself; listeners then get the mapped value, not the raw position.
        m_slider->setPosition(position, false);
        valueChanged(map(position));
    });
}

SliderEdit::~SliderEdit() {
    m_slider->positionChanged.disconnectAll();
}

// Serves both directions, because within 0 to the maximum the inversion undoes itself: with a
// maximum of 10, value 3 maps to position 7 and position 7 back to 3.
int32_t SliderEdit::map(int32_t x) const {
    return m_mode == kInverted ? std::abs(m_maximum - x) : x;
}

// Moves the slider without raising valueChanged.
void SliderEdit::setValue(int32_t value) {
    m_slider->setPosition(map(value), false);
}

} // namespace OV
