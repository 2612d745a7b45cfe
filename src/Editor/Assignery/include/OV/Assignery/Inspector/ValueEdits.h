#pragma once

// The inspector's value edits: a caption left of a numeric drag field (OneValueEdit), two rows of drag fields with a
// rule between their values (RangeEdit), or a slider (SliderEdit). Their owner pushes values in (a mixed tri-state
// shows "..." in the field) and hears accepted changes through their signals. While one of their drag fields is
// dragged, the main window's value-drag flag is set, so that the assignment panel ends the drag before it rebuilds.
// UI thread only.

#include "OV/Assignery/Inspector/ChoiceEdits.h"

namespace OV::QWL {
class BrightSlider;
class DraggerableValueEdit;
} // namespace OV::QWL

namespace OV {

// Sets and clears the main window's value-drag flag from the field's drag start and release; nothing without a
// main window.
void bindValueDragFlag(QWL::DraggerableValueEdit& field);

class OneValueEdit : public QWL::Bar, public IWidgetCreator {
public:
    // Caption, unit text right of the field, and whether the field shows MIDI note names. The field starts at 0 in
    // the range 0..127.
    OneValueEdit(const std::string& caption, const std::string& unit, bool noteNames);
    ~OneValueEdit() override;

    // The field's range becomes minimum .. minimum + count - 1 (count at least 1); "hasBigValues" is "true" from
    // 1000 values on.
    void setRange(int32_t minimum, int32_t count, bool notify);
    // A 0 while zero is refused shows the last accepted value; a mixed value shows "...".
    void setValue(const TriState& value, bool notify);
    // A step size refuses zero: a drag to 0 snaps back without a signal.
    void setAllowZero(bool allow) { m_allowZero = allow; }

    QWL::DraggerableValueEdit& getEdit() const { return *m_edit; }
    int32_t getLastValue() const { return m_lastValue; }

    GP::Signal<void(int)> valueChanged;

private:
    void onFieldChanged(int32_t value);

    std::shared_ptr<QWL::DraggerableValueEdit> m_edit;
    int32_t m_lastValue = 1;
    bool m_allowZero = true;
};

// The rules between the two values of a range edit and the values last accepted.
class RangeEditValueValidator {
public:
    // Bit 0: the first value must not exceed the second; bit 1: the two must differ.
    static constexpr uint32_t kOrdered = 1;
    static constexpr uint32_t kDistinct = 2;

    explicit RangeEditValueValidator(uint32_t flags) : m_flags(flags) {}

    bool acceptsFirst(int32_t first, int32_t second) const;
    bool acceptsSecond(int32_t second, int32_t first) const;
    uint32_t getFlags() const { return m_flags; }

protected:
    uint32_t m_flags;
    int32_t m_lastFirst = 0;
    int32_t m_lastSecond = 0;
};

class RangeEdit : public QWL::Bar, public RangeEditValueValidator, public IWidgetCreator {
public:
    // Rows "FirstRow" and "SecondRow", each "LeftLabel", "MidLabel", "Edit" and "RightLabel". A middle text "CCW"
    // (first row) or "CW" (second row) also sets the label's "hasImage" to that text.
    RangeEdit(const std::string& caption, const std::string& firstMiddle, const std::string& secondMiddle,
              const std::string& unit, uint32_t flags, bool noteNames);
    ~RangeEdit() override;

    void setRange(int32_t minimum, int32_t count, bool notify);
    // Both fields, then their resulting values recorded as accepted; a mixed side shows "...".
    void setValues(const TriState& first, const TriState& second, bool notify);

    QWL::DraggerableValueEdit& getFirstEdit() const { return *m_first; }
    QWL::DraggerableValueEdit& getSecondEdit() const { return *m_second; }
    QWL::Bar& getFirstRow() const { return *m_firstRow; }
    QWL::Bar& getSecondRow() const { return *m_secondRow; }

    GP::Signal<void(int)> firstValueChanged;
    GP::Signal<void(int)> secondValueChanged;

private:
    std::shared_ptr<QWL::Bar> makeRow(const std::string& caption, const std::string& middle, const char* image,
                                      const std::string& unit, bool noteNames,
                                      std::shared_ptr<QWL::DraggerableValueEdit>& field);
    void onFieldChanged(bool firstField, int32_t value);

    std::shared_ptr<QWL::DraggerableValueEdit> m_first;
    std::shared_ptr<QWL::DraggerableValueEdit> m_second;
    std::shared_ptr<QWL::Bar> m_firstRow;
    std::shared_ptr<QWL::Bar> m_secondRow;
    // Set while the edit itself moves a field, so that its own moves are neither checked nor reported.
    bool m_applying = false;
};

class SliderEdit : public QWL::Bar, public IWidgetCreator {
public:
    static constexpr int32_t kInverted = 1;

    // Positions 0..maximum; mode 1 maps a value x to the position |maximum - x| (and back), others unchanged.
    SliderEdit(const std::string& caption, int32_t maximum, int32_t mode);
    ~SliderEdit() override;

    // Moves the slider to the value's position without a signal.
    void setValue(int32_t value);
    int32_t map(int32_t x) const;

    QWL::BrightSlider& getSlider() const { return *m_slider; }

    GP::Signal<void(int)> valueChanged;

private:
    std::shared_ptr<QWL::BrightSlider> m_slider;
    int32_t m_maximum;
    int32_t m_mode;
};

} // namespace OV
