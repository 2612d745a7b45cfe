/*
 * Checks byte for byte how the two message types, DawSysexMessage and AMSysexMessage, turn into
 * system-exclusive frames. Each table row pairs a message with its hand-written variable bytes;
 * the test puts the fixed head, marker and closing F7 around them and compares the result with
 * toBytes(). The last test pins the start sequence and LED controller numbers.
 */
#include "dawremote/AMSysexMessage.h"
#include "dawremote/DawSysexMessage.h"

#include <gtest/gtest.h>

namespace OV::DawRemote {
namespace {

using Bytes = std::vector<uint8_t>;

// F0, the maker's manufacturer bytes.
const Bytes kHead = {0xF0, 0x00, 0x4F, 0x56};

// Joins the parts in the order given; an empty part adds nothing.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct SCase {
    const char* what;
    DawSysexMessage message;
    Bytes fields; // from the id on, up to the text
};

TEST(DawSysexMessageTest, FramesAreTheHeadCubaTheIdTheValueLowByteFirstTheTextAndF7) {
    const std::string highBytes("\x80\xC3\xA9\xFF", 4);
    // The id takes two bytes and the value four, low byte first: 10000 is 0x2710 and becomes 10 27
    // 00 00, and -2 becomes FE FF FF FF. The 247 row shows that a value byte equal to the end
    // marker is written unescaped, so the first F7 need not end the frame.
    const SCase cases[] = {
        {"mute layer", {14, 1, {}}, {0x0E, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"meter of 10000", {80, 10000, {}}, {0x50, 0x00, 0x10, 0x27, 0x00, 0x00}},
        {"meter of 200", {80, 200, {}}, {0x50, 0x00, 0xC8, 0x00, 0x00, 0x00}},
        {"meter of 247: an F7 byte inside", {81, 247, {}}, {0x51, 0x00, 0xF7, 0x00, 0x00, 0x00}},
        {"negative value", {56, -2, {}}, {0x38, 0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"id above a byte", {0x1234, 0, {}}, {0x34, 0x12, 0x00, 0x00, 0x00, 0x00}},
        {"track name", {48, 0, "Bass"}, {0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 'B', 'a', 's', 's'}},
        {"text bytes of 0x80 and above copied", {2, 0, highBytes}, {0x02, 0x00, 0, 0, 0, 0, 0x80, 0xC3, 0xA9, 0xFF}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.message.toBytes();
        EXPECT_EQ(bytes, concat({kHead, {'c', 'u', 'b', 'a'}, c.fields, {0xF7}}));
        // 15 is 4 head bytes, 4 for "cuba", 2 for the id, 4 for the value and the final F7.
        EXPECT_EQ(bytes.size(), 15 + c.message.text.size());
    }
}

TEST(DawSysexMessageTest, AnEmptyTextAddsNoBytes) {
    EXPECT_EQ((DawSysexMessage{0, 0, {}}.toBytes().size()), 15u);
    // 14 is 4 head bytes, 6 up to the version, 3 for the command and its parameters, and the final
    // F7.
    EXPECT_EQ((AMSysexMessage{1, 0, 0x41, 0, 0, {}}.toBytes().size()), 14u);
}

struct AMCase {
    const char* what;
    AMSysexMessage message;
    Bytes fields; // command, p1, p2, text
};

TEST(AMSysexMessageTest, EveryCommandRowFramesAsHeadZeroZeroDCVersionCommandParametersTextF7) {
    // Each message starts with 1, 0, which the frame carries as 0x01, 0x00 right after 'D', 'C'.
    // The track name row holds bytes above 0x7F, and they must come out unchanged.
    const AMCase cases[] = {
        {"0x40 select text", {1, 0, AMCommand::kSelectText, 1, 3, {}}, {0x40, 0x01, 0x03}},
        {"0x41 focus text", {1, 0, AMCommand::kFocusText, 0, 0, "Piano"}, {0x41, 0, 0, 'P', 'i', 'a', 'n', 'o'}},
        {"0x42 select", {1, 0, AMCommand::kSelect, 1, 7, {}}, {0x42, 0x01, 0x07}},
        {"0x43 mute", {1, 0, AMCommand::kMute, 1, 0, {}}, {0x43, 0x01, 0x00}},
        {"0x44 solo", {1, 0, AMCommand::kSolo, 0, 5, {}}, {0x44, 0x00, 0x05}},
        {"0x46 volume text", {1, 0, AMCommand::kVolumeText, 0, 2, "-6 dB"}, {0x46, 0, 2, '-', '6', ' ', 'd', 'B'}},
        {"0x47 pan text", {1, 0, AMCommand::kPanText, 0, 1, "L20"}, {0x47, 0, 1, 'L', '2', '0'}},
        {"0x48 track name", {1, 0, AMCommand::kTrackName, 0, 6, "\xE9t\xE9"}, {0x48, 0, 6, 0xE9, 't', 0xE9}},
    };
    for (const AMCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes bytes = c.message.toBytes();
        EXPECT_EQ(bytes, concat({kHead, {0x00, 0x00, 'D', 'C', 0x01, 0x00}, c.fields, {0xF7}}));
        EXPECT_EQ(bytes.size(), 14 + c.message.text.size());
    }
}

TEST(AMSysexMessageTest, TheStartSequenceAndTheLedControllersAreTheProtocols) {
    // Pairs are compared position by position, so reordering the sequence fails just as a changed
    // number does.
    const uint8_t start[6][2] = {{1, 3}, {32, 1}, {33, 1}, {34, 1}, {49, 0}, {24, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(AMControl::kStartSequence[i][0], start[i][0]);
        EXPECT_EQ(AMControl::kStartSequence[i][1], start[i][1]);
    }
    const uint8_t leds[] = {AMControl::kPlayLed, AMControl::kRecordLed,    AMControl::kStopLed,
                            AMControl::kLoopLed, AMControl::kMetronomeLed, AMControl::kCountInLed,
                            AMControl::kAutoLed, AMControl::kMuteLed,      AMControl::kSoloLed};
    // One comparison covers the whole list, so the numbers must stay in the order of leds above:
    // the count-in LED's 19 follows the metronome's 23.
    EXPECT_EQ(Bytes(std::begin(leds), std::end(leds)), (Bytes{16, 18, 20, 22, 23, 19, 35, 102, 103}));
}

} // namespace
} // namespace OV::DawRemote
