#pragma once

// What the deck pictures' tests share: a control as the device's tables describe it (section, parent chain, child
// id, direction, face text, the five style names, selectable, inert), the same read back from a built picture, and
// lookups in a widget tree by child id.

#include "OV/DevicePictures/DeckPicture.h"
#include "OV/QWL/SelectableTextEdit.h"
#include "OV/QWL/TextEdit.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace OV::PictureTesting {

using Ids = std::vector<std::string>;

// The five style names of a control: bar, label, face, label button, label edit ("" where none is set).
struct Styles {
    std::string bar;
    std::string label;
    std::string face;
    std::string labelButton;
    std::string labelEdit;
};

// The kinds of control both families' tables name.
inline const Styles kKnob{"s4_bar_knob", "s4_label_knob", "s4_knob", "", ""};
inline const Styles kGainKnob{"s4_bar_knob", "s4_label_knob", "s4_knob_noind", "", ""};
inline const Styles kBigKnob{"s4_bar_knob_big", "s4_label_knob_big", "s4_knob_big_noind", "", ""};
inline const Styles kDownLeft{"s4_bar_button_round", "s4_label_down_left", "s4_btn_round_left", "s4_textbutton_down",
                              "s4_textedit_down"};
inline const Styles kDownRight{"s4_bar_button_round", "s4_label_down_right", "s4_btn_round_right", "s4_textbutton_down",
                               "s4_textedit_down"};
inline const Styles kUpLeft{"s4_bar_button_round", "s4_label_up_left", "s4_btn_round_left", "s4_textbutton_up",
                            "s4_textedit_up"};
inline const Styles kUpRight{"s4_bar_button_round", "s4_label_up_right", "s4_btn_round_right", "s4_textbutton_up",
                             "s4_textedit_up"};
inline const Styles kLabelDownMid{"", "s4_label_down_mid", "", "s4_textbutton_down", "s4_textedit_down"};
inline const Styles kChannelCue{"s4_bar_btn_cue", "s4_label_normal", "", "", ""};
inline const Styles kSmallButton{"s4_bar_btn_small", "s4_label_normal", "s4_btn_small", "", ""};
inline const Styles kBigButton{"s4_bar_btn_big", "s4_label_normal", "s4_btn_big", "", ""};
inline const Styles kLevel{"s4_bar_level", "s4_label_up_mid", "s4_btn_level", "s4_textbutton_up", "s4_textedit_up"};
inline const Styles kFader{"s4_bar_fader", "s4_label_fader", "", "s4_textbutton_fader", "s4_textedit_fader"};
inline const Styles kPlain{"", "", "", "", ""};

inline const Styles kUpMid{"s4_bar_button_round", "s4_label_up_mid", "s4_btn_round_mid", "s4_textbutton_up",
                           "s4_textedit_up"};

// One control; parents run from the deck's page bar down to the control's bar. An inert control is disabled and
// shows no label part.
struct DeckControl {
    std::string name;
    std::uint32_t section;
    std::string parents;
    std::string childId;
    std::int32_t direction;
    std::string face;
    Styles styles;
    bool selectable = false;
    bool inert = false;
};

inline std::string describe(const DeckControl& c) {
    return c.name + ": " + std::to_string(c.section) + " " + c.parents + " #" + c.childId + " dir " +
           std::to_string(c.direction) + " face \"" + c.face + "\" bar " + c.styles.bar + " label " + c.styles.label +
           " face " + c.styles.face + " button " + c.styles.labelButton + " edit " + c.styles.labelEdit +
           (c.selectable ? " selectable" : "") + (c.inert ? " inert" : "");
}

inline std::string styleOf(const QWL::Widget& widget) {
    return std::string(widget.getStyleName().view());
}

// Every control of the picture's maps as the tables describe it, by section and then name.
inline std::vector<DeckControl> readDeckControls(const DeckPicture& picture) {
    std::vector<DeckControl> all;
    const auto& selectable = picture.getSelectableList();
    const QWL::Widget* stack = picture.getStack().get();
    for (std::uint32_t section = 0; section < DeckPicture::kSectionCount; ++section)
        for (const auto& [name, assignable] : picture.getControlMap(section)) {
            const auto& widget = static_cast<const AssignableLabel&>(*assignable->getWidget());
            std::string parents;
            for (const QWL::Widget* parent = widget.getParent(); parent != nullptr && parent->getParent() != stack;
                 parent = parent->getParent())
                parents = std::string(parent->getId().view()) + (parents.empty() ? "" : "/") + parents;
            const QWL::SelectableTextEdit& label = *widget.getLabelEditor();
            DeckControl control{name,
                                section,
                                parents,
                                std::string(widget.getId().view()),
                                widget.getDirection(),
                                widget.inner->getText(),
                                {styleOf(widget), styleOf(label), styleOf(*widget.inner), styleOf(label.getButton()),
                                 styleOf(label.getTextEdit())}};
            control.selectable =
                std::any_of(selectable.begin(), selectable.end(), [&](const auto& w) { return w.get() == &widget; });
            control.inert = !widget.isEffectivelyEnabled() && !label.isVisible();
            all.push_back(std::move(control));
        }
    return all;
}

inline const QWL::Widget* childById(const QWL::Widget& parent, std::string_view id) {
    for (const auto& child : parent.getChildren())
        if (child->getId().view() == id)
            return child.get();
    return nullptr;
}

inline Ids childIds(const QWL::Widget& parent) {
    Ids ids;
    for (const auto& child : parent.getChildren())
        ids.emplace_back(child->getId().view());
    return ids;
}

// The first widget with the id in the subtree, depth first.
inline const QWL::Widget* find(const QWL::Widget& root, std::string_view id) {
    if (root.getId().view() == id)
        return &root;
    for (const auto& child : root.getChildren())
        if (const QWL::Widget* found = find(*child, id))
            return found;
    return nullptr;
}

} // namespace OV::PictureTesting
