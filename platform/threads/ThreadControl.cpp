#include "platform/threads/ThreadControl.h"

#include <sched.h>

namespace OV::Platform {

pthread_t currentThread() {
    return pthread_self();
}

bool setCurrentThreadName(const std::string& name) {
    // c_str() also ends the name at an embedded NUL, as the system would.
    const std::string cut = name.substr(0, MaxThreadNameLength);
    return pthread_setname_np(pthread_self(), cut.c_str()) == 0;
}

int setThreadIdlePriority(pthread_t thread) {
    const sched_param parameters{.sched_priority = 0};
    return pthread_setschedparam(thread, SCHED_IDLE, &parameters);
}

} // namespace OV::Platform
