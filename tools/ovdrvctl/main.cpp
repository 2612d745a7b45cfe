// ovdrvctl: prints what a user-space driver's interface answers.
//
//   ovdrvctl list [CLASS]        the driver interfaces present (both keyboard builds' classes by default)
//   ovdrvctl info PATH           driver information, device mode, device descriptor, firmware-update information
//   ovdrvctl events PATH [N]     sets the event limit and prints the next N events (default 1)

#include "OV/DeviceIds.h"
#include "platform/devices/DeviceBackend.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace OV::Platform;

constexpr uint32_t kGetDescriptor = 0x80892004;
constexpr uint32_t kSetEventFifoLimit = 0x80892008;
constexpr uint32_t kReadNextEvent = 0x80892048;
constexpr uint32_t kDriverInformation = 0x80892804;
constexpr uint32_t kGetDeviceMode = 0x80892884;
constexpr uint32_t kFirmwareUpdateInformation = 0x80862400;
constexpr int kRequestTimeoutMs = 5000;
constexpr int kEventTimeoutMs = 30000;

void printBytes(const char* label, const std::vector<uint8_t>& bytes, uint32_t count) {
    std::printf("%s:", label);
    for (uint32_t i = 0; i < count && i < bytes.size(); ++i) {
        std::printf(" %02x", bytes[i]);
    }
    std::printf("\n");
}

// Sends the code and prints the answer, or the error code.
bool query(DeviceHandle& handle, const char* label, uint32_t code, std::vector<uint8_t> input, size_t outputSize) {
    std::vector<uint8_t> output(outputSize);
    uint32_t returned = 0;
    const uint32_t status = handle.ioControl(code, input, output, returned, kRequestTimeoutMs, nullptr);
    if (status != DeviceStatus::kSuccess) {
        std::printf("%s: error %u\n", label, status);
        return false;
    }
    printBytes(label, output, returned);
    return true;
}

int list(const std::vector<std::string>& classes) {
    for (const std::string& interfaceClass : classes) {
        for (const std::string& path : deviceBackend()->listInterfaces(interfaceClass)) {
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}

int info(const std::string& path) {
    auto handle = deviceBackend()->open(path);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    bool ok = query(*handle, "driver information", kDriverInformation, {}, 12);
    ok = query(*handle, "device mode", kGetDeviceMode, {}, 4) && ok;
    ok = query(*handle, "device descriptor", kGetDescriptor, {0, 0, 0, 0, 1, 0, 0, 0}, 18) && ok;
    ok = query(*handle, "firmware update", kFirmwareUpdateInformation, {}, 7) && ok;
    return ok ? 0 : 1;
}

int events(const std::string& path, int count) {
    auto handle = deviceBackend()->open(path);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> limit(4);
    storeLE32(limit.data(), 100);
    uint32_t returned = 0;
    if (const uint32_t status = handle->ioControl(kSetEventFifoLimit, limit, {}, returned, kRequestTimeoutMs, nullptr);
        status != DeviceStatus::kSuccess) {
        std::fprintf(stderr, "setting the event limit failed: error %u\n", status);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> event(12 + 65535);
        const uint32_t status = handle->ioControl(kReadNextEvent, {}, event, returned, kEventTimeoutMs, nullptr);
        if (status != DeviceStatus::kSuccess) {
            std::printf("event read: error %u\n", status);
            return 1;
        }
        if (returned < 12) {
            std::printf("event: %u bytes\n", returned);
            continue;
        }
        std::printf("event kind %u value %llu:", event[8], static_cast<unsigned long long>(loadLE64(event.data())));
        for (uint32_t at = 12; at < returned; ++at) {
            std::printf(" %02x", event[at]);
        }
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list") {
        if (argc > 2) {
            return list({argv[2]});
        }
        return list({std::string(OV::DeviceIds::DriverGuid::kG9), std::string(OV::DeviceIds::DriverGuid::kG8)});
    }
    if (command == "info" && argc == 3) {
        return info(argv[2]);
    }
    if (command == "events" && (argc == 3 || argc == 4)) {
        return events(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
    }
    std::fprintf(stderr, "usage: ovdrvctl list [CLASS] | info PATH | events PATH [COUNT]\n");
    return 2;
}
