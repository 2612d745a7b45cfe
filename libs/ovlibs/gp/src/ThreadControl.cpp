#include "OV/GP/ThreadControl.h"

#include "platform/threads/ThreadControl.h"

#include <cstdio>

namespace OV::GP {

namespace Platform = OV::Platform;

ThreadHandle currentThreadHandle() {
    return Platform::currentThread();
}

void setThreadPriorityLowest(ThreadHandle thread) {
    if (const GP::Status lowered = Platform::lowerThreadPriority(thread); !lowered)
        // Through C's stderr, not the standard streams: a program whose code never uses those then never pays for
        // setting them and their locale up at its start.
        std::fprintf(stderr, "Could not set thread priority! error: %d\n", lowered.error().errorNumber());
}

void setThreadName(std::string name) {
    // The platform layer names threads; a thread keeps running unnamed when the system refuses the name.
    static_cast<void>(Platform::setCurrentThreadName(name));
}

} // namespace OV::GP
