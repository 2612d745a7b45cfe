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

// A dump file while it is written: a file of the dump's folder without a name where the file system allows (else a
// hidden ".<name>.partial" beside it), mode 0600, that takes the dump's name (replacing what had it) only once it is
// written whole and on the disk. A dump cut short by a full disk or a second fault leaves nothing that a later run
// would take for a dump. Async-signal-safe: nothing is allocated; a path longer than PATH_MAX is refused.
class DumpTarget {
public:
    DumpTarget() = default;
    ~DumpTarget() { discard(); }
    DumpTarget(const DumpTarget&) = delete;
    DumpTarget& operator=(const DumpTarget&) = delete;

    // False when the file cannot be made, and when something other than a regular file (a link) has the name.
    bool open(const char* path);
    int descriptor() const { return m_file; }
    // Flushes the written dump to storage and gives it its name; false (and nothing at the name changed) when
    // that fails.
    bool commit();
    // Removes what was written.
    void discard();

private:
    char m_path[4096] = {};
    char m_temporary[4096] = {}; // the partial file's name; empty for an unnamed file until it is named
    int m_file = -1;
    int m_folder = -1;
};

} // namespace OV::Platform
