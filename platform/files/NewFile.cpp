#include "platform/files/NewFile.h"
#include "platform/files/WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace OV::Platform {

GP::Status writeNewFile(const std::filesystem::path& file, const void* data, size_t size) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return GP::unexpectedErrno(errno, "creating " + file.string());
    int failure = writeAll(descriptor, data, size);
    if (::close(descriptor) != 0 && failure == 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(file.c_str());
        return GP::unexpectedErrno(failure, "writing " + file.string());
    }
    return {};
}

} // namespace OV::Platform
