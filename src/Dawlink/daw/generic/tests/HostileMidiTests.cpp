// What a hostile or broken DAW can send on the DAW port, and the threads that meet in a generic DAW client: floods,
// out-of-range indexes, oversized system-exclusive messages, and MIDI, ticks and button deliveries at once. Run
// under AddressSanitizer and ThreadSanitizer by the sanitizer binaries.

#include "DawLinkFixtures.h"

#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/generic_daw/PDS2GenericDAWCallback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace OV::dawcontrol::generic_daw {
namespace {

using testing::Bytes;
using testing::dawControlChange;
using testing::dcFrame;
using testing::FakeKeyboard;
using testing::indexAndText;

TEST(HostileDawMidi, FloodsAndBrokenFramesAreDropped) {
    FakeKeyboard keyboard;
    GenericDAWServer server(keyboard);
    ASSERT_TRUE(server.onMidiFromDaw(dawControlChange(1, 2)));
    std::mt19937 random(7);
    Bytes flood;
    for (int i = 0; i < 20000; ++i) {
        const auto number = uint8_t(random() % 128);
        if (number == 1 || number == 2)
            continue; // greetings and farewells are taken, and would rebuild the client
        flood.insert(flood.end(), {uint8_t(0xB0 | (random() % 16)), number, uint8_t(random() % 128)});
    }
    server.onMidiFromDaw(flood);
    // Index 255 for every state, and frames cut short.
    for (uint8_t command = 64; command <= 74; ++command)
        server.onMidiFromDaw(dcFrame(command, 2, indexAndText(255, "x")));
    server.onMidiFromDaw(Bytes{0xF0, 0x00, 0x4F, 0x56, 0x12, 0xF7});
    // A SysEx of 64 KiB and more is dropped whole; the parser carries on.
    Bytes huge{0xF0, 0x00, 0x4F, 0x56, 0x12, 0x34, 0x44, 0x43, 0x01, 0x00, 73, 2, 0};
    huge.resize(70 * 1024, 0x7F);
    huge.push_back(0xF7);
    server.onMidiFromDaw(huge);
    EXPECT_TRUE(server.onMidiFromDaw(dcFrame(72, 0, indexAndText(1, "Still here"))));
    auto* client = keyboard.clientOf<GenericDAWClient>(&isGenericDawClient);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->converter().tracks().at(1).name, "Still here");
    EXPECT_EQ(client->converter().tracks().size(), 8u);
    EXPECT_EQ(client->converter().tracks().at(0).meterLeft, 0.0f);
}

TEST(GenericDawThreads, MidiTicksAndDeliveriesAtOnce) {
    FakeKeyboard keyboard;
    GenericDAWServer server(keyboard);
    ASSERT_TRUE(server.onMidiFromDaw(dawControlChange(1, 2)));
    keyboard.press(32, true); // the mixer page: its update runs on the tick, its buttons on the delivery
    keyboard.press(32, false);
    keyboard.held.set(24);
    std::atomic<bool> done{false};
    std::thread midi([&] {
        for (int round = 0; round < 300; ++round) {
            const auto index = uint8_t(round % 8);
            server.onMidiFromDaw(dcFrame(72, 0, indexAndText(index, "Track " + std::to_string(round))));
            server.onMidiFromDaw(dcFrame(73, 2, Bytes(17, uint8_t(round % 128))));
            server.onMidiFromDaw(dcFrame(66, 1, {index}));
            server.onMidiFromDaw(dawControlChange(16, uint8_t(round % 2)));
            server.onMidiFromDaw(dawControlChange(48, uint8_t(round % 4)));
            server.onMidiFromDaw(dcFrame(65, 0, indexAndText(0, round % 2 ? "OVPB01 A" : "")));
        }
        done.store(true);
    });
    std::thread tick([&] {
        while (!done.load()) {
            keyboard.tick();
            keyboard.pages.updateCurrentPage();
        }
    });
    while (!done.load()) {
        const Message press = FakeKeyboard::buttonEvent(4, true);
        Message copy = press;
        keyboard.sendToClients(copy, 0, 0);
        keyboard.turnKnob(2, 0.05f);
        auto* client = keyboard.clientOf<GenericDAWClient>(&isGenericDawClient);
        ASSERT_NE(client, nullptr);
        static_cast<void>(client->converter().selectedTrackName());
    }
    midi.join();
    tick.join();
    EXPECT_FALSE(keyboard.port.take().empty());
}

} // namespace
} // namespace OV::dawcontrol::generic_daw
