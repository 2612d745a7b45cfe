// MIDI from the service to the device: a client's 'MS' word list, and the short messages, word lists and
// system-exclusive blocks of the in-service senders, all packed into packets of at most 61 MIDI bytes for the
// model's sendToMIDIPort; and the trace of how long a client's MIDI took to reach the device.

#include "OV/QHL2/SERVER/ControllerBase.h"

#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Timestamp.h"
#include "core/RequestWords.h"
#include "core/ServerTrace.h"
#include "midi/MidiPacking.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kDebugCategory = "Debug";
constexpr uint32_t kDevicePort = 1; // the device's own MIDI; every other port is its external one

} // namespace

bool ControllerBase::canSendMIDI() const {
    return isDevicePresent() && m_midiOutputPorts > 0;
}

bool ControllerBase::sendMIDIToDevice(uint64_t, Message& request) {
    if (request.code() != Codes::Midi || !canSendMIDI()) {
        return true;
    }
    const size_t end = receivedEnd(request);
    if (end < MidiFrame::kWordsOffset) {
        return true; // the word count was not sent
    }
    const size_t received = (end - MidiFrame::kWordsOffset) / 4;
    const size_t count = std::min<size_t>(request.word(MidiFrame::kCountOffset), received);
    if (count == 0) {
        return true;
    }
    const bool timed = isTracing();
    const int64_t start = timed ? Timestamp::now() : 0;
    const uint8_t port = request.byteAt(MidiFrame::kPortOffset);
    auto send = [this, port](std::span<const uint8_t> packet) { sendToMIDIPort(port, packet); };
    packMidiWords(
        count, [&request](size_t i) { return request.word(MidiFrame::kWordsOffset + 4 * i); },
        request.byteAt(MidiFrame::kSelectorOffset), send);
    if (timed) {
        logMIDISendTiming(port, request.timestamp(), start);
    }
    return true;
}

bool ControllerBase::sendShortMidi(uint32_t word, uint8_t port, uint32_t selector) {
    return sendMidiWords(std::span<const uint32_t>(&word, 1), port, selector);
}

bool ControllerBase::sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t selector) {
    if (!canSendMIDI()) {
        return false;
    }
    // Short messages only: every word gives the bytes its status byte names.
    auto send = [this, port](std::span<const uint8_t> packet) { sendToMIDIPort(port, packet); };
    MidiPacketWriter packet(uint8_t(selector), send);
    for (const uint32_t word : words) {
        packet.appendWord(word, midiMessageLength(midiWordByte(word, 0)));
    }
    packet.flush();
    return true;
}

bool ControllerBase::sendMidiBytes(const SysExRecord& sysex, uint8_t port, uint32_t selector) {
    if (!canSendMIDI()) {
        return false;
    }
    SysExWriter writer(sysex);
    const size_t header = writer.headerLength();
    if (header == 0) {
        return false;
    }
    std::array<uint8_t, MidiPacketFrame::kMaxSize> packet{};
    packet[MidiPacketFrame::kValueOffset] = uint8_t(selector);
    size_t left = header + sysex.data.size();
    while (left > 0) {
        const size_t chunk = std::min<size_t>(left, MidiPacketFrame::kMaxCount);
        if (writer.write(packet.data() + MidiPacketFrame::kBytesOffset, chunk) == SysExWriteResult::Invalid) {
            return false;
        }
        packet[MidiPacketFrame::kCountOffset] = uint8_t(chunk);
        sendToMIDIPort(port, std::span<const uint8_t>(packet.data(), MidiPacketFrame::kBytesOffset + chunk));
        left -= chunk;
    }
    return true;
}

void ControllerBase::logMIDISendTiming(uint8_t port, int64_t clientStamp, int64_t start) const {
    const int64_t now = Timestamp::now();
    const int64_t total = now - clientStamp;
    if (double(total) * 1e-6 < eventThresholdMs()) {
        return;
    }
    if (!TraceSettings::instance().isEnabled(kTraceInfo, kDebugCategory)) {
        return;
    }
    std::string sendText;
    std::string procText;
    std::string totalText;
    Timestamp::formatDuration(now - start, sendText, Timestamp::Automatic, 2);
    Timestamp::formatDuration(start - clientStamp, procText, Timestamp::Automatic, 2);
    Timestamp::formatDuration(total, totalText, Timestamp::Automatic, 2);
    serverLogPrint(kTraceInfo, "%s: MIDI Send(%s): %s, Proc.: %s, Total: %s\n", kDebugCategory,
                   port == kDevicePort ? "Int" : "Ext", sendText.c_str(), procText.c_str(), totalText.c_str());
}

} // namespace OV::QHL2::SERVER
