/*
 * Turns the command line into options, brings up a DriverHost for the given build and keeps it
 * alive until SIGINT or SIGTERM. The interfaces are published before the first keyboard is
 * plugged; keyboards are either one simulated device or the real ones that a watcher finds on the
 * USB bus. The main thread then only waits for a signal, with a time limit that paces the rescans.
 * Both signals must be blocked before the host exists, since that wait collects them and no
 * handler does.
 */
#include "OV/Drivers/DriverProgram.h"

#include "OV/DeviceIds.h"
#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/DriverHost.h"
#include "OV/Drivers/SimulatedKeyboard.h"
#include "OV/GP/CommandLine.h"
#include "platform/devices/DriverInterfaceProtocol.h"
#include "platform/midi/MidiBus.h"
#include "platform/process/FreeMemory.h"
#include "platform/service/EventLog.h"
#include "platform/usb/LibusbTarget.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <time.h>
#include <vector>

namespace OV::Drivers {

namespace {

// One warning line in the system log, formatted as printf formats it.
[[gnu::format(printf, 1, 2)]] void warn(const char* format, ...) {
    // Longer text is cut to 511 characters plus the terminator, because vsnprintf writes no more
    // than the size it is given.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Platform::reportWarningLine(text);
}

constexpr int kRescanIntervalMs = 2000; // new and departed keyboards are noticed within this time
// In a USB endpoint address bit 7 gives the direction: 0x01 is endpoint 1 towards the device, 0x81
// is endpoint 1 towards the host.
constexpr uint8_t kSimulatedMidiOut = 0x01;
constexpr uint8_t kSimulatedMidiIn = 0x81;

struct Options {
    bool simulate = false;
    int debugLevel = 0;
    bool breakOnFailure = false;
    std::string folder;
};

// The exit status when the program ends after its command line: the usage asked for or a refused argument.
std::optional<int> parse(const DriverBuild& build, int argc, char** argv, Options& options) {
    const std::string text =
        "usage: " + std::string(build.name) + " [--simulate] [--debug-level N] [--break-on-failure] [--folder PATH]\n";
    const GP::ProgramUsage usage(build.name, text);
    if (GP::asksForHelp(argc, argv)) {
        return usage.help();
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--simulate") {
            options.simulate = true;
        } else if (argument == "--break-on-failure") {
            options.breakOnFailure = true;
        } else if (argument == "--debug-level" || argument == "--folder") {
            const char* value = GP::optionValue(argc, argv, i);
            if (value == nullptr) {
                return usage.refuseMissingValue(argument);
            }
            if (argument == "--folder") {
                options.folder = value;
                continue;
            }
            char* end = nullptr;
            options.debugLevel = int(std::strtol(value, &end, 10));
            // strtol leaves end at the start when it finds no number, and at the first character
            // it could not use otherwise. So "3" passes, "x" fails the first test and "3x" fails
            // the second.
            if (end == value || *end != '\0') {
                return usage.refuse("--debug-level takes a number");
            }
        } else {
            return usage.refuseArgument(argument);
        }
    }
    return std::nullopt;
}

// Keeps the real keyboards plugged: adds the new ones, removes the ones that left.
class UsbWatcher {
public:
    // Both arguments are kept by reference and must outlive the watcher.
    UsbWatcher(DriverHost& host, const DriverBuild& build) : m_host(host), m_build(build) {}

    void scan() {
        const std::vector<uint16_t> products(m_build.products.begin(), m_build.products.end());
        const auto present = Platform::LibusbTarget::list(DeviceIds::kVendorId, products);
        // Departures go first. A keyboard whose target lost its connection while its address is
        // still listed is dropped here, and the second loop opens it again in the same scan.
        for (auto it = m_plugged.begin(); it != m_plugged.end();) {
            const bool there = std::any_of(present.begin(), present.end(),
                                           [&](const auto& address) { return key(address) == it->first; });
            if (!there || !it->second->target()->isConnected()) {
                m_host.unplug(it->second);
                it = m_plugged.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& address : present) {
            if (m_plugged.count(key(address)) != 0) {
                continue;
            }
            std::string error;
            std::shared_ptr<Platform::UsbTarget> target = Platform::LibusbTarget::open(address, &error);
            if (!target) {
                // insert reports true only for a key not yet in the set, so a keyboard that stays
                // impossible to open is logged once and not at each rescan. Opening it is still
                // tried every time.
                if (m_refused.insert(key(address)).second) {
                    warn("%.*s: cannot open the keyboard at bus %u address %u: %s", int(m_build.name.size()),
                         m_build.name.data(), address.bus, address.address, error.c_str());
                }
                continue;
            }
            NTSTATUS status = NtStatus::kSuccess;
            if (auto device = m_host.plug(target, &status)) {
                // Only a device that started is recorded. One that failed has no entry, so the
                // next scan opens it and tries again.
                m_plugged[key(address)] = device;
            } else {
                warn("%.*s: the keyboard at bus %u address %u did not start: %X (%s)", int(m_build.name.size()),
                     m_build.name.data(), address.bus, address.address, status, statusName(status));
            }
        }
    }

private:
    // Packs bus and address into one number: bus 1, address 5 gives 0x0105. USB addresses end at
    // 127, so they fit in the low eight bits and two devices cannot share a key.
    static uint32_t key(const Platform::UsbDeviceAddress& address) { return (address.bus << 8) | address.address; }

    DriverHost& m_host;
    const DriverBuild& m_build;
    std::map<uint32_t, std::shared_ptr<HostDevice>> m_plugged;
    std::set<uint32_t> m_refused;
};

} // namespace

int runDriverProgram(const DriverBuild& build, int argc, char** argv) {
    Options options;
    // A value means the program ends here with that status, before any process-wide setting is
    // touched.
    if (const std::optional<int> ended = parse(build, argc, argv, options)) {
        return *ended;
    }
    // The driver's threads mostly wait (one per interface connection): one allocator pool keeps the memory of the
    // connections that ended in one place, where it can be handed back.
    Platform::useOneAllocatorPool();
    setDebugLevel(options.debugLevel);
    setBreakOnFailure(options.breakOnFailure);
    Platform::openEventLog(std::string(build.name));

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before any thread starts: every thread inherits the mask

    DriverHost host(build);
    if (!ntSuccess(host.entryStatus())) {
        std::fprintf(stderr, "driver entry failed: %X (%s)\n", host.entryStatus(), statusName(host.entryStatus()));
        return 1;
    }
    const std::string folder =
        options.folder.empty() ? Platform::DriverInterface::driverInterfaceFolder() : options.folder;
    if (const GP::Status published = host.publishInterfaces(folder); !published) {
        std::fprintf(stderr, "cannot serve from %s: %s\n", folder.c_str(),
                     std::strerror(published.error().errorNumber()));
        return 1;
    }
    host.bindMidiChildren(&Platform::processMidiBus());
    // Declared after the host, so it is destroyed first and its reference to the host stays valid.
    UsbWatcher watcher(host, build);
    if (options.simulate) {
        NTSTATUS status = NtStatus::kSuccess;
        // The simulated keyboard plays back what it is sent: MIDI into its port comes back out of it.
        auto keyboard = makeSimulatedKeyboard(build);
        // The keyboard stores this observer itself. A strong pointer in the capture would make it
        // own itself, and it would never be freed.
        std::weak_ptr<Platform::SimulatedUsbDevice> weak = keyboard;
        keyboard->setBulkWriteObserver([weak](uint8_t endpoint, std::span<const uint8_t> data) {
            if (auto self = weak.lock(); self && endpoint == kSimulatedMidiOut) {
                self->pushInput(kSimulatedMidiIn, data);
            }
        });
        auto device = host.plug(keyboard, &status);
        if (!device) {
            std::fprintf(stderr, "the simulated keyboard did not start: %X (%s)\n", status, statusName(status));
            return 1;
        }
        std::printf("%s/%s\n", folder.c_str(), device->path().c_str());
    } else {
        watcher.scan();
    }
    // stdout is buffered in full when it is not a terminal. Without the flush, a parent process
    // reading the path through a pipe would see nothing while the loop below waits.
    std::fflush(stdout);
    for (;;) {
        // The division keeps whole seconds: 2000 ms gives 2 s, and an interval under 1000 would
        // give a wait of zero and a loop that never rests.
        timespec wait{kRescanIntervalMs / 1000, 0};
        // With a simulated keyboard there is nothing to rescan, so the null timeout lets Linux
        // wait until a signal comes. Otherwise the call returns -1 when the time is up, which
        // matches neither signal and leads to the next scan.
        const int signal = sigtimedwait(&signals, nullptr, options.simulate ? nullptr : &wait);
        if (signal == SIGINT || signal == SIGTERM) {
            break;
        }
        if (!options.simulate) {
            watcher.scan();
        }
    }
    return 0;
}

} // namespace OV::Drivers
