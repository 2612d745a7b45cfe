#include "platform/filelock/FileLock.h"

#include <cerrno>
#include <sys/file.h>

namespace OV::Platform {

namespace {

bool flockRetrying(int fd, int operation) {
    if (fd < 0)
        return false;
    while (flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

int lockableDescriptor(int fd, std::FILE* stream) {
    if (fd != -1)
        return fd;
    if (stream == nullptr)
        return -1;
    return fileno(stream);
}

bool lockFileExclusive(int fd, bool wait) {
    return flockRetrying(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
}

bool unlockFile(int fd) {
    return flockRetrying(fd, LOCK_UN);
}

} // namespace OV::Platform
