// A full repaint of a 1920 x 1080 tree of opaque panels through the pane and the canvas, at scales 1 and 2, beside
// a bare loop that clears the same buffer and fills the same pixel rectangles with std::fill_n. Goal: the tree
// within 1.5 times the bare loop, medians of repeated runs in this process. Also a full relayout of 2,000 widgets
// as a share of the 40 ms tick (no goal).

#include "BenchTree.h"

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Widget.h"
#include "OV/UIA/Picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace OV::QWL;
using namespace OV::QWL::Bench;

constexpr int kRuns = 15;
constexpr double kGoal = 1.5;
constexpr double kTickMilliseconds = 40.0;

// The screen tree in a pane of its size, laid out.
struct ScreenTree {
    ScreenTree() {
        pane.setSize(kScreenWidth, kScreenHeight);
        pane.setRootWidget(grid.root, "root");
        OV::GP::Region dirty;
        pane.update(dirty);
    }

    PanelGrid grid;
    Pane pane;
    std::shared_ptr<Panel>& root = grid.root;
    std::vector<Widget*>& widgets = grid.widgets;
};

// The bare loop: clear the buffer, then fill each panel's pixel rectangle, root first, row by row.
void bareRepaint(OV::UIA::Picture& buffer, const std::vector<Rect>& rects, const std::vector<std::uint32_t>& colours) {
    std::uint32_t* pixels = buffer.pixels();
    const std::size_t stride = std::size_t(buffer.width());
    std::fill_n(pixels, stride * std::size_t(buffer.height()), 0u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            std::fill_n(pixels + std::size_t(y) * stride + std::size_t(r.left), std::size_t(r.right - r.left),
                        colours[i]);
    }
}

void BM_FullRepaint(benchmark::State& state) {
    const float scale = float(state.range(0));
    ScreenTree tree;
    BackgroundDrawingCanvas canvas;
    canvas.setScale(scale);
    canvas.resize({kScreenWidth, kScreenHeight});

    // The same rectangles in pixels, in paint order, with their colours.
    std::vector<Rect> rects;
    std::vector<std::uint32_t> colours;
    const auto addRect = [&](const Widget& w, std::uint32_t colour) {
        const Rect r = w.getClipRect();
        rects.push_back(
            {std::int32_t(std::lroundf(float(r.left) * scale)), std::int32_t(std::lroundf(float(r.top) * scale)),
             std::int32_t(std::lroundf(float(r.right) * scale)), std::int32_t(std::lroundf(float(r.bottom) * scale))});
        colours.push_back(colour);
    };
    addRect(*tree.root, 0xFF303030);
    for (const Widget* w : tree.widgets)
        addRect(*w, 0xFFC0C0C0);

    for (auto _ : state) {
        std::vector<double> treeTimes, bareTimes;
        for (int run = 0; run < kRuns; ++run) {
            treeTimes.push_back(millisecondsOf([&] {
                OV::GP::Region whole;
                tree.pane.paint(canvas, whole, kPaintAllLayers);
            }));
            bareTimes.push_back(millisecondsOf([&] { bareRepaint(canvas.getPicture(), rects, colours); }));
        }
        reportAgainstReference(state, "tree_ms", median(treeTimes), "bare_fill_ms", median(bareTimes), kGoal);
    }
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FullRelayout(benchmark::State& state) {
    ScreenTree tree;
    for (auto _ : state) {
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            tree.root->requestLayout();
            for (Widget* w : tree.widgets)
                w->requestLayout();
            times.push_back(millisecondsOf([&] {
                OV::GP::Region dirty;
                tree.pane.update(dirty);
            }));
        }
        const double ms = median(times);
        state.SetIterationTime(ms / 1000.0);
        state.counters["relayout_ms"] = ms;
        state.counters["widgets"] = double(tree.widgets.size() + 1);
        state.counters["tick_share_percent"] = 100.0 * ms / kTickMilliseconds;
    }
}
BENCHMARK(BM_FullRelayout)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
