/*
 * Builds the control trees of deck pictures from tables of rows. The row functions work out each
 * control's name and hand the row to addControl, which has the picture create the control in its
 * section and then dresses the returned widget. Bars come from addBar and serve as the parents the
 * rows are put into. Nothing is kept here between calls: the picture and the parent bars hold the
 * result.
 */
#include "DeckControls.h"

#include "BrakkaMK1/BrakkaWidget.h"
#include "OV/GP/FormatText.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/QWL/SelectableTextEdit.h"

namespace OV {
namespace DeckControls {

std::shared_ptr<QWL::Bar> addBar(QWL::Widget& parent, const char* childId, std::int32_t direction,
                                 bool sizedFromChildren) {
    auto bar = std::make_shared<QWL::Bar>();
    bar->initBar(direction, nullptr);
    parent.addChild(bar, childId);
    if (sizedFromChildren)
        bar->setSizeFromChildren();
    return bar;
}

void addControl(DeckPicture& picture, std::uint32_t section, QWL::Bar& parent, const std::string& name,
                const std::string& faceText, const char* childId, std::int32_t direction, const StyleSet& styles,
                Role role) {
    const std::shared_ptr<IAssignable> control =
        picture.addDeckControl(section, parent, name, faceText, childId, styles.bar, direction);
    const std::shared_ptr<QWL::Widget> widget = control->getWidget();
    // The cast is unchecked, so addDeckControl has to return a control whose widget derives from
    // AssignableWidgetBase.
    auto& assignable = static_cast<AssignableWidgetBase&>(*widget);
    // An empty style name skips its setter, so kChannelCue sets just its bar and label styles.
    if (*styles.label != '\0')
        setAssignableLabelStyle(assignable, styles.label);
    if (*styles.face != '\0')
        BrakkaWidget::setSubPanelStyle(assignable, styles.face);
    if (*styles.labelButton != '\0')
        setAssignableLabelButtonStyle(assignable, styles.labelButton);
    if (*styles.labelEdit != '\0')
        setAssignableLabelEditStyle(assignable, styles.labelEdit);
    if (role == Role::selectable)
        picture.addSelectableWidget(widget);
    if (role == Role::inert) {
        widget->setEnabled(false);
        // The label editor can be null, so it is tested before it is hidden.
        if (const auto label = assignable.getLabelEditor())
            label->setVisible(false);
    }
}

void addRows(DeckPicture& picture, std::uint32_t section, QWL::Bar& parent, std::span<const ControlRow> rows,
             const char* suffix) {
    for (const ControlRow& row : rows) {
        // Base "Cue1" with suffix "A" becomes "Cue1_A"; with an empty suffix it stays "Cue1",
        // without a trailing underscore.
        const std::string name =
            *suffix == '\0' ? std::string(row.name) : QHL2::Spindra::formatTwoArguments(kNamePattern, row.name, suffix);
        addControl(picture, section, parent, name, std::string(), row.childId, row.direction, row.styles, row.role);
    }
}

void addFxRows(DeckPicture& picture, std::uint32_t section, QWL::Bar& parent, std::span<const FxRow> rows,
               std::uint32_t side) {
    // The side indexes names unchecked, so it must be 0 or 1: the first knob row gives "FX1D/W"
    // for 0 and "FX2D/W" for 1, both under "KnobFX1K0".
    for (const FxRow& row : rows)
        addControl(picture, section, parent, row.names[side], std::string(), row.childId, row.direction, row.styles,
                   Role::plain);
}

void addLowerRow(DeckPicture& picture, QWL::Bar& parent, std::span<const LowerRow> rows) {
    for (const LowerRow& row : rows)
        addControl(picture, kMixerSection, parent, formatOneArgument(row.pattern, row.base), std::string(), row.childId,
                   row.direction, row.styles, row.role);
}

} // namespace DeckControls
} // namespace OV
