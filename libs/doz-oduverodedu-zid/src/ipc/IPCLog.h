#pragma once

// Log lines of the pipe layer: channel "IPC", produced only when the threshold and the channel allow.

#include "OV/QHL2/HWLog.h"

namespace OV::QHL2 {

inline constexpr const char* kIPCChannel = "IPC";

} // namespace OV::QHL2

// One log line of the pipe layer; the format begins with "%s: " for the channel. A macro, so that the compiler
// checks the format against the channel and the arguments as they are written.
#define ipcLog(level, format, ...)                                                                                     \
    do {                                                                                                               \
        if (::OV::QHL2::isLogEnabled((level), ::OV::QHL2::kIPCChannel)) {                                              \
            ::OV::QHL2::logPrint((level), format, ::OV::QHL2::kIPCChannel __VA_OPT__(, ) __VA_ARGS__);                 \
        }                                                                                                              \
    } while (false)
