// A controller's client requests: the answers and where they stand in the reply, the device values with their
// change notifications, the focus-and-transport gate of the LED updates, the routing of the other families of codes
// to the model hooks, and requests that are short, oversized or unknown.

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/TestSupport/RecordingClients.h"
#include "ServerTestSupport.h"
#include "catalogue/ModelCatalogue.h"
#include "focus/FocusControl.h"

#include "OV/GP/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Testing::request;
using Clients = Testing::RecordingClients;

constexpr uint32_t kLEDList = makeCode('l', 'U');
constexpr uint32_t kOnLevel = makeFourCC('L', 'E', 'D', '1');
constexpr uint32_t kOffLevel = makeFourCC('L', 'E', 'D', '0');
constexpr uint32_t kTransportValue = makeFourCC('M', 'T', 'p', 't');
constexpr uint32_t kLEDCount = 8;

// Eight LEDs whose updates are counted.
class CountedLEDs : public Interfaces::NumLEDsV1<kLEDCount> {
public:
    bool flush(bool force) override {
        ++flushes;
        forced = forced || force;
        return true;
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> values;
        for (uint32_t i = 0; i < kLEDCount; ++i) {
            values.push_back(ledByte(i));
        }
        return values;
    }
    int flushes = 0;
    bool forced = false;
};

// A controller with eight LEDs (0 and 1 belong to the transport section), one MIDI output port, a unit number
// when given one, and hooks that record which of them a request reached.
class DispatchController : public ControllerBase {
public:
    DispatchController() : ControllerBase("Dispatch Box", 0, kHID) { setMIDIPortCounts(1, 1); }

    using ControllerBase::setConnected;
    using ControllerBase::setMIDIPortCounts;

    Interfaces::LEDs* getLEDs() override { return m_withLEDs ? &leds : nullptr; }
    Interfaces::LEDsV1* getLEDsV1() override { return m_withLEDs ? &leds : nullptr; }
    bool isTransportLED(uint32_t index) const override { return index < 2; }
    bool getUnitNumber(uint8_t& unit) override {
        unit = m_unit.value_or(255);
        return m_unit.has_value();
    }
    bool setUnitNumber(uint8_t unit) override {
        unitWrites.push_back(unit);
        m_unit = unit;
        return true;
    }
    bool getSerialString(std::string& serial) const override {
        serial = "DB-7";
        return true;
    }
    bool sendToMIDIPort(uint32_t port, std::span<const uint8_t> packet) override {
        packets.emplace_back(packet.begin(), packet.end());
        ports.push_back(port);
        return true;
    }
    bool sendLEDLevels(bool) override {
        ++levelSends;
        return true;
    }

    bool handleDisplayMessage(uint64_t, Message&) override { return hook("display"); }
    bool handlePadMessage(uint64_t, Message&) override { return hook("pad"); }
    bool handlePedalMessage(uint64_t, Message&) override { return hook("pedal"); }
    bool handleOutputMessage(uint64_t, Message&) override { return hook("output"); }
    bool handleRS(uint64_t, Message&) override { return hook("rs"); }
    bool handleLockMessage(uint64_t, Message&) override { return hook("lock"); }
    bool handleJogMessage(uint64_t, Message&) override { return hook("jog"); }

    void setUnit(std::optional<uint8_t> unit) { m_unit = unit; }
    void setWithLEDs(bool with) { m_withLEDs = with; }
    void setHooksAnswer(bool answer) { m_hooksAnswer = answer; }

    CountedLEDs leds;
    std::vector<std::string> hooks;
    std::vector<uint8_t> unitWrites;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint32_t> ports;
    int levelSends = 0;

private:
    bool hook(const char* name) {
        hooks.emplace_back(name);
        return m_hooksAnswer;
    }

    std::optional<uint8_t> m_unit;
    bool m_withLEDs = true;
    bool m_hooksAnswer = true;
};

class DispatchTest : public ::testing::Test {
protected:
    DispatchTest() { m_controller.setClientManager(&m_clients); }
    ~DispatchTest() override { m_controller.setClientManager(nullptr); }

    bool send(uint64_t sender, Message& message) { return m_controller.handleClientMessage(sender, message); }
    // An application client that takes the focus.
    uint64_t focusedApplication(uint32_t number = 1, uint32_t transport = 0) {
        const uint64_t id = m_clients.add(kClientPrimary, number, transport);
        m_controller.changeFocus(id, false);
        m_clients.takeSent();
        return id;
    }

    Testing::ServerEnvironment m_environment;
    Clients m_clients;
    DispatchController m_controller;
};

// --- answers and their place in the reply ---

struct ReplyCase {
    const char* name;
    uint32_t code;
    std::vector<uint32_t> words;
    bool connected;
    std::optional<uint8_t> unit;
    bool result;
    uint32_t replyOffset; // 0: no reply
    uint32_t replyWord;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class DispatchReplyTest : public DispatchTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(DispatchReplyTest, AnswersAtItsOffset) {
    const ReplyCase& c = GetParam();
    m_controller.setConnected(c.connected);
    m_controller.setUnit(c.unit);
    Message message = request(c.code, c.words);
    EXPECT_EQ(send(0, message), c.result);
    if (c.replyOffset == 0) {
        EXPECT_EQ(message.replySize(), 0u);
        return;
    }
    EXPECT_EQ(message.replyOffset(), c.replyOffset);
    EXPECT_EQ(message.replySize(), 4u);
    EXPECT_EQ(message.word(c.replyOffset), c.replyWord);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DispatchReplyTest,
    ::testing::Values(ReplyCase{"ConnectedWhileOpen", makeCode('D', 'g', 'C'), {}, true, {}, true, 16, FourCC::True},
                      ReplyCase{"ConnectedWhileClosed", makeCode('D', 'g', 'C'), {}, false, {}, true, 16, 0},
                      ReplyCase{"ModeAtTwenty", makeCode('D', 'g', 'M'), {}, false, {}, true, 20, kModeApp},
                      ReplyCase{"StartModeAtTwenty", Codes::GetStartMode, {}, false, {}, true, 20, kModeApp},
                      ReplyCase{"TransportFlagOff", Codes::GetHostTransportControl, {}, false, {}, true, 16, 0},
                      ReplyCase{"FirmwareZeroWhenNone", Codes::FirmwareVersion, {}, false, {}, true, 16, 0},
                      ReplyCase{"RevisionZero", Codes::HardwareRevision, {}, false, {}, true, 16, 0},
                      ReplyCase{"UnitNumber", Codes::GetUnitNumber, {}, false, uint8_t(3), true, 16, 3},
                      ReplyCase{"NoUnitNumbers", Codes::GetUnitNumber, {}, false, {}, false, 0, 0},
                      ReplyCase{"TraceWord", Codes::GetTraceWord, {}, false, {}, true, 20, 0},
                      ReplyCase{"ThresholdTruncated", Codes::GetEventThreshold, {}, false, {}, true, 20, 5},
                      ReplyCase{"SetUnitWithoutUnitNumbers", Codes::SetUnitNumber, {4}, false, {}, false, 0, 0},
                      ReplyCase{"TransportValueInactive", Codes::GetValueU, {kTransportValue}, false, {}, true, 20, 0},
                      ReplyCase{"OnLevelAtStart", Codes::GetValueU, {kOnLevel}, false, {}, true, 20, 100},
                      ReplyCase{"OffLevelAtStart", Codes::GetValueU, {kOffLevel}, false, {}, true, 20, 0},
                      ReplyCase{"NoFocusClientNumber", Codes::GetValueU, {FourCC::AtClients}, false, {}, true, 20, 0},
                      ReplyCase{
                          "UnknownValue", Codes::GetValueU, {makeFourCC('Z', 'Z', 'Z', 'Z')}, false, {}, false, 0, 0},
                      ReplyCase{"NoFloatValues", Codes::GetValueF, {kOnLevel}, false, {}, false, 0, 0}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, TextAnswersAreStringReplies) {
    Message serial = request(Codes::SerialNumber);
    ASSERT_TRUE(send(0, serial));
    EXPECT_EQ(serial.replyOffset(), 24u);
    EXPECT_EQ(serial.stringField(), "DB-7");
    Message driver = request(Codes::DriverVersion);
    ASSERT_TRUE(send(0, driver));
    EXPECT_EQ(driver.replyOffset(), 24u);
    EXPECT_EQ(driver.stringField(), "") << "the base has no device string: an empty answer, still true";
}

TEST_F(DispatchTest, UnitNumberIsWrittenOnlyWhenItChanges) {
    m_controller.setUnit(uint8_t(2));
    Message same = request(Codes::SetUnitNumber, {0x302}); // the low byte counts
    EXPECT_TRUE(send(0, same));
    EXPECT_TRUE(m_controller.unitWrites.empty());
    Message other = request(Codes::SetUnitNumber, {5});
    EXPECT_TRUE(send(0, other));
    EXPECT_EQ(m_controller.unitWrites, std::vector<uint8_t>{5});
}

TEST_F(DispatchTest, TraceThresholdIsStoredAndReadBack) {
    Message set = request(Codes::SetEventThreshold, {0, 2});
    ASSERT_TRUE(send(0, set));
    Message get = request(Codes::GetEventThreshold);
    ASSERT_TRUE(send(0, get));
    EXPECT_EQ(get.word(WordFrame::kValueOffset), 2u);
    Message word = request(Codes::SetTraceWord, {0, QHL2::ControllerBase::kTraceIpc});
    ASSERT_TRUE(send(0, word));
    EXPECT_TRUE(m_controller.isTracing());
    Message unknown = request(makeCode('#', 'x', 'x'));
    EXPECT_FALSE(send(0, unknown));
}

// --- modes and the transport client ---

TEST_F(DispatchTest, ModeRequestsTakeOnlyTheTwoDeviceModes) {
    m_clients.add(kClientMidi, 2);
    for (const uint32_t ignored : {kModeInstance, makeFourCC('I', 'n', 's', 't'), 0u, 0xFFFFFFFFu}) {
        Message mode = request(Codes::DeviceMode, {0, ignored});
        EXPECT_TRUE(send(0, mode));
        EXPECT_EQ(m_controller.focusControl().mode(), kModeApp);
        Message start = request(Codes::SetStartMode, {0, ignored});
        EXPECT_TRUE(send(0, start));
        EXPECT_EQ(m_controller.focusControl().startMode(), kModeApp);
    }
    Message midi = request(Codes::DeviceMode, {0, kModeMIDI});
    EXPECT_TRUE(send(0, midi));
    EXPECT_EQ(m_controller.focusControl().mode(), kModeMIDI);
    Message start = request(Codes::SetStartMode, {0, kModeMIDI});
    EXPECT_TRUE(send(0, start));
    EXPECT_EQ(m_controller.focusControl().startMode(), kModeMIDI);
}

TEST_F(DispatchTest, FocusRequestAndReleaseGoToTheFocusControl) {
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    Message take = request(Codes::ClientMode, {kFocusRequestUser});
    EXPECT_TRUE(send(app, take));
    EXPECT_EQ(m_controller.focusControl().focusClient(), app);
    Message release = request(makeCode('C', '-'));
    EXPECT_TRUE(send(app, release));
    EXPECT_EQ(m_controller.focusControl().focusClient(), app) << "the only client of the mode takes it back";
}

TEST_F(DispatchTest, TransportRequestEnablesAndNamesTheSender) {
    const std::string log = m_environment.path("state") + "/transport.log";
    auto& trace = TraceSettings::instance();
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    trace.addTraceCategory("Transport");

    const uint64_t daw = m_clients.add(kClientPrimary, 4);
    Message on = request(Codes::SetHostTransportControl, {FourCC::True});
    EXPECT_TRUE(send(daw, on));
    EXPECT_TRUE(m_controller.getTransportEnabled());
    EXPECT_EQ(m_controller.focusControl().transportClient(), daw);
    Message off = request(Codes::SetHostTransportControl, {0});
    EXPECT_TRUE(send(daw, off));
    EXPECT_FALSE(m_controller.getTransportEnabled());
    trace.closeLogFile();

    std::ifstream file(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    char named[64];
    std::snprintf(named, sizeof named, "Transport: TransportClient set to 0x%016llX", (unsigned long long)daw);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Transport: setTransportEnabled(1)");
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(named)), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Transport: setTransportEnabled(0)"), lines.end());
}

// --- device values and their notifications ---

TEST_F(DispatchTest, ASetValueIsReadBackAndAnnouncedToEveryoneButTheSender) {
    const uint64_t sender = focusedApplication();
    Message set = request(Codes::SetValueU, {kOnLevel, 150});
    EXPECT_TRUE(send(sender, set));
    uint32_t level = 0;
    ASSERT_TRUE(m_controller.getValueU(kOnLevel, level));
    EXPECT_EQ(level, 100u) << "capped";
    EXPECT_EQ(m_clients.takeValueNotifications(),
              (std::vector<Clients::Sent>{{Codes::ValueChangedU, kOnLevel, 100, 0, sender}}));
    EXPECT_EQ(m_controller.levelSends, 0) << "100 is the stored level: nothing changed";

    Message dim = request(Codes::SetValueU, {kOffLevel, 30});
    EXPECT_TRUE(send(sender, dim));
    EXPECT_EQ(m_controller.levelSends, 1);
    EXPECT_TRUE(m_controller.leds.forced);
    EXPECT_EQ(m_clients.takeValueNotifications(),
              (std::vector<Clients::Sent>{{Codes::ValueChangedU, kOffLevel, 30, 0, sender}}));
}

TEST_F(DispatchTest, FocusSelectionByNumberIsNotAnnounced) {
    focusedApplication(1);
    const uint64_t second = m_clients.add(kClientPrimary, 9);
    Message select = request(Codes::SetValueU, {FourCC::AtClients, 9});
    EXPECT_TRUE(send(0, select));
    EXPECT_EQ(m_controller.focusControl().focusClient(), second);
    EXPECT_TRUE(m_clients.takeValueNotifications().empty());
    Message read = request(Codes::GetValueU, {FourCC::AtClients});
    ASSERT_TRUE(send(0, read));
    EXPECT_EQ(read.word(WordFrame::kValueOffset), 9u);
}

TEST_F(DispatchTest, RefusedSettersNotifyNothing) {
    focusedApplication();
    const struct {
        const char* name;
        Message message;
    } cases[] = {
        {"transport value is not settable", request(Codes::SetValueU, {kTransportValue, 1})},
        {"unknown id", request(Codes::SetValueU, {makeFourCC('Z', 'Z', 'Z', 'Z'), 1})},
        {"no float values", request(Codes::SetValueF, {kOnLevel, 0x3F800000})},
    };
    for (const auto& c : cases) {
        Message message = c.message;
        EXPECT_FALSE(send(1, message)) << c.name;
        EXPECT_TRUE(m_clients.takeValueNotifications().empty()) << c.name;
    }
    m_controller.setWithLEDs(false);
    Message level = request(Codes::SetValueU, {kOnLevel, 50});
    EXPECT_FALSE(send(1, level)) << "a model without LED levels does not know the id";
}

// --- the focus-and-transport gate of the LED updates ---

Message ledBytes(std::vector<uint8_t> bytes, std::optional<uint32_t> count = {}) {
    Message message = request(Codes::LEDUpdate, {count.value_or(uint32_t(bytes.size()))});
    for (size_t i = 0; i < bytes.size(); ++i) {
        message.setByte(LEDFrame::kBytesOffset + i, bytes[i]);
    }
    message.setRequestSize(uint32_t(8 + bytes.size()));
    return message;
}

Message ledList(const std::vector<std::pair<uint16_t, uint8_t>>& entries, std::optional<uint32_t> count = {}) {
    std::vector<uint32_t> words{count.value_or(uint32_t(entries.size()))};
    for (const auto& [index, value] : entries) {
        words.push_back(uint32_t(index) | 0x00AB0000u | (uint32_t(value) << 24));
    }
    return request(kLEDList, words);
}

TEST_F(DispatchTest, LEDBytesStopAtTheModelsLEDsAndAtTheReceivedBytes) {
    const uint64_t focus = focusedApplication();
    m_controller.leds.flushes = 0; // the focus change resent them
    Message longer = ledBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(send(focus, longer));
    EXPECT_EQ(m_controller.leds.bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    Message shorter = ledBytes({20, 21});
    EXPECT_TRUE(send(focus, shorter));
    EXPECT_EQ(m_controller.leds.bytes(), (std::vector<uint8_t>{20, 21, 3, 4, 5, 6, 7, 8}));
    Message overcounted = ledBytes({30, 31, 32}, 0xFFFFFFFF);
    EXPECT_TRUE(send(focus, overcounted));
    EXPECT_EQ(m_controller.leds.bytes(), (std::vector<uint8_t>{30, 31, 32, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m_controller.leds.flushes, 3);
    EXPECT_TRUE(m_controller.leds.forced);
}

TEST_F(DispatchTest, LEDListSkipsEntriesPastTheModelAndPastTheRequest) {
    const uint64_t focus = focusedApplication();
    Message list = ledList({{2, 40}, {8, 41}, {0xFFFF, 42}, {7, 43}});
    EXPECT_TRUE(send(focus, list));
    EXPECT_EQ(m_controller.leds.bytes(), (std::vector<uint8_t>{0, 0, 40, 0, 0, 0, 0, 43}));
    Message overcounted = ledList({{3, 50}}, 1000000);
    EXPECT_TRUE(send(focus, overcounted));
    EXPECT_EQ(m_controller.leds.bytes(), (std::vector<uint8_t>{0, 0, 40, 50, 0, 0, 0, 43}));
}

TEST_F(DispatchTest, WithoutLEDsUpdatesDoNothingAndSucceed) {
    const uint64_t focus = focusedApplication();
    m_controller.leds.flushes = 0;
    m_controller.setWithLEDs(false);
    Message bytes = ledBytes({1, 2});
    Message list = ledList({{0, 1}});
    EXPECT_TRUE(send(focus, bytes));
    EXPECT_TRUE(send(focus, list));
    EXPECT_EQ(m_controller.leds.flushes, 0);
}

struct GateCase {
    const char* name;
    const char* sender; // "focus", "transport" or "other"
    uint32_t focusType;
    bool transportOn;
    std::vector<uint8_t> expected; // the eight LEDs after the sender writes 9 into each
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class LEDGateTest : public DispatchTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LEDGateTest, WritesWhatTheSendersRoleAllows) {
    const GateCase& c = GetParam();
    const uint64_t transport = m_clients.add(kClientMidi, 2);
    const uint64_t focus = m_clients.add(c.focusType, 1, 1);
    const uint64_t other = m_clients.add(kClientPrimary, 3);
    m_controller.changeFocus(focus, false);
    m_controller.focusControl().setTransportClient(transport);
    m_controller.setTransportEnabled(c.transportOn);
    const uint64_t sender = std::string(c.sender) == "focus"       ? focus
                            : std::string(c.sender) == "transport" ? transport
                                                                   : other;
    for (const uint32_t code : {Codes::LEDUpdate, kLEDList}) {
        SCOPED_TRACE(code == kLEDList ? "lU" : "lu");
        for (uint32_t i = 0; i < kLEDCount; ++i) {
            m_controller.leds.setLED(i, 0);
        }
        Message message = code == kLEDList ? ledList({{0, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}})
                                           : ledBytes(std::vector<uint8_t>(kLEDCount, 9));
        EXPECT_TRUE(send(sender, message));
        EXPECT_EQ(m_controller.leds.bytes(), c.expected);
    }
    m_controller.setHooksAnswer(false);
    Message unknown = request(makeCode('x', 'y', 'z'));
    EXPECT_EQ(send(sender, unknown),
              std::string(c.sender) == "other" || (std::string(c.sender) == "transport" && !c.transportOn))
        << "codes that pass the gate go to the lock hook, which knows none here";
}

const std::vector<uint8_t> kAll(kLEDCount, 9);
const std::vector<uint8_t> kNone(kLEDCount, 0);
const std::vector<uint8_t> kNotTransport{0, 0, 9, 9, 9, 9, 9, 9};
const std::vector<uint8_t> kTransportOnly{9, 9, 0, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Roles, LEDGateTest,
    ::testing::Values(GateCase{"FocusWithoutTransport", "focus", kClientPrimary, false, kAll},
                      GateCase{"FocusLeavesTransportLEDs", "focus", kClientPrimary, true, kNotTransport},
                      GateCase{"ServiceMappingFocusWritesAll", "focus", kClientServiceMapping, true, kAll},
                      GateCase{"TransportClientOnlyTransportLEDs", "transport", kClientPrimary, true, kTransportOnly},
                      GateCase{"TransportClientWhileInactive", "transport", kClientPrimary, false, kNone},
                      GateCase{"ThirdClientIgnored", "other", kClientPrimary, true, kNone}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, ScreenDataFromAClientWithoutTheFocusIsRefused) {
    const uint64_t focus = focusedApplication();
    Message picture = request(Codes::DisplayData, {0, 0, 0, 0});
    EXPECT_TRUE(send(focus + 1, picture));
    EXPECT_EQ(picture.replyOffset(), 16u);
    EXPECT_EQ(picture.replySize(), 4u);
    EXPECT_EQ(picture.word(16), 0u);
    EXPECT_TRUE(m_controller.hooks.empty());
    Message fromFocus = request(Codes::DisplayData, {0, 0, 0, 0});
    EXPECT_TRUE(send(focus, fromFocus));
    EXPECT_EQ(m_controller.hooks, std::vector<std::string>{"display"});
}

// --- the other families go to the model hooks ---

struct RouteCase {
    const char* name;
    uint32_t code;
    const char* hook; // empty: no hook
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class DispatchRouteTest : public DispatchTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DispatchRouteTest, ReachesItsHookWithTheHooksAnswer) {
    const RouteCase& c = GetParam();
    const uint64_t focus = focusedApplication();
    for (const bool answer : {true, false}) {
        m_controller.setHooksAnswer(answer);
        m_controller.hooks.clear();
        Message message = request(c.code, {0, 0});
        EXPECT_EQ(send(focus, message), answer);
        EXPECT_EQ(m_controller.hooks, std::vector<std::string>{c.hook});
    }
}

INSTANTIATE_TEST_SUITE_P(Families, DispatchRouteTest,
                         ::testing::Values(RouteCase{"LockForApp", makeCode('M', 'Y'), "lock"},
                                           RouteCase{"UserDataStore", Codes::StoreDeviceSettings, "lock"},
                                           RouteCase{"OtherD", makeCode('D', 'g', 'L'), "lock"},
                                           RouteCase{"Pad", makeCode('P', 's', 'x'), "pad"},
                                           RouteCase{"RS", makeCode('R', 's', 'x'), "rs"},
                                           RouteCase{"EncoderQuery", Codes::RequestEncoderValues, "output"},
                                           RouteCase{"PotCalibration", Codes::PotCalibration, "output"},
                                           RouteCase{"Jog", Codes::SetJogwheelCalibration, "jog"},
                                           RouteCase{"Pedal", Codes::PedalCalibration, "pedal"},
                                           RouteCase{"DisplaySetting", Codes::SetDisplayBrightness, "display"},
                                           RouteCase{"GatedUnknown", makeCode('q', 'q'), "lock"}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// --- short, oversized and unknown requests ---

struct HostileCase {
    const char* name;
    uint32_t code;
    std::vector<uint32_t> words; // the request size is 4 + 4 x words
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class DispatchHostileTest : public DispatchTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(DispatchHostileTest, AnswersFalseAndChangesNothing) {
    const HostileCase& c = GetParam();
    focusedApplication();
    m_controller.setHooksAnswer(false);
    m_controller.setUnit(uint8_t(1));
    Message message = request(c.code, c.words);
    EXPECT_FALSE(send(0x1001, message));
    EXPECT_EQ(message.replySize(), 0u);
    EXPECT_TRUE(m_controller.unitWrites.empty());
    EXPECT_TRUE(m_clients.takeValueNotifications().empty());
    EXPECT_EQ(m_controller.focusControl().mode(), kModeApp);
    EXPECT_FALSE(m_controller.getTransportEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, DispatchHostileTest,
    ::testing::Values(HostileCase{"FocusRequestWithoutItsWord", Codes::ClientMode, {}},
                      HostileCase{"UnitWithoutItsWord", Codes::SetUnitNumber, {}},
                      HostileCase{"DeviceModeWithoutTheModeWord", Codes::DeviceMode, {0}},
                      HostileCase{"StartModeWithoutTheModeWord", Codes::SetStartMode, {0}},
                      HostileCase{"TransportWithoutItsWord", Codes::SetHostTransportControl, {}},
                      HostileCase{"GetValueWithoutItsId", Codes::GetValueU, {}},
                      HostileCase{"GetFloatWithoutItsId", Codes::GetValueF, {}},
                      HostileCase{"SetValueWithoutItsValue", Codes::SetValueU, {makeFourCC('L', 'E', 'D', '1')}},
                      HostileCase{"SetFloatWithoutItsValue", Codes::SetValueF, {makeFourCC('L', 'E', 'D', '1')}},
                      HostileCase{"TraceWordWithoutItsValue", Codes::SetTraceWord, {0}},
                      HostileCase{"ThresholdWithoutItsValue", Codes::SetEventThreshold, {0}},
                      HostileCase{"UnknownTwoLetterCode", makeCode('Z', 'q'), {1, 2}},
                      HostileCase{"UnknownThreeLetterCode", makeCode('z', 'z', 'z'), {1, 2}},
                      HostileCase{"UnknownTraceCode", makeCode('#', 'q', 'q'), {0, 1}}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, RequestsShorterThanTheirIdAreRefused) {
    for (uint32_t size = 0; size < 4; ++size) {
        Message message = request(makeCode('D', 'g', 'C'));
        message.setRequestSize(size);
        EXPECT_FALSE(send(0, message)) << size;
        EXPECT_EQ(message.replySize(), 0u) << size;
    }
}

TEST_F(DispatchTest, SizesBeyondTheRecordReadAsZeroAndStayInside) {
    const uint64_t focus = focusedApplication();
    // A record of the smallest size whose request size claims four gigabytes: the LED count is cut to the LEDs and
    // nothing past the record is read.
    Message message(Codes::LEDUpdate, 24);
    message.setWord(LEDFrame::kCountOffset, 0xFFFFFFFF);
    message.setRequestSize(0xFFFFFFFF);
    message.setReply(0, 0);
    EXPECT_TRUE(send(focus, message));
    EXPECT_EQ(m_controller.leds.bytes(), std::vector<uint8_t>(kLEDCount, 0));
}

// --- every model answers the values of the base after its own ---

class ModelValuesTest : public ::testing::TestWithParam<ModelEntry> {
protected:
    ModelValuesTest() { GP::setRegistryRoot("Controller Settings"); }
    ~ModelValuesTest() override { GP::shutdownRegistry(); }

    Testing::ServerEnvironment m_environment;
};

TEST_P(ModelValuesTest, BaseValuesPassThroughTheModelsOwn) {
    const std::shared_ptr<ControllerBase> controller = makeModelController(GetParam().className);
    ASSERT_NE(controller, nullptr);
    Clients clients;
    controller->setClientManager(&clients);
    const uint64_t app = clients.add(kClientPrimary, 5);
    controller->changeFocus(app, false);

    Message focus = request(Codes::GetValueU, {FourCC::AtClients});
    EXPECT_TRUE(controller->handleClientMessage(app, focus));
    EXPECT_EQ(focus.word(WordFrame::kValueOffset), 5u);
    Message transport = request(Codes::GetValueU, {kTransportValue});
    EXPECT_TRUE(controller->handleClientMessage(app, transport));
    Message notSettable = request(Codes::SetValueU, {kTransportValue, 1});
    EXPECT_FALSE(controller->handleClientMessage(app, notSettable));
    if (controller->getLEDsV1() != nullptr) {
        Message level = request(Codes::SetValueU, {kOnLevel, 70});
        EXPECT_TRUE(controller->handleClientMessage(app, level));
        EXPECT_EQ(clients.takeValueNotifications(),
                  (std::vector<Clients::Sent>{{Codes::ValueChangedU, kOnLevel, 70, 0, app}}));
    }
    const std::string_view name = GetParam().className;
    if (name.starts_with("Brakka") && name != "BrakkaRove") {
        // The groove boxes with a pad control answer its settings first.
        Message pad = request(Codes::GetValueF, {makeFourCC('P', 'a', 'd', 'S')});
        EXPECT_TRUE(controller->handleClientMessage(app, pad));
    }
    controller->setClientManager(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ModelValuesTest,
                         ::testing::ValuesIn(modelCatalogue().begin(), modelCatalogue().end()),
                         [](const ::testing::TestParamInfo<ModelEntry>& info) {
                             return std::string(info.param.className);
                         });

} // namespace
} // namespace OV::QHL2::SERVER
