#include "platform/pipes/ListeningSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace OV::Platform {

namespace {

// A socket listening at path with the mode, and the file it made in bound; -1 and the error number when it cannot be
// made (and nothing is left at path).
int bindAndListen(const std::string& path, unsigned mode, int backlog, struct stat& bound, int& error) {
    const auto address = socketAddress(path);
    if (!address) {
        error = address.error().errorNumber();
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (::chmod(path.c_str(), mode_t(mode)) != 0 || ::lstat(path.c_str(), &bound) != 0 || ::listen(fd, backlog) != 0) {
        error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

// A name in path's folder for a socket that gets ready before it takes path's name: ".ov" and the calling thread's id
// in hexadecimal, unique among the live threads of every process. It is at most 9 bytes long, shorter than any
// name the pipe folder shortens to fit (those are at least 18), so that only a short name in a folder close to the
// limit has to be bound at its path itself.
std::string stagingPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    char name[24];
    std::snprintf(name, sizeof name, ".ov%lx", static_cast<unsigned long>(::syscall(SYS_gettid)));
    return folder + name;
}

} // namespace

GP::Expected<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return GP::unexpectedErrno(ENAMETOOLONG, "socket " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

bool isSocketListening(const std::string& path) {
    const auto address = socketAddress(path);
    if (!address) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const bool listening =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 || errno == EAGAIN;
    ::close(fd);
    return listening;
}

ListeningSocket::~ListeningSocket() {
    close();
}

ListeningSocket::ListeningSocket(ListeningSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_device(other.m_device),
      m_inode(other.m_inode) {
    other.m_path.clear();
}

ListeningSocket& ListeningSocket::operator=(ListeningSocket&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        other.m_path.clear();
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

GP::Status ListeningSocket::listen(const std::string& path, unsigned mode, int backlog) {
    close();
    if (auto address = socketAddress(path); !address) {
        return GP::unexpected(std::move(address).error());
    }
    int error = 0;
    struct stat bound {};
    int fd = -1;
    const std::string staging = stagingPath(path);
    if (const int staged = bindAndListen(staging, mode, backlog, bound, error); staged >= 0) {
        if (::link(staging.c_str(), path.c_str()) == 0) {
            fd = staged;
        } else {
            ::close(staged);
        }
        ::unlink(staging.c_str());
    }
    if (fd < 0) {
        fd = bindAndListen(path, mode, backlog, bound, error); // a socket that took path meanwhile: EADDRINUSE
    }
    if (fd < 0) {
        return GP::unexpectedErrno(error, "socket " + path);
    }
    m_fd = fd;
    m_path = path;
    m_device = uint64_t(bound.st_dev);
    m_inode = uint64_t(bound.st_ino);
    return {};
}

GP::Status ListeningSocket::listenReplacingStale(const std::string& path, unsigned mode, int backlog) {
    close();
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) != 0) {
        return listen(path, mode, backlog); // a socket that takes path meanwhile makes this EADDRINUSE
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return GP::unexpectedErrno(errno, "socket " + path);
    }
    int error = 0;
    while (::flock(folderFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    // Looked at again under the lock: another listener may have replaced the stale socket meanwhile.
    if (error == 0 && ::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = EEXIST;
        } else if (existing.st_uid != ::geteuid() || isSocketListening(path)) {
            error = EADDRINUSE;
        } else {
            ::unlink(path.c_str());
        }
    }
    GP::Status listened = GP::unexpectedErrno(error, "socket " + path);
    if (error == 0) {
        listened = listen(path, mode, backlog);
    }
    ::close(folderFd); // ends the lock
    return listened;
}

void ListeningSocket::close() {
    if (m_fd < 0) {
        return;
    }
    struct stat current {};
    if (::lstat(m_path.c_str(), &current) == 0 && uint64_t(current.st_dev) == m_device &&
        uint64_t(current.st_ino) == m_inode) {
        ::unlink(m_path.c_str());
    }
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

} // namespace OV::Platform
