/*
 * Checks how pictures reach a screen device through its separate bulk interface, and what happens
 * when that interface is late or absent. Initializing looks for a bulk interface with the screens'
 * serial, waits and retries, asks a fallback provider and at last settles for HID output reports.
 * The tests read the bytes back from the simulated devices, for full frames, changes against a
 * previous picture and ready-made frame data. Calibration goes another way, as feature reports to
 * the screen device.
 */
#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "devices/BulkDisplayImplementation.h"

namespace OV::QHL2::Testing {
namespace {

using OV::UIA::Picture;
using Platform::SimulatedEventFormat;
using Platform::SimulatedRequestOp;

constexpr uint16_t kProduct = DeviceIds::kBulkDisplayProductId;

SimulatedDeviceDescription bulkDevice(const std::string& serial) {
    SimulatedDeviceDescription d = driverDevice(SimulatedEventFormat::ClassDriver, serial, kProduct);
    d.interfaceClass = std::string(DeviceIds::kOvbdInterfaceGuid);
    return d;
}

std::vector<std::vector<uint8_t>> bulkWrites(const SimulatedDevice& device) {
    return writesOf(device, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData);
}

// Opens a fresh device for each request and hands its ownership to the caller, or null if the open
// fails. The count includes failed requests.
class OneDevice : public BulkDeviceProvider {
public:
    explicit OneDevice(std::string path) : m_path(std::move(path)) {}
    std::unique_ptr<OVUCDevice> provideBulkDevice() override {
        ++asked;
        auto device = std::make_unique<OVUCDevice>();
        return device->open(m_path) ? std::move(device) : nullptr;
    }
    int asked = 0;

private:
    std::string m_path;
};

class BulkDisplayTest : public ScreenFixture {
protected:
    // Two 480 x 272 screens of the format; the bulk interface of the same serial, beside one of another.
    std::unique_ptr<BulkDisplayImplementation> screensWithBulk(uint8_t format) {
        // A second interface with a foreign serial, so that a lookup that ignored the serial could
        // be caught writing to the wrong device.
        m_other = plug(bulkDevice("OTHER"));
        m_bulk = plug(bulkDevice("SCREEN1"));
        m_screenDevice = openScreens(kProduct, 480, 272, format, 2);
        auto screens = std::make_unique<BulkDisplayImplementation>(m_owner, 480, 272, format, 2);
        // Must be set before initialize(), which does the lookup and its waiting. The replacement
        // only adds up the time, so no test really sleeps.
        screens->setWait([this](std::chrono::milliseconds time) { m_waited += time; });
        screens->initialize();
        return screens;
    }

    std::shared_ptr<SimulatedDevice> m_other;
    std::shared_ptr<SimulatedDevice> m_bulk;
    std::shared_ptr<SimulatedDevice> m_screenDevice;
    std::chrono::milliseconds m_waited{0};
};

TEST_F(BulkDisplayTest, PicturesGoOutAsColourFramesToTheInterfaceOfTheSameSerial) {
    auto screens = screensWithBulk(32);
    ASSERT_TRUE(screens->isBulkOpen());
    EXPECT_EQ(m_owner.maxBulkTransfer, 16u * 480 * 272 * 2 + 68);
    EXPECT_EQ(m_waited.count(), 0) << "found by the first lookup";

    auto picture = filledPicture(480, 272, 0xFF00FF00);
    // One red pixel in a green picture shows where the pixel data starts and in which order its
    // bytes go.
    picture->pixels()[0] = 0xFFFF0000;
    ASSERT_TRUE(screens->sendPicture(1, *picture, 0, nullptr));
    const auto frames = bulkWrites(*m_bulk);
    ASSERT_EQ(frames.size(), 1u) << "screen 1 shares the first screen's device";
    const auto& frame = frames[0];
    ASSERT_EQ(frame.size(), 16u + 480 * 272 * 2 + 4);
    // The header ends in the size, high byte first: 01E0 is 480 and 0110 is 272. In its first
    // word, 01 agrees with screen 1 and 20 with format 32. The pixels follow as 16-bit 5-6-5
    // colour: red is F800, green 07E0.
    EXPECT_EQ(hexOf(frame.data(), 20), "84000120"
                                       "00000000"
                                       "0000000001E00110"
                                       "F80007E0");
    // The last green pixel, then the four bytes that close the frame.
    EXPECT_EQ(hexOf(frame.data() + frame.size() - 6, 6), "07E040000100");
    EXPECT_TRUE(bulkWrites(*m_other).empty());
    EXPECT_TRUE(outputReports(*m_screenDevice).empty());
}

TEST_F(BulkDisplayTest, RunsAgainstThePreviousPictureOnlyCarryTheChange) {
    auto screens = screensWithBulk(96);
    // The same seed gives two equal pictures, so the two pixels set below are the only difference.
    auto previous = noisyPicture(480, 272, 3);
    auto current = noisyPicture(480, 272, 3);
    current->pixels()[100 * 480 + 200] = 0xFF0000FF;
    current->pixels()[100 * 480 + 201] = 0xFF0000FF;
    ASSERT_TRUE(screens->sendPictureChanges(0, *current, nullptr, previous.get()));
    // Region (3, 0, 8, 1) widens to (2, 0, 8, 1); nothing changed there, so nothing goes out, and that is no
    // failure (a caller that took it for one would send the whole screen next).
    const Rect odd{3, 0, 8, 1};
    EXPECT_TRUE(screens->sendPictureChanges(0, *current, &odd, previous.get()));
    const auto frames = bulkWrites(*m_bulk);
    ASSERT_EQ(frames.size(), 1u);
    // Runs count pairs of pixels, 240 to a row: 100 full rows and 100 pairs of the next make
    // 24100, or 005E24 in the skip command.
    const std::size_t before = 100 * 240 + 100; // unchanged pairs before the change
    char skip[9];
    std::snprintf(skip, sizeof skip, "02%06zX", before);
    // After the 16 header bytes come the skip, a count of one pair, two blue pixels of 001F each,
    // and the 02 that begins the next skip.
    EXPECT_EQ(hexOf(frames[0].data() + 16, 13), std::string(skip) + "00000001001F001F" + "02");
    EXPECT_EQ(frames[0].size(), 16u + 4 + 8 + 4 + 4 + 4);
}

TEST_F(BulkDisplayTest, FrameDataGoesOutUnchanged) {
    auto screens = screensWithBulk(96);
    const std::vector<uint8_t> data = {0x84, 0, 1, 0x60, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x40, 0, 1, 0};
    EXPECT_TRUE(screens->writeFrameData({1, 0, 0, uint32_t(data.size()), data}));
    // The stated length is one more than the data holds, so the call is refused and nothing is
    // sent.
    EXPECT_FALSE(screens->writeFrameData({1, 0, 0, uint32_t(data.size()) + 1, data})) << "past the bytes received";
    EXPECT_TRUE(screens->writeFrameData({2, 0, 0, uint32_t(data.size()), data})) << "no screen 2: nothing";
    // Of the three calls only the first reached the device.
    ASSERT_EQ(bulkWrites(*m_bulk).size(), 1u);
    EXPECT_EQ(bulkWrites(*m_bulk)[0], data);
    // Raw bytes go out as they are, without a frame around them, as a second write.
    EXPECT_TRUE(screens->writeBulkBuffer(data.data(), 4));
    EXPECT_EQ(bulkWrites(*m_bulk).size(), 2u);
}

TEST_F(BulkDisplayTest, BulkLookupRetriesThenAsksTheProviderThenFallsBackToReports) {
    // Second lookup: the interface arrives while the first lookup's wait runs.
    m_screenDevice = openScreens(kProduct, 480, 272, 32, 1);
    {
        BulkDisplayImplementation screens(m_owner, 480, 272, 32, 1);
        screens.setWait([this](std::chrono::milliseconds time) {
            m_waited += time;
            // Plugged in from inside the wait, so the first lookup has to miss it and a later one
            // finds it.
            m_bulk = plug(bulkDevice("SCREEN1"));
        });
        screens.initialize();
        EXPECT_TRUE(screens.isBulkOpen());
        EXPECT_GT(m_waited.count(), 0);
        EXPECT_LE(m_waited.count(), 500);
    }
    // The provider's device when no interface of the serial is found.
    auto other = plug(bulkDevice("ELSEWHERE"));
    // With this gone, no interface of the screens' serial is left; the one still plugged in has
    // another serial and is reachable only through the provider.
    m_bus->unplug(m_bulk->description().path);
    // Declared outside the block because the screens get a plain pointer to it and must not
    // outlive it.
    OneDevice provider(other->description().path);
    {
        BulkDisplayImplementation screens(m_owner, 480, 272, 32, 1);
        screens.setWait([](std::chrono::milliseconds) {});
        screens.setFallbackProvider(&provider);
        screens.initialize();
        // Asked once, however many lookups came before.
        EXPECT_EQ(provider.asked, 1);
        EXPECT_TRUE(screens.isBulkOpen());
        auto picture = filledPicture(480, 272, 0);
        EXPECT_TRUE(screens.sendPicture(0, *picture, 0, nullptr));
        EXPECT_EQ(bulkWrites(*other).size(), 1u);
    }
    // Neither: HID output reports.
    BulkDisplayImplementation screens(m_owner, 480, 272, 32, 1);
    screens.setWait([](std::chrono::milliseconds) {});
    screens.initialize();
    // The foreign interface is still on the bus, but without a provider it is not used.
    EXPECT_FALSE(screens.isBulkOpen());
    const Rect corner{0, 0, 4, 1};
    auto picture = filledPicture(480, 272, 0);
    EXPECT_TRUE(screens.sendPicture(0, *picture, 0, &corner));
    ASSERT_EQ(outputReports(*m_screenDevice).size(), 1u);
    // After the report id come x, y, width and height of the corner.
    EXPECT_EQ(reportHeader(outputReports(*m_screenDevice)[0]), "E0 0 0 4 1");
}

TEST_F(BulkDisplayTest, CalibrationTravelsInTheContrastSlot) {
    auto screens = screensWithBulk(32);
    struct Case {
        uint32_t index;
        float value;
    };
    // (screen + 1) x 64 + component; anything else reads 1.0.
    for (const Case& c : {Case{63, 1.0f}, Case{64, 1.0f}, Case{64 + 3, 1.0f}, Case{2 * 64 + 2, 1.0f},
                          Case{3 * 64, 1.0f}, Case{0, 1.0f}})
        EXPECT_FLOAT_EQ(screens->getContrast(c.index), c.value) << c.index;

    EXPECT_TRUE(screens->setContrast(64 + 1, 0.5f));
    EXPECT_TRUE(screens->setContrast(64 + 1, 0.5f)) << "unchanged: no write";
    EXPECT_FALSE(screens->setContrast(64 + 3, 0.2f)) << "component 3 does not exist";
    EXPECT_FALSE(screens->setContrast(63, 0.2f));
    EXPECT_TRUE(screens->setContrast(2 * 64 + 2, 1.7f));
    EXPECT_FLOAT_EQ(screens->getContrast(64 + 1), 0.5f);
    std::vector<std::string> written;
    for (const auto& report : featureWrites(*m_screenDevice))
        written.push_back(hexOf(report));
    // Each write carries all six components after the id F2. Component 1 of screen 0 went from 100
    // (64) to 50 (32); the repeated and the refused calls added no report.
    EXPECT_EQ(written, (std::vector<std::string>{"F2643264646464"})) << "1.7 clamps to 100, which is stored already";

    uint8_t copy[6] = {};
    // Two screens need three bytes each, so a buffer of five is refused.
    EXPECT_FALSE(screens->copyCalibration(copy, 5));
    EXPECT_TRUE(screens->copyCalibration(copy, 6));
    EXPECT_EQ(hexOf(copy, 6), "643264646464");

    screens->resetCalibration();
    EXPECT_TRUE(screens->copyCalibration(copy, 6));
    EXPECT_EQ(hexOf(copy, 6), "FFFFFFFFFFFF");
    EXPECT_FLOAT_EQ(screens->getContrast(64), 1.0f) << "255 reads as 1.0";

    m_screenDevice->setFeatureReport(std::vector<uint8_t>{242, 10, 20, 30, 40, 50, 60});
    EXPECT_TRUE(screens->readCalibration());
    // Component 1 of screen 1 is the fifth value after the id, 50, which reads as 0.5.
    EXPECT_FLOAT_EQ(screens->getContrast(2 * 64 + 1), 0.5f);
    // An answer shorter than three bytes a screen is refused: the calibration keeps what it held.
    m_screenDevice->setFeatureReport(std::vector<uint8_t>{242, 1, 2});
    EXPECT_FALSE(screens->readCalibration());
    EXPECT_TRUE(screens->copyCalibration(copy, 6));
    EXPECT_EQ(hexOf(copy, 6), "0A141E28323C");
    m_owner.connected = false;
    EXPECT_FALSE(screens->readCalibration());
}

} // namespace
} // namespace OV::QHL2::Testing
