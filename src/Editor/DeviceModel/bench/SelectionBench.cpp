// The selection's two hot paths on the S8's default template, with every button of deck A selected (the template's
// own buttons and those of the deck's current page):
//
// - the rebuild after a page change reported by the device (Model::onPageChanged: save, rebuild by control name,
//   signals), beside a bare loop of the same MapHandler::getAssignmentCopyById calls into a list of fresh copies;
// - the commit of that selection (Model::commitSelectedAssignments), beside one MapHandler::setAssignments of the
//   same copies prepared beforehand.
//
// Goal for both: at most 1.5 times the reference. Counters: us (the model's operation) and reference_us (medians of
// kRounds rounds of kCallsPerRound calls each, taken alternately), times_reference and goal_met (1 when
// times_reference <= 1.5), and buttons (the size of the selection).

#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kRounds = 61;
constexpr int kCallsPerRound = 100;
constexpr double kGoal = 1.5;

// The ids of every button of the current template's own store and of the current page of deck A (section 0).
std::vector<std::string> deckButtons(const OV::QHL2::MapHandler& handler) {
    struct Buttons : OV::QHL2::AssignmentModifier {
        void visit(OV::QHL2::Assignment& a) override {
            if (a.kind == OV::QHL2::KindButton)
                ids.push_back(a.id);
        }
        std::vector<std::string> ids;
    } buttons;
    OV::QHL2::ControllerMap* map = handler.getCurrentTemplate();
    map->AssignmentMap::forEachAssignment(buttons);
    if (OV::QHL2::AssignmentMap* page = map->getCurrentPageForEdit(0, 0))
        page->forEachAssignment(buttons);
    return buttons.ids;
}

template <class Measured, class Reference>
void compare(benchmark::State& state, size_t buttons, Measured measured, Reference reference) {
    OV::TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["buttons"] = static_cast<double>(buttons);
}

void BM_RebuildAfterPageChange(benchmark::State& state) {
    OV::SpindraDirixS8ModelBase model;
    const OV::QHL2::MapHandler& handler = model.getMapHandler();
    const std::vector<std::string> ids = deckButtons(handler);
    if (!model.selectControls(ids) || model.getSelectionCount() != ids.size()) {
        state.SkipWithError("the deck's buttons could not be selected");
        return;
    }
    std::vector<OV::QHL2::Assignment> copies;
    compare(
        state, ids.size(), [&] { model.onPageChanged(0); },
        [&] {
            copies.clear();
            for (const std::string& id : ids)
                handler.getAssignmentCopyById(id, copies.emplace_back());
            benchmark::DoNotOptimize(copies.data());
        });
}
BENCHMARK(BM_RebuildAfterPageChange)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CommitSelection(benchmark::State& state) {
    OV::SpindraDirixS8ModelBase model;
    OV::QHL2::MapHandler& handler = model.getMapHandler();
    const std::vector<std::string> ids = deckButtons(handler);
    if (!model.selectControls(ids) || model.getSelectionCount() != ids.size()) {
        state.SkipWithError("the deck's buttons could not be selected");
        return;
    }
    std::vector<OV::QHL2::Assignment> prepared;
    for (size_t i = 0; i < ids.size(); ++i)
        prepared.push_back(*model.getSelectedAssignment(static_cast<uint32_t>(i), 0));
    compare(
        state, ids.size(), [&] { model.commitSelectedAssignments(0); }, [&] { handler.setAssignments(prepared); });
}
BENCHMARK(BM_CommitSelection)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
