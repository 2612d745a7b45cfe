// The S-MK1, V-OZ2 and groove box MK3 controllers entered from several threads at once, as the agent enters them: event
// messages on the device's input thread, clients' LED messages and focus changes on client threads, the DAW side's
// LED writes through the handle, the V-OZ2 mapping client's template selections, and the service thread's ticks
// with their LED flushes (and the MK3's renders). The checks are few; the point is the run under ThreadSanitizer.

#include "AgentControllerFixture.h"
#include "KeyboardControllerFixture.h"

#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/MidiMappingClient.h"

#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace OV::dawcontrol::hw::testing::threads {
namespace {

using namespace std::chrono_literals;
using QHL2::SERVER::ClientProperties;
using QHL2::SERVER::ControllerBase;

// The recording client table behind one lock, for callers on several threads.
class LockedClients final : public QHL2::SERVER::ClientManager {
public:
    // Not part of the manager interface: the tests put their clients in through it and pass the
    // returned id to the controller, as focusLocked does with changeFocus.
    uint64_t add(ClientProperties properties) {
        const std::lock_guard lock(m_mutex);
        return m_clients.add(std::move(properties));
    }
    // The lock matters even after the jobs are joined, since the service thread may still be
    // sending until the device is removed.
    std::size_t sentCount() {
        const std::lock_guard lock(m_mutex);
        return m_clients.sent.size();
    }

    void addInternalClient(const std::shared_ptr<ControllerBase>& device, const ClientProperties& properties,
                           const std::shared_ptr<QHL2::SERVER::Connection>& connection) override {
        const std::lock_guard lock(m_mutex);
        m_clients.addInternalClient(device, properties, connection);
    }
    void removeClientById(const ControllerBase* device, uint64_t clientId) override {
        const std::lock_guard lock(m_mutex);
        m_clients.removeClientById(device, clientId);
    }
    // The predicate runs with the lock held, so other threads wait for it. A predicate that asks
    // the table again on the same thread gets through because the mutex is recursive.
    uint64_t findClient(const ControllerBase* device,
                        const std::function<bool(const ClientProperties&)>& predicate) override {
        const std::lock_guard lock(m_mutex);
        return m_clients.findClient(device, predicate);
    }
    bool getClientProperties(const ControllerBase* device, uint64_t clientId, ClientProperties& properties) override {
        const std::lock_guard lock(m_mutex);
        return m_clients.getClientProperties(device, clientId, properties);
    }
    void moveClient(const ControllerBase* device, uint64_t clientId, bool toBack) override {
        const std::lock_guard lock(m_mutex);
        m_clients.moveClient(device, clientId, toBack);
    }
    // The lock is held for the whole delivery, so messages sent by different threads enter the
    // recording one after another.
    void sendToClients(const ControllerBase* device, QHL2::Message& message, uint64_t onlyId,
                       uint64_t exceptId) override {
        const std::lock_guard lock(m_mutex);
        m_clients.sendToClients(device, message, onlyId, exceptId);
    }
    // These three do nothing and touch no member, which is why they take no lock. One that starts
    // to use m_clients has to lock first.
    void updateClients(const ControllerBase*) override {}
    void removeClientsOfDevice(const ControllerBase*) override {}
    void notifySubscribers(QHL2::Message&) override {}

private:
    // Recursive, so that a callback run under the lock can call this table again on its own
    // thread; with a plain mutex that second lock would be undefined behaviour, in practice a
    // deadlock.
    std::recursive_mutex m_mutex;
    // Has no lock of its own here: every access goes through a method that holds m_mutex.
    standins::RecordingClientTable m_clients;
};

// Runs the jobs on threads of their own, each in a loop, for at least 50 rounds and until several service-thread
// ticks (40 ms apart) have run beside them.
void runTogether(const std::vector<std::function<void(int)>>& jobs) {
    constexpr int kMinimumRounds = 50;
    // One deadline taken before the first thread starts and shared by all jobs. At 40 ms a tick,
    // 300 ms leaves room for about seven ticks.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    std::vector<std::thread> threads;
    for (const auto& job : jobs) {
        // The job is captured by reference, which holds because the vector belongs to the caller
        // and the threads are joined before the return. The deadline is copied.
        threads.emplace_back([&job, until] {
            // Both limits must be passed before a job stops. A round of 10 ms ends after 50
            // rounds, or 500 ms; a round of 0.1 ms goes on to about 3000, so the jobs must bring
            // the round number into range with a modulo, mask or cast.
            for (int round = 0; round < kMinimumRounds || std::chrono::steady_clock::now() < until; ++round)
                job(round);
        });
    }
    // After the joins only the service thread still runs beside the test's own thread.
    for (std::thread& thread : threads)
        thread.join();
}

class AgentControllerThreads : public AgentControllerFixture {
protected:
    // The derived class's members are destroyed before the base fixture, so lockedClients goes
    // first. Taking the manager away here keeps the controller from holding a pointer to a
    // destroyed table. The controller is null when a test ended before making one.
    ~AgentControllerThreads() override {
        if (controller != nullptr)
            controller->setClientManager(nullptr);
    }
    void useLockedClients() { controller->setClientManager(&lockedClients); }
    // The id is only known to lockedClients, so useLockedClients has to come first; otherwise the
    // controller would look the id up in another table.
    uint64_t focusLocked(const std::string& name) {
        const uint64_t id = lockedClients.add(namedClient(name));
        controller->changeFocus(id, false);
        return id;
    }

    LockedClients lockedClients;
};

TEST_F(AgentControllerThreads, TheS_MK1UnderEventsLedMessagesModesHandleWritesAndTicks) {
    // The ticks come from the real service thread and not from calls of the test, which is what
    // puts them in parallel with the jobs.
    makeKeyboard(serviceTickFactory(ServiceThread::instance()));
    useLockedClients();
    plugAndStart();
    const uint64_t app = focusLocked("Application");
    first->giveClient(lockedClients.add(namedClient("Steinberg Cubase")));
    IControllerHandle& handle = keyboard->controllerHandle();

    runTogether({
        [&](int round) {
            // Button 8 goes up on even rounds and down on odd ones, so its state changes every
            // round, while 16 and 30 are sent as pressed and 11 as released each time. The message
            // is local to the round, so the threads share the controller and no message.
            QHL2::Message message =
                eventMessage(QHL2::Codes::ButtonEvents, {{8, uint32_t(round & 1)}, {16, 1}, {30, 1}, {11, 0}});
            keyboard->handleButtons(message);
            QHL2::Message wheel = eventMessage(QHL2::Codes::WheelEvents, {{0, uint32_t(round)}});
            keyboard->handleEncoders(wheel);
        },
        [&](int round) {
            QHL2::Message request = ledListRequest({{5, uint8_t(round & 1)}, {30, uint8_t(round)}});
            keyboard->handleClientMessage(app, request);
        },
        [&](int round) {
            // The two periods, three and two, give all four combinations within six rounds: round
            // 0 is MIDI with no group, round 1 App with group bit 3, round 2 App with none, round
            // 3 MIDI with bit 3.
            keyboard->applyDeviceMode(round % 3 == 0 ? QHL2::FourCC::MIDI : QHL2::FourCC::App);
            keyboard->setClaimedControlGroups(round % 2 == 0 ? 0u : 1u << 3);
        },
        [&](int round) {
            handle.setButtonLedColor(22, uint8_t(round % 4), 0);
            handle.setButtonLedOff(23);
            handle.setButtonLedBrightness(21, uint8_t(round % 4)); // a two-colour LED
            handle.setButtonLedOff(7);
            handle.flushLeds(round % 5 == 0);
            // The answers depend on timing and are dropped; the reads are here to run against the
            // button state that the first job writes.
            static_cast<void>(handle.isButtonPressed(8));
            static_cast<void>(handle.isShiftPressed());
        },
    });
    EXPECT_FALSE(first->handed().empty());
    // Three ticks need about 120 ms, well inside the 300 ms for which the jobs run at the least.
    EXPECT_GE(first->ticks.load(), 3) << "ticks ran beside the other threads";
    keyboard->onDeviceRemoved();
}

// The V-OZ2 with an application in the focus: button and wheel events (fixed velocity among them), clients' LED
// lists, claims and settings messages, and the DAW side's LED writes, beside the service thread's ticks.
class VOZ2Threads : public KeyboardControllerFixture {
protected:
    // Covers a test that ended early with the device still present; the tests remove it themselves
    // on the normal path. The removal comes before the manager is taken away, so the controller
    // still has its client table during it, and both come before lockedClients is destroyed.
    ~VOZ2Threads() override {
        if (keyboard != nullptr && keyboard->isDevicePresent())
            keyboard->onDeviceRemoved();
        if (keyboard != nullptr)
            keyboard->setClientManager(nullptr);
    }
    LockedClients lockedClients;
};

TEST_F(VOZ2Threads, TheV_OZ2UnderEventsLedListsClaimsSettingsHandleWritesAndTicks) {
    // Starts without stored settings and with the controller class's own timer function instead of
    // one supplied by the fixture.
    makeKeyboard({boost::none, &DirixS_MK2::setTimer});
    plugAndStart();
    keyboard->setClientManager(&lockedClients);
    ClientProperties software = namedClient("Keyboard software");
    software.owner = QHL2::makeFourCC('O', 'v', 'P', 'D');
    software.type = QHL2::FourCC::Primary;
    software.transport = 1;
    const uint64_t app = lockedClients.add(software);
    keyboard->changeFocus(app, false);
    generic->giveClient(lockedClients.add(namedClient("DAW")));
    IControllerHandle& handle = keyboard->controllerHandle();
    const std::vector<uint8_t> zones(16 * 5, 1);

    runTogether({
        [&](int round) {
            // Button 58 is sent as pressed on rounds 0, 7, 14 and so on and as released on the six
            // between, so it changes state less often than button 8.
            QHL2::Message message = eventMessage(QHL2::Codes::ButtonEvents,
                                                 {{8, uint32_t(round & 1)}, {15, 1}, {58, uint32_t(round % 7 == 0)}});
            keyboard->handleButtons(message);
            QHL2::Message wheel = eventMessage(QHL2::Codes::WheelEvents, {{0, uint32_t(round)}});
            keyboard->handleEncoders(wheel);
        },
        [&](int round) {
            QHL2::Message request = ledListRequest({{24, uint8_t(round)}, {34, uint8_t(round & 3)}});
            keyboard->handleClientMessage(app, request);
            // Odd rounds send the code ending in A and even ones the code ending in R, so the two
            // alternate, and round 0 sends an R before any A.
            QHL2::Message claim(QHL2::makeCode('D', round & 1 ? 'A' : 'R'), 24);
            claim.setWord(16, 1);
            claim.setRequestSize(QHL2::RecordFrame::requestSizeTo(20));
            keyboard->handleClientMessage(app, claim);
        },
        [&](int) {
            // The record is 80 bytes, 16 times 5, and starts at byte 28, so the message is 108
            // bytes and the loop fills bytes 28 to 107.
            QHL2::Message settings(QHL2::makeCode('E', 's', 'k'), 28 + zones.size());
            for (std::size_t at = 0; at < zones.size(); ++at)
                settings.setByte(28 + at, zones[at]);
            settings.setRequestSize(QHL2::RecordFrame::requestSizeTo(28 + zones.size()));
            keyboard->handleClientMessage(app, settings);
        },
        [&](int round) {
            handle.setButtonLedColor(22, uint8_t(round % 4), 31);
            handle.setButtonLedOff(23);
            handle.flushLeds(round % 5 == 0);
            static_cast<void>(handle.isShiftPressed());
        },
    });
    EXPECT_FALSE(generic->handed().empty());
    keyboard->onDeviceRemoved();
}

// The MIDI-mapping client selecting stored templates (as its page does on the page's thread) while a client's
// settings messages change the mapping, a DAW sets the velocity curve through the handle and the service thread's
// ticks run: every change of the mapping and of the stored settings is made under the settings lock.
TEST_F(VOZ2Threads, TemplateSelectionsBesideSettingsMessagesAndTicks) {
    // Two templates give the valid indexes 0 and 1, which the first job below steps through and
    // oversteps.
    plenara_dirix::mk2::cmm::Settings stored;
    stored.templates = {namedTemplate("Twenty", 20, 2), namedTemplate("Forty", 40, 2)};
    makeKeyboard({stored, &DirixS_MK2::setTimer});
    plugAndStart();
    keyboard->setClientManager(&lockedClients);
    plenara_dirix::mk2::MidiMappingClient mapping(*keyboard);
    // The editor never gets the focus; its messages are handed to the controller directly under
    // its id.
    const uint64_t editor = lockedClients.add(namedClient("Editor"));
    // Builds a settings message with the record at byte 28. The buffer has room for at least four
    // record bytes while the request size counts the real ones: an empty record gives a 32-byte
    // buffer with a request size reaching byte 28, and a two-byte record the same buffer reaching
    // byte 30.
    const auto settingsMessage = [](uint32_t code, const std::vector<uint8_t>& record) {
        constexpr std::size_t kRecordAt = 28;
        QHL2::Message message(code, kRecordAt + std::max<std::size_t>(record.size(), 4));
        for (std::size_t at = 0; at < record.size(); ++at)
            message.setByte(kRecordAt + at, record[at]);
        message.setRequestSize(QHL2::RecordFrame::requestSizeTo(kRecordAt + record.size()));
        return message;
    };

    runTogether({
        [&](int round) { mapping.selectTemplate(uint64_t(round % 3)); }, // 2 is past the templates: nothing
        [&](int round) {
            // The whole page takes the round's low byte, so successive pages differ; byte 202
            // alone is then held to 0 to 3. Round 10 gives 698 bytes of 10 and a 2 at that place.
            std::vector<uint8_t> page(699, uint8_t(round));
            page[202] = uint8_t(round % 4);
            QHL2::Message knobPage = settingsMessage(QHL2::makeCode('E', 's', 'p'), page);
            keyboard->handleClientMessage(editor, knobPage);
            // The name is a letter, a digit and a closing zero, so round 12 sends N2.
            QHL2::Message name = settingsMessage(QHL2::makeCode('E', 's', 'n'), {'N', uint8_t('0' + round % 10), 0});
            keyboard->handleClientMessage(editor, name);
        },
        [&](int round) {
            QHL2::Message reset = settingsMessage(QHL2::makeCode('E', 'r', 'v'), {});
            keyboard->handleClientMessage(editor, reset);
            QHL2::Message pages = settingsMessage(QHL2::makeCode('E', 's', 'P'), {0, uint8_t(1 + round % 4)});
            keyboard->handleClientMessage(editor, pages);
            QHL2::Message zones = settingsMessage(QHL2::makeCode('E', 's', 'k'), std::vector<uint8_t>(16 * 5, 1));
            keyboard->handleClientMessage(editor, zones);
        },
        [&](int round) { keyboard->controllerHandle().setVelocityCurve(round % 7); }, // a DAW's curve
    });
    EXPECT_FALSE(saved.empty()) << "the selections saved the settings";
    keyboard->onDeviceRemoved();
}

TEST_F(AgentControllerThreads, TheMK3UnderEventsPadsFocusChangesHandleWritesTicksAndRenders) {
    makeGrooveBox(serviceTickFactory(ServiceThread::instance()));
    useLockedClients();
    // These are the pages that the two clients below ask for, Live's mixer page and the page for
    // other clients, so each focus change has a page to show. The handles are not kept.
    for (const GP::InternedString& id : {kPageLiveMixer, kPageQhlClient})
        static_cast<void>(
            grooveBox->hardwarePageManager().addPage(std::make_unique<DawPage>(grooveBox->controllerHandle(), id)));
    plugAndStart();
    const uint64_t live = lockedClients.add(namedClient("Ableton Live"));
    const uint64_t other = lockedClients.add(namedClient("Groove box software"));
    IControllerHandle& handle = grooveBox->controllerHandle();

    runTogether({
        [&](int round) {
            QHL2::Message buttons = eventMessage(QHL2::Codes::ButtonEvents, {{6, uint32_t(round & 1)}, {79, 1}});
            grooveBox->handleButtons(buttons);
            QHL2::Message pads = padMessage({{uint32_t(round % 16), round % 2 == 0 ? 1u : 3u}});
            grooveBox->handlePads(pads);
        },
        [&](int round) {
            // The focus changes sides every round, which starts and stops the page manager while
            // the other jobs use it. Multiples of ten are even, so the refresh follows a change to
            // Live.
            grooveBox->changeFocus(round % 2 == 0 ? live : other, false);
            if (round % 10 == 0)
                grooveBox->refreshOutputs();
        },
        [&](int round) {
            // The bar moves one step a round and starts over after 400, always 40 wide: round 450
            // gives 50 to 90. The value is set whichever page is shown at that moment.
            grooveBox->hardwarePageManager().context().setPageValue(
                kPageLiveMixer, kBarKey, boost::any(BarPlacement{{round % 400, 0, round % 400 + 40, 40}}));
        },
        [&](int round) {
            // The three moduli differ so that the combinations keep changing: round 110 sets LED 7
            // to 2 and 46.
            handle.setButtonLedColor(uint32_t(round % 103), uint8_t(round % 4), uint8_t(round % 64));
            handle.flushLeds(false);
            static_cast<void>(handle.isPadPressed(uint32_t(round % 16)));
            // The answer depends on the focus that the second job is changing at the same time, so
            // it is read and dropped.
            static_cast<void>(grooveBox->isDawConnected({}));
        },
    });
    EXPECT_GT(lockedClients.sentCount(), 0u);
    EXPECT_GE(first->ticks.load(), 3) << "ticks ran beside the other threads";
    // Removal drops the tick, so it has to come before the fixture's destructor takes the client
    // table away.
    grooveBox->onDeviceRemoved();
}

} // namespace
} // namespace OV::dawcontrol::hw::testing::threads
