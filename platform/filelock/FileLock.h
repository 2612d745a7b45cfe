#pragma once

#include <cstdio>

namespace OV::Platform {

// The descriptor to lock: fd itself, or when it is -1 the stream's descriptor; -1 when there is none.
int lockableDescriptor(int fd, std::FILE* stream);

// Whole-file exclusive lock shared by every process that locks the same file. With wait set the call blocks until
// the lock is granted; otherwise it fails at once when another holder has it.
bool lockFileExclusive(int fd, bool wait);
bool unlockFile(int fd);

} // namespace OV::Platform
