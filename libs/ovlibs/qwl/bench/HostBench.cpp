// A pointer move that changes the hover widget of a 2,001-widget tree in a window host, through the host's tick:
// the move's dispatch (hit test, hover change invalidating the two hover-sensitive insets), then the tick (timers,
// update walking the tree for dirty words, platform invalidation, painting the two rectangles). Beside it, a bare
// walk of the same tree that exchanges one dirty word per live widget and fills the same two rectangles of a
// buffer with std::fill_n. Goal: the host within 3 times the bare work, medians of repeated runs in this process.
// The host runs on the headless window system: the platform's copy to the screen is not part of either side.

#include "BenchTree.h"

#include "OV/QWL/Window.h"
#include "OV/UIA/EventTimerManager.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/WindowEvents.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace OV::QWL;
using namespace OV::QWL::Bench;

constexpr int kRuns = 41;
constexpr double kGoal = 3.0;

// The bare side's dirty words, one per widget in the order of the walk.
void walkExchanging(const Widget& widget, std::vector<std::atomic<std::uint32_t>>& words, std::size_t& next,
                    std::uint32_t& seen) {
    if (widget.isLive())
        seen |= words[next++].exchange(0);
    for (const auto& child : widget.getChildren())
        walkExchanging(*child, words, next, seen);
}

void fillRect(OV::UIA::Picture& buffer, const Rect& r, std::uint32_t colour) {
    std::uint32_t* pixels = buffer.pixels();
    const std::size_t stride = std::size_t(buffer.width());
    for (std::int32_t y = r.top; y < r.bottom; ++y)
        std::fill_n(pixels + std::size_t(y) * stride + std::size_t(r.left), std::size_t(r.right - r.left), colour);
}

void BM_HoverMoveThroughTheHostTick(benchmark::State& state) {
    // Windows in memory: the benchmark measures the host, not a display.
    ::setenv("OV_WINDOW_SYSTEM", "headless", 1);
    PanelGrid grid;
    for (Widget* w : grid.widgets)
        w->setHoverSensitive(true);
    Window<OV::UIA::PopupWindow> host;
    host.setRootWidget(grid.root, "root");
    OV::UIA::WindowDescription description;
    description.flags = OV::UIA::kDescSizeGiven | OV::UIA::kDescClientSize;
    description.right = kScreenWidth;
    description.bottom = kScreenHeight;
    OV::UIA::createPopupWindowFromDescription(host, description);
    if (host.nativeHandle() == 0) {
        state.SkipWithError("no window");
        return;
    }

    // Two insets of neighbouring cells and the points over them.
    const Widget& first = *grid.insets[0];
    const Widget& second = *grid.insets[1];
    const Point points[2] = {{first.getAbsolutePosition().x + 2, first.getAbsolutePosition().y + 2},
                             {second.getAbsolutePosition().x + 2, second.getAbsolutePosition().y + 2}};
    const Rect rects[2] = {first.getAbsoluteRect(), second.getAbsoluteRect()};

    std::vector<std::atomic<std::uint32_t>> words(grid.widgets.size() + 1);
    OV::UIA::Picture buffer;
    buffer.setSize(kScreenWidth, kScreenHeight);
    OV::UIA::TickEventData tick;

    int toggle = 0;
    for (auto _ : state) {
        std::vector<double> hostTimes, bareTimes;
        for (int run = 0; run < kRuns; ++run) {
            toggle ^= 1;
            OV::UIA::MouseEventData move{points[toggle].x, points[toggle].y, 0, 0, 0};
            hostTimes.push_back(millisecondsOf([&] {
                host.sendEvent(OV::UIA::kPointerMoveEventCode, &move);
                host.sendEvent(OV::UIA::kTickEventCode, &tick);
            }));
            words[std::size_t(run) % words.size()].store(~0u);
            std::uint32_t seen = 0;
            bareTimes.push_back(millisecondsOf([&] {
                std::size_t next = 0;
                walkExchanging(*grid.root, words, next, seen);
                fillRect(buffer, rects[0], kInsetColour);
                fillRect(buffer, rects[1], kInsetColour);
            }));
            benchmark::DoNotOptimize(seen);
        }
        if (host.getHoverWidget() != grid.insets[std::size_t(toggle)]) {
            state.SkipWithError("the move did not change the hover widget");
            return;
        }
        reportAgainstReference(state, "host_ms", median(hostTimes), "bare_ms", median(bareTimes), kGoal);
        state.counters["widgets"] = double(grid.widgets.size() + 1);
    }
}
BENCHMARK(BM_HoverMoveThroughTheHostTick)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
