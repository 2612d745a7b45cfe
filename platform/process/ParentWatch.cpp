#include "platform/process/ParentWatch.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace OV::Platform {

namespace {

// Waits until fd is readable or the time-out passed (negative: no limit); true when it is readable.
bool readableWithin(int fd, int timeoutMs) {
    pollfd watched{fd, POLLIN, 0};
    for (;;) {
        const int count = ::poll(&watched, 1, timeoutMs);
        if (count < 0 && errno == EINTR)
            continue;
        return count > 0;
    }
}

} // namespace

GP::Expected<std::unique_ptr<ParentWatch>> ParentWatch::start(int exitStatus, std::chrono::milliseconds grace,
                                                              std::chrono::milliseconds orderly) {
    OwnedDescriptor stop = createEventDescriptor();
    if (!stop.isValid()) {
        return GP::unexpectedErrno(errno, "making the parent watch's stop event");
    }
    const pid_t parent = ::getppid();
    OwnedDescriptor parentDescriptor(int(::syscall(SYS_pidfd_open, parent, 0)));
    const int error = errno;
    bool parentEnded = false;
    if (parentDescriptor.isValid()) {
        // The descriptor names the process that was the parent when it was taken: still the parent, or ended.
        parentEnded = ::getppid() != parent;
    } else if (error == ENOSYS) {
        // A system without process descriptors: it kills this process when the parent's starting thread ends.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            return GP::unexpectedErrno(errno, "asking for a signal when the parent ends");
        }
        parentEnded = ::getppid() != parent;
    } else if (error == ESRCH) {
        parentEnded = true; // it ended before it could be watched
    } else {
        return GP::unexpectedErrno(error, "opening the parent process");
    }
    return std::make_unique<ParentWatch>(Key(), std::move(stop), std::move(parentDescriptor), parentEnded, exitStatus,
                                         grace, orderly);
}

ParentWatch::ParentWatch(Key, OwnedDescriptor stop, OwnedDescriptor parent, bool parentEnded, int exitStatus,
                         std::chrono::milliseconds grace, std::chrono::milliseconds orderly)
    : m_parent(std::move(parent)), m_stop(std::move(stop)), m_parentEnded(parentEnded) {
    m_thread.start("parentwatch", [this, exitStatus, grace, orderly] { watch(exitStatus, grace, orderly); });
}

ParentWatch::~ParentWatch() {
    ::eventfd_write(m_stop.get(), 1);
    m_thread.join();
}

bool ParentWatch::parentAlive() const {
    if (!m_parentEnded.load()) {
        return true;
    }
    m_endingInOrder.store(true);
    return false;
}

bool ParentWatch::stopped(std::chrono::milliseconds timeout) const {
    return readableWithin(m_stop.get(), int(timeout.count()));
}

void ParentWatch::watch(int exitStatus, std::chrono::milliseconds grace, std::chrono::milliseconds orderly) {
    if (!m_parentEnded.load()) {
        if (!m_parent.isValid()) {
            readableWithin(m_stop.get(), -1); // the parent-death signal does the watching
            return;
        }
        pollfd watched[2] = {{m_parent.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
        while (::poll(watched, 2, -1) < 0 && errno == EINTR) {
        }
        if ((watched[1].revents & POLLIN) != 0) {
            return;
        }
        m_parentEnded.store(true);
    }
    if (stopped(grace)) {
        return;
    }
    if (m_endingInOrder.load() && stopped(orderly)) {
        return;
    }
    ::_exit(exitStatus);
}

} // namespace OV::Platform
