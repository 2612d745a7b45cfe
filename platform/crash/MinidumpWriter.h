#pragma once

// Writes a minidump of the running process: system information, the exception with the faulting thread's
// registers, the thread list, the module list (from /proc/self/maps) and the faulting thread's stack.

#include "platform/crash/CrashSignals.h"

#include <cstdint>
#include <memory>

namespace OV::Platform {

class MinidumpWriter {
public:
    // Prepares every buffer and the machine facts, so that write() allocates nothing.
    MinidumpWriter();
    ~MinidumpWriter();
    MinidumpWriter(const MinidumpWriter&) = delete;
    MinidumpWriter& operator=(const MinidumpWriter&) = delete;

    // Writes the dump to `fd` from its start. With a crash, the dump holds an exception stream and the faulting
    // thread's context and stack; without one, the calling thread's. `dumpTypeFlags` goes into the header.
    // Async-signal-safe; one call at a time.
    bool write(int fd, const CrashSignal* crash, uint64_t dumpTypeFlags);

private:
    struct Scratch;
    std::unique_ptr<Scratch> m_scratch;
};

// Creates (or empties) the dump file for writing, mode 0600, never following a link. -1 on failure.
// Async-signal-safe.
int createDumpFile(const char* path);
// Flushes the file to storage and closes it; false when either fails. Async-signal-safe.
bool finishDumpFile(int fd);

} // namespace OV::Platform
