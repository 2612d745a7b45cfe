// The S4 MK2 colour step over the device's own LED table and palette: the colour modes of RGB controls, LED
// feedback on and off, single LEDs, and controls without an assignment.

#include "OV/QHL2/SpindraDirix.h"

#include "OV/QHL2/LEDTables.h"

#include "../MappingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace OV::QHL2::Spindra {
namespace {

using Testing::FakeController;

// The S4 MK2's LED store; flushes are not looked at here.
class S4MK2LEDs : public Interfaces::NumLEDsV1<174> {
public:
    // The table says which LED belongs to which control and the palette supplies the colours, so
    // the expected levels below depend on both.
    S4MK2LEDs() : NumLEDsV1(Interfaces::LEDSetup{&LEDTables::SpindraDirixS4MK2, &Interfaces::Palettes::D, 127}) {}
    // Reports success without sending anything; the tests read the bytes straight from the store.
    bool flush(bool) override { return true; }
};

// Button 36 has the RGB LED 61-63, button 40 the single LED 109.
constexpr uint32_t kRGBControl = 36;
constexpr uint32_t kRGBLed = 61;
constexpr uint32_t kSingleControl = 40;
constexpr uint32_t kSingleLed = 109;
// A level that occurs in none of the expected colours. It is written before the step, so a byte
// that still reads 50 was not touched.
constexpr uint8_t kUntouched = 50;

// The defaults describe a lit RGB button with three children in palette mode, and a case names
// only what differs. Designated initialisers must follow the order of these members, so moving a
// member means reordering the cases.
struct ColourCase {
    const char* name;
    uint32_t control = kRGBControl;
    bool assigned = true;
    size_t children = 3;
    bool feedback = true; // the assignment's enabled flag
    bool lit = true;
    // 1 takes a palette colour by index, 2 takes hue, saturation and brightness from the children,
    // 3 takes a packed value from the host. The cases with 0 and 7 stand for the remaining modes.
    int32_t mode = 1;
    int32_t onIndex = 0;
    int32_t offIndex = 0;
    // One value for each child, read by the child's index, so a case may have at most three
    // children.
    std::vector<float> values = {0.0f, 0.0f, 0.0f};
    // The colour index sits in the low five bits and the level above them: 25 | 3 << 5 is 121,
    // which is index 25 at level 3.
    int32_t packed = 0;
    std::vector<uint8_t> expected; // the LED bytes after the step
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class S4MK2Colours : public testing::TestWithParam<ColourCase> {
protected:
    // This body runs after m_handler has been built, so the handler has to ask the proxy for its
    // LEDs when it needs them and not in its constructor.
    S4MK2Colours() { m_proxy.leds = &m_leds; }

    // The handler keeps a pointer to the proxy, and the proxy one to the LEDs; declared in this
    // order, both outlive the handler.
    FakeController m_proxy;
    S4MK2LEDs m_leds;
    DirixS4MK2::MapHandler m_handler{&m_proxy, 0};
};

TEST_P(S4MK2Colours, SetTheLEDsOfTheControl) {
    const ColourCase& c = GetParam();
    AssignmentMap page("page", 0);
    // The vector has its full size before addresses are taken from it. Growing it later would
    // leave the pointers in ledChildren dangling.
    std::vector<Assignment> children(c.children, Assignment(KindLed, "child"));
    for (size_t i = 0; i < children.size(); ++i) {
        children[i].led.colorMode = c.mode;
        children[i].led.colorOnIndex = c.onIndex;
        children[i].led.colorOffIndex = c.offIndex;
        children[i].normalizedValue = c.values[i];
    }
    // Without an assignment the page stays empty, and the step has to leave the LED alone.
    if (c.assigned) {
        auto a = std::make_unique<Assignment>(KindButton, "Control");
        a->setBehavior(IButtonAssignment::BehaviorToggle, true);
        a->normalizedValue = c.lit ? 1.0f : 0.0f;
        a->lastExtValue = c.packed;
        for (Assignment& child : children)
            a->ledChildren.push_back(&child);
        page.addAssignment(std::move(a), ControlClass::Button | c.control, 0, c.feedback);
        // Confirms that the value set above really makes the button lit or unlit, since the
        // expected colours rest on it.
        ASSERT_EQ(page.findAssignmentById("Control")->isLit(), c.lit);
    }
    const bool rgb = c.control == kRGBControl;
    const uint32_t led = rgb ? kRGBLed : kSingleLed;
    // The preset also makes "dark" observable: a step that turns the LED off has to change 50 to
    // 0.
    if (rgb)
        m_leds.setRGB(led, kUntouched, kUntouched, kUntouched);
    else
        m_leds.setLED(led, kUntouched);

    const bool changed = m_handler.updateRGBLEDs(page);

    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < (rgb ? 3u : 1u); ++i)
        bytes.push_back(m_leds.ledByte(led + i));
    EXPECT_EQ(bytes, c.expected);
    const bool untouched = bytes == std::vector<uint8_t>(rgb ? 3 : 1, kUntouched);
    // The return value must tell whether a byte changed. The second call finds the wanted levels
    // already stored and therefore has to return false.
    EXPECT_EQ(changed, !untouched);
    EXPECT_FALSE(m_handler.updateRGBLEDs(page)) << "the same page again changes nothing";
}

// Comparisons with NaN are false, so a plain clamp would let it through; as a brightness it has to
// end up as 0, which is black.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// In palette mode the lit state picks the index: 6 lit gives 0, 127, 3 and 16 unlit gives 0, 0, 0.
// In the other modes the "on" index serves both states, bright or dim: 9 gives 0, 25, 127 lit and
// 0, 2, 7 unlit. Index 40 ends at white, 127 bright and 11 dim. Unlit and feedback off differ on a
// single LED, 128 against 0.
const ColourCase kColours[] = {
    {.name = "PaletteModeLitUsesTheOnColour", .onIndex = 6, .offIndex = 16, .expected = {0, 127, 3}},
    {.name = "PaletteModeUnlitUsesTheOffColour", .lit = false, .onIndex = 6, .offIndex = 16, .expected = {0, 0, 0}},
    {.name = "PaletteModeOnIndex40IsWhite", .onIndex = 40, .expected = {127, 127, 127}},
    {.name = "PaletteModeNegativeOffIndexIsWhite", .lit = false, .offIndex = -3, .expected = {127, 127, 127}},
    {.name = "HSBModeTakesTheThreeChildValues", .mode = 2, .values = {0.0f, 1.0f, 1.0f}, .expected = {127, 0, 0}},
    {.name = "HSBModeKeepsValuesWithinTheirRange", .mode = 2, .values = {2.0f, -1.0f, kNaN}, .expected = {0, 0, 0}},
    {.name = "HostModePackedIndex25UsesColour18", .mode = 3, .packed = 25 | 3 << 5, .expected = {35, 40, 40}},
    {.name = "HostModePackedDimLevel", .mode = 3, .packed = 5 | 1 << 5, .expected = {9, 8, 0}},
    {.name = "HostModeColourZeroIsDark", .mode = 3, .packed = 0 | 3 << 5, .expected = {0, 0, 0}},
    {.name = "OtherModeLitIsBright", .mode = 0, .onIndex = 9, .expected = {0, 25, 127}},
    {.name = "OtherModeUnlitIsDim", .lit = false, .mode = 0, .onIndex = 9, .expected = {0, 2, 7}},
    {.name = "OtherModeOnIndex40IsLimited", .lit = false, .mode = 7, .onIndex = 40, .expected = {11, 11, 11}},
    {.name = "FeedbackOffDarkensTheRGBLED", .feedback = false, .onIndex = 6, .expected = {0, 0, 0}},
    {.name = "FeedbackOffWithTwoChildrenDarkensTheRGBLED", .children = 2, .feedback = false, .expected = {0, 0, 0}},
    {.name = "TwoChildrenWithFeedbackLeaveTheLEDs",
     .children = 2,
     .onIndex = 6,
     .expected = {kUntouched, kUntouched, kUntouched}},
    {.name = "NoAssignmentLeavesTheLEDs", .assigned = false, .expected = {kUntouched, kUntouched, kUntouched}},
    {.name = "SingleLEDLit", .control = kSingleControl, .children = 0, .expected = {228}},
    {.name = "SingleLEDUnlit", .control = kSingleControl, .children = 0, .lit = false, .expected = {128}},
    {.name = "SingleLEDFeedbackOffTurnsItOff",
     .control = kSingleControl,
     .children = 0,
     .feedback = false,
     .expected = {0}},
    {.name = "ChildrenOnAControlWithoutRGBLEDLeaveItsLED",
     .control = kSingleControl,
     .onIndex = 6,
     .expected = {kUntouched}},
};

INSTANTIATE_TEST_SUITE_P(DirixS4MK2, S4MK2Colours, testing::ValuesIn(kColours),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST(DirixS4MK2RGBLeds, BrightAndDimColoursAreThoseOfTheDevicePalette) {
    // A few rows of the device's palette as 7-bit levels: bright, then dim.
    const uint8_t rows[][7] = {
        {0, 127, 0, 0, 12, 0, 0},        {3, 127, 58, 0, 12, 6, 0}, {8, 0, 98, 82, 0, 7, 6},
        {14, 100, 0, 92, 6, 0, 4},       {16, 0, 0, 0, 0, 0, 0},    {17, 35, 40, 40, 11, 14, 11},
        {18, 127, 127, 127, 11, 11, 11},
    };
    FakeController proxy;
    S4MK2LEDs leds;
    proxy.leds = &leds;
    DirixS4MK2::MapHandler handler(&proxy, 0);
    // A row holds the palette index, three bright levels and three dim ones. Index 3 must give
    // 127, 58, 0 when lit and 12, 6, 0 when not.
    for (const auto& row : rows) {
        for (const bool lit : {true, false}) {
            AssignmentMap page("page", 0);
            std::vector<Assignment> children(3, Assignment(KindLed, "child"));
            // Mode and index are set on the first child only, so the step has to take both from
            // there for the whole RGB LED.
            children[0].led.colorMode = 0;
            children[0].led.colorOnIndex = row[0];
            auto a = std::make_unique<Assignment>(KindButton, "Control");
            a->setBehavior(IButtonAssignment::BehaviorToggle, true);
            a->normalizedValue = lit ? 1.0f : 0.0f;
            for (Assignment& child : children)
                a->ledChildren.push_back(&child);
            page.addAssignment(std::move(a), ControlClass::Button | kRGBControl, 0, true);
            // The result is not compared, because a step may rightly change nothing: index 16 is
            // 0, 0, 0 both bright and dim.
            handler.updateRGBLEDs(page);
            // The column where the three levels start: 1 for bright, 4 for dim.
            const size_t at = lit ? 1 : 4;
            EXPECT_EQ(leds.ledByte(kRGBLed), row[at]) << "row " << int(row[0]) << (lit ? " bright" : " dim");
            EXPECT_EQ(leds.ledByte(kRGBLed + 1), row[at + 1]) << "row " << int(row[0]);
            EXPECT_EQ(leds.ledByte(kRGBLed + 2), row[at + 2]) << "row " << int(row[0]);
        }
    }
}

TEST(DirixS4MK2RGBLeds, DefaultDeckPageSetsOnlyTheLEDsOfItsControls) {
    FakeController proxy;
    S4MK2LEDs leds;
    proxy.leds = &leds;
    DirixS4MK2::MapHandler handler(&proxy, 0);
    const DirixS4MK2::Map map(0);
    // Marks each LED that the device's table gives to some control, three in a row for an RGB LED
    // and one for a single LED. The page steps below may write to no others.
    std::vector<bool> owned(leds.ledCount(), false);
    for (uint32_t i = 0; i < DirixS4MK2::MapHandler::kLedControlCount; ++i) {
        uint32_t led = 0;
        if (LEDTables::findRGBButtonLED(LEDTables::SpindraDirixS4MK2, i, 0, led))
            owned[led] = owned[led + 1] = owned[led + 2] = true;
        if (LEDTables::findButtonLED(LEDTables::SpindraDirixS4MK2, i, led, false))
            owned[led] = true;
    }
    for (uint32_t collection : {0u, 1u, 2u}) {
        const AssignmentMap* page = map.collectionAt(collection)->currentPage();
        // The page is dereferenced below, so a collection without a current page has to end the
        // test here.
        ASSERT_NE(page, nullptr);
        // Clearing the store for each page keeps the previous page's colours from being mistaken
        // for this one's.
        for (uint32_t i = 0; i < leds.ledCount(); ++i)
            leds.setLED(i, 0);
        // The deck pages hold buttons with LEDs; the mixer page holds none of the LED-bearing controls.
        EXPECT_EQ(handler.updateRGBLEDs(*page), collection != 1) << "collection " << collection;
        for (uint32_t i = 0; i < leds.ledCount(); ++i)
            if (!owned[i]) {
                EXPECT_EQ(leds.ledByte(i), 0) << "LED " << i << " belongs to no LED-bearing control";
            }
        EXPECT_FALSE(handler.updateRGBLEDs(*page));
    }
}

TEST(DirixS4MK2RGBLeds, WithoutAnLEDInterfaceNothingChanges) {
    // proxy.leds is left unset on purpose. The page holds a button that has an LED, so the step
    // has work to do and must still return false.
    FakeController proxy;
    DirixS4MK2::MapHandler handler(&proxy, 0);
    AssignmentMap page("page", 0);
    page.addAssignment(std::make_unique<Assignment>(KindButton, "Control"), ControlClass::Button | kSingleControl, 0,
                       true);
    EXPECT_FALSE(handler.updateRGBLEDs(page));
}

} // namespace
} // namespace OV::QHL2::Spindra
