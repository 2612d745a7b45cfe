// The configuration upload through the real keyboard device to a simulated keyboard on the device bus: the reports
// arrive as HID output reports in the firmware's order, and a second upload sends nothing.

#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"

#include "clients/KeyboardMappingClient.h"
#include "devices/PlenaraKeyboardDevice.h"
#include "maps/KeyboardDeviceLink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace OV::QHL2::Testing {
namespace {

namespace Keyboard = Plenara::DirixMK1;
namespace Product = DeviceIds::Product;
using SERVER::KeyboardMK1::KeyboardConfiguration;
using SERVER::KeyboardMK1::KeyboardDeviceLink;
using SERVER::KeyboardMK1::MappingClient;

// The keyboard's reports with the configuration reports added.
std::vector<uint8_t> configurableKeyboardDescriptor() {
    // Both firmware paths of the upload test need their ids here: A1 to A4 for the one, AF, A5, A6
    // and A4 for the other.
    return descriptorOf({{ReportKind::Input, 1, 37},
                         {ReportKind::Input, 15, 1},
                         {ReportKind::Input, 32, 4},
                         {ReportKind::Output, 0x80, 25},
                         {ReportKind::Output, 0x82, 255},
                         {ReportKind::Output, 0xA0, 2},
                         {ReportKind::Output, 0xA1, 176},
                         {ReportKind::Output, 0xA2, 144},
                         {ReportKind::Output, 0xA3, 52},
                         {ReportKind::Output, 0xA4, 128},
                         {ReportKind::Output, 0xA5, 170},
                         {ReportKind::Output, 0xA6, 76},
                         {ReportKind::Output, 0xA7, 12},
                         {ReportKind::Output, 0xAF, 12},
                         {ReportKind::Feature, 0xD0, 32},
                         {ReportKind::Feature, 0xD8, 32}});
}

class KeyboardLinkTest : public ModelFixture {};

// Lists the ids of the configuration reports from index from onwards, as two hex digits each,
// separated by spaces and in the order sent. Ids outside 0xA1 to 0xAF are left out, so an 0x80 or
// 0x82 report between two configuration reports does not disturb the comparison.
std::string idsOf(const std::vector<std::vector<uint8_t>>& reports, size_t from) {
    std::string text;
    char buffer[8];
    for (size_t i = from; i < reports.size(); ++i) {
        // The empty check has to come first, because the id is read from byte 0.
        if (reports[i].empty() || reports[i][0] < 0xA1 || reports[i][0] > 0xAF)
            continue;
        std::snprintf(buffer, sizeof buffer, "%02X", reports[i][0]);
        text += (text.empty() ? "" : " ") + std::string(buffer);
    }
    return text;
}

TEST_F(KeyboardLinkTest, UploadReachesTheSimulatedKeyboard) {
    Keyboard::Device device;
    auto d = modelDevice(Product::kPlenaraDirixS49MK1, configurableKeyboardDescriptor(), "KB-1");
    auto simulated = plugModel(d);
    ASSERT_TRUE(device.open(simulated->description().path));

    KeyboardDeviceLink link(device);
    uint32_t firmware = 0;
    // The version is needed before the upload, because it selects which of two report sequences is
    // expected below.
    ASSERT_TRUE(link.getFirmwareVersion(firmware));
    uint32_t keys = 0;
    ASSERT_TRUE(link.getKeyCount(keys));
    EXPECT_EQ(keys, 49u);

    MappingClient::MapHandler handler;
    KeyboardConfiguration configuration(handler, link);
    configuration.onDeviceConnected();
    // Counted after the connect call, so output reports sent while opening or connecting are not
    // taken for part of the upload.
    const size_t before = outputReports(*simulated).size();
    configuration.uploadConfiguration();
    // Firmware 47 expects four reports, A1 to A4. Firmware 48 expects five, led by AF and with A5
    // twice. A4 closes both sequences.
    const std::string expected = firmware < 48 ? "A1 A2 A3 A4" : "AF A5 A5 A6 A4";
    EXPECT_EQ(idsOf(outputReports(*simulated), before), expected) << "firmware " << firmware;
    // This count covers every output report, not just the ids idsOf lists, so a repeat of any kind
    // fails the check.
    const size_t after = outputReports(*simulated).size();
    configuration.uploadConfiguration();
    EXPECT_EQ(outputReports(*simulated).size(), after);

    // An empty report has no id byte, and the link answers false for it.
    EXPECT_FALSE(link.writeOutputReport({}));
    device.close();
}

} // namespace
} // namespace OV::QHL2::Testing
