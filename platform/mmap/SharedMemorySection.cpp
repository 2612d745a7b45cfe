/*
 * Creates or opens a named shared-memory object and maps it from its first byte. create() and
 * openPrivate() both begin with close(), so one object holds at most one section, and both hand
 * their descriptor to map(), which takes it only on success. A non-empty m_createdName marks the
 * creator, and close() removes the name only then.
 */
#include "platform/mmap/SharedMemorySection.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

namespace {

constexpr std::size_t kMaxNameBytes = 255;

GP::Unexpected<GP::Error> failure(int error, const char* doing, const std::string& name) {
    return GP::unexpectedErrno(error, std::string(doing) + " the shared memory section " + name);
}

} // namespace

SharedMemorySection::~SharedMemorySection() {
    close();
}

// The NUL test matters because shm_open receives c_str(): a name with an embedded NUL would be cut
// there and reach a different section.
bool SharedMemorySection::isValidName(const std::string& name) {
    return name.size() >= 2 && name.size() <= kMaxNameBytes && name[0] == '/' &&
           name.find('/', 1) == std::string::npos && name.find('\0') == std::string::npos;
}

bool SharedMemorySection::map(int fd, std::size_t size) {
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        return false;
    }
    m_fd = fd;
    m_view = view;
    m_size = size;
    return true;
}

GP::Status SharedMemorySection::create(const std::string& name, std::size_t size) {
    close();
    if (!isValidName(name) || size == 0) {
        return failure(EINVAL, "creating", name);
    }
    // O_EXCL makes an existing name fail here, so the shm_unlink in the error path below can only
    // follow a creation by this call.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return failure(errno, "creating", name);
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || !map(fd, size)) {
        // Saved first, since ::close and shm_unlink may change errno.
        const int error = errno;
        ::close(fd);
        ::shm_unlink(name.c_str());
        return failure(error, "creating", name);
    }
    m_createdName = name;
    return {};
}

GP::Status SharedMemorySection::openPrivate(const std::string& name, std::size_t size) {
    close();
    if (!isValidName(name) || size == 0) {
        return failure(EINVAL, "opening", name);
    }
    // Without O_CREAT a missing section is an error, and the mode argument 0 has no effect.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        return failure(errno, "opening", name);
    }
    auto fail = [fd, &name](int error) {
        ::close(fd);
        return failure(error, "opening", name);
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail(errno);
    }
    // The checks read the open descriptor, not the name, so they apply to the very object that is
    // mapped afterwards.
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return fail(EACCES);
    }
    // The sign is tested before the cast, which would turn a negative size into a huge one.
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) < size) {
        return fail(EINVAL);
    }
    if (!map(fd, size)) {
        return fail(errno);
    }
    return {};
}

// The m_view test comes first, so fstat runs only while m_fd is open.
bool SharedMemorySection::holdsView() const {
    struct stat status {};
    return m_view != nullptr && ::fstat(m_fd, &status) == 0 && status.st_size >= 0 &&
           static_cast<std::uint64_t>(status.st_size) >= m_size;
}

void SharedMemorySection::close() {
    if (m_view != nullptr) {
        ::munmap(m_view, m_size);
        m_view = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Removing the name does not disturb other processes that already mapped the section; later
    // opens by that name fail.
    if (!m_createdName.empty()) {
        ::shm_unlink(m_createdName.c_str());
        m_createdName.clear();
    }
    m_size = 0;
}

} // namespace OV::Platform
