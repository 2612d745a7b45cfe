/*
 * Checks how MIDI goes into packets: a message's length from its status byte, and the packets a
 * MidiPacketWriter hands to its callback. packetsOf lets a fill function append to a writer and
 * collects what comes out, each packet being a flag byte, a count and up to 61 MIDI bytes. What
 * does not fill a packet goes out when the writer is destroyed, so packets are compared after
 * that.
 */
#include "controllers/MidiPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

namespace {

struct LengthCase {
    uint8_t status;
    uint32_t length;
};

TEST(MidiPacketsTest, MessageLengthsByStatus) {
    // Channel messages go by the upper four bits, so 0x9F counts as a note on; from 0xF0 up the
    // whole byte decides. Data bytes such as 0x7F, and 0xF4, count as one.
    const LengthCase cases[] = {{0x80, 3}, {0x9F, 3}, {0xA3, 3}, {0xB0, 3}, {0xE7, 3}, {0xF2, 3},
                                {0xC0, 2}, {0xDF, 2}, {0xF1, 2}, {0xF3, 2}, {0xF0, 1}, {0xF6, 1},
                                {0xF8, 1}, {0xFF, 1}, {0x00, 1}, {0x7F, 1}, {0xF4, 1}};
    for (const LengthCase& c : cases) {
        EXPECT_EQ(midiMessageLength(c.status), c.length) << std::hex << int(c.status);
    }
}

std::vector<std::vector<uint8_t>> packetsOf(uint8_t flag, const std::function<void(MidiPacketWriter&)>& fill) {
    std::vector<std::vector<uint8_t>> packets;
    {
        // The block ends the writer's life before the return: its destructor sends the last
        // partial packet, which a look at the list inside the block would miss.
        MidiPacketWriter writer(
            flag, [&](std::span<const uint8_t> packet) { packets.emplace_back(packet.begin(), packet.end()); });
        fill(writer);
    }
    return packets;
}

TEST(MidiPacketsTest, WholeMessagesFillSixtyOneBytePackets) {
    // 30 three-byte notes: 61 bytes go out at once (the 21st note split over two packets), 29 at the end.
    const auto packets = packetsOf(0x42, [](MidiPacketWriter& w) {
        for (uint32_t n = 0; n < 30; ++n) {
            // The status is in the lowest byte and the data above it; 0xEE is a marker that must
            // not turn up in a packet.
            w.appendWord(0x90 | (n << 8) | (100u << 16) | (0xEEu << 24));
        }
    });
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].size(), 63u);
    EXPECT_EQ(packets[0][0], 0x42);
    EXPECT_EQ(packets[0][1], 61);
    EXPECT_EQ(packets[1][1], 29);
    EXPECT_EQ(packets[1].size(), 31u);
    EXPECT_EQ(packets[1].back(), 100) << "the unused fourth byte of each word is not sent";
}

TEST(MidiPacketsTest, ShortMessagesSendOnlyTheirBytesAndNothingWhenEmpty) {
    const auto packets = packetsOf(0, [](MidiPacketWriter& w) { w.appendWord(0x000005C1); });
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], (std::vector<uint8_t>{0, 2, 0xC1, 0x05}));
    EXPECT_TRUE(packetsOf(0, [](MidiPacketWriter&) {}).empty());
}

TEST(MidiPacketsTest, SysExGoesOutWithItsIdAndClosingByte) {
    SysExRecord sysex;
    // A one-byte id sits in the top byte and goes out as 0x41 alone; 0x002109 below has a zero
    // there and takes three bytes.
    sysex.manufacturerId = 0x41 << 16;
    sysex.data = {1, 2, 3};
    const auto packets = packetsOf(0, [&](MidiPacketWriter& w) { EXPECT_TRUE(w.appendSysEx(sysex)); });
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], (std::vector<uint8_t>{0, 6, 0xF0, 0x41, 1, 2, 3, 0xF7}));

    SysExRecord long3;
    long3.manufacturerId = 0x002109;
    long3.data.assign(100, 0x11);
    long3.data.push_back(0xF7);
    const auto split = packetsOf(0, [&](MidiPacketWriter& w) { w.appendSysEx(long3); });
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0][1], 61);
    // 0xF0 and three id bytes make 4, the data with its own 0xF7 makes 101: 105 in all, 44 after
    // the first packet.
    EXPECT_EQ(split[1][1], 4 + 101 - 61) << "one closing byte, not two";

    SysExRecord invalid;
    EXPECT_TRUE(packetsOf(0, [&](MidiPacketWriter& w) { EXPECT_FALSE(w.appendSysEx(invalid)); }).empty());
}

} // namespace
