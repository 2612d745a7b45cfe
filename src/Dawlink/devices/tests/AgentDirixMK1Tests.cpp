// The first-generation S keyboard in the agent: the hardware service's class, its LED levels taken back from the
// device's brightness bytes with exact halves rounding to the even neighbour.

#include "KeyboardTestSupport.h"

#include "OV/Dawlink/AgentDirixMK1.h"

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

} // namespace
} // namespace OV::QHL2::Testing
