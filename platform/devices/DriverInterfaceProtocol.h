#pragma once

// The frames of a driver interface socket, shared by the user-space drivers (which serve them) and the device layer
// (which sends them). Each is one pipe frame: a kind byte, then little-endian fields at the offsets named here.
//
// One connection is one open handle (file object): the client's first frame is Open, answered by OpenAnswer; after
// a successful open the client sends Request and Cancel frames in any order and the driver answers each request
// once, with its NTSTATUS, its information count and the output bytes. Anything else ends the connection.

#include "OV/GP/Expected.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Platform::DriverInterface {

enum class FrameKind : uint8_t {
    Open = 1,
    OpenAnswer = 2,
    Request = 3,
    Answer = 4,
    Cancel = 5,
};

// Open: pointer width of the caller (4 or 8), u16 name length, the name after the interface path (UTF-8).
struct OpenFrame {
    static constexpr size_t kPointerWidthOffset = 1;
    static constexpr size_t kNameLengthOffset = 2;
    static constexpr size_t kNameOffset = 4;
    static constexpr size_t kMaxNameLength = 1024;
};

// OpenAnswer: the create's NTSTATUS.
struct OpenAnswerFrame {
    static constexpr size_t kStatusOffset = 1;
    static constexpr size_t kSize = 5;
};

// Request: id, I/O-control code, output capacity, the count of descriptors passed with the frame (u8, at most
// kMaxPassedDescriptors; the input names them by index), then the input bytes.
struct RequestFrame {
    static constexpr size_t kIdOffset = 1;
    static constexpr size_t kCodeOffset = 5;
    static constexpr size_t kOutputCapacityOffset = 9;
    static constexpr size_t kDescriptorCountOffset = 13;
    static constexpr size_t kInputOffset = 14;
};

// Answer: id, NTSTATUS, information, then the output bytes (as many as the driver wrote, never above the capacity).
struct AnswerFrame {
    static constexpr size_t kIdOffset = 1;
    static constexpr size_t kStatusOffset = 5;
    static constexpr size_t kInformationOffset = 9;
    static constexpr size_t kOutputOffset = 13;
};

// Cancel: the id of a request the caller no longer waits for.
struct CancelFrame {
    static constexpr size_t kIdOffset = 1;
    static constexpr size_t kSize = 5;
};

// The largest request frame a driver reads (display pictures are the largest inputs); a longer one ends the
// connection.
inline constexpr size_t kMaxRequestFrame = 8u * 1024 * 1024;

std::vector<uint8_t> makeOpenFrame(std::string_view fileName, uint8_t pointerWidth);
std::vector<uint8_t> makeOpenAnswer(uint32_t status);
std::vector<uint8_t> makeRequestFrame(uint32_t id, uint32_t code, uint32_t outputCapacity,
                                      std::span<const uint8_t> input, uint8_t descriptorCount = 0);
std::vector<uint8_t> makeAnswerFrame(uint32_t id, uint32_t status, uint32_t information,
                                     std::span<const uint8_t> output);
std::vector<uint8_t> makeCancelFrame(uint32_t id);

struct ParsedOpen {
    uint8_t pointerWidth = 8;
    std::string fileName;
};
// Null when the frame is not a well-formed Open frame.
std::optional<ParsedOpen> parseOpenFrame(std::span<const uint8_t> frame);

// The Windows error code a caller of the device layer sees for a driver's NTSTATUS (as the system converts it):
// success and STATUS_TIMEOUT are 0.
uint32_t deviceStatusFromNtStatus(uint32_t status);

// Where the drivers publish their interfaces: the folder "drivers" of the pipe folder ($OV_PIPE_DIR, else the
// system pipe folder when it exists, else the user's).
std::string driverInterfaceFolder();

// Makes the folder ready for a driver to serve from: created when missing (0770 with the group "orvanta" below the
// system pipe folder, 0700 elsewhere), a real folder owned by this user or the super-user (EPERM otherwise, also for
// a folder everybody may write to; ENOTDIR for anything but a folder).
GP::Status prepareDriverInterfaceFolder(const std::string& folder);

// The device path of a driver interface, which is also the name of its socket:
// "{interface class}#vid_xxxx&pid_xxxx&rev_xxxx#<serial>", lower-cased; the serial keeps only letters and digits.
std::string makeDriverInterfacePath(std::string_view interfaceClass, uint16_t vendorId, uint16_t productId,
                                    uint16_t revision, std::string_view serial);

// The interface class of a driver interface path or socket name, upper-cased and braced; null when the text is no
// driver interface path (a name the pipe layer shortened keeps its class and ids and still reads as one).
std::optional<std::string> driverInterfaceClassOf(std::string_view path);

} // namespace OV::Platform::DriverInterface
