// Writing and reading plug-in collection archives whose names pair up case-insensitively in an order unrelated to
// the path order, so that the name index's ordering record lists about half the elements. Goal: 4000 descriptors
// take at most 6 times as long as 1000 (4x the work; no quadratic cost in the ordering records). BM_Scaling measures
// both sizes in the same run and reports the ratios of their medians.

#include "BenchTiming.h"
#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginCollection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace OV::BRKCOMMON::HOSTING;
using OV::BRKCOMMON::Bench::medianRatio;

// Entries 2k and 2k+1 share a name apart from case: 2 is "Plugin 1" and 3 is "PLUGIN 1". The paths
// are distinct as long as count is no multiple of the prime 7919, which holds for 1000 and 4000;
// with a count of 1000, entries 1, 2 and 3 get p919, p838 and p757.
PluginCollection pairedCollection(std::size_t count) {
    PluginCollection collection;
    for (std::size_t i = 0; i < count; ++i) {
        auto descriptor = std::make_shared<OV::HOSTING::VST2PluginDescriptor>();
        descriptor->path = "/usr/lib/vst/p" + std::to_string((i * 7919) % count) + ".so";
        descriptor->name = "Plugin " + std::to_string(i / 2);
        if (i % 2)
            std::transform(descriptor->name.begin(), descriptor->name.end(), descriptor->name.begin(),
                           [](char c) { return char(std::toupper(static_cast<unsigned char>(c))); });
        descriptor->vendor = "Vendor";
        descriptor->uid.id = std::uint32_t(i);
        collection.insert(descriptor);
    }
    return collection;
}

void BM_Write(benchmark::State& state) {
    const PluginCollection collection = pairedCollection(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(archivePluginCollection(collection));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Write)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_Read(benchmark::State& state) {
    const std::string bytes = archivePluginCollection(pairedCollection(std::size_t(state.range(0))));
    for (auto _ : state) {
        // Created anew in each pass, so reading starts from an empty collection; its destruction
        // is timed as well.
        PluginCollection collection;
        unarchivePluginCollection(bytes, collection);
        benchmark::DoNotOptimize(collection.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Read)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_Scaling(benchmark::State& state) {
    const std::string smallBytes = archivePluginCollection(pairedCollection(1000));
    const std::string largeBytes = archivePluginCollection(pairedCollection(4000));
    PluginCollection small, large;
    // The write timings use collections read back from an archive, not the ones pairedCollection()
    // built.
    unarchivePluginCollection(smallBytes, small);
    unarchivePluginCollection(largeBytes, large);
    // write and read return bodies that hold references, so the collections and byte strings have
    // to outlive the medianRatio() calls.
    auto write = [](const PluginCollection& c) {
        return [&c] { benchmark::DoNotOptimize(archivePluginCollection(c)); };
    };
    auto read = [](const std::string& bytes) {
        return [&bytes] {
            PluginCollection collection;
            unarchivePluginCollection(bytes, collection);
            benchmark::DoNotOptimize(collection.size());
        };
    };
    double writeRatio = 0, readRatio = 0, readSmall = 0, readLarge = 0, writeSmall = 0, writeLarge = 0;
    for (auto _ : state) {
        // 32 runs make two alternating blocks of 16 for each size, hence 32 timings behind each
        // median.
        writeRatio = medianRatio(write(small), write(large), 32, &writeSmall, &writeLarge);
        readRatio = medianRatio(read(smallBytes), read(largeBytes), 32, &readSmall, &readLarge);
    }
    state.counters["write_1000_ms"] = writeSmall * 1e3;
    state.counters["write_4000_ms"] = writeLarge * 1e3;
    state.counters["read_1000_ms"] = readSmall * 1e3;
    state.counters["read_4000_ms"] = readLarge * 1e3;
    state.counters["write_4000_over_1000"] = writeRatio;
    state.counters["read_4000_over_1000"] = readRatio;
    state.counters["goal_at_most"] = 6;
    // Four times the elements at n log n cost come to about 4.8 times the time, and at quadratic
    // cost to 16, so 6 lies between the two. A miss sets a label and does not fail the run.
    if (writeRatio > 6 || readRatio > 6)
        state.SetLabel("GOAL MISSED: 4000 descriptors take more than 6 times as long as 1000");
}
// One iteration is enough, as medianRatio() repeats the work itself; further ones would overwrite
// the ratios, not average them.
BENCHMARK(BM_Scaling)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
