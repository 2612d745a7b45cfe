// Text measurement with a warm glyph set: the width of a 100-character label, as every label layout asks for it.

#include "OV/GP/ResourceLists.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/TextTransform.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// DejaVu Sans, compiled in as TrueType resource 1.
OV::UIA::Font& labelFont() {
    // The function-local static is built on the first call, and the benchmarks here share that one
    // font, so glyphs rendered by one benchmark stay rendered for the next.
    static OV::UIA::Font font = [] {
        // The resources must be registered before the font is constructed below, because its
        // constructor looks up the compiled-in resource by number.
        OV::GP::registerEmbeddedResources();
        OV::UIA::FontDescription description;
        description.resourceNumber = 1;
        description.size = 12;
        description.faceCache = &OV::UIA::freeTypeLibrary();
        return OV::UIA::Font(description);
    }();
    return font;
}

std::string label100() {
    std::string label =
        "Channel 12 / Filter cutoff (Resonance) - Assignable encoder with caf\u00e9 label text 0123456789";
    // size() counts bytes, not characters: in UTF-8 the literal is 92 bytes, since the accented
    // letter takes two, so eight 'x' are appended.
    while (label.size() < 100)
        label += 'x';
    label.resize(100);
    return label;
}

void BM_TextWidthWarm100(benchmark::State& state) {
    OV::UIA::Font& font = labelFont();
    const std::string label = label100();
    font.textWidth(label); // renders every glyph once
    for (auto _ : state)
        benchmark::DoNotOptimize(font.textWidth(label));
    // Counts 100 items an iteration, one for each byte of the label.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TextWidthWarm100);

void BM_FitTextWarm100(benchmark::State& state) {
    OV::UIA::Font& font = labelFont();
    const std::string label = label100();
    // Measuring here also renders the label's glyphs before timing starts. Half the width makes
    // the fit end inside the label.
    const std::int32_t half = font.textWidth(label) / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(font.fitText(label.c_str(), half, OV::UIA::kFitExclusive));
}
BENCHMARK(BM_FitTextWarm100);

void BM_BalancedMiddleWarm100(benchmark::State& state) {
    OV::UIA::Font& font = labelFont();
    const std::string label = label100();
    const OV::GP::TextTransform transform(OV::GP::kTextTransformBalancedMiddle, "..");
    const std::int32_t width = font.textWidth(label) / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(transform.apply(label, font, width));
}
BENCHMARK(BM_BalancedMiddleWarm100);

} // namespace
