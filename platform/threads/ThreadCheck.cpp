/*
 * Prints the given source location with the failed check, then flushes, because abort() need not
 * write out buffered output.
 */
#include "platform/threads/ThreadCheck.h"

#include <cstdio>
#include <cstdlib>

namespace OV::Platform {

void failThreadCheck(const char* check, std::source_location where) {
    std::fprintf(stderr, "%s:%u: %s: thread check failed: %s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), where.function_name(), check);
    std::fflush(stderr);
    std::abort();
}

} // namespace OV::Platform
