#include "devicenotify/DeviceChangeMonitor.h"

#include "volumes/MountTableWatcher.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace OV::Platform {

std::unique_ptr<DeviceChangeMonitor> DeviceChangeMonitor::start(const std::string& mountInfoPath, Callbacks callbacks) {
    std::unique_ptr<DeviceChangeMonitor> monitor(new DeviceChangeMonitor);
    monitor->callbacks_ = std::move(callbacks);
    monitor->mountTable_ = std::make_unique<MountTableWatcher>(mountInfoPath);
    if (!monitor->mountTable_->valid())
        return nullptr;
    monitor->udev_ = UdevMonitor::open();
    monitor->stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (monitor->stopFd_ < 0)
        return nullptr;
    try {
        monitor->thread_ = std::thread([m = monitor.get()] { m->run(); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return monitor;
}

DeviceChangeMonitor::~DeviceChangeMonitor() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0)
        ::close(stopFd_);
}

void DeviceChangeMonitor::run() {
    ::pthread_setname_np(::pthread_self(), "ovDeviceNotify");
    for (;;) {
        pollfd fds[3] = {{stopFd_, POLLIN, 0}, {mountTable_->fd(), mountTable_->events(), 0}, {-1, POLLIN, 0}};
        if (udev_ != nullptr)
            fds[2].fd = udev_->fd();
        const int ready = ::poll(fds, 3, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents != 0 && mountTable_->acknowledge(fds[1].revents) && callbacks_.mountTableChanged)
            callbacks_.mountTableChanged();
        if (udev_ != nullptr && (fds[2].revents & POLLIN) != 0) {
            if (auto event = udev_->receive(); event && callbacks_.deviceChanged)
                callbacks_.deviceChanged(*event);
        }
    }
}

} // namespace OV::Platform
