#pragma once

// The inspector's choice edits: a caption ("Label", style "LeftColumn") left of a menu button (style
// "AssignMenuStyle", the bar's flexible child) that lists fixed options. An edit knows nothing of the model: its
// owner passes the current value as a tri-state (mixed shows "..."), and a menu pick sets the button's text to the
// picked option and emits valueChanged with the option's value. UI thread only.

#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/Selection.h"
#include "OV/GP/Signal.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QWL/Bar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace OV::QWL {
class ButtonMenu;
class Label;
} // namespace OV::QWL

namespace OV {

// A value of the inspector's getters over the selection: the value and none (0), one (1) or mixed (2).
using TriState = SelectionState<int32_t>;

// What an LED shows: the MIDI input, the MIDI output, or both.
enum LEDControlType : int32_t { LEDControlForMidiIn = 0, LEDControlForMidiOut = 1, LEDControlHybrid = 2 };
// How an LED ring shows its value.
enum LEDStyleType : int32_t { LEDStyleBar = 0, LEDStyleDot = 1, LEDStylePan = 2 };

// The text every edit shows for a mixed selection.
inline constexpr const char* kMixedText = "...";

namespace ChoiceNames {
inline constexpr std::array<const char*, 4> kButtonBehavior = {"Toggle", "Trigger", "Gate", "Inc"};
inline constexpr std::array<const char*, 4> kColorMode = {"Single", "Dual", "HSB", "Indexed"};
inline constexpr std::array<const char*, 2> kButtonReaction = {"Up", "Down"};
inline constexpr std::array<const char*, 2> kTouchReaction = {"Release", "Touch"};
inline constexpr std::array<const char*, 2> kBipolarDisplay = {"Unipolar", "Bipolar"};
inline constexpr std::array<const char*, 2> kDisplayDirection = {"Horizontal", "Vertical"};
} // namespace ChoiceNames

// The caption, the menu button and the option list the concrete edits share.
class ChoiceEditBase : public QWL::Bar, public IWidgetCreator {
public:
    ChoiceEditBase(const std::string& caption, const char* menuName);
    ~ChoiceEditBase() override;

    QWL::ButtonMenu& getMenuButton() const { return *m_menu; }
    QWL::Label& getCaption() const { return *m_caption; }
    // The shown text of the menu button.
    const std::string& getShownText() const;
    // The option texts in menu order.
    std::vector<std::string> optionTexts() const;
    // Runs the menu item at the index as a pick would; false when there is none.
    bool pickOption(std::size_t index);

protected:
    // Replaces the shown text when it differs.
    void showText(const std::string& text);
    void addOption(const std::string& text, std::function<void()> action);
    // One option per name, value = index: a pick shows the name and emits the value. The table must be static.
    template <class Enum, std::size_t N>
    void addNamedOptions(const std::array<const char*, N>& names, GP::Signal<void(Enum)>& signal) {
        for (std::size_t value = 0; value < N; ++value)
            addOption(names[value], [this, &names, &signal, value] {
                showText(names[value]);
                signal(static_cast<Enum>(value));
            });
    }
    // "..." when mixed, else the value's name; a value outside the table leaves the text.
    template <std::size_t N> void showNamed(const std::array<const char*, N>& names, const TriState& value) {
        if (value.mixed())
            showText(kMixedText);
        else if (value.value >= 0 && static_cast<std::size_t>(value.value) < N)
            showText(names[static_cast<std::size_t>(value.value)]);
    }

private:
    std::shared_ptr<QWL::Label> m_caption;
    std::shared_ptr<QWL::ButtonMenu> m_menu;
};

class ButtonTypeEdit : public ChoiceEditBase {
public:
    // A Note assignment (status 0x90) offers only "Toggle" and "Gate" but still shows any current behaviour.
    ButtonTypeEdit(int32_t messageType, const TriState& behavior);
    GP::Signal<void(QHL2::IButtonAssignment::eButtonBehavior)> valueChanged;
};

class ButtonReactionEdit : public ChoiceEditBase {
public:
    // The touch variant lists "Release" and "Touch" in place of "Up" and "Down".
    explicit ButtonReactionEdit(bool touch);
    void setValue(const TriState& value);
    bool isTouch() const { return m_touch; }
    GP::Signal<void(QHL2::IButtonAssignment::eButtonReaction)> valueChanged;

private:
    bool m_touch;
};

class ButtonLEDControl : public ChoiceEditBase {
public:
    ButtonLEDControl(const TriState& value, bool hybridAllowed);
    // Shows the option of the value (0, 1 or 2; any other leaves the text) and emits it when notify is set.
    void select(int32_t value, bool notify);
    GP::Signal<void(LEDControlType)> valueChanged;

private:
    bool m_hybrid;
};

class ButtonLEDStyle : public ChoiceEditBase {
public:
    // Palette kind 1: two-colour LEDs (orange and blue); 2: one colour with a pan mode; others: one colour.
    ButtonLEDStyle(const TriState& styleBits, int32_t paletteKind, bool colourFlag, bool invertColour);
    // Option indexes 0-5: orange/blue dot, bar, pan; above 5 nothing happens.
    void select(int32_t index, bool notify);
    // The option index the style bits and colour flag stand for.
    static int32_t indexOf(int32_t styleBits, bool colourFlag, bool invertColour);
    // (style, colour flag).
    GP::Signal<void(LEDStyleType, bool)> valueChanged;

private:
    int32_t m_paletteKind;
    bool m_invert;
};

class ColorModeEdit : public ChoiceEditBase {
public:
    // "Single" and "Dual", then with the extended modes "HSB" (when allowed) and "Indexed".
    ColorModeEdit(const TriState& value, bool hsbAllowed, bool extendedModes);
    GP::Signal<void(QHL2::ILEDProperties::eLEDColorMode)> valueChanged;
};

class KnobBipolarDisplayEdit : public ChoiceEditBase {
public:
    KnobBipolarDisplayEdit();
    void setValue(const TriState& value);
    GP::Signal<void(QHL2::IKnobAssignment::eKnobBipolarDisplay)> valueChanged;
};

class KnobDisplayDirectionEdit : public ChoiceEditBase {
public:
    KnobDisplayDirectionEdit();
    void setValue(const TriState& value);
    GP::Signal<void(QHL2::IKnobAssignment::eKnobDisplayDirection)> valueChanged;
};

// The options of a selection button: key -> text, listed in ascending key order.
using SelectionOptions = std::map<uint32_t, std::string>;

class SelectionButton : public ChoiceEditBase {
public:
    // The options must outlive the button.
    SelectionButton(const std::string& caption, const SelectionOptions* options);
    // A value that is no key of the options leaves the shown text as it was: template files carry such values.
    void setValue(const TriState& value);
    GP::Signal<void(uint32_t)> valueChanged;

private:
    const SelectionOptions* m_options;
};

} // namespace OV
