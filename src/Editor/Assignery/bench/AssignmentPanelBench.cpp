// One rebuild of the assignment panel for 1, 16 and 128 selected pads of a groove box on its default template
// (header, type menu, channel, note, behaviour and velocity edits, LED mode, colour mode and colour), beside
// building the same widgets with fixed values, timed in the same run and the same way: the reference is what the
// widgets cost without the model's tri-state reads over the selection.
//
// Goal: at most 2 times the reference. Counters: us (one rebuild), reference_us, times_reference, goal_met and
// tick_percent (the rebuild's share of the editor's 40 ms tick).

#include "OV/Assignery/Inspector/ChoiceEdits.h"
#include "OV/Assignery/Inspector/ColorValueEdit.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/Inspector/ValueEdits.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Menu.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 2.0;
constexpr double kTickMicroseconds = 40000.0;

// Selects the first count pad triggers of the template.
void selectPads(OV::Model& model, std::size_t count) {
    struct Pads : OV::QHL2::AssignmentModifier {
        void visit(OV::QHL2::Assignment& a) override {
            if (a.kind == OV::QHL2::KindPadTrigger && found.size() < wanted)
                found.push_back(a);
        }
        std::size_t wanted = 0;
        std::vector<OV::QHL2::Assignment> found;
    } pads;
    pads.wanted = count;
    model.getMapHandler().forEachAssignment(pads);
    model.clearSelection();
    OV::SelectionList& list = model.currentSelection.at(model.getCurrentSection());
    for (const auto& pad : pads.found)
        model.appendEntry(pad, list);
    model.currentEntryIndex.at(model.getCurrentSection()) = 0;
}

std::shared_ptr<OV::QWL::Bar> bar(int32_t direction) {
    auto b = std::make_shared<OV::QWL::Bar>();
    b->initBar(direction, nullptr);
    b->setLengthFromChildren();
    return b;
}

// The widgets a pad's rebuild makes, with fixed values.
std::shared_ptr<OV::QWL::Bar> buildFixed() {
    using namespace OV;
    const TriState one{0, TriState::kOne};
    auto root = bar(QWL::kDirectionTopToBottom);
    auto label = std::make_shared<QWL::Label>();
    label->initLabel(std::string(), nullptr);
    root->addChild(label, "TabLabel");
    auto stack = bar(QWL::kDirectionTopToBottom);
    root->addChild(stack, "AssignmentTabStack");
    auto tab = bar(QWL::kDirectionTopToBottom);
    stack->addChild(tab, "AssignmentTab");
    auto typePanel = bar(QWL::kDirectionTopToBottom);
    tab->addChild(typePanel, "TypePanel");
    auto typeRow = bar(QWL::kDirectionLeftToRight);
    typePanel->addChild(typeRow, "MessageTypePanel");
    auto typeLabel = std::make_shared<QWL::Label>();
    typeLabel->initLabel("Type", "LeftColumn");
    typeRow->addChild(typeLabel, "TypeLabel");
    auto menu = std::make_shared<QWL::ButtonMenu>();
    menu->initTextPanel("Off", "AssignMenuStyle");
    for (const char* item : {"Note", "Control Change", "Poly Pressure", "Channel Pressure", "Program Change",
                             "Pitchbend", "Start", "Stop", "Continue", "Song Position", "MCU Button", "Off"})
        menu->getMenu()->addItem(item, [] {});
    menu->setText("Note");
    typeRow->addChild(menu, "TypeMenu");
    auto parameters = bar(QWL::kDirectionTopToBottom);
    tab->addChild(parameters, "ParameterPanel");
    auto channel = std::make_shared<OneValueEdit>("Channel", std::string(), false);
    channel->setRange(1, 16, false);
    channel->setValue({1, TriState::kOne}, false);
    parameters->addChild(channel, "AssignChannel");
    auto note = std::make_shared<OneValueEdit>("Note", std::string(), true);
    note->setRange(0, 128, false);
    note->setValue({36, TriState::kOne}, false);
    parameters->addChild(note, "Edit");
    parameters->addChild(std::make_shared<ButtonTypeEdit>(144, TriState{2, TriState::kOne}), "ButtonTypeEdit");
    auto range = std::make_shared<RangeEdit>("Velocity", "Min", "Max", std::string(), 0u, false);
    range->setRange(0, 128, false);
    range->setValues(one, {127, TriState::kOne}, false);
    parameters->addChild(range, "RangeEdit");
    auto visual = bar(QWL::kDirectionTopToBottom);
    root->addChild(visual, "VisualPanel");
    visual->addChild(std::make_shared<ButtonLEDControl>(one, false), "ButtonLEDMode");
    visual->addChild(std::make_shared<ColorModeEdit>(one, false, true), "ButtonTypeEdit");
    auto colour = std::make_shared<ColorValueEdit>("Color Value");
    colour->setCurrentColor(4, false);
    visual->addChild(colour, "ButtonColorMenu");
    return root;
}

void BM_AssignmentPanelRebuild(benchmark::State& state) {
    OV::BrakkaMK2ModelBase model;
    selectPads(model, static_cast<std::size_t>(state.range(0)));
    state.counters["selected"] = static_cast<double>(model.getSelectionCount());
    auto panel = std::make_shared<OV::MidiAssignmentPanel>([&model]() -> OV::Model* { return &model; });
    std::shared_ptr<OV::QWL::Bar> fixed;
    const double ratio = OV::TestSupport::compareToReference(
        state, kGoal, {31, 5}, [&] { panel->refresh(); }, [&] { fixed = buildFixed(); });
    state.counters["tick_percent"] = state.counters["us"] / kTickMicroseconds * 100.0;
    benchmark::DoNotOptimize(ratio);
}
BENCHMARK(BM_AssignmentPanelRebuild)->Arg(1)->Arg(16)->Arg(128)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
