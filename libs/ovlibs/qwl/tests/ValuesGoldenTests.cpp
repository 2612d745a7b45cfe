// The value controls painted from their style: a labelled dragger, a value edit showing its value and one typing
// with its text selected, a note dragger, a splitter between two panels and progress bars across and upright, as
// golden pictures at scales 1 and 2. Set OV_UPDATE_GOLDEN=1 to write the pictures anew (then look at each).

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Dragger.h"
#include "OV/QWL/DraggerableValueEdit.h"
#include "OV/QWL/ProgressBar.h"
#include "OV/QWL/Splitter.h"
#include "OV/QWL/TextEdit.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

constexpr const char* kValuesSheet =
    "Root { background-color: rgb(32, 32, 40); }\n"
    "Dragger { background-color: rgb(50, 54, 70); background-border-color: rgb(120, 126, 150);"
    " foreground-color: rgb(240, 240, 240); horizontal-alignment: center; margin: 3; }\n"
    "TextEdit { background-color: rgb(230, 230, 234); selection-background-color: rgb(40, 110, 200);"
    " foreground-color: rgb(20, 20, 24); margin: 3; }\n"
    "Splitter { background-color: rgb(200, 120, 40); }\n"
    "Bar.panel { background-color: rgb(60, 90, 70); }\n"
    "ProgressBar { background-color: rgb(20, 20, 26); background-border-color: rgb(90, 94, 110); margin: 2; }\n"
    "ProgressBar :: Label { background-color: rgb(90, 140, 220); }\n";

struct ValuesScene {
    ValuesScene() {
        tree.root->initPanel(nullptr);
        tree.root->setSize({160, 84});
        auto* pan = place(std::make_shared<Dragger>(), {4, 4}, {90, 20});
        pan->initDragger("Pan", 0, 128, kDraggerAxisRight, nullptr, false);
        pan->setFloatRange(-1.0f, 1.0f, 0.01f, false);
        pan->setValue(150, false);
        auto* value = place(std::make_shared<DraggerableValueEdit>(), {4, 28}, {44, 20});
        value->initDraggerableValueEdit(0, 128, kDraggerAxisUp, nullptr, false);
        value->setValue(64, false);
        typing = place(std::make_shared<DraggerableValueEdit>(), {50, 28}, {44, 20});
        typing->initDraggerableValueEdit(0, 128, kDraggerAxisUp, nullptr, false);
        typing->setValue(99, false);
        auto* note = place(std::make_shared<DraggerableValueEdit>(), {4, 52}, {90, 20});
        note->initDraggerableValueEdit(0, 128, kDraggerAxisUp, nullptr, false);
        note->setNoteNameMode();
        note->setValue(61, false);

        auto* split = place(std::make_shared<Bar>(), {100, 4}, {56, 30});
        split->initBar(kDirectionLeftToRight, nullptr);
        auto left = std::make_shared<Bar>();
        left->initBar(kDirectionLeftToRight, "panel");
        auto divider = std::make_shared<Splitter>();
        divider->initSplitter(nullptr);
        auto right = std::make_shared<Bar>();
        right->initBar(kDirectionLeftToRight, "panel");
        split->addChild(left, "left");
        split->addChild(divider, "divider");
        split->addChild(right, "right");
        split->setFlexChild(right.get());
        sizes.emplace_back(left.get(), Size{20, 30});
        sizes.emplace_back(divider.get(), Size{4, 30});

        auto* across = place(std::make_shared<ProgressBar>(), {100, 40}, {56, 10});
        across->initProgressBar(true, 1000, kProgressDeterminate, nullptr);
        across->setValue(250);
        auto* upright = place(std::make_shared<ProgressBar>(), {140, 54}, {12, 26});
        upright->initProgressBar(false, 1000, kProgressDeterminate, nullptr);
        upright->setValue(600);
        bars = {across, upright};

        tree.load(kValuesSheet);
        // The builders set the 18 by 18 minimum size and size: the scene's sizes go in after them.
        for (const auto& [widget, size] : sizes) {
            widget->setMinimumSize({0, 0});
            widget->setSize(size);
        }
        tree.settle();
        for (ProgressBar* bar : bars)
            bar->layoutIndicator();
        // The second edit types: its text edit shows the value's text, selected.
        typing->beginEdit();
        tree.settle();
    }
    template <class W> W* place(std::shared_ptr<W> widget, Point position, Size size) {
        widget->setPosition(position);
        widget->setFreePosition(true);
        tree.root->addChild(widget, "w");
        sizes.emplace_back(widget.get(), size);
        return widget.get();
    }
    void paint(BackgroundDrawingCanvas& canvas) { Testing::updateAndPaint(tree.pane, canvas); }

    Testing::StyledTree tree{{160, 84}};
    std::vector<std::pair<Widget*, Size>> sizes;
    DraggerableValueEdit* typing = nullptr;
    std::vector<ProgressBar*> bars;
};

class ValuesGolden : public ::testing::TestWithParam<float> {};

TEST_P(ValuesGolden, SceneMatchesItsPicture) {
    const float scale = GetParam();
    Testing::LibraryScope library;
    ValuesScene scene;
    ASSERT_TRUE(scene.typing->isEditing());
    const TextEdit& typed = scene.typing->getTextEdit();
    ASSERT_EQ(typed.getSelectionStart(), 0);
    ASSERT_EQ(typed.getSelectionEnd(), 2);
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({160, 84});
    canvas.fill(0xFF000000);
    scene.paint(canvas);
    // The pane now knows the scale: lay out and paint again, so that the texts are fitted at it.
    scene.tree.root->markStyleDirty();
    scene.paint(canvas);
    Testing::expectGoldenPng(canvas.getPicture(), "values-" + std::to_string(int(scale)) + "x.png");
}

INSTANTIATE_TEST_SUITE_P(Scales, ValuesGolden, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(int(info.param));
                         });

} // namespace
} // namespace OV::QWL
