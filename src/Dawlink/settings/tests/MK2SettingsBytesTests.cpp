// The V-OZ2 records' defaults, key-zone words and byte layout: what the keyboard's configuration reports and the
// clients' live-edit messages carry.

#include "MK2SettingsSamples.h"
#include "OV/Dawlink/Settings/MK2SettingsBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

// Inside the records' namespace: the test binary is built as one unit, and the A/M tests' names stay out of sight.
namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm {
namespace {

// Gives two capital hex digits per byte with one blank between them, so {0x7F, 0x00} becomes "7F
// 00" and a failed comparison shows the bytes at a glance. The buffer of 4 has room for the two
// digits and their terminator.
template <std::size_t N> std::string hex(const std::array<uint8_t, N>& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

// The caller names N and the record type is deduced. N has to be the length that the record's
// encode overload takes, since the span has a fixed extent. A byte that encode skipped would show
// up as EE in the text from hex.
template <std::size_t N, class Record> std::array<uint8_t, N> bytesOf(const Record& record) {
    std::array<uint8_t, N> bytes;
    bytes.fill(0xEE); // every byte is written, the unused ones zero
    encode(record, std::span<uint8_t, N>(bytes));
    return bytes;
}

TEST(MK2SettingsBytes, DefaultAssignmentsInTheKeyboardsLayout) {
    // An assignment is four single bytes followed by four 16-bit words with the low byte first:
    // here minimum 0, maximum 127 (7F 00), current value 0 and a last word of 1.
    EXPECT_EQ(hex(bytesOf<12>(defaultKnob())), "03 0E 00 00 00 00 7F 00 00 00 01 00");
    EXPECT_EQ(hex(bytesOf<12>(defaultButton())), "03 70 00 3C 00 00 7F 00 00 00 01 00");
    EXPECT_EQ(hex(bytesOf<12>(defaultFootSwitchTip())), "03 40 00 3E 00 00 7F 00 00 00 01 00");
    EXPECT_EQ(hex(bytesOf<12>(defaultFootSwitchRing())), "03 41 00 3E 00 00 7F 00 00 00 01 00");
    EXPECT_EQ(hex(bytesOf<12>(defaultPedal())), "03 0B 00 00 00 00 7F 00 00 00 00 00");
    EXPECT_EQ(hex(bytesOf<12>(defaultModulationAssignment())), "03 01 00 00 00 00 7F 00 00 00 00 00");
    // Pitch bend uses the 14-bit range: FF 3F is 16383 and 00 20 is 8192, the centre at which the
    // current value starts.
    EXPECT_EQ(hex(bytesOf<12>(defaultPitchBendAssignment())), "06 00 00 00 00 00 FF 3F 00 20 00 00");
    EXPECT_EQ(hex(bytesOf<20>(defaultTouchStrip())), "03 0B 00 00 00 00 7F 00 00 00 00 00 04 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(defaultDeviceKeyZone()), "7F 00 00 33 2C 2E 00 00");
    // The device word is derived from the settings' default zone and the default velocity curve 3,
    // so the two defaults have to change together.
    EXPECT_EQ(toDeviceKeyZone(defaultKeyZone(), 3), defaultDeviceKeyZone());
}

TEST(MK2SettingsBytes, DefaultSettingsAndDefaultKeyZone) {
    const Settings settings;
    EXPECT_FALSE(settings.version);
    EXPECT_EQ(settings.activeTemplateIndex, 0u);
    EXPECT_EQ(settings.velocityCurve, 3u);
    EXPECT_TRUE(settings.templates.empty());
    // Pedals and foot switches start as empty records and not as defaultPedal() and its like,
    // whereas the touch strip does start with its default assignment.
    EXPECT_EQ(settings.pedalA, Pedal{});
    EXPECT_EQ(settings.fsRingB, Button{});
    EXPECT_EQ(settings.pedalConfigB, PedalConfig{});
    EXPECT_EQ(settings.touchStrip, defaultTouchStrip());
    EXPECT_EQ(defaultKeyZone(), (KeyZone{127, 0, 0, false, 11}));
}

// One conversion to the device's form: the zone and the velocity curve that go in, and the eight
// bytes expected, as hex prints them.
struct ZoneCase {
    const char* name;
    KeyZone zone;
    uint64_t curve;
    const char* word;
};

TEST(MK2SettingsBytes, DeviceKeyZoneWords) {
    // The word holds the upper key, the transposition in two's complement (-12 is F4), the
    // channel, a byte for curve and state, two colour bytes and two zeros. The fourth byte has the
    // curve's low four bits below a 3 for a zone that is on or an 8 for one that is off, so curve
    // 19 gives 33 and "off" with curve 5 gives 85. Colour 16 gives 16 x 4 = 64 (40) and 66 (42).
    const ZoneCase cases[] = {
        {"ColourZeroShowsHue11", {60, -12, 3, false, 0}, 3, "3C F4 03 33 2C 2E 00 00"},
        {"Colour17ShowsHue11", {60, 0, 0, false, 17}, 3, "3C 00 00 33 2C 2E 00 00"},
        {"Colour16", {60, 0, 0, false, 16}, 3, "3C 00 00 33 40 42 00 00"},
        {"Colour1", {60, 0, 0, false, 1}, 0, "3C 00 00 30 04 06 00 00"},
        {"OffWithCurve5", {127, 0, 0, true, 11}, 5, "7F 00 00 85 2C 2E 00 00"},
        {"CurveKeepsItsLowFourBits", {127, 0, 0, false, 11}, 19, "7F 00 00 33 2C 2E 00 00"},
        {"HugeCurve", {127, 0, 0, false, 11}, UINT64_MAX, "7F 00 00 3F 2C 2E 00 00"},
    };
    for (const ZoneCase& c : cases) {
        const DeviceKeyZone word = toDeviceKeyZone(c.zone, c.curve);
        EXPECT_EQ(hex(word), c.word) << c.name;
        // Read back: everything but a colour outside 1..16, which comes back as 11.
        KeyZone expected = c.zone;
        if (expected.colour < 1 || expected.colour > 16)
            expected.colour = 11;
        // The curve is not part of a KeyZone, so it does not come back from the word.
        EXPECT_EQ(keyZoneFromDevice(word), expected) << c.name;
    }
    EXPECT_EQ(colourByte(11, 0), 44);
    EXPECT_EQ(colourByte(11, 2), 46);
    // The second argument fills the two bits below the colour: 63 x 4 + 3 = 255 is the largest
    // byte.
    EXPECT_EQ(colourByte(63, 3), 255);
}

TEST(MK2SettingsBytes, NamesKeepTheirTerminator) {
    Page page;
    // The expected lengths below rest on these sizes: 31 bytes leave 30 for the text and one for
    // the terminator.
    static_assert(sizeof(page.knobNames[0]) == 31);
    setName(page.knobNames[0], std::string(40, 'k'));
    EXPECT_EQ(nameText(page.knobNames[0]), std::string(30, 'k'));
    EXPECT_EQ(page.knobNames[0][30], '\0');

    Template record;
    static_assert(sizeof(record.name) == 256);
    setName(record.name, std::string(300, 't'));
    EXPECT_EQ(nameText(record.name), std::string(255, 't'));
    EXPECT_EQ(record.name[255], '\0');

    // A shorter name replaces a longer one whole.
    setName(record.name, "ab");
    EXPECT_EQ(nameText(record.name), "ab");
    EXPECT_EQ(record.name[2], '\0');
    // Byte 200 held a 't' from the long name. It is zero now, so the whole rest of the field is
    // cleared and not just the byte after "ab".
    EXPECT_EQ(record.name[200], '\0');

    // A cut never splits a UTF-8 sequence: 29 bytes and a two-byte letter keep the 29 bytes.
    setName(page.knobNames[1], std::string(29, 'a') + "\xC3\xBC" + "z");
    EXPECT_EQ(nameText(page.knobNames[1]), std::string(29, 'a'));
    setName(page.knobNames[2], std::string(28, 'a') + "\xC3\xBC" + "z");
    // 28 + 2 = 30 bytes fill the field exactly, so the letter stays and the "z" is dropped.
    EXPECT_EQ(nameText(page.knobNames[2]), std::string(28, 'a') + "\xC3\xBC");
    setName(page.knobNames[3], std::string(27, 'a') + "\xF0\x9F\x8E\xB9");
    // 27 + 4 = 31 bytes are one too many, so the four-byte character goes as a whole.
    EXPECT_EQ(nameText(page.knobNames[3]), std::string(27, 'a'));
}

// The offsets add up as 8 buttons x 12 = 96, 8 knobs x 12 up to 192, 8 slot bytes up to 200, the
// page word up to 202, the page number up to 203, 8 knob names x 31 up to 451 and 8 button names x
// 31 up to 699.
TEST(MK2SettingsBytes, PageOf699BytesWithItsFieldsInPlace) {
    Page page = samples::richPage(1);
    page.knobs[7].currentValue = -2;
    page.slotBytes = {31, 31, 31, 31, 31, 31, 31, 30};
    page.pageWord = -1;
    page.pageNumber = 3;
    std::vector<uint8_t> bytes(PageLayout::kSize);
    encode(page, std::span<uint8_t, PageLayout::kSize>(bytes.data(), PageLayout::kSize));

    EXPECT_EQ(bytes[0], page.buttons[0].messageType);
    EXPECT_EQ(bytes[1], page.buttons[0].number);
    EXPECT_EQ(bytes[12 + 1], page.buttons[1].number);
    EXPECT_EQ(bytes[96], page.knobs[0].messageType);
    EXPECT_EQ(bytes[96 + 1], page.knobs[0].number);
    EXPECT_EQ(bytes[96 + 7 * 12 + 8], 0xFE); // the last knob's current value, little-endian
    EXPECT_EQ(bytes[96 + 7 * 12 + 9], 0xFF);
    EXPECT_EQ(bytes[192], 31);
    EXPECT_EQ(bytes[199], 30);
    EXPECT_EQ(bytes[200], 0xFF);
    EXPECT_EQ(bytes[201], 0xFF);
    EXPECT_EQ(bytes[202], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[203])), "Knob 16");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[203 + 31])), "Knob 17");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[451])), "Button 16");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[451 + 7 * 31])), "Button 23");
    EXPECT_EQ(bytes[698], 0);

    EXPECT_EQ(decodePage(std::span<const uint8_t, PageLayout::kSize>(bytes.data(), PageLayout::kSize)), page);
}

TEST(MK2SettingsBytes, EveryRecordReadsBackFromItsBytes) {
    const Settings settings = samples::richSettings();
    // The extremes of the 16-bit range and different small numbers make a lost sign, a swapped
    // byte order or two exchanged fields visible in the bytes.
    Knob knob{9, 8, 7, 0xFF, -32768, 32767, -1, -2};
    EXPECT_EQ(decodeKnob(bytesOf<12>(knob)), knob);
    EXPECT_EQ(hex(bytesOf<12>(knob)), "09 08 07 FF 00 80 FF 7F FF FF FE FF");
    Button button{1, 2, 3, 0xC1, -1, 16383, 5, 100};
    EXPECT_EQ(decodeButton(bytesOf<12>(button)), button);
    EXPECT_EQ(decodePedal(bytesOf<12>(settings.pedalA)), settings.pedalA);
    // Between them the two records set each of the three flags once and clear it once.
    for (const PedalConfig config : {PedalConfig{true, false, true}, PedalConfig{false, true, false}}) {
        EXPECT_EQ(decodePedalConfig(bytesOf<3>(config)), config);
    }
    EXPECT_EQ(hex(bytesOf<3>(settings.pedalConfigA)), "01 00 01");
    // In the settings' own form a zone takes five bytes, with the plain colour number and a
    // separate byte for "off", unlike the eight-byte device word.
    const KeyZone zone{47, -12, 1, true, 4};
    EXPECT_EQ(hex(bytesOf<5>(zone)), "2F F4 01 01 04");
    EXPECT_EQ(decodeKeyZone(bytesOf<5>(zone)), zone);
    TouchStrip strip = settings.touchStrip;
    // These values mark their places in the bytes: 81 at 3, 4D at 8, 34 12 at 16 and 56 at 18. The
    // byte at 19 is unused and zero.
    strip.flags = 0x81;
    strip.currentValue = 77;
    strip.trailingWord = 0x1234;
    strip.trailingByte = 0x56;
    EXPECT_EQ(hex(bytesOf<20>(strip)), "06 02 09 81 00 E0 FF 1F 4D 00 02 00 07 00 FF FF 34 12 56 00");
    EXPECT_EQ(decodeTouchStrip(bytesOf<20>(strip)), strip);
}

TEST(MK2SettingsBytes, PedalBlockOf72Bytes) {
    const Settings settings = samples::richSettings();
    std::array<uint8_t, PedalBlockLayout::kSize> block;
    block.fill(0xEE);
    // Six records of 12 bytes fill the 72: both pedals first, then tip and ring of A, then tip and
    // ring of B. The pedal configurations are not in the block.
    encodePedalBlock(settings, block);
    EXPECT_EQ(block[0], settings.pedalA.messageType);
    EXPECT_EQ(block[12], settings.pedalB.messageType);
    EXPECT_EQ(block[24 + 1], settings.fsTipA.number);
    EXPECT_EQ(block[36 + 1], settings.fsRingA.number);
    EXPECT_EQ(block[48 + 1], settings.fsTipB.number);
    EXPECT_EQ(block[60 + 1], settings.fsRingB.number);
    EXPECT_EQ(block[10], 0); // unused in a pedal
    EXPECT_EQ(block[71], 0);

    Settings read;
    decodePedalBlock(block, read);
    EXPECT_EQ(read.pedalA, settings.pedalA);
    EXPECT_EQ(read.pedalB, settings.pedalB);
    EXPECT_EQ(read.fsTipA, settings.fsTipA);
    EXPECT_EQ(read.fsRingA, settings.fsRingA);
    EXPECT_EQ(read.fsTipB, settings.fsTipB);
    EXPECT_EQ(read.fsRingB, settings.fsRingB);
}

} // namespace
} // namespace OV::dawcontrol::hw::plenara_dirix::mk2::cmm
