#include "OV/TestSupport/Devices/TraceCapture.h"
#include "outputs/OutputTestSupport.h"

#include "OV/DeviceIds.h"
#include "userdata/DeviceDataBlocks.h"

#include <gtest/gtest.h>

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::UserData;
namespace P = DeviceIds::Product;

std::vector<uint8_t> factoryJogBlock(uint16_t baseline, uint16_t top, uint8_t form) {
    std::vector<uint8_t> b(32, 0);
    for (uint32_t deck = 0; deck < 2; ++deck) {
        b[8 + 4 * deck] = uint8_t(baseline >> 8), b[9 + 4 * deck] = uint8_t(baseline);
        b[10 + 4 * deck] = uint8_t(top >> 8), b[11 + 4 * deck] = uint8_t(top);
    }
    b[16] = form;
    return b;
}

TEST(FactoryJogTest, NeverCalibratedDecksTakeTheFactoryThresholdsFromOneRead) {
    TraceCapture trace({"SpindraDirixS2MK1"});
    const auto& layout = *findUserBlockLayout("SpindraDirixS2MK1");
    RecordingPort port;
    port.setFeature(0xD7, factoryJogBlock(1000, 3000, 0x2A));
    std::vector<uint8_t> block(layout.size, 0xFF);
    UserDataValues values;
    applyFactoryJogThresholds(port, block, layout, values, "SpindraDirixS2MK1");
    EXPECT_EQ(port.featureReads(0xD7), 1);
    EXPECT_EQ(values.jog[0], (JogThresholds{1000, 2000, 255}));
    EXPECT_EQ(values.jog[1], (JogThresholds{1000, 2000, 255}));

    // A deck with its own pair keeps it; a bad form byte is a note and calibrates nothing.
    block[128] = 0x01, block[129] = 0x00, block[130] = 0x02, block[131] = 0x00;
    port.setFeature(0xD7, factoryJogBlock(1000, 3000, 0x10));
    UserDataValues second;
    second.jog[0] = JogThresholds{0x100, 0x200, 4};
    applyFactoryJogThresholds(port, block, layout, second, "SpindraDirixS2MK1");
    EXPECT_EQ(second.jog[0], (JogThresholds{0x100, 0x200, 4}));
    EXPECT_EQ(second.jog[1], std::nullopt);
    EXPECT_NE(trace.text().find("SpindraDirixS2MK1: Invalid data\n"), std::string::npos);

    // An unreadable factory block is tried once for both decks.
    RecordingPort silent;
    std::vector<uint8_t> erased(layout.size, 0xFF);
    UserDataValues none;
    applyFactoryJogThresholds(silent, erased, layout, none, "SpindraDirixS2MK1");
    EXPECT_EQ(silent.featureReads(0xD7), 1);
    EXPECT_EQ(none.jog[0], std::nullopt);
}

TEST(GrooveFactoryTest, KindOneIdAndTheCompensationByte) {
    TraceCapture trace({"BrakkaMK2"});
    RecordingPort port;
    EXPECT_EQ(readGrooveFactoryData(port, P::kBrakkaMK2, "BrakkaMK2", false), std::nullopt);
    std::vector<uint8_t> block(32, 0);
    const uint32_t id = uint32_t(P::kBrakkaMK2) << 16 | 1u << 8 | 3;
    for (size_t k = 0; k < 4; ++k)
        block[k] = uint8_t(id >> (8 * k));
    block[16] = 0x42;
    block[17] = 1;
    port.setFeature(0xD8, block);
    const auto data = readGrooveFactoryData(port, P::kBrakkaMK2, "BrakkaMK2", false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->stateWord, 0x42);
    EXPECT_TRUE(data->padCompensationValid);
    block[17] = 0;
    port.setFeature(0xD8, block);
    EXPECT_FALSE(readGrooveFactoryData(port, P::kBrakkaMK2, "BrakkaMK2", false)->padCompensationValid);
    block[1] = 0; // user-data kind
    port.setFeature(0xD8, block);
    EXPECT_EQ(readGrooveFactoryData(port, P::kBrakkaMK2, "BrakkaMK2", false), std::nullopt);
    const auto text = trace.text();
    EXPECT_NE(text.find("BrakkaMK2: Error reading factory data from device"), std::string::npos);
    EXPECT_NE(text.find("BrakkaMK2: No valid pad compensation data found"), std::string::npos);
    EXPECT_NE(text.find("BrakkaMK2: Invalid factory data ID"), std::string::npos);
}

TEST(ThresholdBlockTest, KeptWholeAndWrittenOnlyOnceRead) {
    TraceCapture trace({"SpindraDirixD2"});
    RecordingPort port;
    ThresholdBlock d2(26, 14, "SpindraDirixD2");
    EXPECT_FALSE(d2.write(port));                       // the guard byte is still 0xFF: never written
    port.setFeature(0xF0, std::vector<uint8_t>(25, 7)); // one byte short
    EXPECT_FALSE(d2.read(port));
    EXPECT_EQ(d2.byteAt(0), 0xFF);
    port.setFeature(0xF0, std::vector<uint8_t>(26, 7));
    ASSERT_TRUE(d2.read(port));
    EXPECT_TRUE(d2.setByte(3, 9));
    EXPECT_FALSE(d2.setByte(26, 9));
    ASSERT_TRUE(d2.write(port));
    const auto writes = port.writes();
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].bytes.size(), 27u);
    EXPECT_EQ(writes[0].bytes[0], 0xF0);
    EXPECT_EQ(writes[0].bytes[4], 9);
    EXPECT_NE(trace.text().find("SpindraDirixD2: Error reading threshold data from device"), std::string::npos);
}

} // namespace
} // namespace OV::QHL2::Testing

namespace OV::QHL2::Testing {
namespace {

TEST(FirstX1UnitTest, BlockZeroIsRewrittenOnlyAfterItWasRead) {
    TraceCapture trace({"Device"});
    RecordingPort port;
    std::vector<uint8_t> stored(32, 0x5A);
    port.setMemory(0, stored);
    ASSERT_TRUE(SERVER::UserData::storeFirstX1UnitNumber(port, "X1-SERIAL", 0, 3));
    const auto block = port.memory(0, 32);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 7), (std::vector<uint8_t>{1, 0, 3, 0, 0, 0, 0x5A}));
    EXPECT_NE(trace.text().find("Device: Changing DeviceID of Spindra Dirix X1 (X1-SERIAL) from 0 to 3"),
              std::string::npos);
    port.failBlockReads = true;
    EXPECT_FALSE(SERVER::UserData::storeFirstX1UnitNumber(port, "X1-SERIAL", 3, 1));
    EXPECT_EQ(port.memory(0, 32)[2], 3);
    port.open = false;
    EXPECT_FALSE(SERVER::UserData::storeFirstX1UnitNumber(port, "X1-SERIAL", 3, 1));
}

} // namespace
} // namespace OV::QHL2::Testing
