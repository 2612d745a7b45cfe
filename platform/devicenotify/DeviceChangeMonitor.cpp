/*
 * Waits on one thread for three things at once: a stop request, a mount table change and a udev
 * event. start builds all members before the thread runs, and the destructor wakes and joins the
 * thread before they go, so run reads them without a lock. An eventfd carries the stop request
 * into the poll.
 */
#include "platform/devicenotify/DeviceChangeMonitor.h"

#include "platform/volumes/MountTableWatcher.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace OV::Platform {

std::unique_ptr<DeviceChangeMonitor> DeviceChangeMonitor::start(const std::string& mountInfoPath, Callbacks callbacks) {
    std::unique_ptr<DeviceChangeMonitor> monitor(new DeviceChangeMonitor);
    monitor->m_callbacks = std::move(callbacks);
    monitor->m_mountTable = std::make_unique<MountTableWatcher>(mountInfoPath);
    if (!monitor->m_mountTable->valid())
        return nullptr;
    // A null result is accepted here: device events are optional, whereas the mount table is
    // required.
    monitor->m_udev = UdevMonitor::open();
    monitor->m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (monitor->m_stopFd < 0)
        return nullptr;
    try {
        monitor->m_thread.start("ovDeviceNotify", [m = monitor.get()] { m->run(); });
    } catch (const std::system_error&) {
        // Leaving early destroys the half-built monitor; its destructor skips the join for a
        // thread that never started and still closes the eventfd.
        return nullptr;
    }
    return monitor;
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    if (m_thread.isStarted()) {
        // An eventfd takes writes of exactly 8 bytes. The poll has no timeout, so without this
        // write the join could wait forever.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void DeviceChangeMonitor::run() {
    for (;;) {
        // poll skips entries with a negative descriptor, so slot 2 stays idle when there is no
        // udev monitor.
        pollfd fds[3] = {{m_stopFd, POLLIN, 0}, {m_mountTable->fd(), m_mountTable->events(), 0}, {-1, POLLIN, 0}};
        if (m_udev != nullptr)
            fds[2].fd = m_udev->fd();
        const int ready = ::poll(fds, 3, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Stop is looked at first, so no further callback starts once it is seen.
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents != 0 && m_mountTable->acknowledge(fds[1].revents) && m_callbacks.mountTableChanged)
            m_callbacks.mountTableChanged();
        if (m_udev != nullptr && (fds[2].revents & POLLIN) != 0) {
            // Takes one event per round; if more wait, the descriptor stays readable and the next
            // poll returns at once. An empty result stands for an event that is not reported.
            if (auto event = m_udev->receive(); event && m_callbacks.deviceChanged)
                m_callbacks.deviceChanged(*event);
        }
    }
}

} // namespace OV::Platform
