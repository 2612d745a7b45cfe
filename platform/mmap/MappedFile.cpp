#include "mmap/MappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform {

MappedFile::~MappedFile() {
    close();
}

bool MappedFile::open(const std::filesystem::path& path, bool writable, std::uint64_t offset, std::uint64_t length) {
    close();
    const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    auto fail = [fd](int error) {
        ::close(fd);
        errno = error;
        return false;
    };

    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return fail(EINVAL);
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    if (offset >= fileSize) {
        return fail(EINVAL);
    }
    if (length == kToEnd) {
        length = fileSize - offset;
    }
    if (length == 0 || length > fileSize - offset) {
        return fail(EINVAL);
    }

    const auto pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t viewStart = offset - offset % pageSize;
    const std::uint64_t viewLength = length + (offset - viewStart);
    void* view = ::mmap(nullptr, viewLength, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd,
                        static_cast<off_t>(viewStart));
    if (view == MAP_FAILED) {
        return fail(errno);
    }

    fd_ = fd;
    view_ = view;
    viewLength_ = viewLength;
    viewOffset_ = offset - viewStart;
    size_ = length;
    writable_ = writable;
    return true;
}

void MappedFile::close() {
    if (view_ != nullptr) {
        ::munmap(view_, viewLength_);
        view_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    viewLength_ = 0;
    viewOffset_ = 0;
    size_ = 0;
    writable_ = false;
}

bool MappedFile::flush() {
    if (view_ == nullptr) {
        return false;
    }
    return !writable_ || ::msync(view_, viewLength_, MS_SYNC) == 0;
}

} // namespace OV::Platform
