/*
 * Drives the screens of two driver-device models against a simulated device and judges them by the
 * vendor commands that device received. Each test ties a screen object, its LED store and one
 * output port to the same opened device, acts on the screen, then compares packet counts before
 * and after. Backlight changes travel through the LED store, while pictures and frames go through
 * the display object, so a display needs its device set and its screen started before anything is
 * drawn.
 */
#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "outputs/FX2LEDOutputs.h"
#include "outputs/FX2Screens.h"
#include "outputs/ServerLEDs.h"

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::Outputs;
using Platform::SimulatedRequestOp;

// The LCD packets (vendor command 8) the device received, without the command number.
std::vector<std::vector<uint8_t>> lcdPackets(const SimulatedDevice& device) {
    // Goes by the first data byte, since LED and LCD traffic share one control code. Dropping that
    // byte lets a test read `back().back()` as the last byte of the newest packet.
    std::vector<std::vector<uint8_t>> packets;
    for (auto& bytes : writesOf(device, SimulatedRequestOp::IoControl, DriverCode::kVendorCommand)) {
        if (!bytes.empty() && bytes[0] == FX2Display::kLCDVendorCommand)
            packets.emplace_back(bytes.begin() + 1, bytes.end());
    }
    return packets;
}
// Counts vendor commands whose first byte is 12, the LED command. Tests compare the count before
// and after a call, so commands sent while opening do not matter.
size_t ledCommands(const SimulatedDevice& device) {
    size_t n = 0;
    for (auto& bytes : writesOf(device, SimulatedRequestOp::IoControl, DriverCode::kVendorCommand))
        n += !bytes.empty() && bytes[0] == 12;
    return n;
}

// Builds a screen data request with its picture bytes from offset 32. `count` is the length the
// request states and `present` the bytes that really follow, so a test can make them disagree. The
// format sits in the top four bits of `screenWord` and the screen number in the low ones; left and
// width take the upper halves of their words.
Message frameMessage(uint32_t screenWord, uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint32_t count,
                     size_t present) {
    Message m(0, 32 + present);
    m.setWord(16, screenWord);
    m.setWord(20, left << 16 | top);
    m.setWord(24, width << 16 | height);
    m.setWord(28, count);
    m.setRequestSize(uint32_t(20 + present));
    return m;
}

// The screens of the driver-device models on a simulated device.
class FX2ScreensTest : public SimulatedBusFixture {
protected:
    void SetUp() override {
        m_device = plug(driverDevice(Platform::SimulatedEventFormat::FX2Current, "FX2SCR"));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a device
        // that did not open.
        ASSERT_TRUE(m_fx2->open(m_device->description().path));
    }
    std::shared_ptr<SimulatedDevice> m_device;
    std::shared_ptr<FX2Device> m_fx2 = std::make_shared<FX2Device>();
    // The port asks for the device through the callback, which reads `m_fx2`; that member is
    // declared first and therefore outlives the port.
    std::shared_ptr<DeviceOutputPort> m_port =
        std::make_shared<DeviceOutputPort>([this]() -> USBDevice* { return m_fx2.get(); });
};

TEST_F(FX2ScreensTest, ZeffaBacklightInversionAndPicturesOnlyOnceStarted) {
    // The LED writer needs the screen's backlight and the screen needs the LED store, so the
    // writer reaches the screen through a pointer filled in later. It must be set before the first
    // LED update, because the callback dereferences it.
    ZeffaScreen* screenPointer = nullptr;
    ServerLEDs leds(32, {}, std::make_unique<ZeffaLEDs>([&] { return screenPointer->backlight(); }), m_port);
    ZeffaScreen screen(leds, [this] { return m_port->isOpen(); });
    screenPointer = &screen;
    screen.display().setDevice(m_fx2.get());
    // Replaces the display's pauses with nothing, so the test does not spend real time on them.
    screen.display().setWait([](std::chrono::milliseconds) {});

    const size_t before = ledCommands(*m_device);
    screen.setBrightness(0, 200);
    // 200 is limited to 63, and the limited value is also what lands in LED byte 30.
    EXPECT_EQ(screen.getBrightness(0), 63u);
    EXPECT_EQ(leds.ledByte(30), 63);
    EXPECT_EQ(ledCommands(*m_device), before + 1); // the LED byte changed while open: sent at once
    screen.setBrightness(0, 63);
    EXPECT_EQ(ledCommands(*m_device), before + 1); // unchanged: nothing sent

    screen.setInverted(0, true);
    EXPECT_EQ(lcdPackets(*m_device).back().back(), 0xA7);
    EXPECT_TRUE(screen.isInverted(0));
    screen.setInverted(0, false);
    EXPECT_EQ(lcdPackets(*m_device).back().back(), 0xA6);
    screen.setContrast(0, 2.0f);
    EXPECT_FLOAT_EQ(screen.getContrast(0), 1.0f);

    auto picture = filledPicture(128, 64, 0xFFFFFFFF);
    const size_t packets = lcdPackets(*m_device).size();
    EXPECT_FALSE(screen.sendPicture(0, *picture, 0, nullptr)); // not started
    // A valid frame: 128 x 8 pixels at one bit each are 128 bytes, stated and present alike. Only
    // the missing start can be the reason it is refused.
    Message early = frameMessage(1u << 28, 0, 0, 128, 8, 128, 128);
    EXPECT_FALSE(screen.writeFrame(screenFrameOf(early)));
    EXPECT_EQ(lcdPackets(*m_device).size(), packets);

    screen.start();
    ASSERT_TRUE(screen.sendPicture(0, *picture, 0, nullptr));
    const size_t drawn = lcdPackets(*m_device).size();
    EXPECT_GT(drawn, packets);
    // Answers true although no packet goes out: having nothing to draw counts as success, so the
    // packet count has to prove the rest.
    ASSERT_TRUE(screen.sendPictureChanges(0, *picture, nullptr, picture.get())); // identical: nothing drawn
    auto smaller = filledPicture(64, 64, 0);
    ASSERT_TRUE(screen.sendPictureChanges(0, *picture, nullptr, smaller.get())); // another size: nothing drawn
    EXPECT_EQ(lcdPackets(*m_device).size(), drawn);
    screen.stop();
    EXPECT_FALSE(screen.sendPicture(0, *picture, 0, nullptr));
}

TEST_F(FX2ScreensTest, ZeffaScreenDataIsCheckedBeforeItIsDrawn) {
    ServerLEDs leds(32, {}, std::make_unique<ZeffaLEDs>(nullptr), m_port);
    ZeffaScreen screen(leds, [this] { return m_port->isOpen(); });
    screen.display().setDevice(m_fx2.get());
    screen.display().setWait([](std::chrono::milliseconds) {});
    screen.start();
    const size_t start = lcdPackets(*m_device).size();
    struct Case {
        const char* name;
        uint32_t format, left, top, width, height, count;
        size_t present;
        bool answer;
        bool draws;
    };
    // A page is 8 rows, so a frame needs width x height / 8 bytes: 32 x 8 gives 32, but 32 x 16
    // would need 64. Left 100 plus width 32 ends at 132, past the 128 columns.
    const Case cases[] = {
        {"another format draws nothing", 0, 0, 0, 32, 8, 32, 32, true, false},
        {"one page", 1, 0, 0, 32, 8, 32, 32, true, true},
        {"off the screen", 1, 100, 0, 32, 8, 32, 32, false, false},
        {"count other than the pages'", 1, 0, 0, 32, 16, 32, 32, false, false},
        {"fewer bytes than stated", 1, 32, 8, 32, 8, 32, 16, false, false},
        {"no whole page", 1, 0, 3, 32, 4, 0, 0, false, false},
    };
    size_t previous = start;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Message m = frameMessage(c.format << 28, c.left, c.top, c.width, c.height, c.count, c.present);
        for (size_t k = 0; k < c.present; ++k)
            m.setByte(32 + k, uint8_t(0x11 + k));
        // The answer and the drawing are checked apart because they can differ: format 0 is
        // accepted yet sends no packet.
        EXPECT_EQ(screen.writeFrame(screenFrameOf(m)), c.answer);
        const size_t now = lcdPackets(*m_device).size();
        EXPECT_EQ(now > previous, c.draws);
        previous = now;
    }
}

TEST_F(FX2ScreensTest, GreyScreensRefuseAThirdScreenAndShareOneBacklight) {
    ServerLEDs leds(58, {}, std::make_unique<FirstGrooveBoxLEDs>(), m_port);
    GreyScreens screens(leds, [this] { return m_port->isOpen(); });
    for (uint32_t s = 0; s < 2; ++s) {
        // Both displays share one device and are told apart only by the number passed here.
        screens.display(s).setDevice(m_fx2.get(), uint8_t(s));
        screens.display(s).setWait([](std::chrono::milliseconds) {});
    }
    EXPECT_EQ(screens.getBrightness(0), 92u);
    screens.setBrightness(1, 300); // limited to 127 before it is kept (its low byte would be 44)
    EXPECT_EQ(screens.getBrightness(0), 127u);
    EXPECT_EQ(leds.ledByte(57), 127);
    // Screen numbers past 1 are answered with false or 0 instead of reaching a display.
    EXPECT_FALSE(screens.setContrast(2, 0.5f));
    EXPECT_EQ(screens.getContrast(2), 0.0f);
    EXPECT_FALSE(screens.isInverted(3));
    screens.setInverted(1, true);
    EXPECT_TRUE(screens.isInverted(1));
    EXPECT_FALSE(screens.isInverted(0));

    auto picture = filledPicture(255, 64, 0xFFFFFFFF);
    EXPECT_FALSE(screens.sendPicture(0, *picture, 0, nullptr));
    // Starting with screen 0 is enough for screen 1 as well, as the accepted picture below shows.
    screens.start(0);
    EXPECT_FALSE(screens.sendPicture(2, *picture, 0, nullptr));
    EXPECT_FALSE(screens.sendPictureChanges(2, *picture, nullptr, nullptr));
    EXPECT_TRUE(screens.sendPicture(1, *picture, 0, nullptr));
    Message third = frameMessage(1u << 28 | 2, 0, 0, 6, 1, 4, 4);
    EXPECT_TRUE(screens.writeFrame(screenFrameOf(third))); // a screen it does not have: nothing, but started
}

} // namespace
} // namespace OV::QHL2::Testing
