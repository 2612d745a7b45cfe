// The selection frames of the main widget: showSelection of 128 controls on a picture whose frames exist already
// (each frame hidden, moved to the control's layer, sent to the back, placed around the control's label and shown),
// beside the same widget operations on 128 labels in a plain loop: re-parent, send to back, place, name and show.
// A main widget outside a window, its picture shown in the controller stack.
//
// Goal: at most 2 times the reference (medians of alternate rounds). Counters: us, reference_us, times_reference,
// goal_met.

#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/ControllerWidget.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/Editor/Model.h"
#include "OV/GP/InternedString.h"
#include "OV/GP/Region.h"
#include "OV/QHL2/Models/Spindra.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Stack.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kControls = 128;
constexpr double kGoal = 2.0;

class BenchModel : public OV::IModelWithControllerAndMap<OV::Model, OV::QHL2::Spindra::DirixZ1::Controller,
                                                         OV::QHL2::Spindra::DirixZ1::MapHandler, 1> {
public:
    BenchModel() : IModelWithControllerAndMap(24, 0) {}
    std::string getDisplayName() const override { return "Bench Family"; }
};

// A picture that answers the label rectangles from a table.
class BenchPicture : public OV::ControllerWidget {
public:
    explicit BenchPicture(OV::Model& model) : m_model(model) { initBar(OV::QWL::kDirectionTopToBottom, nullptr); }
    OV::Model& getModel() override { return m_model; }
    OV::QWL::Rect getControlLabelRect(const std::string& name) override { return rects.at(name); }

    std::map<std::string, OV::QWL::Rect> rects;

private:
    OV::Model& m_model;
};

void BM_ShowSelectionOf128ControlsWithReusedFrames(benchmark::State& state) {
    BenchModel model;
    auto widget = std::make_shared<OV::MainWidget>(nullptr);
    widget->buildControllerAndInspectorPanels();
    auto picture = std::make_shared<BenchPicture>(model);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kControls; ++i) {
        names.push_back("Control" + std::to_string(i));
        const std::int32_t x = std::int32_t(i % 16) * 40;
        const std::int32_t y = std::int32_t(i / 16) * 30;
        picture->rects[names.back()] = {x, y, x + 36, y + 16};
    }
    widget->controllerStack->addChild(picture, "BenchPanel");
    widget->controllerStack->setCurrentWidget(picture.get());

    // The reference: the same widget operations on as many labels, in a plain loop.
    const OV::GP::InternedString nameProperty = OV::GP::InternedString::fromString("controlName");
    auto holder = std::make_shared<OV::QWL::Bar>();
    holder->initBar(OV::QWL::kDirectionTopToBottom, nullptr);
    std::vector<std::shared_ptr<OV::QWL::Label>> labels;
    for (std::size_t i = 0; i < kControls; ++i) {
        auto label = std::make_shared<OV::QWL::Label>();
        label->initLabel("", "SubPanel");
        label->setMinimumSize({0, 0});
        holder->addChild(label, "SelectionWidget");
        labels.push_back(label);
    }
    // Both in one live tree, as the frames are in the editor's window.
    auto root = std::make_shared<OV::QWL::Bar>();
    root->initBar(OV::QWL::kDirectionLeftToRight, nullptr);
    root->addChild(widget, "MainWidget");
    root->addChild(holder, "Reference");
    OV::QWL::Pane pane;
    pane.setSize(1266, 625);
    pane.setRootWidget(root, "Assignery");
    widget->showSelection(names); // makes the frames
    OV::GP::Region dirty;
    pane.update(dirty);
    auto reference = [&] {
        for (const auto& label : labels)
            label->setVisible(false);
        for (std::size_t i = 0; i < kControls; ++i) {
            const auto& label = labels[i];
            label->removeFromParent();
            holder->addChild(label, "SelectionWidget");
            label->sendToBack();
            const OV::QWL::Rect& r = picture->rects.at(names[i]);
            label->setPosition(OV::QWL::Point{r.left - 2, r.top - 2});
            label->setSize({r.right - r.left + 4, r.bottom - r.top + 4});
            label->setProperty(nameProperty, names[i]);
            label->setVisible(true);
        }
    };
    auto measured = [&] { widget->showSelection(names); };
    OV::TestSupport::compareToReference(state, kGoal, {41, 20}, measured, reference);
}
BENCHMARK(BM_ShowSelectionOf128ControlsWithReusedFrames)->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace
