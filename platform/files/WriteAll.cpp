/*
 * Moves a pointer and a remaining count through the caller's buffer until the kernel has taken
 * everything or a write fails for good.
 */
#include "platform/files/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace OV::Platform {

int writeAll(int fd, const void* data, size_t size) noexcept {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this a zero result would repeat the loop forever.
        if (written == 0)
            return EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

} // namespace OV::Platform
