#pragma once

// The crash handler: when the program faults, it writes a dump of the process into the user's crash-log folder
// and tells the user where it is. Everything the crash path needs is prepared when the handler is installed.

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::GP {

// Dump mode bits.
inline constexpr uint32_t kCrashDumpMini = 0x1; // a minidump, "-mini.ovcrash"
inline constexpr uint32_t kCrashDumpFull = 0x2; // a core file of the whole process, "-full.ovcrash"

// Dump kinds of writeMiniDump.
inline constexpr int kMiniDumpKindMini = 1;
inline constexpr int kMiniDumpKindFull = 2;

enum CrashHandlerState : int32_t {
    CrashHandlerDisabled = 0,
    CrashHandlerArmed = 1,
    CrashHandlerFired = 2,
};

// What a crash filter decides: the fault always goes on as it would have without the filter.
enum class CrashFilterResult { ContinueSearch };

// A fault: its signal, and the system's signal information and machine context of the faulting thread.
struct CrashException {
    int signal = 0;
    const void* signalInfo = nullptr;
    const void* machineContext = nullptr;
};

// Arms the handler. Coming from disabled, it first prepares the crash-log folder
// (<crash folder>/<application name>/Crashlogs), the dump paths named after the application and the current
// local time, and the message; armed or fired, it keeps what was prepared. Throws when the folder cannot be
// created or the local time cannot be determined. Always true otherwise.
bool installCrashHandler(std::string_view applicationName, uint32_t mode);

// Turns the handler off; answers the state before.
int32_t disableCrashHandler();

// Writes the dumps the mode asks for and shows the crash message, once per armed handler; every fault signal of
// the process comes here once the handler was installed. Async-signal-safe once installed.
CrashFilterResult crashFilter(const CrashException* exception);

// Writes a dump of kind 1 (minidump) or 2 (full core file) to `path`; the exception may be null. Any other kind
// is false.
bool writeMiniDump(const std::string& path, int kind, const CrashException* exception);

// The dump writer's record callback: true for the callback kinds 0 to 4 (module, thread, extended thread,
// include-thread, include-module), false for every other kind.
bool miniDumpCallback(int callbackKind);

// What installCrashHandler prepared; empty before.
std::string preparedCrashDumpPath(int kind);
std::string preparedCrashMessage();

} // namespace OV::GP
