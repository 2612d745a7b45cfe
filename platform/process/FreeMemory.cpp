/*
 * Tunes glibc's malloc for the whole process; callers learn no result.
 */
#include "platform/process/FreeMemory.h"

#include <malloc.h>

namespace OV::Platform {

void returnFreeMemoryToSystem() {
    ::malloc_trim(0);
}

void useOneAllocatorPool() {
    ::mallopt(M_ARENA_MAX, 1);
}

} // namespace OV::Platform
