/*
 * Parses raw MIDI bytes from a controller's ports and passes the resulting messages on to one
 * client. Each port has a parser of its own, but all parsers collect into the same two lists, so
 * every input call parses, forwards and then clears them before it returns. The ordinary paths
 * choose the receiver by the current focus. The transport path uses a fixed client instead and
 * also turns incoming notes into LED states, kept as bits with a flag that says they changed.
 */
#include "input/ControllerMIDIInput.h"

#include "catalogue/ModelCatalogue.h"
#include "core/ServerTrace.h"

#include "OV/QHL2/MessageCodes.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kMidiClient = makeFourCC('M', 'i', 'd', 'i');

// Host transport notes and the LED bit each one drives.
struct TransportNote {
    uint8_t note;
    uint8_t bit;
};
// The bit is also the LED's offset from the first transport LED. Notes are not in bit order: 93
// comes last, with bit 5.
constexpr TransportNote kTransportNotes[] = {{86, 0}, {91, 1}, {92, 2}, {94, 3}, {95, 4}, {93, 5}};
constexpr uint8_t kTransportVelocityOn = 64;
// The trace names a transport LED by its LED index.
constexpr int kTransportTraceBase = int(ControllerMIDIInput::kFirstTransportLED);

// Puts the status in the low byte, then the two data bytes: 0x90, 0x5B, 0x40 become 0x405B90.
uint32_t packWord(const MIDI::Event& event) {
    return uint32_t(event.bytes[0]) | (uint32_t(event.bytes[1]) << 8) | (uint32_t(event.bytes[2]) << 16);
}

} // namespace

// Creates the parsers of the first kind, followed by those of the second. The callbacks capture
// this object's address, so it must stay in place for as long as its parsers are used.
ControllerMIDIInput::ControllerMIDIInput(MIDIInputOwner& owner, uint32_t firstKindPorts, uint32_t secondKindPorts)
    : m_owner(owner), m_firstKindPorts(firstKindPorts) {
    m_parsers.reserve(firstKindPorts + secondKindPorts);
    for (uint32_t i = 0; i < firstKindPorts + secondKindPorts; ++i) {
        m_parsers.emplace_back();
        m_parsers.back().setCallbacks([this](const MIDI::Event& event) { m_words.push_back(packWord(event)); },
                                      [this](const MIDI::SysEx& sysEx) {
                                          SysExRecord record;
                                          record.manufacturerId = sysEx.manufacturerId;
                                          record.data = sysEx.data;
                                          record.data.push_back(0xF7); // the message was complete
                                          m_sysEx.push_back(std::move(record));
                                      });
    }
}

// Maps kind and port to a position in the parser list, or -1 if there is none. With two ports of
// the first kind, port 0 of the second kind is parser 2.
int ControllerMIDIInput::parserIndex(uint8_t kind, uint8_t port) const {
    if (kind == kFirstKind) {
        return port < m_firstKindPorts ? int(port) : -1;
    }
    if (kind == kSecondKind) {
        const std::size_t index = std::size_t(m_firstKindPorts) + port;
        return index < m_parsers.size() ? int(index) : -1;
    }
    return -1;
}

void ControllerMIDIInput::parse(int parser, std::span<const uint8_t> bytes, bool collect) {
    m_parsers[std::size_t(parser)].parse(bytes.data(), bytes.size(), collect);
}

void ControllerMIDIInput::clearCollected() {
    m_words.clear();
    m_sysEx.clear();
}

// Sends the collected short messages together as one message, then every SysEx as a message of its
// own. The lists are left as they are; clearing them is up to the caller.
void ControllerMIDIInput::forward(uint64_t clientId, uint8_t kind, uint64_t stamp) {
    if (!m_words.empty()) {
        Message message = Message::newMidiWords(static_cast<int64_t>(stamp), kind, 0, m_words);
        m_owner.sendToClient(clientId, message);
    }
    for (const SysExRecord& record : m_sysEx) {
        Message message = Message::newMidiBytes(static_cast<int64_t>(stamp), kind, 0, record);
        m_owner.sendToClient(clientId, message);
    }
}

void ControllerMIDIInput::onMIDIInput(uint8_t kind, uint8_t port, std::span<const uint8_t> bytes, uint64_t stamp) {
    const int parser = parserIndex(kind, port);
    if (parser < 0) {
        return;
    }
    const MIDIFocus focus = m_owner.midiFocus();
    const bool forwarding = focus.clientId != 0 && (focus.midiInputMask & kind) != 0;
    // The parser gets the bytes even when nobody is to receive them, so it does not miss a part of
    // the port's stream; only the collecting is switched off.
    parse(parser, bytes, forwarding);
    if (forwarding) {
        forward(focus.clientId, kind, stamp);
    }
    // The lists are shared, so anything left here would be sent with the next input, possibly from
    // another port.
    clearCollected();
}

void ControllerMIDIInput::onFX2MIDIInput(uint8_t kind, std::span<const uint8_t> packet, uint64_t stamp,
                                         bool hasOwnMIDIDevice) {
    // The length test must come before the subtraction below, which would wrap for a shorter
    // packet.
    if (hasOwnMIDIDevice || packet.size() < kPacketBytesOffset) {
        return;
    }
    const int parser = parserIndex(kind, packet[kPacketPortOffset]);
    if (parser < 0) {
        return;
    }
    // The count is read only within the bytes received.
    const std::size_t count = std::min<std::size_t>(packet[kPacketCountOffset], packet.size() - kPacketBytesOffset);
    const bool midiMode = m_owner.deviceMode() == kModeMIDI;
    parse(parser, packet.subspan(kPacketBytesOffset, count), midiMode);
    if (midiMode) {
        const MIDIFocus focus = m_owner.midiFocus();
        // A MIDI client has to have the kind in its input mask, while a mapping client gets the
        // second kind whatever its mask says. For other clients the collected messages are
        // dropped.
        const bool forwarding =
            focus.clientId != 0 && ((focus.clientType == kMidiClient && (focus.midiInputMask & kind) != 0) ||
                                    (focus.clientType == ClientCode::MappingType && kind == kSecondKind));
        if (forwarding) {
            forward(focus.clientId, kind, stamp);
        }
    }
    clearCollected();
}

// Unpacks a word in the layout of packWord and updates the matching LED bit. For 0x405B90 the note
// is 91 and the velocity 64, which just reaches the threshold, so bit 1 is set.
void ControllerMIDIInput::applyTransportNote(uint32_t word) {
    const uint8_t status = word & 0xFF;
    if ((status & 0xE0) != 0x80) { // note-off 0x8n or note-on 0x9n
        return;
    }
    const uint8_t note = (word >> 8) & 0x7F;
    const uint8_t velocity = (word >> 16) & 0x7F;
    for (const TransportNote& transport : kTransportNotes) {
        if (transport.note != note) {
            continue;
        }
        serverTrace(kTraceInfo, "Transport", "%s: received MIDI feedback for LED %d (%d)\n",
                    transport.bit + kTransportTraceBase, velocity);
        const uint8_t mask = uint8_t(1u << transport.bit);
        const uint8_t before = m_transportBits.load();
        const uint8_t after = velocity >= kTransportVelocityOn ? uint8_t(before | mask) : uint8_t(before & ~mask);
        // A note that repeats the present state does not raise the flag. The bits are stored
        // before it, so whoever sees the flag also finds the new bits.
        if (after != before) {
            m_transportBits.store(after);
            m_transportChanged.exchange(true);
        }
    }
}

// Works regardless of device mode and focus. The LEDs follow the notes even when there is no
// transport client to forward to.
void ControllerMIDIInput::onTransportMIDIInput(uint8_t kind, uint8_t port, std::span<const uint8_t> bytes,
                                               uint64_t stamp) {
    if (kind != kSecondKind) {
        return;
    }
    const int parser = parserIndex(kind, port);
    if (parser < 0) {
        return;
    }
    parse(parser, bytes, true);
    for (uint32_t word : m_words) {
        applyTransportNote(word);
        // Runs after each word, so several changes in one input are shown in turn and not just the
        // last.
        showTransportLEDs();
    }
    if (const uint64_t transport = m_owner.transportClient()) {
        forward(transport, kind, stamp);
    }
    clearCollected();
}

void ControllerMIDIInput::showTransportLEDs() {
    if (!m_transportChanged.load()) {
        return; // cleared by the output refresh, which writes every LED anew
    }
    // One snapshot serves the whole loop, so the LEDs show a single consistent state; the flush
    // follows once all are set.
    const uint8_t bits = m_transportBits.load();
    for (uint32_t bit = 0; bit < kTransportLEDs; ++bit) {
        m_owner.setTransportLED(kFirstTransportLED + bit, (bits >> bit) & 1 ? kTransportLEDLit : 0);
    }
    m_owner.flushTransportLEDs();
}

// Writes no LED itself: it clears the bits and raises the flag, which leaves the display to the
// next update.
void ControllerMIDIInput::resetTransportLEDs() {
    m_transportBits.store(0);
    m_transportChanged.exchange(true);
}

} // namespace OV::QHL2::SERVER
