#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "devices/FX2Display.h"

namespace OV::QHL2::Testing {
namespace {

using Platform::SimulatedEventFormat;
using Platform::SimulatedRequestOp;

// The LCD packets the device received (vendor command 8), without the command number, as hex.
std::vector<std::string> lcdPackets(const SimulatedDevice& device) {
    std::vector<std::string> packets;
    for (const auto& bytes : writesOf(device, SimulatedRequestOp::IoControl, DriverCode::kVendorCommand)) {
        if (!bytes.empty() && bytes[0] == FX2Display::kLCDVendorCommand)
            packets.push_back(hexOf(bytes.data() + 1, bytes.size() - 1));
    }
    return packets;
}

class FX2DisplayTest : public SimulatedBusFixture {
protected:
    void SetUp() override {
        m_device = plug(driverDevice(SimulatedEventFormat::FX2Current, "FX2LCD"));
        ASSERT_TRUE(m_fx2.open(m_device->description().path));
    }
    template <class Display> void instant(Display& display) {
        display.setWait([this](std::chrono::milliseconds time) { m_waited.push_back(int(time.count())); });
    }

    std::shared_ptr<SimulatedDevice> m_device;
    FX2Device m_fx2;
    std::vector<int> m_waited;
};

std::vector<std::string> monoBlock(uint32_t page, uint32_t block, const std::string& bytes32) {
    const uint8_t pageCommand = uint8_t(0xB0 | page), columnCommand = uint8_t(0x10 + 2 * block);
    return {"0001" + hexOf(&pageCommand, 1), "0002" + hexOf(&columnCommand, 1) + "04", "0120" + bytes32};
}

std::string times(const std::string& text, std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

TEST_F(FX2DisplayTest, MonoInitialisationSendsItsSequenceThenEveryBlock) {
    FX2MonoDisplay lcd;
    instant(lcd);
    lcd.initialize(true);
    EXPECT_TRUE(lcdPackets(*m_device).empty()) << "no device, nothing sent";
    lcd.setDevice(&m_fx2);
    lcd.setContrast(0.5f);
    EXPECT_EQ(lcd.contrast(), 32u);
    lcd.initialize(true);

    std::vector<std::string> expected = {"00028120"};
    for (const char* command : {"E2", "A1", "C8", "A2", "2C", "2E", "2F", "27"})
        expected.push_back(std::string("0001") + command);
    expected.push_back("00028120");
    for (const char* command : {"A6", "88", "EF", "AF"})
        expected.push_back(std::string("0001") + command);
    for (uint32_t page = 0; page < 8; ++page)
        for (uint32_t block = 0; block < 4; ++block)
            for (const auto& packet : monoBlock(page, block, times("00", 32)))
                expected.push_back(packet);
    EXPECT_EQ(lcdPackets(*m_device), expected);
    EXPECT_EQ(m_waited, (std::vector<int>{100, 100}));

    lcd.clear();
    EXPECT_EQ(lcdPackets(*m_device).size(), expected.size()) << "the cache holds the cleared frame: nothing sent";
}

TEST_F(FX2DisplayTest, MonoSendsOnlyChangedBlocks) {
    FX2MonoDisplay lcd;
    lcd.setDevice(&m_fx2);
    // Columns 30-33 of page 2: blocks 0 and 1; only the bytes of block 1 differ from the cache.
    const uint8_t data[] = {0x00, 0x00, 0x81, 0x42};
    EXPECT_TRUE(lcd.writeChangedBlocks(30, 2, 33, 2, data));
    std::vector<std::string> expected = monoBlock(2, 1, "8142" + times("00", 30));
    EXPECT_EQ(lcdPackets(*m_device), expected);
    EXPECT_TRUE(lcd.writeChangedBlocks(30, 2, 33, 2, data));
    EXPECT_EQ(lcdPackets(*m_device).size(), 3u) << "equal to the cache: nothing";
    EXPECT_EQ(lcd.frameCache()[2 * 128 + 32], 0x81);

    // Refused windows send nothing.
    EXPECT_FALSE(lcd.writeChangedBlocks(0, 0, 128, 0, std::vector<uint8_t>(129)));
    EXPECT_FALSE(lcd.writeChangedBlocks(0, 7, 3, 8, std::vector<uint8_t>(8)));
    EXPECT_FALSE(lcd.writeChangedBlocks(0, 0, 3, 0, std::vector<uint8_t>(3))) << "data shorter than the window";
    EXPECT_EQ(lcdPackets(*m_device).size(), 3u);

    // A picture: rows 3-12 widen to pages 0-1; lit pixels (top bit set) are set bits.
    auto picture = filledPicture(128, 64, 0xFF000000);
    picture->pixels()[3 * 128 + 64] = 0xFFFFFFFF;
    const Rect rect{64, 3, 65, 13};
    EXPECT_TRUE(lcd.writePicture(*picture, 0, &rect));
    const auto packets = lcdPackets(*m_device);
    ASSERT_EQ(packets.size(), 6u) << "page 0, block 2 changed; page 1 equals the cache";
    EXPECT_EQ(packets[5], "0120"
                          "08" +
                              times("00", 31));
}

TEST(FX2LCDPages, PacksLitPixelsAsSetBits) {
    auto picture = filledPicture(8, 16, 0xFF000000);
    picture->pixels()[0] = 0xFF000080;         // blue top bit
    picture->pixels()[9 * 8 + 1] = 0xFF800000; // red top bit: lit in channel 2 only
    uint8_t out[16] = {};
    EXPECT_EQ(packLCDPages(*picture, 0, Rect{0, 0, 2, 16}, out), 4u);
    EXPECT_EQ(hexOf(out, 4), "01000000");
    EXPECT_EQ(packLCDPages(*picture, 2, Rect{0, 8, 2, 16}, out), 2u);
    EXPECT_EQ(hexOf(out, 2), "0002");
    EXPECT_EQ(packLCDPages(*picture, 0, Rect{0, 0, 8, 16}, std::span<uint8_t>(out, 15)), 0u);
}

TEST(FX2GreyRect, AlignsToColumnUnits) {
    struct Case {
        int mode;
        Rect in, out;
        uint32_t bytes;
    };
    const Case cases[] = {
        {1, {10, 0, 13, 8}, {9, 0, 15, 8}, 32},       {1, {251, 0, 252, 64}, {246, 0, 252, 64}, 256},
        {1, {0, 0, 255, 64}, {0, 0, 255, 64}, 10880}, {1, {0, 0, 255, 63}, {0, 0, 255, 63}, 10710},
        {1, {3, 2, 12, 4}, {3, 2, 12, 4}, 12},        {2, {4, 0, 5, 2}, {3, 0, 9, 2}, 12},
    };
    for (const Case& c : cases) {
        Rect rect = c.in;
        EXPECT_EQ(alignGreyRect(c.mode, rect), c.bytes) << c.in.x0 << ", " << c.in.x1;
        EXPECT_EQ(rect, c.out) << c.in.x0 << ", " << c.in.x1;
    }
}

TEST_F(FX2DisplayTest, GreyInitialisationAndClearSplitIntoPackets) {
    FX2GreyDisplay lcd;
    instant(lcd);
    lcd.setScanParameters(2, 1, 1);
    lcd.setDevice(&m_fx2, 1);
    lcd.setRevision(2);
    lcd.initialize(false);

    // Display 1 sets flag bit 1; the length counts the command byte.
    std::vector<std::string> expected = {"02000130",
                                         "020004CA040F00",
                                         "020002BB00",
                                         "020001D1",
                                         "02000194",
                                         "0200038"
                                         "11E02",
                                         "0200022008",
                                         "020002200B",
                                         "020001A6",
                                         "02000131",
                                         "0200043200000"
                                         "5",
                                         "02000134",
                                         "02000130",
                                         "020004BC000102",
                                         "020003750"
                                         "03F",
                                         "020003150"
                                         "054",
                                         "0200015C",
                                         "02000125",
                                         "020001AF",
                                         "020004BC020101",
                                         "020001A6",
                                         "020003812502", // contrast 165 (revision 2): bits 0-5 0x25, bits 6-8 2
                                         "020003750"
                                         "03F",
                                         "020003150"
                                         "054"};
    // The clear: 10880 bytes of 0xFF in packets of 502, the first with the command.
    std::vector<std::string> packets = lcdPackets(*m_device);
    ASSERT_EQ(packets.size(), expected.size() + 22);
    EXPECT_EQ(std::vector<std::string>(packets.begin(), packets.begin() + std::ptrdiff_t(expected.size())), expected);
    EXPECT_EQ(packets[expected.size()], "0201F75C" + times("FF", 502));
    for (std::size_t i = 1; i < 21; ++i)
        EXPECT_EQ(packets[expected.size() + i], "0301F6" + times("FF", 502)) << i;
    EXPECT_EQ(packets.back(), "030152" + times("FF", 338));
    EXPECT_EQ(m_waited, (std::vector<int>{20, 20, 20, 20, 20, 20}));
}

TEST_F(FX2DisplayTest, GreyContrastByRevision) {
    FX2GreyDisplay lcd;
    EXPECT_EQ(lcd.contrastValue(), 175u);
    lcd.setDevice(&m_fx2, 0);
    lcd.setRevision(3);
    EXPECT_EQ(lcd.contrastValue(), 165u);
    lcd.setRevision(1);
    EXPECT_EQ(lcd.contrastValue(), 265u);
    EXPECT_TRUE(lcdPackets(*m_device).empty()) << "a revision sends nothing";

    struct Case {
        uint16_t revision;
        float fraction;
        float stored;
        uint32_t value;
    };
    for (const Case& c : {Case{2, 0.0f, 0.0f, 140}, Case{2, 1.0f, 1.0f, 190}, Case{2, 1.5f, 1.0f, 190},
                          Case{1, -0.5f, 0.0f, 230}, Case{1, 1.0f, 1.0f, 300}, Case{1, 0.25f, 0.25f, 248}}) {
        lcd.setRevision(c.revision);
        lcd.setContrast(c.fraction);
        EXPECT_FLOAT_EQ(lcd.getContrast(), c.stored);
        EXPECT_EQ(lcd.contrastValue(), c.value) << c.revision << " " << c.fraction;
    }
    lcd.setRevision(2);
    const std::size_t before = lcdPackets(*m_device).size();
    lcd.setContrast(0.5f);
    ASSERT_EQ(lcdPackets(*m_device).size(), before + 1);
    EXPECT_EQ(lcdPackets(*m_device).back(), "000003"
                                            "81"
                                            "2502")
        << "165: bits 0-5 0x25, bits 6-8 2";
    lcd.setContrast(0.5f);
    EXPECT_EQ(lcdPackets(*m_device).size(), before + 1) << "unchanged: nothing sent";
}

TEST_F(FX2DisplayTest, GreyFrameDataIsCheckedAgainstTheScreen) {
    FX2GreyDisplay first, second;
    first.setDevice(&m_fx2, 0);
    second.setDevice(&m_fx2, 1);
    FX2GreyDisplay* const screens[] = {&first, &second};
    std::vector<uint8_t> data(4096, 0x5A);
    struct Case {
        const char* what;
        uint32_t screenWord, position, size, byteCount;
        std::size_t received;
        bool accepted;
    };
    const Case cases[] = {
        {"mode 1 window", 0x10000001, 3 << 16 | 2, 6 << 16 | 2, 8, 8, true},
        {"mode 2 window", 0x00000000, 0, 3 << 16 | 1, 3, 3, true},
        {"zero height", 0x10000000, 0, 6 << 16 | 0, 0, 0, false},
        {"off the screen", 0x10000000, 252 << 16, 6 << 16 | 1, 4, 4, false},
        {"below the screen", 0x10000000, 63, 3 << 16 | 2, 4, 4, false},
        {"columns not in units of three", 0x10000000, 1 << 16, 6 << 16 | 1, 4, 4, false},
        {"length other than the window's", 0x10000000, 0, 6 << 16 | 1, 5, 5, false},
        {"length past the bytes received", 0x10000000, 0, 6 << 16 | 1, 4, 3, false},
        {"screen 2: nothing, and success", 0x10000002, 0, 6 << 16 | 1, 4, 4, true},
    };
    for (const Case& c : cases) {
        const std::size_t before = lcdPackets(*m_device).size();
        EXPECT_EQ(writeGreyFrameData(screens, {c.screenWord, c.position, c.size, c.byteCount,
                                               std::span<const uint8_t>(data.data(), c.received)}),
                  c.accepted)
            << c.what;
        if (!c.accepted || c.screenWord % 4 > 1) {
            EXPECT_EQ(lcdPackets(*m_device).size(), before) << c.what;
        }
    }
    const auto packets = lcdPackets(*m_device);
    // Mode 1 on display 1: rows 2-3, column units 1-2, the data; then mode 2 on display 0 sets the data mode.
    EXPECT_EQ(std::vector<std::string>(packets.begin(), packets.begin() + 3),
              (std::vector<std::string>{"020003750203", "020003150102", "0200095C" + times("5A", 8)}));
    EXPECT_EQ(packets[3], "000004BC000002");
    EXPECT_EQ(packets.back(), "0000045C5A5A5A");
}

} // namespace
} // namespace OV::QHL2::Testing
