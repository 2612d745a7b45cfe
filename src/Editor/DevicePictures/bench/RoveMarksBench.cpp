// The marks of one selection change on a Brakka Rove unit's picture (126 leaves): clearSelectedMarks, eight
// markSelected (one matrix row) and showAllLabels(false), as the main window runs them when the selection changes;
// beside a bare loop doing the same property and visibility calls on the same leaves: "selected" "false" on each,
// "selected" "true" on the eight, then each leaf's "selected" read and its visibility set.
//
// Goal: at most 2 times the reference. Counters: us (the marks) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 2) and
// controls.

#include "BrakkaRove/BrakkaRoveWidget.h"
#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV;

constexpr int kRounds = 61;
constexpr int kCallsPerRound = 200;
constexpr double kGoal = 2.0;

void BM_RoveMarksOfOneSelectionChange(benchmark::State& state) {
    BrakkaRoveController controller(0);
    Model& model = *controller.getModel();
    static_cast<void>(model.initLinkedControls());
    const std::shared_ptr<BrakkaRoveWidget> picture = BrakkaRoveWidget::create(model);
    QWL::Pane pane;
    pane.setSize(920, 770);
    pane.setRootWidget(picture, "BrakkaRovePanel");
    GP::Region dirty;
    pane.update(dirty);

    const std::array<std::string, 8> selection = {"BtnA3", "BtnB3", "BtnC3", "BtnD3",
                                                  "BtnE3", "BtnF3", "BtnG3", "BtnH3"};
    const auto measured = [&] {
        picture->clearSelectedMarks();
        for (const std::string& name : selection)
            picture->markSelected(name);
        picture->showAllLabels(false);
    };
    // The leaves in table order and the marked ones, found once: the reference does only the calls.
    std::vector<QWL::Widget*> leaves;
    for (const auto& [name, leaf] : picture->controlMap)
        leaves.push_back(leaf.get());
    std::vector<QWL::Widget*> marked;
    for (const std::string& name : selection)
        marked.push_back(picture->controlMap.at(name).get());
    const auto reference = [&] {
        for (QWL::Widget* leaf : leaves)
            leaf->setProperty(WidgetPropertyNames::selected, "false");
        for (QWL::Widget* leaf : marked)
            leaf->setProperty(WidgetPropertyNames::selected, "true");
        for (QWL::Widget* leaf : leaves) {
            const std::string* selected = leaf->findProperty(WidgetPropertyNames::selected);
            leaf->setVisible(leaf->isEffectivelyEnabled() && selected != nullptr && *selected != "false");
        }
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["controls"] = static_cast<double>(picture->controlMap.size());
}
BENCHMARK(BM_RoveMarksOfOneSelectionChange)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
