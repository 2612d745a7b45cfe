#include "AllocationCounter.h"

#include "OV/TestSupport/AllocationCounter.h"

#include <pugixml.hpp>

#include <cstdlib>

namespace {

// The XML library allocates its trees through functions of its own: they count too.
void* countedXmlAllocate(size_t size) {
    OV::TestSupport::AllocationCounter::countAllocation();
    return std::malloc(size);
}

[[maybe_unused]] const bool xmlAllocationsCounted = [] {
    pugi::set_memory_management_functions(countedXmlAllocate, std::free);
    return true;
}();

} // namespace

uint64_t OV::QHL2::Bench::threadAllocations() {
    thread_local const OV::TestSupport::AllocationCounter counter;
    return counter.count();
}
