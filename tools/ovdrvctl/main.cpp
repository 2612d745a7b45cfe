// ovdrvctl: prints what a user-space driver's interface answers.
//
//   ovdrvctl list [CLASS]        the driver interfaces present (both keyboard builds' classes by default)
//   ovdrvctl info PATH           driver information, device mode, device descriptor, firmware-update information
//   ovdrvctl events PATH [N]     sets the event limit and prints the next N events (default 1)
//   ovdrvctl latency PATH [S]    runs the latency check for S seconds (default 5) and prints its record: the worst
//                                lateness overall and of each completed one-second window, in microseconds
//   ovdrvctl stream PATH         stream settings: sample rate, buffer size, latency, channels, preset, status

#include "OV/DeviceIds.h"
#include "OV/GP/CommandLine.h"
#include "platform/devices/DeviceBackend.h"
#include "platform/devices/DeviceStatus.h"
#include "platform/devices/LittleEndian.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace OV::Platform;

// These codes go to ioControl unchanged. The size of the answer is not part of the constant here,
// so each call states how many bytes it makes room for.
constexpr uint32_t kGetDescriptor = 0x80892004;
constexpr uint32_t kSetEventFifoLimit = 0x80892008;
constexpr uint32_t kReadNextEvent = 0x80892048;
constexpr uint32_t kDriverInformation = 0x80892804;
constexpr uint32_t kGetDeviceMode = 0x80892884;
constexpr uint32_t kFirmwareUpdateInformation = 0x80862400;
constexpr uint32_t kLatencyStart = 0x80892844;
constexpr uint32_t kLatencyStop = 0x80892848;
constexpr uint32_t kLatencyQuery = 0x8089284C;
constexpr uint32_t kStreamFormat = 0x80872408;
constexpr uint32_t kStreamChannels = 0x8087240C;
constexpr uint32_t kBufferSettings = 0x80872444;
constexpr uint32_t kStreamStatus = 0x80872454;
constexpr int kRequestTimeoutMs = 5000;
// An event may be a while in coming, so its read is given 30 seconds where other requests get 5.
constexpr int kEventTimeoutMs = 30000;

void printBytes(const char* label, const std::vector<uint8_t>& bytes, uint32_t count) {
    std::printf("%s:", label);
    // Stops at the smaller of the reported count and the bytes actually held: a count of 20 with
    // an 18-byte buffer prints 18.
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

// Goes through the classes in the order given. A class with no interface present prints nothing,
// and the status is 0 even if the whole list is empty.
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
    // query stands to the left of && so that it runs even after an earlier failure. Written the
    // other way round, the first error would suppress the remaining answers. The status is 0 only
    // if all four succeed.
    ok = query(*handle, "device mode", kGetDeviceMode, {}, 4) && ok;
    ok = query(*handle, "device descriptor", kGetDescriptor, {0, 0, 0, 0, 1, 0, 0, 0}, 18) && ok;
    ok = query(*handle, "firmware update", kFirmwareUpdateInformation, {}, 7) && ok;
    return ok ? 0 : 1;
}

// Sets the event limit first, then reads one event per round. The first read that fails ends the
// command with status 1, even if events were printed before it.
int events(const std::string& path, int count) {
    auto handle = deviceBackend()->open(path);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> limit(4);
    // The driver gets the limit as four little-endian bytes, so 100 goes out as 64 00 00 00.
    storeLE32(limit.data(), 100);
    uint32_t returned = 0;
    if (const uint32_t status = handle->ioControl(kSetEventFifoLimit, limit, {}, returned, kRequestTimeoutMs, nullptr);
        status != DeviceStatus::kSuccess) {
        std::fprintf(stderr, "setting the event limit failed: error %u\n", status);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        // Room for 12 leading bytes and up to 65535 of data. A new zeroed buffer each round means
        // that nothing from the previous event can show up in the next.
        std::vector<uint8_t> event(12 + 65535);
        const uint32_t status = handle->ioControl(kReadNextEvent, {}, event, returned, kEventTimeoutMs, nullptr);
        if (status != DeviceStatus::kSuccess) {
            std::printf("event read: error %u\n", status);
            return 1;
        }
        // With fewer than 12 bytes the fields read below would not all be filled, so only the
        // length is printed. Such an event still counts as one of those asked for.
        if (returned < 12) {
            std::printf("event: %u bytes\n", returned);
            continue;
        }
        // The value is the little-endian number in bytes 0 to 7 and the kind is byte 8; the data
        // starts at byte 12. An event of 14 bytes therefore prints two data bytes.
        std::printf("event kind %u value %llu:", event[8], static_cast<unsigned long long>(loadLE64(event.data())));
        for (uint32_t at = 12; at < returned; ++at) {
            std::printf(" %02x", event[at]);
        }
        std::printf("\n");
    }
    return 0;
}

// Sends the code and answers its output, or prints the error and answers nothing.
bool ask(DeviceHandle& handle, const char* label, uint32_t code, size_t outputSize, std::vector<uint8_t>& output) {
    output.assign(outputSize, 0);
    uint32_t returned = 0;
    const uint32_t status = handle.ioControl(code, {}, output, returned, kRequestTimeoutMs, nullptr);
    if (status != DeviceStatus::kSuccess) {
        std::printf("%s: error %u\n", label, status);
        return false;
    }
    output.resize(returned);
    return true;
}

// Starts the measurement, waits, fetches the record and stops again. If the start fails, there is
// nothing to stop and it returns at once.
int latency(const std::string& path, int seconds) {
    auto handle = deviceBackend()->open(path);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> record;
    if (!ask(*handle, "latency start", kLatencyStart, 0, record)) {
        return 1;
    }
    for (int second = 1; second <= seconds; ++second) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Progress goes to standard error, rewriting one line by means of \r, so that standard
        // output carries only the results.
        std::fprintf(stderr, "\rmeasuring: %d of %d s", second, seconds);
    }
    std::fprintf(stderr, "\n");
    // Room for a 32-byte head and 20 windows of 8 bytes, 192 in all. The record is fetched before
    // the stop, and the result is only remembered here, so that the stop below is sent even when
    // the query failed.
    const bool ok = ask(*handle, "latency query", kLatencyQuery, 32 + 8 * 20, record);
    std::vector<uint8_t> stopped;
    // A failed stop prints its error but does not affect the status, since the record has already
    // been fetched.
    ask(*handle, "latency stop", kLatencyStop, 0, stopped);
    // A record shorter than its head would make the reads at fixed offsets below run past the end.
    if (!ok || record.size() < 32) {
        return 1;
    }
    const uint32_t count = loadLE32(&record[28]);
    std::printf("record version %u, running %u\n", loadLE16(&record[0]), record[2]);
    // The times are signed 64-bit values; without the cast a negative one would print as a huge
    // number.
    std::printf("overall maximum: %lld us\n", static_cast<long long>(int64_t(loadLE64(&record[4]))));
    std::printf("last %u windows (oldest first), us:", count);
    // Both the count in the record and the bytes received limit the loop. With a count of 20 but
    // only 72 bytes, 32 + 8 * (i + 1) stays within 72 up to i = 4, so five windows are printed.
    for (uint32_t i = 0; i < count && 32 + 8 * (i + 1) <= record.size(); ++i) {
        std::printf(" %lld", static_cast<long long>(int64_t(loadLE64(&record[32 + 8 * i]))));
    }
    std::printf("\n");
    return 0;
}

// Makes four independent requests and carries on after a failure, so one unsupported answer does
// not hide the others. The status is 0 only if all four arrive with enough bytes.
int stream(const std::string& path) {
    auto handle = deviceBackend()->open(path);
    if (!handle) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> out;
    bool ok = true;
    // ask has to come first, because it fills out and sets the size tested next to it. An answer
    // that succeeds but is too short prints no line and still counts as a failure.
    if (ask(*handle, "stream format", kStreamFormat, 16, out) && out.size() >= 16) {
        std::printf("sample rate %u Hz, buffer size %u frames, latency %u frames\n", loadLE32(&out[0]),
                    loadLE32(&out[4]), loadLE32(&out[12]));
    } else {
        ok = false;
    }
    // Asks for up to 32 bytes but needs only the first 8, which hold the two counts.
    if (ask(*handle, "channels", kStreamChannels, 32, out) && out.size() >= 8) {
        std::printf("channels: %u in, %u out\n", loadLE32(&out[0]), loadLE32(&out[4]));
    } else {
        ok = false;
    }
    if (ask(*handle, "buffer settings", kBufferSettings, 12, out) && out.size() >= 12) {
        // The preset is read as signed, so a stored 0xFFFFFFFF shows as -1.
        std::printf("buffer preset %d, %u frames, USB buffer %u ms\n", int32_t(loadLE32(&out[0])), loadLE32(&out[4]),
                    loadLE32(&out[8]));
    } else {
        ok = false;
    }
    // The answer is seven 32-bit words. The first is not printed; the other six appear in the
    // order in which they are stored.
    if (ask(*handle, "status", kStreamStatus, 28, out) && out.size() >= 28) {
        std::printf("stream status %u, %u clients, errors: %u input, %u output, %u stream, %u overruns\n",
                    loadLE32(&out[4]), loadLE32(&out[8]), loadLE32(&out[12]), loadLE32(&out[16]), loadLE32(&out[20]),
                    loadLE32(&out[24]));
    } else {
        ok = false;
    }
    return ok ? 0 : 1;
}

} // namespace

constexpr OV::GP::ProgramUsage kUsage{"ovdrvctl", "usage: ovdrvctl list [CLASS] | info PATH | events PATH [COUNT] | "
                                                  "latency PATH [SECONDS] | stream PATH\n"};

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv)) {
        return kUsage.help();
    }
    if (argc < 2) {
        return kUsage.refuse("no command");
    }
    // No command takes an option, so any that is present is refused here, before the arguments are
    // counted.
    if (const char* option = OV::GP::firstOption(argc, argv)) {
        return kUsage.refuseArgument(option);
    }
    const std::string command = argv[1];
    if (command == "list") {
        if (argc > 2) {
            return list({argv[2]});
        }
        // Without a class both are searched, and the interfaces of kG9 are printed first.
        return list({std::string(OV::DeviceIds::DriverGuid::kG9), std::string(OV::DeviceIds::DriverGuid::kG8)});
    }
    if (command == "info" && argc == 3) {
        return info(argv[2]);
    }
    if (command == "events" && (argc == 3 || argc == 4)) {
        // atoi gives 0 for text that is not a number, and max raises that to 1, so both "abc" and
        // "0" read a single event.
        return events(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
    }
    if (command == "latency" && (argc == 3 || argc == 4)) {
        return latency(argv[2], argc == 4 ? std::max(1, std::atoi(argv[3])) : 5);
    }
    if (command == "stream" && argc == 3) {
        return stream(argv[2]);
    }
    // A known command also gets this far when its number of arguments did not fit, so the name is
    // tested again to tell an unknown command from a wrongly used one.
    if (command != "list" && command != "info" && command != "events" && command != "latency" && command != "stream") {
        return kUsage.refuseCommand(command);
    }
    // With the command alone, the path is what is missing. Otherwise there are too many arguments
    // and the last is named: "info P X" complains about X.
    return kUsage.refuse(argc == 2 ? command + " needs a PATH" : "unexpected argument \"" + std::string(argv[argc - 1]) + "\"");
}
