#include "models/KeyboardModels.h"

#include "devices/PlenaraKeyboardDevice.h"

#include "core/ServerTrace.h"
#include "models/DeviceButtons.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint8_t kMK1NoteOn = 0x90;
constexpr uint8_t kMK1PressedVelocity = 127;
constexpr uint8_t kMK1NotesPort = 1; // the keyboard's own MIDI
constexpr uint32_t kMK1ModeButtonA = 5;
constexpr uint32_t kMK1ModeButtonB = 16;
constexpr size_t kMK1MaxButtonEntries = 128;
constexpr std::array<uint32_t, 4> kMK1TransportButtons = {11, 12, 13, 15};

// The note a transport-note button sends.
std::optional<uint8_t> mk1TransportNoteOf(uint32_t button) {
    constexpr std::array<std::pair<uint32_t, uint8_t>, 6> kNotes = {
        {{8, 93}, {9, 95}, {10, 94}, {19, 86}, {22, 91}, {23, 92}}};
    const auto found =
        std::find_if(kNotes.begin(), kNotes.end(), [button](const auto& entry) { return entry.first == button; });
    return found == kNotes.end() ? std::nullopt : std::optional<uint8_t>(found->second);
}

} // namespace

PlenaraDirixMK1::PlenaraDirixMK1() : PlenaraDirixMK1(std::make_shared<Plenara::DirixMK1::Device>()) {}

PlenaraDirixMK1::PlenaraDirixMK1(std::shared_ptr<ControllerDevice> device)
    : ModelConstruction(catalogueRow("PlenaraDirixMK1"), std::move(device), catalogueRow("PlenaraDirixMK1").name) {
    setMIDIPortCounts(3, 3);
}

void PlenaraDirixMK1::resetInputState() {
    ModelConstruction::resetInputState();
    underInputLock([this] {
        m_button5Held = false;
        m_button16Held = false;
    });
    if (ControllerMIDIInput* const input = midiInput()) {
        input->resetTransportLEDs();
    }
}

void PlenaraDirixMK1::refreshOutputs() {
    if (ControllerMIDIInput* const input = midiInput()) {
        input->takeTransportLEDsChanged();
    }
    ModelConstruction::refreshOutputs();
}

void PlenaraDirixMK1::onMIDIInput(uint8_t port, uint8_t cable, const uint8_t* bytes, uint32_t count,
                                  uint64_t timestamp) {
    if (ControllerMIDIInput* const input = midiInput(); input != nullptr && bytes != nullptr) {
        input->onTransportMIDIInput(port, cable, std::span<const uint8_t>(bytes, count), timestamp);
    }
}

void PlenaraDirixMK1::handleButtons(Message& event) {
    ButtonEventList events(event);
    std::vector<uint32_t> notes;
    std::vector<std::pair<uint32_t, bool>> transport;
    bool switchMode = false;
    size_t entry = 0;
    while (entry < events.count()) {
        const uint32_t button = events.index(entry);
        const bool pressed = events.pressed(entry);
        if (const auto note = mk1TransportNoteOf(button); note && usesTransportNotes()) {
            notes.push_back(kMK1NoteOn | uint32_t(*note) << 8 | uint32_t(pressed ? kMK1PressedVelocity : 0) << 16);
            events.remove(entry);
            continue;
        }
        if (std::find(kMK1TransportButtons.begin(), kMK1TransportButtons.end(), button) != kMK1TransportButtons.end()) {
            if (transport.size() < kMK1MaxButtonEntries) {
                transport.emplace_back(button, pressed);
            }
            events.remove(entry);
            continue;
        }
        if (button == kMK1ModeButtonA || button == kMK1ModeButtonB) {
            bool& held = button == kMK1ModeButtonA ? m_button5Held : m_button16Held;
            const bool otherHeld = button == kMK1ModeButtonA ? m_button16Held : m_button5Held;
            held = pressed;
            if (pressed && otherHeld) {
                switchMode = true;
                events.remove(entry);
                continue;
            }
        }
        ++entry;
    }
    if (!notes.empty()) {
        sendMidiWords(notes, kMK1NotesPort, 0);
    }
    const uint64_t transportClient = focusControl().transportClient();
    if (!transport.empty() && transportClient != 0) {
        for (const auto& [button, pressed] : transport) {
            serverTrace(kTraceInfo, "Transport", "%s: transportSwitch(%d, %d)\n", int(button), pressed ? 1 : 0);
        }
        if (ClientManager* const clients = clientManager()) {
            Message diverted = ButtonEventList::make(events.stamp(), transport);
            clients->sendToClients(this, diverted, transportClient, 0);
        }
    }
    if (switchMode) {
        focusControl().switchMode();
    }
    if (events.count() > 0) {
        sendEventToFocusClient(event);
    }
}

void PlenaraDirixMK1::onModeChange(uint32_t mode) {
    if (isDevicePresent()) {
        applyDeviceMode(mode);
    }
}

void PlenaraDirixMK1::applyDeviceMode(uint32_t mode) {
    wrappedDevice()->setDeviceMode(mode);
}

std::shared_ptr<PlenaraDirixMK1::MappingClient> PlenaraDirixMK1::keyboardMappingClient() {
    return std::dynamic_pointer_cast<MappingClient>(inServiceLink().mappingClient());
}

void PlenaraDirixMK1::configurePedals(
    std::span<const uint8_t, KeyboardMK1::KeyboardConfiguration::kPedalPayloadSize> payload) {
    if (auto client = keyboardMappingClient())
        client->configurePedals(payload);
}

void PlenaraDirixMK1::setVelocityCurve(uint32_t curve) {
    if (auto client = keyboardMappingClient())
        client->setVelocityCurve(curve);
}

void PlenaraDirixMK1::configureTouchstrip(
    std::span<const uint8_t, KeyboardMK1::KeyboardConfiguration::kTouchstripPayloadSize> payload) {
    if (auto client = keyboardMappingClient())
        client->configureTouchstrip(payload);
}

} // namespace OV::QHL2::SERVER
