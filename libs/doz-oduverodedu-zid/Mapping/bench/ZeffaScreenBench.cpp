// The Zeffa's changed-block upload after one knob change on the control page ("Potis" view): the compare of the
// redrawn screen with the last upload, which finds the bounding rectangle of the changes, against a plain memcmp of
// the same two 128 x 64 frames in the same run. Goal: the changed-block diff within 4x of the memcmp; the redraw
// itself is reported beside it as its share of the 40 ms update tick.

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/ZeffaMaps.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

using namespace OV;
using namespace OV::QHL2;

namespace {

using Clock = std::chrono::steady_clock;

void BM_ZeffaKnobChangeDiff(benchmark::State& state) {
    GP::registerHardwareLibraryResources();
    ZEFFA::MapUpdateThread thread(nullptr);
    thread.view = ZEFFA::ViewPotis;
    for (uint32_t k = 0; k < 8; ++k) {
        setScreenText(thread.knobValues[k].text, "Knob " + std::to_string(k + 1));
        thread.knobValues[k].level = 0.1f * static_cast<float>(k);
    }
    thread.screenMode = ZEFFA::ModeControl;
    thread.drawScreen(ZEFFA::ModeControl);
    ZEFFA::DisplayDrawer& drawer = thread.drawer();
    std::vector<uint32_t> previous(static_cast<size_t>(ZEFFA::DisplayDrawer::kWidth) * ZEFFA::DisplayDrawer::kHeight);

    Clock::duration redrawTime{}, memcmpTime{};
    int32_t turn = 0;
    int64_t differing = 0;
    for (auto _ : state) {
        std::memcpy(previous.data(), drawer.lastSent().pixels(), previous.size() * sizeof(uint32_t));
        thread.knobValues[2].level = 0.25f + 0.05f * static_cast<float>(turn++ & 7);
        const auto start = Clock::now();
        thread.drawScreen(ZEFFA::ModeControl); // paints the page and runs the changed-block diff
        const auto drawn = Clock::now();
        differing += std::memcmp(previous.data(), drawer.screen().pixels(), previous.size() * sizeof(uint32_t)) != 0;
        const auto compared = Clock::now();
        redrawTime += drawn - start;
        memcmpTime += compared - drawn;
    }
    benchmark::DoNotOptimize(differing);
    const double iterations = static_cast<double>(state.iterations());
    const double redraw = std::chrono::duration<double>(redrawTime).count();
    const double plain = std::chrono::duration<double>(memcmpTime).count();
    state.counters["redraw_and_diff_us"] = redraw / iterations * 1e6;
    state.counters["memcmp_us"] = plain / iterations * 1e6;
    state.counters["share_of_40ms_tick"] = redraw / iterations / 0.040;
}
BENCHMARK(BM_ZeffaKnobChangeDiff);

// The diff alone against memcmp: one knob's gauge changed between the two frames.
void BM_ZeffaDiffAgainstMemcmp(benchmark::State& state) {
    ZEFFA::DisplayDrawer drawer;
    drawer.sendScreen(nullptr, true);
    std::vector<uint32_t> reference(drawer.lastSent().pixels(),
                                    drawer.lastSent().pixels() +
                                        ZEFFA::DisplayDrawer::kWidth * ZEFFA::DisplayDrawer::kHeight);
    Clock::duration diffTime{}, memcmpTime{};
    int32_t turn = 0;
    int64_t sink = 0;
    for (auto _ : state) {
        const int32_t w = 4 + (turn++ & 7);
        drawer.screen().fillRect(36, 19, 23, 2, ZEFFA::DisplayDrawer::kBackground);
        drawer.screen().fillRect(36, 19, w, 2, ZEFFA::DisplayDrawer::kInk);
        const auto start = Clock::now();
        const auto sent = drawer.sendScreen(nullptr, false);
        const auto middle = Clock::now();
        sink += std::memcmp(reference.data(), drawer.screen().pixels(), reference.size() * sizeof(uint32_t));
        const auto end = Clock::now();
        sink += sent.has_value();
        diffTime += middle - start;
        memcmpTime += end - middle;
    }
    benchmark::DoNotOptimize(sink);
    const double diff = std::chrono::duration<double>(diffTime).count();
    const double plain = std::chrono::duration<double>(memcmpTime).count();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["diff_us"] = diff / iterations * 1e6;
    state.counters["memcmp_us"] = plain / iterations * 1e6;
    state.counters["ratio_to_memcmp"] = plain > 0 ? diff / plain : 0.0;
}
BENCHMARK(BM_ZeffaDiffAgainstMemcmp);

} // namespace
