// The model message hooks answered through a controller's client dispatch: the potentiometer value query and its
// report-pending mark, the jog tops' calibration steps with the factory thresholds and the release a re-level
// produces, the pedal flags carried to the device, unit numbers and the user-data store.

#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/Devices/DeviceTestSupport.h"
#include "OV/TestSupport/Devices/DisplayTestSupport.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/RecordingClients.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "controllers/FX2Controller.h"
#include "controllers/HIDController.h"
#include "focus/FocusControl.h"
#include "input/EventMessages.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Timestamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Testing::request;
using Clients = Testing::RecordingClients;

constexpr uint32_t kValueQuery = makeCode('e', 'q', '0');
constexpr uint32_t kPotCalibration = makeCode('o', 's', 'O');
constexpr uint32_t kJogState = makeCode('j', 'g', 'O');
constexpr uint32_t kJogStep = makeCode('j', 's', 'O');

class ModelMessageHooksTest : public QHL2::Testing::SimulatedBusFixture {
protected:
    ModelMessageHooksTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ModelMessageHooksTest() override {
        if (m_controller)
            m_controller->setClientManager(nullptr);
        GP::shutdownRegistry();
        for (const ModelEntry& model : modelCatalogue())
            lockForAppFlag(model).store(false);
    }

    // The model with a client table, and the client that holds its focus.
    ControllerBase& make(const char* className) {
        m_controller = makeModelController(className);
        EXPECT_NE(m_controller, nullptr) << className;
        m_controller->setClientManager(&m_clients);
        m_focus = m_clients.add(kClientPrimary, 1);
        m_other = m_clients.add(kClientPrimary, 2);
        m_controller->changeFocus(m_focus, false);
        m_clients.takeMessages();
        return *m_controller;
    }
    bool send(uint64_t client, Message& message) { return m_controller->handleClientMessage(client, message); }
    // The messages of one code sent since the last call, with the client each went to.
    std::vector<std::pair<uint64_t, Message>> sentOf(uint32_t code) {
        std::vector<std::pair<uint64_t, Message>> found;
        for (auto& [client, message] : m_clients.takeMessages()) {
            if (message.code() == code)
                found.emplace_back(client, message);
        }
        return found;
    }

    Testing::ServerEnvironment m_environment;
    Clients m_clients;
    std::shared_ptr<ControllerBase> m_controller;
    uint64_t m_focus = 0;
    uint64_t m_other = 0;
};

// The first S2's report 2: the potentiometer channels from byte 5, two bytes each (channels 4 and 12 are the jog
// tops).
void sendS2Channels(ControllerBase& controller, const std::vector<std::pair<size_t, uint16_t>>& channels) {
    std::array<uint8_t, 52> data{};
    for (const auto& [channel, raw] : channels) {
        data[4 + 2 * channel] = uint8_t(raw & 0xFF);
        data[5 + 2 * channel] = uint8_t(raw >> 8);
    }
    dynamic_cast<HIDController&>(controller)
        .decodeInputReport(HIDReport(0x02, data.data(), data.size()), Timestamp::now());
}

// A value asked for before the potentiometer ever reported comes as an empty answer now and as an event with its
// first reading later; values already known are answered with their control numbers; only the focus client is
// answered.
TEST_F(ModelMessageHooksTest, TheValueQueryAnswersKnownValuesAndReportsTheOthersLater) {
    ControllerBase& s2 = make("SpindraDirixS2MK1");
    const uint32_t base = s2.potentiometerNumberBase();

    Message early = request(kValueQuery, {0});
    ASSERT_TRUE(send(m_focus, early));
    auto answers = sentOf(makeCode('e', 'N'));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, m_focus);
    EXPECT_EQ(answers[0].second.word(24), 0u);
    EXPECT_EQ(answers[0].second.requestSize(), 16u);

    sendS2Channels(s2, {{0, 2048}, {1, 1000}});
    auto events = sentOf(makeCode('e', 'N'));
    ASSERT_EQ(events.size(), 1u) << "the pending potentiometer reports its first reading";
    QHL2::SERVER::EventListReader reader(events[0].second);
    ASSERT_EQ(reader.count(), 1u);
    EXPECT_EQ(reader.index(0), 0u);

    Message fromOther = request(kValueQuery, {255});
    ASSERT_TRUE(send(m_other, fromOther));
    EXPECT_TRUE(sentOf(makeCode('e', 'N')).empty());

    Message all = request(kValueQuery, {255});
    ASSERT_TRUE(send(m_focus, all));
    answers = sentOf(makeCode('e', 'N'));
    ASSERT_EQ(answers.size(), 1u);
    const Message& values = answers[0].second;
    // Every channel of the report was read: 23 less the two jog tops.
    ASSERT_EQ(values.word(24), 21u);
    EXPECT_EQ(values.word(28), base + 0);
    EXPECT_FLOAT_EQ(values.floatAt(32), 0.5f);
    EXPECT_EQ(values.word(36), base + 1);
    EXPECT_EQ(values.requestSize(), 16u + 8 * 21);
}

// A seek started with 'osO' takes the readings instead of reporting them; ending it validates and reports again.
TEST_F(ModelMessageHooksTest, ACalibrationPassTakesTheReadingsUntilItEnds) {
    ControllerBase& s2 = make("SpindraDirixS2MK1");
    sendS2Channels(s2, {{0, 2048}});
    Message seek = request(kPotCalibration, {255, 1}); // every potentiometer seeks its minimum
    ASSERT_TRUE(send(m_focus, seek));
    m_clients.takeMessages();
    sendS2Channels(s2, {{0, 500}});
    EXPECT_TRUE(sentOf(makeCode('e', 'N')).empty());
    Message end = request(kPotCalibration, {0, 0});
    ASSERT_TRUE(send(m_focus, end));
    sendS2Channels(s2, {{0, 3000}});
    EXPECT_EQ(sentOf(makeCode('e', 'N')).size(), 1u);
}

// The first S4 answers the value query of any client (not only the focus client), and the jog-top state of a deck
// it does not have as 255.
TEST_F(ModelMessageHooksTest, TheFirstS4AnswersEveryClient) {
    make("SpindraDirixS4MK1");
    Message query = request(kValueQuery, {255});
    ASSERT_TRUE(send(m_other, query));
    const auto answers = sentOf(makeCode('e', 'N'));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, m_other);
    EXPECT_EQ(answers[0].second.word(24), 0u) << "no potentiometer has reported yet";
    Message state = request(kJogState, {5});
    ASSERT_TRUE(send(m_other, state));
    EXPECT_EQ(state.word(20), 255u);
    Message first = request(kJogState, {1});
    ASSERT_TRUE(send(m_other, first));
    EXPECT_EQ(first.word(20), 0u);
}

std::vector<std::pair<uint32_t, bool>> buttonEvents(const std::vector<std::pair<uint64_t, Message>>& messages) {
    std::vector<std::pair<uint32_t, bool>> events;
    for (const auto& [client, message] : messages) {
        QHL2::SERVER::EventListReader reader(message);
        for (size_t i = 0; i < reader.count(); ++i)
            events.emplace_back(reader.index(i), reader.byte(i, EventEntry::kStateOffset) != 0);
    }
    return events;
}

// The first S2's jog top: uncalibrated it reports nothing; the factory thresholds (form '*', baseline 0x0100, top
// 0x0500: the top taken halfway) make it switch; a re-level while it is held releases it, once.
TEST_F(ModelMessageHooksTest, JogTopsCalibrateFromTheFactoryBlockAndAReLevelReleasesThem) {
    auto description = QHL2::Testing::hidDevice("S2JOG");
    description.productId = DeviceIds::Product::kSpindraDirixS2MK1;
    description.product = "Spindra Dirix S2";
    description.reportDescriptor = {0x75, 8, 0x95};
    auto device = plug(description);
    std::array<uint8_t, 33> factory{};
    factory[0] = 0xD7;
    factory[1 + 8] = 0x01;  // deck 0 baseline 0x0100, big-endian
    factory[1 + 10] = 0x05; // deck 0 top 0x0500
    factory[1 + 16] = '*';
    device->setFeatureReport(factory);
    ControllerBase& s2 = make("SpindraDirixS2MK1");
    ASSERT_TRUE(s2.onDeviceAdded(device->description().path));
    m_clients.takeMessages();

    Message missing = request(kJogState, {2});
    ASSERT_TRUE(send(m_focus, missing));
    EXPECT_EQ(missing.word(20), 255u);
    EXPECT_EQ(missing.replyOffset(), 20u);

    sendS2Channels(s2, {{4, 0x0100}});
    sendS2Channels(s2, {{4, 0x0300}});
    EXPECT_TRUE(buttonEvents(sentOf(makeCode('s', 'N'))).empty()) << "not calibrated yet";

    Message restore = request(kJogStep, {0, 4012});
    ASSERT_TRUE(send(m_focus, restore));
    Message state = request(kJogState, {0});
    ASSERT_TRUE(send(m_focus, state));
    EXPECT_EQ(state.word(20), 0u);
    m_clients.takeMessages();

    sendS2Channels(s2, {{4, 0x0100}});
    sendS2Channels(s2, {{4, 0x0300}});
    EXPECT_EQ(buttonEvents(sentOf(makeCode('s', 'N'))), (std::vector<std::pair<uint32_t, bool>>{{48, true}}));

    Message relevel = request(kJogStep, {0, 42});
    ASSERT_TRUE(send(m_focus, relevel));
    EXPECT_EQ(buttonEvents(sentOf(makeCode('s', 'N'))), (std::vector<std::pair<uint32_t, bool>>{{48, false}}));
    s2.onDeviceRemoved();
}

// The pedal board's pedal flags: read back, out-of-range answers, and a change carried to the device in the
// settings record (vendor command 15) while it is connected; kept, but not sent, while it is not.
TEST_F(ModelMessageHooksTest, PedalFlagsReachTheDeviceSettings) {
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "TOLVO3",
                                                   DeviceIds::Product::kTolvoDirix3));
    ControllerBase& tolvo = make("TolvoControl3");
    auto lastSettings = [&]() -> std::optional<std::vector<uint8_t>> {
        std::optional<std::vector<uint8_t>> last;
        for (const auto& write : device->hostWrites()) {
            if (write.op == Platform::SimulatedRequestOp::IoControl && !write.bytes.empty() && write.bytes[0] == 15)
                last = write.bytes;
        }
        return last;
    };
    auto flag = [&](uint32_t code, uint32_t pedal) {
        Message m = request(code, {pedal});
        EXPECT_TRUE(send(m_focus, m));
        return m.word(20);
    };
    Message offline = request(makeCode('p', 's', 'S'), {0, FourCC::True});
    ASSERT_TRUE(send(m_focus, offline));
    EXPECT_FALSE(lastSettings().has_value());
    EXPECT_EQ(flag(makeCode('p', 'g', 'S'), 0), FourCC::True);

    ASSERT_TRUE(tolvo.onDeviceAdded(device->description().path));
    Message tip = request(makeCode('p', 's', 't'), {7, 0}); // every pedal
    ASSERT_TRUE(send(m_focus, tip));
    const auto settings = lastSettings();
    ASSERT_TRUE(settings.has_value());
    ASSERT_GE(settings->size(), 4u);
    const uint32_t pedals = tolvo.modelDescription().pedals;
    ASSERT_GT(pedals, 0u);
    EXPECT_EQ((*settings)[1], 2);
    EXPECT_EQ((*settings)[2], uint8_t((1u << std::min(pedals, 8u)) - 1)); // every tip flag clear
    EXPECT_EQ((*settings)[3], 0x01);                                      // pedal 0 in switch mode

    EXPECT_EQ(flag(makeCode('p', 'g', 't'), 7), FourCC::True); // out of range
    EXPECT_EQ(flag(makeCode('p', 'g', 'S'), 7), 0u);
    EXPECT_EQ(flag(makeCode('p', 'g', 't'), 0), 0u);
    tolvo.onDeviceRemoved();
}

// The Zeffa's first two pedal inputs are its footswitches (switch mode), its expression pedals are not.
TEST_F(ModelMessageHooksTest, TheZeffasFootswitchInputsAreSwitches) {
    make("Zeffa1Dirix");
    for (uint32_t pedal = 0; pedal < 4; ++pedal) {
        Message query = request(makeCode('p', 'g', 'S'), {pedal});
        ASSERT_TRUE(send(m_focus, query));
        EXPECT_EQ(query.word(20), pedal < 2 ? FourCC::True : 0u) << "pedal input " << pedal;
    }
}

// The pedal board's third pedal keeps a fixed range: a full stroke, which teaches the first pedal its range, does
// not widen the third's, so without a stored calibration it reports nothing.
TEST_F(ModelMessageHooksTest, ThePedalBoardsThirdPedalKeepsAFixedRange) {
    ControllerBase& tolvo = make("TolvoControl3");
    auto& driver = dynamic_cast<FX2Controller&>(tolvo);
    const uint8_t up[6] = {};
    const uint8_t down[6] = {0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0xFF};
    driver.onAnalogData(up, sizeof up, 1);
    driver.onAnalogData(down, sizeof down, 2);
    std::vector<uint32_t> reported;
    for (const auto& [client, event] : sentOf(makeCode('p', 'N'))) {
        QHL2::SERVER::EventListReader reader(event);
        for (size_t i = 0; i < reader.count(); ++i)
            reported.push_back(reader.index(i));
    }
    EXPECT_NE(std::find(reported.begin(), reported.end(), 0u), reported.end()) << "the first pedal learns its range";
    EXPECT_EQ(std::find(reported.begin(), reported.end(), 2u), reported.end()) << "the third pedal's range is fixed";
}

// A groove box's own screen: frames are refused without an answer while it is away, written and answered once it
// is there (and refused when they claim more bytes than they carry); the other screen codes reach the same screen.
TEST_F(ModelMessageHooksTest, AGrooveBoxWritesScreenDataToItsOwnScreen) {
    auto description = QHL2::Testing::hidDevice("QUILL");
    description.productId = DeviceIds::Product::kBrakkaQuillMK1;
    description.product = "Brakka Quill";
    description.reportDescriptor = {0x75, 8, 0x95};
    auto device = plug(description);
    device->setFeatureReport(QHL2::Testing::settingsReport(0, 128, 64, 0));
    ControllerBase& quill = make("BrakkaQuillMK1");
    ASSERT_NE(quill.getLCDDisplay(), nullptr);
    EXPECT_EQ(quill.getLCDDisplay()->getDisplayCount(), 1u);

    auto frame = [](uint32_t byteCount) {
        Message m(makeCode('d', 's', 'D'), 32 + 16);
        m.setWord(16, 0x10000000); // screen 0 in pages of 8 rows
        m.setWord(20, 0);
        m.setWord(24, 16u << 16 | 8);
        m.setWord(28, byteCount);
        for (size_t i = 0; i < 16; ++i)
            m.setByte(32 + i, 0xAA);
        m.setRequestSize(20 + 16);
        m.setReply(0, 0);
        return m;
    };
    auto screenWrites = [&] {
        size_t count = 0;
        for (const auto& write : device->hostWrites())
            count += write.op == Platform::SimulatedRequestOp::WriteReport && !write.bytes.empty() &&
                     write.bytes[0] == ScreenOutputReport::kFirstId;
        return count;
    };
    Message away = frame(16);
    ASSERT_TRUE(send(m_focus, away));
    EXPECT_EQ(away.replySize(), 0u);

    ASSERT_TRUE(quill.onDeviceAdded(device->description().path));
    const size_t before = screenWrites();
    Message drawn = frame(16);
    ASSERT_TRUE(send(m_focus, drawn));
    EXPECT_EQ(drawn.word(16), FourCC::True);
    EXPECT_GT(screenWrites(), before);
    const size_t afterFrame = screenWrites();
    Message overstated = frame(64);
    ASSERT_TRUE(send(m_focus, overstated));
    EXPECT_EQ(overstated.word(16), 0u);
    EXPECT_EQ(screenWrites(), afterFrame);

    Message brightness = request(makeCode('d', 'g', 'B'), {0});
    ASSERT_TRUE(send(m_focus, brightness));
    EXPECT_EQ(brightness.word(20), quill.getLCDDisplay()->getBrightness(0));
    quill.onDeviceRemoved();
}

struct UnitCase {
    const char* model;
    uint8_t requested;
    uint8_t answered;
};

void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << c.model << " " << int(c.requested);
}

class UnitNumberTest : public ModelMessageHooksTest, public ::testing::WithParamInterface<UnitCase> {};

// 'Cs#' then 'Cg#' on a model that keeps a number (from no number); an invalid number changes nothing.
TEST_P(UnitNumberTest, TheNumberIsTakenOnlyInRange) {
    const UnitCase& c = GetParam();
    make(c.model);
    Message set = request(Codes::SetUnitNumber, {c.requested});
    EXPECT_TRUE(send(m_focus, set));
    Message get = request(Codes::GetUnitNumber, {});
    ASSERT_TRUE(send(m_focus, get));
    EXPECT_EQ(get.word(16), c.answered);
}

INSTANTIATE_TEST_SUITE_P(Models, UnitNumberTest,
                         ::testing::Values(UnitCase{"SpindraDirixD2", 1, 1}, UnitCase{"SpindraDirixD2", 2, 255},
                                           UnitCase{"SpindraDirixF1", 3, 3}, UnitCase{"SpindraDirixF1", 4, 255},
                                           UnitCase{"SpindraDirixX1MK2", 0, 0}, UnitCase{"SpindraDirixX1MK1", 2, 2},
                                           UnitCase{"SpindraDirixX1MK1", 200, 255}),
                         [](const auto& info) {
                             return std::string(info.param.model) + "_" + std::to_string(info.param.requested);
                         });

// 255 clears a number; a model without a number answers nothing ('Cg#' unhandled).
TEST_F(ModelMessageHooksTest, NoNumberClearsAndModelsWithoutOneDoNotAnswer) {
    make("SpindraDirixD2");
    Message one = request(Codes::SetUnitNumber, {0});
    ASSERT_TRUE(send(m_focus, one));
    Message clear = request(Codes::SetUnitNumber, {255});
    ASSERT_TRUE(send(m_focus, clear));
    Message get = request(Codes::GetUnitNumber, {});
    ASSERT_TRUE(send(m_focus, get));
    EXPECT_EQ(get.word(16), 255u);

    make("SpindraDirixS2MK2");
    Message none = request(Codes::GetUnitNumber, {});
    EXPECT_FALSE(send(m_focus, none));
}

// The first X1 keeps its number in device block 0, written only while connected, after the block was read.
TEST_F(ModelMessageHooksTest, TheFirstX1WritesItsNumberIntoBlockZero) {
    auto device = plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, "X1ONE",
                                                   DeviceIds::Product::kSpindraDirixX1MK1));
    ControllerBase& x1 = make("SpindraDirixX1MK1");
    ASSERT_TRUE(x1.onDeviceAdded(device->description().path));
    Message set = request(Codes::SetUnitNumber, {3});
    ASSERT_TRUE(send(m_focus, set));
    const auto memory = device->memory();
    EXPECT_EQ((std::vector<uint8_t>(memory.begin(), memory.begin() + 6)), (std::vector<uint8_t>{1, 0, 3, 0, 0, 0}));
    x1.onDeviceRemoved();
}

struct StoreCase {
    const char* model;
    bool handled;
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.model;
}

class StoreUserDataTest : public ModelMessageHooksTest, public ::testing::WithParamInterface<StoreCase> {};

// 'Ds@' is answered by the models that keep user data the client may change, and by no other.
TEST_P(StoreUserDataTest, IsAnsweredByTheModelsWithUserData) {
    make(GetParam().model);
    Message store = request(makeCode('D', 's', '@'), {});
    EXPECT_EQ(send(m_focus, store), GetParam().handled);
}

INSTANTIATE_TEST_SUITE_P(Models, StoreUserDataTest,
                         ::testing::Values(StoreCase{"SpindraDirixD2", true}, StoreCase{"SpindraDirixS5", true},
                                           StoreCase{"SpindraDirixS8", true}, StoreCase{"BrakkaMK2", true},
                                           StoreCase{"BrakkaStudio", true}, StoreCase{"SpindraDirixS2MK2", false},
                                           StoreCase{"SpindraDirixZ2", false}),
                         [](const auto& info) { return std::string(info.param.model); });

// --- truncated requests ---

// The unit a model of the truncated-request table arrives on.
enum class Unit { HID, Driver, Keyboard, None };

struct TruncatedCase {
    const char* name;
    const char* className;
    Unit unit;
    uint16_t product;
    uint32_t code;
    std::vector<uint32_t> words; // fewer than the code reads: the request size is 4 + 4 x words
};

void PrintTo(const TruncatedCase& c, std::ostream* os) {
    *os << c.name;
}

class TruncatedHookTest : public ModelMessageHooksTest, public ::testing::WithParamInterface<TruncatedCase> {
protected:
    std::shared_ptr<Platform::SimulatedDevice> plugUnit(const TruncatedCase& c) {
        const std::string serial = std::string("CUT") + c.name;
        switch (c.unit) {
        case Unit::HID: {
            auto description = QHL2::Testing::hidDevice(serial);
            description.productId = c.product;
            description.reportDescriptor = {0x75, 8, 0x95};
            auto device = plug(description);
            device->setFeatureReport(QHL2::Testing::settingsReport(0, 128, 64, 0)); // a screen, where it has one
            return device;
        }
        case Unit::Driver:
            return plug(QHL2::Testing::driverDevice(Platform::SimulatedEventFormat::FX2Current, serial, c.product));
        case Unit::Keyboard: {
            using QHL2::Testing::ReportKind;
            auto description = QHL2::Testing::modelDevice(c.product,
                                                          QHL2::Testing::descriptorOf({{ReportKind::Input, 1, 37},
                                                                                       {ReportKind::Output, 0x80, 25},
                                                                                       {ReportKind::Output, 0xA0, 2},
                                                                                       {ReportKind::Feature, 0xD0, 32},
                                                                                       {ReportKind::Feature, 0xF4, 2}}),
                                                          serial);
            return plug(description);
        }
        case Unit::None:
            break;
        }
        return nullptr;
    }
};

// A hook code whose request stops before a word the code reads is refused: no answer, no notification, nothing
// written to the device, no flag changed, and the service goes on.
TEST_P(TruncatedHookTest, IsRefusedAndWritesNothing) {
    const TruncatedCase& c = GetParam();
    const auto device = plugUnit(c);
    ControllerBase& model = make(c.className);
    model.setDeviceWait([](std::chrono::milliseconds) {});
    if (device) {
        ASSERT_TRUE(model.onDeviceAdded(device->description().path));
    }
    m_clients.takeMessages();
    const size_t writes = device ? device->hostWrites().size() : 0;

    Message message = request(c.code, c.words);
    EXPECT_FALSE(send(m_focus, message));
    EXPECT_EQ(message.replySize(), 0u);
    EXPECT_TRUE(m_clients.takeMessages().empty());
    if (const ModelEntry* entry = findModel(c.className)) {
        EXPECT_FALSE(lockForAppFlag(*entry).load());
    }
    if (device) {
        EXPECT_EQ(device->hostWrites().size(), writes);
        model.onDeviceRemoved();
    }
}

namespace Product = DeviceIds::Product;
constexpr uint32_t kFrameHead[] = {0x10000000, 0, 16u << 16 | 8}; // screen, position and size; no byte count

INSTANTIATE_TEST_SUITE_P(
    Codes, TruncatedHookTest,
    ::testing::Values(
        TruncatedCase{"PotCalibrationWithoutItsCommand",
                      "SpindraDirixS2MK1",
                      Unit::HID,
                      Product::kSpindraDirixS2MK1,
                      kPotCalibration,
                      {0}},
        TruncatedCase{
            "ValueQueryWithoutItsIndex", "SpindraDirixS2MK1", Unit::HID, Product::kSpindraDirixS2MK1, kValueQuery, {}},
        TruncatedCase{
            "JogStateWithoutItsDeck", "SpindraDirixS2MK1", Unit::HID, Product::kSpindraDirixS2MK1, kJogState, {}},
        TruncatedCase{
            "JogStepWithoutItsStep", "SpindraDirixS2MK1", Unit::HID, Product::kSpindraDirixS2MK1, kJogStep, {0}},
        TruncatedCase{"LockForAppWithoutItsFlag",
                      "SpindraDirixS2MK1",
                      Unit::HID,
                      Product::kSpindraDirixS2MK1,
                      makeCode('D', 's', 'L'),
                      {0}},
        TruncatedCase{"ScreenGetterWithoutItsScreen",
                      "BrakkaQuillMK1",
                      Unit::HID,
                      Product::kBrakkaQuillMK1,
                      makeCode('d', 'g', 'B'),
                      {}},
        TruncatedCase{"BrightnessWithoutItsValue",
                      "BrakkaQuillMK1",
                      Unit::HID,
                      Product::kBrakkaQuillMK1,
                      makeCode('d', 's', 'B'),
                      {0}},
        TruncatedCase{"ContrastWithoutItsValue",
                      "BrakkaQuillMK1",
                      Unit::HID,
                      Product::kBrakkaQuillMK1,
                      makeCode('d', 's', 'C'),
                      {0}},
        TruncatedCase{"InversionWithoutItsValue",
                      "BrakkaQuillMK1",
                      Unit::HID,
                      Product::kBrakkaQuillMK1,
                      makeCode('d', 's', 'I'),
                      {0}},
        TruncatedCase{"HIDScreenFrameWithoutItsByteCount",
                      "BrakkaQuillMK1",
                      Unit::HID,
                      Product::kBrakkaQuillMK1,
                      makeCode('d', 's', 'D'),
                      {std::begin(kFrameHead), std::end(kFrameHead)}},
        TruncatedCase{"PedalCalibrationWithoutItsPedal",
                      "TolvoControl3",
                      Unit::Driver,
                      Product::kTolvoDirix3,
                      makeCode('p', 'r'),
                      {}},
        TruncatedCase{"PedalCalibrationEndWithoutItsPedal",
                      "TolvoControl3",
                      Unit::Driver,
                      Product::kTolvoDirix3,
                      makeCode('p', 'X'),
                      {}},
        TruncatedCase{"PedalFlagQueryWithoutItsPedal",
                      "TolvoControl3",
                      Unit::Driver,
                      Product::kTolvoDirix3,
                      makeCode('p', 'g', 'S'),
                      {}},
        TruncatedCase{"SwitchModeWithoutItsFlag",
                      "TolvoControl3",
                      Unit::Driver,
                      Product::kTolvoDirix3,
                      makeCode('p', 's', 'S'),
                      {0}},
        TruncatedCase{"TipFlagWithoutItsFlag",
                      "TolvoControl3",
                      Unit::Driver,
                      Product::kTolvoDirix3,
                      makeCode('p', 's', 't'),
                      {0}},
        TruncatedCase{"DigitsWithoutTheirWord",
                      "TolvoControl3",
                      Unit::Driver,
                      Product::kTolvoDirix3,
                      makeCode('d', 's', 'V'),
                      {0}},
        TruncatedCase{"DriverScreenFrameWithoutItsByteCount",
                      "Zeffa1Dirix",
                      Unit::Driver,
                      Product::kZeffa1Controller,
                      makeCode('d', 's', 'D'),
                      {std::begin(kFrameHead), std::end(kFrameHead)}},
        TruncatedCase{"GreyScreenFrameWithoutItsByteCount",
                      "BrakkaMK1",
                      Unit::Driver,
                      Product::kBrakkaMK1,
                      makeCode('d', 's', 'D'),
                      {std::begin(kFrameHead), std::end(kFrameHead)}},
        TruncatedCase{"TemplateSaveWithoutItsWord",
                      "PlenaraDirixMK1",
                      Unit::Keyboard,
                      Product::kPlenaraDirixS49MK1,
                      makeCode('M', 'Y'),
                      {}},
        TruncatedCase{"VelocityCurveWithoutItsCurve",
                      "PlenaraDirixMK1",
                      Unit::Keyboard,
                      Product::kPlenaraDirixS49MK1,
                      makeCode('k', 's', 'V'),
                      {}},
        TruncatedCase{"KeyboardPedalCommandWithoutItsCommand",
                      "PlenaraDirixMK1",
                      Unit::Keyboard,
                      Product::kPlenaraDirixS49MK1,
                      makeCode('p', 's', 'O'),
                      {0}},
        TruncatedCase{"WrappedPotCalibrationWithoutItsCommand",
                      "PlenaraDirixMK1",
                      Unit::Keyboard,
                      Product::kPlenaraDirixS49MK1,
                      kPotCalibration,
                      {0}},
        TruncatedCase{"WrappedValueQueryWithoutItsIndex",
                      "PlenaraDirixMK1",
                      Unit::Keyboard,
                      Product::kPlenaraDirixS49MK1,
                      kValueQuery,
                      {}},
        TruncatedCase{"WrappedScreenFrameWithoutItsByteCount",
                      "PlenaraDirixMK1",
                      Unit::Keyboard,
                      Product::kPlenaraDirixS49MK1,
                      makeCode('d', 's', 'D'),
                      {std::begin(kFrameHead), std::end(kFrameHead)}},
        TruncatedCase{
            "WrappedPedalCommandWithoutItsCommand", "SpindraDirixS2MK3", Unit::None, 0, makeCode('p', 's', 'O'), {0}},
        TruncatedCase{"HapticFlagWithoutItsValue", "SpindraDirixS4MK3", Unit::None, 0, makeCode('j', 's', 'm'), {0}},
        TruncatedCase{
            "HapticMarkersWithoutTheirCount", "SpindraDirixS4MK3", Unit::None, 0, makeCode('j', 's', 'e'), {0}},
        TruncatedCase{"PlatterReleaseWithoutItsDeck", "SpindraDirixS4MK3", Unit::None, 0, makeCode('j', 'X'), {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace OV::QHL2::SERVER
