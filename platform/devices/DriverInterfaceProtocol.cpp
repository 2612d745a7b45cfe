#include "platform/devices/DriverInterfaceProtocol.h"

#include "platform/devices/DeviceStatus.h"
#include "platform/devices/LittleEndian.h"
#include "platform/pipes/PipeFolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OV::Platform::DriverInterface {

namespace {

std::vector<uint8_t> frameOf(FrameKind kind, size_t size) {
    std::vector<uint8_t> frame(size, 0);
    frame[0] = uint8_t(kind);
    return frame;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

constexpr size_t kGuidTextLength = 38; // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"

bool isGuidText(std::string_view text) {
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}') {
        return false;
    }
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : std::isxdigit(uint8_t(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<uint8_t> makeOpenFrame(std::string_view fileName, uint8_t pointerWidth) {
    const size_t length = std::min(fileName.size(), OpenFrame::kMaxNameLength);
    auto frame = frameOf(FrameKind::Open, OpenFrame::kNameOffset + length);
    frame[OpenFrame::kPointerWidthOffset] = pointerWidth;
    storeLE16(&frame[OpenFrame::kNameLengthOffset], uint16_t(length));
    std::copy_n(fileName.data(), length, frame.begin() + OpenFrame::kNameOffset);
    return frame;
}

std::vector<uint8_t> makeOpenAnswer(uint32_t status) {
    auto frame = frameOf(FrameKind::OpenAnswer, OpenAnswerFrame::kSize);
    storeLE32(&frame[OpenAnswerFrame::kStatusOffset], status);
    return frame;
}

std::vector<uint8_t> makeRequestFrame(uint32_t id, uint32_t code, uint32_t outputCapacity,
                                      std::span<const uint8_t> input, uint8_t descriptorCount) {
    auto frame = frameOf(FrameKind::Request, RequestFrame::kInputOffset + input.size());
    storeLE32(&frame[RequestFrame::kIdOffset], id);
    storeLE32(&frame[RequestFrame::kCodeOffset], code);
    storeLE32(&frame[RequestFrame::kOutputCapacityOffset], outputCapacity);
    frame[RequestFrame::kDescriptorCountOffset] = descriptorCount;
    std::copy(input.begin(), input.end(), frame.begin() + RequestFrame::kInputOffset);
    return frame;
}

std::vector<uint8_t> makeAnswerFrame(uint32_t id, uint32_t status, uint32_t information,
                                     std::span<const uint8_t> output) {
    auto frame = frameOf(FrameKind::Answer, AnswerFrame::kOutputOffset + output.size());
    storeLE32(&frame[AnswerFrame::kIdOffset], id);
    storeLE32(&frame[AnswerFrame::kStatusOffset], status);
    storeLE32(&frame[AnswerFrame::kInformationOffset], information);
    std::copy(output.begin(), output.end(), frame.begin() + AnswerFrame::kOutputOffset);
    return frame;
}

std::vector<uint8_t> makeCancelFrame(uint32_t id) {
    auto frame = frameOf(FrameKind::Cancel, CancelFrame::kSize);
    storeLE32(&frame[CancelFrame::kIdOffset], id);
    return frame;
}

std::optional<ParsedOpen> parseOpenFrame(std::span<const uint8_t> frame) {
    if (frame.size() < OpenFrame::kNameOffset || frame[0] != uint8_t(FrameKind::Open)) {
        return std::nullopt;
    }
    const size_t length = loadLE16(&frame[OpenFrame::kNameLengthOffset]);
    const uint8_t width = frame[OpenFrame::kPointerWidthOffset];
    if (length > OpenFrame::kMaxNameLength || frame.size() != OpenFrame::kNameOffset + length ||
        (width != 4 && width != 8)) {
        return std::nullopt;
    }
    ParsedOpen parsed;
    parsed.pointerWidth = width;
    parsed.fileName.assign(reinterpret_cast<const char*>(&frame[OpenFrame::kNameOffset]), length);
    return parsed;
}

uint32_t deviceStatusFromNtStatus(uint32_t status) {
    switch (status) {
    case 0x00000000: // STATUS_SUCCESS
    case 0x00000102: // STATUS_TIMEOUT
        return DeviceStatus::kSuccess;
    case 0x00000103: // STATUS_PENDING
        return DeviceStatus::kIoPending;
    case 0x8000001A: // STATUS_NO_MORE_ENTRIES
        return 259;  // ERROR_NO_MORE_ITEMS
    case 0x80000005: // STATUS_BUFFER_OVERFLOW
        return 234;  // ERROR_MORE_DATA
    case 0xC0000001: // STATUS_UNSUCCESSFUL
        return DeviceStatus::kGenFailure;
    case 0xC0000002: // STATUS_NOT_IMPLEMENTED
    case 0xC0000010: // STATUS_INVALID_DEVICE_REQUEST
        return DeviceStatus::kInvalidFunction;
    case 0xC0000008: // STATUS_INVALID_HANDLE
        return DeviceStatus::kInvalidHandle;
    case 0xC000000D: // STATUS_INVALID_PARAMETER
    case 0xC0000030: // STATUS_INVALID_PARAMETER_MIX
        return DeviceStatus::kInvalidParameter;
    case 0xC000000E: // STATUS_NO_SUCH_DEVICE
    case 0xC000000F: // STATUS_NO_SUCH_FILE
        return 2;    // ERROR_FILE_NOT_FOUND
    case 0xC0000017: // STATUS_NO_MEMORY
        return 8;    // ERROR_NOT_ENOUGH_MEMORY
    case 0xC0000022: // STATUS_ACCESS_DENIED
        return DeviceStatus::kAccessDenied;
    case 0xC0000023: // STATUS_BUFFER_TOO_SMALL
        return DeviceStatus::kInsufficientBuffer;
    case 0xC000003C: // STATUS_DATA_OVERRUN
    case 0xC000003D: // STATUS_DATA_LATE_ERROR
        return 1117; // ERROR_IO_DEVICE
    case 0xC000003E: // STATUS_DATA_ERROR
    case 0xC000009C: // STATUS_DEVICE_DATA_ERROR
        return 23;   // ERROR_CRC
    case 0xC000009A: // STATUS_INSUFFICIENT_RESOURCES
        return 1450; // ERROR_NO_SYSTEM_RESOURCES
    case 0xC000009D: // STATUS_DEVICE_NOT_CONNECTED
        return DeviceStatus::kDeviceNotConnected;
    case 0xC000009E: // STATUS_DEVICE_POWER_FAILURE
        return 21;   // ERROR_NOT_READY
    case 0xC00000B5: // STATUS_IO_TIMEOUT
        return DeviceStatus::kSemTimeout;
    case 0xC00000BB: // STATUS_NOT_SUPPORTED
        return DeviceStatus::kNotSupported;
    case 0xC0000184: // STATUS_INVALID_DEVICE_STATE
        return DeviceStatus::kBadCommand;
    case 0xC00000E8: // STATUS_INVALID_USER_BUFFER
    case 0xC0000206: // STATUS_INVALID_BUFFER_SIZE
        return 1784; // ERROR_INVALID_USER_BUFFER
    case 0xC0000120: // STATUS_CANCELLED
        return DeviceStatus::kOperationAborted;
    case 0xC0000189: // STATUS_TOO_LATE
        return 19;   // ERROR_WRITE_PROTECT
    case 0xC0000225: // STATUS_NOT_FOUND
        return 1168; // ERROR_NOT_FOUND
    case 0xC0000240: // STATUS_REQUEST_ABORTED
        return 1235; // ERROR_REQUEST_ABORTED
    default:
        // Other success and information codes succeed; the system answers ERROR_MR_MID_NOT_FOUND for an error it
        // has no conversion for.
        return status < 0x80000000u ? DeviceStatus::kSuccess : 317;
    }
}

std::string driverInterfaceFolder() {
    std::string base = pipeFolderOverride();
    if (base.empty()) {
        base = isDirectory(systemPipeFolder()) ? systemPipeFolder() : userPipeFolder();
    }
    if (base.empty()) {
        return {};
    }
    if (base.back() == '/') {
        base.pop_back();
    }
    return base + "/drivers";
}

GP::Status prepareDriverInterfaceFolder(const std::string& folder) {
    const auto failure = [&folder](int error) {
        return GP::unexpectedErrno(error, "preparing the driver interface folder " + folder);
    };
    if (folder.empty()) {
        return failure(ENOENT);
    }
    const std::string parent = folder.substr(0, folder.find_last_of('/'));
    const bool system = parent == systemPipeFolder();
    if (!system) {
        if (GP::Status prepared = preparePipeFolder(parent); !prepared) {
            return prepared;
        }
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return failure(errno);
        }
        if (::mkdir(folder.c_str(), system ? 0770 : 0700) != 0 && errno != EEXIST) {
            return failure(errno);
        }
        if (system) {
            // Clients of the drivers reach the sockets through the group, as they reach the services' pipes; as
            // there, no member removes or renames another's socket.
            if (const group* entry = ::getgrnam(kPipeGroupName)) {
                if (::lchown(folder.c_str(), uid_t(-1), entry->gr_gid) != 0) {
                    return failure(errno);
                }
            }
            ::chmod(folder.c_str(), kSystemPipeFolderMode);
        }
        if (::lstat(folder.c_str(), &info) != 0) {
            return failure(errno);
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        return failure(ENOTDIR);
    }
    if ((info.st_uid != ::geteuid() && info.st_uid != 0) || (info.st_mode & S_IWOTH) != 0) {
        return failure(EPERM);
    }
    return {};
}

std::string makeDriverInterfacePath(std::string_view interfaceClass, uint16_t vendorId, uint16_t productId,
                                    uint16_t revision, std::string_view serial) {
    char ids[32];
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x&rev_%04x#", vendorId, productId, revision);
    std::string path(interfaceClass);
    path += ids;
    for (const char c : serial) {
        if (std::isalnum(uint8_t(c)) != 0) {
            path += c;
        }
    }
    if (serial.empty()) {
        path += '0';
    }
    for (char& c : path) {
        c = char(std::tolower(uint8_t(c)));
    }
    return path;
}

std::optional<std::string> driverInterfaceClassOf(std::string_view path) {
    constexpr std::string_view kIds = "#vid_xxxx&pid_xxxx&rev_xxxx";
    if (path.size() < kGuidTextLength + kIds.size() || !isGuidText(path.substr(0, kGuidTextLength)) ||
        path.substr(kGuidTextLength, 5) != "#vid_") {
        return std::nullopt;
    }
    std::string interfaceClass(path.substr(0, kGuidTextLength));
    for (char& c : interfaceClass) {
        c = char(std::toupper(uint8_t(c)));
    }
    return interfaceClass;
}

} // namespace OV::Platform::DriverInterface
