// One render of the left view after a 40 x 20 change of the widget page, beside the widget library's own passes
// over the same tree and region: Pane::update and Pane::paint into a 480 x 272 picture, then copyPicture of the
// changed box into the view's picture. Both make the same change first; the rounds alternate in one run. Goal:
// within 1.5 times the bare passes (medians).

#include "../tests/BarPage.h"

#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/UIA/PictureCombiner.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV;
using dawcontrol::hw::testing::BarPage;
using dawcontrol::hw::testing::BarPlacement;

constexpr double kGoal = 1.5;
constexpr GP::Rect kChange{100, 100, 140, 120};
constexpr GP::Rect kLeftView{0, 0, 480, 272};

void BM_RenderOfASmallChangeInTheLeftView(benchmark::State& state) {
    if (!QWL::isWidgetLibraryInitialised())
        QWL::Init_QWL();
    BarPage page(GP::InternedString::fromString("page-bench"));
    UIA::Picture view;
    view.setSize(480, 272, true);
    GP::Rect full = kLeftView;
    page.render(view, full, true);
    QWL::BackgroundDrawingCanvas canvas;
    canvas.resize({480, 272});
    {
        GP::Region whole(kLeftView);
        page.paint(canvas, whole, QWL::kPaintAllLayers);
    }
    std::uint32_t colour = 0xFF3FA7D6;
    auto change = [&] {
        colour ^= 0x00FFFFFF;
        page.place({kChange, colour});
    };
    GP::Rect painted{};
    auto measured = [&] {
        change();
        GP::Rect r = kLeftView;
        page.render(view, r, false);
        painted = r;
    };
    auto reference = [&] {
        change();
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        GP::Region dirty;
        page.update(dirty);
        const GP::Rect box = dirty.bounds();
        page.paint(canvas, dirty, QWL::kPaintAllLayers);
        UIA::copyPicture(view, box.left, box.top, canvas.getPicture(), 0,
                         UIA::PictureRect{box.left, box.top, box.right, box.bottom});
    };
    OV::TestSupport::compareToReference(state, kGoal, {61, 100}, measured, reference);
    if (painted != kChange)
        state.SkipWithError("the render did not paint the change's box");
}
BENCHMARK(BM_RenderOfASmallChangeInTheLeftView)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
