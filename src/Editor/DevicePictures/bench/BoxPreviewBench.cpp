// The selection box's preview on every pointer move: ControllerWidget::selectControlsInRect while dragging (collect
// the current section's assignables under the band, let the model keep the dominant kind, emit the list) on a
// picture of 150 assignables of the Spindra Dirix S8's default template in a grid, with a band over 20 of them;
// beside a bare loop doing the same reads: each widget's absolute label rectangle and the overlap test, the
// "ignoreWidget" property of those that overlap, and MapHandler::getAssignmentCopyById for those inside.
//
// Goal: at most 2 times the reference. Counters: us (the preview) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 2),
// assignables and inside (the controls under the band).

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/GP/Region.h"
#include "OV/QHL2/AssignmentMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"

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
constexpr size_t kAssignables = 150;
constexpr int kColumns = 15;

class GridPicture : public ControllerWidget {
public:
    explicit GridPicture(Model& model) : m_model(model) { initBar(QWL::kDirectionTopToBottom, nullptr); }
    Model& getModel() override { return m_model; }

private:
    Model& m_model;
};

// The ids of the controls of the current template and of section 0's current page, LEDs left out.
std::vector<std::string> controlIds(QHL2::MapHandler& handler) {
    struct Ids : QHL2::AssignmentModifier {
        void visit(QHL2::Assignment& a) override {
            if (!a.id.empty() && a.kind != QHL2::KindLed && std::find(ids.begin(), ids.end(), a.id) == ids.end())
                ids.push_back(a.id);
        }
        std::vector<std::string> ids;
    } ids;
    handler.forEachAssignment(ids);
    return ids.ids;
}

void BM_BoxPreviewPerPointerMove(benchmark::State& state) {
    SpindraDirixS8ModelBase model;
    auto picture = std::make_shared<GridPicture>(model);
    QWL::Pane pane;
    pane.setSize(900, 600);
    pane.setRootWidget(picture, "picture");
    std::vector<std::string> ids = controlIds(model.getMapHandler());
    ids.resize(std::min(ids.size(), kAssignables));
    std::shared_ptr<QWL::Bar> row;
    AssignableOptions options;
    options.sizeFromChildren = true;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i % kColumns == 0) {
            row = std::make_shared<QWL::Bar>();
            row->initBar(QWL::kDirectionLeftToRight, nullptr);
            row->setSpacing(2);
            row->setBreadthFromChildren();
            picture->addChild(row, "Row" + std::to_string(i / kColumns));
        }
        AssignableButton::create(*picture, *row, ids[i], ids[i], ids[i], options);
    }
    GP::Region dirty;
    pane.update(dirty);

    // A band over the labels of five columns of four rows.
    const auto& first = picture->getWidgetGroup(0, IControllerWidget::kCreatedGroup);
    std::vector<AssignableWidgetBase*> widgets;
    for (const auto& [name, widget] : first)
        widgets.push_back(widget.get());
    const auto labelOf = [&](size_t index) {
        return std::static_pointer_cast<AssignableWidgetBase>(picture->findAssignableWidget(ids[index]))
            ->getLabelRect();
    };
    const QWL::Rect topLeft = labelOf(kColumns + 2);
    const QWL::Rect bottomRight = labelOf(4 * kColumns + 6);
    const QWL::Rect band{topLeft.left + 1, topLeft.top + 1, bottomRight.right - 1, bottomRight.bottom - 1};

    size_t inside = 0;
    const auto measured = [&] { picture->selectControlsInRect(band, true); };
    const QHL2::MapHandler& handler = model.getMapHandler();
    const auto reference = [&] {
        size_t found = 0;
        QHL2::Assignment copy;
        for (AssignableWidgetBase* widget : widgets) {
            const QWL::Rect label = widget->getLabelRect();
            if (!(label.left < band.right && band.left < label.right && label.top < band.bottom &&
                  band.top < label.bottom))
                continue;
            const std::string* ignore = widget->findProperty(WidgetPropertyNames::ignoreWidget);
            if (ignore == nullptr || *ignore != "true")
                found += handler.getAssignmentCopyById(widget->controlName, copy) ? 1 : 0;
        }
        inside = found;
        benchmark::DoNotOptimize(found);
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["assignables"] = static_cast<double>(widgets.size());
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(BM_BoxPreviewPerPointerMove)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
