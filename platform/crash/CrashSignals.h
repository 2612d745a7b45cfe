#pragma once

// Routes the fault signals of the process (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) to one crash handler.

namespace OV::Platform {

// One fault as the handler sees it. The pointers are the system's siginfo_t and ucontext_t of the faulting thread.
struct CrashSignal {
    int signal = 0;
    const void* signalInfo = nullptr;
    const void* machineContext = nullptr;
};

using CrashSignalHandler = void (*)(const CrashSignal&);

// The first call installs the handlers (on an alternate stack for the calling thread, so that a stack overflow on
// it still reaches the handler); later calls only replace `handler`. When the handler returns, the signal goes on
// as it would have without it: the disposition from before is restored and the fault recurs, or the signal is
// raised again.
void installCrashSignalHandlers(CrashSignalHandler handler);

// The kernel's id of the calling thread. Async-signal-safe.
int currentThreadId();

// Sleeps for the given milliseconds. Async-signal-safe.
void sleepMilliseconds(int milliseconds);

} // namespace OV::Platform
