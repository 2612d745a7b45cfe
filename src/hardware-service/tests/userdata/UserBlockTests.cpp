#include "OV/TestSupport/Devices/TraceCapture.h"
#include "outputs/OutputTestSupport.h"

#include "OV/DeviceIds.h"
#include "catalogue/ModelCatalogue.h"
#include "userdata/UserBlock.h"

#include <gtest/gtest.h>

#include <set>

namespace OV::QHL2::Testing {
namespace {

using namespace SERVER::UserData;
namespace P = DeviceIds::Product;

const UserBlockLayout& layoutOf(std::string_view name) {
    const auto* layout = findUserBlockLayout(name);
    EXPECT_NE(layout, nullptr) << name;
    return *layout;
}

void putId(std::vector<uint8_t>& block, uint32_t id) {
    for (size_t k = 0; k < 4; ++k)
        block[k] = uint8_t(id >> (8 * k));
}
uint32_t idOf(std::span<const uint8_t> block) {
    return uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
}

// Every value a layout carries, set to something distinct from every other and from an erased block.
UserDataValues everyValue(const UserBlockLayout& layout) {
    UserDataValues v;
    uint16_t next = 100;
    for (uint8_t pot : layout.triples.pots)
        v.pots[pot] = {uint16_t(next + 3 * pot), uint16_t(next + 3 * pot + 1), uint16_t(next + 3 * pot + 2)};
    for (uint8_t pot : layout.pairs.pots)
        v.pots[pot] = {uint16_t(next + 3 * pot), std::nullopt, uint16_t(next + 3 * pot + 2)};
    if (layout.unitOffset != kNone)
        v.unitNumber = layout.unitMaximum;
    if (layout.ledLevels != SERVER::UserData::LEDLevelForm::None) {
        v.ledOn = 110;
        v.ledOff = 30;
    }
    if (layout.deckModeOffset != kNone)
        v.deckMode = 3;
    if (layout.backlightOffset != kNone)
        v.backlight = 66;
    if (layout.padCurveOffset != kNone)
        v.padCurve = 4;
    if (layout.padSensitivityOffset != kNone)
        v.padSensitivity = 777;
    if (layout.etsnOffset != kNone)
        v.etsn = 5;
    if (layout.jogOffset != kNone) {
        v.jog[0] = JogThresholds{300, 2500, 7};
        v.jog[1] = JogThresholds{310, 2600, 8};
    }
    return v;
}

std::string nameOf(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

std::vector<std::string> layoutNames() {
    std::vector<std::string> names;
    for (const auto& layout : userBlockLayouts())
        names.emplace_back(layout.className);
    return names;
}

class UserBlockLayoutTest : public ::testing::TestWithParam<std::string> {};

// Every entry lies inside the block, names a potentiometer the model has, and no two values share a byte: a block
// built from every value reads back as exactly those values.
TEST_P(UserBlockLayoutTest, EveryValueSurvivesAWriteAndAReadAtItsOwnPlace) {
    const auto& layout = layoutOf(GetParam());
    const auto* model = SERVER::findModel(layout.className);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(layout.size % layout.partSize, 0u);
    std::set<size_t> used;
    auto claim = [&](size_t at, size_t count) {
        for (size_t k = at; k < at + count; ++k) {
            EXPECT_LT(k, layout.size);
            EXPECT_TRUE(used.insert(k).second) << "byte " << k << " used twice";
        }
    };
    claim(0, layout.identity == Identity::Id ? 4 : 2);
    std::set<uint8_t> potsSeen;
    for (size_t k = 0; k < layout.triples.pots.size(); ++k) {
        EXPECT_LT(layout.triples.pots[k], model->counts.potentiometers);
        claim(layout.triples.offset + 6 * k, 6);
        potsSeen.insert(layout.triples.pots[k]);
    }
    for (size_t k = 0; k < layout.pairs.pots.size(); ++k) {
        EXPECT_LT(layout.pairs.pots[k], model->counts.potentiometers);
        EXPECT_FALSE(potsSeen.count(layout.pairs.pots[k])) << "pot in both lists";
        claim(layout.pairs.offset + 4 * k, 4);
    }
    for (int16_t offset : {layout.unitOffset, layout.ledOnOffset, layout.ledOffOffset, layout.deckModeOffset,
                           layout.backlightOffset, layout.screenBacklightOffset, layout.contrast1Offset,
                           layout.contrast2Offset, layout.padFlagOffset, layout.padCurveOffset, layout.etsnOffset}) {
        if (offset != kNone)
            claim(size_t(offset), 1);
    }
    if (layout.padSensitivityOffset != kNone)
        claim(size_t(layout.padSensitivityOffset), 2);
    if (layout.jogOffset != kNone) {
        claim(size_t(layout.jogOffset), 8);
        claim(size_t(layout.jogMarkerOffset), 2);
    }

    const auto values = everyValue(layout);
    const std::vector<uint8_t> erased(layout.size, 0xFF);
    const auto block = encodeBlock(layout, erased, values);
    ASSERT_EQ(block.size(), layout.size);
    ASSERT_EQ(checkBlock(layout, block), BlockCheck::Valid);
    if (layout.identity == Identity::Id) {
        EXPECT_EQ(idOf(block), uint32_t(layout.productId) << 16 | layout.version);
    }
    const auto back = decodeBlock(layout, block);
    std::map<uint8_t, PotFields> expectedPots = values.pots;
    ASSERT_EQ(back.pots.size(), expectedPots.size());
    for (const auto& [pot, fields] : expectedPots) {
        SCOPED_TRACE("pot " + std::to_string(pot));
        EXPECT_EQ(back.pots.at(pot).minimum, fields.minimum);
        EXPECT_EQ(back.pots.at(pot).centre, fields.centre);
        EXPECT_EQ(back.pots.at(pot).maximum, fields.maximum);
    }
    EXPECT_EQ(back.unitNumber, values.unitNumber);
    EXPECT_EQ(back.ledOn, values.ledOn);
    EXPECT_EQ(back.ledOff, values.ledOff);
    EXPECT_EQ(back.deckMode, values.deckMode);
    EXPECT_EQ(back.backlight, values.backlight);
    EXPECT_EQ(back.padCurve, values.padCurve);
    EXPECT_EQ(back.padSensitivity, values.padSensitivity);
    EXPECT_EQ(back.etsn, values.etsn);
    EXPECT_EQ(back.jog, values.jog);
}

INSTANTIATE_TEST_SUITE_P(Models, UserBlockLayoutTest, ::testing::ValuesIn(layoutNames()), nameOf);

TEST(UserBlockCodecTest, IdsHeadersAndRangesDecideWhatIsTaken) {
    struct Case {
        const char* model;
        uint32_t id; // written into bytes 0-3 (little-endian)
        BlockCheck expected;
    };
    const Case cases[] = {
        {"SpindraDirixS8", uint32_t(P::kSpindraDirixS8) << 16 | 0, BlockCheck::ForeignId}, // version 0 refused
        {"SpindraDirixS8", uint32_t(P::kSpindraDirixS8) << 16 | 1, BlockCheck::Valid},
        {"SpindraDirixD2", uint32_t(P::kSpindraDirixD2) << 16 | 0, BlockCheck::ForeignId},
        {"SpindraDirixZ1", uint32_t(P::kSpindraDirixZ1) << 16 | 0, BlockCheck::Valid},
        {"SpindraDirixZ1", uint32_t(P::kSpindraDirixZ2) << 16 | 1, BlockCheck::ForeignId},          // another product
        {"SpindraDirixZ1", uint32_t(P::kSpindraDirixZ1) << 16 | 1 << 8 | 1, BlockCheck::ForeignId}, // factory kind
        {"SpindraDirixZ2", 0x0000FFFFu, BlockCheck::Empty},                                         // FF FF first
        {"BrakkaMK2", 0xFFFFFFFFu, BlockCheck::ForeignId}, // no empty rule on the MK2
        {"SpindraDirixS2MK1", 0x00000001u, BlockCheck::Valid},
        {"SpindraDirixS2MK1", 0x00000002u, BlockCheck::BadHeader},
        {"SpindraDirixS2MK1", 0x0000FFFFu, BlockCheck::Empty},
        {"SpindraDirixF1", 0xFFFFFFFFu, BlockCheck::BadHeader},
    };
    for (const auto& c : cases) {
        const auto& layout = layoutOf(c.model);
        std::vector<uint8_t> block(layout.size, 0xFF);
        putId(block, c.id);
        EXPECT_EQ(checkBlock(layout, block), c.expected) << c.model << " id " << std::hex << c.id;
    }

    // Versions on write: at or below the model's version become it, a higher one is kept.
    const auto& s8 = layoutOf("SpindraDirixS8");
    for (uint8_t version : {0, 1, 2, 3, 9}) {
        std::vector<uint8_t> copy(s8.size, 0);
        putId(copy, uint32_t(P::kSpindraDirixS8) << 16 | version);
        const auto block = encodeBlock(s8, copy, {});
        EXPECT_EQ(idOf(block) & 0xFF, version <= 2 ? 2u : version) << int(version);
    }
    std::vector<uint8_t> foreign(s8.size, 0);
    putId(foreign, uint32_t(P::kSpindraDirixS5) << 16 | 7);
    EXPECT_EQ(idOf(encodeBlock(s8, foreign, {})), uint32_t(P::kSpindraDirixS8) << 16 | 2);
}

TEST(UserBlockCodecTest, OutOfRangeValuesKeepWhatTheModelHas) {
    const auto& x1 = layoutOf("SpindraDirixX1MK2");
    std::vector<uint8_t> block(x1.size, 0);
    putId(block, uint32_t(P::kSpindraDirixX1MK2) << 16);
    block[4] = 4;                       // unit 4: read as 0
    block[16] = 0xFF, block[17] = 0xFF; // pot 0 minimum erased
    block[18] = 0xFF, block[19] = 0x0F; // centre 4095: applied
    block[20] = 0x00, block[21] = 0x10; // maximum 4096: not applied
    const auto v = decodeBlock(x1, block);
    EXPECT_EQ(v.unitNumber, 0);
    EXPECT_EQ(v.pots.at(0).minimum, std::nullopt);
    EXPECT_EQ(v.pots.at(0).centre, 4095);
    EXPECT_EQ(v.pots.at(0).maximum, std::nullopt);

    const auto& d2 = layoutOf("SpindraDirixD2");
    std::vector<uint8_t> d2Block(d2.size, 0);
    d2Block[4] = 2;
    EXPECT_EQ(decodeBlock(d2, d2Block).unitNumber, 0);
    const auto& f1 = layoutOf("SpindraDirixF1");
    std::vector<uint8_t> f1Block(f1.size, 0);
    f1Block[0] = 1;
    f1Block[2] = 4;
    EXPECT_EQ(decodeBlock(f1, f1Block).unitNumber, 0);

    const auto& mk2 = layoutOf("BrakkaMK2");
    std::vector<uint8_t> mk2Block(mk2.size, 0);
    mk2Block[4] = 101;                        // backlight
    mk2Block[9] = 7;                          // curve
    mk2Block[10] = 0xE9, mk2Block[11] = 0x03; // sensitivity 1001
    const auto groove = decodeBlock(mk2, mk2Block);
    EXPECT_EQ(groove.backlight, std::nullopt);
    EXPECT_EQ(groove.padCurve, std::nullopt);
    EXPECT_EQ(groove.padSensitivity, std::nullopt);
    EXPECT_EQ(groove.padCompensation, false);
}

TEST(UserBlockCodecTest, TheFirstS4IsBigEndianAndItsRepeatedEntriesApplyInOrder) {
    const auto& s4 = layoutOf("SpindraDirixS4MK1");
    std::vector<uint8_t> block(s4.size, 0xFF);
    block[0] = 1, block[1] = 0, block[2] = 0, block[3] = 0;
    // Triple entry 2 (pot 37) at 44, and its repeat, entry 6, at 68: the repeat's minimum is erased.
    const uint8_t first[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    const uint8_t repeat[6] = {0xFF, 0xFF, 0x07, 0x08, 0x09, 0x0A};
    std::copy(std::begin(first), std::end(first), block.begin() + 44);
    std::copy(std::begin(repeat), std::end(repeat), block.begin() + 68);
    const auto v = decodeBlock(s4, block);
    EXPECT_EQ(v.pots.at(37).minimum, 0x0102);
    EXPECT_EQ(v.pots.at(37).centre, 0x0708);
    EXPECT_EQ(v.pots.at(37).maximum, 0x090A);

    UserDataValues live;
    live.pots[37] = {0x0111, 0x0222, 0x0333};
    const auto written = encodeBlock(s4, block, live);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    const std::vector<uint8_t> expected = {0x01, 0x11, 0x02, 0x22, 0x03, 0x33};
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 44, written.begin() + 50), expected);
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 68, written.begin() + 74), expected);
    EXPECT_EQ(written[100], 0xFF); // built from 0xFF: nothing kept from the device
}

TEST(UserBlockCodecTest, FactoryJogThresholds) {
    std::array<uint8_t, 32> block{};
    block.fill(0);
    block[8] = 0x03, block[9] = 0xE8;   // deck 1 baseline 1000
    block[10] = 0x0B, block[11] = 0xB8; // top 3000
    block[12] = 0x01, block[13] = 0x00; // deck 2 baseline 0x100
    block[14] = 0xFF, block[15] = 0xFF; // top erased
    bool invalid = true;
    block[16] = 0x2A;
    EXPECT_EQ(factoryJogThresholds(block, 0, invalid), (JogThresholds{1000, 2000, 255}));
    EXPECT_FALSE(invalid);
    EXPECT_EQ(factoryJogThresholds(block, 1, invalid), std::nullopt);
    EXPECT_FALSE(invalid);
    block[16] = 0xFF;
    EXPECT_EQ(factoryJogThresholds(block, 0, invalid), (JogThresholds{1000, 3000, 255}));
    block[16] = 0x00;
    EXPECT_EQ(factoryJogThresholds(block, 0, invalid), std::nullopt);
    EXPECT_TRUE(invalid);
    EXPECT_EQ(factoryJogThresholds(block, 2, invalid), std::nullopt);
}

// --- reading and writing through the device ---

class UserBlockStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingPort> m_port = std::make_shared<RecordingPort>();

    // Reads the device once, as the arrival does; its user reports, when it has any, are erased.
    void readErased(UserBlockStore& store) {
        const auto& layout = store.layout();
        if (layout.transport == Transport::FeatureReports) {
            for (size_t part = 0; part < layout.size / layout.partSize; ++part)
                m_port->setFeature(uint8_t(0xD0 + part), std::vector<uint8_t>(layout.partSize, 0xFF));
        }
        store.read(*m_port);
    }

    std::vector<RecordedWrite> featureWrites() const {
        std::vector<RecordedWrite> out;
        for (auto& w : m_port->writes())
            if (w.kind == RecordedWrite::Feature)
                out.push_back(w);
        return out;
    }
};

TEST_F(UserBlockStoreTest, AnEmptyBlockAppliesNothingAndTheNextWriteSendsEveryPartWithTheModelsId) {
    TraceCapture trace({"SpindraDirixZ2"});
    UserBlockStore z2(layoutOf("SpindraDirixZ2"));
    m_port->setFeature(0xD0, std::vector<uint8_t>(32, 0xFF));
    EXPECT_EQ(z2.read(*m_port), std::nullopt);
    EXPECT_EQ(m_port->featureReads(0xD1), 0); // stopped at the empty first part
    UserDataValues live;
    live.ledOn = 100;
    ASSERT_TRUE(z2.write(*m_port, live));
    const auto writes = featureWrites();
    ASSERT_EQ(writes.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ(writes[k].bytes[0], 0xD0 + k);
    EXPECT_EQ(idOf(std::span(writes[0].bytes).subspan(1)), uint32_t(P::kSpindraDirixZ2) << 16 | 1);
    EXPECT_EQ(trace.text(), "");
}

TEST_F(UserBlockStoreTest, AForeignBlockIsLoggedAndReplacedByTheNextWrite) {
    TraceCapture trace({"BrakkaMK2"});
    UserBlockStore mk2(layoutOf("BrakkaMK2"));
    m_port->setFeature(0xD0, std::vector<uint8_t>(32, 0xFF));
    EXPECT_EQ(mk2.read(*m_port), std::nullopt);
    EXPECT_NE(trace.text().find("BrakkaMK2: Invalid user data ID"), std::string::npos);
    UserDataValues live;
    live.backlight = 80;
    ASSERT_TRUE(mk2.write(*m_port, live));
    const auto written = featureWrites().at(0).bytes;
    ASSERT_EQ(written.size(), 33u);
    EXPECT_EQ(idOf(std::span(written).subspan(1)), uint32_t(P::kBrakkaMK2) << 16);
    EXPECT_EQ(written[1 + 8], 0xFF); // the pad compensation flag is always written as 0xFF
    for (size_t k = 12; k < 32; ++k)
        EXPECT_EQ(written[1 + k], 0) << k;
}

TEST_F(UserBlockStoreTest, AnUnchangedBlockIsNotWrittenAgain) {
    TraceCapture trace({"SpindraDirixX1MK2"});
    UserBlockStore x1(layoutOf("SpindraDirixX1MK2"));
    readErased(x1);
    UserDataValues live;
    live.unitNumber = 2;
    ASSERT_TRUE(x1.write(*m_port, live));
    EXPECT_EQ(featureWrites().size(), 2u);
    ASSERT_TRUE(x1.write(*m_port, live));
    EXPECT_EQ(featureWrites().size(), 2u);
    EXPECT_NE(trace.text().find("SpindraDirixX1MK2: User data not written because there weren't any changes"),
              std::string::npos);
    live.pots[5] = {10, 20, 30}; // at 46: the second part only
    ASSERT_TRUE(x1.write(*m_port, live));
    ASSERT_EQ(featureWrites().size(), 3u);
    EXPECT_EQ(featureWrites().back().bytes[0], 0xD1);
}

TEST_F(UserBlockStoreTest, AFailedPartKeepsTheOldCopySoTheNextWriteSendsEveryChangedPartAgain) {
    TraceCapture trace({"SpindraDirixZ1"});
    UserBlockStore z1(layoutOf("SpindraDirixZ1"));
    readErased(z1);
    UserDataValues live;
    live.pots[0] = {1, 2, 3};  // part 0
    live.pots[11] = {4, 5, 6}; // part 2
    std::atomic<bool> fail{true};
    m_port->accept = [&](const RecordedWrite& w) { return !(fail.load() && w.bytes[0] == 0xD2); };
    EXPECT_FALSE(z1.write(*m_port, live));
    EXPECT_NE(trace.text().find("SpindraDirixZ1: Error writing data to device"), std::string::npos);
    EXPECT_EQ(z1.copy(), std::vector<uint8_t>(96, 0xFF));
    fail = false;
    m_port->clear();
    ASSERT_TRUE(z1.write(*m_port, live));
    std::vector<uint8_t> ids;
    for (const auto& w : featureWrites())
        ids.push_back(w.bytes[0]);
    // Nothing was ever read or written: every part goes out until one write succeeded whole.
    EXPECT_EQ(ids, (std::vector<uint8_t>{0xD0, 0xD1, 0xD2}));
    m_port->clear();
    live.pots[11] = {4, 5, 7};
    ASSERT_TRUE(z1.write(*m_port, live));
    ASSERT_EQ(featureWrites().size(), 1u);
    EXPECT_EQ(featureWrites()[0].bytes[0], 0xD2);
}

TEST_F(UserBlockStoreTest, TheStudioKeepsItsSecondPartButNeverWritesIt) {
    UserBlockStore studio(layoutOf("BrakkaStudio"));
    std::vector<uint8_t> part0(32, 0);
    putId(part0, uint32_t(P::kBrakkaStudio) << 16);
    part0[4] = 50;
    m_port->setFeature(0xD0, part0);
    m_port->setFeature(0xD1, std::vector<uint8_t>(32, 0x5A));
    m_port->setFeature(0xD2, std::vector<uint8_t>(32, 0));
    const auto read = studio.read(*m_port);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->backlight, 50);
    UserDataValues live;
    live.displayCalibration = std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6};
    live.etsn = 3;
    ASSERT_TRUE(studio.write(*m_port, live));
    std::vector<uint8_t> ids;
    for (const auto& w : featureWrites())
        ids.push_back(w.bytes[0]);
    EXPECT_EQ(ids, (std::vector<uint8_t>{0xD0, 0xD2}));
    EXPECT_EQ(featureWrites()[1].bytes[1], 1); // display calibration at 64
    EXPECT_EQ(studio.copy()[32], 0x5A);
}

TEST_F(UserBlockStoreTest, ReadFailuresAndHeadersAreLoggedAsTheModelDoes) {
    TraceCapture trace({"SpindraDirixS2MK1", "SpindraDirixF1", "SpindraDirixS4MK1"});
    UserBlockStore s2(layoutOf("SpindraDirixS2MK1"));
    EXPECT_EQ(s2.read(*m_port), std::nullopt); // no report 0xD0 answers
    std::vector<uint8_t> bad(32, 0);
    bad[0] = 3, bad[1] = 7;
    m_port->setFeature(0xD0, bad);
    for (uint8_t id = 0xD1; id <= 0xD4; ++id)
        m_port->setFeature(id, std::vector<uint8_t>(32, 0));
    EXPECT_EQ(s2.read(*m_port), std::nullopt);
    UserBlockStore f1(layoutOf("SpindraDirixF1"));
    EXPECT_EQ(f1.read(*m_port), std::nullopt); // silent
    UserBlockStore s4(layoutOf("SpindraDirixS4MK1"));
    m_port->failBlockReads = true;
    EXPECT_EQ(s4.read(*m_port), std::nullopt);
    const auto text = trace.text();
    EXPECT_NE(text.find("SpindraDirixS2MK1: Error reading data\n"), std::string::npos);
    EXPECT_NE(text.find("SpindraDirixS2MK1: Invalid data (header 0x07, version 3)"), std::string::npos);
    EXPECT_NE(text.find("SpindraDirixS4MK1: Error reading data\n"), std::string::npos);
    EXPECT_EQ(text.find("SpindraDirixF1"), std::string::npos);
}

TEST_F(UserBlockStoreTest, DriverDeviceBlocksAndTheFirstX1WritingEveryTime) {
    UserBlockStore s4(layoutOf("SpindraDirixS4MK1"));
    readErased(s4);
    UserDataValues live;
    live.jog[1] = JogThresholds{0x0123, 0x0456, 9};
    ASSERT_TRUE(s4.write(*m_port, live));
    auto writes = m_port->writes();
    ASSERT_EQ(writes.size(), 6u); // nothing known of the device yet: every block
    const auto memory = m_port->memory(0, 192);
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 186, memory.begin() + 190),
              (std::vector<uint8_t>{0x01, 0x23, 0x04, 0x56}));
    EXPECT_EQ(memory[191], 9);
    EXPECT_EQ(memory[190], 0xFF); // deck 1 not calibrated
    const auto back = s4.read(*m_port);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->jog[1], live.jog[1]);
    EXPECT_EQ(back->jog[0], std::nullopt);

    m_port->clear();
    UserBlockStore x1(layoutOf("SpindraDirixX1MK1"));
    readErased(x1);
    UserDataValues unit;
    unit.unitNumber = 3;
    ASSERT_TRUE(x1.write(*m_port, unit));
    ASSERT_TRUE(x1.write(*m_port, unit)); // written again, unchanged
    writes = m_port->writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].bytes.size(), 64u);
    EXPECT_EQ(std::vector<uint8_t>(writes[0].bytes.begin(), writes[0].bytes.begin() + 7),
              (std::vector<uint8_t>{1, 0, 3, 0, 0, 0, 0xFF}));
}

TEST_F(UserBlockStoreTest, ADeviceThatCouldNotBeReadKeepsWhatItHolds) {
    UserBlockStore s2(layoutOf("SpindraDirixS2MK2"));
    EXPECT_EQ(s2.read(*m_port), std::nullopt); // no report answers
    UserDataValues live;
    live.pots[0] = {1, 2, 3};
    EXPECT_FALSE(s2.write(*m_port, live));
    EXPECT_TRUE(m_port->writes().empty());
    readErased(s2);
    ASSERT_TRUE(s2.write(*m_port, live));
    EXPECT_EQ(m_port->writes().size(), 4u);
    s2.forget(); // the next arrival reads again before it writes
    EXPECT_FALSE(s2.write(*m_port, live));
    EXPECT_EQ(m_port->writes().size(), 4u);
}

TEST_F(UserBlockStoreTest, AClosedDeviceIsNeitherReadNorWritten) {
    UserBlockStore s5(layoutOf("SpindraDirixS5"));
    m_port->open = false;
    EXPECT_EQ(s5.read(*m_port), std::nullopt);
    EXPECT_FALSE(s5.write(*m_port, {}));
    EXPECT_EQ(m_port->featureReads(0xD0), 0);
    m_port->open = true;
    EXPECT_FALSE(s5.write(*m_port, {})); // nothing read yet this arrival
    readErased(s5);
    ASSERT_TRUE(s5.write(*m_port, {}));
    ASSERT_EQ(featureWrites().size(), 1u);
    EXPECT_EQ(featureWrites()[0].bytes.size(), 257u);
}

} // namespace
} // namespace OV::QHL2::Testing
