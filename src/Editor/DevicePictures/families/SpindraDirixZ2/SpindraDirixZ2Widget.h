#pragma once

// The device picture of one Spindra Dirix Z2 unit: under the page menu, five panels from left to right, laid out by
// their bars like the device: the left effect and deck section ("FXPanelLeft"), the left channel strip
// ("EqPanelLeft"), the middle section ("MiddlePanel"), the right channel strip and the right effect and deck section.
// Every control but the three encoder pushes (reached through their turns' links) is one assignable widget under its
// control name, sized from its face and label; the family's sheet (SpindraDirixZ2.txt, under the panel id
// "SpindraDirixZ2Panel") dresses each by its style set ("Z2_bar_knob" with "Z2_knob" and "Z2_label_knob" ...).
// Ids repeat across panels ("KnobGain", "Dial"): an id is unique within its parent only.
//
// The eight effect and focus buttons show their selection by their own selected state, which the sheet draws; every
// other selected control gets the main window's frame. No "Show all labels": every label always shows. UI thread
// only.

#include "OV/DevicePictures/PagedSingleSectionPicture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class AssignableWidgetBase;
class Model;

namespace QWL {
class ButtonMenu;
}

class SpindraDirixZ2Widget final : public PagedSingleSectionPicture {
public:
    // The styles of one kind of control: of the widget itself, of its button part, of its label part, and of the
    // label's text button and text edit; null: not set.
    struct StyleSet {
        const char* widget;
        const char* button;
        const char* label;
        const char* textButton;
        const char* textEdit;
    };

    explicit SpindraDirixZ2Widget(Model& model);
    ~SpindraDirixZ2Widget() override;

    Model& getModel() override { return m_model; }

    // A frame for every control but the eight whose selectable button shows the selection itself.
    bool framesSelection(const std::string& controlName) const override;
    bool framesMarkedSelection(const std::string&) const override { return false; }
    // Selects every selectable button of the control; nothing for another name.
    void markSelected(const std::string& controlName) override;
    void clearSelectedMarks() override;
    void showAllLabels(bool) override {}
    bool supportsShowAllLabels() const override { return false; }
    // Every control's label from its assignment, whatever the group.
    void updateLabels(std::int32_t group) override;

    // The left or right effect and deck section, the left or right channel strip, the middle section; each adds its
    // panel to the item panel.
    void createFXPanel(bool left);
    void createEqPanel(bool left);
    void createMiddlePanel();
    void addSelectableButton(std::shared_ptr<AssignableWidgetBase> button);

    // Control name -> its widget, of every control the picture shows.
    std::map<std::string, std::shared_ptr<AssignableWidgetBase>> labelMap;
    std::shared_ptr<QWL::ButtonMenu> pageSelectionMenu;
    std::shared_ptr<QWL::Bar> mainPanel;
    std::shared_ptr<QWL::Bar> itemPanel;
    // The effect and focus buttons, in creation order.
    std::vector<std::shared_ptr<AssignableWidgetBase>> selectableButtons;

private:
    enum class Kind { Button, Plain };
    // One assignable under the parent, dressed by its style set and entered in the label map.
    std::shared_ptr<AssignableWidgetBase> addControl(QWL::Widget& parent, const char* id, std::string_view control,
                                                     Kind kind, const StyleSet& styles,
                                                     std::int32_t direction = QWL::kDirectionBottomToTop);
    std::shared_ptr<QWL::Bar> addPanel(QWL::Widget& parent, const char* id, std::int32_t direction);

    Model& m_model;
};

} // namespace OV
