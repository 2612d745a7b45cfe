// Parsing a generated 100 KB style sheet that holds every value and selector form, from memory, beside a bare scan
// that counts the line feeds of the same bytes. Goal: the parse within one 40 ms tick, median of repeated runs in
// this process; the throughput and the ratio to the bare scan are shown too.

#include "OV/QWL/StyleParser2.h"
#include "OV/TestSupport/RatioBench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 15;
constexpr std::size_t kSheetBytes = 100 * 1024;
constexpr double kTickMilliseconds = 40.0;

// One block per round, with names that change from round to round.
std::string generatedSheet() {
    std::string sheet = "/* generated */\n@define $accent #3366CC;\n@define $gap 4px;\n";
    for (int round = 0; sheet.size() < kSheetBytes; ++round) {
        const std::string n = std::to_string(round);
        sheet += "@define $c" + n + " rgb(" + std::to_string(round % 256) + ", 2, 3);\n";
        sheet += "Bar::Button.ok" + n +
                 "#apply, Vector< Button > Label:!enabled:over,\n"
                 "Panel" +
                 n +
                 " Slider[isHorizontal=true][getId^=row][name*=x][kind!=y][a$=b]:focus:!selected {\n"
                 "    margin: 2px; // comment\n"
                 "    spacing: 1.5; width: 50 %; opacity: 0.25%; scale: 1e-1; limit: -inf; ratio: .5;\n"
                 "    visible: true; wrap: false;\n"
                 "    picture: url(\"pictures/button" +
                 n +
                 ".png\"); cursor: URL('hand');\n"
                 "    align: left; border-color: $accent; padding: $gap; tint: $c" +
                 n +
                 ";\n"
                 "    /* a block\n       comment */ dye-color: #ff8040; fill: rgba(1, 2, 3, 4); size: 12;\n"
                 "}\n"
                 "* :: *.item" +
                 n + " { font-size: " + n + "; }\n";
    }
    return sheet;
}

template <class Work> double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ParseGeneratedSheet(benchmark::State& state) {
    const std::string sheet = generatedSheet();
    std::size_t rules = 0;
    for (auto _ : state) {
        std::vector<double> parseTimes, scanTimes;
        for (int run = 0; run < kRuns; ++run) {
            parseTimes.push_back(millisecondsOf([&] {
                OV::QWL::StyleParser2 parser;
                benchmark::DoNotOptimize(parser.processString(sheet));
                rules = parser.rules().size();
            }));
            scanTimes.push_back(
                millisecondsOf([&] { benchmark::DoNotOptimize(std::count(sheet.begin(), sheet.end(), '\n')); }));
        }
        const double parseMs = OV::TestSupport::medianOf(parseTimes);
        const double scanMs = OV::TestSupport::medianOf(scanTimes);
        state.SetIterationTime(parseMs / 1000.0);
        state.counters["parse_ms"] = parseMs;
        state.counters["megabytes_per_s"] = double(sheet.size()) / 1e6 / (parseMs / 1000.0);
        state.counters["bare_scan_ms"] = scanMs;
        state.counters["ratio_to_scan"] = parseMs / scanMs;
        state.counters["tick_share_percent"] = 100.0 * parseMs / kTickMilliseconds;
        state.counters["goal_met"] = parseMs <= kTickMilliseconds ? 1 : 0;
    }
    state.counters["bytes"] = double(sheet.size());
    state.counters["rules"] = double(rules);
}
BENCHMARK(BM_ParseGeneratedSheet)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
