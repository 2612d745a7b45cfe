// The buttons a controller handles itself: shift and instance combinations of the groove boxes, button pairs and
// combinations of the DJ models with their lock-for-app flag, transport buttons diverted to the transport client,
// the older line's instance button, direct monitoring, and the event list that stays valid as events are removed.

#include "catalogue/ModelCatalogue.h"
#include "focus/FocusControl.h"
#include "models/DeviceButtons.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

using Entries = std::vector<std::pair<uint32_t, bool>>;

constexpr uint64_t kStamp = 0x0000000123456789ull;

Entries entriesOf(Message& message) {
    ButtonEventList list(message);
    Entries entries;
    for (size_t i = 0; i < list.count(); ++i) {
        entries.emplace_back(list.index(i), list.pressed(i));
    }
    return entries;
}

// The device's clients in focus order; keeps every button message sent, by receiver.
class ButtonClients : public ClientManager {
public:
    uint64_t add(uint32_t type, uint32_t number, uint32_t transport = 0) {
        ClientProperties properties;
        properties.serial = number;
        properties.type = type;
        properties.transport = transport;
        const uint64_t id = 0x200 + m_clients.size();
        m_clients.emplace_back(id, properties);
        return id;
    }
    // The button entries each client received, in order, and the messages' request sizes.
    std::map<uint64_t, std::vector<Entries>> received;

    void addInternalClient(const std::shared_ptr<ControllerBase>&, const ClientProperties&,
                           const std::shared_ptr<Connection>&) override {}
    void removeClientById(const ControllerBase*, uint64_t) override {}
    uint64_t findClient(const ControllerBase*, const std::function<bool(const ClientProperties&)>& predicate) override {
        for (const auto& [id, properties] : m_clients) {
            if (predicate(properties)) {
                return id;
            }
        }
        return 0;
    }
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
        const auto entry = *found;
        m_clients.erase(found);
        toBack ? m_clients.push_back(entry) : void(m_clients.insert(m_clients.begin(), entry));
    }
    void sendToClients(const ControllerBase*, Message& message, uint64_t onlyId, uint64_t) override {
        if (message.code() != Codes::ButtonEvents) {
            return;
        }
        const Entries entries = entriesOf(message);
        // Every message sent is valid: its request size covers exactly its entries and it is not empty.
        EXPECT_EQ(message.requestSize(), 16u + 8u * entries.size());
        EXPECT_FALSE(entries.empty());
        ButtonEventList list(message);
        EXPECT_EQ(list.stamp(), kStamp);
        received[onlyId].push_back(entries);
    }
    void updateClients(const ControllerBase*) override {}
    void removeClientsOfDevice(const ControllerBase*) override {}
    void notifySubscribers(Message&) override {}

private:
    std::vector<std::pair<uint64_t, ClientProperties>> m_clients;
};

class DeviceButtonsTest : public ::testing::Test {
protected:
    void setUpModel(const char* className) {
        m_controller.setClientManager(&m_clients);
        m_focus = std::make_unique<FocusControl>(m_controller);
        m_buttons = std::make_unique<DeviceButtons>(m_controller, *m_focus, DeviceButtons::forModel(className));
    }
    ~DeviceButtonsTest() override { m_controller.setClientManager(nullptr); }

    void press(Entries entries, bool locked = false) {
        Message message = ButtonEventList::make(kStamp, entries);
        m_buttons->handleButtons(message, locked);
    }
    // What a client received since the last call, all messages joined.
    Entries take(uint64_t id) {
        Entries all;
        for (const Entries& message : m_clients.received[id]) {
            all.insert(all.end(), message.begin(), message.end());
        }
        m_clients.received[id].clear();
        return all;
    }
    size_t messagesTo(uint64_t id) { return m_clients.received[id].size(); }

    Testing::TestController m_controller{"Test Device"};
    ButtonClients m_clients;
    std::unique_ptr<FocusControl> m_focus;
    std::unique_ptr<DeviceButtons> m_buttons;
};

TEST(ButtonEventListTest, RemovalKeepsTheMessageValid) {
    const Entries entries = {{1, true}, {2, false}, {3, true}};
    Message message = ButtonEventList::make(kStamp, entries);
    EXPECT_EQ(message.requestSize(), 16u + 24u);
    ButtonEventList list(message);
    list.remove(1);
    EXPECT_EQ(entriesOf(message), (Entries{{1, true}, {3, true}}));
    EXPECT_EQ(message.word(EventFrame::kCountOffset), 2u);
    EXPECT_EQ(message.requestSize(), 16u + 16u);
    list.remove(5); // past the end: nothing
    EXPECT_EQ(list.count(), 2u);

    // A count larger than the entries received is limited to them.
    message.setWord(EventFrame::kCountOffset, 0xFFFFFFFF);
    EXPECT_EQ(ButtonEventList(message).count(), 2u);
}

TEST_F(DeviceButtonsTest, GrooveBoxShiftCombinations) {
    setUpModel("BrakkaMK2");
    const uint64_t sleep = m_clients.add(kClientSleep, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    const uint64_t app = m_clients.add(kClientPrimary, 3);
    const uint64_t instance = m_clients.add(kClientInstance, 4);
    m_focus->changeFocus(app, true);

    // shift+8 in 'APP ': to 'MIDI'; the application sees the shift press, not the press of 8.
    press({{39, true}});
    press({{8, true}});
    EXPECT_EQ(m_focus->mode(), kModeMIDI);
    EXPECT_EQ(m_focus->focusClient(), mapping);
    EXPECT_EQ(take(app), (Entries{{39, true}}));
    // The release of 8 and of shift reach the new focus client.
    press({{8, false}, {39, false}});
    EXPECT_EQ(take(mapping), (Entries{{8, false}, {39, false}}));

    // 8 without shift is an ordinary button.
    press({{8, true}});
    EXPECT_EQ(m_focus->mode(), kModeMIDI);
    EXPECT_EQ(take(mapping), (Entries{{8, true}}));

    // shift+9: instance mode; shift+9 again returns to the saved mode; shift+8 from instance goes to 'MIDI'.
    press({{39, true}, {9, true}});
    EXPECT_EQ(m_focus->focusClient(), instance);
    press({{9, true}});
    EXPECT_EQ(m_focus->mode(), kModeMIDI);
    press({{9, true}});
    EXPECT_EQ(m_focus->mode(), kModeInstance);
    press({{8, true}});
    EXPECT_EQ(m_focus->mode(), kModeMIDI);
    EXPECT_EQ(m_focus->focusClient(), mapping);
    (void)sleep;
}

TEST_F(DeviceButtonsTest, AMessageOfOnlyConsumedEventsIsNotSent) {
    setUpModel("BrakkaMK2");
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    m_clients.add(kClientServiceMapping, 2);
    m_focus->changeFocus(app, true);
    press({{39, true}});
    take(app);
    press({{8, true}});
    EXPECT_EQ(messagesTo(app), 0u);
}

TEST_F(DeviceButtonsTest, TransportButtonsGoToTheTransportClientWhileActive) {
    setUpModel("BrakkaMK2");
    const uint64_t app = m_clients.add(kClientPrimary, 1, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    m_focus->changeFocus(app, true);

    // Without a transport client the transport buttons go to the focus client.
    press({{32, true}, {5, true}});
    EXPECT_EQ(take(app), (Entries{{32, true}, {5, true}}));

    m_focus->setTransportEnabled(true);
    ASSERT_TRUE(m_focus->isTransportActive());
    press({{32, true}, {5, true}, {38, false}, {35, true}});
    EXPECT_EQ(take(app), (Entries{{5, true}, {35, true}}));
    EXPECT_EQ(messagesTo(mapping), 2u); // one message per transport event
    EXPECT_EQ(take(mapping), (Entries{{32, true}, {38, false}}));
}

TEST_F(DeviceButtonsTest, PairSwitchesOnThePressThatCompletesIt) {
    setUpModel("BrakkaRove");
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    m_focus->changeFocus(app, true);
    press({{93, true}});
    press({{105, true}});
    EXPECT_EQ(m_focus->focusClient(), mapping);
    EXPECT_EQ(take(app), (Entries{{93, true}}));
    press({{105, false}, {93, false}});
    EXPECT_EQ(take(mapping), (Entries{{105, false}, {93, false}}));
    // The other order switches back.
    press({{105, true}, {93, true}});
    EXPECT_EQ(m_focus->focusClient(), app);
}

TEST_F(DeviceButtonsTest, LockedForAppKeepsTheApplicationsFocus) {
    struct Case {
        const char* name;
        bool locked;
        uint32_t focusType;
        bool switches;
    };
    const Case cases[] = {
        {"locked, application focused", true, kClientPrimary, false},
        {"locked, sleep client focused", true, kClientSleep, true},
        {"not locked, application focused", false, kClientPrimary, true},
    };
    for (const Case& c : cases) {
        for (const Entries& sequence : {Entries{{5, true}}, Entries{{23, true}, {55, true}}}) {
            ButtonClients clients;
            m_controller.setClientManager(&clients);
            FocusControl focus(m_controller);
            DeviceButtons buttons(m_controller, focus, DeviceButtons::forModel("SpindraDirixD2"));
            const uint64_t holder = clients.add(c.focusType, 1);
            clients.add(kClientServiceMapping, 2);
            focus.changeFocus(holder, true);
            Message message = ButtonEventList::make(kStamp, sequence);
            buttons.handleButtons(message, c.locked);
            EXPECT_EQ(focus.mode(), c.switches ? kModeMIDI : kModeApp) << c.name << " " << sequence.size();
            if (!c.switches && c.focusType == kClientPrimary) {
                Entries all;
                for (const Entries& m : clients.received[holder]) {
                    all.insert(all.end(), m.begin(), m.end());
                }
                EXPECT_EQ(all, sequence) << c.name; // every event reaches the application
            }
        }
    }
    m_controller.setClientManager(&m_clients);
}

TEST_F(DeviceButtonsTest, HeldGroupSwitchesAgainOnEveryEventWhileComplete) {
    setUpModel("SpindraDirixS4MK2");
    const uint64_t app = m_clients.add(kClientPrimary, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    m_focus->changeFocus(app, true);
    press({{35, true}, {48, true}});
    EXPECT_EQ(m_focus->focusClient(), mapping);
    press({{27, true}});
    EXPECT_EQ(m_focus->focusClient(), app);
    press({{27, false}}); // 35 and 48 still held: a release switches too
    EXPECT_EQ(m_focus->focusClient(), mapping);
    press({{48, false}});
    press({{27, true}});
    EXPECT_EQ(m_focus->focusClient(), mapping);
    // What remains of a message goes to the client that holds the focus once the message is handled.
    EXPECT_EQ(take(mapping), (Entries{{35, true}, {48, false}, {27, true}}));
    // The lock-for-app flag does not apply to this model.
    m_focus->changeFocus(app, true);
    press({{48, true}}, true);
    EXPECT_EQ(m_focus->focusClient(), mapping);
}

TEST_F(DeviceButtonsTest, SecondSwitchOnlyWhenNoClientTakesTheFocus) {
    setUpModel("SpindraDirixZ2");
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 1);
    m_focus->applyMode(kModeMIDI, true);
    // Only the mapping client: application mode falls back to it, so the device stays in 'MIDI'.
    press({{32, true}, {3, true}});
    EXPECT_EQ(m_focus->mode(), kModeMIDI);
    EXPECT_EQ(m_focus->focusClient(), mapping);
    press({{32, false}, {3, false}});
    take(mapping);

    const uint64_t app = m_clients.add(kClientPrimary, 2);
    press({{32, true}, {3, true}});
    EXPECT_EQ(m_focus->focusClient(), app);
    press({{3, false}, {3, true}});
    EXPECT_EQ(m_focus->focusClient(), mapping);
}

TEST_F(DeviceButtonsTest, OlderLineInstanceButton) {
    setUpModel("Zeffa1Dirix");
    const uint64_t sleep = m_clients.add(kClientSleep, 1);
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 2);
    const uint64_t instance = m_clients.add(kClientInstance, 3);
    const uint64_t app = m_clients.add(kClientPrimary, 4);
    m_focus->changeFocus(app, true);
    press({{4, true}});
    EXPECT_EQ(m_focus->focusClient(), instance);
    EXPECT_EQ(take(app), Entries{});
    // In instance mode button 4 reaches the page, the release included.
    press({{4, false}});
    EXPECT_EQ(take(instance), (Entries{{4, false}}));

    // With the sleep client focused it switches to mapping mode.
    m_focus->changeFocus(sleep, true);
    press({{4, true}, {7, true}});
    EXPECT_EQ(m_focus->focusClient(), mapping);
    EXPECT_EQ(take(sleep), Entries{}); // the sleep client receives no events
}

TEST_F(DeviceButtonsTest, DirectMonitorTogglesOnPressAndPassesEventsOn) {
    setUpModel("AudioDirix1");
    const uint64_t mapping = m_clients.add(kClientServiceMapping, 1);
    m_focus->applyMode(kModeMIDI, true);
    m_buttons->setDirectMonitor(0x03);
    press({{3, true}, {3, false}});
    EXPECT_EQ(m_buttons->directMonitor(), 0x83u);
    press({{3, true}});
    EXPECT_EQ(m_buttons->directMonitor(), 0x03u);
    EXPECT_EQ(take(mapping), (Entries{{3, true}, {3, false}, {3, true}}));
}

// Buttons a model's rules use, among ordinary buttons in the same message: a shift at index 0, a single-press
// switch and a completing pair still act; the ordinary buttons pass on untouched, to the focus client the message
// ends with.
TEST_F(DeviceButtonsTest, RuleButtonsAmongOrdinaryButtonsStillAct) {
    struct Case {
        const char* model;
        Entries sequence;
        Entries toMapping; // after the switch to 'MIDI'
    };
    const Case cases[] = {
        {"BrakkaQuillMK1", {{0, true}, {2, true}, {23, true}, {4, false}}, {{0, true}, {2, true}, {4, false}}},
        {"SpindraDirixS5", {{3, true}, {38, true}, {200, false}}, {{3, true}, {38, true}, {200, false}}},
        {"SpindraDirixS2MK1", {{31, true}, {7, true}, {39, true}, {40, true}}, {{31, true}, {7, true}, {40, true}}},
    };
    for (const Case& c : cases) {
        ButtonClients clients;
        m_controller.setClientManager(&clients);
        FocusControl focus(m_controller);
        DeviceButtons buttons(m_controller, focus, DeviceButtons::forModel(c.model));
        const uint64_t app = clients.add(kClientPrimary, 1);
        const uint64_t mapping = clients.add(kClientServiceMapping, 2);
        focus.changeFocus(app, true);
        Message message = ButtonEventList::make(kStamp, c.sequence);
        buttons.handleButtons(message, false);
        EXPECT_EQ(focus.mode(), kModeMIDI) << c.model;
        EXPECT_TRUE(clients.received[app].empty()) << c.model;
        ASSERT_EQ(clients.received[mapping].size(), 1u) << c.model;
        EXPECT_EQ(clients.received[mapping][0], c.toMapping) << c.model;
    }
    m_controller.setClientManager(&m_clients);
}

} // namespace
} // namespace OV::QHL2::SERVER
