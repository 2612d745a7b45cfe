#pragma once

// How the deck pictures of the first Spindra Dirix S2 and S4 build their trees: tables of controls (name or base
// name, child id, direction, the five style names of the control's kind and its part in the selection), layout bars
// and the steps every control takes. The style names are those the families' sheets select on; both families use
// the same kinds. UI thread only.

#include "OV/DevicePictures/DeckPicture.h"
#include "OV/QWL/Bar.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace OV {
namespace DeckControls {

constexpr std::int32_t kLeftToRight = QWL::kDirectionLeftToRight;
constexpr std::int32_t kTopToBottom = QWL::kDirectionTopToBottom;
constexpr std::int32_t kBottomToTop = QWL::kDirectionBottomToTop;
constexpr std::int32_t kRightToLeft = QWL::kDirectionRightToLeft;

constexpr std::uint32_t kMixerSection = 1;
// Per-side and per-channel names: the base name, "_" and the letter or letter pair.
constexpr const char* kNamePattern = "%1%_%2%";
inline const char* const kChannelLetters[] = {"A", "B", "C", "D"};

// The style names of one kind of control: on the control's bar, its label part, its face, the label's text button
// and the label's text edit; an empty name is not set.
struct StyleSet {
    const char* bar;
    const char* label;
    const char* face;
    const char* labelButton;
    const char* labelEdit;
};

inline constexpr StyleSet kKnob{"s4_bar_knob", "s4_label_knob", "s4_knob", "", ""};
inline constexpr StyleSet kGainKnob{"s4_bar_knob", "s4_label_knob", "s4_knob_noind", "", ""};
inline constexpr StyleSet kBigKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big_noind", "", ""};
inline constexpr StyleSet kButtonDownLeft{"s4_bar_button_round", "s4_label_down_left", "s4_btn_round_left",
                                          "s4_textbutton_down", "s4_textedit_down"};
inline constexpr StyleSet kButtonDownRight{"s4_bar_button_round", "s4_label_down_right", "s4_btn_round_right",
                                           "s4_textbutton_down", "s4_textedit_down"};
inline constexpr StyleSet kButtonUpLeft{"s4_bar_button_round", "s4_label_up_left", "s4_btn_round_left",
                                        "s4_textbutton_up", "s4_textedit_up"};
inline constexpr StyleSet kButtonUpRight{"s4_bar_button_round", "s4_label_up_right", "s4_btn_round_right",
                                         "s4_textbutton_up", "s4_textedit_up"};
inline constexpr StyleSet kButtonUpMid{"s4_bar_button_round", "s4_label_up_mid", "s4_btn_round_mid", "s4_textbutton_up",
                                       "s4_textedit_up"};
// A control with a label pointing down at it and no bar or face style of its own (the front knobs).
inline constexpr StyleSet kLabelDownMid{"", "s4_label_down_mid", "", "s4_textbutton_down", "s4_textedit_down"};
inline constexpr StyleSet kChannelCue{"s4_bar_btn_cue", "s4_label_normal", "", "", ""};
inline constexpr StyleSet kSmallButton{"s4_bar_btn_small", "s4_label_normal", "s4_btn_small", "", ""};
inline constexpr StyleSet kBigButton{"s4_bar_btn_big", "s4_label_normal", "s4_btn_big", "", ""};
inline constexpr StyleSet kLevel{"s4_bar_level", "s4_label_up_mid", "s4_btn_level", "s4_textbutton_up",
                                 "s4_textedit_up"};
inline constexpr StyleSet kFader{"s4_bar_fader", "s4_label_fader", "", "s4_textbutton_fader", "s4_textedit_fader"};
inline constexpr StyleSet kPlain{"", "", "", "", ""};

// How a control takes part in the picture beyond its styles.
enum class Role {
    plain,
    // Appended to the selectable list: it shows its own selection.
    selectable,
    // Disabled and without its label part: the button only switches the device's own layers.
    inert,
};

// One control of a tree: its name (or the base of a name with a letter), child id, direction and styles.
struct ControlRow {
    const char* name;
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
    Role role;
};

// An effect unit's row: the names on the left and the right deck, the same child id on both.
struct FxRow {
    const char* names[2];
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
};

// A control of a mixer's lower row: its name is the pattern filled with the base.
struct LowerRow {
    const char* pattern;
    const char* base;
    const char* childId;
    std::int32_t direction;
    const StyleSet& styles;
    Role role;
};

// The rows both families' decks and channel strips share.
inline const FxRow kFxKnobs[] = {
    {{"FX1D/W", "FX2D/W"}, "KnobFX1K0", kBottomToTop, kKnob},
    {{"FX1K1", "FX2K1"}, "KnobFX1K1", kBottomToTop, kKnob},
    {{"FX1K2", "FX2K2"}, "KnobFX1K2", kBottomToTop, kKnob},
    {{"FX1K3", "FX2K3"}, "KnobFX1K3", kBottomToTop, kKnob},
};
inline const FxRow kFxButtons[] = {
    {{"FX1On", "FX2On"}, "ButtonFX1B0", kTopToBottom, kButtonDownRight},
    {{"FX1B1", "FX2B1"}, "ButtonFX1B1", kTopToBottom, kButtonDownRight},
    {{"FX1B2", "FX2B2"}, "ButtonFX1B2", kTopToBottom, kButtonDownRight},
    {{"FX1B3", "FX2B3"}, "ButtonFX1B3", kTopToBottom, kButtonDownRight},
};
inline const ControlRow kLoopRow[] = {
    {"LoopMT", "Control", kBottomToTop, kBigKnob, Role::plain},
    {"LoopIn", "ButtonLoopIn", kBottomToTop, kSmallButton, Role::plain},
    {"LoopOut", "ButtonLoopOut", kBottomToTop, kSmallButton, Role::plain},
    {"LoopST", "Control", kBottomToTop, kBigKnob, Role::plain},
};
inline const ControlRow kCueRow[] = {
    {"Cue1", "ButtonCue1", kBottomToTop, kBigButton, Role::plain},
    {"Cue2", "ButtonCue2", kBottomToTop, kBigButton, Role::plain},
    {"Cue3", "ButtonCue3", kBottomToTop, kBigButton, Role::plain},
    {"Cue4", "ButtonCue4", kBottomToTop, kBigButton, Role::plain},
};
inline const ControlRow kTransportRow[] = {
    {"Sync", "ButtonSync", kBottomToTop, kBigButton, Role::plain},
    {"Cue", "ButtonCue", kBottomToTop, kBigButton, Role::plain},
    {"Play", "ButtonPlay", kBottomToTop, kBigButton, Role::plain},
};
inline const ControlRow kGainRow[] = {{"GainT", "Control", kBottomToTop, kGainKnob, Role::plain}};
// A channel's two effect assign buttons: they show their own selection.
inline const ControlRow kAssignRow[] = {
    {"FX1", "FX1", kTopToBottom, kButtonDownLeft, Role::selectable},
    {"FX2", "FX2", kBottomToTop, kButtonUpRight, Role::selectable},
};
inline const ControlRow kEqRows[] = {
    {"EqHi", "HI", kBottomToTop, kKnob, Role::plain},
    {"EqMid", "MID", kBottomToTop, kKnob, Role::plain},
    {"EqLow", "LOW", kBottomToTop, kKnob, Role::plain},
};

// A layout bar under the parent: the id, the direction and, when asked, the size of its children.
std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const char* childId, std::int32_t direction,
                                 bool sizedFromChildren);

// The steps of every control: made in its section's map with its bar style, then the label, face, label button and
// label edit styles that its kind has, then its role.
void addControl(DeckPicture& picture, std::uint32_t section, QWL::Bar& parent, const std::string& name,
                const std::string& faceText, const char* childId, std::int32_t direction, const StyleSet& styles,
                Role role);

// The rows into the parent, each named by its base name, "_" and the suffix ("" keeps the name as it is).
void addRows(DeckPicture& picture, std::uint32_t section, QWL::Bar& parent, std::span<const ControlRow> rows,
             const char* suffix);
// The effect unit's rows of the side (0 left, 1 right) into the parent; none takes a part beyond its styles.
void addFxRows(DeckPicture& picture, std::uint32_t section, QWL::Bar& parent, std::span<const FxRow> rows,
               std::uint32_t side);
// A mixer's lower row into the parent, in the mixer's section.
void addLowerRow(DeckPicture& picture, QWL::Bar& parent, std::span<const LowerRow> rows);

} // namespace DeckControls
} // namespace OV
