// The Brakka Controller's pad labels after a pad page or the pad pages changed: BrakkaWidget::updateLabels(1) (each
// of the 16 pads' labels from its assignment, then the group selection buttons of the pad pages) on the picture of the
// family's default template; beside a bare loop doing the same reads and label sets: MapHandler::getAssignmentCopyById
// and the display name for each of the 16 pads, and the label set on its widget.
//
// Goal: at most 2 times the reference. Counters: us (updateLabels) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 2) and pads.

#include "BrakkaMK1/BrakkaWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/GP/Region.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace OV;

constexpr int kRounds = 61;
constexpr int kCallsPerRound = 200;
constexpr double kGoal = 2.0;
// Assignment names shown in full.
constexpr size_t kUnlimitedLabel = static_cast<size_t>(-1);

void BM_PadLabelsOfThePadPages(benchmark::State& state) {
    BrakkaModelBase model;
    static_cast<void>(model.initLinkedControls()); // links only; the labels read the template either way
    const std::shared_ptr<BrakkaWidget> picture = BrakkaWidget::create(model);
    QWL::Pane pane;
    pane.setSize(641, 575);
    pane.setRootWidget(picture, "BrakkaControllerPanel");
    GP::Region dirty;
    pane.update(dirty);

    const auto measured = [&] { picture->updateLabels(1); };
    const QHL2::MapHandler& handler = model.getMapHandler();
    const auto reference = [&] {
        QHL2::Assignment copy;
        std::string label;
        for (const auto& [name, widget] : picture->pageSet1Widgets) {
            label.clear();
            if (handler.getAssignmentCopyById(name, copy))
                copy.getDisplayNameOrId(label, kUnlimitedLabel);
            widget->setLabelText(label);
        }
        benchmark::DoNotOptimize(label);
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["pads"] = static_cast<double>(picture->pageSet1Widgets.size());
}
BENCHMARK(BM_PadLabelsOfThePadPages)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
