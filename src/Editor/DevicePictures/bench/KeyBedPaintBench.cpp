// The key-bed keyboard's paint: PlenaraDirixKeyboardWidget::paint of the keyboard picture under the family's sheet,
// 128 keys in 16 zones with one zone hovered and two selected, beside a bare loop doing the same per key: render the
// key's picture into one scratch picture with the same pixel rules and looks (copy, light guide, marker, veil and
// tint) and blit the key's part of the scratch into the same canvas.
//
// Goal: at most 1.5 times the reference. Counters: us (the paint) and reference_us (medians of kRounds rounds of
// kCallsPerRound calls each, taken alternately), times_reference, goal_met (1 when times_reference <= 1.5), keys.

#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/Editor/PlenaraDirixControllers.h"
#include "OV/QWL/BackgroundDrawingCanvas.h"
#include "OV/QWL/Pane.h"
#include "OV/TestSupport/RatioBench.h"
#include "OV/TestSupport/StyleTestSupport.h"
#include "OV/UIA/WindowEvents.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

namespace {

using namespace OV;

constexpr int kRounds = 61;
constexpr int kCallsPerRound = 20;
constexpr double kGoal = 1.5;

void BM_KeyBedPaint(benchmark::State& state) {
    QWL::Testing::LibraryScope library;
    if (!library.mainSheet().loadText("@import url(\"PlenaraDirix.txt\");\n")) {
        state.SkipWithError("the family's sheet did not load");
        return;
    }
    PlenaraDirixController controller(0);
    auto& model = static_cast<PlenaraDirixInstanceModel&>(*controller.getModel());
    for (int key = 8; key < 128; key += 8)
        model.getMapHandler().splitKeyZone(key);
    auto picture = std::make_shared<PlenaraDirixWidget>(model);
    QWL::Pane pane;
    pane.setSize(1045, 723);
    pane.setRootWidget(picture, "PlenaraDirixSPanel");
    GP::Region settled;
    pane.update(settled);
    PlenaraDirixKeyboardWidget& keyboard = *picture->keybedPanel->keyzoneEditor;
    keyboard.reloadZones();
    model.setSelectedKeyZones({2, 3});
    const QWL::Point origin = keyboard.getAbsolutePosition();
    // The pointer over zone 5 (notes 40 to 47).
    UIA::MouseEventData over{origin.x + keyboard.keyOfNote(43).x + 3, origin.y + 70, 0, 0, 0};
    pane.onEvent(UIA::kPointerMoveEventCode, &over);
    pane.update(settled);

    const QWL::Size size = keyboard.contentSize();
    QWL::BackgroundDrawingCanvas canvas;
    canvas.resize({size.width, size.height});
    const GP::Region dirty(QWL::Rect{0, 0, size.width, size.height});
    const QWL::Rect clip{0, 0, size.width, size.height};
    const auto measured = [&] {
        QWL::PaintContext context;
        context.init(canvas, dirty, clip);
        keyboard.paint(context);
    };

    // The same keys with their looks, worked out once.
    struct Key {
        const UIA::Picture* picture;
        PlenaraDirixKeys::KeyType type;
        PlenaraDirixKeys::KeyLook look;
        std::int32_t x;
        std::int32_t width;
        std::int32_t height;
    };
    std::vector<Key> keys;
    const std::set<int> selected = model.selectedKeyZoneIndices();
    for (const auto& [place, entry] : keyboard.layout())
        if (entry.shape.picture != nullptr)
            keys.push_back({entry.shape.picture, entry.type, keyboard.keyLook(entry, selected), entry.x,
                            entry.shape.width, entry.shape.height});
    UIA::Picture scratch;
    const auto reference = [&] {
        for (const Key& key : keys) {
            PlenaraDirixKeys::renderKey(scratch, *key.picture, key.type, key.look);
            canvas.drawPicture({key.x, 0}, scratch, 0, QWL::Rect{0, 0, key.width, key.height}, true);
        }
        benchmark::DoNotOptimize(canvas.getPixels());
    };

    TestSupport::compareToReference(state, kGoal, {kRounds, kCallsPerRound}, measured, reference);
    state.counters["keys"] = static_cast<double>(keys.size());
    pane.setRootWidget(nullptr, "PlenaraDirixSPanel");
}
BENCHMARK(BM_KeyBedPaint)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
