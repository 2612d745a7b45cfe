#pragma once

// Writes a minidump of the running process: system information, the exception with the faulting thread's
// registers, the thread list, the module list (from /proc/self/maps) and the faulting thread's stack.

#include "platform/crash/CrashSignals.h"

#include <cstdint>
#include <memory>

namespace OV::Platform {

// The kinds of record the writer offers its record callback, numbered as in the dump format's callback.
enum class MinidumpCallbackKind : int {
    Module = 0,
    Thread = 1,
    ThreadEx = 2,
    IncludeThread = 3,
    IncludeModule = 4,
};

// Asked once per kind and record before the record goes into the dump; false leaves the record out.
// Must be async-signal-safe.
using MinidumpRecordCallback = bool (*)(MinidumpCallbackKind kind);

class MinidumpWriter {
public:
    // Prepares every buffer and the machine facts, so that write() allocates nothing.
    MinidumpWriter();
    ~MinidumpWriter();
    MinidumpWriter(const MinidumpWriter&) = delete;
    MinidumpWriter& operator=(const MinidumpWriter&) = delete;

    // Writes the dump to `fd` from its start. With a crash, the dump holds an exception stream and the faulting
    // thread's context and stack; without one, the calling thread's. `dumpTypeFlags` goes into the header.
    // A module goes in when the callback takes IncludeModule and Module, a thread when it takes IncludeThread and
    // Thread; without a callback, all of them. Async-signal-safe; one call at a time.
    bool write(int fd, const CrashSignal* crash, uint64_t dumpTypeFlags, MinidumpRecordCallback callback = nullptr);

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
