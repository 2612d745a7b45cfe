/*
 * Watches a mount table in one of two ways and hides the difference behind a descriptor, its poll
 * events and acknowledge(). A table on procfs is polled directly; any other file is watched with
 * inotify on its folder. The constructor picks the way, and the other methods follow
 * m_kernelTable.
 */
#include "platform/volumes/MountTableWatcher.h"

#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace OV::Platform {

// Every failure leaves m_fd at -1, which valid() reports. The table must exist at this point, even
// when only its folder gets watched.
MountTableWatcher::MountTableWatcher(const std::string& path) {
    const int tableFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (tableFd < 0)
        return;
    struct statfs info {};
    if (::fstatfs(tableFd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC) {
        m_kernelTable = true;
        m_fd = tableFd;
        return;
    }
    ::close(tableFd);
    const std::filesystem::path file(path);
    m_fileName = file.filename().string();
    // The folder is watched because a rename over the file puts a new inode in its place, and a
    // watch on the file would stay with the old one.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0)
        return;
    if (::inotify_add_watch(watchFd, folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) < 0) {
        ::close(watchFd);
        return;
    }
    m_fd = watchFd;
}

MountTableWatcher::~MountTableWatcher() {
    if (m_fd >= 0)
        ::close(m_fd);
}

short MountTableWatcher::events() const {
    return m_kernelTable ? POLLPRI : POLLIN;
}

bool MountTableWatcher::acknowledge(short revents) {
    if (m_kernelTable)
        return (revents & (POLLPRI | POLLERR)) != 0;
    if ((revents & POLLIN) == 0)
        return false;
    bool changed = false;
    alignas(struct inotify_event) char buffer[4096];
    // Reads until the non-blocking descriptor is empty; events left behind would make the next
    // poll return at once.
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0 && m_fileName == event->name)
                changed = true;
            // Records vary in length: the name of event->len bytes follows the fixed part.
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return changed;
}

} // namespace OV::Platform
