#pragma once

// Log lines of the pipe layer: channel "IPC", produced only when the threshold and the channel allow.

#include "OV/QHL2/HWLog.h"

namespace OV::QHL2 {

inline constexpr const char* kIPCChannel = "IPC";

template <typename... Arguments> void ipcLog(int level, const char* format, Arguments... arguments) {
    if (isLogEnabled(level, kIPCChannel)) {
        logPrint(level, format, kIPCChannel, arguments...);
    }
}

} // namespace OV::QHL2
