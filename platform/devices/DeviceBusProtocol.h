#pragma once

// Frames of the simulated device bus socket, between a host (the simulated bus backend) and a device creator
// (ovsim). Every frame starts with its type (u32) and the creator's device number (u32); all fields are
// little-endian. Each layout names its offsets once; readers check the frame's size before reading a field.
//
//   creator -> host: Plug (description), Unplug, InputReport (report bytes), Answer (request id, status, output)
//   host -> creator: Plugged (status), Request (request id, operation, code, output capacity, input), Cancel
//
// A device leaves when its creator unplugs it or its creator's connection ends.

#include "platform/devices/SimulatedDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace OV::Platform::DeviceBus {

enum FrameType : uint32_t {
    kPlug = 1,
    kUnplug = 2,
    kInputReport = 3,
    kAnswer = 4,
    kPlugged = 5,
    kRequest = 6,
    kCancel = 7,
};

// Room for a bulk display write of a whole colour screen (480 x 272 pixels of two bytes, with its headers) in one
// request frame; a longer frame is dropped by its reader.
inline constexpr size_t kMaxFrameSize = 1024 * 1024;
inline constexpr size_t kMaxTextLength = 512;
inline constexpr size_t kMaxReportSize = 4097;

// A reader's room for the longest frame, left unwritten: only the pages the frames it reads reach become resident.
// Filled with zeros, the whole megabyte stayed resident in every reader, most of them only ever reading reports and
// answers of a few bytes.
inline std::unique_ptr<uint8_t[]> frameReadBuffer() {
    return std::make_unique_for_overwrite<uint8_t[]>(kMaxFrameSize);
}

struct FrameHeader {
    static constexpr size_t kTypeOffset = 0;
    static constexpr size_t kDeviceOffset = 4;
    static constexpr size_t kSize = 8;
};

// Plug: vendor id, product id, revision (u16 each), HID flag (u8), one reserved byte, then length-prefixed
// (u16) texts: path, interface class, manufacturer, product, serial number; then the report descriptor
// (u16 length and bytes).
struct PlugFrame {
    static constexpr size_t kVendorOffset = 8;
    static constexpr size_t kProductOffset = 10;
    static constexpr size_t kRevisionOffset = 12;
    static constexpr size_t kHidOffset = 14;
    static constexpr size_t kTextsOffset = 16;
};

struct PluggedFrame {
    static constexpr size_t kStatusOffset = 8;
    static constexpr size_t kSize = 12;
};

struct AnswerFrame {
    static constexpr size_t kRequestOffset = 8;
    static constexpr size_t kStatusOffset = 12;
    static constexpr size_t kOutputOffset = 16;
};

struct RequestFrame {
    static constexpr size_t kRequestOffset = 8;
    static constexpr size_t kOperationOffset = 12;
    static constexpr size_t kCodeOffset = 16;
    static constexpr size_t kCapacityOffset = 20;
    static constexpr size_t kInputOffset = 24;
};

struct CancelFrame {
    static constexpr size_t kRequestOffset = 8;
    static constexpr size_t kSize = 12;
};

struct InputReportFrame {
    static constexpr size_t kReportOffset = 8;
};

uint32_t frameType(std::span<const uint8_t> frame);
uint32_t frameDevice(std::span<const uint8_t> frame);

std::vector<uint8_t> encodePlug(uint32_t device, const SimulatedDeviceDescription& description);
// Nothing when the frame is cut short, a text is too long, or bytes are left over.
std::optional<SimulatedDeviceDescription> decodePlug(std::span<const uint8_t> frame);

std::vector<uint8_t> encodeHeaderOnly(uint32_t type, uint32_t device);
std::vector<uint8_t> encodePlugged(uint32_t device, uint32_t status);
std::vector<uint8_t> encodeInputReport(uint32_t device, std::span<const uint8_t> report);
std::vector<uint8_t> encodeAnswer(uint32_t device, uint32_t request, uint32_t status, std::span<const uint8_t> output);
std::vector<uint8_t> encodeRequest(uint32_t device, const SimulatedRequest& request);
std::vector<uint8_t> encodeCancel(uint32_t device, uint32_t request);

// Nothing when the frame is too short or its operation unknown.
std::optional<SimulatedRequest> decodeRequest(std::span<const uint8_t> frame);

} // namespace OV::Platform::DeviceBus
