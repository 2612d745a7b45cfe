// The section switch of the Spindra Dirix S4 MK2 picture laid out by the family's sheet: selectSection between
// the mixer and the right side (every filed widget shown or hidden and enabled or disabled, the page menu made
// inactive or active with its "section", the picture's "section" and its restyle), then one layout pass of the pane;
// beside a twin picture in a pane of its own given only the bare writes of the same switch (its "section", and every
// filed widget's visibility and enabled state, straight), then the same layout pass. The twin's layout walks the
// same widgets and fits the same labels, so the ratio is what the switch's own bookkeeping costs on top of the work
// any switch of that picture must do.
//
// Goal: at most 2 times the reference. Counters: us (the switch) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 2), writes
// (visibility writes per switch).

#include "SpindraDirixS4MK2/SpindraDirixS4MK2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace OV;

constexpr int kRounds = 31;
constexpr int kCallsPerRound = 20;
constexpr double kGoal = 2.0;
const QWL::Size kPaneSize{1000, 800};

void BM_SectionSwitchWithLayout(benchmark::State& state) {
    QWL::Testing::LibraryScope library;
    library.mainSheet().loadText("@import url(\"SpindraDirixS4MK2.txt\");\n");
    SpindraDirixS4MK2ModelBase model;
    auto picture = std::make_shared<SpindraDirixS4MK2Widget>(model);
    QWL::Pane pane;
    pane.setSize(kPaneSize.width, kPaneSize.height);
    pane.setRootWidget(picture, "SpindraDirixS4MK2Panel");
    GP::Region dirty;
    pane.update(dirty);

    // The reference: a twin picture over a model of its own, its filed widgets with the section they belong to
    // (0: every section's filing).
    SpindraDirixS4MK2ModelBase twinModel;
    auto twin = std::make_shared<SpindraDirixS4MK2Widget>(twinModel);
    QWL::Pane referencePane;
    referencePane.setSize(kPaneSize.width, kPaneSize.height);
    referencePane.setRootWidget(twin, "SpindraDirixS4MK2Panel");
    referencePane.update(dirty);
    std::vector<std::pair<AssignableWidgetBase*, std::uint32_t>> filed;
    for (std::uint32_t s = 0; s < 3; ++s)
        for (const auto& [group, widgets] : twin->widgetMap[s])
            for (const auto& [name, widget] : widgets)
                filed.emplace_back(widget.get(), s);

    std::size_t writes = 0;
    for (std::uint32_t s = 0; s < 3; ++s)
        for (const auto& [group, widgets] : picture->widgetMap[s])
            writes += widgets.size();

    std::uint32_t shown = 1;
    const auto measured = [&] {
        shown = shown == 1 ? 2 : 1;
        picture->selectSection(shown, false, false, false);
        pane.update(dirty);
    };
    std::uint32_t referenceShown = 1;
    const auto reference = [&] {
        referenceShown = referenceShown == 1 ? 2 : 1;
        twin->setProperty(WidgetPropertyNames::section, "S" + std::to_string(referenceShown + 1));
        for (const auto& [widget, section] : filed) {
            const bool on = section == 0 ? referenceShown == 0 : section == referenceShown;
            widget->setVisible(on);
            widget->setEnabled(on);
        }
        referencePane.update(dirty);
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["writes"] = static_cast<double>(writes);
    referencePane.setRootWidget(nullptr, "SpindraDirixS4MK2Panel");
    pane.setRootWidget(nullptr, "SpindraDirixS4MK2Panel");
}
BENCHMARK(BM_SectionSwitchWithLayout)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
