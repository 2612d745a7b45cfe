/*
 * Drives the mapping, sleep and instance clients by passing hand-built messages straight to their
 * handleMessage, and checks what comes out as lists of strings or as requests sent back. Recording
 * subclasses write each call into a log that belongs to the test, so the order of the calls is
 * checked along with their content. The instance list tests put a small table-driven server behind
 * the client's send function and read the resulting list through its update thread. Objects that a
 * client refers to are declared before it, so that they are destroyed after it.
 */
#include "ServerTestSupport.h"

#include "clients/InstanceModeClient.h"
#include "clients/MappingClient.h"
#include "clients/SleepModeClient.h"

#include "OV/QHL2/ControllerMap.h"

#include <gtest/gtest.h>

#include <bit>
#include <condition_variable>

namespace OV::QHL2::SERVER::Testing {
namespace {

using Log = std::vector<std::string>;

// The word that counts as "on" in focus and device messages is this code and not just a nonzero
// value: the FocusOther case below sends 1 and expects "focus off".
constexpr uint32_t kTrue = FourCC::True;
constexpr uint32_t kFalse = 0;

// A map handler that writes down which of its operations the client calls, and with what.
class RecordingHandler : public MapHandler {
public:
    // The log is held by reference and belongs to the test, so it has to outlive the client that
    // owns this handler.
    explicit RecordingHandler(Log& log) : MapHandler("TestDevice", createTemplate(), nullptr), m_log(log) {}

    std::unique_ptr<ControllerMap> createTemplate() override { return std::make_unique<ControllerMap>("TestMap"); }
    bool loadTemplates() override {
        // The flag is read at the moment of loading, so the entry shows whether the client marked
        // the handler as in service before it asked for the templates. Setting it afterwards would
        // log "no" and fail the tests that expect "yes".
        m_log.push_back(std::string("load, in service ") + (inService.load() ? "yes" : "no"));
        return true;
    }
    void onButtonEvents(const Message&) override { m_log.push_back("buttons"); }
    void onPedalEvents(const Message&) override { m_log.push_back("pedals"); }
    void onEncoderEvents(const Message&) override { m_log.push_back("encoders"); }
    void onWheelEvents(const Message&) override { m_log.push_back("wheels"); }
    void onJogwheelEvents(const Message&) override { m_log.push_back("jogwheels"); }
    void onPadEvents(const Message&) override { m_log.push_back("pads"); }
    void onTouchstripEvents(const Message&) override { m_log.push_back("touchstrips"); }
    void onMidiIn(const Message&) override { m_log.push_back("midi"); }
    void onValueChangedU(uint32_t key, uint32_t value) override {
        m_log.push_back("value " + std::to_string(key) + " " + std::to_string(value));
    }
    void onValueChangedF(uint32_t key, float value) override {
        // std::to_string writes a float with six decimals, which is why 0.5 is expected as
        // "0.500000".
        m_log.push_back("float " + std::to_string(key) + " " + std::to_string(value));
    }
    void onDeviceStateChanged(bool on) override { m_log.push_back(on ? "device on" : "device off"); }
    // The connection state is logged as "focus", since a FocusState message is what makes the
    // client call this.
    void onConnectionStateChanged(bool on) override { m_log.push_back(on ? "focus on" : "focus off"); }
    void setUnitIndex(uint32_t unit) override { m_log.push_back("unit " + std::to_string(unit)); }

private:
    Log& m_log;
};

// One message and the handler calls it must cause. The expected log leaves out the loading entry,
// which the test checks and clears before it sends the message.
struct DispatchCase {
    const char* name;
    uint32_t code;
    std::vector<uint32_t> words;
    Log expected;
};

class MappingClientDispatchTest : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(MappingClientDispatchTest, EachCodeReachesItsHandlerOperation) {
    const DispatchCase& c = GetParam();
    Log log;
    MappingClient client(std::make_unique<RecordingHandler>(log));
    // With a ready handler the templates are loaded during construction, before any message
    // arrives.
    EXPECT_EQ(log, Log{"load, in service yes"});
    log.clear();
    Message message = request(c.code, c.words);
    client.handleMessage(message);
    EXPECT_EQ(log, c.expected);
}

// The value cases carry a key and a value: 0x50616456 is 1348559958 in decimal, and the float
// travels as its bit pattern in a 32-bit word. DeviceWithoutFocus expects a lone "device on",
// because the focus is only told again on arrival if it was given before. The last two codes must
// leave the handler untouched. The names become part of the test names, so they have to be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, MappingClientDispatchTest,
    ::testing::Values(DispatchCase{"Buttons", Codes::ButtonEvents, {0, 0, 1}, {"buttons"}},
                      DispatchCase{"Pedals", Codes::PedalEvents, {}, {"pedals"}},
                      DispatchCase{"Encoders", Codes::EncoderEvents, {}, {"encoders"}},
                      DispatchCase{"Wheels", Codes::WheelEvents, {}, {"wheels"}},
                      DispatchCase{"Jogwheels", Codes::JogwheelEvents, {}, {"jogwheels"}},
                      DispatchCase{"Pads", Codes::PadEvents, {}, {"pads"}},
                      DispatchCase{"Touchstrips", Codes::TouchstripEvents, {}, {"touchstrips"}},
                      DispatchCase{"Midi", Codes::Midi, {}, {"midi"}},
                      DispatchCase{"ValueU", Codes::ValueChangedU, {0x50616456, 5}, {"value 1348559958 5"}},
                      DispatchCase{"ValueF",
                                   Codes::ValueChangedF,
                                   {0x50616453, std::bit_cast<uint32_t>(0.5f)},
                                   {"float 1348559955 0.500000"}},
                      DispatchCase{"FocusOn", Codes::FocusState, {kTrue}, {"focus on"}},
                      DispatchCase{"FocusOther", Codes::FocusState, {1}, {"focus off"}},
                      DispatchCase{"DeviceWithoutFocus", Codes::DeviceState, {kTrue}, {"device on"}},
                      DispatchCase{"OtherCode", Codes::RNMessage, {1}, {}},
                      DispatchCase{"PingIsNotForTheHandler", Codes::PingRequest, {1, 2}, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST(MappingClientTest, UnitNumberGoesToTheHandlerAndTheClientIsRegisteredAsTheMidiMapping) {
    Log log;
    MappingClient client(std::make_unique<RecordingHandler>(log));
    client.setUnitNumber(3);
    // The log still begins with the loading entry here, so only its last entry is compared.
    EXPECT_EQ(log.back(), "unit 3");
    const ClientProperties& p = client.properties();
    EXPECT_EQ(p, (ClientProperties{makeFourCC('S', 'r', 'v', 'c'), makeFourCC('M', 'a', 'p', 'H'),
                                   makeFourCC('S', 'M', 'a', 'p'), 0, 2, "MIDI Mapping"}));
    // A client without a handler is a valid state and has to accept both messages and unit
    // numbers.
    MappingClient empty(nullptr);
    Message message = request(Codes::FocusState, {kTrue});
    empty.handleMessage(message); // nothing to call, nothing happens
    empty.setUnitNumber(1);
}

// A client that builds its handler at first need goes through the states of one built at once: the focus it was
// given before is told first. Until then nothing is built; a client detached before never builds.
TEST(MappingClientTest, AHandlerBuiltAtFirstNeedIsToldOfTheFocusFirst) {
    // Besides the 0 for a detach, the code 1 stands for a call of setUnitNumber with the first
    // word. Any other code is sent as a message.
    struct Step {
        uint32_t code; // 0: the controller's detach
        std::vector<uint32_t> words;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    };
    // In "the arrival with the focus" the first message only stores the focus. The device message
    // then builds the handler, which gives the load entry and the stored "focus on", and is
    // delivered as "device on" followed by the repeated "focus on". If the focus went before the
    // arrival, both focus entries are missing. A value or a button event also counts as need,
    // while focus messages, a leaving device and a ping do not.
    const Case cases[] = {
        {"focus and a leaving device build nothing",
         {{Codes::FocusState, {kTrue}},
          {Codes::FocusState, {kFalse}},
          {Codes::DeviceState, {kFalse}},
          {Codes::PingRequest, {1, 2}}},
         {}},
        {"the arrival with the focus",
         {{Codes::FocusState, {kTrue}}, {Codes::DeviceState, {kTrue}}},
         {"load, in service yes", "focus on", "device on", "focus on"}},
        {"the arrival after the focus went",
         {{Codes::FocusState, {kTrue}}, {Codes::FocusState, {kFalse}}, {Codes::DeviceState, {kTrue}}},
         {"load, in service yes", "device on"}},
        {"a value", {{Codes::ValueChangedU, {7, 5}}}, {"load, in service yes", "value 7 5"}},
        {"a unit number", {{Codes::ButtonEvents, {}}, {1, {4}}}, {"load, in service yes", "buttons", "unit 4"}},
        {"detached first", {{0, {}}, {Codes::FocusState, {kTrue}}, {Codes::DeviceState, {kTrue}}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        int built = 0;
        // The builder is kept by the client and may run during any later step, so the log and the
        // counter it captures by reference are declared first.
        MappingClient client(MappingClient::AtFirstNeed{}, [&] {
            ++built;
            return std::make_unique<RecordingHandler>(log);
        });
        for (const Step& step : c.steps) {
            if (step.code == 0) {
                client.detachController();
            } else if (step.code == 1) {
                // The words must not be empty for this step, because front() is taken unchecked.
                client.setUnitNumber(step.words.front());
            } else {
                Message message = request(step.code, step.words);
                client.handleMessage(message);
            }
        }
        EXPECT_EQ(log, c.expected);
        // Each build logs a load entry, so an empty expected log means that nothing was built.
        // Otherwise the builder must have run exactly once, however many messages followed.
        EXPECT_EQ(built, c.expected.empty() ? 0 : 1);
        // The accessor gives null until the handler is built, and asking for it must not itself
        // cause the building.
        EXPECT_EQ(client.mapHandler() != nullptr, built == 1);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The focus ('CN') and device ('DN') messages of the three clients, as sequences.

struct FlagStep {
    uint32_t code;
    uint32_t word;
};

// One sequence of messages with a separate expected log for each client, since the three react
// differently to the same steps.
struct SequenceCase {
    const char* name;
    std::vector<FlagStep> steps;
    Log mapping;  // the handler's calls
    Log sleep;    // the sleep client's activate and deactivate
    Log instance; // the instance client's activate and deactivate
};

constexpr FlagStep kFocusOn{Codes::FocusState, kTrue};
constexpr FlagStep kFocusOff{Codes::FocusState, kFalse};
constexpr FlagStep kDeviceOn{Codes::DeviceState, kTrue};
constexpr FlagStep kDeviceOff{Codes::DeviceState, kFalse};

// Stands in for the controller model: it counts the output refreshes and answers a single key, the
// serial of the focus client. Other keys return false and leave the value untouched.
class RecordingController : public InServiceController {
public:
    void refreshOutputs() override { ++refreshes; }
    bool getValueU(uint32_t key, uint32_t& value) override {
        if (key != FourCC::AtClients) {
            return false;
        }
        value = focusSerial;
        return true;
    }
    std::atomic<int> refreshes{0};
    uint32_t focusSerial = 0;
};

// Activation is logged and then passed on to the base class, because the refresh it asks of the
// controller is counted by the test. Deactivation is only logged.
class RecordingSleepClient : public SleepModeClient {
public:
    RecordingSleepClient(InServiceController* controller, Log& log) : SleepModeClient(controller), m_log(log) {}
    void activate() override {
        m_log.push_back("activate");
        SleepModeClient::activate();
    }
    void deactivate() override { m_log.push_back("deactivate"); }

private:
    Log& m_log;
};

// Neither call is passed on to the base class, so the sequences check when the client switches
// without starting its drawing.
class RecordingInstanceClient : public InstanceModeClient {
public:
    explicit RecordingInstanceClient(Log& log) : InstanceModeClient({}), m_log(log) {}
    void activate() override { m_log.push_back("activate"); }
    void deactivate() override { m_log.push_back("deactivate"); }

private:
    Log& m_log;
};

class FlagSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// All three clients get each step before the next one begins. A fresh message is built for every
// delivery because handleMessage takes it by non-const reference and could change it for the next
// client.
TEST_P(FlagSequenceTest, EachClientFollowsFocusAndDevice) {
    const SequenceCase& c = GetParam();
    Log mapping;
    Log sleep;
    Log instance;
    RecordingController controller;
    MappingClient mappingClient(std::make_unique<RecordingHandler>(mapping));
    // Drops the loading entry, so that the expected logs hold only what the steps caused.
    mapping.clear();
    RecordingSleepClient sleepClient(&controller, sleep);
    RecordingInstanceClient instanceClient(instance);
    for (const FlagStep& step : c.steps) {
        for (InternalClient* client :
             std::initializer_list<InternalClient*>{&mappingClient, &sleepClient, &instanceClient}) {
            Message message = request(step.code, {step.word});
            client->handleMessage(message);
        }
    }
    EXPECT_EQ(mapping, c.mapping);
    EXPECT_EQ(sleep, c.sleep);
    EXPECT_EQ(instance, c.instance);
    // Ties the refreshes to the activations: each activation of the sleep client refreshes the
    // outputs once, and nothing else in the sequence does.
    EXPECT_EQ(controller.refreshes.load(), int(std::count(c.sleep.begin(), c.sleep.end(), "activate")));
}

// The sleep and instance clients activate once both focus and device are there, in either order,
// so FocusWithoutDevice leaves their logs empty. They part in DeviceGoesWhileFocused: the instance
// client deactivates when the device leaves, the sleep client does not. The mapping handler is
// told the focus even without a device, hears it again when a device arrives under focus, and gets
// "focus off" before "device off" when the device leaves first.
INSTANTIATE_TEST_SUITE_P(
    Sequences, FlagSequenceTest,
    ::testing::Values(
        SequenceCase{"DeviceThenFocus", {kDeviceOn, kFocusOn}, {"device on", "focus on"}, {"activate"}, {"activate"}},
        SequenceCase{"FocusThenDevice",
                     {kFocusOn, kDeviceOn},
                     {"focus on", "device on", "focus on"},
                     {"activate"},
                     {"activate"}},
        SequenceCase{"DeviceGoesWhileFocused",
                     {kFocusOn, kDeviceOn, kDeviceOff},
                     {"focus on", "device on", "focus on", "focus off", "device off"},
                     {"activate"},
                     {"activate", "deactivate"}},
        SequenceCase{"FocusGoesWhileDevicePresent",
                     {kDeviceOn, kFocusOn, kFocusOff},
                     {"device on", "focus on", "focus off"},
                     {"activate", "deactivate"},
                     {"activate", "deactivate"}},
        SequenceCase{"DeviceGoesAfterFocus",
                     {kDeviceOn, kFocusOn, kFocusOff, kDeviceOff},
                     {"device on", "focus on", "focus off", "device off"},
                     {"activate", "deactivate"},
                     {"activate", "deactivate"}},
        SequenceCase{"FocusWithoutDevice", {kFocusOn, kFocusOff}, {"focus on", "focus off"}, {}, {}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------------
// The instance list.

// The server as the instance client sees it: answers the client count, the serial by index and the name by
// serial from a table of clients in focus order, and records the other requests.
class ListingServer {
public:
    explicit ListingServer(std::vector<std::pair<uint32_t, std::string>> clients) : m_clients(std::move(clients)) {}

    // The returned function captures this object, so the server has to outlive the client it is
    // given to. The lock covers the table, the counter and the recorded requests, as the client
    // may ask from its own thread.
    InternalClient::SendToServer function() {
        return [this](Message& request) {
            std::lock_guard lock(m_mutex);
            switch (request.code()) {
            case Codes::GetValueU:
                ++countQuestions;
                // The question is in the word at offset 16 and the answer goes into the word at
                // offset 20. A key other than the client count is answered with 0 but is still
                // counted as a question.
                request.setWord(20, request.word(16) == FourCC::ClientCount ? uint32_t(m_clients.size()) : 0);
                return true;
            case makeCode('c', 'g', 'I'): {
                const uint32_t index = request.word(16);
                // An index past the end gives serial 0 and the request still succeeds.
                request.setWord(20, index < m_clients.size() ? m_clients[index].first : 0);
                return true;
            }
            case Codes::ClientNameByIndex:
                // The first entry with the serial wins. With serial 7 in the table twice, both
                // questions are answered "Seven" and "Seven again" is never sent.
                for (const auto& [serial, name] : m_clients) {
                    if (serial == request.word(16)) {
                        request.setReplyStringUTF8(name);
                        return true;
                    }
                }
                request.setReplyStringUTF8("");
                return true;
            default:
                // Keeps a copy of the request, so tests can inspect it after the client's own
                // message is gone.
                others.push_back(request);
                return true;
            }
        };
    }
    std::vector<Message> othersSeen() {
        std::lock_guard lock(m_mutex);
        return others;
    }

    int countQuestions = 0;
    std::vector<Message> others;

private:
    std::mutex m_mutex;
    std::vector<std::pair<uint32_t, std::string>> m_clients;
};

struct ListSnapshot {
    std::vector<std::string> names;
    std::vector<uint32_t> serials;
    uint32_t marked = 0;
    uint32_t highlighted = 0;
};

// Copies names, serials and both row numbers inside the callback, so the result stays valid and
// unchanged while the client goes on updating its list.
ListSnapshot snapshot(InstanceModeClient& client) {
    ListSnapshot s;
    client.updateThread().withList([&](const DisplayList& list, std::span<const uint32_t> serials) {
        for (uint32_t i = 0; i < list.count; ++i) {
            s.names.emplace_back(list.text(i));
        }
        s.serials.assign(serials.begin(), serials.end());
        s.marked = list.selected;
        s.highlighted = list.cursor;
    });
    return s;
}

// The control number and the pressed flag are the last two of the five words.
Message buttonEvent(uint32_t control, bool pressed) {
    Message message = request(Codes::ButtonEvents, {0, 0, 1, control, pressed ? 1u : 0u});
    return message;
}

// Of the six table entries, the three named like service clients are dropped and the repeated
// serial 7 gives one row. Sorting by serial leaves 3 in row 0 and 7 in row 1. The focus serial is
// 7, so row 1 is marked, while the highlight starts at row 0.
TEST(InstanceListTest, ListsTheApplicationsBySerialSkippingTheServiceClientsAndMarksTheFocus) {
    ListingServer server(
        {{5, "Sleep Mode"}, {7, "Seven"}, {2, "MIDI Mapping"}, {3, "Three"}, {9, "Instance"}, {7, "Seven again"}});
    auto controller = std::make_shared<RecordingController>();
    controller->focusSerial = 7;
    InstanceModeClient client(controller);
    client.setSendToServer(server.function());
    client.refreshInstances();

    ListSnapshot list = snapshot(client);
    EXPECT_EQ(list.names, (std::vector<std::string>{"Three", "Seven"}));
    EXPECT_EQ(list.serials, (std::vector<uint32_t>{3, 7}));
    EXPECT_EQ(list.marked, 1u) << "the focus client's row";
    EXPECT_EQ(list.highlighted, 0u);

    // A release sends nothing; a press picks the highlighted row.
    Message release = buttonEvent(4, false);
    client.handleMessage(release);
    EXPECT_TRUE(server.othersSeen().empty());
    Message press = buttonEvent(4, true);
    client.handleMessage(press);
    std::vector<Message> sent = server.othersSeen();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code(), Codes::SetValueU);
    EXPECT_EQ(sent[0].version(), kProtocolVersion);
    EXPECT_EQ(sent[0].requestSize(), 12u);
    EXPECT_EQ(sent[0].replyOffset(), 16u);
    // The pick is sent as a value: the key is at offset 16 and the serial of the chosen row at
    // offset 20. Row 0 is highlighted, so serial 3 is sent.
    EXPECT_EQ(sent[0].word(16), FourCC::AtClients);
    EXPECT_EQ(sent[0].word(20), 3u);
    // The controller still reports 7 as the focus serial, so the mark moves because of the pick
    // itself and not because of a new answer.
    EXPECT_EQ(snapshot(client).marked, 0u) << "the picked row is the current one";

    // The wheel moves the highlight a row; the next press picks serial 7.
    Message wheel = request(Codes::WheelEvents, {0, 0, 1, 0, 1});
    client.handleMessage(wheel);
    EXPECT_EQ(snapshot(client).highlighted, 1u);
    // The same press is sent again with no release in between, and it still counts as a new pick.
    client.handleMessage(press);
    sent = server.othersSeen();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].word(20), 7u);
}

TEST(InstanceListTest, WithoutAWayToTheServerTheListStaysEmptyAndNothingIsSent) {
    auto controller = std::make_shared<RecordingController>();
    InstanceModeClient client(controller);
    // No send function was set, so there is nobody to ask, and the refresh has to end with an
    // empty list instead of failing.
    client.refreshInstances();
    EXPECT_TRUE(snapshot(client).names.empty());
    Message press = buttonEvent(0, true);
    client.handleMessage(press); // no row, no server: nothing
}

TEST(InstanceListTest, TheServersListChangeRebuildsTheListAndOthersDoNot) {
    ListingServer server({{4, "Four"}});
    InstanceModeClient client({});
    client.setSendToServer(server.function());
    // The right key with another value must not cause a rebuild. The question counter shows this,
    // since each rebuild asks for the client count once.
    Message other = request(Codes::ValueChangedU, {InstanceModeClient::kListKey, 1});
    client.handleMessage(other);
    EXPECT_EQ(server.countQuestions, 0);
    Message update = request(Codes::ValueChangedU, {InstanceModeClient::kListKey, InstanceModeClient::kListChanged});
    client.handleMessage(update);
    EXPECT_EQ(server.countQuestions, 1);
    EXPECT_EQ(snapshot(client).names, std::vector<std::string>{"Four"});
    EXPECT_EQ(snapshot(client).marked, InstanceModeClient::UpdateThread::kNoMarkedRow) << "no controller: no focus";
}

// An instance page that counts its drawings and keeps the names it drew last.
class CountingPage : public InstanceModeClient::UpdateThread {
public:
    using UpdateThread::UpdateThread;
    // The thread calls drawPage, which uses the members declared here. It has to be stopped in
    // this destructor, because by the time the base destructor runs those members and this
    // override are gone.
    ~CountingPage() override { setRunning(false); }

    bool waitForDrawing(const std::vector<std::string>& names) {
        std::unique_lock lock(m_mutex);
        // The condition is checked before waiting, so a drawing that happened earlier is not
        // missed. After five seconds without the wanted names the result is false.
        return m_drawn.wait_for(lock, std::chrono::seconds(5), [&] { return m_names == names; });
    }

protected:
    void drawPage(const DisplayList& list, std::span<const uint32_t>) override {
        std::lock_guard lock(m_mutex);
        // Replaces the names of the previous drawing, so the waiting test compares one complete
        // page and never a mix of two.
        m_names.clear();
        for (uint32_t i = 0; i < list.count; ++i) {
            m_names.emplace_back(list.text(i));
        }
        m_drawn.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_drawn;
    std::vector<std::string> m_names;
};

TEST(InstanceListTest, ActivationShowsTheListAndDeactivationStopsTheThread) {
    ListingServer server({{11, "Eleven"}, {12, "Twelve"}});
    CountingPage* page = nullptr;
    // The client owns the page. The raw pointer kept here is only for the test and is valid as
    // long as the client lives.
    InstanceModeClient client({}, [&](InstanceModeClient& owner) {
        auto made = std::make_unique<CountingPage>(owner);
        page = made.get();
        return made;
    });
    client.setSendToServer(server.function());
    Message device = request(Codes::DeviceState, {kTrue});
    Message focus = request(Codes::FocusState, {kTrue});
    client.handleMessage(device);
    // The device alone is not enough to activate the client, so the thread must not be running
    // yet.
    EXPECT_FALSE(client.updateThread().isRunning());
    client.handleMessage(focus);
    EXPECT_TRUE(client.updateThread().isRunning());
    // Nobody called refreshInstances, so activation itself has to fetch the list. The page is
    // drawn on the update thread, which is why the test waits for it.
    EXPECT_TRUE(page->waitForDrawing({"Eleven", "Twelve"}));
    Message away = request(Codes::FocusState, {kFalse});
    client.handleMessage(away);
    // Checked without waiting: the thread has to be stopped by the time the focus message has been
    // handled.
    EXPECT_FALSE(client.updateThread().isRunning());
}

} // namespace
} // namespace OV::QHL2::SERVER::Testing
