// One update step of the colour values page (redraw of both screens, compare, run-encode against the last-sent
// pictures) for an unchanged frame and for one changed knob, and one DJ mapping page, against memcmp of the same two
// screen pictures and drawing the page's texts alone with Font::drawText, in the same run. Goals: compare and encode
// within 2x of that memcmp, the redraw within 2x of its texts alone. The counters give the ratios and the step's
// share of the update thread's 40 ms tick.

#include "BenchScreens.h"
#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/ColorScreenPages.h"
#include "OV/QHL2/DirixScreen.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "ScreenPageFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

using namespace OV;
using namespace OV::QHL2;

namespace {

using Clock = std::chrono::steady_clock;

// A display that run-encodes what it is given, as the colour screens' upload does, and sends nothing.
class EncodingDisplay : public Bench::SilentScreens {
public:
    // Encodes the given rectangle, or the whole picture when it is null, and returns true so that
    // the caller goes on as after an upload that worked.
    bool sendPictureChanges(uint32_t, const UIA::Picture& picture, const Rect* given,
                            const UIA::Picture* previous) override {
        Rect rect = given ? *given : Rect(0, 0, picture.width(), picture.height());
        rect.alignForFormat(96);
        // encodeRegion moves the cursor past what it wrote, so its distance from the buffer's
        // start is the encoded size.
        uint8_t* cursor = m_buffer.data();
        PixelEncoder::encodeRegion(picture, rect.x0, rect.y0, rect.width(), rect.height(), 96, cursor, m_buffer.size(),
                                   previous);
        bytes += static_cast<size_t>(cursor - m_buffer.data());
        return true;
    }

    // Grows with each call and is not reset; colourValuesStep divides it by the iterations.
    size_t bytes = 0;

private:
    // Two bytes for each pixel of a 480 x 272 picture and 80 more, 261200 in all, allocated once
    // so that no timed step pays for it.
    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(480 * 272 * 2 + 80);
};

struct Figures {
    // Sums over the iterations. The braces set them to zero; without them the durations would
    // start with undefined values.
    Clock::duration draw{}, send{}, compare{}, texts{};
};

void report(benchmark::State& state, const Figures& figures) {
    const double n = static_cast<double>(state.iterations());
    // The total divided by the iterations, in microseconds: 0.003 s over 1000 iterations gives 3.
    const auto us = [n](Clock::duration d) { return std::chrono::duration<double>(d).count() / n * 1e6; };
    state.counters["redraw_us"] = us(figures.draw);
    state.counters["compare_encode_us"] = us(figures.send);
    state.counters["memcmp_us"] = us(figures.compare);
    state.counters["texts_us"] = us(figures.texts);
    state.counters["redraw_to_texts"] = us(figures.draw) / us(figures.texts);
    state.counters["compare_encode_to_memcmp"] = us(figures.send) / us(figures.compare);
    // One tick is 40000 us: 200 us of redraw and 100 us of sending give 0.0075. The memcmp and the
    // texts are yardsticks and no part of the step.
    state.counters["step_share_of_40ms_tick"] = (us(figures.draw) + us(figures.send)) / 40000.0;
}

// The texts of the values page in the sample state, in their fonts, as Font::drawText draws them.
void drawValuesTexts(const BrakkaStudio::DisplayDrawer& drawer, UIA::Picture& left, UIA::Picture& right) {
    static const char* const kButtons[8] = {"Play", "Rec", "EMPTY", "Mute", "Solo", "Loop", "EMPTY", "Tap"};
    static const char* const kKnobs[8] = {"Cutoff", "Pan", "Bend", "Mix", "Resonance", "Detune", "EMPTY", "Volume"};
    static const char* const kValues[8] = {"100", "-24", "0.00", "0.25", "30", "56", "", "90"};
    static const char* const kPads[16] = {"Kick",  "Snare", "Clap",  "Rim",   "Hat C", "Off",    "Hat O", "Ride",
                                          "Tom 1", "Off",   "Tom 3", "Crash", "Perc",  "Shaker", "Cow",   "FX"};
    static const char* const kPadPages[8] = {"Drums", "Percussion", "Bass", "Keys", "Chops", "", "", ""};
    for (int32_t i = 0; i < 8; ++i) {
        // The first four columns are on the left screen and the other four on the right, so i = 5
        // is the right screen's second column.
        UIA::Picture& picture = i < 4 ? left : right;
        const int32_t x = ColorScreen::ColorColumns[static_cast<size_t>(i % 4)];
        drawer.font(0).drawText(picture, Rect(x + 4, 7, x + 106, 27), kButtons[i], 0xff000000u, kTextCentred);
        drawer.font(0).drawText(picture, Rect(x + 13, 221, x + 102, 237), kKnobs[i], 0xff776f6fu, kTextCentred);
        drawer.font(1).drawText(picture, Rect(x + 13, 244, x + 102, 272), kValues[i], 0xffffffffu, kTextCentred);
        // All eight pad pages go on the right screen in two rows, the second 29 lower, which is
        // also the spacing of the pad rows below them.
        const int32_t top = i < 4 ? 40 : 69;
        drawer.font(0).drawText(right, Rect(x + 5, top + 1, x + 105, top + 20), kPadPages[i], 0xff776f6fu,
                                kTextCentred);
    }
    for (int32_t pad = 0; pad < 16; ++pad) {
        const int32_t x = ColorScreen::ColorColumns[static_cast<size_t>(pad / 4)];
        // Pads run down the columns: pad 6 is in column 1, row 2, with its top at 98 + 58 = 156.
        const int32_t top = 98 + 29 * (pad % 4);
        drawer.font(0).drawText(right, Rect(x + 5, top + 1, x + 105, top + 20), kPads[pad], 0xff000000u, kTextCentred);
    }
    drawer.font(0).drawText(left, Rect(18, 40, 458, 64), " - Drum Kit Live", 0xffffffffu, kTextLeft);
    drawer.font(0).drawText(left, Rect(16, 93, 210, 123), "Knob Page 02:", 0xffffffffu, kTextRight);
    drawer.font(0).drawText(left, Rect(256, 93, 450, 123), " - Filters", 0xffffffffu, kTextLeft);
    drawer.font(0).drawText(left, Rect(16, 123, 226, 153), "Pad Page 02:", 0xff776f6fu, kTextRight);
    drawer.font(0).drawText(left, Rect(256, 123, 466, 153), " - Percussion", 0xff776f6fu, kTextLeft);
}

void colourValuesStep(benchmark::State& state, bool changeKnob) {
    GP::registerHardwareLibraryResources();
    auto fixture = std::make_unique<ScreenPages::FixtureState>();
    ScreenPages::fillSampleState(*fixture);
    BrakkaStudio::DisplayDrawer drawer;
    EncodingDisplay display;
    BrakkaMK3::ColorScreenPages pages(fixture->thread, fixture->colour, drawer, &display);
    pages.drawScreen(ScreenValues);
    // The texts get pictures of their own; drawn into the drawer's screens they would change what
    // the next step compares.
    UIA::Picture textsLeft, textsRight;
    textsLeft.setSize(480, 272);
    textsRight.setSize(480, 272);
    Figures figures;
    int32_t turn = 0;
    // The volatile sum uses the memcmp results, so the calls cannot be optimized away.
    volatile int sink = 0;
    const size_t bytes = 480u * 272u * 4u;
    // The benchmark's own time covers the yardsticks too; only the clock readings t0 to t4 tell
    // the four parts apart.
    for (auto _ : state) {
        // Cycles through 90 to 97 ahead of t0, so each step has a value other than the one before
        // and setting it is not timed.
        if (changeKnob)
            fixture->thread.knobValues[1].value = 90 + (turn++ & 7);
        const auto t0 = Clock::now();
        {
            // Both locks are held for the redraw alone and dropped at the closing brace, before t1
            // and sendChanges.
            std::lock_guard frame(drawer.frameMutex());
            std::lock_guard<std::mutex> fonts(drawer.fontMutex());
            pages.drawValuesPage();
        }
        const auto t1 = Clock::now();
        pages.sendChanges();
        const auto t2 = Clock::now();
        // memcmp may stop at the first difference, so this stands for two whole screens, 522240
        // bytes each, only while the screens equal their last-sent pictures. That is why its place
        // after sendChanges matters.
        sink = sink + std::memcmp(drawer.screen(0).pixels(), drawer.lastSent(0).pixels(), bytes) +
               std::memcmp(drawer.screen(1).pixels(), drawer.lastSent(1).pixels(), bytes);
        const auto t3 = Clock::now();
        {
            // The target pictures are local to this function, so the font lock is enough and the
            // frame lock is not taken.
            std::lock_guard<std::mutex> fonts(drawer.fontMutex());
            drawValuesTexts(drawer, textsLeft, textsRight);
        }
        const auto t4 = Clock::now();
        figures.draw += t1 - t0;
        figures.send += t2 - t1;
        figures.compare += t3 - t2;
        figures.texts += t4 - t3;
    }
    report(state, figures);
    state.counters["encoded_bytes"] = static_cast<double>(display.bytes) / static_cast<double>(state.iterations());
}

void BM_ColourValuesStepUnchanged(benchmark::State& state) {
    colourValuesStep(state, false);
}
BENCHMARK(BM_ColourValuesStepUnchanged);

void BM_ColourValuesStepOneKnobChanged(benchmark::State& state) {
    colourValuesStep(state, true);
}
BENCHMARK(BM_ColourValuesStepOneKnobChanged);

void BM_DirixS8MappingPageStep(benchmark::State& state) {
    GP::registerHardwareLibraryResources();
    auto fixture = std::make_unique<ScreenPages::FixtureState>();
    ScreenPages::fillSampleState(*fixture);
    // Takes a pointer into the fixture, which is declared first and so outlives the drawer.
    Spindra::DirixS8::DisplayDrawer<ScreenPages::DirixFixtureThread> drawer(&fixture->dj);
    EncodingDisplay display;
    UIA::Picture texts;
    texts.setSize(480, 272);
    Figures figures;
    int32_t turn = 0;
    volatile int sink = 0;
    const size_t bytes = 480u * 272u * 4u;
    // One send before the loop passes true; the timed sends pass false.
    drawer.sendChanges(&display, true);
    for (auto _ : state) {
        // Steps from 0.0 to 0.7 in tenths and starts again, so each step draws a value other than
        // the one before.
        fixture->dj.model.knobs[0].value = 0.1f * static_cast<float>(turn++ & 7);
        const auto t0 = Clock::now();
        {
            std::lock_guard<std::mutex> fonts(drawer.fontMutex());
            drawer.drawPage(0);
            drawer.drawPage(1);
        }
        const auto t1 = Clock::now();
        drawer.sendChanges(&display, false);
        const auto t2 = Clock::now();
        sink = sink + std::memcmp(drawer.screen(0).pixels(), drawer.lastSent(0).pixels(), bytes) +
               std::memcmp(drawer.screen(1).pixels(), drawer.lastSent(1).pixels(), bytes);
        const auto t3 = Clock::now();
        {
            std::lock_guard<std::mutex> fonts(drawer.fontMutex());
            // One picture takes the texts of both screens, one set over the other: the time spent
            // drawing counts here, not the look.
            for (size_t screen = 0; screen < 2; ++screen) {
                const auto& m = fixture->dj.model;
                for (size_t i = 0; i < 8; ++i) {
                    const int32_t x = Spindra::DirixScreen::kCellLeft[i % 4];
                    // Eight buttons to a screen: screen 1 with i = 3 reads button 11. Only x
                    // follows the column, so i and i + 4 share a rectangle.
                    drawer.font(0).drawText(texts, Rect(x, 4, x + 115, 25), m.buttons[8 * screen + i].label.data(),
                                            0xffffffffu, kTextCentred);
                    drawer.font(0).drawText(texts, Rect(x, 117, x + 115, 153), m.pads[8 * screen + i].label.data(),
                                            0xffffffffu, kTextCentred);
                }
                for (size_t i = 0; i < 4; ++i) {
                    const int32_t x = Spindra::DirixScreen::kCellLeft[i];
                    // Faders and knobs come four to a screen: screen 1 with i = 2 reads number 6
                    // of each.
                    drawer.font(0).drawText(texts, Rect(x, 55, x + 72, 113), m.faders[4 * screen + i].label.data(),
                                            0xffffffffu, kTextCentred);
                    // Knob cells are 122 apart: i = 3 spans 374 to 476, still inside the 480 wide
                    // picture.
                    drawer.font(0).drawText(texts, Rect(8 + 122 * int32_t(i), 246, 110 + 122 * int32_t(i), 263),
                                            m.knobs[4 * screen + i].label.data(), 0xffffffffu, kTextCentred);
                }
                drawer.font(0).drawText(texts, Rect(18, 204, 456, 232), "DECK A HOT CUES", 0xffffffffu, kTextCentred);
            }
        }
        const auto t4 = Clock::now();
        figures.draw += t1 - t0;
        figures.send += t2 - t1;
        figures.compare += t3 - t2;
        figures.texts += t4 - t3;
    }
    report(state, figures);
}
BENCHMARK(BM_DirixS8MappingPageStep);

} // namespace
