/*
 * Messages enter through deliver, wait in the inbox and come out in processMessage, which updates
 * the focus and device flags before the controller object sees the message, so the controller can
 * rely on them. MIDI takes its own path through onMidiIn. The request methods go the other way:
 * each builds a small message and sends it to the hardware server, ignoring whether it was taken.
 * Nothing is received until openInbox has run, and closeInbox must run while the subclass's
 * controller still exists.
 */
#include "OV/dawcontrol/DAWControlClient.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"

#include <algorithm>
#include <cstring>

namespace OV::dawcontrol {

namespace {

using QHL2::Message;
using QHL2::WordFrame;
namespace Codes = QHL2::Codes;

constexpr uint32_t kGiveUpCode = QHL2::makeCode('C', '-');
constexpr uint32_t kDawSideCode = QHL2::makeCode('N', 's', 'A');
constexpr uint32_t kFocusByNameCode = QHL2::makeCode('S', 's', 'F');
constexpr uint32_t kUserFocus = QHL2::makeFourCC('u', 's', 'e', 'r');
constexpr uint8_t kSysExStart = 0xF0;
constexpr std::string_view kInstancePrefix = "OVPB";

bool flagWordIsTrue(const Message& message) {
    return message.requestSize() >= WordFrame::kSubjectSize &&
           message.word(WordFrame::kSubjectOffset) == QHL2::FourCC::True;
}

} // namespace

DAWControlClient::DAWControlClient(const TimedEventWorkerFactory& workerFactory)
    : InternalClient(0, 0, std::string()), m_workerFactory(workerFactory) {}

DAWControlClient::~DAWControlClient() {
    closeInbox();
}

void DAWControlClient::openInbox() {
    // The tick worker is made before the inbox because a handled device state may start or stop it
    // through m_worker, which must not be null by then.
    m_worker = makeTimedEventWorker(
        m_workerFactory, [] {}, [this] { controller().update(); });
    m_inbox = std::make_unique<QueuedMessageWorker>(
        [this](Message& message) {
            // Counted after handling, so a reader who sees the count rise knows that the message's
            // effects are complete.
            processMessage(message);
            m_handled.fetch_add(1);
        },
        m_workerFactory);
}

void DAWControlClient::closeInbox() {
    // The reverse of openInbox: a message still being handled may use m_worker, so the inbox ends
    // first. Resetting an empty pointer does nothing, which lets the subclass's destructor and
    // this base's destructor both call this.
    m_inbox.reset();
    m_worker.reset();
}

bool DAWControlClient::deliver(const Message& message) {
    return m_inbox != nullptr && m_inbox->push(message);
}

void DAWControlClient::processMessage(Message& message) {
    const uint32_t code = message.code();
    if (code == Codes::FocusState) {
        const bool focused = flagWordIsTrue(message);
        // Focus offered while not connected is handed back and m_hasFocus keeps its earlier value.
        // The message still reaches the controller below. Losing the focus is stored whether
        // connected or not.
        if (focused && !isConnected())
            sendGiveUpFocus();
        else
            m_hasFocus.store(focused);
    } else if (code == Codes::DeviceState) {
        setDeviceActive(flagWordIsTrue(message));
    } else if (code == Codes::Midi) {
        onMidiIn(message);
        return;
    }
    controller().handleMessage(message);
}

void DAWControlClient::onMidiIn(const Message& message) {
    using Frame = QHL2::MidiFrame;
    const std::size_t count = Frame::usableCount(message);
    const auto wordAt = [&message](std::size_t index) { return message.word(Frame::kWordsOffset + 4 * index); };
    for (std::size_t i = 0; i < count;) {
        const uint32_t word = wordAt(i);
        if ((word & 0xFF) != kSysExStart) {
            QHL2::MIDI::Event event;
            // The lowest byte comes first: the word 0x007F3C90 becomes the bytes 90 3C 7F 00.
            for (std::size_t b = 0; b < 4; ++b)
                event.bytes[b] = uint8_t(word >> (8 * b));
            onMidiEvent(event);
            ++i;
            continue;
        }
        if (i + 1 >= count)
            return;
        // 64 bits: a length word near 2^32 must not wrap into a small word count.
        const uint64_t length = wordAt(i + 1);
        // Rounded up to whole words. A length of 5 needs 2 data words, so an item at index 0 takes
        // words 0 to 3 and the check below passes only with a count of 4 or more. That check also
        // bounds the resize, since the length can't exceed the words present.
        const uint64_t dataWords = (length + 3) / 4;
        if (i + dataWords + 1 >= count)
            return;
        // A header word of 0x332211F0 gives the manufacturer id 0x112233.
        QHL2::MIDI::SysEx record;
        // Bytes 1, 2 and 3 of the header word, byte 1 highest.
        record.manufacturerId =
            uint32_t((word >> 8) & 0xFF) << 16 | uint32_t((word >> 16) & 0xFF) << 8 | uint32_t((word >> 24) & 0xFF);
        record.data.resize(std::size_t(length));
        for (std::size_t b = 0; b < record.data.size(); ++b)
            record.data[b] = uint8_t(wordAt(i + 2 + b / 4) >> (8 * (b % 4)));
        onSysex(record);
        // The writers put a SysEx item alone or last in its message: what follows it is not read.
        return;
    }
}

void DAWControlClient::setDeviceActive(bool active) {
    m_deviceActive.store(active);
}

void DAWControlClient::setDeviceActiveAndRunWorker(bool active) {
    m_deviceActive.store(active);
    // The connection is read only here: a later setConnected neither starts nor stops the worker
    // until the device state is set again. Needs openInbox to have made the worker.
    if (active && isConnected())
        startWorker();
    else
        stopWorker();
}

void DAWControlClient::send(Message& message) const {
    static_cast<void>(sendToServer(message)); // a keyboard that is gone takes nothing; the client carries on
}

void DAWControlClient::requestUserFocus() {
    if (!isConnected() || hasFocus())
        return;
    Message request(Codes::ClientMode);
    request.setWord(WordFrame::kSubjectOffset, kUserFocus);
    request.setRequestSize(WordFrame::kSubjectSize);
    send(request);
}

void DAWControlClient::requestInstanceFocus() {
    if (m_focusText.empty())
        return;
    // The capacity leaves 4 bytes beyond the text, while the request size set below counts the
    // text alone.
    Message request(kFocusByNameCode, Message::kPayloadOffset + m_focusText.size() + 4);
    for (std::size_t b = 0; b < m_focusText.size(); ++b)
        request.setByte(Message::kPayloadOffset + b, uint8_t(m_focusText[b]));
    request.setRequestSize(uint32_t(WordFrame::kIdOnlySize + m_focusText.size()));
    send(request);
}

void DAWControlClient::sendDawActive(bool active) {
    Message request(kDawSideCode);
    request.setWord(WordFrame::kSubjectOffset, active ? QHL2::FourCC::True : 0);
    request.setRequestSize(WordFrame::kSubjectSize);
    send(request);
}

void DAWControlClient::sendGiveUpFocus() {
    Message request(kGiveUpCode);
    request.setRequestSize(WordFrame::kIdOnlySize);
    send(request);
}

std::string DAWControlClient::focusTextFilter(std::string_view text) {
    // The prefix alone is not enough: "OVPB" gives an empty text and "OVPB1" is kept. With an
    // empty text requestInstanceFocus sends nothing.
    if (text.size() > kInstancePrefix.size() && text.starts_with(kInstancePrefix))
        return std::string(text);
    return {};
}

} // namespace OV::dawcontrol
