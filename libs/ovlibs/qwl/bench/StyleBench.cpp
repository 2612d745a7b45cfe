// Styled painting and restyling.
//
// BM_StyledPanels: 2,000 panels of 40 x 20, each painted by the default panel drawer from its computed style
// (background, border and a 32 x 12 picture inside its margins), beside the same fills, frames and pictures drawn
// straight on the canvas. Goal: within 1.3 times the straight drawing.
//
// BM_Restyle: the same panels under a sheet of 300 rules; a restyle of the whole tree after setProperty on the root
// (the candidate caches warm) against the first style application after the sheet was loaded (cold). Goal: the warm
// restyle at most 0.5 times the cold one. Medians of repeated runs in this process.

#include "BenchTree.h"

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/PanelDrawer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

namespace {

using namespace OV;
using namespace OV::QWL;
using namespace OV::QWL::Bench;

constexpr int kRuns = 15;
constexpr int kPanelColumns = 50;
constexpr int kPanelRows = 40;
constexpr Size kPanelSize{40, 20};

// The library in design mode over a skin folder holding the picture.
struct StyledLibrary {
    StyledLibrary() {
        setDesignMode(true);
        Init_QWL();
        ManagerContainer::instance()->setProgramFolder(folder.path());
        UIA::Picture picture;
        picture.setSize(32, 12, true);
        picture.fill(0xFF3070D0);
        std::filesystem::create_directories(folder / "skin" / "pictures");
        UIA::writePNGFile(picture, folder / "skin" / "pictures" / "knob.png");
    }
    ~StyledLibrary() {
        shutdownWidgetLibrary();
        setDesignMode(false);
    }
    TestSupport::ScratchFolder folder;
};

// 2,000 default-painted panels in a grid under a root.
struct StyledGrid {
    StyledGrid() {
        pane.setSize(kPanelColumns * kPanelSize.width, kPanelRows * kPanelSize.height);
        root = std::make_shared<Panel>();
        root->init("root");
        pane.setRootWidget(root, "root");
        for (int row = 0; row < kPanelRows; ++row) {
            for (int column = 0; column < kPanelColumns; ++column) {
                auto panel = std::make_shared<Panel>();
                panel->initPanel(column % 2 == 0 ? "even" : "odd");
                panel->setMinimumSize({0, 0});
                panel->setSize(kPanelSize);
                panel->setPosition({column * kPanelSize.width, row * kPanelSize.height});
                panel->setFreePosition(true);
                root->addChild(panel, fmt::format("p{}", row * kPanelColumns + column));
                panels.push_back(panel.get());
            }
        }
    }
    void settle() {
        GP::Region dirty;
        pane.update(dirty);
    }

    Pane pane;
    std::shared_ptr<Panel> root;
    std::vector<Panel*> panels;
};

constexpr const char* kPaintSheet =
    "Panel.even, Panel.odd { background-color: rgb(60, 64, 78); background-border-color: rgb(200, 200,"
    " 220); image: url(\"knob.png\"); margin: 4; }\n";

void BM_StyledPanels(benchmark::State& state) {
    StyledLibrary library;
    StyledGrid grid;
    ManagerContainer::instance()->styleSheets().mainSheet().loadText(kPaintSheet);
    grid.root->markStyleDirty();
    grid.settle();
    BackgroundDrawingCanvas canvas;
    canvas.resize({kPanelColumns * kPanelSize.width, kPanelRows * kPanelSize.height});
    const std::shared_ptr<UIA::Picture> picture =
        ManagerContainer::instance()->pictureAtScale("knob.png", UIA::PictureProperties(), 1.0f);

    const auto straight = [&] {
        for (const Panel* panel : grid.panels) {
            canvas.setOrigin(panel->getAbsolutePosition());
            canvas.setClipRect({0, 0, kPanelSize.width, kPanelSize.height});
            canvas.fillRect({0, 0, kPanelSize.width, kPanelSize.height}, 0xFF3C404E);
            canvas.drawRect({0, 0, kPanelSize.width, kPanelSize.height}, 0xFFC8C8DC);
            canvas.drawPicture({4, 4}, *picture, 0, std::nullopt, false);
            canvas.resetClipRect();
        }
        canvas.resetOrigin();
    };
    // What the paint pass does per panel: the origin at the panel, its clip, then the panel's paint function.
    const GP::Region whole(Rect{0, 0, kPanelColumns * kPanelSize.width, kPanelRows * kPanelSize.height});
    PanelDrawer drawer;
    const auto styledPaint = [&] {
        PaintContext context;
        for (const Panel* panel : grid.panels) {
            context.init(canvas, whole, panel->getClipRect());
            canvas.setOrigin(panel->getAbsolutePosition());
            drawer.paintPanel(*panel, context);
        }
        canvas.resetOrigin();
    };
    for (auto _ : state) {
        std::vector<double> styled, plain;
        for (int run = 0; run < kRuns; ++run) {
            styled.push_back(millisecondsOf(styledPaint));
            plain.push_back(millisecondsOf(straight));
        }
        reportAgainstReference(state, "styled_ms", median(styled), "straight_ms", median(plain), 1.3);
    }
}
BENCHMARK(BM_StyledPanels)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// 300 rules: per style name and id, with states, attribute conditions and ancestors.
std::string restyleSheet() {
    std::string sheet;
    for (int i = 0; i < 100; ++i) {
        sheet += fmt::format("Panel#p{0} {{ background-color: rgb({1}, 10, 10); margin: {2}; }}\n", i * 20, i, i % 5);
        sheet += fmt::format("Panel.{0}[mode=m{1}] {{ foreground-color: rgb(10, {1}, 10); }}\n",
                             i % 2 == 0 ? "even" : "odd", i);
        sheet += fmt::format("Panel Panel#p{0}:over {{ background-color: rgb(10, 10, {1}); dye-color: rgb(1, 2, 3);"
                             " }}\n",
                             i * 20 + 1, i);
    }
    return sheet;
}

void BM_Restyle(benchmark::State& state) {
    StyledLibrary library;
    StyledGrid grid;
    const std::string sheet = restyleSheet();
    StyleSheet& main = ManagerContainer::instance()->styleSheets().mainSheet();
    const GP::InternedString mode = GP::InternedString::fromString("mode");
    for (auto _ : state) {
        std::vector<double> cold, warm;
        for (int run = 0; run < kRuns; ++run) {
            main.loadText(sheet); // clears every candidate cache
            grid.root->markStyleDirty();
            cold.push_back(millisecondsOf([&] { grid.settle(); }));
            grid.root->setProperty(mode, fmt::format("m{}", run));
            warm.push_back(millisecondsOf([&] { grid.settle(); }));
        }
        reportAgainstReference(state, "warm_ms", median(warm), "cold_ms", median(cold), 0.5);
    }
}
BENCHMARK(BM_Restyle)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
