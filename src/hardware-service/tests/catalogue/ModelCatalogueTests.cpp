// The model catalogue: each model's counts, name, unit limit, LED cap, MIDI device and ports, in-service clients,
// mode applied and transport LEDs; the settings its constructor reads; the driver-device descriptions and encoder
// channels.

#include "catalogue/ModelCatalogue.h"

#include "ServerTestSupport.h"

#include "OV/GP/Registry.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using C = InServiceClient;
using K = ControllerKind;
using M = MIDIDeviceKind;

// One expected row, written out by hand so that a change in the catalogue shows up as a difference
// here. The rows use positional initialisation, so a field added or moved here must be added or
// moved in every row of the table below.
struct CatalogueCase {
    const char* className;
    K base;
    const char* name;
    // Left empty for the Proxy rows, where the counts are expected to come from the device and the
    // entry itself holds zeros.
    ControlCounts counts;
    uint32_t units;
    // Either a plain maximum such as 31 or 127, or one of the two named constants kDef and kDev,
    // which the catalogue must hold unchanged.
    int32_t ledMaximum;
    M midi;
    uint32_t midiIn;
    uint32_t midiOut;
    // Compared element by element, so the order is part of the expectation, not just which clients
    // are present.
    std::vector<C> clients;
    uint32_t mode;
    // LED indices. They are turned into a set before use, so their order does not matter, and an
    // empty list means that no index may count as a transport LED.
    std::vector<uint32_t> transport;
    // Keys in the order in which the catalogue lists the settings. A swapped pair fails the test
    // just as a missing key does.
    std::vector<const char*> settingKeys;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CatalogueCase. Without it a failing row would be printed as a dump of raw bytes.
void PrintTo(const CatalogueCase& c, std::ostream* os) {
    *os << c.className;
}

constexpr int32_t kDef = kLEDMaximumInterfaceDefault;
constexpr int32_t kDev = kLEDMaximumFromDevice;
const std::vector<C> kMap = {C::Mapping};
const std::vector<C> kSleep = {C::SleepMode};
const std::vector<C> kMapSleep = {C::Mapping, C::SleepMode};
const std::vector<C> kMapOwnSleep = {C::Mapping, C::ModelSleep};
// Holds the same clients as the next list but with Mapping first. The two can't be merged, because
// the comparison is sensitive to order.
const std::vector<C> kMapInstSleep = {C::Mapping, C::InstanceMode, C::ModelSleep};
const std::vector<C> kInstMapSleep = {C::InstanceMode, C::Mapping, C::ModelSleep};

// Each row becomes one test, and the number of rows must equal the number of models in the
// catalogue. A new model therefore needs a row here before the suite passes again.
const CatalogueCase kCatalogue[] = {
    {"AudioDirix1",
     K::FX2,
     "Audio Dirix 1",
     {4, 4, 0, 1, 0, 0, 0, 0},
     1,
     kDef,
     M::FX2Port,
     1,
     1,
     kMap,
     kModeMIDI,
     {},
     {"DirectMonitor"}},
    {"TolvoControl2",
     K::FX2,
     "TolvoDirix2",
     {9, 9, 3, 0, 0, 0, 0, 0},
     1,
     kDef,
     M::FX2Port,
     1,
     1,
     kSleep,
     kModeStart,
     {},
     {}},
    {"TolvoControl3",
     K::FX2,
     "TolvoDirix3",
     {9, 9, 3, 0, 0, 0, 0, 0},
     1,
     kDef,
     M::FX2Port,
     1,
     1,
     kMapSleep,
     kModeStart,
     {},
     {"Tolvo Dirix 3 StartInMidiMode"}},
    {"Zeffa1Dirix",
     K::FX2,
     "Zeffa controller",
     {32, 32, 3, 8, 0, 1, 0, 0},
     1,
     kDef,
     M::FX2Port,
     1,
     1,
     kInstMapSleep,
     kModeApp,
     {},
     {"Zeffa 1 Controller Display Contrast", "Zeffa 1 Controller Backlight", "Zeffa 1 Controller TouchSensivity 1"}},
    {"Zeffa2Dirix",
     K::FX2,
     "Zeffa2 controller",
     {32, 32, 4, 8, 0, 1, 0, 0},
     1,
     kDef,
     M::FX2Port,
     1,
     1,
     kInstMapSleep,
     kModeApp,
     {},
     {"Zeffa 2 Controller Display Contrast", "Zeffa 2 Controller Backlight", "Zeffa 2 Controller TouchSensivity 1"}},
    {"BrakkaMK1",
     K::FX2,
     "Brakka MK1",
     {58, 42, 0, 11, 0, 0, 16, 0},
     1,
     127,
     M::FX2Port,
     1,
     1,
     kMapInstSleep,
     kModeApp,
     {25, 27, 29, 30, 31},
     {"Brakka Controller Display 1 Contrast", "Brakka Controller Display 2 Contrast", "Brakka Controller Backlight",
      "Brakka Controller Pad Sensitivity"}},
    {"BrakkaMK2",
     K::HIDPads,
     "Brakka Controller MK2",
     {135, 48, 0, 8, 0, 1, 16, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMapInstSleep,
     kModeApp,
     {96, 97, 98, 100, 102},
     {"Brakka Controller MK2 LEDLevel On", "Brakka Controller MK2 LEDLevel Off"}},
    {"BrakkaQuillMK1",
     K::HIDPads,
     "Brakka Quill",
     {60, 32, 0, 0, 0, 1, 16, 0},
     1,
     31,
     M::OSMIDI,
     1,
     1,
     kMapInstSleep,
     kModeApp,
     {0, 4, 5, 7, 10},
     {"Brakka Quill Display Contrast", "Brakka Quill Backlight", "Brakka Quill Pad Sensitivity",
      "Brakka Quill LEDLevel On", "Brakka Quill LEDLevel Off"}},
    {"BrakkaQuillMK2",
     K::HIDPads,
     "Brakka Quill MK2",
     {78, 32, 0, 0, 0, 1, 16, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMapInstSleep,
     kModeApp,
     {14, 15, 16, 18, 20},
     {"Brakka Quill MK2 LEDLevel On", "Brakka Quill MK2 LEDLevel Off"}},
    {"BrakkaStudio",
     K::HIDPads,
     "Brakka Studio Controller",
     {213, 96, 0, 9, 0, 1, 16, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kInstMapSleep,
     kModeApp,
     {142, 143, 144, 146, 148},
     {"Brakka Studio FootSwitch1Mode", "Brakka Studio FootSwitch2Mode"}},
    {"BrakkaRove", K::Proxy, "Brakka Rove", {}, 4, kDev, M::OSMIDI, 1, 1, kMap, kModeApp, {28, 30, 31, 32, 33}, {}},
    {"PlenaraDirixMK1",
     K::Proxy,
     "Plenara Dirix",
     {},
     4,
     kDev,
     M::OSMIDI,
     3,
     3,
     {C::ModelMapping},
     kModeMIDI,
     {16, 18, 19, 20},
     {}},
    {"SpindraDirixD2",
     K::HID,
     "Spindra Dirix D2",
     {122, 72, 0, 4, 8, 2, 0, 1},
     2,
     127,
     M::OSMIDI,
     1,
     1,
     kMapOwnSleep,
     kModeStart,
     {},
     {"Spindra Dirix D2 LockForApp", "Spindra Dirix D2 StartInMidiMode"}},
    {"SpindraDirixF1",
     K::HID,
     "Spindra Dirix F1",
     {80, 32, 0, 0, 8, 1, 0, 0},
     4,
     127,
     M::OSMIDI,
     1,
     1,
     kMapSleep,
     kModeStart,
     {},
     {"Spindra Dirix F1 LockForApp"}},
    {"SpindraDirixS2MK1",
     K::HID,
     "Spindra Dirix S2",
     {61, 50, 0, 0, 23, 7, 0, 0},
     1,
     31,
     M::OSMIDI,
     1,
     1,
     kMapSleep,
     kModeStart,
     {},
     {"Spindra Dirix S2 LockForApp"}},
    {"SpindraDirixS2MK2",
     K::HID,
     "Spindra Dirix S2 MK2",
     {69, 53, 0, 0, 23, 7, 0, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMapSleep,
     kModeApp,
     {},
     {"Spindra Dirix S2 MK2 LockForApp"}},
    {"SpindraDirixS2MK3",
     K::Proxy,
     "Spindra Dirix S2 MK3",
     {},
     1,
     kDev,
     M::VirtualPort,
     1,
     1,
     kSleep,
     kModeApp,
     {},
     {"Spindra Dirix S2 MK3 LockForApp"}},
    {"SpindraDirixS3",
     K::Proxy,
     "Spindra Dirix S3",
     {},
     1,
     kDev,
     M::None,
     1,
     1,
     kSleep,
     kModeApp,
     {},
     {"Spindra Dirix S3 LockForApp"}},
    {"SpindraDirixS4MK1",
     K::FX2,
     "Spindra Dirix S4",
     {192, 96, 0, 0, 40, 14, 0, 0},
     1,
     31,
     M::FX2Port,
     1,
     1,
     kMapSleep,
     kModeStart,
     {},
     {"Spindra Dirix S4 StartInMidiMode", "Spindra Dirix S4 LEDLevel On", "Spindra Dirix S4 LEDLevel Off",
      "Spindra Dirix S4 FootSwitchMode"}},
    {"SpindraDirixS4MK2",
     K::HID,
     "Spindra Dirix S4 MK2",
     {174, 85, 0, 0, 36, 9, 0, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMapSleep,
     kModeApp,
     {},
     {}},
    {"SpindraDirixS4MK3",
     K::Proxy,
     "Spindra Dirix V4 AD3",
     {},
     1,
     kDev,
     M::None,
     1,
     1,
     {C::ModelSleep},
     kModeApp,
     {},
     {}},
    {"SpindraDirixS5",
     K::HID,
     "Spindra Dirix S5",
     {281, 112, 0, 0, 39, 5, 0, 2},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMapOwnSleep,
     kModeStart,
     {},
     {"Spindra Dirix S5 LockForApp", "Spindra Dirix S5 StartInMidiMode"}},
    {"SpindraDirixS8",
     K::HID,
     "Spindra Dirix S8",
     {309, 176, 0, 8, 46, 5, 0, 2},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMapOwnSleep,
     kModeStart,
     {},
     {"Spindra Dirix S8 LockForApp", "Spindra Dirix S8 StartInMidiMode"}},
    {"SpindraDirixX1MK1",
     K::FX2,
     "Spindra Dirix X1",
     {32, 40, 0, 0, 8, 4, 0, 0},
     4,
     127,
     M::FX2Port,
     1,
     1,
     kMapSleep,
     kModeStart,
     {},
     {"Spindra Dirix X1 LockForApp"}},
    {"SpindraDirixX1MK2",
     K::HID,
     "Spindra Dirix X1 MK2",
     {141, 37, 0, 0, 8, 3, 0, 1},
     4,
     127,
     M::OSMIDI,
     1,
     1,
     kMapSleep,
     kModeStart,
     {},
     {}},
    {"SpindraDirixX1MK3",
     K::Proxy,
     "SPINDRA X1 MK3",
     {},
     4,
     kDev,
     M::None,
     0,
     1,
     kSleep,
     kModeApp,
     {},
     {"Spindra Dirix X1 MK3 LockForApp"}},
    {"SpindraDirixZ1",
     K::HID,
     "Spindra Dirix Z1",
     {21, 5, 0, 0, 14, 0, 0, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMap,
     kModeMIDI,
     {},
     {"Spindra Dirix Z1 LockForApp"}},
    {"SpindraDirixZ2",
     K::HID,
     "Spindra Dirix Z2",
     {134, 48, 0, 0, 26, 3, 0, 0},
     1,
     127,
     M::OSMIDI,
     1,
     1,
     kMap,
     kModeMIDI,
     {},
     {"Spindra Dirix Z2 LockForApp"}},
};

class CatalogueRowTest : public ::testing::TestWithParam<CatalogueCase> {};

// Looks the model up by class name and compares the entry field by field. After the lookup only
// EXPECT checks are used, so one run reports every field that differs in a row.
TEST_P(CatalogueRowTest, RowHoldsTheModelsConstruction) {
    const CatalogueCase& c = GetParam();
    const ModelEntry* model = findModel(c.className);
    // A fatal check, because the lines below dereference the pointer and an unknown class name
    // yields null.
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->base, c.base);
    EXPECT_STREQ(model->name, c.name);
    // Not a column of the table: the flag must be true exactly for the rows whose base is Proxy,
    // which are also the rows with empty counts.
    EXPECT_EQ(model->countsFromDevice, c.base == K::Proxy);
    EXPECT_EQ(model->counts, c.counts);
    EXPECT_EQ(model->unitLimit, c.units);
    EXPECT_EQ(model->ledMaximum, c.ledMaximum);
    EXPECT_EQ(model->midiDevice, c.midi);
    EXPECT_EQ(model->midiInputPorts, c.midiIn);
    EXPECT_EQ(model->midiOutputPorts, c.midiOut);
    // Copied into a vector so that both sides have the same type and can be compared in length,
    // content and order.
    EXPECT_EQ(std::vector<C>(model->clients.begin(), model->clients.end()), c.clients);
    EXPECT_EQ(model->modeApplied, c.mode);
    std::vector<std::string> keys;
    for (const ConstructionSetting& setting : model->settings) {
        // Builds owned strings, so the comparison below is made on the text and not on the
        // addresses of the key pointers.
        keys.emplace_back(setting.key);
    }
    EXPECT_EQ(keys, std::vector<std::string>(c.settingKeys.begin(), c.settingKeys.end()));

    // Exactly the listed LEDs are transport LEDs, over the whole LED range and past it.
    const std::set<uint32_t> transport(c.transport.begin(), c.transport.end());
    // The largest count in the table is 309, for SpindraDirixS8, and the highest transport index
    // is 148, so 400 leaves a good margin for catching indices wrongly accepted beyond the end.
    for (uint32_t index = 0; index < 400; ++index) {
        // Checks both directions. For BrakkaMK1, index 25 must be accepted, while 26, which lies
        // between two listed LEDs, must be refused. The index is printed on failure because the
        // loop hides it otherwise.
        EXPECT_EQ(isTransportLED(*model, index), transport.count(index) == 1) << index;
    }
}

// Uses the class name as the test name instead of a running number. GoogleTest requires these
// names to be unique and free of spaces and punctuation, which the display names in the table
// would not satisfy.
INSTANTIATE_TEST_SUITE_P(Models, CatalogueRowTest, ::testing::ValuesIn(kCatalogue),
                         [](const auto& info) { return std::string(info.param.className); });

// Completes the row tests: they show that every row has a model, and the equal sizes checked here
// show that no model lacks a row.
TEST(ModelCatalogueTest, HoldsEveryModelOnceAndNothingElse) {
    std::set<std::string> classes;
    std::set<std::string> names;
    for (const ModelEntry& model : modelCatalogue()) {
        // insert returns false in second when the value is already in the set, so a class name
        // used twice fails here and is named in the message.
        EXPECT_TRUE(classes.insert(model.className).second) << model.className;
        EXPECT_TRUE(names.insert(model.name).second) << model.name;
        EXPECT_GE(model.unitLimit, 1u) << model.className;
    }
    // The set has as many elements as there are distinct class names, so a model missing from the
    // table above makes this side larger.
    EXPECT_EQ(classes.size(), std::size(kCatalogue));
    EXPECT_EQ(findModel("Unknown"), nullptr);
    EXPECT_EQ(findModel("brakkamk2"), nullptr); // class names compare exactly
}

// Covers a selection of models, including two whose list of potentiometers without a centre must
// be empty.
TEST(ModelCatalogueTest, PotentiometerNumberingAndJogWheels) {
    struct Case {
        const char* className;
        uint32_t potBase;
        // Zero-based indices that are not shifted by potBase: SpindraDirixD2 has base 4, yet its
        // list starts at 0.
        std::vector<uint32_t> noCentre;
        uint32_t jogWheels;
    };
    const Case cases[] = {
        {"SpindraDirixD2", 4, {0, 1, 2, 3}, 0},
        {"SpindraDirixF1", 0, {4, 5, 6, 7}, 0},
        {"SpindraDirixS2MK1", 0, {5, 13, 19, 20, 21}, 2},
        {"SpindraDirixS2MK2", 0, {0, 1, 2, 5, 7, 8}, 2},
        {"SpindraDirixS4MK1", 0, {0, 1, 2, 3, 6, 9, 10}, 0},
        {"SpindraDirixS4MK2", 0, {0, 1, 2, 24, 25, 26, 27}, 2},
        {"SpindraDirixS5", 0, {0, 1, 2, 3, 4, 5, 6, 8}, 0},
        {"SpindraDirixS8", 8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 21, 22, 24, 25}, 0},
        {"SpindraDirixZ1", 0, {0, 5, 11, 12, 13}, 0},
        {"SpindraDirixZ2", 0, {0, 2, 4, 5, 8, 15, 20, 21, 22, 23, 24}, 0},
        {"SpindraDirixX1MK2", 0, {}, 0},
        {"BrakkaMK2", 0, {}, 0},
    };
    for (const Case& c : cases) {
        const ModelEntry* model = findModel(c.className);
        // Stops the whole test at the first unknown name, since the checks below would otherwise
        // read through a null pointer.
        ASSERT_NE(model, nullptr) << c.className;
        EXPECT_EQ(model->potentiometerNumberBase, c.potBase) << c.className;
        EXPECT_EQ(
            std::vector<uint32_t>(model->potentiometersWithoutCentre.begin(), model->potentiometersWithoutCentre.end()),
            c.noCentre)
            << c.className;
        // Every marked potentiometer exists on the model.
        for (uint32_t index : c.noCentre) {
            // Guards against a typing slip that is made both here and in the catalogue. For
            // SpindraDirixS8 the highest index is 25, well below its count of 46.
            EXPECT_LT(index, model->counts.potentiometers) << c.className;
        }
        EXPECT_EQ(model->jogWheelPositions, c.jogWheels) << c.className;
    }
}

// The description repeats the model's counts in another order. BrakkaMK1 has 42 buttons, 11
// encoders and 16 pads in the table above, and these return here as 11 first, then 42 and 16 in
// the fifth and sixth places.
TEST(ModelCatalogueTest, DriverDeviceDescriptions) {
    struct Case {
        const char* className;
        // Empty for models whose base is not FX2, here one HIDPads and one Proxy model. They must
        // yield no description at all, not one filled with zeros.
        std::optional<FX2Description> description;
    };
    // encoders, second parameter, analog inputs, first parameter, buttons, pads, MIDI in, MIDI out
    const Case cases[] = {
        {"AudioDirix1", FX2Description{1, 5, 0, 2, 4, 0, 1, 1}},
        {"TolvoControl2", FX2Description{0, 5, 3, 2, 9, 0, 1, 1}},
        {"TolvoControl3", FX2Description{0, 5, 3, 2, 9, 0, 1, 1}},
        {"Zeffa1Dirix", FX2Description{8, 5, 3, 2, 32, 0, 1, 1}},
        {"Zeffa2Dirix", FX2Description{8, 5, 4, 2, 32, 0, 1, 1}},
        {"BrakkaMK1", FX2Description{11, 5, 0, 2, 42, 16, 1, 1}},
        {"SpindraDirixS4MK1", FX2Description{0, 5, 40, 4, 96, 0, 1, 1}},
        {"SpindraDirixX1MK1", FX2Description{0, 5, 8, 3, 40, 0, 1, 1}},
        {"BrakkaMK2", std::nullopt},
        {"SpindraDirixS3", std::nullopt},
    };
    for (const Case& c : cases) {
        // Compares two optionals, so they match when both are empty or when both hold equal
        // descriptions. The lookup is dereferenced without a check, so each class name in the
        // cases has to exist in the catalogue.
        EXPECT_EQ(describeFX2Device(*findModel(c.className)), c.description) << c.className;
    }
}

// Valid indices run from 0 to one less than the number of encoders. BrakkaMK1 has 11, so index 10
// gives a pair and 11 gives nothing.
TEST(ModelCatalogueTest, EncoderChannelsEndWithTheTable) {
    struct Case {
        const char* className;
        uint32_t index;
        // The order within a pair counts: the first encoder of Zeffa1Dirix expects 7 before 5, and
        // the reversed pair would not compare equal.
        std::optional<ChannelPair> channels;
    };
    // The index 0xFFFFFFFF is the largest a uint32_t can hold. A bounds check that added one to it
    // would wrap to 0 and let it through.
    const Case cases[] = {
        {"AudioDirix1", 0, ChannelPair{0, 1}},   {"AudioDirix1", 1, std::nullopt},
        {"Zeffa1Dirix", 0, ChannelPair{7, 5}},   {"Zeffa2Dirix", 7, ChannelPair{4, 6}},
        {"Zeffa2Dirix", 8, std::nullopt},        {"BrakkaMK1", 3, ChannelPair{20, 21}},
        {"BrakkaMK1", 10, ChannelPair{0, 1}},    {"BrakkaMK1", 11, std::nullopt},
        {"BrakkaMK1", 0xFFFFFFFF, std::nullopt}, {"SpindraDirixS4MK1", 0, std::nullopt},
        {"BrakkaMK2", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(erpChannels(*findModel(c.className), c.index), c.channels) << c.className << " " << c.index;
    }
    // Each driver-device model with encoders has a channel pair for every one of them.
    for (const char* className : {"AudioDirix1", "Zeffa1Dirix", "Zeffa2Dirix", "BrakkaMK1"}) {
        const ModelEntry& model = *findModel(className);
        // Ties the length of the channel table to the encoder count, so raising one without the
        // other fails even where no single index is listed above.
        EXPECT_EQ(model.erpChannels.size(), model.counts.encoders) << className;
    }
}

// The expected size is width times height times the third argument times 16, plus a constant 68.
// For 480 by 272 with 2 that is 261120 times 16 plus 68, or 4177988.
TEST(ModelCatalogueTest, ScreenMessageSize) {
    EXPECT_EQ(screenMessageSize(480, 272, 2), 480u * 272 * 2 * 16 + 68);
    EXPECT_EQ(screenMessageSize(128, 64, 1), 128u * 64 * 16 + 68);
    // With no area the product vanishes whatever the third argument is, which leaves the constant
    // part alone.
    EXPECT_EQ(screenMessageSize(0, 0, 4), 68u);
}

// Construction settings read from a private settings store.
class ConstructionSettingsTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so m_environment already exists when the
    // registry root is set.
    ConstructionSettingsTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ConstructionSettingsTest() override {
        GP::shutdownRegistry();
        // The flags belong to the model classes and outlive the fixture. Without this reset, a
        // lock set by one test would still be seen by the next one in the same process.
        for (const ModelEntry& model : modelCatalogue()) {
            lockForAppFlag(model).store(false);
        }
    }
    // ASSERT_TRUE returns from this helper only. If a write fails, the test is marked as failed
    // but the caller carries on with its next line.
    static void store(const char* key, int32_t value) { ASSERT_TRUE(GP::registrySetInt(key, value, 1)) << key; }

    // Destroyed after the destructor body, so the registry is shut down while the environment is
    // still in place.
    Testing::ServerEnvironment m_environment;
};

// Reads settings from a store in which nothing has been written, then writes one value to show
// that it replaces the default.
TEST_F(ConstructionSettingsTest, MissingValuesKeepTheirDefaults) {
    const ConstructionState quill = readConstructionSettings(*findModel("BrakkaQuillMK1"));
    EXPECT_EQ(quill.value("Brakka Quill Display Contrast"), 50);
    EXPECT_EQ(quill.value("Brakka Quill Backlight"), 80);
    EXPECT_EQ(quill.value("Brakka Quill Pad Sensitivity"), 1000);
    EXPECT_EQ(quill.value("Brakka Quill LEDLevel On"), 100);
    EXPECT_EQ(quill.value("Brakka Quill LEDLevel Off"), 20);
    EXPECT_EQ(quill.value("Brakka Quill MK2 LEDLevel On"), std::nullopt); // another model's key is not read
    EXPECT_EQ(quill.startMode, kModeApp);
    EXPECT_EQ(quill.deviceMode, kModeApp);
    EXPECT_EQ(quill.savedMode, kModeMIDI);

    const ConstructionState s4 = readConstructionSettings(*findModel("SpindraDirixS4MK1"));
    EXPECT_EQ(s4.value("Spindra Dirix S4 LEDLevel On"), 100);
    // An optional holding 0 equals 0, while an empty one does not, so this also proves that the
    // setting was read. The default differs from the 20 expected for the Quill above.
    EXPECT_EQ(s4.value("Spindra Dirix S4 LEDLevel Off"), 0);

    store("Brakka Quill Backlight", 12);
    // A new call reads the store again, so the 12 written a moment ago appears instead of the
    // default 80.
    EXPECT_EQ(readConstructionSettings(*findModel("BrakkaQuillMK1")).value("Brakka Quill Backlight"), 12);
}

// Any stored value other than zero selects MIDI, including -5 and 2. A stored zero and a missing
// value both give the APP mode.
TEST_F(ConstructionSettingsTest, StartModeFollowsThePresentValueOnly) {
    struct Case {
        const char* className;
        const char* key;
        std::optional<int32_t> stored; // nothing: the value is missing
        uint32_t startMode;
    };
    const Case cases[] = {
        {"SpindraDirixD2", "Spindra Dirix D2 StartInMidiMode", std::nullopt, kModeApp},
        {"SpindraDirixD2", "Spindra Dirix D2 StartInMidiMode", 1, kModeMIDI},
        {"SpindraDirixD2", "Spindra Dirix D2 StartInMidiMode", 0, kModeApp},
        {"SpindraDirixS8", "Spindra Dirix S8 StartInMidiMode", -5, kModeMIDI},
        {"SpindraDirixS4MK1", "Spindra Dirix S4 StartInMidiMode", 2, kModeMIDI},
        // The default of 1 does not count as a present value.
        {"TolvoControl3", "Tolvo Dirix 3 StartInMidiMode", std::nullopt, kModeApp},
        {"TolvoControl3", "Tolvo Dirix 3 StartInMidiMode", 0, kModeApp},
        {"TolvoControl3", "Tolvo Dirix 3 StartInMidiMode", 1, kModeMIDI},
    };
    for (const Case& c : cases) {
        // Cases share keys, so each one begins by removing what an earlier case stored. Otherwise
        // a case marked as missing could see an old value.
        GP::registryDeleteValue(c.key, 1);
        if (c.stored) {
            store(c.key, *c.stored);
        }
        EXPECT_EQ(readConstructionSettings(*findModel(c.className)).startMode, c.startMode)
            << c.className << " " << (c.stored ? std::to_string(*c.stored) : "missing");
    }
    // A model without the setting keeps 'APP ' whatever another model stores.
    store("Spindra Dirix D2 StartInMidiMode", 1);
    EXPECT_EQ(readConstructionSettings(*findModel("SpindraDirixS2MK2")).startMode, kModeApp);
}

TEST_F(ConstructionSettingsTest, LockForAppIsOneFlagPerModelClass) {
    const ModelEntry& s5 = *findModel("SpindraDirixS5");
    const ModelEntry& s8 = *findModel("SpindraDirixS8");
    store("Spindra Dirix S5 LockForApp", 1);
    // The returned state is not needed here. What the test relies on is the side effect of the
    // call, which writes the flag of the model's class.
    readConstructionSettings(s5);
    readConstructionSettings(s8);
    EXPECT_TRUE(lockForAppFlag(s5).load());
    EXPECT_FALSE(lockForAppFlag(s8).load());

    // A second unit's construction reads the same flag again: a cleared setting clears it for the class.
    store("Spindra Dirix S5 LockForApp", 0);
    readConstructionSettings(s5);
    EXPECT_FALSE(lockForAppFlag(s5).load());

    // A row that is not in the catalogue never reaches a model's flag.
    ModelEntry stranger = s5;
    // The copy differs from the S5 row in its class name alone, so its settings and display name
    // must not be enough to lead to the S5 flag.
    stranger.className = "Stranger";
    lockForAppFlag(stranger).store(true);
    EXPECT_FALSE(lockForAppFlag(s5).load());
    // The destructor resets only flags of models in the catalogue, so the one used for the
    // stranger is put back by hand.
    lockForAppFlag(stranger).store(false);
}

TEST_F(ConstructionSettingsTest, LegacyLockKeyOnlyWhenTheModelsKeyIsMissing) {
    struct Case {
        std::optional<int32_t> modelKey;
        std::optional<int32_t> legacyKey;
        bool locked;
    };
    // A model key that is present wins even when it is 0: with 0 and a legacy 1 the result is
    // unlocked. The legacy value counts only in the two rows without a model key.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {std::nullopt, 1, true},
        {0, 1, false},
        {1, 0, true},
        {1, std::nullopt, true},
    };
    const ModelEntry& f1 = *findModel("SpindraDirixF1");
    for (const Case& c : cases) {
        GP::registryDeleteValue("Spindra Dirix F1 LockForApp", 1);
        GP::registryDeleteValue("4417 LockForApp", 1);
        if (c.modelKey) {
            store("Spindra Dirix F1 LockForApp", *c.modelKey);
        }
        if (c.legacyKey) {
            store("4417 LockForApp", *c.legacyKey);
        }
        readConstructionSettings(f1);
        // The flag keeps its value between cases. The third case follows a locked one, so reading
        // the settings must actively clear the flag as well as set it.
        EXPECT_EQ(lockForAppFlag(f1).load(), c.locked)
            << (c.modelKey ? std::to_string(*c.modelKey) : "missing") << " / "
            << (c.legacyKey ? std::to_string(*c.legacyKey) : "missing");
    }
}

// Uses inputs with many bits set to show which ones survive. 0x7FF has bits 0 to 10 set and comes
// back as 0x83, so only bits 0, 1 and 7 are kept.
TEST_F(ConstructionSettingsTest, DirectMonitorKeepsOnlyItsMonitorBits) {
    const ModelEntry& model = *findModel("AudioDirix1");
    // The default of 3 is bits 0 and 1, both among the bits that are kept.
    EXPECT_EQ(readConstructionSettings(model).value("DirectMonitor"), 3);
    store("DirectMonitor", 0x7FF);
    EXPECT_EQ(readConstructionSettings(model).value("DirectMonitor"), 0x83);
    // As a 32-bit integer, -1 has every bit set, so this also covers the bits above 10 and the
    // sign bit.
    store("DirectMonitor", -1);
    EXPECT_EQ(readConstructionSettings(model).value("DirectMonitor"), 0x83);
}

} // namespace
} // namespace OV::QHL2::SERVER
