#include "platform/files/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace OV::Platform {

NewFileResult writeNewFile(const std::filesystem::path& file, const void* data, size_t size, std::error_code& error) {
    error.clear();
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error.assign(errno, std::generic_category());
        return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t step = ::write(descriptor, bytes + written, size - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            error.assign(step < 0 ? errno : EIO, std::generic_category());
            break;
        }
        written += static_cast<size_t>(step);
    }
    if (::close(descriptor) != 0 && !error)
        error.assign(errno, std::generic_category());
    if (error) {
        ::unlink(file.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

} // namespace OV::Platform
