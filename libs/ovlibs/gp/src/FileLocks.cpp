/*
 * Takes, tries and releases exclusive file locks: each call resolves its descriptor or stream to
 * one lockable descriptor, and the flag tells the platform layer whether to wait.
 */
#include "OV/GP/FileLocks.h"

#include "platform/filelock/FileLock.h"

namespace OV::GP {

namespace Platform = OV::Platform;

bool lockFileExclusive(int fd, std::FILE* stream) {
    return Platform::lockFileExclusive(Platform::lockableDescriptor(fd, stream), true);
}

bool tryLockFileExclusive(int fd, std::FILE* stream) {
    return Platform::lockFileExclusive(Platform::lockableDescriptor(fd, stream), false);
}

bool unlockFile(int fd, std::FILE* stream) {
    return Platform::unlockFile(Platform::lockableDescriptor(fd, stream));
}

} // namespace OV::GP
