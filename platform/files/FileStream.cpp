#include "platform/files/FileStream.h"

#include <unistd.h>

namespace OV::Platform {

void FileStreamCloser::operator()(std::FILE* stream) const noexcept {
    std::fclose(stream);
}

FileStream adoptDescriptorAsStream(int fd, const char* mode) {
    if (fd < 0) {
        return {};
    }
    FileStream stream(::fdopen(fd, mode));
    if (!stream) {
        ::close(fd);
    }
    return stream;
}

} // namespace OV::Platform
