// One render pass of the Live mixer page while the eight strips' meters change every pass: both views render
// through ov::pic::View::render, each clipped to its display and copied into its last frame as the display update
// thread does, beside the widget library's own passes over the same tree (Pane::update and Pane::paint into one
// 960 x 272 picture, then its two halves' changed boxes copied into two 480 x 272 frames). Both make the same change
// and the same tick first; the rounds alternate in one run. Goal: within 1.5 times the bare passes (medians).

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/hw/UpdateThread.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"
#include "OV/dawcontrol/hw/gui/MixerBar.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"

#include "ov/pic/View.h"

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/UIA/PictureCombiner.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace OV;
using dawcontrol::Tracks;

constexpr double kGoal = 1.5;
constexpr std::array<GP::Rect, 2> kViews = {GP::Rect{0, 0, 480, 272}, GP::Rect{480, 0, 960, 272}};

// Eight tracks whose meters take the pass's levels.
Tracks tracksAt(int pass) {
    Tracks tracks;
    tracks.resizeTracks(8);
    for (std::size_t i = 0; i < 8; ++i) {
        dawcontrol::Track& track = tracks.tracks()[i];
        track.kind = 0;
        track.label = std::to_string(i + 1);
        track.name = "Track " + std::to_string(i + 1);
        track.volume = 0.7f;
        const float level = float((pass * 7 + int(i) * 13) % 100) / 100.0f;
        track.meterLeft = level;
        track.meterRight = level * 0.8f;
    }
    return tracks;
}

void BM_RenderPassOfTheLiveMixerWithChangingMeters(benchmark::State& state) {
    if (!QWL::isWidgetLibraryInitialised())
        QWL::Init_QWL();
    dawcontrol::hw::gui::registerDisplayResources();
    dawcontrol::hw::gui::PageMixer page(dawcontrol::kPageLiveMixer, dawcontrol::hw::gui::kDawLive);
    ov::pic::View left(dawcontrol::kKeyboardViews[0], kViews[0]);
    ov::pic::View right(dawcontrol::kKeyboardViews[1], kViews[1]);
    left.setPage(&page);
    right.setPage(&page);
    std::array<UIA::Picture, 2> frames;
    for (UIA::Picture& frame : frames) {
        frame.setSize(480, 272, true);
        frame.fill(0xFF000000);
    }
    QWL::BackgroundDrawingCanvas canvas;
    canvas.resize({960, 272});

    int pass = 0;
    auto change = [&] {
        page.valueChanged(dawcontrol::kParameterTracks, boost::any(tracksAt(++pass)));
        page.parameterChanged(dawcontrol::kTimerUpdate, 0);
    };
    std::int64_t painted = 0;
    auto measured = [&] {
        change();
        page.notifyChanged();
        const std::array<const ov::pic::View*, 2> views = {&left, &right};
        for (unsigned index = 0; index < 2; ++index) {
            GP::Rect rectangle{};
            const UIA::Picture& picture = views[index]->render(rectangle);
            rectangle = dawcontrol::hw::displayRectangle(rectangle, index, 480, 272);
            if (!rectangle.isEmpty()) {
                dawcontrol::hw::copyIntoFrame(frames[index], picture, rectangle);
                painted += std::int64_t(rectangle.right - rectangle.left) * (rectangle.bottom - rectangle.top);
            }
        }
    };
    auto reference = [&] {
        change();
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        GP::Region dirty;
        page.update(dirty);
        if (dirty.isEmpty())
            return;
        page.paint(canvas, dirty, QWL::kPaintAllLayers);
        const GP::Rect box = dirty.bounds();
        for (unsigned index = 0; index < 2; ++index) {
            const GP::Rect part = dawcontrol::hw::displayRectangle(box, index, 480, 272);
            if (part.isEmpty())
                continue;
            const std::int32_t x = part.left + std::int32_t(index) * 480;
            UIA::copyPicture(frames[index], part.left, part.top, canvas.getPicture(), 0,
                             UIA::PictureRect{x, part.top, x + part.right - part.left, part.bottom});
        }
    };
    // The first pass lays the page out and makes its strips.
    measured();
    OV::TestSupport::compareToReference(state, kGoal, {31, 50}, measured, reference);
    if (painted == 0)
        state.SkipWithError("the render passes painted nothing");
}
BENCHMARK(BM_RenderPassOfTheLiveMixerWithChangingMeters)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
