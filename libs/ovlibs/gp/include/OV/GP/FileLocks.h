#pragma once

#include <cstdio>

namespace OV::GP {

// Whole-file exclusive locks. The file is the descriptor, or when it is -1 the stream's descriptor;
// no usable descriptor gives false.
bool lockFileExclusive(int fd, std::FILE* stream = nullptr);    // waits for the lock
bool tryLockFileExclusive(int fd, std::FILE* stream = nullptr); // fails at once when another holder has it
bool unlockFile(int fd, std::FILE* stream = nullptr);

} // namespace OV::GP
