#include "FamilyPicture.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/Model.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Canvas.h"

namespace OV::OvPicture {

namespace {

constexpr int kControlsPerRow = 12;
constexpr std::uint32_t kBackground = 0xFF26282E;

// The ids of the template's controls, in template order; LEDs are shown through their controls.
class ControlIds : public QHL2::AssignmentModifier {
public:
    void visit(QHL2::Assignment& assignment) override {
        if (assignment.id.empty() || assignment.kind == QHL2::KindLed)
            return;
        for (const std::string& known : ids)
            if (known == assignment.id)
                return;
        ids.push_back(assignment.id);
    }
    std::vector<std::string> ids;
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
    setPaintFunction([](QWL::Bar& bar, QWL::PaintContext& context) {
        context.canvas->fillRect({0, 0, bar.getSize().width, bar.getSize().height}, kBackground);
    });
    m_selectionChanged = m_model.selectionChanged.connect([this] { showSelection(); });
}

void FamilyPicture::build() {
    ControlIds controls;
    m_model.getMapHandler().forEachAssignment(controls);
    std::shared_ptr<QWL::Bar> row;
    int inRow = 0;
    AssignableOptions options;
    options.sizeFromChildren = true;
    for (const std::string& id : controls.ids) {
        if (row == nullptr || inRow == kControlsPerRow) {
            row = makeRow();
            addChild(row, "Row" + std::to_string(getChildren().size() + 1));
            inRow = 0;
        }
        AssignableButton::create(*this, *row, id, id, id, options);
        ++inRow;
    }
    createBoxDraggers();
    clearSelectedMarks();
}

std::vector<std::string> FamilyPicture::selectedControls() const {
    std::vector<std::string> ids;
    const uint32_t section = m_model.getCurrentSection();
    if (section < m_model.currentSelection.size())
        for (const SelectionEntry& entry : m_model.currentSelection[section])
            ids.push_back(entry.actions[0].id);
    return ids;
}

void FamilyPicture::showSelection() {
    clearSelectedMarks();
    for (const std::string& id : selectedControls())
        markSelected(id);
}

} // namespace OV::OvPicture
