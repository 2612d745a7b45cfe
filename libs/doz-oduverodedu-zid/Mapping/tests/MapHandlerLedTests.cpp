/*
 * Runs the handler's updates of LEDs, knob rings, digit displays and level meters against fakes,
 * then compares the bytes, digits and levels left behind. The fixture keeps a pointer to the
 * template that the handler's factory built, so a test adds assignments there, sets their values,
 * calls an update method and reads the fake. Two inputs recur: normalizedValue, the control's own
 * position from 0 to 1, and lastExtValue, the host's value from 0 to 127. An LED byte holds the
 * colour times four, plus 2 when lit. The fakes keep their contents between calls, so the order of
 * updates within a test matters.
 */
#include "MappingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace OV::QHL2;
using namespace OV::QHL2::Testing;

namespace {

using B = IButtonAssignment;
using Prepare = std::function<void(Assignment&)>;

// LED bytes as a picture: '#' lit in the default colour (0x7E), '.' dark, 'o' the untouched fresh byte (0x7C), else
// '?'.
std::string picture(const FakeLEDs& leds, uint32_t from, uint32_t count, uint32_t step = 1) {
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        // Nothing checks the index here, so the caller must keep from + (count - 1) * step inside
        // the fake's bytes. An interleaved row read from 31 with count 9 and step 2 ends at byte
        // 47.
        const uint8_t b = leds.bytes[from + i * step];
        text += b == 0x7E ? '#' : b == 0 ? '.' : b == 0x7C ? 'o' : '?';
    }
    return text;
}

// The handler holds the address of proxy, and proxy holds those of leds and meter. The handler is
// declared last so that it is destroyed first, while the fakes still exist.
class LedFeedback : public ::testing::Test {
protected:
    LedFeedback() {
        // The factory hands the template over in a unique_ptr, so map only borrows it. The pointer
        // is set by the callback given to TestTemplate, and a later run of the factory would
        // replace it with the newer template.
        handler = std::make_unique<TestHandler>(
            [this] { return std::make_unique<TestTemplate>(1, 3, [this](TestTemplate& t) { map = &t; }); }, &proxy);
        proxy.leds = &leds;
        proxy.meter = &meter;
    }

    // The assignment enters the map first and is prepared afterwards, so prepare changes the very
    // object that the handler's updates will look up by controlId.
    Assignment& add(int32_t kind, const std::string& id, uint32_t controlId, const Prepare& prepare) {
        Assignment& a = map->add(kind, id, controlId);
        prepare(a);
        return a;
    }

    FakeController proxy;
    FakeLEDs leds{64};
    FakeMeter meter;
    TestTemplate* map = nullptr;
    std::unique_ptr<TestHandler> handler;
};

TEST_F(LedFeedback, ButtonLeds) {
    struct Case {
        const char* name;
        Prepare prepare;
        // The byte matters as input, because the update reads the colour already stored there:
        // 0x14 is colour 5 unlit (5 * 4), and lighting it gives 0x16.
        uint8_t before;
        uint8_t expected;
    };
    const auto toggleOn = [](Assignment& a) { a.normalizedValue = 1.0f; };
    // Lighting sets the 2 and keeps the colour, except that colour 0 is replaced by 31 (31 * 4 + 2
    // = 0x7E). Unlit clears only the 2, so 0x7E becomes 0x7C, while a disabled control loses its
    // colour as well.
    const Case cases[] = {
        {"lit keeps its colour", toggleOn, 0x7C, 0x7E},
        {"lit with no colour takes 31", toggleOn, 0x00, 0x7E},
        {"lit in colour 5", toggleOn, 0x14, 0x16},
        {"unlit", [](Assignment&) {}, 0x7E, 0x7C},
        {"disabled", [](Assignment& a) { a.enabled = false; }, 0x7E, 0x00},
    };
    uint32_t button = 0;
    for (const Case& c : cases) {
        leds.addButton(button, 10 + button);
        add(KindButton, "B" + std::to_string(button), ControlClass::Button | button, c.prepare);
        // Written after the button is registered and before the single update below, which handles
        // all the cases in one pass.
        leds.bytes[10 + button] = c.before;
        ++button;
    }
    handler->updateLEDs(map, leds, button);
    for (uint32_t i = 0; i < button; ++i)
        EXPECT_EQ(leds.bytes[10 + i], cases[i].expected) << cases[i].name;
}

TEST_F(LedFeedback, ColourModesOfLedChildren) {
    struct Case {
        const char* name;
        int32_t colorMode;
        int32_t on;
        int32_t off;
        Prepare parent;
        uint8_t expected;
    };
    const auto lit = [](Assignment& a) { a.normalizedValue = 1.0f; };
    const auto unlit = [](Assignment&) {};
    // Colour indexes are not stored as they are: index 5 becomes colour 6, while 16, 17 and 18
    // become 0, 30 and 31. Mode 0 shows the on colour in both states and changes only the
    // brightness, so the off index 1 never appears. Mode 1 is lit in both states and swaps the
    // colour instead. Mode 3 passes the host value through as the whole byte.
    const Case cases[] = {
        {"mode 0 lit", 0, 5, 1, lit, 6 * 4 + 2},
        {"mode 0 unlit", 0, 5, 1, unlit, 6 * 4},
        {"mode 1 lit, on index 18", 1, 18, 16, lit, 31 * 4 + 2},
        {"mode 1 unlit, off index 16", 1, 18, 16, unlit, 0 * 4 + 2},
        {"mode 1 unlit, off index 17", 1, 18, 17, unlit, 30 * 4 + 2},
        {"mode 3 host value 0x7E", 3, 0, 0,
         [](Assignment& a) {
             a.setBehavior(B::BehaviorGate, true);
             a.lastExtValue = 0x7E;
         },
         0x7E},
        {"mode 3 follows the control: dark", 3, 0, 0, lit, 0},
        {"disabled parent", 0, 5, 1, [](Assignment& a) { a.enabled = false; }, 0},
    };
    uint32_t button = 0;
    for (const Case& c : cases) {
        const uint32_t led = 20 + button;
        leds.addButton(button, led);
        Assignment& parent = add(KindButton, std::string("P") + std::to_string(button), ControlClass::Button | button,
                                 [](Assignment&) {});
        // This call creates ledChildren, so the colour mode can only be set after it. The ids grow
        // with the button number to keep the children of different cases apart.
        map->addRGBLEDAssignments(parent, RGBLEDMode{c.on, c.off, false}, {0x10000100 + button, 0, 0}, 0);
        parent.ledChildren[0]->led.colorMode = c.colorMode;
        c.parent(parent);
        // Incremented before the update because the last argument is a count: button 0 is reached
        // only when the count is at least 1.
        ++button;
        handler->updateLEDs(map, leds, button);
        EXPECT_EQ(leds.bytes[led], c.expected) << c.name;
    }
}

TEST_F(LedFeedback, HsbFromThreeChildren) {
    leds.addButton(0, 5);
    Assignment& parent =
        add(KindButton, "Pad", ControlClass::Button | 0, [](Assignment& a) { a.setBehavior(B::BehaviorGate, true); });
    // Three ids and the true flag give the parent three children, whose values are read as hue,
    // saturation and brightness.
    map->addRGBLEDAssignments(parent, RGBLEDMode{2, 1, true}, {0x10000200, 0x10000201, 0x10000202}, 0);
    parent.ledChildren[0]->led.colorMode = ILEDProperties::ColorFromChildren;
    parent.ledChildren[0]->normalizedValue = 1.0f;
    parent.ledChildren[1]->normalizedValue = 0.5f;
    parent.ledChildren[2]->normalizedValue = 0.25f;
    uint32_t colour = 0;
    uint32_t brightness = 0;
    uint8_t hsb[4] = {};
    ASSERT_TRUE(handler->getLEDColor(&parent, colour, brightness, hsb, nullptr));
    EXPECT_EQ(hsb[3], 1);
    // Each value is scaled by 127 and cut to a whole number: 0.5 gives 63.5 and so 63, 0.25 gives
    // 31.75 and so 31.
    EXPECT_EQ((std::vector<int>{hsb[0], hsb[1], hsb[2]}), (std::vector<int>{127, 63, 31}));
    // The LED takes hue, saturation and brightness, not a colour index: its byte is not written as one.
    handler->updateLEDs(map, leds, 1);
    EXPECT_EQ(leds.bytes[5], 0x7C);

    // Following the control's own state, the three children give no colour.
    parent.setOnIfDown(true, false);
    handler->getLEDColor(&parent, colour, brightness, hsb, nullptr);
    EXPECT_EQ(hsb[3], 0);

    // Set to values that the call must overwrite, so the results below cannot be left over from
    // the earlier calls.
    colour = 9;
    brightness = 9;
    Assignment plain(KindButton, "Plain");
    EXPECT_TRUE(handler->getLEDColor(&plain, colour, brightness, hsb, nullptr));
    EXPECT_EQ(colour, 31u);
    EXPECT_EQ(brightness, 0u);
}

TEST_F(LedFeedback, NavigationButtons) {
    // The third value is the page index and the last the colour. The template has pages 0 to 2, so
    // page 1 can be made current, page 2 merely exists and page 7 is missing.
    handler->navigation[1] = NavigationControl{0, 0, 1, NavigationSelectPage, 5};
    handler->navigation[2] = NavigationControl{0, 0, 2, NavigationSelectPage, 5};
    handler->navigation[3] = NavigationControl{0, 0, 7, NavigationSelectPage, 5};
    for (uint32_t b = 1; b <= 4; ++b)
        leds.addButton(b, b);
    add(KindButton, "Single1", ControlClass::Button | 1, [](Assignment&) {});
    add(KindButton, "Single2", ControlClass::Button | 2, [](Assignment&) {});
    add(KindButton, "Single3", ControlClass::Button | 3, [](Assignment&) {});
    Assignment& rgb = add(KindButton, "Rgb", ControlClass::Button | 4, [](Assignment&) {});
    map->addRGBLEDAssignments(rgb, RGBLEDMode{}, {0x10000300, 0, 0}, 0);
    // Page 9 does not exist, which keeps the RGB button dark until its page is changed to 1
    // further down.
    handler->navigation[4] = NavigationControl{0, 0, 9, NavigationSelectPage, 5};
    map->setCurrentPage(0, 0, 1);

    handler->updateLEDs(map, leds, 5);
    EXPECT_EQ(leds.bytes[1], 0x7E); // its page is current
    EXPECT_EQ(leds.bytes[2], 0x7C); // its page exists
    EXPECT_EQ(leds.bytes[3], 0x00); // its page does not exist
    EXPECT_EQ(leds.bytes[4], 0x00); // RGB: colour 0, brightness 0

    handler->navigation[4].page = 1;
    handler->updateLEDs(map, leds, 5);
    // The navigation colour 5 is used directly, without the step from index 5 to colour 6 that the
    // LED children's colours go through.
    EXPECT_EQ(leds.bytes[4], 5 * 4 + 2);

    map->setTemplateOptionEnabled(0, false); // the buttons are ordinary buttons again
    handler->updateLEDs(map, leds, 5);
    EXPECT_EQ(leds.bytes[1], 0x7C);
}

TEST_F(LedFeedback, KnobRingPatterns) {
    struct Case {
        const char* name;
        uint16_t pattern;
        float value;
        const char* ring;
    };
    // With 11 LEDs the dot for 0.5 sits at index 5. A bar at 0.5 lights indexes 0 to 5, and at
    // zero it lights none, whereas a dot at zero still lights the first LED. The centred pattern
    // fills from index 5 towards the value and includes the centre, so either end lights six LEDs.
    const Case cases[] = {
        {"dot at half", 1, 0.5f, ".....#....."},    {"bar at half", 0, 0.5f, "######....."},
        {"bar at zero", 0, 0.0f, "..........."},    {"bar at full", 0, 1.0f, "###########"},
        {"centre at half", 2, 0.5f, ".....#....."}, {"centre at full", 2, 1.0f, ".....######"},
        {"centre at zero", 2, 0.0f, "######....."}, {"dot at zero", 1, 0.0f, "#.........."},
    };
    // The group starts at byte 0 with 11 LEDs in one row, and the element table ties it to knob 0,
    // so no scan for a ring is needed.
    leds.addGroup({0, 11, 1, Interfaces::kLEDChain}, {{Interfaces::kKnobElement, 0}});
    Assignment& knob = add(KindKnob, "Knob", ControlClass::Touchstrip | 0, [](Assignment& a) {
        a.controlFlags = FlagLedRing;
        a.knob.knobType = 1;
        // Makes the ring follow normalizedValue. The ring tests that leave this out are drawn from
        // lastExtValue instead.
        a.setOnIfDown(true, false);
    });
    for (const Case& c : cases) {
        knob.knob.ledPattern = c.pattern;
        knob.normalizedValue = c.value;
        handler->updateKnobLEDRings(map, leds, 1, false);
        EXPECT_EQ(picture(leds, 0, 11), c.ring) << c.name;
    }

    // A relative control has no absolute position to show, so the ring goes dark even at 1.0.
    knob.setControllerMode(IMidiAssignment::ControllerRelativeTwosComplement);
    knob.normalizedValue = 1.0f;
    handler->updateKnobLEDRing(map, leds, ControlClass::Touchstrip | 0, 0, false);
    EXPECT_EQ(picture(leds, 0, 11), "...........");
}

TEST_F(LedFeedback, TwoRowRingShowsValueDotOverHostBar) {
    // Two rows of 11 share one group, so the second row starts at byte 11.
    leds.addGroup({0, 11, 2, Interfaces::kLEDChain}, {{Interfaces::kKnobElement, 0}});
    Assignment& knob = add(KindKnob, "Knob", ControlClass::Touchstrip | 0, [](Assignment& a) {
        a.controlFlags = FlagLedRing;
        a.knob.ledPattern = 3;
        a.normalizedValue = 0.5f;
        a.lastExtValue = 64;
    });
    // The host bar in the first row, the control's own value as a dot in the second, dark above it.
    handler->updateKnobLEDRing(map, leds, knob.controlId, 0, false);
    // The host value 64 is 64/127 of 11 LEDs, about 5.54, and five are lit. The dot for 0.5 goes
    // to index 5 of its own row.
    EXPECT_EQ(picture(leds, 0, 11), "#####......");
    EXPECT_EQ(picture(leds, 11, 11), ".....#.....");

    // Reversed, or bit 2 of the pattern, trades the rows.
    handler->updateKnobLEDRing(map, leds, knob.controlId, 0, true);
    EXPECT_EQ(picture(leds, 11, 11), "#####......");
    EXPECT_EQ(picture(leds, 0, 11), ".....#.....");
}

TEST_F(LedFeedback, RingFoundByScanningWhenTheTableHasNone) {
    // No element table is given, so ring n has to be the nth group of the wanted type. The chain
    // groups at 0 and 10 are rings 0 and 1 for updateKnobLEDRing, while the V1 method looks for
    // the matrix group at 20.
    leds.addGroup({0, 5, 1, Interfaces::kLEDChain});
    leds.addGroup({10, 5, 1, Interfaces::kLEDChain});
    leds.addGroup({20, 5, 1, Interfaces::kLEDMatrix});
    Assignment& knob = add(KindKnob, "Knob", ControlClass::Touchstrip | 1, [](Assignment& a) {
        a.controlFlags = FlagLedRing;
        a.knob.ledPattern = 0;
        a.lastExtValue = 127;
    });
    EXPECT_TRUE(handler->updateKnobLEDRing(map, leds, knob.controlId, 1, false));
    EXPECT_EQ(picture(leds, 10, 5), "#####");
    // The ring that was not asked for must keep its fresh bytes.
    EXPECT_EQ(picture(leds, 0, 5), "ooooo");

    EXPECT_TRUE(handler->updateKnobLEDRingV1(map, leds, knob.controlId, 0, false));
    EXPECT_EQ(picture(leds, 20, 5), "#####");
    EXPECT_FALSE(handler->updateKnobLEDRing(map, leds, knob.controlId, 2, false)); // no third ring

    // The return value tells whether a ring was drawn. It is false for a control without
    // FlagLedRing and for an id that has no assignment, just as for a ring index beyond the last
    // group.
    knob.controlFlags = FlagKnobLed;
    EXPECT_FALSE(handler->updateKnobLEDRingV1(map, leds, knob.controlId, 0, false));
    knob.controlFlags = 0;
    EXPECT_FALSE(handler->updateKnobLEDRing(map, leds, knob.controlId, 1, false));
    EXPECT_FALSE(handler->updateKnobLEDRing(map, leds, 0x8000000F, 1, false));
}

TEST_F(LedFeedback, RgbRingUsesTheChildColour) {
    leds.addGroup({0, 4, 1, Interfaces::kLEDChain, true}, {{Interfaces::kKnobElement, 0}});
    Assignment& knob = add(KindKnob, "Knob", ControlClass::Touchstrip | 0, [](Assignment& a) {
        a.controlFlags = FlagLedRing;
        a.lastExtValue = 127;
    });
    // The on index 4 becomes colour 5, so a lit LED reads 5 * 4 + 2 = 22.
    map->addRGBLEDAssignments(knob, RGBLEDMode{4, 1, false}, {0x10000400, 0, 0}, 0);
    handler->updateKnobLEDRing(map, leds, knob.controlId, 0, false);
    // In a group flagged as RGB each LED takes three bytes and the colour byte is the first, hence
    // the step of 3.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(leds.bytes[i * 3], 5 * 4 + 2) << i;
}

TEST_F(LedFeedback, SegmentDisplay) {
    struct Case {
        uint32_t digits;
        int32_t value;
        const char* shown;
    };
    // Values are right-aligned with blanks in front, and anything outside 0 to 127 shows question
    // marks. When digits do not fit, the lowest ones are kept and a dot on the first marks the
    // loss: 105 on two digits keeps its inner zero and shows 0. 5, and 42 on one digit shows 2.
    // with the dot.
    const Case cases[] = {
        {3, 7, "_ _ 7"}, {3, 42, "_ 4 2"}, {3, 127, "1 2 7"}, {3, 128, "? ? ?"}, {3, -1, "? ? ?"}, {2, 105, "0. 5"},
        {2, 42, "4 2"},  {2, 3, "_ 3"},    {1, 42, "2."},     {1, 9, "9"},       {0, 42, ""},
    };
    Assignment& knob = add(KindKnob, "Knob", ControlClass::Knob | 0, [](Assignment&) {});
    for (const Case& c : cases) {
        FakeDigits digits(c.digits);
        knob.lastExtValue = c.value;
        handler->updateSegmentDisplay(map, digits, knob.controlId, 0);
        EXPECT_EQ(digits.text(), c.shown) << c.digits << " digits, " << c.value;
    }
    FakeDigits digits(3);
    knob.enabled = false;
    // A disabled control still counts as handled: the digits are blanked and the call returns
    // true. Only the unknown id below returns false.
    EXPECT_TRUE(handler->updateSegmentDisplay(map, digits, knob.controlId, 0));
    EXPECT_EQ(digits.text(), "_ _ _");
    EXPECT_FALSE(handler->updateSegmentDisplay(map, digits, 0x2000000F, 0));
}

TEST_F(LedFeedback, LevelMeters) {
    struct Case {
        float value;
        float level;
        bool top;
    };
    // The top light needs more than 0.98, and the pair 0.99 and 0.98 brackets its threshold.
    const Case cases[] = {{0.99f, 0.99f, true}, {0.98f, 0.98f, false}, {0.0f, 0.0f, false}, {1.0f, 1.0f, true}};
    Assignment& pad = add(KindPadPressure, "Pad", ControlClass::PadPressure | 0, [](Assignment&) {});
    for (const Case& c : cases) {
        pad.normalizedValue = c.value;
        handler->updateLEDValue(map, pad.controlId, meter, 1);
        EXPECT_FLOAT_EQ(meter.levels[1], c.level) << c.value;
        EXPECT_EQ(meter.tops[1], c.top) << c.value;
    }
    Assignment& host = add(KindKnob, "Host", ControlClass::Knob | 0, [](Assignment& a) { a.lastExtValue = 127; });
    // Here the last argument is the number of meters to fill, so 2 writes meters 0 and 1. In
    // updateLEDValue above it is the index of one meter.
    handler->updateLEDsFromAssignment(&host, meter, 2);
    EXPECT_NEAR(meter.levels[0], 1.0f, 1e-5f);
    EXPECT_TRUE(meter.tops[1]);
    host.enabled = false;
    handler->updateLEDsFromAssignment(&host, meter, 2);
    EXPECT_EQ(meter.levels[0], 0.0f);
    EXPECT_EQ(meter.levels[1], 0.0f);
    handler->updateLEDValue(map, 0x2000000F, meter, 0);
    EXPECT_EQ(meter.levels[0], 0.0f);
}

TEST_F(LedFeedback, LedChains) {
    struct Case {
        const char* name;
        uint16_t pattern;
        int32_t host;
        float own;
        bool interleaved;
        const char* rowA;
        const char* rowB;
        float meterA;
    };
    // The host value 64 lands on the middle LED of nine, index 4, and as a bar lights four.
    // Pattern 5 is the dot pattern 1 plus bit 2, which trades the rows. A meterA of -1 means that
    // the first meter keeps its fresh value because the LEDs are used instead.
    const Case cases[] = {
        {"meter only", 0, 127, 0.0f, false, "ooooooooo", "ooooooooo", 1.0f},
        {"dot", 1, 64, 0.0f, false, "....#....", "ooooooooo", -1.0f},
        {"centre at zero", 2, 0, 0.0f, false, "#####....", "ooooooooo", -1.0f},
        {"centre at full", 2, 127, 0.0f, false, "....#####", "ooooooooo", -1.0f},
        {"centre at middle", 2, 64, 0.0f, false, "....#....", "ooooooooo", -1.0f},
        {"dot over host", 3, 64, 1.0f, false, "........#", "####.....", -1.0f},
        {"swapped rows", 5, 64, 0.0f, false, "ooooooooo", "....#....", 0.0f}, // B first, A the second meter
        {"interleaved", 1, 127, 0.0f, true, "........#", "ooooooooo", -1.0f},
    };
    for (const Case& c : cases) {
        // Hides the fixture's leds, so each case starts from fresh bytes and an untouched row
        // reads as all 'o'.
        FakeLEDs leds(64);
        proxy.leds = &leds;
        meter = FakeMeter();
        Assignment chain(KindKnob, "Chain");
        chain.enabled = true;
        chain.knob.ledPattern = c.pattern;
        chain.lastExtValue = c.host;
        chain.normalizedValue = c.own;
        // The assignment is passed directly and never enters the map. The numbers are meters 0 and
        // 1, the first LEDs 0 and 30 of the two rows, and 9 LEDs per row.
        handler->updateLEDRange(&chain, 0, 1, 0, 30, 9, c.interleaved);
        const uint32_t step = c.interleaved ? 2 : 1;
        EXPECT_EQ(picture(leds, 0, 9, step), c.rowA) << c.name;
        // Interleaved rows use every second byte, with row B on the odd ones, so it is read from
        // 31 instead of 30.
        EXPECT_EQ(picture(leds, c.interleaved ? 31 : 30, 9, step), c.rowB) << c.name;
        EXPECT_FLOAT_EQ(meter.levels[0], c.meterA) << c.name;
    }

    // The proxy still points at the last case's local LEDs, which no longer exist, so it must be
    // set back before the next update.
    proxy.leds = &leds;
    Assignment off(KindKnob, "Off");
    meter = FakeMeter();
    handler->updateLEDRange(&off, 0, 1, 0, 30, 9, false);
    EXPECT_EQ(meter.levels[0], 0.0f);
    EXPECT_EQ(meter.levels[1], 0.0f);

    // A relative control shows whether its last step went up.
    Assignment relative(KindKnob, "Relative");
    relative.enabled = true;
    relative.controllerMode = IMidiAssignment::ControllerRelativeOffset;
    // In offset mode 64 means no movement, so 65 is one step up and shows as a full meter with its
    // top light.
    relative.lastExtValue = 65;
    meter = FakeMeter();
    handler->updateLEDRange(&relative, 0, 1, 0, 30, 9, false);
    EXPECT_EQ(meter.levels[0], 1.0f);
    EXPECT_TRUE(meter.tops[0]);
}

} // namespace
