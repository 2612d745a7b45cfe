// Mackie Control on the V-OZ2's DAW port: the buttons and the wheel as the notes and the jog control change, the
// host's notes as LEDs, and the one client the server keeps over device starts.

#include "DawLinkFixtures.h"

#include "OV/dawcontrol/mcu/MackieControl.h"

#include <gtest/gtest.h>

namespace OV::dawcontrol::mcu {
namespace {

using testing::Bytes;
using testing::FakeKeyboard;

struct MackieLink {
    FakeKeyboard keyboard;
    DirixS_MK2_MCU_Server server{keyboard};

    MackieLink() { server.connect(); }
    Bytes sent() { return keyboard.port.take(); }
};

TEST(McuProtocolTest, MessagesAsUmpWords) {
    std::vector<uint32_t> words;
    McuProtocol mcu([&words](uint32_t word) { words.push_back(word); });
    mcu.sendPlay(false);
    mcu.sendCursor(McuProtocol::kDown, true);
    mcu.sendCursor(7, false);
    mcu.sendJog(-3);
    mcu.sendJog(2);
    mcu.sendJog(64 + 5); // only the low six bits of the magnitude
    mcu.sendJog(INT32_MIN);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x20905E7F, 0x20906100, 0x2090637F, 0x20B03C43, 0x20B03C02, 0x20B03C05,
                                            0x20B03C40}));
}

TEST(MackieControlVOZ2, ButtonsPressedAndReleased) {
    MackieLink link;
    link.keyboard.press(12, true);
    link.keyboard.press(12, false);
    EXPECT_EQ(link.sent(), (Bytes{0x90, 0x5E, 0x7F, 0x90, 0x5E, 0x00}));
    for (const auto& [button, note] : std::vector<std::pair<uint32_t, uint8_t>>{
             {13, 86}, {16, 93}, {17, 95}, {44, 98}, {45, 96}, {46, 97}, {47, 99}}) {
        link.keyboard.press(button, true);
        link.keyboard.press(button, false);
        EXPECT_EQ(link.sent(), (Bytes{0x90, note, 0x7F, 0x90, note, 0x00})) << button;
    }
    link.keyboard.press(8, true); // no Mackie Control function
    EXPECT_EQ(link.sent(), Bytes{});
}

TEST(MackieControlVOZ2, WheelAsJog) {
    MackieLink link;
    link.keyboard.turnWheel(0, -3);
    link.keyboard.turnWheel(0, 2);
    link.keyboard.turnWheel(1, 2);
    link.keyboard.turnWheel(0, 0);
    EXPECT_EQ(link.sent(), (Bytes{0xB0, 0x3C, 0x43, 0xB0, 0x3C, 0x02}));
}

TEST(MackieControlVOZ2, HostNotesLightTheTransportLeds) {
    MackieLink link;
    EXPECT_FALSE(link.server.onMidiFromDaw(Bytes{0x90, 0x5D, 0x7F}));
    link.server.tick();
    EXPECT_EQ(link.keyboard.led(31), ledByte(2, 31));
    EXPECT_EQ(link.keyboard.led(29), ledByte(0, 31));
    link.server.onMidiFromDaw(Bytes{0x80, 0x5D, 0x7F}); // a note-off changes nothing
    link.server.onMidiFromDaw(Bytes{0x91, 0x5D, 0x00}); // nor channel 2
    link.server.onMidiFromDaw(Bytes{0xF0, 0x00, 0x4F, 0x56, 0x01, 0xF7});
    link.server.tick();
    EXPECT_EQ(link.keyboard.led(31), ledByte(2, 31));
    link.server.onMidiFromDaw(Bytes{0x90, 0x5D, 0x00});
    link.server.tick();
    EXPECT_EQ(link.keyboard.led(31), ledByte(0, 31));

    link.keyboard.held.set(46);
    link.server.tick();
    EXPECT_EQ(link.keyboard.led(12), ledByte(2, 11));
}

TEST(MackieControlVOZ2, ShiftSendsNothingAndDarkensTheTransport) {
    MackieLink link;
    link.server.onMidiFromDaw(Bytes{0x90, 0x5E, 0x7F});
    link.keyboard.shift = true;
    link.keyboard.press(12, true);
    link.keyboard.press(12, false);
    link.keyboard.turnWheel(0, 4);
    EXPECT_EQ(link.sent(), Bytes{});
    link.server.tick();
    for (uint32_t led : {29u, 31u, 30u, 24u, 10u, 11u, 12u, 13u})
        EXPECT_FALSE(link.keyboard.led(led).has_value()) << led;
}

TEST(MackieControlVOZ2, OneClientOverReplugs) {
    MackieLink link;
    const uint64_t first = link.server.clientId();
    for (int replug = 0; replug < 3; ++replug) {
        link.server.clearClient(); // the keyboard's input state reset at the stop
        link.server.connect();     // the next device start
    }
    EXPECT_EQ(link.keyboard.clientCount(&isMackieControlClient), 1u);
    EXPECT_EQ(link.server.clientId(), first);
    link.server.onMidiFromDaw(Bytes{0x90, 0x5E, 0x7F});
    link.server.tick();
    EXPECT_EQ(link.keyboard.led(29), ledByte(2, 31));

    // The keyboard drops the client: the handlers reach nothing, and disconnect finds none.
    link.keyboard.removeClient(first);
    link.server.onMidiFromDaw(Bytes{0x90, 0x5D, 0x7F});
    link.server.tick();
    link.server.disconnect();
    link.server.connect();
    EXPECT_EQ(link.keyboard.clientCount(&isMackieControlClient), 1u);
}

TEST(MackieControlVOZ2, DisconnectTurnsTheLedsOff) {
    MackieLink link;
    link.server.tick();
    ASSERT_TRUE(link.keyboard.led(29).has_value());
    link.server.disconnect();
    EXPECT_EQ(link.server.clientId(), 0u);
    EXPECT_FALSE(link.keyboard.led(29).has_value());
    link.server.tick(); // no handler any more
}

} // namespace
} // namespace OV::dawcontrol::mcu
