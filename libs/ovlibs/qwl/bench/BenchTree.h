#pragma once

// What the widget library's benchmarks share: opaque panels that paint their part of each dirty rectangle as a
// panel painter clips, the 1920 x 1080 grid of 2,001 of them, and median timing of repeated runs.

#include "OV/QWL/Canvas.h"
#include "OV/QWL/Widget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL::Bench {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
inline constexpr int kColumns = 40;
inline constexpr int kRows = 25;
inline constexpr std::uint32_t kRootColour = 0xFF303030;
inline constexpr std::uint32_t kInsetColour = 0xFFC0C0C0;

class Panel : public WidgetTemplate<Panel> {
public:
    GP::InternedString getTypeName() const override {
        static const GP::InternedString name = GP::InternedString::fromString("Panel");
        return name;
    }
};

// Fills the panel's part of each dirty rectangle, clipped as a panel painter clips.
inline void paintOpaque(Panel& panel, PaintContext& context, std::uint32_t colour) {
    const Point origin = panel.getAbsolutePosition();
    for (GP::RegionRectIterator it(*context.dirtyRegion, *context.clipRect); it.valid(); it.next()) {
        const Rect shown = intersectRects(it.rect(), *context.clipRect);
        context.canvas->setClipRect(
            {shown.left - origin.x, shown.top - origin.y, shown.right - origin.x, shown.bottom - origin.y});
        context.canvas->fillRect({0, 0, panel.getSize().width, panel.getSize().height}, colour);
    }
}

inline std::shared_ptr<Panel> makePanel(Point position, Size size, std::uint32_t colour) {
    auto panel = std::make_shared<Panel>();
    panel->init(nullptr);
    panel->setMinimumSize({0, 0});
    panel->setSize(size);
    panel->setPosition(position);
    panel->setPaintFunction([colour](Panel& p, PaintContext& c) { paintOpaque(p, c, colour); });
    return panel;
}

// A root filling the screen, a grid of 1,000 panels and one inset panel in each: 2,001 widgets, not yet in a pane.
struct PanelGrid {
    PanelGrid() {
        root = makePanel({0, 0}, {kScreenWidth, kScreenHeight}, kRootColour);
        const int cellWidth = kScreenWidth / kColumns;
        const int cellHeight = kScreenHeight / kRows;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                auto cell = makePanel({column * cellWidth + 1, row * cellHeight + 1}, {cellWidth - 2, cellHeight - 2},
                                      0xFF000000u | std::uint32_t(row * 9) << 16 | std::uint32_t(column * 6) << 8);
                widgets.push_back(cell.get());
                root->addChild(cell, "cell");
                auto inset = makePanel({4, 4}, {cellWidth - 10, cellHeight - 10}, kInsetColour);
                widgets.push_back(inset.get());
                insets.push_back(inset.get());
                cell->addChild(inset, "inset");
            }
        }
    }

    std::shared_ptr<Panel> root;
    std::vector<Widget*> widgets; // cells and insets
    std::vector<Widget*> insets;
};

inline double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

template <class Work> double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reports the medians of the measured work and of its reference with their ratio against the goal; the measured
// median is the iteration's time.
inline void reportAgainstReference(benchmark::State& state, const std::string& measuredName, double measuredMs,
                                   const std::string& referenceName, double referenceMs, double goal) {
    state.SetIterationTime(measuredMs / 1000.0);
    state.counters[measuredName] = measuredMs;
    state.counters[referenceName] = referenceMs;
    state.counters["ratio"] = measuredMs / referenceMs;
    state.counters["goal_ratio"] = goal;
    state.counters["goal_met"] = measuredMs / referenceMs <= goal ? 1 : 0;
}

} // namespace OV::QWL::Bench
