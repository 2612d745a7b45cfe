// The focus client and the device mode: which client holds the focus in each mode, the fallbacks when the mode has
// no client, focus requests and releases, start modes, client removal, the transport client and event delivery.

#include "catalogue/ModelCatalogue.h"
#include "focus/FocusControl.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "ServerTestSupport.h"
#include "core/LockOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// The event code `sendEvent` looks for, so that an event can be told apart from the focus notices
// recorded in the same list.
constexpr uint32_t kEventCode = makeCode('s', 'N');

// A client table in focus order that records what is sent through it.
class FakeClients : public ClientManager {
public:
    // One recorded message, compared field by field, so a test can check code, subject, addressee
    // and order of a whole batch with one equality.
    struct Sent {
        uint32_t code;
        uint32_t subject;
        uint64_t to;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    // Appends at the back, so the order of the `add` calls is the starting focus order. The id
    // comes from the table's size (0x100, 0x101, ...), so a test adds all its clients before it
    // removes one; otherwise an id could repeat. Ids are non-zero because 0 means no client.
    uint64_t add(uint32_t type, uint32_t number, uint32_t transport = 0) {
        ClientProperties properties;
        properties.serial = number;
        properties.type = type;
        properties.transport = transport;
        const uint64_t id = 0x100 + m_clients.size();
        m_clients.emplace_back(id, properties);
        return id;
    }
    // Only takes the entry out of the table; the control learns of it when the test calls
    // `onClientRemoved` afterwards. An unknown id changes nothing.
    void remove(uint64_t id) {
        std::erase_if(m_clients, [id](const auto& entry) { return entry.first == id; });
    }
    std::vector<uint64_t> order() const {
        std::vector<uint64_t> ids;
        for (const auto& entry : m_clients) {
            ids.push_back(entry.first);
        }
        return ids;
    }
    // Hands over the record and empties it, so an expectation sees only what was sent since the
    // previous call.
    std::vector<Sent> takeSent() { return std::exchange(m_sent, {}); }

    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>&) override {}
    void removeClientById(const ControllerBase*, uint64_t id) override { remove(id); }
    // The first match from the front wins, which is how the focus order decides between several
    // clients a mode would accept. 0 means none matched.
    uint64_t findClient(const ControllerBase*, const std::function<bool(const ClientProperties&)>& predicate) override {
        // Fails the test if the calling thread's lock level is above the client table's. The fake
        // takes no lock itself, so this check is what catches a search made out of lock order.
        EXPECT_LE(currentLockLevel(), kLockLevelClientTable);
        for (const auto& [id, properties] : m_clients) {
            if (predicate(properties)) {
                return id;
            }
        }
        return 0;
    }
    // For an unknown id the caller's `properties` stay as they were and only the result tells.
    bool getClientProperties(const ControllerBase*, uint64_t id, ClientProperties& properties) override {
        for (const auto& entry : m_clients) {
            if (entry.first == id) {
                properties = entry.second;
                return true;
            }
        }
        return false;
    }
    void moveClient(const ControllerBase*, uint64_t id, bool toBack) override {
        const auto found =
            std::find_if(m_clients.begin(), m_clients.end(), [id](const auto& e) { return e.first == id; });
        if (found == m_clients.end()) {
            return;
        }
        // Copied before the erase, which destroys the element and invalidates the iterator. The
        // others keep their relative order: moving B of A, B, C to the front gives B, A, C.
        const auto entry = *found;
        m_clients.erase(found);
        if (toBack) {
            m_clients.push_back(entry);
        } else {
            m_clients.insert(m_clients.begin(), entry);
        }
    }
    // Records instead of delivering: the message code, its subject word and the one client it is
    // meant for. The last argument is not recorded, so no test here can check it.
    void sendToClients(const ControllerBase*, Message& message, uint64_t onlyId, uint64_t) override {
        m_sent.push_back({message.code(), message.word(WordFrame::kSubjectOffset), onlyId});
    }
    void updateClients(const ControllerBase*) override { ++m_updates; }
    void removeClientsOfDevice(const ControllerBase*) override { m_clients.clear(); }
    void notifySubscribers(Message&) override {}

    int m_updates = 0;

private:
    std::vector<std::pair<uint64_t, ClientProperties>> m_clients;
    std::vector<Sent> m_sent;
};

// Gain and loss are the same message code; only the subject word differs, True here and 0 in
// `focusLost`.
FakeClients::Sent focusGained(uint64_t id) {
    return {Codes::FocusState, FourCC::True, id};
}
FakeClients::Sent focusLost(uint64_t id) {
    return {Codes::FocusState, 0, id};
}

class FocusControlTest : public ::testing::Test {
protected:
    // The table is attached after `m_focus` has been built, so the control has to fetch the client
    // manager from the controller when it needs it. Tests rely on this when they swap or detach
    // the table later.
    FocusControlTest() {
        m_controller.setClientManager(&m_clients);
        m_controller.setSerial("S-1");
    }
    // `m_clients` is declared after `m_controller` and therefore destroyed first; detaching it
    // keeps the controller from holding a pointer to a dead table.
    ~FocusControlTest() override { m_controller.setClientManager(nullptr); }

    FocusControl& focus() { return m_focus; }
    // Sends one event and returns the client it was addressed to, or 0 if none went out. It
    // empties the whole record, so focus notices still waiting there are lost to later checks.
    uint64_t sendEvent() {
        Message event(kEventCode);
        m_focus.sendEventToFocusClient(event);
        for (const auto& sent : m_clients.takeSent()) {
            if (sent.code == kEventCode) {
                return sent.to;
            }
        }
        return 0;
    }

    Testing::TestController m_controller{"Test Device"};
    FakeClients m_clients;
    std::vector<uint32_t> m_modeChanges;
    int m_refreshes = 0;
    int m_saves = 0;
    // Declared last because it takes the controller and its hooks write to the members above. The
    // hooks are given by position: the coming mode, a refresh, a save. The three left empty mean
    // this fixture does not step into the control's own operations.
    FocusControl m_focus{m_controller,
                         {[this](uint32_t mode) { m_modeChanges.push_back(mode); },
                          [this] { ++m_refreshes; },
                          [this] { ++m_saves; },
                          {},
                          {},
                          {}}};
};

// Runs `applyMode` on different client tables and checks the focus client, the mode reached and
// the resulting order together.
TEST_F(FocusControlTest, ModesPickTheirClientOrFallBack) {
    struct Case {
        const char* name;
        std::vector<uint32_t> types; // the device's clients in focus order, numbers 1, 2, ...
        uint32_t mode;
        int focusIndex; // the client that ends with the focus, -1: none
        // Can differ from the requested mode, since a fallback ends in the mode of the client that
        // was found.
        uint32_t modeReached;
    };
    // The first row shows that position decides among applications: the secondary at index 1 wins
    // over the primary at index 2. The fourth shows the fallback from application mode ranking by
    // type instead: the mapping application at index 1 beats the in-service client at index 0.
    // Mapping mode asked for directly goes by position again.
    const Case cases[] = {
        {"application mode takes the first application",
         {kClientServiceMapping, kClientSecondary, kClientPrimary},
         kModeApp,
         1,
         kModeApp},
        {"the sleep client counts as an application", {kClientServiceMapping, kClientSleep}, kModeApp, 1, kModeApp},
        {"only a mapping client: application mode falls back to it", {kClientServiceMapping}, kModeApp, 0, kModeMIDI},
        {"a mapping application is preferred over the in-service mapping client",
         {kClientServiceMapping, kClientMidi},
         kModeApp,
         1,
         kModeMIDI},
        {"instance mode without an instance client falls back to mapping",
         {kClientPrimary, kClientMidi},
         kModeInstance,
         1,
         kModeMIDI},
        {"instance mode takes the instance client", {kClientPrimary, kClientInstance}, kModeInstance, 1, kModeInstance},
        {"mapping mode with no mapping client clears the focus",
         {kClientPrimary, kClientSleep},
         kModeMIDI,
         -1,
         kModeApp},
        {"mapping mode takes the first mapping client",
         {kClientSleep, kClientMidi, kClientServiceMapping},
         kModeMIDI,
         1,
         kModeMIDI},
        {"no clients at all", {}, kModeApp, -1, kModeApp},
    };
    // Each case gets its own table and control, so no focus or saved mode carries over from the
    // case before.
    for (const Case& c : cases) {
        FakeClients clients;
        m_controller.setClientManager(&clients);
        FocusControl control(m_controller);
        std::vector<uint64_t> ids;
        uint32_t number = 1;
        for (uint32_t type : c.types) {
            ids.push_back(clients.add(type, number++));
        }
        control.applyMode(c.mode, true);
        const uint64_t expected = c.focusIndex < 0 ? 0 : ids[c.focusIndex];
        EXPECT_EQ(control.focusClient(), expected) << c.name;
        EXPECT_EQ(control.mode(), c.modeReached) << c.name;
        if (expected != 0) {
            EXPECT_EQ(clients.order().front(), expected) << c.name; // the focus client leads the focus order
        } else {
            // A cleared focus still has properties: the defaults with the primary type. That
            // agrees with the table, where the rows without a focus client end in `kModeApp` even
            // when `kModeMIDI` was asked for.
            ClientProperties cleared;
            cleared.type = kClientPrimary;
            EXPECT_EQ(control.focusProperties(), cleared) << c.name;
        }
    }
    // The controller still points to the last case's table, which went out of scope with the loop.
    m_controller.setClientManager(&m_clients);
}

TEST_F(FocusControlTest, FocusChangesNotifyBothClients) {
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    // Nobody held the focus before, so only a gain is sent.
    focus().changeFocus(app, true);
    EXPECT_EQ(m_clients.takeSent(), std::vector{focusGained(app)});

    // The same client again: no loss, but the gain is sent again.
    focus().changeFocus(app, true);
    EXPECT_EQ(m_clients.takeSent(), std::vector{focusGained(app)});

    focus().changeFocus(mapping, true);
    // The old holder is told of its loss before the new one is told of its gain.
    EXPECT_EQ(m_clients.takeSent(), (std::vector{focusLost(app), focusGained(mapping)}));
    EXPECT_EQ(focus().mode(), kModeMIDI);
    // The two changes to `app` are missing here because the mode was `kModeApp` from the start;
    // the hook reports only a mode that differs.
    EXPECT_EQ(m_modeChanges, std::vector{kModeMIDI}); // told before the mode changed, once
    // The refresh hook runs for each accepted change, the repeated one included: `app`, `app`,
    // `mapping` make 3.
    EXPECT_EQ(m_refreshes, 3);

    // An id that is not a client of the device changes nothing at all.
    focus().changeFocus(0x999, true);
    EXPECT_EQ(focus().focusClient(), mapping);
    EXPECT_TRUE(m_clients.takeSent().empty());
    EXPECT_EQ(m_refreshes, 3);

    // Without notification the old client hears nothing.
    focus().changeFocus(app, false);
    // The flag silences only the loss notice to `mapping`; the gain goes out either way.
    EXPECT_EQ(m_clients.takeSent(), std::vector{focusGained(app)});
}

// `switchMode` does two things: out of instance mode it goes back to the saved mode, and otherwise
// it toggles between application and mapping mode. The sequence here is Instance, App, MIDI, App.
TEST_F(FocusControlTest, SwitchModeReturnsFromInstanceModeToTheSavedMode) {
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    const uint64_t instance = m_clients.add(kClientInstance, 3);
    // Before any focus change the saved mode is 'MIDI'.
    EXPECT_EQ(focus().savedMode(), kModeMIDI);

    focus().applyMode(kModeApp, true);
    EXPECT_EQ(focus().focusClient(), app);
    focus().applyMode(kModeInstance, true);
    EXPECT_EQ(focus().focusClient(), instance);
    // If instance mode overwrote the saved mode, the next `switchMode` would have no application
    // mode to return to.
    EXPECT_EQ(focus().savedMode(), kModeApp); // entering instance mode keeps it
    focus().switchMode();
    EXPECT_EQ(focus().mode(), kModeApp);
    EXPECT_EQ(focus().focusClient(), app);

    focus().switchMode();
    EXPECT_EQ(focus().mode(), kModeMIDI);
    EXPECT_EQ(focus().focusClient(), mapping);
    focus().switchMode();
    EXPECT_EQ(focus().mode(), kModeApp);
}

// The log line has to name the mode after the switch, not the one that was left: from application
// mode it reads "Mapping".
TEST_F(FocusControlTest, SwitchModeLogsTheModeReached) {
    Testing::ServerEnvironment environment;
    const std::string log = environment.path("state") + "/trace.log";
    auto& trace = TraceSettings::instance();
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    trace.addTraceCategory("Device");
    // A sleep client is enough to hold the focus in application mode, so the switch starts from
    // there.
    m_clients.add(kClientSleep, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    focus().applyMode(kModeApp, true);
    focus().switchMode();
    EXPECT_EQ(focus().focusClient(), mapping);
    // The trace settings are one shared instance, so they are reset before the file is read back
    // and before other tests run.
    trace.reset();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Switched Test Device (S-1) to Mapping mode"), std::string::npos) << text;
}

// A request can be accepted without giving the focus. Whether the asker gets it depends on the
// request word, on the asker's type and on who holds the focus at that moment.
TEST_F(FocusControlTest, FocusRequests) {
    struct Case {
        const char* name;
        uint32_t focusType; // the client holding the focus first
        uint32_t askerType; // the client sending the request
        uint32_t request;
        bool askerGetsFocus;
        uint32_t modeAfter;
    };
    // The same 'inst' request from the same mapping application fails against a primary and
    // succeeds against a secondary, so the holder's type counts. In instance mode only 'user'
    // takes the focus, while the mapping mode row gives it up even to 'inst'.
    const Case cases[] = {
        {"a mapping application asking 'inst' does not take a primary's focus", kClientPrimary, kClientMidi,
         kFocusRequestInstance, false, kModeApp},
        {"a mapping application asking 'strt' takes it", kClientPrimary, kClientMidi, kFocusRequestStart, true,
         kModeMIDI},
        {"a mapping application asking 'user' takes it", kClientPrimary, kClientMidi, kFocusRequestUser, true,
         kModeMIDI},
        {"a mapping application asking 'inst' takes a secondary's focus", kClientSecondary, kClientMidi,
         kFocusRequestInstance, true, kModeMIDI},
        {"in instance mode 'strt' only reorders", kClientInstance, kClientPrimary, kFocusRequestStart, false,
         kModeInstance},
        {"in instance mode 'inst' only reorders", kClientInstance, kClientPrimary, kFocusRequestInstance, false,
         kModeInstance},
        {"in instance mode 'user' takes the focus", kClientInstance, kClientPrimary, kFocusRequestUser, true, kModeApp},
        {"in mapping mode any request takes the focus", kClientServiceMapping, kClientPrimary, kFocusRequestInstance,
         true, kModeApp},
    };
    for (const Case& c : cases) {
        FakeClients clients;
        m_controller.setClientManager(&clients);
        FocusControl control(m_controller);
        const uint64_t holder = clients.add(c.focusType, 1);
        const uint64_t asker = clients.add(c.askerType, 2);
        // Giving the holder the focus also sets the mode the case starts in, because the mode
        // follows the client's type: an instance client brings `kModeInstance`, a mapping client
        // `kModeMIDI`.
        control.changeFocus(holder, true);
        // True here means the request was handled; it is also expected in the rows where the
        // holder keeps the focus.
        EXPECT_TRUE(control.setClientMode(asker, c.request)) << c.name;
        EXPECT_EQ(control.focusClient(), c.askerGetsFocus ? asker : holder) << c.name;
        EXPECT_EQ(control.mode(), c.modeAfter) << c.name;
        // The asker was added second, so being at the front proves it was moved even when it did
        // not get the focus. It is then first in line for a later search.
        EXPECT_EQ(clients.order().front(), asker) << c.name;
        // One for the whole case: the setup change of the holder adds no client update of its own.
        EXPECT_EQ(clients.m_updates, 1) << c.name;
    }
    m_controller.setClientManager(&m_clients);
}

// Follows the focus along the order in application mode: `first`, then `second`, then `sleep`. The
// mapping client is passed over each time, although it stands ahead of them.
TEST_F(FocusControlTest, ReleaseAndRemovalPassTheFocusOn) {
    const uint64_t first = m_clients.add(kClientPrimary, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    const uint64_t second = m_clients.add(kClientSecondary, 3);
    const uint64_t sleep = m_clients.add(kClientSleep, 4);
    focus().applyMode(kModeApp, true);
    ASSERT_EQ(focus().focusClient(), first);

    // The holder goes to the back before the mode is applied again, leaving mapping, second,
    // sleep, first. Without that move the search would find `first` again.
    EXPECT_TRUE(focus().releaseClient(first));
    EXPECT_EQ(focus().focusClient(), second);
    EXPECT_EQ(m_clients.order().back(), first);

    // The table entry goes first and the control is told afterwards, since its search for a
    // successor would otherwise find the client that is leaving. Left are mapping, sleep, first,
    // so `sleep` comes before the earlier holder.
    m_clients.remove(second);
    focus().onClientRemoved(second);
    EXPECT_EQ(focus().focusClient(), sleep);

    // A client that does not hold the focus leaves without a change.
    m_clients.remove(mapping);
    m_clients.takeSent();
    focus().onClientRemoved(mapping);
    EXPECT_EQ(focus().focusClient(), sleep);
    EXPECT_TRUE(m_clients.takeSent().empty());
}

// An owner with its own focus operations: each change the control makes by itself reaches them, and an owner that
// refuses an activation (it does not run the control's own change) keeps the focus and the mode where they are.
class OwnedFocusTest : public ::testing::Test {
protected:
    OwnedFocusTest() {
        m_controller.setClientManager(&m_clients);
        m_controller.setSerial("S-2");
    }
    ~OwnedFocusTest() override { m_controller.setClientManager(nullptr); }

    // Each hook notes its argument and then calls the control's own operation of the same name, so
    // the record shows what the control asked for and the change still takes place.
    FocusControl::Hooks ownerHooks() {
        FocusControl::Hooks hooks;
        hooks.changeFocus = [this](uint64_t clientId, bool notify) {
            m_activations.push_back(clientId);
            // Only the activation can be refused. The control gets no result from the hook; that
            // nothing changed shows only in its focus and mode.
            if (!m_refusing) {
                m_focus->changeFocus(clientId, notify);
            }
        };
        hooks.focusClientMatching = [this](uint32_t number, bool notify) {
            m_matchings.push_back(number);
            m_focus->focusClientMatching(number, notify);
        };
        hooks.applyMode = [this](uint32_t mode, bool lock) {
            m_appliedModes.push_back(mode);
            m_focus->applyMode(mode, lock);
        };
        return hooks;
    }

    Testing::TestController m_controller{"Owned Device"};
    FakeClients m_clients;
    // Built before the record vectors and `m_refusing` below exist. This works because
    // `ownerHooks` only stores lambdas holding `this`, and they are first run from a test body.
    std::unique_ptr<FocusControl> m_focus = std::make_unique<FocusControl>(m_controller, ownerHooks());
    std::vector<uint64_t> m_activations;
    std::vector<uint32_t> m_matchings;
    std::vector<uint32_t> m_appliedModes;
    bool m_refusing = false;
};

TEST_F(OwnedFocusTest, EveryChangeOfTheControlsOwnGoesThroughTheOwnersOperations) {
    const uint64_t first = m_clients.add(kClientPrimary, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    const uint64_t second = m_clients.add(kClientSecondary, 3);
    // The three lists hold what each hook is expected to receive during the step. An operation the
    // test calls directly is not listed, only those the control starts by itself.
    struct Step {
        const char* name;
        std::function<void()> run;
        std::vector<uint64_t> activations;
        std::vector<uint32_t> appliedModes;
        std::vector<uint32_t> matchings;
        uint64_t focusAfter;
    };
    // The steps build on each other and must stay in this order. The first has no applied mode
    // because the test itself calls `applyMode`; only the activation inside it goes through the
    // owner. In the last, application mode finds no application, so the control looks for number
    // 2, the mapping client, and then activates it.
    const Step steps[] = {
        {"a mode applied activates its client", [&] { m_focus->applyMode(kModeApp, true); }, {first}, {}, {}, first},
        {"'CC'", [&] { m_focus->setClientMode(second, kFocusRequestUser); }, {second}, {}, {}, second},
        {"'C-' applies the mode through the owner",
         [&] { m_focus->releaseClient(second); },
         {first},
         {kModeApp},
         {},
         first},
        {"a mode switch applies through the owner",
         [&] { m_focus->switchMode(); },
         {mapping},
         {kModeMIDI},
         {},
         mapping},
        {"a client's mode request", [&] { m_focus->setDeviceMode(kModeApp); }, {first}, {kModeApp}, {}, first},
        {"a focus client gone applies the mode again",
         [&] {
             m_clients.remove(first);
             m_focus->onClientRemoved(first);
         },
         {second},
         {kModeApp},
         {},
         second},
        {"the fallback to mapping matches through the owner",
         [&] {
             m_clients.remove(second);
             m_focus->onClientRemoved(second);
         },
         {mapping},
         {kModeApp},
         {2},
         mapping},
    };
    // The records are emptied before each step, while focus, mode and client order carry on from
    // the step before.
    for (const Step& step : steps) {
        m_activations.clear();
        m_appliedModes.clear();
        m_matchings.clear();
        step.run();
        EXPECT_EQ(m_activations, step.activations) << step.name;
        EXPECT_EQ(m_appliedModes, step.appliedModes) << step.name;
        EXPECT_EQ(m_matchings, step.matchings) << step.name;
        EXPECT_EQ(m_focus->focusClient(), step.focusAfter) << step.name;
    }
}

// The control may change its own focus and mode only inside the activation the owner runs. If it
// set either beforehand, a refusal would leave it naming one client and being in the mode of
// another.
TEST_F(OwnedFocusTest, ARefusedActivationLeavesTheFocusAndTheModeWithTheHolder) {
    const uint64_t holder = m_clients.add(kClientPrimary, 1);
    const uint64_t other = m_clients.add(kClientPrimary, 2);
    m_clients.add(kClientServiceMapping, 3);
    m_focus->changeFocus(holder, true);
    m_clients.takeSent();
    // Set after the holder got the focus and the notices were taken, so what follows comes from
    // the refused attempts alone.
    m_refusing = true;

    // The release counts as handled even though the holder keeps the focus.
    EXPECT_TRUE(m_focus->releaseClient(holder));
    EXPECT_EQ(m_activations.back(), other) << "the release passed the holder over";
    EXPECT_EQ(m_focus->focusClient(), holder) << "and the refusal kept it";
    EXPECT_TRUE(m_clients.takeSent().empty()) << "the holder was not told it lost the focus";
    EXPECT_EQ(m_clients.order().back(), holder) << "it went to the back all the same";

    // Would activate the mapping client and end in `kModeMIDI` if the owner let it through.
    m_focus->switchMode();
    EXPECT_EQ(m_focus->mode(), kModeApp) << "the mode stays with the holder";
    EXPECT_EQ(m_focus->focusClient(), holder);

    m_refusing = false;
    // The same call as before, now let through: the holder goes behind `other` again and both
    // clients get their notices.
    EXPECT_TRUE(m_focus->releaseClient(holder));
    EXPECT_EQ(m_focus->focusClient(), other);
    EXPECT_EQ(m_clients.takeSent(), (std::vector{focusLost(holder), focusGained(other)}));
}

// The sleep client can hold the focus like an application, but events are held back from it, so
// holding the focus is not enough to receive them.
TEST_F(FocusControlTest, EventsReachOnlyAFocusClientThatIsNotTheSleepClient) {
    EXPECT_EQ(sendEvent(), 0u); // no focus client
    const uint64_t sleep = m_clients.add(kClientSleep, 1);
    const uint64_t app = m_clients.add(kClientPrimary, 2);
    focus().changeFocus(sleep, true);
    EXPECT_EQ(sendEvent(), 0u);
    focus().changeFocus(app, true);
    EXPECT_EQ(sendEvent(), app);
    focus().applyMode(kModeMIDI, true); // no mapping client: the focus is cleared
    EXPECT_EQ(focus().focusClient(), 0u);
    EXPECT_EQ(sendEvent(), 0u);
}

TEST_F(FocusControlTest, DeviceAndStartModeRequests) {
    const uint64_t sleep = m_clients.add(kClientSleep, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    // The sleep client is the only one that application mode accepts here, and `mapping` is the
    // only one for mapping mode, so the focus client shows which mode was applied.
    focus().applyMode(kModeApp, true);
    ASSERT_EQ(focus().focusClient(), sleep);

    focus().setDeviceMode(kModeInstance); // not a word a client may ask for
    EXPECT_EQ(focus().focusClient(), sleep);
    focus().setDeviceMode(kModeMIDI);
    EXPECT_EQ(focus().focusClient(), mapping);

    // The start mode is applied at once while an in-service client holds the focus, and saved.
    focus().setModeFromClient(kModeApp);
    EXPECT_EQ(m_saves, 0); // the start mode was already 'APP ': nothing changes, nothing saved
    // From here each real change of the start mode adds one save: 'APP ' to 'MIDI' gives 1, and
    // back to 'APP ' gives 2.
    focus().setModeFromClient(kModeMIDI);
    EXPECT_EQ(focus().startMode(), kModeMIDI);
    EXPECT_EQ(m_saves, 1);
    focus().setModeFromClient(kModeApp);
    // The mapping client held the focus and is in-service, so the new start mode also changed the
    // current one.
    EXPECT_EQ(focus().focusClient(), sleep);
    EXPECT_EQ(m_saves, 2);

    // An application holding the focus keeps it; the start mode is still stored and saved.
    const uint64_t app = m_clients.add(kClientPrimary, 3);
    focus().changeFocus(app, true);
    // Storing and applying are separate: the start mode becomes 'MIDI' and the save count 3, while
    // the current mode stays with the application.
    focus().setModeFromClient(kModeMIDI);
    EXPECT_EQ(focus().focusClient(), app);
    EXPECT_EQ(focus().mode(), kModeApp);
    EXPECT_EQ(focus().startMode(), kModeMIDI);
    EXPECT_EQ(m_saves, 3);
}

// Transport is active only when it is enabled and the focus client carries the transport word;
// here only `app` does. The transport client is a mapping client and need not hold the focus.
TEST_F(FocusControlTest, TransportClient) {
    const uint64_t app = m_clients.add(kClientPrimary, 1, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    const uint64_t midi = m_clients.add(kClientMidi, 3);
    focus().changeFocus(mapping, true);
    EXPECT_FALSE(focus().isTransportActive());

    focus().setTransportEnabled(true);
    EXPECT_EQ(focus().transportClient(), mapping); // the first mapping client
    EXPECT_FALSE(focus().isTransportActive());     // mapping mode
    // Drops what was sent so far, so the message looked for below must come from the change to
    // `app`.
    m_clients.takeSent();

    // An application with the transport word takes the focus: transport becomes active and the transport client
    // hears it.
    focus().changeFocus(app, true);
    EXPECT_TRUE(focus().isTransportActive());
    const auto sent = m_clients.takeSent();
    // Searched for instead of comparing the whole list, because the focus notices for `app` and
    // `mapping` are recorded there too.
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        FakeClients::Sent{Codes::ValueChangedU, clientTypeCode('M', 'T', 'p', 't'), mapping}),
              sent.end());

    // The transport client leaves: the next mapping client takes over while transport stays on.
    m_clients.remove(mapping);
    // `app` holds the focus, so this removal concerns the transport role alone: the control has to
    // check that role even when the focus is not affected.
    focus().onClientRemoved(mapping);
    EXPECT_EQ(focus().transportClient(), midi);
    focus().setTransportEnabled(false);
    EXPECT_EQ(focus().transportClient(), 0u);
    EXPECT_FALSE(focus().isTransportActive());
}

TEST_F(FocusControlTest, WithoutAClientManagerNothingIsSentAndTheFocusClears) {
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    focus().changeFocus(app, true);
    m_controller.setClientManager(nullptr);
    focus().changeFocus(app, true);
    EXPECT_EQ(focus().focusClient(), app); // a non-zero id cannot be checked: no change
    // With no table to search, no mapping client is found, and the focus is cleared as it is when
    // the table has none.
    focus().applyMode(kModeMIDI, true);
    EXPECT_EQ(focus().focusClient(), 0u);
    Message event(kEventCode);
    focus().sendEventToFocusClient(event);
    // Attached again to look at the record: neither the clearing nor the event left anything in
    // it.
    m_controller.setClientManager(&m_clients);
    EXPECT_EQ(m_clients.takeSent(), std::vector{focusGained(app)}); // only the first change was sent
}

// A client table whose client is removed by another thread while the focus change looks it up.
class VanishingClients : public FakeClients {
public:
    // Takes a reference to the pointer because the table is built before the control; the pointer
    // is filled in later and read only when the removal runs.
    explicit VanishingClients(FocusControl*& focus) : m_focus(focus) {}
    bool getClientProperties(const ControllerBase* device, uint64_t id, ClientProperties& properties) override {
        const bool found = FakeClients::getClientProperties(device, id, properties);
        // Only the first lookup that succeeds starts a removal. The properties are already copied
        // by then, so the caller gets a positive answer about a client that is gone.
        if (found && !m_removal.valid()) {
            remove(id);
            // Runs on a second thread because the control may hold a lock during the lookup;
            // called from this thread, the removal could not wait for the change to end.
            m_removal = std::async(std::launch::async, [this, id] { m_focus->onClientRemoved(id); });
            // Gives the removal time to finish unless it has to wait for the focus change.
            m_removal.wait_for(std::chrono::milliseconds(200));
        }
        return found;
    }
    std::future<void> m_removal;

private:
    FocusControl*& m_focus;
};

// Both orders are accepted: the removal may finish within the 200 ms, or wait and run after the
// change. In either case the focus must not end on the removed id.
TEST(FocusRemovalRaceTest, AClientRemovedDuringItsFocusChangeDoesNotKeepTheFocus) {
    Testing::TestController controller{"Race Device"};
    FocusControl* focusPointer = nullptr;
    VanishingClients clients(focusPointer);
    controller.setClientManager(&clients);
    FocusControl focus(controller);
    focusPointer = &focus;
    const uint64_t leaving = clients.add(kClientPrimary, 1);
    focus.changeFocus(leaving, false);
    // Waits for the removal before the focus is checked, and while `focus` still exists: it is
    // destroyed before `clients`, and the removal thread uses it.
    clients.m_removal.wait();
    EXPECT_NE(focus.focusClient(), leaving) << "the removal ran and the focus still names the removed client";
    controller.setClientManager(nullptr);
}

} // namespace
} // namespace OV::QHL2::SERVER
