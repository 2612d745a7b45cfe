/*
 * Routes fatal signals to one crash handler, then lets the process meet the fate it would have had
 * without it. Installation saves the previous actions; onCrashSignal() calls the handler, puts the
 * saved action back and lets the signal strike again. All state lives in one SignalRouting.
 */
#include "platform/crash/CrashSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

constexpr std::array<int, 5> kCrashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAlternateStackBytes = 128 * 1024;

// previous[i] belongs to kCrashSignals[i]; both loops rely on the shared index.
struct SignalRouting {
    std::atomic<CrashSignalHandler> handler{nullptr};
    std::array<struct sigaction, kCrashSignals.size()> previous{};
    std::once_flag installed;
    std::unique_ptr<char[]> alternateStack;
};

// Installation makes the first call, so the static is already constructed when a signal arrives.
SignalRouting& routing() {
    static SignalRouting instance;
    return instance;
}

void onCrashSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    auto& route = routing();
    if (CrashSignalHandler handler = route.handler.load())
        handler(CrashSignal{signal, info, context});
    // Must happen before the signal recurs, or it would land here again.
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        if (kCrashSignals[i] == signal)
            ::sigaction(signal, &route.previous[i], nullptr);
    // A fault recurs by itself when the instruction runs again; a signal that was sent (abort, kill) is sent again
    // and arrives once this handler returns.
    if (info == nullptr || info->si_code <= 0)
        ::syscall(SYS_tgkill, ::getpid(), currentThreadId(), signal);
    errno = savedErrno;
}

// A stack overflow leaves no room to run a handler on the normal stack. The setting is per thread,
// so this serves the installing thread; an existing alternate stack is kept.
void giveThreadAnAlternateStack(SignalRouting& route) {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return;
    route.alternateStack = std::make_unique<char[]>(kAlternateStackBytes);
    stack_t stack{};
    stack.ss_sp = route.alternateStack.get();
    stack.ss_size = kAlternateStackBytes;
    ::sigaltstack(&stack, nullptr);
}

} // namespace

void installCrashSignalHandlers(CrashSignalHandler handler) {
    auto& route = routing();
    // Stored before any signal is routed here. A later call replaces just the handler, leaving the
    // saved actions intact.
    route.handler.store(handler);
    std::call_once(route.installed, [&route] {
        giveThreadAnAlternateStack(route);
        struct sigaction action {};
        action.sa_sigaction = onCrashSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // A second fault inside the handler ends the process instead of re-entering it.
        for (int signal : kCrashSignals)
            sigaddset(&action.sa_mask, signal);
        for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
            ::sigaction(kCrashSignals[i], &action, &route.previous[i]);
    });
}

int currentThreadId() {
    return int(::syscall(SYS_gettid));
}

// 1500 becomes 1 s and 500000000 ns. When interrupted, nanosleep writes the remaining time back
// into delay, so the loop does not start over.
void sleepMilliseconds(int milliseconds) {
    timespec delay{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

} // namespace OV::Platform
