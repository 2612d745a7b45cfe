#include "platform/files/NewFile.h"
#include "platform/files/WriteAll.h"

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
    if (const int failure = writeAll(descriptor, data, size); failure != 0)
        error.assign(failure, std::generic_category());
    if (::close(descriptor) != 0 && !error)
        error.assign(errno, std::generic_category());
    if (error) {
        ::unlink(file.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}

} // namespace OV::Platform
