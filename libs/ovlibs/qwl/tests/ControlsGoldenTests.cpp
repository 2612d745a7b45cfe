// Buttons, labels, a multi-line label and a switcher painted from their style: golden pictures at scales 1 and 2.
// Set OV_UPDATE_GOLDEN=1 to write the pictures anew (then look at each before committing it).

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/Switcher.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

constexpr const char* kControlsSheet =
    "Root { background-color: rgb(32, 32, 40); }\n"
    "Button { background-color: rgb(70, 74, 90); background-border-color: rgb(200, 200, 220);"
    " foreground-color: rgb(255, 255, 255); horizontal-alignment: center; }\n"
    "Label { foreground-color: rgb(255, 220, 120); background-color: rgb(50, 40, 40); }\n"
    "Label.up { horizontal-alignment: center; }\n"
    "MultilineLabel { foreground-color: rgb(200, 255, 200); background-color: rgb(30, 60, 40);"
    " horizontal-alignment: center; margin: 2; }\n"
    "Switcher { image: url(\"frames.png\"); animations: 4; animation-index: 0; animations_for_range: 4;"
    " foreground-color: rgb(0, 0, 0); horizontal-alignment: center; }\n";

// Four 12 x 12 frames stacked downwards: red, green, blue, white, each with a black frame line.
void writeFrames(const Testing::SkinFolder& skin, const std::string& name, std::int32_t cell) {
    UIA::Picture strip;
    strip.setSize(cell, cell * 4, true);
    const std::uint32_t colours[] = {0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFF0F0F0};
    for (std::int32_t i = 0; i < 4; ++i) {
        strip.fillRect(0, i * cell, cell, cell, colours[i]);
        strip.drawRect(0, i * cell, cell, cell, 0xFF000000);
    }
    UIA::writePNGFile(strip, skin.skin() / "pictures" / name);
}

struct ControlsScene {
    explicit ControlsScene(const Testing::SkinFolder& skin) {
        writeFrames(skin, "frames.png", 12);
        writeFrames(skin, "frames@2x.png", 24);
        tree.root->initPanel(nullptr);
        tree.root->setSize({160, 80});
        place(std::make_shared<Button>(), {4, 4}, {44, 20})->initTextPanel("OK", nullptr);
        place(std::make_shared<Label>(), {52, 4}, {48, 20})->initLabel("Label", nullptr);
        place(std::make_shared<Label>(1), {104, 4}, {20, 40})->initLabel("Up", "up");
        auto* switcher = place(std::make_shared<Switcher>(), {130, 4}, {12, 12});
        switcher->initSwitcher("", 0, 4, nullptr);
        switcher->setIndex(2, false); // the third frame: blue
        auto* wrapped = place(std::make_shared<MultilineLabel>(), {4, 30}, {96, 46});
        wrapped->init(nullptr);
        wrapped->setText("Several words that wrap into more lines than fit");
        tree.load(kControlsSheet);
        // The builders set the 18 by 18 minimum size and size: the scene's sizes go in after them.
        for (const auto& [widget, size] : sizes) {
            widget->setMinimumSize({0, 0});
            widget->setSize(size);
        }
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

    Testing::StyledTree tree{{160, 80}};
    std::vector<std::pair<Widget*, Size>> sizes;
};

class ControlsGolden : public ::testing::TestWithParam<float> {};

TEST_P(ControlsGolden, SceneMatchesItsPicture) {
    const float scale = GetParam();
    Testing::SkinnedLibrary library;
    ControlsScene scene(library.skin());
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({160, 80});
    canvas.fill(0xFF000000);
    scene.paint(canvas);
    // The pane now knows the scale: lay out and paint again, so that the texts are wrapped and fitted at it.
    scene.tree.root->markStyleDirty();
    scene.paint(canvas);
    Testing::expectGoldenPng(canvas.getPicture(), "controls-" + std::to_string(int(scale)) + "x.png");
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlsGolden, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(int(info.param));
                         });

} // namespace
} // namespace OV::QWL
