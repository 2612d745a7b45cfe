/*
 * Builds inspector rows made of a caption and a drop-down menu, where the user picks one of a few
 * named values. The shared base owns the label and the menu, and each edit adds its options while
 * it is constructed. The option actions written out here first show the chosen text and then fire
 * valueChanged. A value read from the selection goes the other way: it sets the shown text without
 * firing the signal, and a mixed selection shows a common marker instead of a name.
 */
#include "OV/Assignery/Inspector/ChoiceEdits.h"

#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"

namespace OV {

namespace {

// The name of the value in the table, or nothing for a value outside it.
template <std::size_t N> const char* nameIn(const std::array<const char*, N>& names, int32_t value) {
    // The sign is tested before the cast, because a negative value would turn into a huge index.
    // With four names, 3 gives the last one, while 4 and -1 give null, which callers take as
    // "leave the text alone".
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[static_cast<std::size_t>(value)] : nullptr;
}

} // namespace

// --- the shared part ---

ChoiceEditBase::ChoiceEditBase(const std::string& caption, const char* menuName)
    : m_caption(std::make_shared<QWL::Label>()), m_menu(std::make_shared<QWL::ButtonMenu>()) {
    initBar(QWL::kDirectionLeftToRight, nullptr);
    setBreadthFromChildren();
    m_caption->initLabel(caption, "LeftColumn");
    addChild(m_caption, "Label");
    addChild(m_menu, menuName);
    // The menu starts with an empty text, so a row whose first value has no name stays blank until
    // an option is picked.
    m_menu->initTextPanel(std::string(), "AssignMenuStyle");
    setFlexIndex(1);
}

ChoiceEditBase::~ChoiceEditBase() = default;

const std::string& ChoiceEditBase::getShownText() const {
    return m_menu->getText();
}

std::vector<std::string> ChoiceEditBase::optionTexts() const {
    std::vector<std::string> texts;
    for (const QWL::MenuItem& item : m_menu->getMenu()->items)
        texts.push_back(item.label);
    return texts;
}

bool ChoiceEditBase::pickOption(std::size_t index) {
    const auto& items = m_menu->getMenu()->items;
    // An index past the end or an item without an action returns false and changes nothing.
    if (index >= items.size() || !items[index].action)
        return false;
    // A copy: the action may refill the menu.
    const std::function<void()> action = items[index].action;
    action();
    return true;
}

void ChoiceEditBase::showText(const std::string& text) {
    if (m_menu->getText() != text)
        m_menu->setText(text);
}

void ChoiceEditBase::addOption(const std::string& text, std::function<void()> action) {
    m_menu->getMenu()->addItem(text, std::move(action));
}

// --- the edits ---

ButtonTypeEdit::ButtonTypeEdit(int32_t messageType, const TriState& behavior) : ChoiceEditBase("Mode", "TypeMenu") {
    // Notes do not offer Trigger and Increment. The loop skips these values without renumbering
    // the rest, so each option still passes on its real enum value, which need not equal its
    // position in the menu.
    const bool note = messageType == QHL2::MsgNote;
    for (int32_t value = 0; value < 4; ++value) {
        if (note &&
            (value == QHL2::IButtonAssignment::BehaviorTrigger || value == QHL2::IButtonAssignment::BehaviorIncrement))
            continue;
        addOption(ChoiceNames::kButtonBehavior[static_cast<std::size_t>(value)], [this, value] {
            showText(ChoiceNames::kButtonBehavior[static_cast<std::size_t>(value)]);
            valueChanged(static_cast<QHL2::IButtonAssignment::eButtonBehavior>(value));
        });
    }
    if (behavior.mixed())
        showText(kMixedText);
    else if (const char* name = nameIn(ChoiceNames::kButtonBehavior, behavior.value))
        showText(name);
}

ButtonReactionEdit::ButtonReactionEdit(bool touch) : ChoiceEditBase("Action on", "ActionMenu"), m_touch(touch) {
    addNamedOptions(touch ? ChoiceNames::kTouchReaction : ChoiceNames::kButtonReaction, valueChanged);
}

void ButtonReactionEdit::setValue(const TriState& value) {
    showNamed(m_touch ? ChoiceNames::kTouchReaction : ChoiceNames::kButtonReaction, value);
}

namespace {
constexpr std::array<const char*, 3> kLedControlNames = {"For MIDI In", "For MIDI Out", "Hybrid"};
} // namespace

// hybridAllowed limits the options offered, not the text shown: select() looks in the whole name
// table, so a stored value of 2 still reads "Hybrid" in a menu that lists two options.
ButtonLEDControl::ButtonLEDControl(const TriState& value, bool hybridAllowed)
    : ChoiceEditBase("LED On", "TypeMenu"), m_hybrid(hybridAllowed) {
    for (int32_t option = 0; option < (hybridAllowed ? 3 : 2); ++option)
        addOption(kLedControlNames[static_cast<std::size_t>(option)], [this, option] { select(option, true); });
    if (value.mixed())
        showText(kMixedText);
    else
        select(value.value, false);
}

// notify separates a user's pick from the first fill. The constructor passes false, so showing the
// stored value does not write it back to the model.
void ButtonLEDControl::select(int32_t value, bool notify) {
    if (const char* name = nameIn(kLedControlNames, value))
        showText(name);
    if (notify)
        valueChanged(static_cast<LEDControlType>(value));
}

namespace {
constexpr std::array<const char*, 6> kTwoColourStyles = {"Orange Dot", "Blue Dot",   "Orange Bar",
                                                         "Blue Bar",   "Orange Pan", "Blue Pan"};
constexpr std::array<const char*, 6> kOneColourStyles = {"Dot", "Blue Dot", "Bar", "Blue Bar", "Pan", "Blue Pan"};
} // namespace

ButtonLEDStyle::ButtonLEDStyle(const TriState& styleBits, int32_t paletteKind, bool colourFlag, bool invertColour)
    : ChoiceEditBase("LED Mode", "TypeMenu"), m_paletteKind(paletteKind), m_invert(invertColour) {
    // The index codes shape and colour together: 0-1 is dot, 2-3 bar, 4-5 pan, and an odd index is
    // the blue variant. Palette kind 1 lists all six, kind 2 lists 0, 2 and 4, and other kinds
    // list 0 and 2. Options keep their table index even when entries are left out.
    const auto& names = paletteKind == 1 ? kTwoColourStyles : kOneColourStyles;
    for (int32_t index = 0; index < 6; ++index) {
        const bool listed = paletteKind == 1 || index == 0 || index == 2 || (paletteKind == 2 && index == 4);
        if (listed)
            addOption(names[static_cast<std::size_t>(index)], [this, index] { select(index, true); });
    }
    if (styleBits.mixed())
        showText(kMixedText);
    else
        select(indexOf(styleBits.value, colourFlag, invertColour), false);
}

int32_t ButtonLEDStyle::indexOf(int32_t styleBits, bool colourFlag, bool invertColour) {
    // Bit 1 wins over bit 2, and with neither set the style is a bar. Style bits 2 with the colour
    // flag set and no inversion give 4 + 1 = 5, "Blue Pan".
    const int32_t base = (styleBits & 1) != 0 ? 0 : ((styleBits & 2) != 0 ? 4 : 2);
    return base + (colourFlag != invertColour ? 1 : 0);
}

void ButtonLEDStyle::select(int32_t index, bool notify) {
    if (index < 0 || index > 5)
        return;
    showText((m_paletteKind == 1 ? kTwoColourStyles : kOneColourStyles)[static_cast<std::size_t>(index)]);
    if (!notify)
        return;
    const LEDStyleType style = index < 2 ? LEDStyleDot : (index < 4 ? LEDStyleBar : LEDStylePan);
    const bool blue = (index & 1) != 0;
    // This undoes the inversion applied in indexOf(), so both must change together. With inversion
    // on, index 5 sends the flag as false, and indexOf() turns style bits 2 with a false flag back
    // into 5.
    valueChanged(style, blue != m_invert);
}

ColorModeEdit::ColorModeEdit(const TriState& value, bool hsbAllowed, bool extendedModes)
    : ChoiceEditBase("Color Mode", "TypeMenu") {
    // Without the extended modes the menu ends after modes 0 and 1. With them but without HSB it
    // holds 0, 1 and 3, so the mode is captured by value and not taken from the menu position.
    for (int32_t mode = 0; mode < 4; ++mode) {
        if (mode >= 2 && !extendedModes)
            break;
        if (mode == 2 && !hsbAllowed)
            continue;
        addOption(ChoiceNames::kColorMode[static_cast<std::size_t>(mode)], [this, mode] {
            showText(ChoiceNames::kColorMode[static_cast<std::size_t>(mode)]);
            valueChanged(static_cast<QHL2::ILEDProperties::eLEDColorMode>(mode));
        });
    }
    if (value.mixed())
        showText(kMixedText);
    else if (const char* name = nameIn(ChoiceNames::kColorMode, value.value))
        showText(name);
}

KnobBipolarDisplayEdit::KnobBipolarDisplayEdit() : ChoiceEditBase("Display", "BipolarDisplayMenu") {
    addNamedOptions(ChoiceNames::kBipolarDisplay, valueChanged);
}

void KnobBipolarDisplayEdit::setValue(const TriState& value) {
    showNamed(ChoiceNames::kBipolarDisplay, value);
}

KnobDisplayDirectionEdit::KnobDisplayDirectionEdit() : ChoiceEditBase("Display", "DisplayDirectionMenu") {
    addNamedOptions(ChoiceNames::kDisplayDirection, valueChanged);
}

void KnobDisplayDirectionEdit::setValue(const TriState& value) {
    showNamed(ChoiceNames::kDisplayDirection, value);
}

// The options table is kept by pointer, because setValue() looks up texts in it later; it must
// outlive the button. The menu actions hold their own copies of key and text. A null table gives
// an empty menu.
SelectionButton::SelectionButton(const std::string& caption, const SelectionOptions* options)
    : ChoiceEditBase(caption, "ButtonMenu"), m_options(options) {
    if (options == nullptr)
        return;
    for (const auto& [key, text] : *options)
        addOption(text, [this, key = key, text = text] {
            showText(text);
            valueChanged(key);
        });
}

void SelectionButton::setValue(const TriState& value) {
    if (value.mixed()) {
        showText(kMixedText);
        return;
    }
    if (m_options == nullptr)
        return;
    // A key that is not in the table keeps the text shown before.
    const auto found = m_options->find(static_cast<uint32_t>(value.value));
    if (found != m_options->end())
        showText(found->second);
}

} // namespace OV
