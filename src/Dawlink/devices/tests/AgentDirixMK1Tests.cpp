// The first-generation S keyboard in the agent: the hardware service's class, its LED levels taken back from the
// device's brightness bytes with exact halves rounding to the even neighbour; its button-LED interface.

#include "KeyboardTestSupport.h"

#include "OV/Dawlink/AgentDirixMK1.h"

#include <map>

namespace OV::QHL2::Testing {
namespace {

namespace Product = DeviceIds::Product;
namespace Keyboard = Plenara::DirixMK1;

class AgentDirixMK1 : public KeyboardFixture {
protected:
    // The dim level the device reads back from user data with on byte 100 and dim byte 1: 2.5 before rounding.
    uint32_t dimLevelReadBy(Keyboard::Device& device) {
        auto unit = plugKeyboard(Product::kPlenaraDirixS49MK1,
                                 descriptorOf({{ReportKind::Input, 1, 37},
                                               {ReportKind::Output, 0x80, 25},
                                               {ReportKind::Feature, 0xD0, 32},
                                               {ReportKind::Feature, 0xD8, 32}}),
                                 "MK1-" + std::to_string(++m_units));
        auto data = userDataReport(uint32_t(Product::kPlenaraDirixS49MK1) << 16 | 1, 0xFF);
        data[6] = 100; // on brightness
        data[7] = 1;   // dim brightness
        unit->setFeatureReport(data);
        EXPECT_TRUE(device.open(unit->description().path));
        uint32_t dim = 0;
        EXPECT_TRUE(device.getValueU(Keyboard::kLED0, dim));
        device.close();
        return dim;
    }

private:
    int m_units = 0;
};

TEST_F(AgentDirixMK1, LEDLevelsRoundHalvesToEvenWhereDevicehostsRoundAway) {
    Keyboard::Device devicehosts;
    EXPECT_EQ(dimLevelReadBy(devicehosts), 3u);
    auto agents = Keyboard::makeAgentDevice();
    EXPECT_EQ(dimLevelReadBy(*agents), 2u);
}

// The agent keeps a returning keyboard's controller and its device object: the unit that arrives shows its power-on
// LEDs, so the first flush after the open sends both LED reports again, unchanged bytes or not.
TEST_F(AgentDirixMK1, AReturningUnitGetsBothLEDReportsAgain) {
    auto device = Keyboard::makeAgentDevice();
    const auto descriptor = descriptorOf({{ReportKind::Input, 1, 37},
                                          {ReportKind::Output, 0x80, 25},
                                          {ReportKind::Output, 0x82, 3 * 49},
                                          {ReportKind::Feature, 0xD0, 32},
                                          {ReportKind::Feature, 0xD8, 32}});
    for (int plug = 1; plug <= 3; ++plug) {
        SCOPED_TRACE(plug);
        auto unit = plugKeyboard(Product::kPlenaraDirixS49MK1, descriptor, "MK1-RETURNS");
        ASSERT_TRUE(device->open(unit->description().path));
        ASSERT_TRUE(device->getLEDs()->setLED(3, 127) || plug > 1) << "the byte is new at the first plug only";
        EXPECT_TRUE(device->flush(true));
        EXPECT_EQ(outputsOf(*unit, 0x80, 26).size(), 1u);
        EXPECT_EQ(outputsOf(*unit, 0x82, 1 + 3 * 49).size(), 1u);
        device->close();
        m_bus->unplug(unit->description().path);
    }
}

TEST(AgentDirixMK1ButtonLeds, TheTableTellsWhichButtonsHaveAnLedAndWhichOfThemTwoColours) {
    using Keyboard::ButtonLeds;
    ASSERT_TRUE(ButtonLeds::find(16).has_value());
    EXPECT_EQ(ButtonLeds::find(16)->first, 0u);
    EXPECT_FALSE(ButtonLeds::find(16)->isTwoColour());
    const auto six = ButtonLeds::find(6);
    ASSERT_TRUE(six.has_value());
    ASSERT_TRUE(six->isTwoColour());
    EXPECT_EQ(six->first, 21u);
    EXPECT_EQ(*six->second, 22u);
    EXPECT_EQ(*ButtonLeds::find(7)->second, 24u);
    EXPECT_FALSE(ButtonLeds::find(0).has_value()) << "button 0 has no LED";
    EXPECT_FALSE(ButtonLeds::find(37).has_value());
}

TEST(AgentDirixMK1ButtonLeds, ATwoColourLedLightsOneColourByTheLevelAndTheOtherGoesDark) {
    using Keyboard::ButtonLeds;
    std::map<uint32_t, uint8_t> written;
    const ButtonLeds::Sink sink = [&](uint32_t led, uint8_t value) { written[led] = value; };
    struct Case {
        uint8_t level;
        std::map<uint32_t, uint8_t> leds;
    };
    for (const Case& c : {Case{0, {{21, 228}, {22, 0}}}, Case{1, {{21, 255}, {22, 0}}}, Case{2, {{21, 0}, {22, 228}}},
                          Case{3, {{21, 0}, {22, 255}}}}) {
        written.clear();
        EXPECT_TRUE(ButtonLeds::setTwoColour(6, c.level, sink));
        EXPECT_EQ(written, c.leds) << "level " << int(c.level);
    }
    written.clear();
    EXPECT_FALSE(ButtonLeds::setTwoColour(6, 4, sink)) << "no level 4";
    EXPECT_FALSE(ButtonLeds::setTwoColour(16, 2, sink)) << "a one-colour LED";
    EXPECT_FALSE(ButtonLeds::clearTwoColour(0, sink)) << "no LED";
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(ButtonLeds::clearTwoColour(7, sink));
    EXPECT_EQ(written, (std::map<uint32_t, uint8_t>{{23, 0}, {24, 0}}));
}

} // namespace
} // namespace OV::QHL2::Testing
