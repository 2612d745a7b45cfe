/*
 * Wraps Linux descriptors so that each has one owner, and checks what kind of object a descriptor
 * is before using it. SignalEvent keeps its own duplicate of the eventfd, while SharedMapping
 * keeps only the mapped memory and not the descriptor. The free functions at the end create
 * matching objects for the other side and read back the event count.
 */
#include "platform/handles/PassedHandles.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

OwnedDescriptor::~OwnedDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.release();
    }
    return *this;
}

OwnedDescriptor OwnedDescriptor::duplicate(int fd) {
    // If fcntl fails it returns -1, which is already the invalid state, so no separate error path
    // is needed.
    return OwnedDescriptor(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

int OwnedDescriptor::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool SignalEvent::reference(int fd) {
    if (fd < 0) {
        return false;
    }
    // An eventfd is an anonymous inode that names itself so.
    char link[64] = {};
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
    // readlink does not terminate the text, so the comparison uses the returned length.
    if (length <= 0 || std::string(link, size_t(length)) != "anon_inode:[eventfd]") {
        return false;
    }
    // The duplicate shares the counter with the original, so signals reach the client, and the
    // client may close its own descriptor without ending this reference.
    OwnedDescriptor copy = OwnedDescriptor::duplicate(fd);
    if (!copy.isValid()) {
        return false;
    }
    m_fd = std::move(copy);
    return true;
}

void SignalEvent::signal() const {
    if (!m_fd.isValid()) {
        return;
    }
    const uint64_t one = 1;
    // A counter at its limit stays set: the client sees the event either way.
    [[maybe_unused]] const ssize_t written = ::write(m_fd.get(), &one, sizeof one);
}

SharedMapping::~SharedMapping() {
    unmap();
}

SharedMapping::Result SharedMapping::map(int fd, uint64_t size) {
    // The old mapping goes first, so after any failed call the object is unmapped.
    unmap();
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return Result::NotAFile;
    }
    // For a file of 4096 bytes, a size of 8192 is refused and a size of 100 passes. Sizes of 0 are
    // refused because mmap rejects them.
    if (size == 0 || size > uint64_t(SSIZE_MAX) || uint64_t(status.st_size) < size) {
        return Result::TooSmall;
    }
    // A client that could shrink the file later would make the driver fault on the lost pages.
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) {
        return Result::NotSealed;
    }
    void* data = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        return Result::Failed;
    }
    // The mapping holds the file by itself; fd stays the caller's and may be closed now.
    m_data = data;
    m_size = size;
    return Result::Mapped;
}

void SharedMapping::unmap() {
    if (m_data != nullptr) {
        ::munmap(m_data, size_t(m_size));
    }
    m_data = nullptr;
    m_size = 0;
}

OwnedDescriptor createSharedMemory(const char* name, uint64_t size) {
    // Without MFD_ALLOW_SEALING the later F_ADD_SEALS would fail.
    OwnedDescriptor fd(::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (fd.isValid() &&
        (::ftruncate(fd.get(), off_t(size)) != 0 || ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK) != 0)) {
        return OwnedDescriptor();
    }
    return fd;
}

OwnedDescriptor createEventDescriptor() {
    return OwnedDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

uint64_t takeEventCount(int fd) {
    uint64_t count = 0;
    // A successful read resets the counter to 0. With EFD_NONBLOCK, as createEventDescriptor sets
    // it, reading a zero counter fails at once and gives 0.
    if (::read(fd, &count, sizeof count) != sizeof count) {
        return 0;
    }
    return count;
}

} // namespace OV::Platform
