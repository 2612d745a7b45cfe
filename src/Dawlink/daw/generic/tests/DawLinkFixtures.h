#pragma once

// A keyboard as the DAW integrations see it through its controller handle, for their tests: a client table that
// owns the in-process clients it is given and hands them the messages sent to them at once, the DAW port's
// outgoing bytes, the LEDs the integrations set, the held buttons, the periodic tick, and a page manager that keeps
// its pages without drawing them. Also a worker factory whose posts and ticks the test runs by hand.

#include "../../../dawseam/tests/NeutralControllerHandle.h"
#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/TimedEventWorker.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV::dawcontrol::testing {

using QHL2::Message;
using QHL2::SERVER::ClientProperties;
using Bytes = std::vector<uint8_t>;

// The track index byte followed by the text's bytes: the rest of a "DC" frame that carries a text.
inline Bytes indexAndText(uint8_t index, const std::string& text) {
    Bytes bytes{index};
    for (const char c : text)
        bytes.push_back(uint8_t(c));
    return bytes;
}
// A control change on channel 16 from the DAW.
inline Bytes dawControlChange(uint8_t number, uint8_t value) {
    return {0xBF, number, value};
}
// A whole "DC" frame of the maker: command, value, then the rest.
inline Bytes dcFrame(uint8_t command, uint8_t value, const Bytes& rest = {}) {
    // Appended byte by byte: GCC's bounds warning misreads a range insert into a list-initialised vector here.
    Bytes bytes{0xF0, 0x00, 0x4F, 0x56, 0x12, 0x34, 0x44, 0x43, 0x01, 0x00, command, value};
    for (const uint8_t b : rest)
        bytes.push_back(b);
    bytes.push_back(0xF7);
    return bytes;
}

// The DAW's bytes as the A/M controller forwards them to its clients: one 'MS' message (a system-exclusive record
// or one packed short message).
inline Message forwardedDawBytes(const Bytes& bytes) {
    if (bytes[0] == 0xF0) {
        const QHL2::SysExRecord record{uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3],
                                       Bytes(bytes.begin() + 4, bytes.end() - 1)};
        return Message::newMidiBytes(0, 1, 0, record);
    }
    const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
    return Message::newMidiWords(0, 1, 0, std::span<const uint32_t>(&word, 1));
}

// The DAW port: what the integrations send, as MIDI bytes.
class RecordingDawPort final : public QHL2::SERVER::MIDIDevice {
public:
    bool open(const QHL2::USBDeviceInfo&) override { return true; }
    void close() override {}
    std::wstring portName() const override { return L"Plenara Dirix DAW - 1"; }
    void send(uint8_t, std::span<const uint8_t> packet) override {
        const std::size_t length = QHL2::SERVER::MidiPacketFrame::checkedLength(packet);
        const std::lock_guard lock(m_lock);
        if (length != 0)
            m_bytes.insert(m_bytes.end(), packet.begin() + 2, packet.begin() + std::ptrdiff_t(length));
    }
    std::vector<uint8_t> take() {
        const std::lock_guard lock(m_lock);
        return std::exchange(m_bytes, {});
    }

private:
    std::mutex m_lock;
    std::vector<uint8_t> m_bytes;
};

// Pages by id; the current page gets the entries; a page button shows its page. No drawing (no context).
class KeptPages final : public hw::IHardwarePageManager {
public:
    void setRunning(bool) override {}
    hw::PageHandle addPage(std::unique_ptr<hw::HardwarePage> page) override {
        if (!page || m_pages.contains(page->id()))
            return {};
        const GP::InternedString id = page->id();
        page->setContext(context);
        page->attach();
        m_pages.emplace(id, std::move(page));
        return {this, id};
    }
    bool removePage(GP::InternedString id) override {
        const auto found = m_pages.find(id);
        if (found == m_pages.end())
            return false;
        std::unique_ptr<hw::HardwarePage> removed = std::move(found->second);
        m_pages.erase(found);
        if (m_current == id)
            m_current = kPageMidiControl;
        return true;
    }
    bool showPage(GP::InternedString id) override {
        shown.push_back(id);
        if (!m_pages.contains(id) && id != kPageMidiControl && id != kPageServer)
            return false;
        m_current = id;
        return true;
    }
    bool onPageButton(std::uint32_t id, bool pressed) override {
        for (auto& [pageId, page] : m_pages)
            if (page->isSelectedBy(id)) {
                if (pressed)
                    m_current = pageId;
                return true;
            }
        hw::HardwarePage* page = current();
        return page != nullptr && page->handleButton(id, pressed);
    }
    bool onWheel(std::uint32_t id, std::int32_t value) override {
        hw::HardwarePage* page = current();
        return page != nullptr && page->handleWheel(id, value);
    }
    bool onEncoder(std::uint32_t id, double delta) override {
        hw::HardwarePage* page = current();
        return page != nullptr && page->handleEncoder(id, delta);
    }
    GP::InternedString currentPageId() const override { return m_current; }
    // The server and MIDI-control pages (not kept here) let the DAW in and follow the orientation.
    bool currentPageYieldsToDaw() override {
        const hw::HardwarePage* page = current();
        return page != nullptr ? page->yieldsToDaw() : !dawKeptOut;
    }
    bool currentPageSecondFlag() override {
        const hw::HardwarePage* page = current();
        return page != nullptr ? page->secondFlag() : true;
    }
    void updateCurrentPage() override {
        if (hw::HardwarePage* page = current())
            page->update();
    }
    hw::HardwarePage* page(GP::InternedString id) {
        const auto found = m_pages.find(id);
        return found == m_pages.end() ? nullptr : found->second.get();
    }
    bool hasPage(GP::InternedString id) const { return m_pages.contains(id); }

    std::vector<GP::InternedString> shown;
    bool dawKeptOut = false;
    // The page-framework context the pages draw in; none: they draw nothing.
    ov::pic::Context* context = nullptr;

private:
    hw::HardwarePage* current() const {
        const auto found = m_pages.find(m_current);
        return found == m_pages.end() ? nullptr : found->second.get();
    }
    std::map<GP::InternedString, std::unique_ptr<hw::HardwarePage>, ov::pic::IdOrder> m_pages;
    GP::InternedString m_current = kPageServer;
};

class FakeKeyboard final : public NeutralControllerHandle {
public:
    explicit FakeKeyboard(int32_t type = kControllerTypeDirixS_MK2) : NeutralControllerHandle(type) {}
    ~FakeKeyboard() override {
        // The clients go before the pages and the port they reach.
        std::vector<std::shared_ptr<QHL2::SERVER::InternalClient>> clients;
        for (auto& entry : m_clients)
            clients.push_back(std::move(entry.client));
        m_clients.clear();
        clients.clear();
    }

    // --- the handle ---
    bool focusClientMatching(std::string_view text) override {
        focusRequests.emplace_back(text);
        const uint64_t found = findClientId(
            [&text](const ClientProperties& properties) { return isApplicationInstanceNamed(properties, text); });
        if (found != 0)
            focus = found;
        return found != 0;
    }
    void switchToMidiMode() override { ++midiModeSwitches; }
    void sendToClients(Message& message, uint64_t clientId, uint64_t excludedId) override {
        {
            const std::lock_guard lock(m_ledLock);
            sent.emplace_back(clientId, message);
        }
        for (auto& entry : m_clients)
            if ((clientId == 0 || entry.id == clientId) && entry.id != excludedId && entry.client)
                entry.client->handleMessage(message);
    }
    QHL2::SERVER::MIDIDevice* midiDevice() override { return &port; }
    uint64_t focusClientId() override { return focus; }
    void setDawClient(std::shared_ptr<QHL2::SERVER::InternalClient> client) override {
        const ClientProperties properties = client->properties();
        m_clients.push_back({m_nextId++, properties, std::move(client)});
        ++attachedClients;
    }
    void removeClient(uint64_t clientId) override {
        std::shared_ptr<QHL2::SERVER::InternalClient> removed;
        for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
            if (it->id == clientId) {
                removed = std::move(it->client);
                m_clients.erase(it);
                break;
            }
        removedClients.push_back(clientId);
    }
    GP::Connection connectTick(std::function<void()> function) override { return tick.connect(std::move(function)); }
    void setButtonLedOff(uint32_t led) override {
        const std::lock_guard lock(m_ledLock);
        leds[led] = std::nullopt;
    }
    void setButtonLedBrightness(uint32_t led, uint8_t brightness) override {
        const std::lock_guard lock(m_ledLock);
        leds[led] = ledByte(brightness, 31);
    }
    void changeButtonLedColor(uint32_t led, uint8_t colour) override {
        const std::lock_guard lock(m_ledLock);
        leds[led] = ledByte(leds[led] ? ledBrightness(*leds[led]) : 0, colour);
    }
    void setButtonLedColor(uint32_t led, uint8_t brightness, uint8_t colour) override {
        const std::lock_guard lock(m_ledLock);
        leds[led] = ledByte(brightness, colour);
    }
    bool isButtonPressed(uint32_t button) override { return button < held.size() && held.test(button); }
    bool isShiftPressed() override { return shift; }
    std::string firmwareVersionText() override { return "1.0.0"; }
    uint64_t findClientId(const ClientPredicate& predicate) override {
        for (const auto& entry : m_clients)
            if (predicate(entry.properties))
                return entry.id;
        return 0;
    }
    hw::IHardwarePageManager* pageManager() override { return withPages ? &pages : nullptr; }

    // --- for the tests ---
    // An application client (the keyboard software's instance) that takes nothing.
    uint64_t addApplicationClient(std::string name, uint32_t transport = 1) {
        m_clients.push_back(
            {m_nextId++,
             {QHL2::makeFourCC('O', 'v', 'P', 'D'), 0, QHL2::FourCC::Primary, transport, 0, std::move(name)},
             nullptr});
        return m_clients.back().id;
    }
    std::size_t clientCount(const ClientPredicate& predicate) const {
        return std::size_t(std::count_if(m_clients.begin(), m_clients.end(),
                                         [&](const auto& entry) { return predicate(entry.properties); }));
    }
    template <class Client> Client* clientOf(const ClientPredicate& predicate) {
        for (const auto& entry : m_clients)
            if (predicate(entry.properties))
                return dynamic_cast<Client*>(entry.client.get());
        return nullptr;
    }
    // Colour and brightness of an LED, none when off.
    std::optional<uint8_t> led(uint32_t index) const {
        const std::lock_guard lock(m_ledLock);
        const auto found = leds.find(index);
        return found == leds.end() ? std::nullopt : found->second;
    }
    // A button event ('sN' with one entry) to every client, as the keyboard routes it to the DAW.
    void press(uint32_t button, bool down) {
        held.set(button, down);
        Message event = buttonEvent(button, down);
        sendToClients(event, 0, 0);
    }
    // A wheel event ('wN') of signed steps, and an encoder event ('eN') of a delta, to every client.
    void turnWheel(uint32_t wheel, int32_t steps) {
        Message event = oneEntryEvent(QHL2::Codes::WheelEvents, wheel, uint32_t(steps));
        sendToClients(event, 0, 0);
    }
    void turnKnob(uint32_t knob, float delta) {
        Message event = oneEntryEvent(QHL2::Codes::EncoderEvents, knob, std::bit_cast<uint32_t>(delta));
        sendToClients(event, 0, 0);
    }
    static Message buttonEvent(uint32_t button, bool down) {
        return oneEntryEvent(QHL2::Codes::ButtonEvents, button, down ? 1 : 0);
    }
    static Message oneEntryEvent(uint32_t code, uint32_t index, uint32_t value) {
        Message event(code, QHL2::EventFrame::kEntriesOffset + 8);
        event.setWord(QHL2::EventFrame::kCountOffset, 1);
        event.setWord(QHL2::EventFrame::kEntriesOffset, index);
        event.setWord(QHL2::EventFrame::kEntriesOffset + 4, value);
        event.setRequestSize(QHL2::RecordFrame::requestSizeTo(QHL2::EventFrame::kEntriesOffset + 8));
        return event;
    }

    RecordingDawPort port;
    KeptPages pages;
    bool withPages = true;
    GP::Signal<void()> tick;
    std::map<uint32_t, std::optional<uint8_t>> leds;
    std::bitset<70> held; // set by the test's thread before other threads read it
    bool shift = false;
    uint64_t focus = 0;
    int midiModeSwitches = 0;
    int attachedClients = 0;
    std::vector<std::string> focusRequests;
    std::vector<uint64_t> removedClients;
    std::vector<std::pair<uint64_t, Message>> sent;

private:
    struct Entry {
        uint64_t id;
        ClientProperties properties;
        std::shared_ptr<QHL2::SERVER::InternalClient> client;
    };
    mutable std::mutex m_ledLock; // the LEDs and the sent messages: the tick and the delivery threads write them
    uint64_t m_nextId = 0x100;
    std::vector<Entry> m_clients;
};

// Workers whose posts wait until the test drains them and whose ticks run when the test ticks.
class HandWorkers {
public:
    TimedEventWorkerFactory factory() {
        return [this](TimedEventWorker::Function event, TimedEventWorker::Function tick) {
            auto worker = std::make_unique<Worker>(*this, std::move(event), std::move(tick));
            m_workers.insert(worker.get());
            return std::unique_ptr<ITimedEventWorker>(std::move(worker));
        };
    }
    // Every pending post runs once.
    void drain() {
        std::vector<std::function<void()>> posts = std::exchange(m_posts, {});
        for (auto& post : posts)
            post();
    }
    // One tick of every started worker.
    void tickAll() {
        for (Worker* worker : std::vector<Worker*>(m_workers.begin(), m_workers.end()))
            if (worker->started && worker->tick)
                worker->tick();
    }
    bool anyStarted() const {
        return std::any_of(m_workers.begin(), m_workers.end(), [](const Worker* w) { return w->started && w->tick; });
    }

private:
    struct Worker final : ITimedEventWorker {
        Worker(HandWorkers& owner, TimedEventWorker::Function eventFunction, TimedEventWorker::Function tickFunction)
            : owner(owner), event(std::move(eventFunction)), tick(std::move(tickFunction)) {}
        // A post still waiting for a gone worker does nothing.
        ~Worker() override {
            owner.m_workers.erase(this);
            *aliveFlag = false;
        }
        void post() override {
            owner.m_posts.push_back([this, alive = aliveFlag] {
                if (*alive && event)
                    event();
            });
        }
        void start() override { started = true; }
        void stop() override { started = false; }

        HandWorkers& owner;
        TimedEventWorker::Function event;
        TimedEventWorker::Function tick;
        bool started = false;
        std::shared_ptr<bool> aliveFlag = std::make_shared<bool>(true);
    };
    friend struct Worker;
    std::set<Worker*> m_workers;
    std::vector<std::function<void()>> m_posts;
};

} // namespace OV::dawcontrol::testing
