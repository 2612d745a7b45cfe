/*
 * Names the calling thread and shifts its nice value, turning a system error into the returned
 * GP::Status. On Linux the nice value belongs to each thread, so setpriority() with the id from
 * gettid changes the calling thread alone.
 */
#include "platform/threads/ThreadControl.h"

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

constexpr int kRaisedNice = -5;
constexpr int kLoweredNice = 5; // the mirror of the raised priority

} // namespace

pthread_t currentThread() {
    return pthread_self();
}

GP::Status setCurrentThreadName(const std::string& name) {
    // c_str() also ends the name at an embedded NUL, as the system would.
    const std::string cut = name.substr(0, MaxThreadNameLength);
    // The pthread call returns its error code and does not set errno.
    if (const int error = pthread_setname_np(pthread_self(), cut.c_str()); error != 0) {
        return GP::unexpectedErrno(error, "naming the thread " + cut);
    }
    return {};
}

GP::Status lowerThreadPriority(pthread_t thread) {
    // setpriority() takes a kernel thread id, and gettid gives only the caller's, so another
    // thread's pthread_t is refused.
    if (pthread_equal(thread, pthread_self()) == 0) {
        return GP::unexpectedErrno(EINVAL, "lowering another thread's priority");
    }
    if (::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), kLoweredNice) != 0) {
        return GP::unexpectedErrno(errno, "lowering the thread's priority");
    }
    return {};
}

GP::Status raiseCurrentThreadPriority() {
    const auto thread = id_t(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, thread, kRaisedNice) != 0) {
        return GP::unexpectedErrno(errno, "raising the thread's priority");
    }
    return {};
}

} // namespace OV::Platform
