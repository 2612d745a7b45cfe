/*
 * Puts a ControllerHandle on top of a fake controller and a fake client table, so that a test can
 * drive the handle and read the effects from public fields. HandledStandIn owns and connects the
 * three. Some fields are inputs the test sets beforehand, such as pressed buttons, hold flags,
 * firmware and serial; others are logs that calls append to. Nothing here clears a log, so a test
 * with several steps clears it itself or compares sizes.
 */
#pragma once

// Stand-ins for the agent's three DAW-facing controllers as their handle sees them: hardware-server controllers
// with the members the handle reads, recording what the handle asks of them; and a client table that keeps its
// clients' properties and records what the controllers send and change through it.

#include "OV/dawcontrol/ControllerHandle.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OV::dawcontrol::standins {

using QHL2::Message;
using QHL2::SERVER::ClientProperties;

// Lookups read m_clients, which add() alone fills, while addInternalClient and removeClientById
// just log. Attaching a client therefore does not make it findable, and removing one leaves it
// findable.
class RecordingClientTable final : public QHL2::SERVER::ClientManager {
public:
    struct Sent {
        uint32_t code;
        uint32_t firstWord;
        uint64_t onlyId;
        uint64_t exceptId;
        // Compares member by member, so a test can match a whole vector of entries against an
        // expected list.
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    // The first client gets 0x1000, the second 0x1001. Entries are never erased, so ids stay
    // unique, and none is 0, the answer findClient gives for no match.
    uint64_t add(ClientProperties properties) {
        const uint64_t id = 0x1000 + m_clients.size();
        m_clients.emplace_back(id, std::move(properties));
        return id;
    }

    std::vector<Sent> sent;
    // The whole messages, in the order sent.
    std::vector<Message> sentMessages;
    std::vector<ClientProperties> attached;
    std::vector<uint64_t> removed;
    std::vector<uint64_t> movedToFront;

    // The controller and the connection are not kept, so a test sees just the properties.
    void addInternalClient(const std::shared_ptr<QHL2::SERVER::ControllerBase>&, const ClientProperties& properties,
                           const std::shared_ptr<QHL2::SERVER::Connection>&) override {
        attached.push_back(properties);
    }
    void removeClientById(const QHL2::SERVER::ControllerBase*, uint64_t clientId) override {
        removed.push_back(clientId);
    }
    // Walks the clients in the order they were added and stops at the first match. The predicate
    // must not call add(), which could reallocate the vector during the walk.
    uint64_t findClient(const QHL2::SERVER::ControllerBase*,
                        const std::function<bool(const ClientProperties&)>& predicate) override {
        for (const auto& [id, properties] : m_clients) {
            if (predicate(properties)) {
                return id;
            }
        }
        return 0;
    }
    // For an unknown id the caller's properties stay as they were.
    bool getClientProperties(const QHL2::SERVER::ControllerBase*, uint64_t clientId,
                             ClientProperties& properties) override {
        for (const auto& [id, known] : m_clients) {
            if (id == clientId) {
                properties = known;
                return true;
            }
        }
        return false;
    }
    // A move to the back leaves no trace, and neither direction reorders m_clients, so findClient
    // keeps its order.
    void moveClient(const QHL2::SERVER::ControllerBase*, uint64_t clientId, bool toBack) override {
        if (!toBack) {
            movedToFront.push_back(clientId);
        }
    }
    // Appends to both lists, so the same index in sent and sentMessages describes the same call.
    void sendToClients(const QHL2::SERVER::ControllerBase*, Message& message, uint64_t onlyId,
                       uint64_t exceptId) override {
        sent.push_back({message.code(), message.word(QHL2::WordFrame::kSubjectOffset), onlyId, exceptId});
        sentMessages.push_back(message);
    }
    void updateClients(const QHL2::SERVER::ControllerBase*) override {}
    void removeClientsOfDevice(const QHL2::SERVER::ControllerBase*) override {}
    void notifySubscribers(Message&) override {}

    // The messages of one code that were sent.
    std::vector<Sent> sentOf(uint32_t code) const {
        std::vector<Sent> matching;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(matching),
                     [code](const Sent& entry) { return entry.code == code; });
        return matching;
    }

private:
    std::vector<std::pair<uint64_t, ClientProperties>> m_clients;
};

// What every stand-in shares: pressed buttons, the tick signal, display brightness, version and serial, user data,
// modes and LED flushes.
template <int32_t Type, uint32_t ButtonCount, uint32_t ShiftButton>
class StandInController : public QHL2::SERVER::ControllerBase {
public:
    static constexpr int32_t kControllerType = Type;
    static constexpr uint32_t kButtonCount = ButtonCount;
    static constexpr uint32_t kShiftButton = ShiftButton;

    StandInController() : ControllerBase("Stand-in keyboard", 0x8000) {}

    // --- what the handle reads ---
    bool isButtonBitSet(uint32_t button) const { return button < pressed.size() && pressed.test(button); }
    QHL2::SERVER::MIDIDevice* dawMidiDevice() { return nullptr; }
    GP::Signal<void()>& tickSignal() { return tick; }
    // Null until self has been set, which HandledStandIn does in its constructor.
    std::shared_ptr<QHL2::SERVER::ControllerBase> sharedSelf() { return self.lock(); }
    void flushLeds(bool force) { flushes.push_back(force); }
    // Caps the value: 150 is kept as 100, 40 as 40.
    void setDisplayBrightness(uint32_t value) { brightness = std::min<uint32_t>(value, 100); }
    uint32_t displayBrightness() { return brightness; }
    bool getFirmwareVersion(uint32_t& version) override {
        version = firmware;
        return true;
    }
    bool getSerialString(std::string& text) const override {
        text = serial;
        return true;
    }
    void readUserData() override { ++userDataReads; }
    void storeUserData() override { ++userDataStores; }
    void applyMode(uint32_t mode, bool lock) override { modes.emplace_back(mode, lock); }
    void open() { setConnected(true); }

    // --- the stand-in's state ---
    std::bitset<128> pressed;
    GP::Signal<void()> tick;
    // Weak because a shared pointer to itself would keep the controller alive forever.
    std::weak_ptr<QHL2::SERVER::ControllerBase> self;
    // One entry per flush holding its force flag, so the size is the number of flushes.
    std::vector<bool> flushes;
    uint32_t brightness = 0;
    uint32_t firmware = 0;
    std::string serial;
    int userDataReads = 0;
    int userDataStores = 0;
    std::vector<std::pair<uint32_t, bool>> modes;
};

// The DAW layer of the V-OZ2's and the groove box's LED store.
struct DawLayer {
    // Guards bytes; update and at take it, but direct access to the map does not.
    std::mutex mutex;
    std::map<uint32_t, uint8_t> bytes;

    // The change receives 0 for an LED not yet in the map, and its result is stored even when that
    // is 0. It runs with the mutex held, which is not recursive, so it must not call update or at
    // on the same layer.
    void update(uint32_t led, const std::function<uint8_t(uint8_t)>& change) {
        const std::lock_guard hold(mutex);
        const auto found = bytes.find(led);
        // The right side is evaluated first, so a change that throws adds no entry.
        bytes[led] = change(found == bytes.end() ? 0 : found->second);
    }
    // An empty answer means the LED was never updated, which differs from a stored 0.
    std::optional<uint8_t> at(uint32_t led) {
        const std::lock_guard hold(mutex);
        const auto found = bytes.find(led);
        return found == bytes.end() ? std::nullopt : std::optional<uint8_t>(found->second);
    }
};

// Unlike the other two models, this one logs its LED calls in order instead of keeping a current
// byte per LED.
class StandInS_MK1 final : public StandInController<kControllerTypeDirixS_MK1, 37, 16> {
public:
    bool holdFlagB() const { return flagB; }
    bool holdFlagM() const { return flagM; }
    // -1 lies outside the uint8_t levels, so off stays distinct from level 0.
    void setDawButtonLedOff(uint32_t button) { ledCalls.emplace_back(button, -1); }
    void setDawButtonLedLevel(uint32_t button, uint8_t level) { ledCalls.emplace_back(button, level); }

    bool flagB = false;
    bool flagM = false;
    std::vector<std::pair<uint32_t, int>> ledCalls; // level -1: off
};

// Separate from StandInS_MK2::curve: storeVelocityCurve leaves this value alone, and
// saveStoredSettings records this one.
struct StandInSettings {
    uint64_t velocityCurve = 3;
};

class StandInS_MK2 final : public StandInController<kControllerTypeDirixS_MK2, 70, 15> {
public:
    using KeyZone = std::array<uint8_t, 8>;

    // Replaces the zeros of the member initializer, so a test can tell bytes that were changed
    // from bytes left alone.
    StandInS_MK2() { keyZoneWords.fill(KeyZone{127, 0, 0, 0x33, 44, 46, 0, 0}); }

    bool holdFlagB() const { return flagB; }
    bool holdFlagM() const { return flagM; }
    bool settingsEditActive() const { return editing; }
    void requestControlValues() { ++controlValueRequests; }
    int32_t velocityCurve() const { return curve; }
    void storeVelocityCurve(int32_t value) { curve = value; }
    bool fixedVelocity() const { return fixed; }
    std::array<KeyZone, 16>& keyZones() { return keyZoneWords; }
    // Stores a copy of all 16 zones, so later edits through keyZones() do not alter what was
    // logged.
    void sendKeyZones() { sentKeyZones.push_back(keyZoneWords); }
    StandInSettings& storedSettings() { return settings; }
    // Adds one entry to each list, so index n in both belongs to the same save.
    void saveStoredSettings() {
        savedCurves.push_back(settings.velocityCurve);
        savedUnderLock.push_back(heldByAnotherThread());
    }
    // The mutex stays held as long as the returned object lives; discarding the result unlocks at
    // once. The owning thread may lock again.
    std::unique_lock<std::recursive_mutex> lockSettings() { return std::unique_lock(settingsMutex); }
    // Whether a thread other than the caller holds settingsMutex now (as the caller does inside lockSettings).
    bool heldByAnotherThread() {
        bool taken = false;
        // The probe needs its own thread, since try_lock on a recursive mutex succeeds for the
        // thread that already owns it. The join makes taken ready to read.
        std::thread([&] {
            taken = settingsMutex.try_lock();
            if (taken)
                settingsMutex.unlock();
        }).join();
        return !taken;
    }
    void updateDawLayerLed(uint32_t led, const std::function<uint8_t(uint8_t)>& change) {
        dawLayer.update(led, change);
    }
    hw::IHardwarePageManager* pageManager() { return nullptr; }
    void showPage(const GP::InternedString& page) { shownPages.push_back(page); }

    bool flagB = false;
    bool flagM = false;
    bool editing = false;
    int controlValueRequests = 0;
    int32_t curve = 3;
    bool fixed = false;
    std::array<KeyZone, 16> keyZoneWords{};
    std::vector<std::array<KeyZone, 16>> sentKeyZones;
    StandInSettings settings;
    std::vector<uint64_t> savedCurves;
    std::vector<bool> savedUnderLock;
    std::recursive_mutex settingsMutex;
    DawLayer dawLayer;
    std::vector<GP::InternedString> shownPages;
};

class StandInBrakkaMK3 final : public StandInController<kControllerTypeBrakkaMK3, 80, 6> {
public:
    // The pad must be 0 to 15: test() throws std::out_of_range above that, whereas isButtonBitSet
    // answers false for a number out of range.
    bool isPadHeld(uint32_t pad) const { return pads.test(pad); }
    void updateDawLayerLed(uint32_t led, const std::function<uint8_t(uint8_t)>& change) {
        dawLayer.update(led, change);
    }
    hw::IHardwarePageManager* pageManager() { return nullptr; }

    std::bitset<16> pads;
    DawLayer dawLayer;
};

// A stand-in owned the way the agent's controllers are (shared), with its client table and handle.
template <class Controller> struct HandledStandIn {
    // The weak pointer can be set only once the shared pointer exists, so this happens here and
    // not in the controller's own constructor.
    HandledStandIn() {
        controller->self = controller;
        controller->setClientManager(&clients);
    }
    // A test may still hold a copy of the shared controller, which would otherwise keep pointing
    // at the destroyed table.
    ~HandledStandIn() { controller->setClientManager(nullptr); }

    // The declaration order matters: handle is built from *controller, so controller has to come
    // before it.
    RecordingClientTable clients;
    std::shared_ptr<Controller> controller = std::make_shared<Controller>();
    ControllerHandle<Controller> handle{*controller};
};

// Serial and type are fixed, so two clients made with the same arguments differ only by the id
// that add() gives them.
inline ClientProperties applicationClient(const std::string& name, uint32_t owner, uint32_t transport) {
    ClientProperties properties;
    properties.owner = owner;
    properties.serial = 7;
    properties.type = QHL2::FourCC::Primary;
    properties.transport = transport;
    properties.name = name;
    return properties;
}

} // namespace OV::dawcontrol::standins
