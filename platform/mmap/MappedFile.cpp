/*
 * Maps a byte range of a regular file as a shared view and keeps the descriptor beside it. open()
 * first drops any earlier mapping through close(), checks the range against the file's size,
 * widens it down to a page boundary and stores the result. flush() then works on that widened
 * view, while close(), which the destructor also runs, returns every member to its unmapped value
 * and may be repeated.
 */
#include "platform/mmap/MappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

MappedFile::~MappedFile() {
    close();
}

GP::Status MappedFile::open(const std::filesystem::path& path, bool writable, std::uint64_t offset,
                            std::uint64_t length) {
    close();
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return GP::unexpectedErrno(errno, "mapping " + path.string());
    }
    // The error arrives as an argument, so errno is read before ::close can overwrite it.
    auto fail = [fd, &path](int error) {
        ::close(fd);
        return GP::unexpectedErrno(error, "mapping " + path.string());
    };

    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(EINVAL);
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    // Also refuses an empty file, and keeps fileSize - offset below from wrapping.
    if (offset >= fileSize) {
        return fail(EINVAL);
    }
    if (length == kToEnd) {
        length = fileSize - offset;
    }
    // Comparing with the remainder avoids offset + length, which could overflow.
    if (length == 0 || length > fileSize - offset) {
        return fail(EINVAL);
    }

    const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // mmap takes only page-aligned offsets. With 4096-byte pages, offset 4100 and length 3 give
    // viewStart 4096, viewLength 7 and m_viewOffset 4.
    const std::uint64_t viewStart = offset - offset % pageSize;
    const std::uint64_t viewLength = length + (offset - viewStart);
    void* view = ::mmap(nullptr, viewLength, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd,
                        static_cast<off_t>(viewStart));
    if (view == MAP_FAILED) {
        return fail(errno);
    }

    // Nothing is stored before the last step that can fail, so a failed open leaves the state
    // close() set.
    m_fd = fd;
    m_view = view;
    m_viewLength = viewLength;
    m_viewOffset = offset - viewStart;
    m_size = length;
    m_writable = writable;
    return {};
}

void MappedFile::close() {
    if (m_view != nullptr) {
        ::munmap(m_view, m_viewLength);
        m_view = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_viewLength = 0;
    m_viewOffset = 0;
    m_size = 0;
    m_writable = false;
}

GP::Status MappedFile::flush() {
    if (m_view == nullptr) {
        return GP::unexpectedErrno(EBADF, "flushing a file that is not mapped");
    }
    // msync needs a page-aligned address, hence m_view rather than data(). A read-only view has
    // nothing to write and succeeds.
    if (m_writable && ::msync(m_view, m_viewLength, MS_SYNC) != 0) {
        return GP::unexpectedErrno(errno, "flushing a mapped file");
    }
    return {};
}

} // namespace OV::Platform
