/*
 * Runs AlsaSequencerBus against the real sequencer, with the alsa-utils programs as outside peers,
 * and skips where either is missing. One test checks that a sent note reaches another program; the
 * other looks for a deadlock between an input callback that sends and a thread that changes the
 * ports.
 */
#include "platform/midi/MidiAlsa.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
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
    const auto added = bus.addPort("Devicehost", "Test Port", "Test Port");
    ASSERT_TRUE(added);
    const int index = *added;
    const auto connected = bus.connect("Devicehost", index, 3, nullptr);
    ASSERT_TRUE(connected);
    const MidiBus::Handle handle = *connected;
    // The time limit ends aseqdump, which would otherwise go on listening; its end closes the
    // pipe, so the reading loop and the join below finish. Its error output is captured too and
    // shows up in the failure message.
    const std::string command =
        "timeout 3 aseqdump -p " + std::to_string(bus.clientId()) + ":" + std::to_string(index) + " 2>&1";
    // Written by the dump thread alone and read only after the join, so it needs no lock.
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
    // The sequencer hands an event only to those subscribed when it is sent, so the note must
    // follow the subscription, yet come well within aseqdump's 3 seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // aseqdump subscribes
    const uint8_t note[3] = {0x90, 0x3C, 0x64};
    EXPECT_TRUE(bus.send(handle, note, 3));
    dump.join();
    EXPECT_NE(output.find("Note on"), std::string::npos) << output;
    EXPECT_TRUE(bus.removePort("Devicehost", index));
}

// A port's input callback sends on the same bus while another thread adds, connects and removes ports: the
// callback runs with no lock of the bus held, so neither side waits for the other for ever.
TEST(AlsaSequencerTest, AnInputCallbackSendsWhilePortsComeAndGo) {
    if (!isAlsaSequencerUsable()) {
        GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing or libasound.so.2 does not load)";
    }
    if (std::system("command -v aconnect >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "aconnect is not installed (Debian package alsa-utils)";
    }
    AlsaSequencerBus bus;
    const auto addedInput = bus.addPort("Devicehost", "Echo", "Echo");
    ASSERT_TRUE(addedInput);
    const int input = *addedInput;
    // The callback needs the handle that connect returns only after taking the callback. It is
    // stored before aconnect makes the route, so the routed notes find it set.
    std::atomic<MidiBus::Handle> echo{0};
    std::atomic<int> echoed{0};
    const auto connectedEcho = bus.connect("Devicehost", input, 3, [&](const uint8_t* bytes, size_t length) {
        static_cast<void>(bus.send(echo.load(), bytes, length));
        ++echoed;
    });
    ASSERT_TRUE(connectedEcho);
    echo = *connectedEcho;
    // A second bus plays the other program, so that its notes reach the callback through the
    // sequencer.
    AlsaSequencerBus source;
    const auto addedOutput = source.addPort("Source", "Notes", "Notes");
    ASSERT_TRUE(addedOutput);
    const int output = *addedOutput;
    const auto connectedNotes = source.connect("Source", output, 3, nullptr);
    ASSERT_TRUE(connectedNotes);
    const MidiBus::Handle notes = *connectedNotes;
    const std::string route = "aconnect " + std::to_string(source.clientId()) + ":" + std::to_string(output) + " " +
                              std::to_string(bus.clientId()) + ":" + std::to_string(input);
    ASSERT_EQ(std::system(route.c_str()), 0) << route;

    std::atomic<bool> stop{false};
    std::thread sender([&] {
        const uint8_t note[3] = {0x90, 0x3C, 0x64};
        while (!stop.load()) {
            static_cast<void>(source.send(notes, note, 3));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    auto churn = std::async(std::launch::async, [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Runs at least 300 rounds and goes on until 20 notes were echoed, so that both activities
        // really overlap: 300 rounds with 12 echoes continue. The deadline ends it when no echoes
        // come.
        for (int i = 0; (i < 300 || echoed.load() < 20) && std::chrono::steady_clock::now() < deadline; ++i) {
            const auto index = bus.addPort("Devicehost", "Passing", "Passing");
            if (index && bus.connect("Devicehost", *index, 3, nullptr)) {
                static_cast<void>(bus.removePort("Devicehost", *index));
            }
        }
    });
    // Twice the loop's own 30 seconds, so running out means a call that hangs, not a slow loop.
    const bool ended = churn.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // The sender is joined before the assertion, because a failed one returns at once and
    // destroying a joinable thread ends the process.
    stop = true;
    sender.join();
    ASSERT_TRUE(ended) << "adding and removing ports waited for ever beside the input callback";
    EXPECT_GE(echoed.load(), 20);
    EXPECT_TRUE(bus.disconnect(echo, 3));
}

} // namespace
