// A full redraw of the 1-bit groove-box pages with their compare step, against drawing the same texts alone with
// Font::drawText into the same pictures in the same run. Goal: each page within 2x of its texts alone. The counters
// give that ratio and the page's share of the update thread's 40 ms tick.

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/MonoScreenPages.h"
#include "ScreenPageFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace OV;
using namespace OV::QHL2;

namespace {

using Clock = std::chrono::steady_clock;

// One text of the reference drawing: the indices handed to the drawer's screen() and font(), and
// where the text goes. The text is not owned, so it must outlive the table; the tables here use
// string literals.
struct PlacedText {
    size_t screen;
    size_t fontSlot;
    Rect rect;
    const char* text;
    int32_t flags;
};

// What the values page of the sample state writes, where it writes it.
const std::vector<PlacedText>& monoValuesTexts() {
    // Built on the first call and kept. These rows must match what the page writes for the sample
    // state, or the ratio compares different work. The four columns start 66 pixels apart, at 1,
    // 67, 133 and 199; a cell with a value is split, as "Rec" in 67 to 100 and " 64" in 100 to
    // 122.
    static const std::vector<PlacedText> texts = {
        {0, 0, Rect(1, 3, 56, 13), "Play", kTextCentred},
        {0, 0, Rect(67, 3, 100, 13), "Rec", kTextCentred},
        {0, 2, Rect(100, 3, 122, 13), " 64", kTextCentred},
        {0, 0, Rect(133, 3, 188, 13), "EMPTY", kTextCentred},
        {0, 0, Rect(199, 3, 254, 13), "Mute", kTextCentred},
        {1, 0, Rect(1, 3, 34, 13), "Solo", kTextCentred},
        {1, 2, Rect(34, 3, 56, 13), "127", kTextCentred},
        {1, 0, Rect(67, 3, 122, 13), "Loop", kTextCentred},
        {1, 0, Rect(133, 3, 188, 13), "EMPTY", kTextCentred},
        {1, 0, Rect(199, 3, 254, 13), "Tap", kTextCentred},
        {0, 1, Rect(8, 18, 72, 27), "TEMPLATE:", kTextLeft},
        {0, 1, Rect(72, 18, 87, 27), "03", kTextRight},
        {0, 1, Rect(87, 18, 247, 27), " - Drum Kit Live", kTextLeft},
        {1, 1, Rect(8, 18, 72, 27), "KNOB PAGE:", kTextLeft},
        {1, 1, Rect(72, 18, 87, 27), "02", kTextRight},
        {1, 1, Rect(87, 18, 247, 27), " - Filters", kTextLeft},
        {1, 1, Rect(8, 29, 72, 38), "PAD PAGE:", kTextLeft},
        {1, 1, Rect(72, 29, 87, 38), " B", kTextRight},
        {1, 1, Rect(87, 29, 247, 38), " - Percussion", kTextLeft},
        {0, 2, Rect(1, 44, 56, 54), "Cutoff", kTextCentred},
        {0, 0, Rect(1, 52, 56, 64), "100", kTextCentred},
        {0, 2, Rect(67, 44, 122, 54), "Pan", kTextCentred},
        {0, 0, Rect(67, 52, 122, 64), "-24", kTextCentred},
        {0, 2, Rect(133, 44, 188, 54), "Bend", kTextCentred},
        {0, 0, Rect(133, 52, 188, 64), "0.00", kTextCentred},
        {0, 2, Rect(199, 44, 254, 54), "Mix", kTextCentred},
        {0, 0, Rect(199, 52, 254, 64), "0.25", kTextCentred},
        {1, 2, Rect(1, 44, 56, 54), "Resonance", kTextCentred},
        {1, 0, Rect(1, 52, 56, 64), "30", kTextCentred},
        {1, 2, Rect(67, 44, 122, 54), "Detune", kTextCentred},
        {1, 0, Rect(67, 52, 122, 64), "56", kTextCentred},
        {1, 2, Rect(133, 44, 188, 54), "EMPTY", kTextCentred},
        {1, 2, Rect(199, 44, 254, 54), "Volume", kTextCentred},
        {1, 0, Rect(199, 52, 254, 64), "90", kTextCentred},
    };
    return texts;
}

const std::vector<PlacedText>& quillMainTexts() {
    // All rows have screen 0, as this drawer has a single picture. The last two share one line:
    // the name's rectangle, 2 to 130, also covers that of the value, 96 to 127.
    static const std::vector<PlacedText> texts = {
        {0, 3, Rect(0, 1, 42, 12), "Play", kTextCentred},    {0, 3, Rect(43, 1, 85, 12), "Rec", kTextCentred},
        {0, 3, Rect(86, 1, 128, 12), "EMPTY", kTextCentred}, {0, 2, Rect(3, 13, 131, 24), "Drum Kit Live", kTextLeft},
        {0, 4, Rect(3, 25, 131, 36), "Filters", kTextLeft},  {0, 4, Rect(3, 38, 131, 49), "Percussion", kTextLeft},
        {0, 3, Rect(2, 55, 130, 65), "Cutoff", kTextLeft},   {0, 3, Rect(96, 55, 127, 65), "100", kTextRight},
    };
    return texts;
}

// Times the page and its texts back to back in every iteration, so that both meet the same load.
// The benchmark's own time column covers the two together; only the counters tell them apart. Both
// callables run once per iteration and keep their state in what they capture.
template <class Draw, class DrawTexts> void measure(benchmark::State& state, Draw draw, DrawTexts drawTexts) {
    Clock::duration pageTime{}, textTime{};
    for (auto _ : state) {
        const auto start = Clock::now();
        draw();
        // One reading ends the page's time and starts that of the texts, so no time between them
        // is lost or counted twice.
        const auto middle = Clock::now();
        drawTexts();
        const auto end = Clock::now();
        pageTime += middle - start;
        textTime += end - middle;
    }
    const double page = std::chrono::duration<double>(pageTime).count();
    const double texts = std::chrono::duration<double>(textTime).count();
    const double iterations = static_cast<double>(state.iterations());
    state.counters["page_us"] = page / iterations * 1e6;
    state.counters["texts_us"] = texts / iterations * 1e6;
    // Texts too quick for the clock to measure give 0 instead of a division by zero.
    state.counters["ratio_to_texts"] = texts > 0 ? page / texts : 0.0;
    // A fraction, not a percentage: a page of 400 us gives 0.0004 / 0.040 = 0.01.
    state.counters["share_of_40ms_tick"] = page / iterations / 0.040;
}

void BM_MonoValuesPageBothScreens(benchmark::State& state) {
    // The benchmark library may call this function several times while it settles the iteration
    // count, so the registration is repeated within one process. Each benchmark makes the call
    // itself and can therefore be run alone.
    GP::registerHardwareLibraryResources();
    ScreenPages::FixtureState fixture;
    ScreenPages::fillSampleState(fixture);
    Brakka::DisplayDrawer drawer(255);
    // Declared after the fixture and the drawer it is given, so that it is destroyed before them.
    Brakka::MonoScreenPages pages(fixture.thread, fixture.mono, drawer, nullptr);
    int32_t turn = 0;
    measure(
        state,
        [&] {
            // A knob that moves every frame, so the compare step finds and takes over a change.
            fixture.thread.knobValues[0].value = 90 + (turn++ & 7);
            pages.drawScreen(ScreenValues);
        },
        [&] {
            // Drawn into the drawer's own pictures, over what the page has just left there; the
            // next turn starts with the page again.
            for (const PlacedText& placed : monoValuesTexts())
                drawer.font(placed.fontSlot)
                    .drawText(drawer.screen(placed.screen), placed.rect, placed.text, kScreenBlack, placed.flags);
        });
}
// No repetitions are needed for the ratio, since both of its sides come from the same run.
BENCHMARK(BM_MonoValuesPageBothScreens);

void BM_QuillMainPage(benchmark::State& state) {
    GP::registerHardwareLibraryResources();
    ScreenPages::FixtureState fixture;
    ScreenPages::fillSampleState(fixture);
    BrakkaQuill::DisplayDrawer drawer;
    BrakkaQuill::QuillScreenPages pages(fixture.thread, fixture.quill, drawer, nullptr);
    // Lives outside the lambda, which captures it by reference, so that the count carries on from
    // frame to frame.
    int32_t turn = 0;
    measure(
        state,
        [&] {
            // The value runs from 90 to 97 and wraps: turn 7 gives 97, turn 8 gives 90 again.
            // Neighbouring frames therefore always differ, also at the wrap.
            fixture.thread.knobValues[0].value = 90 + (turn++ & 7);
            pages.drawScreen(ScreenValues);
        },
        [&] {
            // The row's screen index is not used here, because screen() takes none for this
            // drawer.
            for (const PlacedText& placed : quillMainTexts())
                drawer.font(placed.fontSlot)
                    .drawText(drawer.screen(), placed.rect, placed.text, kScreenBlack, placed.flags);
        });
}
BENCHMARK(BM_QuillMainPage);

} // namespace
