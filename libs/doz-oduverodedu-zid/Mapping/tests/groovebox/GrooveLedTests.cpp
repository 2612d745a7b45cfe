// The LEDs the groove-box handlers compute from the mapping, and the device commands they send.

#include "GrooveTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace OV::QHL2 {
namespace {

using namespace GrooveTesting;

// The byte holds a colour index in the upper six bits and a level from 0 to 3 in the lower two.
// With index 31, lit is 126 and unlit is 124, so an unlit LED differs from a byte of 0, and the
// tests below tell the two apart.
constexpr uint8_t kLit2 = 31 * 4 + 2; // level 2 on an LED that keeps its colour (white)
constexpr uint8_t kUnlit = 31 * 4;    // level 0
using Rgb = std::array<uint32_t, 3>;

// The last colour written to each RGB LED.
std::map<uint32_t, Rgb> lastRgb(const Testing::FakeLEDs& leds) {
    // Entries run in write order and each assignment replaces the one before, so the last write to
    // an LED wins. An LED that was never written has no key, and at() on it throws: tests that
    // expect black therefore also require that black was written.
    std::map<uint32_t, Rgb> last;
    for (const auto& write : leds.rgbWrites)
        last[write[0]] = {write[1], write[2], write[3]};
    return last;
}

// Widens the palette's bytes to the element type of Rgb, so that EXPECT_EQ can compare them with a
// recorded write.
Rgb rgbOf(const uint8_t colour[3]) {
    return {colour[0], colour[1], colour[2]};
}

// Before the connection is reported, a refresh must set the five transport LEDs alone and leave
// the other LEDs below 60 at 0. Reporting the connection then starts the whole pass.
TEST(GrooveLeds, TransportFallbackTouchesOnlyTheTransportLeds) {
    Rig<BrakkaMK1::MapHandler> rig;
    rig.handler->getCurrentTemplate()->setIntProperty(PropertyKey::HandleTransport, 1, 0);
    rig.handler->attachController(&rig.proxy, true); // device on, not focused
    // Attaching may already have raised control events; counting restarts here so that the later
    // check for 0 covers only the refresh.
    rig.thread->controlEvents = 0;
    const int flushes = rig.leds.flushes;
    rig.refresh();
    for (uint32_t led = 0; led < 60; ++led) {
        const bool transport = led == 31 || led == 30 || led == 27 || led == 29 || led == 25;
        EXPECT_EQ(rig.leds.ledByte(led), transport ? rig.handler->ledLevels[0] : 0) << led;
    }
    // One refresh gives one flush, however many LEDs it wrote.
    EXPECT_EQ(rig.leds.flushes, flushes + 1);
    EXPECT_EQ(rig.thread->controlEvents.load(), 0);
    rig.handler->onConnectionStateChanged(true);
    EXPECT_GT(rig.thread->controlEvents.load(), 0);
    EXPECT_EQ(rig.leds.ledByte(24), rig.handler->ledLevels[0]); // now the whole pass runs (shift LED unlit)
}

// LED 43 is the previous arrow and 42 the next one. A single page lights neither, two pages in
// wrap mode 0 light both, and wrap mode 1 stops at the ends: on page 0 of two only next is lit, on
// page 1 only previous.
TEST(GrooveLeds, MK1ArrowsFollowPagesAndWrapping) {
    struct Case {
        uint32_t pages;
        uint32_t wrapMode;
        uint32_t current;
        bool previous;
        bool next;
    };
    const Case cases[] = {
        {1, 0, 0, false, false}, {2, 0, 0, true, true},  {2, 0, 1, true, true},
        {2, 1, 0, false, true},  {2, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case, since removing a page and setting the wrap mode change the
        // template for good.
        Rig<BrakkaMK1::MapHandler> rig;
        rig.online();
        ControllerMap* map = rig.handler->getCurrentTemplate();
        // The rig's template starts with two pages here, so only the one-page case has to remove
        // one.
        if (c.pages == 1)
            rig.handler->removeCurrentPageLocked(0);
        map->setIntProperty(PropertyKey::WrapMode, c.wrapMode, 0);
        map->setCurrentPage(0, 0, c.current);
        rig.refresh();
        const uint8_t unlit = rig.handler->ledLevels[0];
        const uint8_t lit = rig.handler->ledLevels[1];
        EXPECT_EQ(rig.leds.ledByte(43), c.previous ? lit : unlit) << c.pages << " " << c.wrapMode << " " << c.current;
        EXPECT_EQ(rig.leds.ledByte(42), c.next ? lit : unlit) << c.pages << " " << c.wrapMode << " " << c.current;
    }
}

TEST(GrooveLeds, MK1GroupsPadsAndScreenButtons) {
    Rig<BrakkaMK1::MapHandler> rig;
    rig.online();
    // Removing five of eight pages leaves indices 0 to 2, so groups D to H have no page.
    for (int i = 0; i < 5; ++i)
        rig.handler->removeCurrentPageLocked(1); // three pad pages left: A, B, C
    rig.handler->getCurrentTemplate()->setCurrentPage(1, 0, 1);
    rig.refresh();
    const auto& levels = rig.handler->ledLevels;
    // The group LEDs run downwards from 39: group B, index 1, is 39 - 1 = 38, and group H, index
    // 7, is 32. The current page uses level entry 3, another existing page entry 2, and a group
    // with no page a plain 0.
    EXPECT_EQ(rig.leds.ledByte(38), levels[3]); // group B (button 22): the current page
    EXPECT_EQ(rig.leds.ledByte(39), levels[2]); // group A
    EXPECT_EQ(rig.leds.ledByte(32), 0);         // group H: no page
    EXPECT_EQ(rig.leds.ledByte(15), levels[4]); // pad 0 ("Pad13") unlit
    // Start page: the screen-button LEDs 48-53 lit, 54 and 55 off.
    rig.handler->setDisplayMode(ScreenStart, true);
    rig.refresh();
    EXPECT_EQ(rig.leds.ledByte(48), levels[1]);
    EXPECT_EQ(rig.leds.ledByte(55), 0);
    // With the pad trigger and pressure disabled the pad goes dark.
    ControllerMap* map = rig.handler->getCurrentTemplate();
    // Both assignments are disabled because the pad LED stands for the trigger and the pressure
    // together; only then is 0 expected in place of the unlit level checked above.
    map->getCurrentPageForEdit(1, 0)->findAssignmentById("Pad13")->enabled = false;
    map->getCurrentPageForEdit(1, 0)->findAssignmentById("Pressure13")->enabled = false;
    rig.refresh();
    EXPECT_EQ(rig.leds.ledByte(15), 0);
}

// The eight screen-button LEDs of the first two generations in each display mode: '1' lit, '0' off.
template <typename Handler> void expectScreenButtonLeds(uint32_t first, const char* name) {
    struct Case {
        uint32_t mode;
        const char* lit;
    };
    // The first LED index also picks the generation: 48 means the MK1 strings, another value the
    // MK2 ones. The MK2 strings are the MK1 strings reversed, as its LEDs run the other way along
    // the row.
    const bool mk1 = first == 48;
    const Case cases[] = {
        {ScreenStart, mk1 ? "11111100" : "00111111"},
        {ScreenTemplateList, mk1 ? "10110000" : "00001101"},
        {ScreenInstances, mk1 ? "10110000" : "00001101"},
        {ScreenDeviceSettings, "00000000"},
    };
    for (const Case& c : cases) {
        // With a rig for each mode, no LED lit in an earlier mode can be left over and pass as
        // correct.
        Rig<Handler> rig;
        rig.online();
        rig.handler->setDisplayMode(c.mode, true);
        rig.refresh();
        std::string seen;
        // A level that is neither lit nor 0 becomes '?', which matches no expected string, so a
        // wrong brightness fails instead of counting as off.
        for (uint32_t led = first; led < first + 8; ++led)
            seen += rig.leds.ledByte(led) == rig.handler->ledLevels[1] ? '1' : (rig.leds.ledByte(led) == 0 ? '0' : '?');
        EXPECT_EQ(seen, c.lit) << name << " in display mode " << c.mode;
    }
}

TEST(GrooveLeds, MK1AndMK2ScreenButtonsFollowTheDisplayMode) {
    expectScreenButtonLeds<BrakkaMK1::MapHandler>(48, "MK1");
    expectScreenButtonLeds<BrakkaMK2::MapHandler>(112, "MK2");
}

TEST(GrooveLeds, MK3ModeLedsAndShift) {
    Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(0));
    rig.online();
    rig.handler->setDisplayMode(ScreenStart, true);
    rig.refresh();
    for (uint32_t led = 12; led <= 15; ++led)
        EXPECT_EQ(rig.leds.bytes[led], 0) << led;
    for (uint32_t led = 16; led <= 19; ++led)
        EXPECT_EQ(rig.leds.bytes[led], kLit2) << led;
    rig.handler->setDisplayMode(ScreenPageList, true);
    rig.refresh();
    EXPECT_EQ(rig.leds.bytes[17], 0);
    // Button 6 is shift. Its LED 44 is checked without a refresh call in between, and on release
    // it returns to the unlit level, not to 0.
    rig.press(6);
    EXPECT_EQ(rig.leds.bytes[44], kLit2);
    rig.press(6, false);
    EXPECT_EQ(rig.leds.bytes[44], kUnlit);
}

TEST(GrooveLeds, MK2GroupColoursAndPads) {
    Rig<BrakkaMK2::MapHandler> rig;
    rig.leds.addGroup({30, 1, 1, Interfaces::kSingleLED, true}, {{Interfaces::kPadElement, 0}});
    rig.online();
    // Six of eight pages go, leaving groups A and B.
    for (int i = 0; i < 6; ++i)
        rig.handler->removeCurrentPageLocked(1); // two pages
    rig.refresh();
    const auto rgb = lastRgb(rig.leds);
    // Each group owns two RGB LEDs of three indices each, so a group spans six: A starts at 48, B
    // at 54, C at 60. The current page A is bright on both its LEDs, B is dim, and C, without a
    // page, is black.
    EXPECT_EQ(rgb.at(48), rgbOf(groupColourPalette(9).bright));
    EXPECT_EQ(rgb.at(51), rgbOf(groupColourPalette(9).bright));
    EXPECT_EQ(rgb.at(54), rgbOf(groupColourPalette(9).dim));
    EXPECT_EQ(rgb.at(60), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb.at(90), (Rgb{0, 0, 0}));
    rig.handler->setGroupColorOfCurrentPage(4);
    // The rgb map above is a snapshot, so the checks after the colour change collect the writes
    // anew. No refresh is called: setting the colour must itself lead to the LED write.
    EXPECT_EQ(rig.handler->getGroupColorOfCurrentPage(), 4);
    EXPECT_EQ(lastRgb(rig.leds).at(48), rgbOf(groupColourPalette(4).bright));
    // A colour index outside the palette shows entry 0.
    rig.handler->setGroupColorOfCurrentPage(25);
    EXPECT_EQ(lastRgb(rig.leds).at(48), rgbOf(groupColourPalette(0).bright));
}

TEST(GrooveLeds, QuillMK2GroupModeShowsThePageColours) {
    Rig<BrakkaQuillMK2::MapHandler> rig;
    rig.online();
    for (int i = 0; i < 5; ++i)
        rig.handler->removeCurrentPageLocked(1); // three pages
    // While button 15 is held the pads stand for pages, with page p at LED 30 + 3 * p. Pages 0 to
    // 2 exist, so 30 is bright as the current one, 33 and 36 are dim, and 39 up to 75 are black.
    rig.press(15);
    const auto rgb = lastRgb(rig.leds);
    EXPECT_EQ(rgb.at(30), rgbOf(groupColourPalette(9).bright));
    EXPECT_EQ(rgb.at(33), rgbOf(groupColourPalette(9).dim));
    EXPECT_EQ(rgb.at(36), rgbOf(groupColourPalette(9).dim));
    for (uint32_t p = 3; p < 16; ++p)
        EXPECT_EQ(rgb.at(30 + 3 * p), (Rgb{0, 0, 0})) << p;
    EXPECT_EQ(rgb.at(8), rgbOf(groupColourPalette(9).bright)); // the group button, bright in group mode
    rig.press(15, false);
    EXPECT_EQ(lastRgb(rig.leds).at(8), rgbOf(groupColourPalette(9).dim));
}

TEST(GrooveLeds, QuillMK1GroupModeLightsTheGroupLeds) {
    Rig<BrakkaQuillMK1::MapHandler> rig;
    rig.online();
    rig.handler->getCurrentTemplate()->setCurrentPage(1, 0, 2);
    // Holding button 13 swaps the two LED sets: the group LEDs get lit or unlit levels and the
    // pads go to 0. Releasing it reverses this, so a group LED reads 0 and pad 0 reads kUnlit
    // again.
    rig.press(13);
    EXPECT_EQ(rig.leds.bytes[BrakkaQuillMK1::ledIndexOfGroup(2)], kLit2);
    EXPECT_EQ(rig.leds.bytes[BrakkaQuillMK1::ledIndexOfGroup(0)], kUnlit);
    for (uint32_t pad = 0; pad < 16; ++pad)
        EXPECT_EQ(rig.leds.bytes[BrakkaQuillMK1::ledIndexOfPad(pad)], 0) << pad;
    rig.press(13, false);
    EXPECT_EQ(rig.leds.bytes[BrakkaQuillMK1::ledIndexOfGroup(2)], 0);
    EXPECT_EQ(rig.leds.bytes[BrakkaQuillMK1::ledIndexOfPad(0)], kUnlit);
}

TEST(GrooveLeds, StudioLevelMeter) {
    Rig<BrakkaStudio::MapHandler> rig;
    rig.online();
    Assignment* level = rig.handler->getCurrentTemplate()->findAssignmentById("EncoderLevel");
    ASSERT_NE(level, nullptr);
    // 127 is the top of the value range and must give a meter level of exactly 1.0 with both top
    // LEDs on.
    level->lastValue = 127;
    rig.refresh();
    EXPECT_EQ(rig.meter.levels[0], 1.0f);
    EXPECT_TRUE(rig.meter.tops[0]);
    EXPECT_TRUE(rig.meter.tops[1]);

    // An MCU V-Pot value in the centred mode with d = 6: only the centre LED of each chain.
    level->setMessageType(MsgMcuVPot);
    // 0x16 holds the mode in the high digit (1) and the position d in the low one (6). The two
    // chains start at 158 and 174 with 16 LEDs each, so only 165 and 181 may be lit.
    level->lastExtValue = 0x16;
    rig.refresh();
    for (const uint32_t first : {158u, 174u})
        for (uint32_t j = 0; j <= 15; ++j)
            EXPECT_EQ(rig.leds.bytes[first + j], j == 7 ? kLit2 : 0) << first << "+" << j;
    // d = 11 in mode 3 is not centred: 25 d + 2 limited to 127 fills both meters.
    rig.meter.levels[0] = -1.0f;
    // 0x3B is mode 3 with d = 11: 25 * 11 + 2 = 277, limited to 127, which is a full meter.
    level->lastExtValue = 0x3B;
    rig.refresh();
    EXPECT_EQ(rig.meter.levels[0], 1.0f);
    level->knob.bipolar = 1;
    // Back on a control change, the LEDs follow lastValue again and no longer lastExtValue.
    level->setMessageType(MsgControlChange);
    level->lastValue = 70; // segment 8
    rig.refresh();
    EXPECT_EQ(rig.leds.bytes[158 + 8], kLit2);
    EXPECT_EQ(rig.leds.bytes[158 + 9], 0);
    EXPECT_EQ(rig.leds.bytes[158 + 6], 0);

    // An output page lights LED 190.
    rig.click(79); // "Output 1"
    EXPECT_EQ(rig.leds.ledByte(190), 1);
    rig.click(72);
    EXPECT_EQ(rig.leds.ledByte(190), 0);
}

TEST(GrooveLeds, StudioGroupAndJogwheelLeds) {
    Rig<BrakkaStudio::MapHandler> rig;
    rig.online();
    rig.click(53); // jog-wheel page 1
    // Jog-wheel page p has LED 192 + p, so choosing page 1 lights 193 and leaves 192 at the unlit
    // level.
    EXPECT_EQ(rig.leds.bytes[193], kLit2);
    EXPECT_EQ(rig.leds.bytes[192], kUnlit);
    const auto rgb = lastRgb(rig.leds);
    EXPECT_EQ(rgb.at(106), rgbOf(groupColourPalette(9).bright));
    EXPECT_EQ(rgb.at(109), rgbOf(groupColourPalette(9).dim));
    // Once this option is off, LED 106 stops showing the page colour and takes that of its own
    // assignment.
    rig.handler->setTemplateOptionEnabled(1, false);
    EXPECT_EQ(lastRgb(rig.leds).at(106), rgbOf(groupColourPalette(2).dim)); // the assignment's colour, not lit
    EXPECT_EQ(rig.leds.bytes[130], 0);
}

TEST(GrooveLeds, RoveNavigationColoursAndFlush) {
    Testing::FakeLEDs leds(256);
    leds.addButton(1, 53);
    leds.addButton(2, 54);
    SysExController proxy;
    // The proxy and handler keep using objects declared above them. Locals are destroyed in
    // reverse order, so the handler goes first; keep the declarations in this order.
    proxy.leds = &leds;
    BrakkaRove::MapHandler handler(nullptr, 0);
    handler.setInService(true);
    handler.attachController(&proxy, true);
    handler.onConnectionStateChanged(true);
    const int flushes = leds.flushes;
    handler.selectPage(0, 1);
    // Shifting by two leaves the colour index, 9 for both arrows; the masks below compare the
    // levels alone.
    EXPECT_EQ(leds.bytes[53] >> 2, 9u);
    EXPECT_EQ(leds.bytes[54] >> 2, 9u);
    EXPECT_GT(leds.bytes[54] & 3, leds.bytes[53] & 3); // the current page is the bright one
    EXPECT_GT(leds.flushes, flushes);
    EXPECT_EQ(leds.bytes[27], kUnlit);
    // Detaches the handler while the proxy and the LEDs still exist.
    handler.setController(nullptr);
}

// --- device commands, decoded by the standard MIDI library of the test machine ---

std::string decodeWithMido(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (const uint8_t b : bytes) {
        // Two hex digits and the terminating zero need three characters.
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    // The hex text consists only of 0-9 and A-F, so it needs no quoting as a shell argument. mido
    // leaves the framing F0 and F7 out of data, so F0 7D F7 prints as "sysex 7D".
    const std::string command =
        "/usr/bin/python3 -c \"import mido,sys; m=mido.Message.from_bytes(bytes.fromhex(sys.argv[1])); "
        "print(m.type, ' '.join('%02X' % b for b in m.data))\" " +
        hex + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        // A failed interpreter, import or decode gives an empty string, which equals no expected
        // text.
        if (pclose(pipe) != 0)
            return "";
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(GrooveDeviceCommands, FAndMDecodeAsSysex) {
    // A minimal message serves as a probe: if it does not decode as expected, the tool is missing
    // and the test is skipped rather than failed.
    if (decodeWithMido({0xF0, 0x7D, 0xF7}) != "sysex 7D")
        GTEST_SKIP() << "python3 with mido is not installed (Debian package python3-mido)";
    struct Case {
        const char* name;
        std::function<std::vector<std::vector<uint8_t>>()> run;
        const char* expected;
    };
    // The return type is deduced as a value, so the messages are copied out before the caller's
    // rig is destroyed.
    const auto connect = [](auto& rig) {
        rig.online();
        return rig.proxy.sysex;
    };
    // The messages differ in the fifth data byte, which follows the model (20, 26 or 25), and in
    // the ending: 46 01 on connecting, 4D 01 for shift.
    const Case cases[] = {
        {"MK3 connects",
         [&] {
             Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(0));
             return connect(rig);
         },
         "sysex 00 4F 56 11 20 4D 50 00 01 46 01"},
        {"Plus connects",
         [&] {
             Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(1));
             return connect(rig);
         },
         "sysex 00 4F 56 11 26 4D 50 00 01 46 01"},
        {"Quill MK3 connects",
         [&] {
             Rig<BrakkaQuillMK3::MapHandler> rig;
             return connect(rig);
         },
         "sysex 00 4F 56 11 25 4D 50 00 01 46 01"},
        {"MK3 shift without navigation",
         [&] {
             Rig<BrakkaMK3::MapHandler> rig(256, uint8_t(0));
             rig.online();
             rig.handler->setTemplateOptionEnabled(0, false);
             rig.handler->setTemplateOptionEnabled(1, false);
             // Drops what connecting and the option changes sent, since exactly one message is
             // expected from the press.
             rig.proxy.sysex.clear();
             rig.press(6);
             return rig.proxy.sysex;
         },
         "sysex 00 4F 56 11 20 4D 50 00 01 4D 01"},
    };
    for (const Case& c : cases) {
        const auto sent = c.run();
        // This has to be an ASSERT: front() on an empty list is undefined, so the test must stop
        // here when nothing was sent.
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(decodeWithMido(sent.front()), c.expected) << c.name;
    }
}

} // namespace
} // namespace OV::QHL2
