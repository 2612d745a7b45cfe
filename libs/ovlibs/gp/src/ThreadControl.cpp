#include "OV/GP/ThreadControl.h"

#include "platform/threads/ThreadControl.h"

#include <iostream>

namespace OV::GP {

namespace Platform = OV::Platform;

ThreadHandle currentThreadHandle() {
    return Platform::currentThread();
}

void setThreadPriorityLowest(ThreadHandle thread) {
    if (const int error = Platform::setThreadIdlePriority(thread); error != 0)
        std::cerr << "Could not set thread priority! error: " << error << std::endl;
}

void setThreadName(std::string name) {
    Platform::setCurrentThreadName(name); // a thread keeps running unnamed when the system refuses the name
}

} // namespace OV::GP
