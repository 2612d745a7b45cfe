/*
 * Answers the link's calls from fields that a test sets beforehand, and logs what the link asks
 * for in public containers that the test reads afterwards. Attached clients and foreign ones share
 * one list and one id counter, so lookup, delivery and removal all work on the same entries. The
 * handle reaches a page manager only through a pointer the test fills in; until then it answers
 * null. Only the port guards its recording with a lock; the handle and the page manager have none,
 * so they must not be used from two threads at once.
 */
#pragma once

// What the Cubase link's tests run against: a keyboard handle (over the neutral test handle) that records what the link
// does to the keyboard (control changes on its DAW port, LEDs, attached and removed clients, focus and mode requests),
// and a page manager that keeps the pages it is given and routes events to the current one.

#include "../../../dawseam/tests/NeutralControllerHandle.h"
#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"
#include "OV/QHL2/SERVER/midi/MIDIDevice.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::dawcontrol::cubase::testing {

using ControlChange = std::array<uint8_t, 3>;

// The plug-in's frame of the command, value and text.
inline std::vector<uint8_t> frame(uint16_t command, uint32_t value, const std::string& text = {}) {
    // Command and value both go low byte first: command 0x0102 with value 5 and text "A" ends in
    // 02 01 05 00 00 00 41 F7. Without text a frame is 15 bytes long.
    std::vector<uint8_t> bytes = {0xF0, 0x00, 0x4F, 0x56, 'c', 'u', 'b', 'a', uint8_t(command), uint8_t(command >> 8)};
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0xF7);
    return bytes;
}

// A control change on the plug-in's channel 16.
inline ControlChange cc(uint8_t number, uint8_t value = 127) {
    // 0xBF is the control change status 0xB0 plus the zero-based channel 15.
    return {0xBF, number, value};
}

// A DAW port that keeps the MIDI bytes of each packet sent on it.
class RecordingPort final : public QHL2::SERVER::MIDIDevice {
public:
    bool open(const QHL2::USBDeviceInfo&) override { return true; }
    void close() override {}
    std::wstring portName() const override { return L"Plenara Dirix DAW - 1"; }
    void send(uint8_t port, std::span<const uint8_t> packet) override {
        const std::lock_guard hold(m_lock);
        ports.push_back(port);
        packets.emplace_back(packet.begin(), packet.end());
    }

    // The three message bytes of every packet, in order.
    std::vector<ControlChange> controlChanges() const {
        const std::lock_guard hold(m_lock);
        std::vector<ControlChange> changes;
        // Packets of any other length are skipped, so an index into the result need not match the
        // same index in packets. The first two bytes of a five-byte packet are left out of the
        // result.
        for (const auto& packet : packets)
            if (packet.size() == 5)
                changes.push_back({packet[2], packet[3], packet[4]});
        return changes;
    }
    void clear() {
        const std::lock_guard hold(m_lock);
        packets.clear();
        ports.clear();
    }

    // Entry i here was sent on ports[i]; send and clear change both lists under the one lock.
    // Reading the members directly bypasses that lock, so do it only while nothing can be sending.
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> ports;

private:
    mutable std::mutex m_lock;
};

// An LED as the callbacks left it: off, or the brightness and colour.
struct LedState {
    bool on = false;
    uint8_t brightness = 0;
    uint8_t colour = 0;
    // Compares all three fields, so an LED that is on with brightness 0 differs from one that is
    // off.
    friend bool operator==(const LedState&, const LedState&) = default;
};

class RecordingHandle final : public ::OV::dawcontrol::testing::NeutralControllerHandle {
public:
    explicit RecordingHandle(int32_t type) : NeutralControllerHandle(type) {}
    // The clients go while everything they reach is still there.
    ~RecordingHandle() override { clients.clear(); }

    // The clients the link attached, with their ids, plus the other clients of the keyboard.
    struct Attached {
        uint64_t id;
        QHL2::SERVER::ClientProperties properties;
        std::shared_ptr<QHL2::SERVER::InternalClient> client;
    };
    uint64_t addOtherClient(QHL2::SERVER::ClientProperties properties) {
        // The null client marks an entry that findClientId can find, but that gets no messages and
        // is not counted by attachedOf.
        clients.push_back({m_nextId++, std::move(properties), nullptr});
        return clients.back().id;
    }

    bool focusClientMatching(std::string_view text) override {
        focusRequests.emplace_back(text);
        return focusAnswer;
    }
    void switchToMidiMode() override { ++midiModeSwitches; }
    void sendToClients(QHL2::Message& message, uint64_t clientId, uint64_t) override {
        // Id 0 addresses every entry that has a client. The loop walks the live list, so a message
        // handler must not attach or remove clients.
        for (const Attached& each : clients)
            if (each.client != nullptr && (clientId == 0 || each.id == clientId))
                each.client->handleMessage(message);
    }
    QHL2::SERVER::MIDIDevice* midiDevice() override { return withPort ? &port : nullptr; }
    uint64_t focusClientId() override { return focus; }
    void setDawClient(std::shared_ptr<QHL2::SERVER::InternalClient> client) override {
        if (!keepsClients)
            return;
        // Braced initialisers run left to right, so the properties are read before the pointer is
        // moved from. The client must not be null.
        clients.push_back({m_nextId++, client->properties(), std::move(client)});
    }
    void removeClient(uint64_t clientId) override {
        // Logged even when no entry has this id, and before the erase, which may release the last
        // reference to the client.
        removed.push_back(clientId);
        std::erase_if(clients, [clientId](const Attached& each) { return each.id == clientId; });
    }
    // Nothing in the handle fires this signal; a tick happens when the test emits it.
    GP::Connection connectTick(std::function<void()> function) override { return tick.connect(std::move(function)); }
    void setButtonLedOff(uint32_t led) override { record(led, LedState{}, "off"); }
    void setButtonLedBrightness(uint32_t led, uint8_t brightness) override {
        // The colour is carried over from the last recorded state. An LED not seen before, or last
        // switched off, has colour 0, so brightness 40 then records as on, 40, 0.
        record(led, LedState{true, brightness, leds[led].colour}, "brightness");
    }
    void changeButtonLedColor(uint32_t led, uint8_t colour) override {
        record(led, LedState{true, leds[led].brightness, colour}, "colour");
    }
    void setButtonLedColor(uint32_t led, uint8_t brightness, uint8_t colour) override {
        record(led, LedState{true, brightness, colour}, "set");
    }
    void flushLeds(bool force) override { flushes.push_back(force); }
    // The size check comes first because bitset::test throws on an index out of range; button 80
    // and above simply read as not pressed.
    bool isButtonPressed(uint32_t button) override { return button < held.size() && held.test(button); }
    bool isPadPressed(uint32_t pad) override { return pad < padsHeld.size() && padsHeld.test(pad); }
    bool isShiftPressed() override { return shift; }
    std::string firmwareVersionText() override { return "0.0.0"; }
    bool isDeviceOpen() override { return deviceOpen; }
    uint64_t findClientId(const ClientPredicate& predicate) override {
        // The earliest attached match wins. Ids start at 0x100, so the 0 returned for no match is
        // never a real client.
        for (const Attached& each : clients)
            if (predicate(each.properties))
                return each.id;
        return 0;
    }
    hw::IHardwarePageManager* pageManager() override { return pages; }

    std::size_t attachedOf(uint32_t owner) const {
        return std::size_t(std::count_if(clients.begin(), clients.end(), [owner](const Attached& each) {
            return each.client != nullptr && each.properties.owner == owner;
        }));
    }

    RecordingPort port;
    bool withPort = true;
    bool keepsClients = true;
    bool deviceOpen = true;
    bool focusAnswer = false;
    bool shift = false;
    uint64_t focus = 0;
    std::bitset<80> held;
    std::bitset<16> padsHeld;
    // Declared before tick and leds, which default destruction would therefore destroy first; that
    // is why the destructor empties this list itself.
    std::vector<Attached> clients;
    std::vector<uint64_t> removed;
    std::vector<std::string> focusRequests;
    int midiModeSwitches = 0;
    GP::Signal<void()> tick;
    std::map<uint32_t, LedState> leds;
    // Every LED call in order: (LED, kind).
    std::vector<std::pair<uint32_t, std::string>> ledCalls;
    std::vector<bool> flushes;
    // Not owned; it must stay valid for as long as the link may ask for it.
    hw::IHardwarePageManager* pages = nullptr;

private:
    void record(uint32_t led, LedState state, const char* kind) {
        // The state is overwritten while the call is appended, so repeated calls that change
        // nothing still show up in ledCalls.
        leds[led] = state;
        ledCalls.emplace_back(led, kind);
    }

    uint64_t m_nextId = 0x100;
};

// Pages by id with a current one; page buttons select their page, other events go to the current page.
class SimplePageManager final : public hw::IHardwarePageManager {
public:
    void setRunning(bool) override {}
    hw::PageHandle addPage(std::unique_ptr<hw::HardwarePage> page) override {
        // A null page or an id already present gives an empty handle, and the page passed in is
        // destroyed. The existing page stays.
        if (!page || m_pages.contains(std::string(page->id().view())))
            return {};
        page->attach();
        // Copied before the move below, after which page is null. Adding a page does not make it
        // current.
        const GP::InternedString id = page->id();
        m_pages.emplace(std::string(id.view()), std::move(page));
        return {this, id};
    }
    bool currentPageYieldsToDaw() override {
        hw::HardwarePage* page = current();
        // With no current page, the answer is that the DAW may take over.
        return page == nullptr || page->yieldsToDaw();
    }
    bool removePage(GP::InternedString id) override {
        removedPages.emplace_back(id.view());
        // No other page takes its place: events go unhandled until showPage or a page button
        // selects one.
        if (m_current == id.view())
            m_current.clear();
        return m_pages.erase(std::string(id.view())) == 1;
    }
    bool showPage(GP::InternedString id) override {
        // Logged before the check, so failed requests appear too; they leave the current page as
        // it was.
        shownPages.emplace_back(id.view());
        if (!m_pages.contains(std::string(id.view())))
            return false;
        m_current = id.view();
        return true;
    }
    bool onPageButton(std::uint32_t id, bool pressed) override {
        // Pages are asked in id order and the first to claim the button wins, whichever page is
        // current.
        for (const auto& [pageId, page] : m_pages)
            if (page->isSelectedBy(id)) {
                // Only the press switches pages, but the release is consumed as well, so the
                // current page never sees either half. This switch is not logged in shownPages.
                if (pressed)
                    m_current = pageId;
                return true;
            }
        hw::HardwarePage* page = current();
        return page != nullptr && page->handleButton(id, pressed);
    }
    bool onWheel(std::uint32_t id, std::int32_t steps) override {
        hw::HardwarePage* page = current();
        return page != nullptr && page->handleWheel(id, steps);
    }
    bool onEncoder(std::uint32_t id, double delta) override {
        hw::HardwarePage* page = current();
        return page != nullptr && page->handleEncoder(id, delta);
    }

    hw::HardwarePage* current() {
        const auto found = m_pages.find(m_current);
        return found == m_pages.end() ? nullptr : found->second.get();
    }
    hw::HardwarePage* page(const std::string& id) {
        const auto found = m_pages.find(id);
        return found == m_pages.end() ? nullptr : found->second.get();
    }
    const std::string& currentId() const { return m_current; }

    std::vector<std::string> shownPages;
    std::vector<std::string> removedPages;

private:
    std::map<std::string, std::unique_ptr<hw::HardwarePage>> m_pages;
    // An id rather than a pointer, looked up on each use, so a removed page cannot be reached
    // through it.
    std::string m_current;
};

} // namespace OV::dawcontrol::cubase::testing
