#pragma once

// Checks of internal invariants: what the code around them assumes and no input may break (a size that a layout
// check already proved, a state a switch takes as given, an index its caller promised). A failed check is a fault
// of the program, not an error to report: it is shown through assertionFailed ("Error <file>:<line>" and the
// condition) and the process ends with exit code 1.
//
// OV_CHECK(cond) is always on. OV_DCHECK(cond) is on in debug builds (no NDEBUG) and in the sanitizer builds
// (OV_DCHECK_ON, or the compiler's own sanitizer macros); elsewhere it is compiled out, its condition still
// compiled but never run. Conditions must not have effects the program relies on.
//
// OV_DCHECK_RUNS_ON(owner) and OV_DCHECK_RUNS_OFF(owner) are debug checks of the thread code runs on, against an
// owner with isCurrentThread() (an OwnedThread, a TaskThread, the agent's service thread, a thread pool, a display
// update thread): the code runs on the owner's thread (state only that thread touches), or never there (it would
// wait for that thread, or end it).
//
// Failures that outside input or the system can cause (a missing file, a refused peer, a malformed message) are
// never checks: they are reported as an OV::GP::Expected or Status (OV/GP/Expected.h).

#include "OV/GP/Assert.h"

namespace OV::GP {

// Reports a failed check with its place and condition ("Check failed: <condition>") and ends the process.
[[noreturn]] void checkFailed(const char* file, unsigned line, const char* condition);

} // namespace OV::GP

#define OV_CHECK(cond)                                                                                                 \
    do {                                                                                                               \
        if (!(cond)) [[unlikely]]                                                                                      \
            ::OV::GP::checkFailed(__FILE__, __LINE__, #cond);                                                          \
    } while (false)

#if !defined(OV_DCHECK_ON)
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OV_DCHECK_ON
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define OV_DCHECK_ON
#endif
#endif
#endif

#if defined(OV_DCHECK_ON)
#define OV_DCHECK(cond) OV_CHECK(cond)
#else
#define OV_DCHECK(cond)                                                                                                \
    do {                                                                                                               \
        if (false)                                                                                                     \
            static_cast<void>(cond);                                                                                   \
    } while (false)
#endif

#define OV_DCHECK_RUNS_ON(owner) OV_DCHECK((owner).isCurrentThread())
#define OV_DCHECK_RUNS_OFF(owner) OV_DCHECK(!(owner).isCurrentThread())
