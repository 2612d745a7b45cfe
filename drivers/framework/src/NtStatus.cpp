/*
 * Turns an NTSTATUS value into a short name for debug messages, with the STATUS_ prefix left off.
 */
#include "OV/Drivers/NtStatus.h"

namespace OV::Drivers {

// The result is a string literal and never null, so callers pass it straight to a %s in
// driverPrint and must not free it.
const char* statusName(NTSTATUS status) {
    // Labels from 0x8000001A up do not fit a signed 32-bit integer, so NTSTATUS has to be a type
    // that holds them without narrowing. Two labels with the same value would not compile.
    switch (status) {
    case 0x00000102:
        return "TIMEOUT";
    case 0x8000001A:
        return "NO_MORE_ENTRIES";
    case 0xC0000001:
        return "UNSUCCESSFUL";
    case 0xC0000002:
        return "NOT_IMPLEMENTED";
    case 0xC0000008:
        return "INVALID_HANDLE";
    case 0xC000000D:
        return "INVALID_PARAMETER";
    case 0xC000000E:
        return "NO_SUCH_DEVICE";
    case 0xC000000F:
        return "NO_SUCH_FILE";
    case 0xC0000010:
        return "INVALID_DEVICE_REQUEST";
    case 0xC0000017:
        return "NO_MEMORY";
    case 0xC0000022:
        return "ACCESS_DENIED";
    case 0xC0000023:
        return "BUFFER_TOO_SMALL";
    case 0xC0000030:
        return "INVALID_PARAMETER_MIX";
    case 0xC000003C:
        return "DATA_OVERRUN";
    case 0xC000003D:
        return "DATA_LATE_ERROR";
    case 0xC000003E:
        return "DATA_ERROR";
    case 0xC0000076:
        return "INVALID_SUB_AUTHORITY";
    case 0xC0000077:
        return "INVALID_ACL";
    case 0xC0000078:
        return "INVALID_SID";
    case 0xC0000079:
        return "INVALID_SECURITY_DESCR";
    case 0xC000009A:
        return "INSUFFICIENT_RESOURCES";
    case 0xC000009C:
        return "DEVICE_DATA_ERROR";
    case 0xC000009D:
        return "DEVICE_NOT_CONNECTED";
    case 0xC000009E:
        return "DEVICE_POWER_FAILURE";
    case 0xC00000B5:
        return "IO_TIMEOUT";
    case 0xC00000BB:
        return "NOT_SUPPORTED";
    case 0xC00000E8:
        return "INVALID_USER_BUFFER";
    case 0xC0000120:
        return "CANCELLED";
    case 0xC0000189:
        return "TOO_LATE";
    case 0xC0000225:
        return "NOT_FOUND";
    case 0xC0000240:
        return "REQUEST_ABORTED";
    // A value without a label ends here, success (0x00000000) included, so messages print the
    // number beside the name.
    default:
        return "?";
    }
}

} // namespace OV::Drivers
