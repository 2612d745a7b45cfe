// The models' stored data on simulated devices: the user block is read when the device arrives and applied, written
// back only where it changed and never over a block that could not be read; the touch thresholds and the older
// firmware limits; the LED levels the device keeps; unit numbers.

#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "userdata/UserBlock.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>

namespace OV::QHL2::SERVER {
namespace {

using namespace UserData;
using Platform::SimulatedRequestOp;

const UserBlockLayout& layoutOf(std::string_view name) {
    const auto* layout = findUserBlockLayout(name);
    EXPECT_NE(layout, nullptr) << name;
    return *layout;
}

// A block of the model with a value in every place it has, each within its range.
std::vector<uint8_t> validBlock(const UserBlockLayout& layout) {
    UserDataValues v;
    for (uint8_t pot : layout.triples.pots)
        v.pots[pot] = {uint16_t(100 + pot), uint16_t(2000 + pot), uint16_t(4000 - pot)};
    for (uint8_t pot : layout.pairs.pots)
        v.pots[pot] = {uint16_t(100 + pot), std::nullopt, uint16_t(4000 - pot)};
    if (layout.unitOffset != kNone)
        v.unitNumber = 1;
    if (layout.ledLevels != LEDLevelForm::None) {
        v.ledOn = 110;
        v.ledOff = 30;
    }
    if (layout.deckModeOffset != kNone)
        v.deckMode = 2;
    if (layout.backlightOffset != kNone)
        v.backlight = 50;
    if (layout.padCurveOffset != kNone)
        v.padCurve = 3;
    if (layout.padSensitivityOffset != kNone)
        v.padSensitivity = 500;
    if (layout.etsnOffset != kNone)
        v.etsn = 5;
    if (layout.jogOffset != kNone) {
        v.jog[0] = JogThresholds{300, 2500, 7};
        v.jog[1] = JogThresholds{310, 2600, 8};
    }
    // What the model's screens hold after the arrival: the screens' default contrast and backlight, and full
    // colour calibration when the device has none to read.
    if (layout.contrast1Offset != kNone)
        v.contrast1 = 50;
    if (layout.contrast2Offset != kNone)
        v.contrast2 = 50;
    if (layout.screenBacklightOffset != kNone)
        v.screenBacklight = 80;
    if (layout.displayCalibrationOffset != kNone)
        v.displayCalibration = std::array<uint8_t, 6>{100, 100, 100, 100, 100, 100};
    const std::vector<uint8_t> erased(layout.size, 0xFF);
    auto block = encodeBlock(layout, erased, v);
    if (layout.padFlagOffset != kNone)
        block[size_t(layout.padFlagOffset)] = 0xFF; // as the model writes it
    return block;
}

// The first-generation groove box's factory report 0xD8 with dataBytes data bytes: its factory id, and valid pad
// compensation (byte 17 = 1).
std::vector<uint8_t> grooveFactoryReport(size_t dataBytes) {
    std::vector<uint8_t> factory(1 + dataBytes, 0);
    factory[0] = 0xD8;
    const uint32_t factoryId = uint32_t(DeviceIds::Product::kBrakkaMK2) << 16 | 1u << 8;
    for (size_t k = 0; k < 4; ++k)
        factory[1 + k] = uint8_t(factoryId >> (8 * k));
    factory[1 + 17] = 1;
    return factory;
}

class ModelUserDataTest : public QHL2::Testing::SimulatedBusFixture {
protected:
    ModelUserDataTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ModelUserDataTest() override {
        for (auto& model : m_models)
            model->onDeviceRemoved();
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue())
            lockForAppFlag(model).store(false);
    }

    // A simulated HID unit of the model (firmware: the device revision), counting what the host reads of it.
    std::shared_ptr<Platform::SimulatedDevice> plugModel(const UserBlockLayout& layout, uint16_t firmware = 0x0100) {
        auto description = QHL2::Testing::hidDevice(std::string(layout.className).substr(0, 12) + "U");
        description.productId = layout.productId;
        description.revision = firmware;
        description.reportDescriptor = {0x75, 8, 0x95}; // reports go out as they are
        auto device = plug(description);
        device->setRequestHandler([this](const Platform::SimulatedRequest& request) {
            if (request.op == SimulatedRequestOp::GetFeature && !request.input.empty())
                ++m_featureReads[request.input[0]];
            return QHL2::Testing::Decision::passOn();
        });
        return device;
    }
    // The block as the device's reports 0xD0 ... hold it.
    static void storeBlock(Platform::SimulatedDevice& device, const UserBlockLayout& layout,
                           std::span<const uint8_t> block) {
        for (size_t part = 0; part < layout.size / layout.partSize; ++part) {
            std::vector<uint8_t> report{uint8_t(0xD0 + part)};
            report.insert(report.end(), block.begin() + part * layout.partSize,
                          block.begin() + (part + 1) * layout.partSize);
            device.setFeatureReport(report);
        }
    }
    std::shared_ptr<ControllerBase> arrive(std::string_view className, Platform::SimulatedDevice& device) {
        auto model = makeModelController(std::string(className));
        EXPECT_NE(model, nullptr);
        if (!model)
            return nullptr;
        model->setDeviceWait([](std::chrono::milliseconds) {});
        EXPECT_TRUE(model->onDeviceAdded(device.description().path));
        m_models.push_back(model);
        return model;
    }
    // The feature reports written with an id in [first, last].
    static std::vector<std::vector<uint8_t>> featureWrites(const Platform::SimulatedDevice& device, uint8_t first,
                                                           uint8_t last) {
        std::vector<std::vector<uint8_t>> writes;
        for (const auto& write : device.hostWrites()) {
            if (write.op == SimulatedRequestOp::SetFeature && !write.bytes.empty() && write.bytes[0] >= first &&
                write.bytes[0] <= last)
                writes.push_back(write.bytes);
        }
        return writes;
    }
    int featureReads(uint8_t id) const { return m_featureReads.count(id) ? m_featureReads.at(id).load() : 0; }

    Testing::ServerEnvironment m_environment;
    std::map<uint8_t, std::atomic<int>> m_featureReads;
    std::vector<std::shared_ptr<ControllerBase>> m_models;
};

std::vector<std::string> hidLayoutNames() {
    std::vector<std::string> names;
    for (const auto& layout : userBlockLayouts()) {
        if (layout.transport == Transport::FeatureReports)
            names.emplace_back(layout.className);
    }
    return names;
}

class ModelUserDataRoundTrip : public ModelUserDataTest, public ::testing::WithParamInterface<std::string> {};

// Every value of a block read at the arrival reaches the model (calibrators, levels, pad settings, unit number):
// the write the model builds from its live values afterwards equals the block, so nothing is sent.
TEST_P(ModelUserDataRoundTrip, ABlockReadAtArrivalIsNotWrittenBackUnchanged) {
    const auto& layout = layoutOf(GetParam());
    const uint16_t firmware = layout.className == "SpindraDirixS8" ? 49 : layout.className == "SpindraDirixS5" ? 7 : 1;
    auto device = plugModel(layout, firmware);
    const auto block = validBlock(layout);
    storeBlock(*device, layout, block);
    auto model = arrive(layout.className, *device);
    ASSERT_NE(model, nullptr);
    EXPECT_GE(featureReads(0xD0), 1);
    model->writeUserData();
    EXPECT_TRUE(featureWrites(*device, 0xD0, 0xDF).empty()) << "the live values differ from the block read";
}

INSTANTIATE_TEST_SUITE_P(Models, ModelUserDataRoundTrip, ::testing::ValuesIn(hidLayoutNames()),
                         [](const auto& info) { return info.param; });

// An empty block (FF FF first) applies nothing, logs nothing and the next write sends every part with the model's
// id and version.
TEST_F(ModelUserDataTest, AnEmptyBlockIsReplacedWholeAtTheNextWrite) {
    const auto& z2 = layoutOf("SpindraDirixZ2");
    auto device = plugModel(z2);
    storeBlock(*device, z2, std::vector<uint8_t>(z2.size, 0xFF));
    auto model = arrive("SpindraDirixZ2", *device);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(featureReads(0xD1), 0); // the read stops at the empty first part
    model->writeUserData();
    const auto writes = featureWrites(*device, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), 7u);
    for (size_t part = 0; part < writes.size(); ++part)
        EXPECT_EQ(writes[part][0], 0xD0 + part);
    const uint32_t id = uint32_t(writes[0][1]) | uint32_t(writes[0][2]) << 8 | uint32_t(writes[0][3]) << 16 |
                        uint32_t(writes[0][4]) << 24;
    EXPECT_EQ(id, uint32_t(DeviceIds::Product::kSpindraDirixZ2) << 16 | 1);
}

// A device whose block cannot be read keeps what it holds: no write reaches it during this arrival.
TEST_F(ModelUserDataTest, ABlockThatCouldNotBeReadIsNeverOverwritten) {
    const auto& s4 = layoutOf("SpindraDirixS4MK2");
    auto device = plugModel(s4);
    auto block = validBlock(s4);
    storeBlock(*device, s4, block);
    device->setRequestHandler([](const Platform::SimulatedRequest& request) {
        if (request.op == SimulatedRequestOp::GetFeature && !request.input.empty() && request.input[0] == 0xD3)
            return QHL2::Testing::Decision::answer(Platform::DeviceStatus::kGenFailure, {});
        return QHL2::Testing::Decision::passOn();
    });
    auto model = arrive("SpindraDirixS4MK2", *device);
    ASSERT_NE(model, nullptr);
    model->writeUserData();
    model->flushUserData();
    EXPECT_TRUE(featureWrites(*device, 0xD0, 0xDF).empty());
}

// A device that answers a block read with fewer bytes than the block has fails that read: no zeros from the short
// answer are applied, and nothing is written back over what the device keeps.
TEST_F(ModelUserDataTest, AShortAnswerIsAFailedRead) {
    auto shortReport = [](uint8_t id, size_t dataBytes, uint8_t fill) {
        std::vector<uint8_t> report(1 + dataBytes, fill);
        report[0] = id;
        return report;
    };
    auto leave = [&](ControllerBase& model, Platform::SimulatedDevice& device) {
        model.onDeviceRemoved();
        m_models.pop_back();
        m_bus->unplug(device.description().path);
    };
    {
        SCOPED_TRACE("user block part");
        const auto& s4 = layoutOf("SpindraDirixS4MK2");
        auto device = plugModel(s4);
        const auto block = validBlock(s4);
        storeBlock(*device, s4, block);
        std::vector<uint8_t> part{0xD3};
        part.insert(part.end(), block.begin() + 3 * 32, block.begin() + 3 * 32 + 16);
        device->setFeatureReport(part);
        auto model = arrive("SpindraDirixS4MK2", *device);
        ASSERT_NE(model, nullptr);
        model->writeUserData();
        model->flushUserData();
        EXPECT_TRUE(featureWrites(*device, 0xD0, 0xDF).empty());
        leave(*model, *device);
    }
    {
        SCOPED_TRACE("threshold block");
        const auto& d2 = layoutOf("SpindraDirixD2");
        auto device = plugModel(d2);
        storeBlock(*device, d2, validBlock(d2));
        device->setFeatureReport(shortReport(0xF0, 10, 2)); // 10 of 26 bytes
        auto model = arrive("SpindraDirixD2", *device);
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->setValueU(makeFourCC('P', 'T', '0', 't'), 1));
        EXPECT_TRUE(featureWrites(*device, 0xF0, 0xF0).empty()) << "the unread block is not sent";
        leave(*model, *device);
    }
    {
        SCOPED_TRACE("groove-box factory block");
        const auto& mk2 = layoutOf("BrakkaMK2");
        auto device = plugModel(mk2);
        storeBlock(*device, mk2, validBlock(mk2));
        device->setFeatureReport(grooveFactoryReport(18)); // id and the compensation byte, 18 of 32 bytes
        auto model = arrive("BrakkaMK2", *device);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(featureReads(0xD8), 1);
        EXPECT_EQ(featureReads(0xDA), 0) << "no compensation loaded on a short factory block";
        leave(*model, *device);
    }
}

// The groove boxes: a backlight above 100 leaves the starting value, which the next write puts in its place; the pad
// compensation flag is written as 0xFF; valid factory data loads the pad compensation.
TEST_F(ModelUserDataTest, AGrooveBoxTakesItsBlockAndFactoryData) {
    const auto& mk2 = layoutOf("BrakkaMK2");
    auto device = plugModel(mk2);
    auto block = validBlock(mk2);
    block[4] = 101; // backlight out of range
    block[8] = 1;   // pad compensation on
    storeBlock(*device, mk2, block);
    device->setFeatureReport(grooveFactoryReport(32));
    auto model = arrive("BrakkaMK2", *device);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(featureReads(0xD8), 1);
    EXPECT_EQ(featureReads(0xDA), 1); // the compensation, read by the pad control
    uint32_t curve = 0;
    ASSERT_TRUE(model->getValueU(makeFourCC('P', 'a', 'd', 'V'), curve));
    EXPECT_EQ(curve, 3u);

    model->writeUserData();
    const auto writes = featureWrites(*device, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].size(), 33u);
    EXPECT_EQ(writes[0][1 + 4], 80);   // the starting backlight
    EXPECT_EQ(writes[0][1 + 8], 0xFF); // the flag as always written
    EXPECT_EQ(writes[0][1 + 9], 3);    // the velocity curve read
    EXPECT_EQ(writes[0][1 + 12], 0);   // beyond the kept bytes
}

// The first S5's older firmware reads nothing of its memory at arrival (and so writes no user block); the S8 below
// its limit reads its user block but not its touch thresholds.
TEST_F(ModelUserDataTest, OlderFirmwareLimitsWhatIsRead) {
    struct Case {
        const char* model;
        uint16_t firmware;
        bool readsUserBlock;
        bool readsThresholds;
    };
    const Case cases[] = {
        {"SpindraDirixS5", 6, false, false}, {"SpindraDirixS5", 7, true, true}, {"SpindraDirixS8", 48, true, false},
        {"SpindraDirixS8", 49, true, true},  {"SpindraDirixD2", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " firmware " + std::to_string(c.firmware));
        m_featureReads.clear();
        const auto& layout = layoutOf(c.model);
        auto device = plugModel(layout, c.firmware);
        storeBlock(*device, layout, validBlock(layout));
        auto model = arrive(c.model, *device);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(featureReads(0xD0) > 0, c.readsUserBlock);
        EXPECT_EQ(featureReads(0xF0) > 0, c.readsThresholds);
        model->onDeviceRemoved();
        m_models.pop_back();
        m_bus->unplug(device->description().path);
    }
}

// The models that keep their LED levels in the device start every arrival with the level bytes 127 (lit) and 0
// (dimmed): a device that held no user data gets them with the first write.
TEST_F(ModelUserDataTest, LEDLevelBytesStartLitAndDark) {
    const std::pair<const char*, uint16_t> models[] = {
        {"SpindraDirixD2", 1}, {"SpindraDirixS5", 7}, {"SpindraDirixS8", 49}};
    for (const auto& [name, firmware] : models) {
        SCOPED_TRACE(name);
        const auto& layout = layoutOf(name);
        auto device = plugModel(layout, firmware);
        storeBlock(*device, layout, std::vector<uint8_t>(layout.size, 0xFF));
        auto model = arrive(name, *device);
        ASSERT_NE(model, nullptr);
        model->writeUserData();
        std::vector<uint8_t> written(layout.size, 0xFF);
        for (const auto& write : featureWrites(*device, 0xD0, 0xDF))
            std::copy(write.begin() + 1, write.end(), written.begin() + (write[0] - 0xD0) * layout.partSize);
        EXPECT_EQ(written[size_t(layout.ledOnOffset)], 127);
        EXPECT_EQ(written[size_t(layout.ledOffOffset)], 0);
        model->onDeviceRemoved();
        m_models.pop_back();
        m_bus->unplug(device->description().path);
    }
}

// A client's LED level reaches the device's own level report and, through the user block, its memory.
TEST_F(ModelUserDataTest, LEDLevelsAreSentAndKeptInTheDevice) {
    const auto& d2 = layoutOf("SpindraDirixD2");
    auto device = plugModel(d2);
    storeBlock(*device, d2, validBlock(d2));
    auto model = arrive("SpindraDirixD2", *device);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->setValueU(makeFourCC('L', 'E', 'D', '1'), 80));
    std::vector<uint8_t> levels;
    for (const auto& write : device->hostWrites()) {
        if (write.op == SimulatedRequestOp::WriteReport && !write.bytes.empty() && write.bytes[0] == 0xF3)
            levels = write.bytes;
    }
    ASSERT_GE(levels.size(), 3u);
    const auto writes = featureWrites(*device, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), 1u); // only the part with the levels changed
    EXPECT_EQ(writes[0][0], 0xD0);
    EXPECT_EQ(writes[0][1 + 5], levels[1]);
    EXPECT_EQ(writes[0][1 + 6], levels[2]);
}

// The Z2 sends its LED levels when it starts, as a feature report with the lit level only, without keeping them in
// its user block.
TEST_F(ModelUserDataTest, TheMixerSendsItsLEDLevelsWhenItStarts) {
    const auto& z2 = layoutOf("SpindraDirixZ2");
    auto device = plugModel(z2);
    storeBlock(*device, z2, validBlock(z2));
    auto model = arrive("SpindraDirixZ2", *device);
    ASSERT_NE(model, nullptr);
    const auto levels = featureWrites(*device, 0xF3, 0xF3);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].size(), 2u);
    EXPECT_GT(levels[0][1], 0);
    EXPECT_TRUE(featureWrites(*device, 0xD0, 0xDF).empty());
}

// Unit numbers: read from the block (out of range read as 0), changed within the model's range only, kept in the
// device.
TEST_F(ModelUserDataTest, UnitNumbersAreReadCheckedAndKept) {
    const auto& f1 = layoutOf("SpindraDirixF1");
    auto device = plugModel(f1);
    auto block = validBlock(f1);
    block[2] = 4; // out of range
    storeBlock(*device, f1, block);
    auto model = arrive("SpindraDirixF1", *device);
    ASSERT_NE(model, nullptr);
    uint8_t unit = 9;
    ASSERT_TRUE(model->getUnitNumber(unit));
    EXPECT_EQ(unit, 0);
    const size_t before = featureWrites(*device, 0xD0, 0xDF).size();
    EXPECT_FALSE(model->setUnitNumber(4)); // refused
    EXPECT_FALSE(model->setUnitNumber(0)); // the same
    EXPECT_EQ(featureWrites(*device, 0xD0, 0xDF).size(), before);
    EXPECT_TRUE(model->setUnitNumber(3));
    const auto writes = featureWrites(*device, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), before + 1);
    EXPECT_EQ(writes.back()[1 + 2], 3);
    ASSERT_TRUE(model->getUnitNumber(unit));
    EXPECT_EQ(unit, 3);

    auto groove = makeModelController("BrakkaMK2");
    EXPECT_FALSE(groove->getUnitNumber(unit));
    EXPECT_EQ(unit, 255);
}

// Touch-sensitivity levels live in the threshold block: a new level fills its whole group and the block is sent
// back; a level above 2 or the same level sends nothing; a block whose guard byte is 0xFF is never sent.
TEST_F(ModelUserDataTest, SensitivityLevelsFillTheirGroupOfTheThresholdBlock) {
    struct Case {
        const char* model;
        uint16_t firmware;
        size_t size;
        size_t guard;
        uint32_t valueId;
        std::vector<size_t> group;
    };
    const Case cases[] = {
        {"SpindraDirixD2", 1, 26, 14, makeFourCC('P', 'T', '0', 't'), {6, 7, 8, 9}},
        {"SpindraDirixS5", 7, 49, 0, makeFourCC('N', 'T', '0', 'r'), {6, 7}},
        {"SpindraDirixS8", 49, 82, 28, makeFourCC('N', 'T', '0', 'r'), {14, 19}},
        {"SpindraDirixS8", 49, 82, 28, makeFourCC('E', 'T', '0', 'l'), {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const auto& layout = layoutOf(c.model);
        auto device = plugModel(layout, c.firmware);
        storeBlock(*device, layout, validBlock(layout));
        std::vector<uint8_t> table(1 + c.size, 2);
        table[0] = 0xF0;
        device->setFeatureReport(table);
        auto model = arrive(c.model, *device);
        ASSERT_NE(model, nullptr);
        uint32_t level = 9;
        ASSERT_TRUE(model->getValueU(c.valueId, level));
        EXPECT_EQ(level, 2u);
        EXPECT_TRUE(model->setValueU(c.valueId, 3)); // out of range: ignored
        EXPECT_TRUE(model->setValueU(c.valueId, 2)); // unchanged
        EXPECT_TRUE(featureWrites(*device, 0xF0, 0xF0).empty());
        EXPECT_TRUE(model->setValueU(c.valueId, 1));
        const auto writes = featureWrites(*device, 0xF0, 0xF0);
        ASSERT_EQ(writes.size(), 1u);
        ASSERT_EQ(writes[0].size(), 1 + c.size);
        for (size_t k = 0; k < c.size; ++k) {
            const bool inGroup = std::find(c.group.begin(), c.group.end(), k) != c.group.end();
            EXPECT_EQ(writes[0][1 + k], inGroup ? 1 : 2) << "byte " << k;
        }
        ASSERT_TRUE(model->getValueU(c.valueId, level));
        EXPECT_EQ(level, 1u);
        model->onDeviceRemoved();
        m_models.pop_back();
        m_bus->unplug(device->description().path);
    }

    // The guard byte 0xFF: the level is kept, the block is not sent.
    const auto& d2 = layoutOf("SpindraDirixD2");
    auto device = plugModel(d2);
    std::vector<uint8_t> table(1 + 26, 2);
    table[0] = 0xF0;
    table[1 + 14] = 0xFF;
    device->setFeatureReport(table);
    auto model = arrive("SpindraDirixD2", *device);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->setValueU(makeFourCC('F', 'T', '0', 't'), 0));
    EXPECT_TRUE(featureWrites(*device, 0xF0, 0xF0).empty());
    uint32_t level = 9;
    ASSERT_TRUE(model->getValueU(makeFourCC('F', 'T', '0', 't'), level));
    EXPECT_EQ(level, 0u);
}

// The Studio's 'ETSn' comes from its block (6 until one was read), is limited to 7 and kept in the device; 'FUsr'
// stores the user data on the models that have it.
TEST_F(ModelUserDataTest, StoredValuesReachTheUserBlock) {
    const uint32_t etsn = makeFourCC('E', 'T', 'S', 'n');
    auto unread = makeModelController("BrakkaStudio");
    uint32_t value = 0;
    ASSERT_TRUE(unread->getValueU(etsn, value));
    EXPECT_EQ(value, 6u);

    const auto& studio = layoutOf("BrakkaStudio");
    auto device = plugModel(studio);
    storeBlock(*device, studio, validBlock(studio));
    auto model = arrive("BrakkaStudio", *device);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->getValueU(etsn, value));
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(model->setValueU(etsn, 5));
    EXPECT_TRUE(featureWrites(*device, 0xD0, 0xDF).empty());
    EXPECT_TRUE(model->setValueU(etsn, 12));
    auto writes = featureWrites(*device, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][1 + 7], 7);

    EXPECT_TRUE(model->setValueU(FourCC::FUsr, 1)); // nothing changed since: nothing sent
    EXPECT_EQ(featureWrites(*device, 0xD0, 0xDF).size(), 1u);
    auto z1 = makeModelController("SpindraDirixZ1");
    EXPECT_FALSE(z1->setValueU(FourCC::FUsr, 1)); // not a value of the Z1
}

// The switch values read the bytes the input decoders keep; the S8's mixer switches that a client sets go to the
// device in settings report 0xF4, changed ones only; 'Spd@' answers with an empty report when unchanged.
TEST_F(ModelUserDataTest, SwitchValuesReadTheInputAndSendTheirChanges) {
    const auto& s8 = layoutOf("SpindraDirixS8");
    auto device = plugModel(s8, 49);
    auto model = arrive("SpindraDirixS8", *device);
    ASSERT_NE(model, nullptr);
    auto settingsReports = [&] { return featureWrites(*device, 0xF4, 0xF4); };
    struct Step {
        const char* id;
        uint32_t value;
        bool answer;
        std::vector<uint8_t> sent; // command and value of a settings report; empty: none
    };
    const Step steps[] = {
        {"SpdB", 1, true, {0x24, 0x02}},    {"SpdB", 1, true, {}},           {"SpdD", 1, true, {0x24, 0x0A}},
        {"FltA", 1, true, {0x25, 0x01}},    {"CueC", 1, true, {0x26, 0x04}}, {"SpdB", 0, true, {0x24, 0x08}},
        {"MICT", 0x35, true, {0x27, 0x05}}, {"MICT", 0x05, true, {}},        {"PhnA", 1, true, {}},
        {"Spd@", 1, true, {0x28, 1}},       {"Spd@", 1, true, {0, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.id) + " = " + std::to_string(step.value));
        const size_t before = settingsReports().size();
        EXPECT_EQ(model->setValueU(makeFourCC(step.id[0], step.id[1], step.id[2], step.id[3]), step.value),
                  step.answer);
        const auto reports = settingsReports();
        ASSERT_EQ(reports.size(), before + (step.sent.empty() ? 0 : 1));
        if (!step.sent.empty()) {
            ASSERT_EQ(reports.back().size(), 33u);
            EXPECT_EQ(reports.back()[1], step.sent[0]);
            EXPECT_EQ(reports.back()[2], step.sent[1]);
        }
    }
    uint32_t value = 9;
    ASSERT_TRUE(model->getValueU(makeFourCC('S', 'p', 'd', 'D'), value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(model->getValueU(makeFourCC('F', 'l', 't', 'A'), value));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(model->getValueU(makeFourCC('M', 'I', 'C', 'T'), value)); // written only
    ASSERT_TRUE(model->getValueU(makeFourCC('S', 'p', 'd', '@'), value));
    EXPECT_EQ(value, 1u);
}

// The Studio's footswitch detectors come from its input report and cannot be set; the Z2's deck modes live in its
// user block.
TEST_F(ModelUserDataTest, DetectorsFollowTheInputAndDeckModesTheUserBlock) {
    const auto& studio = layoutOf("BrakkaStudio");
    auto device = plugModel(studio);
    std::vector<uint8_t> input(33, 0);
    input[0] = 0x01;
    input[8] = 0x04; // footswitch 1 present
    device->setInputReportForGet(input);
    auto model = arrive("BrakkaStudio", *device);
    ASSERT_NE(model, nullptr);
    uint32_t value = 9;
    ASSERT_TRUE(model->getValueU(makeFourCC('F', 'S', '0', '1'), value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(model->getValueU(makeFourCC('F', 'S', '0', '2'), value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(model->setValueU(makeFourCC('F', 'S', '0', '1'), 0));

    const auto& z2 = layoutOf("SpindraDirixZ2");
    auto mixer = plugModel(z2);
    storeBlock(*mixer, z2, validBlock(z2)); // deck modes 2: B on
    auto z2Model = arrive("SpindraDirixZ2", *mixer);
    ASSERT_NE(z2Model, nullptr);
    ASSERT_TRUE(z2Model->getValueU(makeFourCC('S', 'p', 'D', 'B'), value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(z2Model->getValueU(makeFourCC('S', 'p', 'd', 'A'), value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(z2Model->setValueU(makeFourCC('S', 'p', 'd', 'A'), 1));
    const auto writes = featureWrites(*mixer, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][1 + 5], 3);
    EXPECT_FALSE(z2Model->setValueU(makeFourCC('C', 'u', 'e', 'A'), 1)); // the device's own switch
}

// The screens' settings in the user block: a groove box applies the backlight it reads (80 for one out of range)
// and writes the backlight and contrasts its screens have; a colour model reads its screens' calibration at the
// arrival and writes it with its backlight, keeping the bytes of a screen it does not have.
TEST_F(ModelUserDataTest, ScreenSettingsLiveInTheUserBlock) {
    const auto& mk2 = layoutOf("BrakkaMK2");
    for (const uint8_t stored : {uint8_t(60), uint8_t(101)}) {
        SCOPED_TRACE("backlight byte " + std::to_string(stored));
        auto device = plugModel(mk2);
        auto block = validBlock(mk2);
        block[4] = stored;
        storeBlock(*device, mk2, block);
        auto model = arrive("BrakkaMK2", *device);
        ASSERT_NE(model, nullptr);
        auto* screens = model->getLCDDisplay();
        EXPECT_EQ(screens->getBrightness(0), stored <= 100 ? stored : 80u);
        screens->setBrightness(0, 30);
        ASSERT_TRUE(screens->setContrast(1, 0.25f));
        model->writeUserData();
        const auto writes = featureWrites(*device, 0xD0, 0xDF);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0][1 + 4], 30);
        EXPECT_EQ(writes[0][1 + 5], 50); // screen 1 as it was
        EXPECT_EQ(writes[0][1 + 6], 25);
        model->onDeviceRemoved();
        m_models.pop_back();
        m_bus->unplug(device->description().path);
    }

    const auto& d2 = layoutOf("SpindraDirixD2");
    auto device = plugModel(d2);
    auto block = validBlock(d2);
    block[11] = 0x5A; // where a second screen's calibration would be
    storeBlock(*device, d2, block);
    device->setFeatureReport(std::vector<uint8_t>{0xF2, 10, 20, 30});
    auto model = arrive("SpindraDirixD2", *device);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(featureReads(0xF2), 1);
    model->getLCDDisplay()->setBrightness(0, 40);
    model->writeUserData();
    const auto writes = featureWrites(*device, 0xD0, 0xDF);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][0], 0xD0);
    EXPECT_EQ(std::vector<uint8_t>(writes[0].begin() + 1 + 7, writes[0].begin() + 1 + 14),
              (std::vector<uint8_t>{40, 10, 20, 30, 0x5A, 100, 100}));
}

// The jog tops' calibration markers of the first S2 come from its block (255 for a deck never calibrated) and
// cannot be set; it carries no power-adapter bit, so 'DCIn' reads 0 and a change is ignored.
TEST_F(ModelUserDataTest, JogTopMarkersComeFromTheCalibration) {
    const auto& s2 = layoutOf("SpindraDirixS2MK1");
    const uint32_t left = makeFourCC('J', 'W', 'L', 'M'), right = makeFourCC('J', 'W', 'R', 'M');
    const uint32_t dcIn = makeFourCC('D', 'C', 'I', 'n');
    struct Case {
        const char* what;
        bool calibrated;
        uint32_t left, right;
    };
    for (const Case& c : {Case{"calibrated", true, 7, 8}, Case{"never calibrated", false, 255, 255}}) {
        SCOPED_TRACE(c.what);
        auto device = plugModel(s2);
        auto block = validBlock(s2);
        if (!c.calibrated)
            std::fill(block.begin() + 128, block.begin() + 138, 0xFF);
        storeBlock(*device, s2, block);
        auto model = arrive("SpindraDirixS2MK1", *device);
        ASSERT_NE(model, nullptr);
        uint32_t value = 9;
        ASSERT_TRUE(model->getValueU(left, value));
        EXPECT_EQ(value, c.left);
        ASSERT_TRUE(model->getValueU(right, value));
        EXPECT_EQ(value, c.right);
        EXPECT_FALSE(model->setValueU(left, 1));
        ASSERT_TRUE(model->getValueU(dcIn, value));
        EXPECT_EQ(value, 0u);
        EXPECT_TRUE(model->setValueU(dcIn, 1));
        model->onDeviceRemoved();
        m_models.pop_back();
        m_bus->unplug(device->description().path);
    }
}

// The audio interface's direct-monitor value: read from the settings (masked with 0x83), sent with vendor command
// 14 when the device starts and whenever a client changes it, written back to the settings when the model ends.
TEST_F(ModelUserDataTest, DirectMonitoringIsKeptSentAndStored) {
    ASSERT_TRUE(GP::registrySetInt("DirectMonitor", 0x87, GP::kRegistryScopeMachine));
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "AD1",
                                                   DeviceIds::Product::kAudioDirix1));
    auto lastCommand14 = [&] {
        std::vector<uint8_t> last;
        for (const auto& write : device->hostWrites()) {
            if (write.op == SimulatedRequestOp::IoControl && write.bytes.size() == 2 && write.bytes[0] == 14)
                last = write.bytes;
        }
        return last;
    };
    {
        auto model = arrive("AudioDirix1", *device);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(lastCommand14(), (std::vector<uint8_t>{14, 0x83}));
        const uint32_t on = makeFourCC('D', 'i', 'M', 'A'), channels = makeFourCC('D', 'i', 'M', 'C');
        uint32_t value = 9;
        ASSERT_TRUE(model->getValueU(on, value));
        EXPECT_EQ(value, 1u);
        ASSERT_TRUE(model->getValueU(channels, value));
        EXPECT_EQ(value, 3u);
        ASSERT_TRUE(model->setValueU(on, 0));
        EXPECT_EQ(lastCommand14(), (std::vector<uint8_t>{14, 0x03}));
        ASSERT_TRUE(model->setValueU(channels, 4)); // no channel: nothing changes
        EXPECT_EQ(lastCommand14(), (std::vector<uint8_t>{14, 0x03}));
        ASSERT_TRUE(model->setValueU(channels, 0x81));
        EXPECT_EQ(lastCommand14(), (std::vector<uint8_t>{14, 0x01}));
        m_models.clear();
        model->onDeviceRemoved();
    }
    int32_t stored = 0;
    ASSERT_TRUE(GP::registryGetInt("DirectMonitor", 0, stored, GP::kRegistryScopeMachine));
    EXPECT_EQ(stored, 0x01);
}

} // namespace
} // namespace OV::QHL2::SERVER
