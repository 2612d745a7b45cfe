#include "platform/process/ProcessIds.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace OV::Platform {

namespace {

// The state letter of /proc/<pid>/stat, after the command name in parentheses (which may itself hold blanks and
// parentheses); '?' when it cannot be read.
char processState(uint64_t processId) {
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return '?';
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
        return '?';
    return line[close + 2];
}

} // namespace

uint32_t currentProcessId() {
    return static_cast<uint32_t>(::getpid());
}

uint32_t parentProcessId() {
    return static_cast<uint32_t>(::getppid());
}

uint32_t effectiveUserId() {
    return static_cast<uint32_t>(::geteuid());
}

bool isProcessRunning(uint64_t processId) {
    // kill() with 0 or a negative id addresses process groups; such ids are never a process.
    if (processId == 0 || processId > static_cast<uint64_t>(INT_MAX))
        return false;
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)
        return false;
    const char state = processState(processId);
    return state != 'Z' && state != 'X';
}

} // namespace OV::Platform
