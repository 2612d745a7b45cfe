// The main of every benchmark program: the benchmarks run inside private machine folders (home, settings, program
// data, pipes, temporary files), removed when the run ends, so that a benchmark run leaves the machine as it found
// it whoever starts it and wherever it is started from.

#include "OV/TestSupport/PrivateMachineFolders.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    const OV::TestSupport::PrivateMachineFolders folders;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
