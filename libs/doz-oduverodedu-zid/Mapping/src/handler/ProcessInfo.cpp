// Process ids for the template file's lock: the calling process and whether another one still runs.

#include "OV/QHL2/MapHandler.h"

#include "platform/process/ProcessIds.h"

namespace OV::QHL2 {

uint32_t MapHandler::getProcessId() {
    return Platform::currentProcessId();
}

bool MapHandler::isProcessRunning(uint32_t processId) {
    return Platform::isProcessRunning(processId);
}

} // namespace OV::QHL2
