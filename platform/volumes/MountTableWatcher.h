#pragma once

// Tells when the mount table changes. The kernel's table signals a change as an urgent-data event on the open
// file; a plain file standing in for it (tests) is watched through its folder.

#include <string>

namespace OV::Platform {

class MountTableWatcher {
public:
    explicit MountTableWatcher(const std::string& path);
    ~MountTableWatcher();
    MountTableWatcher(const MountTableWatcher&) = delete;
    MountTableWatcher& operator=(const MountTableWatcher&) = delete;

    // False when the table cannot be watched.
    bool valid() const { return m_fd >= 0; }
    // The descriptor and the poll events to wait for.
    int fd() const { return m_fd; }
    short events() const;
    // Called after poll reported events on fd(): true when the table changed.
    bool acknowledge(short revents);

private:
    int m_fd = -1;
    bool m_kernelTable = false;
    std::string m_fileName;
};

} // namespace OV::Platform
