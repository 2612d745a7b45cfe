#include "platform/midi/MidiAlsa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace OV::Platform;

namespace {

// aseqdump (alsa-utils) subscribed to the port prints what the port sends.
TEST(AlsaSequencerTest, AseqdumpSeesTheNotesAPortSends) {
    if (!isAlsaSequencerUsable()) {
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing or libasound.so.2 does not load)";
    }
    if (std::system("command -v aseqdump >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "aseqdump is not installed (Debian package alsa-utils)";
    }
    AlsaSequencerBus bus;
    ASSERT_TRUE(bus.isBusInstalled("Devicehost"));
    int index = -1;
    ASSERT_EQ(bus.addPort("Devicehost", "Test Port", "Test Port", index), 0);
    MidiBus::Handle handle = 0;
    ASSERT_EQ(bus.connect("Devicehost", index, 3, nullptr, handle), 0);
    const std::string command =
        "timeout 3 aseqdump -p " + std::to_string(bus.clientId()) + ":" + std::to_string(index) + " 2>&1";
    std::string output;
    std::thread dump([&] {
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[256];
        while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
            output += buffer;
        }
        if (pipe != nullptr) {
            ::pclose(pipe);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // aseqdump subscribes
    const uint8_t note[3] = {0x90, 0x3C, 0x64};
    EXPECT_EQ(bus.send(handle, note, 3), 0);
    dump.join();
    EXPECT_NE(output.find("Note on"), std::string::npos) << output;
    EXPECT_EQ(bus.removePort("Devicehost", index), 0);
}

} // namespace
