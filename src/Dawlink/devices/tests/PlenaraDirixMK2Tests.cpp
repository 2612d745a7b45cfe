// The second-generation S keyboard over a simulated unit: its detectors, knob page and raw report, the values and
// their reports, the two LED reports against what the device shows, the unit number and user data, and its screens
// when the bulk interface cannot be matched.

#include "KeyboardTestSupport.h"

#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/QHL2/DeviceCatalog.h"
#include "OV/UIA/Picture.h"

#include "OV/QHL2/SERVER/devices/USBDevice.h"

#include <algorithm>
#include <chrono>

namespace OV::QHL2::Testing {
namespace {

using namespace Plenara;
using namespace Plenara::DirixMK2;
namespace Product = DeviceIds::Product;

constexpr uint32_t kFamily = uint32_t(Product::kPlenaraDirixS49MK2) << 16;

class DirixMK2Test : public KeyboardFixture {
protected:
    std::unique_ptr<Device> openDevice(const std::vector<uint8_t>& userData = {},
                                       uint16_t product = Product::kPlenaraDirixS49MK2) {
        auto device = std::make_unique<Device>(log.callback());
        device->bulkDisplay().setWait([this](std::chrono::milliseconds time) { waited += time; });
        unit = plugKeyboard(product, dirixMK2Descriptor());
        if (!userData.empty()) {
            unit->setFeatureReport(userData);
        }
        EXPECT_TRUE(device->open(unit->description().path));
        return device;
    }
    static std::vector<uint8_t> padded(std::vector<uint8_t> bytes, size_t size) {
        bytes.resize(size, 0);
        return bytes;
    }

    EventLog log;
    std::shared_ptr<SimulatedDevice> unit;
    std::chrono::milliseconds waited{0};
};

TEST_F(DirixMK2Test, PedalDetectorsAreButtons64And67AndTheirOwnValues) {
    auto device = openDevice();
    log.take();
    auto report = zeroReport(1, 32);
    report[9] = 0x09; // bits 0 and 3
    report[31] = 0xFD;
    feed(*device, report);
    EXPECT_EQ(valueEvents(log), (std::vector<std::pair<uint32_t, int32_t>>{{kPdlA, 1}, {kPdlB, 1}, {kRKey, -3}}));
    std::vector<uint32_t> buttons;
    for (const auto& event : log.ofType(kButtonEvent)) {
        buttons.push_back(event.index);
    }
    EXPECT_EQ(buttons, (std::vector<uint32_t>{64, 67}));
    EXPECT_EQ(value(*device, kPdlA), 1u);
    EXPECT_EQ(value(*device, kPdlB), 1u);
    log.take();
    feed(*device, report);
    EXPECT_TRUE(log.ofType(kValueChangedEvent).empty());
    report[9] = 0x08;
    feed(*device, report);
    EXPECT_EQ(valueEvents(log), (std::vector<std::pair<uint32_t, int32_t>>{{kPdlA, 0}}));
}

TEST_F(DirixMK2Test, TheKnobPageReportSendsAChangeOnly) {
    auto device = openDevice();
    log.take();
    feed(*device, {15, 3});
    feed(*device, {15, 3});
    feed(*device, {15});
    EXPECT_EQ(valueEvents(log), (std::vector<std::pair<uint32_t, int32_t>>{{kCPag, 3}}));
    EXPECT_EQ(log.take().size(), 1u) << "no report events for the page report";
    EXPECT_EQ(value(*device, kCPag), 3u);
}

TEST_F(DirixMK2Test, TheRawReportReachesItsHandlerFromFiftyPayloadBytes) {
    auto device = openDevice();
    std::vector<size_t> received;
    device->setRawReportHandler([&](std::span<const uint8_t> payload) { received.push_back(payload.size()); });
    auto raw = zeroReport(0xAA, 51);
    feed(*device, raw);
    raw.pop_back();
    feed(*device, raw);
    EXPECT_EQ(received, std::vector<size_t>{50});

    setInput(zeroReport(0xAA, 52));
    device->pollRawReport();
    EXPECT_EQ(received, (std::vector<size_t>{50, 51}));
    device->setRawReportHandler({});
    device->pollRawReport();
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(DirixMK2Test, ValueReports) {
    auto device = openDevice();
    EXPECT_TRUE(device->setValueU(kLED1, 50));
    EXPECT_TRUE(device->setValueU(kLED1, 250));
    EXPECT_EQ(value(*device, kLED1), 100u);
    EXPECT_TRUE(device->setValueU(kLED1, 100)) << "unchanged";
    EXPECT_EQ(outputsOf(*unit, 0xF3, 2), (std::vector<std::vector<uint8_t>>{{0xF3, 0x32}, {0xF3, 0x64}}));

    EXPECT_TRUE(device->setValueU(kPdAI, 7));
    EXPECT_TRUE(device->setValueU(kPdAI, 1)) << "already inverted";
    EXPECT_TRUE(device->setValueU(kPdBM, 2));
    EXPECT_TRUE(device->setValueU(kPdBM, 4)) << "no mode";
    EXPECT_TRUE(device->setValueU(kPdAM, 3)) << "the mode it has";
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33),
              (std::vector<std::vector<uint8_t>>{padded({0xF4, 0x22, 0x01, 0x03, 0x07}, 33),
                                                 padded({0xF4, 0x22, 0x00, 0x03, 0x02}, 33)}));
    EXPECT_EQ(value(*device, kPdAI), 1u);
    EXPECT_EQ(value(*device, kPdAM), 3u);
    EXPECT_EQ(value(*device, kPdBM), 2u);
    EXPECT_EQ(value(*device, kPdBI), 0u);

    ASSERT_TRUE(device->setDeviceMode(FourCC::App));
    ASSERT_TRUE(device->setDeviceMode(FourCC::MIDI));
    EXPECT_EQ(outputsOf(*unit, 0xA0, 3), (std::vector<std::vector<uint8_t>>{{0xA0, 0x00, 0x10}, {0xA0, 0x93, 0x00}}));
    for (const uint32_t readOnly : {kCPag, FourCC::Keys, kPdlA, kPdlB, kRKey}) {
        EXPECT_TRUE(device->setValueU(readOnly, 9));
    }
    device->sendPedalConfig(2);
    EXPECT_EQ(outputsOf(*unit, 0xF4, 33).size(), 2u) << "no third pedal";
}

TEST_F(DirixMK2Test, TheLEDReportsGoOutWhenTheDeviceDoesNotShowThemYet) {
    auto device = openDevice();
    ASSERT_TRUE(device->flush(false));
    EXPECT_EQ(outputsOf(*unit, 0x80, 70).size(), 1u);
    EXPECT_EQ(outputsOf(*unit, 0x81, 89).size(), 1u);

    device->setLED(100, 0x11);
    ASSERT_TRUE(device->flush(false));
    EXPECT_EQ(outputsOf(*unit, 0x80, 70).size(), 1u) << "its bytes are shown";
    const auto keys = outputsOf(*unit, 0x81, 89);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.back()[1 + 100 - 69], 0x11);

    ASSERT_TRUE(device->flush(true));
    EXPECT_EQ(outputsOf(*unit, 0x80, 70).size(), 2u) << "forced";
    EXPECT_EQ(outputsOf(*unit, 0x81, 89).size(), 3u);

    device->setLED(0, 0x21);
    failWrites = true;
    EXPECT_FALSE(device->flush(false));
    failWrites = false;
    const size_t before = outputsOf(*unit, 0x80, 70).size();
    ASSERT_TRUE(device->flush(false)) << "the failed report again";
    const auto buttons = outputsOf(*unit, 0x80, 70);
    ASSERT_EQ(buttons.size(), before + 1);
    EXPECT_EQ(buttons.back()[1], 0x21);
}

TEST_F(DirixMK2Test, LEDTable) {
    Device device;
    struct Case {
        uint32_t elementClass;
        uint32_t element;
        uint32_t index;
        uint8_t kind;
        uint8_t groupKind;
        uint8_t groupSize;
    };
    const Case cases[] = {{Interfaces::kButtonElement, 0, 6, Interfaces::kIndexedLED, 0, 0},
                          {Interfaces::kButtonElement, 15, 14, Interfaces::kMonoLED, 0, 0},
                          {Interfaces::kButtonElement, 58, 41, Interfaces::kMonoLED, 0, 0},
                          {Interfaces::kEncoderElement, 0, 11, Interfaces::kIndexedLED, 1, 4},
                          {Interfaces::kTouchStripElement, 0, 44, Interfaces::kIndexedLED, 2, 25},
                          {Interfaces::kKeyElement, 87, 156, Interfaces::kIndexedLED, 0, 0}};
    for (const Case& c : cases) {
        Interfaces::LEDInfo info;
        ASSERT_TRUE(device.getLEDIndex(c.elementClass, c.element, info)) << c.elementClass << " " << c.element;
        EXPECT_EQ(info.index, c.index);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.groupKind, c.groupKind);
        EXPECT_EQ(info.groupSize, c.groupSize);
    }
    Interfaces::LEDInfo info;
    EXPECT_FALSE(device.getLEDIndex(Interfaces::kButtonElement, 31, info));
    EXPECT_FALSE(device.getLEDIndex(Interfaces::kKeyElement, 88, info));
    info.index = 157;
    EXPECT_FALSE(device.getLEDRange(info));
}

TEST_F(DirixMK2Test, UserDataSettingsAndTheUnitNumber) {
    TraceCapture trace({"Device", "PlenaraDirixMK2"});
    auto data = userDataReport(kFamily | 2, 0x33);
    data[5] = 7;     // unit: reads as 0
    data[6] = 60;    // screen brightness
    data[7] = 101;   // LED brightness: stays 100
    data[15] = 0x04; // pedal B: inverted, no mode: mode 1
    data[16] = 0x04; // pedal A: inverted, no mode: mode 3
    auto device = openDevice(data);
    uint8_t unitNumber = 9;
    ASSERT_TRUE(device->getUnitNumber(unitNumber));
    EXPECT_EQ(unitNumber, 0);
    EXPECT_EQ(device->bulkDisplay().getBrightness(0), 60u);
    EXPECT_EQ(value(*device, kLED1), 100u);
    EXPECT_EQ(value(*device, kPdBM), 1u);
    EXPECT_EQ(value(*device, kPdBI), 1u);
    EXPECT_EQ(value(*device, kPdAM), 3u);
    EXPECT_EQ(value(*device, kPdAI), 1u);

    EXPECT_FALSE(device->setUnitNumber(5));
    EXPECT_TRUE(featureWrites(*unit, 0xD0).empty());
    EXPECT_TRUE(device->setUnitNumber(2));
    const auto written = featureWrites(*unit, 0xD0);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0][1], 2) << "a version other than 0 stays";
    EXPECT_EQ(written[0][5], 2);
    EXPECT_EQ(written[0][6], 60);
    EXPECT_EQ(written[0][7], 100);
    EXPECT_EQ(written[0][15], 0x05);
    EXPECT_EQ(written[0][16], 0x07);
    EXPECT_EQ(written[0][8], 0x33) << "kept as read";
    EXPECT_NE(trace.text().find("Device: Changing DeviceID of Plenara Dirix MK2 (KB-1) from 0 to 2"), std::string::npos)
        << trace.text();
}

TEST_F(DirixMK2Test, KeysFollowTheProduct) {
    const std::pair<uint16_t, uint32_t> cases[] = {
        {Product::kPlenaraDirixS49MK2, 49}, {Product::kPlenaraDirixS61MK2, 61}, {Product::kPlenaraDirixS88MK2, 88}};
    for (const auto& [product, keys] : cases) {
        auto device = openDevice({}, product);
        EXPECT_EQ(value(*device, FourCC::Keys), keys);
        device->close();
        m_bus->unplug(unit->description().path);
    }
}

SimulatedDeviceDescription bulkInterface(const std::string& serial) {
    const InterfaceDescriptor* record =
        findCatalogRecord(DeviceIds::kVendorId, Product::kPlenaraDirixS49MK2, kVendorUSB);
    SimulatedDeviceDescription bulk =
        driverDevice(Platform::SimulatedEventFormat::ClassDriver, serial, Product::kPlenaraDirixS49MK2);
    if (record != nullptr) {
        bulk.interfaceClass = std::string(record->windowsId.data(), record->windowsId.size());
    }
    return bulk;
}

TEST_F(DirixMK2Test, TheScreensDrawThroughTheBulkInterfaceOfTheSameSerial) {
    auto other = plug(bulkInterface("OTHER"));
    auto bulkUnit = plug(bulkInterface("KB-1"));
    auto device = openDevice();
    ASSERT_TRUE(device->bulkDisplay().isBulkOpen());
    EXPECT_EQ(waited.count(), 0);
    UIA::Picture picture;
    ASSERT_TRUE(picture.setSize(480, 272, true));
    picture.fill(0xFF102030);
    EXPECT_TRUE(device->getLCDDisplay()->sendPicture(1, picture, 0, nullptr));
    using Platform::SimulatedRequestOp;
    EXPECT_EQ(writesOf(*bulkUnit, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData).size(), 1u);
    EXPECT_TRUE(writesOf(*other, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData).empty());
    device->close();
    EXPECT_FALSE(device->bulkDisplay().isBulkOpen()) << "let go before the close";
}

// Supplies no bulk device, counting the requests.
class NoBulkDevice : public BulkDeviceProvider {
public:
    std::unique_ptr<OVUCDevice> provideBulkDevice() override {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

// The agent asks for string descriptors in language 0: a class-driver interface that answers only 0x0409 opens
// with empty texts, so the screens cannot match it by serial number: a second search 500 ms later, then the
// provider. Without a bulk device the pictures go out as HID output reports 0xE0 + screen: the pixels of the colour
// format as big-endian RGB565, strips of at most 256 bytes a row, as many rows as fit.
TEST_F(DirixMK2Test, ABulkInterfaceAnsweringOnlyEnglishIsNotMatchedInTheAgentAndPicturesTakeOutputReports) {
    const uint16_t previous = stringDescriptorLanguage();
    setStringDescriptorLanguage(0);
    SimulatedDeviceDescription bulk = bulkInterface("KB-1");
    bulk.stringLanguages = {0x0409};
    auto bulkUnit = plug(bulk);

    OVUCDevice direct;
    ASSERT_TRUE(direct.open(bulkUnit->description().path)) << "opens without its texts";
    EXPECT_TRUE(direct.info().serialNumber.empty());
    EXPECT_TRUE(direct.info().product.empty());
    direct.close();

    NoBulkDevice provider;
    auto device = std::make_unique<Device>();
    device->bulkDisplay().setWait([this](std::chrono::milliseconds time) { waited += time; });
    device->bulkDisplay().setFallbackProvider(&provider);
    unit = plugKeyboard(Product::kPlenaraDirixS49MK2, dirixMK2Descriptor());
    ASSERT_TRUE(device->open(unit->description().path));
    EXPECT_FALSE(device->bulkDisplay().isBulkOpen());
    // The second search comes 500 ms after the first began: the wait is what is left of that after the first.
    EXPECT_GT(waited.count(), 0) << "searched a second time";
    EXPECT_LE(waited.count(), 500);
    EXPECT_EQ(provider.asked, 1);
    UIA::Picture picture;
    ASSERT_TRUE(picture.setSize(480, 272, true));
    picture.fill(0xFF102030);
    // The output reports of the writes from `from` (a write count) on.
    const auto reportsSince = [&](uint64_t from) {
        const std::vector<Platform::SimulatedHostWrite> writes = unit->hostWrites();
        const std::size_t fresh = std::size_t(std::min<uint64_t>(unit->hostWriteCount() - from, writes.size()));
        std::vector<std::vector<uint8_t>> reports;
        for (std::size_t i = writes.size() - fresh; i < writes.size(); ++i) {
            if (writes[i].op == Platform::SimulatedRequestOp::WriteReport)
                reports.push_back(writes[i].bytes);
        }
        return reports;
    };
    uint64_t from = unit->hostWriteCount();
    EXPECT_TRUE(device->getLCDDisplay()->sendPicture(0, picture, 0, nullptr));
    EXPECT_TRUE(writesOf(*bulkUnit, Platform::SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData).empty());
    // 480 pixels of two bytes make 960 bytes a row: four strips of 120 pixels (240 bytes), one row a report.
    std::vector<std::vector<uint8_t>> reports = reportsSince(from);
    ASSERT_EQ(reports.size(), 4u * 272u);
    EXPECT_EQ(reportHeader(reports.front()), "E0 0 0 120 1");
    EXPECT_EQ(reportHeader(reports.back()), "E0 360 271 120 1");
    // 0x102030 in RGB565: red 0x10 >> 3 = 2, green 0x20 >> 2 = 8, blue 0x30 >> 3 = 6: 0x1106.
    const std::vector<uint8_t>& first = reports.front();
    ASSERT_GE(first.size(), ScreenOutputReport::kPixelsOffset + 240u);
    for (std::size_t i = 0; i < 240; i += 2) {
        ASSERT_EQ(first[ScreenOutputReport::kPixelsOffset + i], 0x11) << i;
        ASSERT_EQ(first[ScreenOutputReport::kPixelsOffset + i + 1], 0x06) << i;
    }
    // The second screen, a region: the left edge made even for the two-byte format.
    from = unit->hostWriteCount();
    const Rect region{101, 100, 140, 120};
    EXPECT_TRUE(device->getLCDDisplay()->sendPicture(1, picture, 0, &region));
    reports = reportsSince(from);
    ASSERT_EQ(reports.size(), 7u) << "40 pixels of 20 rows: 80 bytes a row, three rows a report";
    EXPECT_EQ(reportHeader(reports.front()), "E1 100 100 40 3");
    EXPECT_EQ(reportHeader(reports.back()), "E1 100 118 40 2");

    device->close();
    setStringDescriptorLanguage(0x0409);
    ASSERT_TRUE(direct.open(bulkUnit->description().path));
    EXPECT_EQ(direct.info().serialNumber, "KB-1") << "Devicehost's language";
    setStringDescriptorLanguage(previous);
}

} // namespace
} // namespace OV::QHL2::Testing
