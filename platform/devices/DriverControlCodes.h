#pragma once

// The I/O control codes of the maker's drivers, as the service sends them and the drivers (the user-space driver
// framework, the simulated devices) serve them.

#include <cstdint>

namespace OV::Platform::DriverCode {

inline constexpr uint32_t kGetDescriptor = 0x80892004;
inline constexpr uint32_t kSetEventQueueLimit = 0x80892008;
inline constexpr uint32_t kReadEventOlder = 0x8089200c;
inline constexpr uint32_t kAbortEventReads = 0x80892010;
inline constexpr uint32_t kControlTransfer = 0x80892014;
inline constexpr uint32_t kVendorCommand = 0x80892018;
inline constexpr uint32_t kMidiOutSecond = 0x80892024;
inline constexpr uint32_t kMidiOut = 0x80892040;
inline constexpr uint32_t kReadEvents = 0x80892044;
inline constexpr uint32_t kReadClassEvents = 0x80892048;
inline constexpr uint32_t kDriverInfo = 0x80892804;
inline constexpr uint32_t kBulkDisplayData = 0x80892880;
inline constexpr uint32_t kDeviceMode = 0x80892884;
inline constexpr uint32_t kFirmwareUpdateStatus = 0x80862400;

// Vendor commands (first input byte of kVendorCommand).
inline constexpr uint8_t kVendorInformation = 1;
inline constexpr uint8_t kVendorWriteBlock = 19;
inline constexpr uint8_t kVendorReadBlock = 20;

// Descriptor request (input of kGetDescriptor): type at 4, index at 5, language at 6.
struct DescriptorRequest {
    static constexpr size_t kSize = 8;
    static constexpr size_t kTypeOffset = 4;
    static constexpr size_t kIndexOffset = 5;
    static constexpr size_t kLanguageOffset = 6;
    static constexpr uint8_t kDeviceType = 1;
    static constexpr uint8_t kStringType = 3;
    static constexpr uint16_t kEnglishLanguage = 0x0409;
};

// Driver information record (output of kDriverInfo): major at 2, minor at 3, patch (u32) at 4.
struct DriverInfoRecord {
    static constexpr size_t kSize = 12;
    static constexpr size_t kMajorOffset = 2;
    static constexpr size_t kMinorOffset = 3;
    static constexpr size_t kPatchOffset = 4;
};

// FX2 event record of kReadEvents: u32 payload length, u64 time stamp, payload; after a leading u32 count.
struct FX2EventRecord {
    static constexpr size_t kCountSize = 4;
    static constexpr size_t kLengthOffset = 0;
    static constexpr size_t kTimestampOffset = 4;
    static constexpr size_t kHeaderSize = 12;
};

// Class-driver event record of kReadClassEvents: u64 time stamp, type at 8, u16 payload length at 10, payload.
struct ClassEventRecord {
    static constexpr size_t kTimestampOffset = 0;
    static constexpr size_t kTypeOffset = 8;
    static constexpr size_t kLengthOffset = 10;
    static constexpr size_t kHeaderSize = 12;
};

// The longest reply of an event read.
inline constexpr uint32_t kEventReplySize = 1024;

} // namespace OV::Platform::DriverCode
