#include "OV/GP/ThreadControl.h"

#include "platform/threads/ThreadControl.h"

#include <iostream>

namespace OV::GP {

namespace Platform = OV::Platform;

ThreadHandle currentThreadHandle() {
    return Platform::currentThread();
}

void setThreadPriorityLowest(ThreadHandle thread) {
    if (const GP::Status lowered = Platform::lowerThreadPriority(thread); !lowered)
        std::cerr << "Could not set thread priority! error: " << lowered.error().errorNumber() << std::endl;
}

void setThreadName(std::string name) {
    // The platform layer names threads; a thread keeps running unnamed when the system refuses the name.
    static_cast<void>(Platform::setCurrentThreadName(name));
}

} // namespace OV::GP
