#include "platform/process/FreeMemory.h"

#include <malloc.h>

namespace OV::Platform {

void returnFreeMemoryToSystem() {
    ::malloc_trim(0);
}

} // namespace OV::Platform
