#pragma once

// Debug checks of the thread a piece of code runs on, against a thread owner: an OwnedThread, a TaskThread, anything
// with isCurrentThread().
//
//   OV_DCHECK_RUNS_ON(owner)   the code runs on the owner's thread (state only that thread touches)
//   OV_DCHECK_RUNS_OFF(owner)  the code never runs there (it would wait for that thread, or end it)
//
// Debug builds end the process when a check fails, after writing the file, the line, the function and the check to
// standard error; other builds neither check nor evaluate the owner. OV_THREAD_DCHECKS turns the checks on in any
// build (the platform's tests do, to test them).
// These are the threads' own stand-ins for the project's debug-check macro: once that exists, each becomes its check
// of owner.isCurrentThread().

#include <source_location>

namespace OV::Platform {

// Writes what failed to standard error and aborts.
[[noreturn]] void failThreadCheck(const char* check, std::source_location where);

} // namespace OV::Platform

#if !defined(NDEBUG) || defined(OV_THREAD_DCHECKS)
#define OV_DCHECK_RUNS_ON(owner)                                                                                      \
    ((owner).isCurrentThread() ? void()                                                                                \
                               : ::OV::Platform::failThreadCheck("runs on the thread of " #owner,                      \
                                                                 std::source_location::current()))
#define OV_DCHECK_RUNS_OFF(owner)                                                                                     \
    (!(owner).isCurrentThread() ? void()                                                                               \
                                : ::OV::Platform::failThreadCheck("runs off the thread of " #owner,                    \
                                                                  std::source_location::current()))
#else
#define OV_DCHECK_RUNS_ON(owner) void()
#define OV_DCHECK_RUNS_OFF(owner) void()
#endif
