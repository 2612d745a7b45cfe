// The selection display of one selection change on a Spindra Dirix X1 MK2 unit's picture (48 areas):
// clearSelectedMarks, five markSelected and showAllLabels(false), as the main window runs them when the selection
// changes; beside a bare loop doing the same property writes and visibility changes on the same areas: "selected"
// "false" on each, "selected" "true" on the five, then each area's "selected" read and its visibility set.
//
// Goal: at most 1.5 times the reference. Counters: us (the marks) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 1.5) and
// controls.

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixControllers.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"
#include "SpindraDirixX1MK2/SpindraDirixX1MK2Widget.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV;

constexpr int kRounds = 61;
constexpr int kCallsPerRound = 400;
constexpr double kGoal = 1.5;

void BM_X1MK2MarksOfOneSelectionChange(benchmark::State& state) {
    SpindraDirixX1MK2Controller controller(0);
    Model& model = *controller.getModel();
    static_cast<void>(model.initLinkedControls());
    const auto picture = std::make_shared<SpindraDirixX1MK2Widget>(model);
    QWL::Pane pane;
    pane.setSize(889, 620);
    pane.setRootWidget(picture, "SpindraDirixX1MK2Panel");
    GP::Region dirty;
    pane.update(dirty);

    const std::array<std::string, 5> selection = {"ButtonHotcue1Left", "ButtonHotcue2Left", "ButtonHotcue3Left",
                                                  "ButtonHotcue4Left", "ButtonPlayLeft"};
    const auto measured = [&] {
        picture->clearSelectedMarks();
        for (const std::string& name : selection)
            picture->markSelected(name);
        picture->showAllLabels(false);
    };
    // The areas and the marked ones, found once: the reference does only the calls.
    std::vector<QWL::Widget*> areas;
    for (const auto& child : picture->mainPanel->getChildren())
        if (dynamic_cast<AssignableWidgetBase*>(child.get()) != nullptr)
            areas.push_back(child.get());
    std::vector<QWL::Widget*> marked;
    for (const std::string& name : selection)
        marked.push_back(picture->findAssignableWidget(name).get());
    const auto reference = [&] {
        for (QWL::Widget* area : areas)
            area->setProperty(WidgetPropertyNames::selected, "false");
        for (QWL::Widget* area : marked)
            area->setProperty(WidgetPropertyNames::selected, "true");
        for (QWL::Widget* area : areas) {
            const std::string* selected = area->findProperty(WidgetPropertyNames::selected);
            area->setVisible(area->isEffectivelyEnabled() && selected != nullptr && *selected != "false");
        }
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["controls"] = static_cast<double>(areas.size());
}
BENCHMARK(BM_X1MK2MarksOfOneSelectionChange)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
