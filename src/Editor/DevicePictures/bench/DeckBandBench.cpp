// The live selection band of the deck pictures on every pointer move: DeckPicture::selectControlsInRect while
// dragging (the shown section's control map in name order, each control's enabled flag, label rectangle and the
// overlap test, then Model::selectControlList with the names and boxSelectionChanged) on the Spindra Dirix S2's
// mixer (25 controls) laid out by the family's sheet, with a band over 8 of them; beside a bare loop doing the same
// reads over the same controls and the same Model::selectControlList.
//
// Goal: at most 2 times the reference. Counters: us (the band) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 2), controls
// and inside (the controls under the band).

#include "SpindraDirixS2/SpindraDirixS2Widget.h"

#include "OV/Editor/SpindraDirixModels.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV;

constexpr int kRounds = 61;
constexpr int kCallsPerRound = 200;
constexpr double kGoal = 2.0;
constexpr std::uint32_t kMixer = 1;

QWL::Rect labelOf(const SpindraDirixS2Widget& picture, const std::string& name) {
    const auto& control = picture.getControlMap(kMixer).at(name);
    return static_cast<const AssignableWidgetBase&>(*control->getWidget()).getLabelRect();
}

void BM_DeckBandPerPointerMove(benchmark::State& state) {
    QWL::Testing::LibraryScope library;
    library.mainSheet().loadText("@import url(\"SpindraDirixS2.txt\");\n");
    SpindraDirixS2ModelBase model;
    auto picture = std::make_shared<SpindraDirixS2Widget>(model);
    QWL::Pane pane;
    pane.setSize(400, 760);
    pane.setRootWidget(picture, "SpindraDirixS2Panel");
    picture->selectSection(kMixer, true, true);
    GP::Region dirty;
    pane.update(dirty);

    // A band from channel A's gain knob over the upper half of the channel and of the master strip: gain, the two FX
    // assign buttons and the high EQ of channel A, volume, the two assign buttons and browse.
    const QWL::Rect from = labelOf(*picture, "GainT_A");
    const QWL::Rect right = labelOf(*picture, "AssignD");
    const QWL::Rect bottom = labelOf(*picture, "BrowseT");
    const QWL::Rect band{from.left + 1, from.top + 1, right.right - 1, bottom.bottom - 1};

    std::vector<const AssignableWidgetBase*> controls;
    for (const auto& [name, control] : picture->getControlMap(kMixer))
        controls.push_back(static_cast<const AssignableWidgetBase*>(control->getWidget().get()));
    std::size_t inside = 0;
    const auto measured = [&] { picture->selectControlsInRect(band, true); };
    const auto reference = [&] {
        std::vector<std::string> names;
        for (const AssignableWidgetBase* control : controls) {
            if (!control->isEffectivelyEnabled())
                continue;
            const QWL::Rect label = control->getLabelRect();
            if (label.left < label.right && label.top < label.bottom && label.left < band.right &&
                band.left < label.right && label.top < band.bottom && band.top < label.bottom)
                names.push_back(control->controlName);
        }
        model.selectControlList(names);
        inside = names.size();
        benchmark::DoNotOptimize(names);
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["controls"] = static_cast<double>(controls.size());
    state.counters["inside"] = static_cast<double>(inside);
    pane.setRootWidget(nullptr, "SpindraDirixS2Panel");
}
BENCHMARK(BM_DeckBandPerPointerMove)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
