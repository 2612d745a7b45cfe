// Word wrapping.
//
// BM_BreakLines: a multi-line label breaking 100 KB of words into lines of 300 pixels, against one pass of the
// font's textWidth over the same text (the least any wrapping can cost: every glyph advance looked up once). Goal:
// within 3 times the single pass. Medians of repeated runs in this process.

#include "BenchTree.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QWL/MultilineText.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/Font.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;
using namespace OV::QWL;
using namespace OV::QWL::Bench;

constexpr int kLineBreakRuns = 15;
constexpr std::size_t kTextBytes = 100 * 1024;
constexpr std::int32_t kLineWidth = 300;

// Words of 1 to 12 letters with an accented letter now and then, separated by spaces, hyphens and slashes.
std::string wordsOfLength(std::size_t bytes) {
    static const char* const kWords[] = {"a",  "wrap",     "lines", "caf\xc3\xa9", "at", "widths",
                                         "of", "measured", "glyph", "advances",    "x",  "typography"};
    static const char kSeparators[] = {' ', ' ', ' ', '-', ' ', '/', ' '};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += kWords[(i * 7) % std::size(kWords)];
        text += kSeparators[i % std::size(kSeparators)];
    }
    return text;
}

struct LibraryRun {
    LibraryRun() {
        GP::registerEmbeddedResources(); // the default font
        Init_QWL();
    }
    ~LibraryRun() { shutdownWidgetLibrary(); }
};

void BM_BreakLines(benchmark::State& state) {
    LibraryRun library;
    Pane pane;
    pane.setSize(kLineWidth, 100);
    auto root = std::make_shared<Panel>();
    root->init(nullptr);
    pane.setRootWidget(root, "root");
    auto label = std::make_shared<MultilineLabel>();
    label->init(nullptr);
    label->setMinimumSize({0, 0});
    label->setSize({kLineWidth, 100});
    root->addChild(label, "label");
    GP::Region dirty;
    pane.update(dirty);
    const std::string text = wordsOfLength(kTextBytes);
    label->setText(text);
    UIA::Font& font = *label->getPanelDrawer().fontFor(*label);

    std::int64_t sink = 0;
    for (auto _ : state) {
        std::vector<double> wrapping, measuring;
        for (int run = 0; run < kLineBreakRuns; ++run) {
            wrapping.push_back(millisecondsOf([&] { label->breakLines(); }));
            measuring.push_back(millisecondsOf([&] { sink += font.textWidth(text); }));
        }
        reportAgainstReference(state, "break_lines_ms", median(wrapping), "text_width_ms", median(measuring), 3.0);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["lines"] = double(label->getLineCount());
}
BENCHMARK(BM_BreakLines)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
