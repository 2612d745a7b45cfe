#pragma once

// NTSTATUS results of the driver framework and the names printed beside them in debug messages.

#include <cstdint>

namespace OV::Drivers {

using NTSTATUS = uint32_t;

namespace NtStatus {
inline constexpr NTSTATUS kSuccess = 0x00000000;
inline constexpr NTSTATUS kTimeout = 0x00000102;
inline constexpr NTSTATUS kPending = 0x00000103;
inline constexpr NTSTATUS kNoMoreEntries = 0x8000001A;
inline constexpr NTSTATUS kUnsuccessful = 0xC0000001;
inline constexpr NTSTATUS kNotImplemented = 0xC0000002;
inline constexpr NTSTATUS kInvalidHandle = 0xC0000008;
inline constexpr NTSTATUS kInvalidParameter = 0xC000000D;
inline constexpr NTSTATUS kNoSuchDevice = 0xC000000E;
inline constexpr NTSTATUS kNoSuchFile = 0xC000000F;
inline constexpr NTSTATUS kInvalidDeviceRequest = 0xC0000010;
inline constexpr NTSTATUS kNoMemory = 0xC0000017;
inline constexpr NTSTATUS kAccessDenied = 0xC0000022;
inline constexpr NTSTATUS kBufferTooSmall = 0xC0000023;
inline constexpr NTSTATUS kInvalidParameterMix = 0xC0000030;
inline constexpr NTSTATUS kDataOverrun = 0xC000003C;
inline constexpr NTSTATUS kDataLateError = 0xC000003D;
inline constexpr NTSTATUS kDataError = 0xC000003E;
inline constexpr NTSTATUS kInsufficientResources = 0xC000009A;
inline constexpr NTSTATUS kDeviceDataError = 0xC000009C;
inline constexpr NTSTATUS kDeviceNotConnected = 0xC000009D;
inline constexpr NTSTATUS kDevicePowerFailure = 0xC000009E;
inline constexpr NTSTATUS kIoTimeout = 0xC00000B5;
inline constexpr NTSTATUS kNotSupported = 0xC00000BB;
inline constexpr NTSTATUS kInvalidUserBuffer = 0xC00000E8;
inline constexpr NTSTATUS kCancelled = 0xC0000120;
inline constexpr NTSTATUS kInvalidDeviceState = 0xC0000184;
inline constexpr NTSTATUS kTooLate = 0xC0000189;
inline constexpr NTSTATUS kInvalidBufferSize = 0xC0000206;
inline constexpr NTSTATUS kNotFound = 0xC0000225;
inline constexpr NTSTATUS kRequestAborted = 0xC0000240;
} // namespace NtStatus

inline bool ntSuccess(NTSTATUS status) {
    return status < 0x80000000u;
}

// The short name of a status ("?" for one without a name).
const char* statusName(NTSTATUS status);

} // namespace OV::Drivers
