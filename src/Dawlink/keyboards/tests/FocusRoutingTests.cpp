// The focus changes that the hardware server's focus control makes by itself ('CC', 'C-', a focus client gone, a
// mode switch) run the keyboards' own activation: the V-OZ2's server page, spoken-feedback notice and refusal while
// its settings are edited, the S-MK1's hold flags, the groove box MK3's focus order. And the V-OZ2's mapping and
// instance buttons pressed back to back end where pressing them slowly ends, although each in-process client handles
// what reaches it on its own thread.

#include "AgentControllerFixture.h"
#include "KeyboardControllerFixture.h"
#include "KeyboardTestHelpers.h"

#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/InstanceModeClient.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace OV::dawcontrol::hw::testing::focus_routing {
namespace {

using namespace std::chrono_literals;
using plenara_dirix::mk2::InstanceModeClient;
using plenara_dirix::mk2::MidiMappingClient;
using QHL2::makeCode;
using QHL2::makeFourCC;
using QHL2::SERVER::ClientProperties;

constexpr uint32_t kInstanceMode = makeFourCC('I', 'n', 's', 't');
constexpr uint32_t kAccessibilityValue = makeFourCC('A', 'C', 'C', 'e');
constexpr uint32_t kApplicationOwner = makeFourCC('A', 'p', 'p', 'x');

// The V-OZ2 with its clients in the agent's client table and two applications attached in process beside them.
class VOZ2Focus : public KeyboardControllerFixture {
protected:
    ~VOZ2Focus() override { endOnClientTable(server); }

    // The started keyboard in 'MIDI' with "One" and "Two" attached after its own clients.
    void startWithApplications() {
        makeKeyboard();
        keyboard->setClientManager(&server);
        keyboard->createInternalClients(keyboard);
        ASSERT_NO_FATAL_FAILURE(plugUnitAndArrive());
        for (const char* name : {"One", "Two"}) {
            applications.push_back(std::make_shared<NoticedApplication>(kApplicationOwner, name));
            keyboard->addInternalClient(keyboard, applications.back(), 0);
        }
        ASSERT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::MIDI);
    }
    uint64_t idOf(const std::string& name) {
        return server.findClient(keyboard.get(), [&](const ClientProperties& p) { return p.name == name; });
    }
    NoticedApplication& application(const std::string& name) {
        return name == "One" ? *applications[0] : *applications[1];
    }
    GP::InternedString currentPage() { return keyboard->hardwarePageManager().currentPageId(); }

    QHL2::SERVER::IPCServer server{nullptr};
    std::vector<std::shared_ptr<NoticedApplication>> applications;
};

// What a path's steps reach of the test.
struct PathContext {
    TestedKeyboard& keyboard;
    QHL2::SERVER::IPCServer& server;
    std::function<uint64_t(const std::string&)> idOf;
};

struct VOZ2Path {
    const char* name;
    std::function<void(PathContext&)> run;
    std::string focused; // the client's name
    bool activated;      // the keyboard's activation ran for it: the server page and 'ACCe' to it
};

void PrintTo(const VOZ2Path& path, std::ostream* out) {
    *out << path.name;
}

class VOZ2FocusPath : public VOZ2Focus, public ::testing::WithParamInterface<VOZ2Path> {};

TEST_P(VOZ2FocusPath, TheFocusControlsOwnChangeIsTheKeyboardsActivation) {
    ASSERT_NO_FATAL_FAILURE(startWithApplications());
    const VOZ2Path& path = GetParam();
    PathContext context{*keyboard, server, [this](const std::string& name) { return idOf(name); }};
    path.run(context);
    EXPECT_EQ(keyboard->focusControl().focusClient(), idOf(path.focused));
    if (path.activated) {
        EXPECT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::App);
        EXPECT_EQ(currentPage(), kPageServer);
        EXPECT_TRUE(application(path.focused).noticed(kAccessibilityValue)) << "'VNf' 'ACCe' to the new focus client";
        EXPECT_EQ(keyboard->claimedControlGroups(), 0u) << "a new focus client starts without claims";
    } else {
        EXPECT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::MIDI);
        EXPECT_EQ(currentPage(), kPageMidiControl);
        EXPECT_FALSE(application("Two").noticed(kAccessibilityValue));
    }
}

// "One" holds the keyboard with a claim; the keyboard's own activation gave it its notice.
void focusOneWithAClaim(PathContext& test) {
    test.keyboard.changeFocus(test.idOf("One"), true);
    test.keyboard.setClaimedControlGroups(1u << 1);
}

const VOZ2Path kVOZ2Paths[] = {
    {"CC",
     [](PathContext& test) {
         test.keyboard.setClaimedControlGroups(1u << 1);
         test.keyboard.setClientMode(test.idOf("Two"), QHL2::SERVER::kFocusRequestUser);
     },
     "Two", true},
    {"Release",
     [](PathContext& test) {
         focusOneWithAClaim(test);
         test.keyboard.releaseClient(test.idOf("One"));
     },
     "Two", true},
    {"Removal",
     [](PathContext& test) {
         focusOneWithAClaim(test);
         test.server.removeClientById(&test.keyboard, test.idOf("One"));
     },
     "Two", true},
    {"CCWhileTheSettingsAreEdited",
     [](PathContext& test) {
         QHL2::Message editing = settingsMessage(makeCode('E', 's', 'A'), {'e', 'u', 'r', 't'}); // 'true'
         ASSERT_TRUE(test.keyboard.handleClientMessage(test.idOf("One"), editing));
         test.keyboard.setClientMode(test.idOf("Two"), QHL2::SERVER::kFocusRequestUser);
     },
     kMidiMappingClientName, false},
};

INSTANTIATE_TEST_SUITE_P(Paths, VOZ2FocusPath, ::testing::ValuesIn(kVOZ2Paths),
                         [](const ::testing::TestParamInfo<VOZ2Path>& info) { return std::string(info.param.name); });

// --- the mapping and instance buttons back to back ---

// The keyboard's mapping client behind a gate: from holdBack on, a button event waits before the client handles it,
// as when its delivery thread runs late.
class HeldBackMapping final : public QHL2::SERVER::InternalClient {
public:
    explicit HeldBackMapping(DirixS_MK2& keyboard)
        : InternalClient(MidiMappingClient::kOwner, MidiMappingClient::kClientCode, kMidiMappingClientName),
          m_mapping(keyboard) {
        m_properties.type = MidiMappingClient::kType;
        m_properties.flags = MidiMappingClient::kFlags;
    }
    void holdBack() {
        const std::lock_guard lock(m_lock);
        m_holding = true;
    }
    void letGo() {
        {
            const std::lock_guard lock(m_lock);
            m_holding = false;
        }
        m_changed.notify_all();
    }
    bool waitForHeldEvent() {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 20s, [&] { return m_waiting; });
    }
    bool waitForHandledEvents(std::size_t count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 20s, [&] { return m_handledEvents >= count; });
    }
    void handleMessage(QHL2::Message& message) override {
        const bool event = message.code() == QHL2::Codes::ButtonEvents;
        if (event) {
            std::unique_lock lock(m_lock);
            m_waiting = m_holding;
            m_changed.notify_all();
            m_changed.wait_for(lock, 30s, [&] { return !m_holding; }); // a failed test lets go at its end
            m_waiting = false;
        }
        m_mapping.handleMessage(message);
        if (event) {
            {
                const std::lock_guard lock(m_lock);
                ++m_handledEvents;
            }
            m_changed.notify_all();
        }
    }

private:
    MidiMappingClient m_mapping;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_waiting = false;
    std::size_t m_handledEvents = 0;
};

struct BackToBack {
    const char* name;
    bool fromApplicationMode; // else from 'MIDI'
    bool quickly;
};

void PrintTo(const BackToBack& run, std::ostream* out) {
    *out << run.name;
}

class VOZ2ModeButtons : public VOZ2Focus, public ::testing::WithParamInterface<BackToBack> {
protected:
    ~VOZ2ModeButtons() override {
        if (mapping != nullptr)
            mapping->letGo();
    }
    // The keyboard's two clients as it attaches them (each on its own delivery thread), the mapping one held back.
    void start(bool inApplicationMode) {
        makeKeyboard();
        keyboard->setClientManager(&server);
        mapping = std::make_shared<HeldBackMapping>(*keyboard);
        keyboard->addInternalClient(keyboard, mapping, 1);
        keyboard->addInternalClient(keyboard, std::make_shared<InstanceModeClient>(*keyboard), 1);
        keyboard->applyMode(QHL2::FourCC::MIDI, false);
        ASSERT_NO_FATAL_FAILURE(plugUnitAndArrive());
        if (inApplicationMode) {
            keyboard->addInternalClient(keyboard, std::make_shared<Application>(kApplicationOwner, 0, "Keys"), 0);
            keyboard->changeFocus(idOf("Keys"), true);
            ASSERT_EQ(currentPage(), kPageServer);
        }
    }
    void press(uint32_t button) {
        QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents, {{button, 1}});
        keyboard->handleButtons(message);
    }
    std::shared_ptr<HeldBackMapping> mapping;
};

TEST_P(VOZ2ModeButtons, MappingThenInstanceEndsInTheInstanceSelection) {
    const BackToBack& run = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(run.fromApplicationMode));
    if (run.quickly)
        mapping->holdBack();
    press(35);
    if (run.quickly)
        ASSERT_TRUE(mapping->waitForHeldEvent()) << "35 waits at the mapping client";
    else
        ASSERT_TRUE(eventually([&] { return currentPage() == kPageSetup; })) << "35 alone shows the set-up page";
    press(36);
    ASSERT_EQ(keyboard->focusControl().mode(), kInstanceMode);
    ASSERT_TRUE(eventually([&] { return currentPage() == kPageInstanceSelection; }));
    if (run.quickly) {
        mapping->letGo();
        ASSERT_TRUE(mapping->waitForHandledEvents(1)) << "the mapping client handled 35 late";
    }
    EXPECT_EQ(keyboard->focusControl().mode(), kInstanceMode);
    EXPECT_EQ(currentPage(), kPageInstanceSelection) << "the page of the mode the keyboard is in";
}

const BackToBack kBackToBack[] = {
    {"SlowlyFromMidi", false, false},
    {"QuicklyFromMidi", false, true},
    {"SlowlyFromTheApplication", true, false},
    {"QuicklyFromTheApplication", true, true},
};

INSTANTIATE_TEST_SUITE_P(Presses, VOZ2ModeButtons, ::testing::ValuesIn(kBackToBack),
                         [](const ::testing::TestParamInfo<BackToBack>& info) { return std::string(info.param.name); });

// --- the S-MK1 and the groove box MK3 ---

class AgentFocus : public AgentControllerFixture {
protected:
    // The base's mapping client as the table lists it, then the application "Holder" in the focus and "Other".
    void addClients() {
        ClientProperties mappingClient;
        mappingClient.type = QHL2::SERVER::kClientServiceMapping;
        mappingClient.serial = makeFourCC('M', 'a', 'p', 'H');
        mappingClient.name = kMidiMappingClientName;
        mapping = clients.add(mappingClient);
        holder = focusNew(namedClient("Holder"));
        other = clients.add(namedClient("Other"));
    }
    uint64_t mapping = 0;
    uint64_t holder = 0;
    uint64_t other = 0;
};

// The hold flag refuses every activation, on every path, also the focus client's own again; the mode stays with it.
TEST_F(AgentFocus, AnS_MK1HoldFlagKeepsTheFocusAndTheModeOnEveryPath) {
    makeKeyboard();
    addClients();
    QHL2::Message hold = wordRequest(makeCode('D', 's', 'b'), QHL2::FourCC::True);
    ASSERT_TRUE(keyboard->handleClientMessage(holder, hold));
    const struct {
        const char* name;
        std::function<void()> run;
    } paths[] = {
        {"'CC' from another client", [&] { keyboard->setClientMode(other, QHL2::SERVER::kFocusRequestUser); }},
        {"'C-' from the holder", [&] { keyboard->releaseClient(holder); }},
        {"the mode buttons 5 and 16",
         [&] {
             QHL2::Message both = eventMessage(QHL2::Codes::ButtonEvents, {{5, 1}, {16, 1}});
             keyboard->handleButtons(both);
         }},
        {"a client's mode request", [&] { keyboard->setDeviceMode(QHL2::FourCC::MIDI); }},
        {"the mode applied again", [&] { keyboard->applyMode(QHL2::FourCC::App, true); }},
    };
    for (const auto& path : paths) {
        clients.sent.clear();
        path.run();
        EXPECT_EQ(keyboard->focusControl().focusClient(), holder) << path.name;
        EXPECT_EQ(keyboard->focusControl().mode(), QHL2::FourCC::App) << path.name;
        EXPECT_TRUE(clients.sentOf(QHL2::Codes::FocusState).empty()) << path.name << ": nobody is told of a change";
    }

    // Without the flag 'CC' is the keyboard's activation again: the new focus client starts without claims.
    QHL2::Message free = wordRequest(makeCode('D', 's', 'b'), 0);
    ASSERT_TRUE(keyboard->handleClientMessage(holder, free));
    keyboard->setClaimedControlGroups(1u << 3);
    keyboard->setClientMode(other, QHL2::SERVER::kFocusRequestUser);
    EXPECT_EQ(keyboard->focusControl().focusClient(), other);
    EXPECT_EQ(keyboard->claimedControlGroups(), 0u);
}

// The MK3 puts the focus client first whenever a client is activated, also when a release re-activates it.
TEST_F(AgentFocus, AnMK3ReleaseOfAnotherClientPutsTheFocusClientFirst) {
    makeGrooveBox();
    addClients();
    clients.movedToFront.clear();
    grooveBox->releaseClient(other);
    EXPECT_EQ(grooveBox->focusControl().focusClient(), holder);
    EXPECT_EQ(clients.movedToFront, std::vector<uint64_t>{holder});
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::focus_routing
