// The text edits painted from their style: a selection box, a composition underline, a caret two columns wide, and
// a multi-line selection with its caret, as golden pictures at scales 1 and 2. Set OV_UPDATE_GOLDEN=1 to write the
// pictures anew (then look at each before committing it).

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/MultilineTextEdit.h"
#include "OV/QWL/TextEdit.h"
#include "OV/TestSupport/ControlTestSupport.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/TestSupport/StyleTestSupport.h"

#include <gtest/gtest.h>

namespace OV::QWL {
namespace {

constexpr const char* kEditSheet =
    "Root { background-color: rgb(32, 32, 40); }\n"
    "TextEdit { background-color: rgb(240, 240, 236); background-border-color: rgb(90, 90, 110);"
    " foreground-color: rgb(20, 20, 30); selection-background-color: rgb(150, 190, 250);"
    " foreground-border-color: rgb(40, 80, 160); selection-foreground-color: rgb(210, 30, 30);"
    " cursor-width: 2; margin: 2; vertical-alignment: top; }\n"
    "MultilineTextEditContentArea { background-color: rgb(230, 236, 230); foreground-color: rgb(20, 40, 20);"
    " selection-background-color: rgb(250, 210, 140); selection-foreground-color: rgb(30, 30, 210);"
    " cursor-width: 2; margin: 2; }\n";

struct EditScene {
    EditScene() {
        tree.root->initPanel(nullptr);
        tree.root->setSize({200, 88});
        selected = place(std::make_shared<TextEdit>(), {4, 4}, {112, 24});
        selected->initTextEdit("Selected part", nullptr, false);
        composing = place(std::make_shared<TextEdit>(), {4, 32}, {112, 24});
        composing->initTextEdit("compose^", nullptr, false);
        caret = place(std::make_shared<TextEdit>(), {4, 60}, {112, 24});
        caret->initTextEdit("caret", nullptr, false);
        lines = place(std::make_shared<MultilineTextEdit>(), {120, 4}, {76, 80});
        lines->initMultilineTextEdit(nullptr);
        lines->setText("two lines\nof text", false);
        tree.load(kEditSheet);
        for (const auto& [widget, size] : sizes) {
            widget->setMinimumSize({0, 0});
            widget->setSize(size);
        }
        tree.settle();
    }
    // The states shown, once the widgets are laid out at the paint scale.
    void showStates() {
        selected->setCaret(0, false);
        selected->setCaret(8, true);
        composing->setMarkedRange({7, 1});
        auto& area = lines->getContent();
        area.setCaretPosition({4, 0}, false);
        area.moveByLines(1, true);
        tree.pane.setInputWidget(caret.get());
        caret->setCaret(3, false);
        tree.settle();
    }
    template <class W> std::shared_ptr<W> place(std::shared_ptr<W> widget, Point position, Size size) {
        widget->setPosition(position);
        widget->setFreePosition(true);
        tree.root->addChild(widget, "w");
        sizes.emplace_back(widget.get(), size);
        return widget;
    }
    void paint(BackgroundDrawingCanvas& canvas) { Testing::updateAndPaint(tree.pane, canvas); }

    Testing::StyledTree tree{{200, 88}};
    std::vector<std::pair<Widget*, Size>> sizes;
    std::shared_ptr<TextEdit> selected, composing, caret;
    std::shared_ptr<MultilineTextEdit> lines;
};

class TextEditGolden : public ::testing::TestWithParam<float> {};

TEST_P(TextEditGolden, SelectionUnderlineAndCaretsMatchThePicture) {
    const float scale = GetParam();
    Testing::LibraryScope library;
    EditScene scene;
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({200, 88});
    canvas.fill(0xFF000000);
    scene.paint(canvas);
    // The pane knows the scale now: lay out again, so that lines are broken and texts measured at it.
    scene.tree.root->markStyleDirty();
    scene.paint(canvas);
    scene.showStates();
    scene.paint(canvas);
    EXPECT_EQ(scene.caret->getCaretWidth(), 2);
    EXPECT_TRUE(scene.caret->isCaretVisible());
    Testing::expectGoldenPng(canvas.getPicture(), "textedit-" + std::to_string(int(scale)) + "x.png");
}

INSTANTIATE_TEST_SUITE_P(Scales, TextEditGolden, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(int(info.param));
                         });

} // namespace
} // namespace OV::QWL
