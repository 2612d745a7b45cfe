#include "midi/MIDIParser.h"

#include "core/ServerTrace.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2 {

namespace {

constexpr const char* kTraceCategory = "MIDIParser";

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kTuneRequest = 0xF6;
constexpr uint8_t kFirstRealTime = 0xF8;
constexpr uint8_t kUndefinedRealTime = 0xFD;
constexpr uint8_t kFirstStatus = 0x80;
constexpr uint8_t kFirstSystem = 0xF0;

// Data bytes of a channel message by its status.
constexpr uint32_t channelDataLength(uint8_t status) {
    return (status >= 0xC0 && status <= 0xDF) ? 1 : 2;
}

constexpr bool hasTwoDataBytes(uint8_t status) {
    return status >= kFirstStatus && status < kFirstSystem && channelDataLength(status) == 2;
}

// The running-status loop: whole two-byte channel messages from `pair`, the event's status already set and no data
// byte of the message received. A channel status with two data bytes switches the status and the loop goes on; it
// stops at anything else (a status byte of another kind, a message cut short, the end) and answers where. Both data
// bytes are read, checked and stored as one 16-bit word. Without kCalls the event ends as delivering leaves it.
// Kept out of line so that its few values stay in registers across the calls.
template <bool kCalls>
[[gnu::noinline]] const uint8_t* twoByteMessages(MIDI::Event& event, const MIDIParser::EventCallback& callback,
                                                 const uint8_t* pair, const uint8_t* end) {
    constexpr uint16_t kStatusBits = 0x8080;
    for (;;) {
        for (; end - pair >= 2; pair += 2) {
            uint16_t word;
            std::memcpy(&word, pair, sizeof(word));
            if ((word & kStatusBits) != 0) {
                break;
            }
            std::memcpy(event.bytes.data() + 1, &word, sizeof(word));
            if constexpr (kCalls) {
                callback(event);
            }
        }
        if (end - pair < 3 || !hasTwoDataBytes(*pair)) {
            return pair;
        }
        event.bytes[0] = *pair;
        ++pair;
    }
}

} // namespace

MIDIParser::MIDIParser(uint32_t filterMask) : m_filter(filterMask) {}

void MIDIParser::setCallbacks(EventCallback eventCallback, SysExCallback sysExCallback) {
    m_eventCallback = std::move(eventCallback);
    m_sysExCallback = std::move(sysExCallback);
}

void MIDIParser::reset() {
    clearEvent();
    m_position = 0;
    m_remaining = 0;
    m_sysEx.data.clear();
}

void MIDIParser::parse(const uint8_t* bytes, size_t count, bool deliver) {
    if (bytes == nullptr) {
        return;
    }
    size_t i = 0;
    while (i < count) {
        const uint8_t c = bytes[i];
        const uint8_t status = m_event.bytes[0];
        if (c < kFirstStatus && status >= kFirstStatus && status < kFirstSystem) {
            i = channelDataRun(bytes, i, count, deliver);
        } else if (c >= kFirstRealTime) {
            realTime(c, deliver);
            ++i;
        } else if (m_event.bytes[0] == kSysExStart && (c < kFirstStatus || c == kSysExEnd)) {
            i += sysExBytes(bytes + i, count - i, deliver);
        } else if (c >= kFirstStatus) {
            if (m_event.bytes[0] == kSysExStart) {
                // Another status byte ends the system-exclusive message unfinished.
                clearEvent();
                serverTrace(SERVER::kTraceInfo, kTraceCategory, "%s: Cancelled invalid SysEx message.\n");
            }
            statusByte(c, deliver);
            ++i;
        } else {
            dataByte(c, deliver);
            ++i;
        }
    }
}

size_t MIDIParser::channelDataRun(const uint8_t* bytes, size_t i, size_t count, bool deliver) {
    // The data bytes of a channel message and those that follow it in running status, with the state in locals.
    const uint8_t status = m_event.bytes[0];
    const uint32_t length = channelDataLength(status);
    uint32_t position = m_position;
    uint32_t remaining = m_remaining;
    if (remaining == 0 || position >= 3) {
        dataByte(bytes[i], deliver); // not a state a channel status leaves; the general path decides
        return i + 1;
    }
    const bool calls = deliver && m_eventCallback;
    if (length == 2 && position == 1) {
        // Whole two-byte messages at a time, the common case of a running status.
        const uint8_t* const end = bytes + count;
        const uint8_t* const stop = calls ? twoByteMessages<true>(m_event, m_eventCallback, bytes + i, end)
                                          : twoByteMessages<false>(m_event, m_eventCallback, bytes + i, end);
        i = size_t(stop - bytes);
    }
    for (; i < count && bytes[i] < kFirstStatus; ++i) {
        m_event.bytes[position] = bytes[i];
        if (--remaining != 0) {
            ++position;
            continue;
        }
        remaining = length;
        position = 1;
        if (calls) {
            m_eventCallback(m_event);
        }
    }
    m_position = position;
    m_remaining = remaining;
    return i;
}

void MIDIParser::realTime(uint8_t c, bool deliver) {
    if (!deliver || masked(c) || c == kUndefinedRealTime || !m_eventCallback) {
        return;
    }
    MIDI::Event event;
    event.bytes[0] = c;
    m_eventCallback(event);
}

size_t MIDIParser::sysExBytes(const uint8_t* bytes, size_t count, bool deliver) {
    if (bytes[0] == kSysExEnd) {
        // A message without a whole manufacturer id is not a message; its data wait for the next one to clear.
        const bool complete = m_position >= 2 && (m_event.bytes[1] != 0 || m_position >= 4);
        m_event.bytes[0] = 0;
        if (complete) {
            if (deliver && !masked(kSysExEnd) && m_sysExCallback) {
                m_sysExCallback(m_sysEx);
            }
            m_sysEx.data.clear();
        }
        return 1;
    }
    size_t used = 0;
    // The manufacturer id: one byte, or 0x00 and two more.
    while (used < count && bytes[used] < kFirstStatus) {
        const uint8_t c = bytes[used];
        if (m_position == 1) {
            m_event.bytes[1] = c;
            m_position = 2;
            m_sysEx.manufacturerId = uint32_t(c) << 16;
            m_sysEx.data.clear();
            m_sysEx.data.reserve(kSysExInitialRoom);
        } else if (m_event.bytes[1] == 0 && (m_position == 2 || m_position == 3)) {
            m_sysEx.manufacturerId += m_position == 2 ? uint32_t(c) << 8 : uint32_t(c);
            m_event.bytes[m_position] = c;
            ++m_position;
        } else {
            break;
        }
        ++used;
    }
    // The data: the whole run up to the next status or real-time byte at once.
    const uint8_t* run = bytes + used;
    const uint8_t* runEnd = std::find_if(run, bytes + count, [](uint8_t b) { return b >= kFirstStatus; });
    const size_t length = size_t(runEnd - run);
    if (length != 0) {
        if (m_sysEx.data.size() + length > kMaxSysExLength) {
            dropOverlongSysEx();
        } else {
            m_sysEx.data.insert(m_sysEx.data.end(), run, runEnd);
            m_position += uint32_t(length);
        }
    }
    return size_t(runEnd - bytes);
}

void MIDIParser::statusByte(uint8_t c, bool deliver) {
    if (c >= kFirstSystem) {
        systemCommon(c, deliver);
        return;
    }
    m_event.bytes[0] = c;
    m_position = 1;
    m_remaining = channelDataLength(c);
}

void MIDIParser::systemCommon(uint8_t c, bool deliver) {
    clearEvent();
    if (masked(c)) {
        return;
    }
    m_event.bytes[0] = c;
    m_position = 1;
    m_remaining = 0;
    switch (c) {
    case kSysExStart:
        break;
    case 0xF1:
    case 0xF3:
        m_remaining = 1;
        break;
    case 0xF2:
        m_remaining = 2;
        break;
    case kTuneRequest:
        if (deliver && m_eventCallback) {
            m_eventCallback(m_event);
        }
        clearEvent();
        break;
    default: // 0xF4, 0xF5 and a stray 0xF7
        m_event.bytes[0] = 0;
        break;
    }
}

void MIDIParser::dataByte(uint8_t c, bool deliver) {
    const uint8_t status = m_event.bytes[0];
    if (status == 0 || m_remaining == 0 || m_position >= 3) {
        return;
    }
    m_event.bytes[m_position] = c;
    if (--m_remaining != 0) {
        ++m_position;
        return;
    }
    const bool channel = status < kFirstSystem;
    if (channel) {
        // Running status: the next data bytes form a new message with the same status.
        m_remaining = channelDataLength(status);
        m_position = 1;
    }
    if (deliver && m_eventCallback) {
        m_eventCallback(m_event);
    }
    if (!channel) {
        clearEvent();
    }
}

void MIDIParser::dropOverlongSysEx() {
    clearEvent();
    m_sysEx.data.clear();
    serverTrace(SERVER::kTraceWarning, kTraceCategory, "%s: Dropped SysEx message longer than %zu bytes.\n",
                kMaxSysExLength);
}

} // namespace OV::QHL2
