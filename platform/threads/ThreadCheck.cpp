#include "platform/threads/ThreadCheck.h"

#include <cstdio>
#include <cstdlib>

namespace OV::Platform {

void failThreadCheck(const char* check, const char* file, int line, const char* function) {
    std::fprintf(stderr, "%s:%d: %s: thread check failed: %s\n", file, line, function, check);
    std::fflush(stderr);
    std::abort();
}

} // namespace OV::Platform
