/*
 * Builds a plain grid of buttons from the assignments of a model and keeps the marks on it in step
 * with the model's selection. A visitor first gathers the controls from the map handler, one entry
 * for each id, and build() then turns that list into rows of buttons. The constructor only
 * connects to the model's selection signal; each time it fires, the old marks are cleared and the
 * ids from selectedControls() are marked. Buttons are created under the control's id, the same
 * string the marking uses, so the two must stay equal.
 */
#include "FamilyPicture.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/Model.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/MapHandler.h"

#include <string_view>

namespace OV::OvPicture {

namespace {

constexpr int kControlsPerRow = 12;

// The bar property that picks the control's face in the shared device-picture sheet (DevicePictures.txt).
const GP::InternedString& faceProperty() {
    static const GP::InternedString name = GP::InternedString::fromString("face");
    return name;
}

// A text shorter than the prefix compares unequal, so it needs no length check.
bool startsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The face a control of the kind shows; faders and jog wheels share their kinds with knobs and encoders and are
// told apart by their names.
std::string faceOf(const QHL2::Assignment& assignment) {
    const std::string& id = assignment.id;
    switch (assignment.kind) {
    case QHL2::KindKnob:
        // The name tests are case-sensitive. The three prefixes count only at the start of the id,
        // "Fader" anywhere in it, so "Fad1" and "CrossFader" both become faders.
        return startsWith(id, "Fad") || startsWith(id, "Sld") || startsWith(id, "Slider") ||
                       id.find("Fader") != std::string::npos
                   ? "fader"
                   : "knob";
    case QHL2::KindWheel:
        return id.find("Jog") != std::string::npos ? "jog" : "encoder";
    case QHL2::KindPadTrigger:
    case QHL2::KindPadPressure:
        return "pad";
    case QHL2::KindTouchstrip:
        return "touchstrip";
    case QHL2::KindPedal:
    case QHL2::KindFootswitch:
        return "pedal";
    // Kinds without a case of their own are shown as buttons.
    default:
        return "button";
    }
}

struct Control {
    std::string id;
    std::string face;
};

// The template's controls, in template order; LEDs are shown through their controls.
class Controls : public QHL2::AssignmentModifier {
public:
    void visit(QHL2::Assignment& assignment) override {
        if (assignment.id.empty() || assignment.kind == QHL2::KindLed)
            return;
        // Several assignments can carry the same id. The first one visited decides the place and
        // the face; later ones are dropped. If "Pad1" comes as a trigger and again as pressure,
        // one pad is listed.
        for (const Control& known : list)
            if (known.id == assignment.id)
                return;
        list.push_back({assignment.id, faceOf(assignment)});
    }
    std::vector<Control> list;
};

std::shared_ptr<QWL::Bar> makeRow() {
    auto row = std::make_shared<QWL::Bar>();
    row->initBar(QWL::kDirectionLeftToRight, nullptr);
    row->setSpacing(4);
    row->setMinimumSize({0, 0});
    row->setBreadthFromChildren();
    return row;
}

} // namespace

FamilyPicture::FamilyPicture(Model& model) : m_model(model) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    setSpacing(4);
    setMargin(6, 6, 6, 6);
    // The callback captures `this`, so the connection is kept in a member and must not outlive the
    // picture. The model is held by reference and has to outlive it too.
    m_selectionChanged = m_model.selectionChanged.connect([this] { showSelection(); });
}

void FamilyPicture::build() {
    Controls controls;
    m_model.getMapHandler().forEachAssignment(controls);
    std::shared_ptr<QWL::Bar> row;
    int inRow = 0;
    AssignableOptions options;
    options.sizeFromChildren = true;
    for (const Control& control : controls.list) {
        // A new row starts for the first control and after every twelfth: 25 controls give rows of
        // 12, 12 and 1. With no controls, no row is made.
        if (row == nullptr || inRow == kControlsPerRow) {
            row = makeRow();
            addChild(row, "Row" + std::to_string(getChildren().size() + 1));
            inRow = 0;
        }
        const std::shared_ptr<IAssignable> made =
            AssignableButton::create(*this, *row, control.id, control.id, control.id, options);
        made->getWidget()->setProperty(faceProperty(), control.face);
        ++inRow;
    }
    createBoxDraggers();
    clearSelectedMarks();
}

std::vector<std::string> selectedControls(const Model& model) {
    std::vector<std::string> ids;
    if (const auto* keyboard = dynamic_cast<const PlenaraDirixModelBase*>(&model);
        keyboard != nullptr && keyboard->keyZonesSelected) {
        for (const int index : keyboard->selectedKeyZoneIndices())
            ids.push_back("KeyZone " + std::to_string(index + 1));
        // Returns even when no zone is selected; the section's selection is not consulted while
        // key zones hold it.
        return ids;
    }
    const uint32_t section = model.getCurrentSection();
    // A section without an entry in the selection list yields no ids instead of an access past its
    // end. Each selection entry is represented by the id of its first action.
    if (section < model.currentSelection.size())
        for (const SelectionEntry& entry : model.currentSelection[section])
            ids.push_back(entry.actions[0].id);
    return ids;
}

void FamilyPicture::showSelection() {
    // Marks are rebuilt from nothing on each change, so controls that left the selection lose
    // theirs.
    clearSelectedMarks();
    for (const std::string& id : selectedControls(m_model))
        markSelected(id);
}

} // namespace OV::OvPicture
