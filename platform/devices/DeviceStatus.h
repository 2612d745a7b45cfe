#pragma once

// Results of device requests. The device layer above keeps the numbers its callers and the drivers' peers have
// always used (the Windows error codes), so each has a name here; errno values of the Linux calls map onto them.

#include <cstdint>
#include <system_error>

namespace OV::Platform::DeviceStatus {

inline constexpr uint32_t kSuccess = 0;
inline constexpr uint32_t kInvalidFunction = 1;
inline constexpr uint32_t kAccessDenied = 5;
inline constexpr uint32_t kInvalidHandle = 6;
inline constexpr uint32_t kOutOfMemory = 14;
inline constexpr uint32_t kBadCommand = 22;
inline constexpr uint32_t kGenFailure = 31;
inline constexpr uint32_t kNotSupported = 50;
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kSemTimeout = 121;
inline constexpr uint32_t kInsufficientBuffer = 122;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kOperationAborted = 995;
inline constexpr uint32_t kIoPending = 997;
inline constexpr uint32_t kDeviceNotConnected = 1167;
inline constexpr uint32_t kCancelled = 1223;

// Statuses the maker's drivers answer with.
inline constexpr uint32_t kDriverUnknownRequest = 0xE0000035; // the driver does not know the request code
inline constexpr uint32_t kDriverQueueNotReady = 0xE0000050;  // the event queue cannot be read yet

// The status of a failed Linux call's errno.
uint32_t fromErrno(int error);

// The statuses as error codes of their own category, for the Error of an Expected.
const std::error_category& category();
inline std::error_code errorCode(uint32_t status) {
    return {int(status), category()};
}

} // namespace OV::Platform::DeviceStatus
