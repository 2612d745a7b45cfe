/*
 * Turns received controller messages into single handler calls. Each event method walks a
 * message's fixed-size entries through forEachEntry, which takes its loop bound from
 * EventFrame::usableCount, so a count word that promises more than arrived is cut down before an
 * entry is read. onMidiIn does the same with MidiFrame::usableCount, then splits the word stream
 * into batches of short messages and system-exclusive records. The handlers at the end have empty
 * bodies, and the parsing keeps no state between messages.
 */
#include "OV/QHL2/ControllerCallback.h"

#include <algorithm>

namespace OV::QHL2 {

namespace {

// End of the bytes a message actually holds: the received bytes from the id on, within the record.
std::size_t receivedEnd(const Message& message) {
    // The sum is formed in 64 bits, so a very large request size cannot wrap to a small end
    // offset. A size that announces more than the record holds is then cut at the record's end.
    const std::uint64_t announced = std::uint64_t(Message::kIdOffset) + message.requestSize();
    return static_cast<std::size_t>(std::min<std::uint64_t>(announced, message.recordSize()));
}

std::size_t bytesFrom(const Message& message, std::size_t offset) {
    const std::size_t end = receivedEnd(message);
    return end > offset ? end - offset : 0;
}

// Calls `perEntry` with the record offset of every usable entry.
template <typename PerEntry> void forEachEntry(const Message& message, std::size_t entrySize, PerEntry perEntry) {
    const std::size_t count = EventFrame::usableCount(message, entrySize);
    for (std::size_t i = 0; i < count; ++i)
        perEntry(EventFrame::kEntriesOffset + i * entrySize);
}

} // namespace

std::size_t EventFrame::entrySize(uint32_t code) {
    switch (code) {
    case Codes::ButtonEvents:
        return kButtonEntrySize;
    case Codes::PedalEvents:
        return kPedalEntrySize;
    case Codes::EncoderEvents:
        return kEncoderEntrySize;
    case Codes::WheelEvents:
        return kWheelEntrySize;
    case Codes::JogwheelEvents:
        return kJogwheelEntrySize;
    case Codes::PadEvents:
        return kPadEntrySize;
    case Codes::TouchstripEvents:
        return kTouchstripEntrySize;
    default:
        // Zero marks a code without fixed-size entries; entriesReceived answers 0 for that size
        // instead of dividing by it.
        return 0;
    }
}

std::size_t EventFrame::entriesReceived(const Message& message, std::size_t entrySize) {
    return entrySize == 0 ? 0 : bytesFrom(message, kEntriesOffset) / entrySize;
}

std::size_t EventFrame::usableCount(const Message& message, std::size_t entrySize) {
    if (bytesFrom(message, kEntriesOffset) == 0)
        return 0; // not even the count word arrived in full: nothing to read
    // The count word is only an upper bound: with entries of 12 bytes and 30 bytes received, a
    // count of 5 still yields 2, and the partial third entry is ignored.
    return std::min<std::size_t>(message.word(kCountOffset), entriesReceived(message, entrySize));
}

std::size_t MidiFrame::wordsReceived(const Message& message) {
    return bytesFrom(message, kWordsOffset) / 4;
}

std::size_t MidiFrame::usableCount(const Message& message) {
    if (bytesFrom(message, kWordsOffset) == 0)
        return 0;
    return std::min<std::size_t>(message.word(kCountOffset), wordsReceived(message));
}

void ControllerCallback::onButtonEvents(const Message& message) {
    forEachEntry(message, EventFrame::kButtonEntrySize,
                 [&](std::size_t at) { onButton(message.word(at), message.byteAt(at + 4)); });
}

void ControllerCallback::onPedalEvents(const Message& message) {
    forEachEntry(message, EventFrame::kPedalEntrySize,
                 [&](std::size_t at) { onPedal(message.word(at), message.floatAt(at + 4)); });
}

void ControllerCallback::onEncoderEvents(const Message& message) {
    forEachEntry(message, EventFrame::kEncoderEntrySize,
                 [&](std::size_t at) { onEncoder(message.word(at), message.floatAt(at + 4)); });
}

void ControllerCallback::onWheelEvents(const Message& message) {
    forEachEntry(message, EventFrame::kWheelEntrySize,
                 [&](std::size_t at) { onWheel(message.word(at), message.word(at + 4)); });
}

void ControllerCallback::onJogwheelEvents(const Message& message) {
    forEachEntry(message, EventFrame::kJogwheelEntrySize, [&](std::size_t at) {
        // The span covers the whole entry, including the leading word that is also the first
        // argument, and points into the message's own storage; a handler that needs the bytes
        // later has to copy them.
        onJogwheel(message.word(at), std::span<const uint8_t, EventFrame::kJogwheelEntrySize>(
                                         message.data() + at, EventFrame::kJogwheelEntrySize));
    });
}

void ControllerCallback::onPadEvents(const Message& message) {
    forEachEntry(message, EventFrame::kPadEntrySize,
                 [&](std::size_t at) { onPad(message.word(at), message.word(at + 4), message.floatAt(at + 8)); });
}

void ControllerCallback::onTouchstripEvents(const Message& message) {
    forEachEntry(message, EventFrame::kTouchstripEntrySize, [&](std::size_t at) {
        onTouchstrip(message.word(at), std::span<const uint8_t, EventFrame::kTouchstripEntrySize>(
                                           message.data() + at, EventFrame::kTouchstripEntrySize));
    });
}

void ControllerCallback::onMidiMessages(uint8_t, const std::vector<uint32_t>&) {}

void ControllerCallback::onMidiIn(const Message& message) {
    const uint8_t port = message.byteAt(MidiFrame::kPortOffset);
    const std::size_t count = MidiFrame::usableCount(message);
    auto wordAt = [&](std::size_t index) { return message.word(MidiFrame::kWordsOffset + 4 * index); };

    std::vector<uint32_t> shortMessages;
    // Hands over the collected run and empties it for reuse, so a handler that wants to keep the
    // messages must copy them.
    auto flush = [&] {
        if (shortMessages.empty())
            return;
        onMidiMessages(port, shortMessages);
        shortMessages.clear();
    };

    std::size_t index = 0;
    while (index < count) {
        const uint32_t word = wordAt(index);
        if ((word & 0xFFu) != 0xF0u) {
            shortMessages.push_back(word);
            ++index;
            continue;
        }
        // Short messages that came before the block go out first, which keeps the handler calls in
        // stream order.
        flush();
        // A system-exclusive block: header word, length word, then the data bytes padded to whole words.
        if (index + 1 >= count)
            break;
        // Kept in 64 bits: with a length of 0xFFFFFFFF, 32-bit arithmetic would wrap length + 3 to
        // 2, give 0 data words and pass the check below. A length of 5 gives 2 data words, so that
        // block takes 4 words in all.
        const std::uint64_t length = wordAt(index + 1);
        const std::uint64_t dataWords = (length + 3) / 4;
        if (index + 2 + dataWords > count)
            break;
        SysExRecord sysex;
        // Bytes 1 to 3 of the header word form the identifier, byte 1 on top: 0x563412F0 gives
        // 0x123456.
        sysex.manufacturerId = ((word >> 8) & 0xFFu) << 16 | ((word >> 16) & 0xFFu) << 8 | ((word >> 24) & 0xFFu);
        const uint8_t* data = message.data() + MidiFrame::kWordsOffset + 4 * (index + 2);
        sysex.data.assign(data, data + length);
        onSysEx(port, sysex);
        index += 2 + static_cast<std::size_t>(dataWords);
    }
    flush();
}

void ControllerCallback::onSysEx(uint8_t, const SysExRecord&) {}
void ControllerCallback::onButton(uint32_t, uint8_t) {}
void ControllerCallback::onPedal(uint32_t, float) {}
void ControllerCallback::onEncoder(uint32_t, float) {}
void ControllerCallback::onWheel(uint32_t, uint32_t) {}
void ControllerCallback::onJogwheel(uint32_t, std::span<const uint8_t, EventFrame::kJogwheelEntrySize>) {}
void ControllerCallback::onPad(uint32_t, uint32_t, float) {}
void ControllerCallback::onTouchstrip(uint32_t, std::span<const uint8_t, EventFrame::kTouchstripEntrySize>) {}
void ControllerCallback::onRNMessage(uint8_t, const Message&) {}

} // namespace OV::QHL2
