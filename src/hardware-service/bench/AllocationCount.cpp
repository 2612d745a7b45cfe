#include "AllocationCount.h"

#include "OV/TestSupport/AllocationCounter.h"

#include <optional>

namespace OV::Bench {

namespace {

// The counter between a start and its stop. The benchmarks start and stop on their one thread.
std::optional<TestSupport::AllocationCounter>& runningCounter() {
    static std::optional<TestSupport::AllocationCounter> counter;
    return counter;
}

} // namespace

void startCountingAllocations() {
    runningCounter().emplace(TestSupport::CountedThreads::All);
}

uint64_t stopCountingAllocations() {
    auto& counter = runningCounter();
    const uint64_t allocations = counter ? counter->count() : 0;
    counter.reset();
    return allocations;
}

} // namespace OV::Bench
