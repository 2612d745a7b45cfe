#include "platform/service/StopSignals.h"

#include "platform/pipes/PipeSocket.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

sigset_t stopSet() {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, SIGTERM);
    ::sigaddset(&set, SIGINT);
    return set;
}

} // namespace

StopSignals::StopSignals() {
    const sigset_t set = stopSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &m_savedMask);
    m_fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

StopSignals::~StopSignals() {
    if (m_fd >= 0) {
        while (take() != 0) {
        }
        ::close(m_fd);
    }
    ::pthread_sigmask(SIG_SETMASK, &m_savedMask, nullptr);
}

int StopSignals::take() {
    if (m_fd < 0) {
        return 0;
    }
    signalfd_siginfo info{};
    const ssize_t read = ::read(m_fd, &info, sizeof info);
    return read == ssize_t(sizeof info) ? int(info.ssi_signo) : 0;
}

int StopSignals::wait(const StopEvent& event) {
    for (;;) {
        if (const int signal = take(); signal != 0) {
            return signal;
        }
        if (event.isSet()) {
            return 0;
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {event.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return 0;
        }
    }
}

} // namespace OV::Platform
