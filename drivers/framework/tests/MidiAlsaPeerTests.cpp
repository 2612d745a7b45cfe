// The MIDI child's port on the ALSA sequencer, heard by aseqdump (alsa-utils) where a sequencer exists.

#include "OV/Drivers/MidiChildFunction.h"
#include "OV/TestSupport/DriverTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"
#include "platform/midi/MidiAlsa.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace OV::Drivers::Testing {
namespace {

using namespace std::chrono_literals;

TEST(MidiChildOnAlsa, AseqdumpHearsTheKeyboard) {
    if (!Platform::isAlsaSequencerUsable()) {
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing or libasound.so.2 does not load)";
    }
    if (std::system("command -v aseqdump >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "aseqdump is not installed (Debian package alsa-utils)";
    }
    Platform::AlsaSequencerBus bus;
    DriverHost host(ovpdsm2usbBuild());
    // Comes before the plug, so that the MIDI child made while the keyboard starts gets its port
    // on this bus.
    host.bindMidiChildren(&bus);
    auto usb = makeSimulatedKeyboard(ovpdsm2usbBuild());
    auto device = host.plug(usb);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->midiFunctions().size(), 1u);
    const int port = bus.portIndexByName("ovpdsm2usb", "Plenara Dirix MK2 MIDI");
    ASSERT_GE(port, 0);

    std::mutex mutex;
    std::string output;
    // aseqdump does not end by itself. The timeout closes the pipe after ten seconds, which ends
    // the read loop and lets the join return. Its error output is merged in, so a failure shows
    // it.
    const std::string command =
        "timeout 10 aseqdump -p " + std::to_string(bus.clientId()) + ":" + std::to_string(port) + " 2>&1";
    std::thread dump([&] {
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[256];
        while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
            std::lock_guard lock(mutex);
            output += line;
        }
        if (pipe != nullptr) {
            ::pclose(pipe);
        }
    });
    const auto heard = [&] {
        std::lock_guard lock(mutex);
        return output.find("Note on") != std::string::npos;
    };
    // Until aseqdump has subscribed, the notes go nowhere: the keyboard plays until it is heard.
    bool found = false;
    // At most 50 rounds of 200 ms, about the ten seconds that aseqdump is given.
    for (int i = 0; i < 50 && !found; ++i) {
        usb->pushInput(0x81, std::vector<uint8_t>{0x09, 0x90, 0x3C, 0x40});
        found = TestSupport::waitUntil(heard, 200ms);
    }
    // Waits for the timeout even if the note was heard early. After it no other thread writes the
    // output, so the next line reads it without the lock.
    dump.join();
    EXPECT_TRUE(found) << output;
    host.unplug(device);
}

} // namespace
} // namespace OV::Drivers::Testing
