// Process ids for the template file's lock: the calling process and whether another one still runs.

#include "OV/QHL2/MapHandler.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace OV::QHL2 {

uint32_t MapHandler::getProcessId() {
    return static_cast<uint32_t>(::getpid());
}

bool MapHandler::isProcessRunning(uint32_t processId) {
    if (processId == 0)
        return false;
    std::error_code error;
    return std::filesystem::exists("/proc/" + std::to_string(processId), error) && !error;
}

} // namespace OV::QHL2
