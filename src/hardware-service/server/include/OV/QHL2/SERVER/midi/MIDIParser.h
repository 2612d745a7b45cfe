#pragma once

// Reassembles the MIDI byte stream of one device port, fed in slices of any size, into whole messages: channel
// messages (with running status), system-common and real-time messages, and system-exclusive messages. System
// messages can be filtered out by a mask. One callback per complete message, on the caller's thread, inside parse.
//
// One thread at a time; no lock. The system-exclusive buffer keeps its room between messages, so parsing allocates
// only when a system-exclusive message outgrows every earlier one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace OV::QHL2 {

namespace MIDI {

// A short message: byte 0 the status (0 = none), bytes 1-3 data. Data bytes that a channel message does not use
// keep the values of earlier messages.
struct Event {
    std::array<uint8_t, 4> bytes{};
    uint8_t status() const { return bytes[0]; }
};

// A system-exclusive message. A one-byte manufacturer id b is stored as b << 16, a three-byte id 0x00 b2 b3 as
// b2 << 8 | b3. The data are the bytes after the id, without 0xF0 and 0xF7.
struct SysEx {
    uint32_t manufacturerId = 0;
    std::vector<uint8_t> data;
};

} // namespace MIDI

class MIDIParser {
public:
    using EventCallback = std::function<void(const MIDI::Event&)>;
    using SysExCallback = std::function<void(const MIDI::SysEx&)>;

    // Bit n of the mask set: status byte 0xF0 + n is ignored. Bit 7 (0xF7) also keeps completed system-exclusive
    // messages from being delivered.
    static constexpr uint32_t kSysExEndBit = 1u << 7;
    // A system-exclusive message longer than this is dropped whole (with a trace line); the parser then waits for
    // the next status byte.
    static constexpr size_t kMaxSysExLength = 64 * 1024;
    // The room the system-exclusive buffer keeps.
    static constexpr size_t kSysExInitialRoom = 1024;

    explicit MIDIParser(uint32_t filterMask = 0);

    void setCallbacks(EventCallback eventCallback, SysExCallback sysExCallback);
    void setFilter(uint32_t mask) { m_filter = mask; }
    uint32_t filter() const { return m_filter; }
    // Idle: no current event, nothing expected, the system-exclusive data emptied.
    void reset();

    // Consumes the bytes in order. With deliver false the state moves exactly as with true, but no callback runs.
    void parse(const uint8_t* bytes, size_t count, bool deliver);

    // The state, for tests and diagnostics.
    const MIDI::Event& currentEvent() const { return m_event; }
    uint32_t position() const { return m_position; }
    uint32_t remaining() const { return m_remaining; }
    const MIDI::SysEx& sysEx() const { return m_sysEx; }

private:
    bool masked(uint8_t status) const { return (m_filter >> (status - 0xF0)) & 1u; }
    // Consumes the data bytes from bytes[i] while a channel status is current; answers where it stopped.
    size_t channelDataRun(const uint8_t* bytes, size_t i, size_t count, bool deliver);
    void realTime(uint8_t c, bool deliver);
    // Consumes a run of system-exclusive bytes from bytes[0] (a data byte or 0xF7); answers how many.
    size_t sysExBytes(const uint8_t* bytes, size_t count, bool deliver);
    void statusByte(uint8_t c, bool deliver);
    void systemCommon(uint8_t c, bool deliver);
    void dataByte(uint8_t c, bool deliver);
    void dropOverlongSysEx();
    void clearEvent() { m_event.bytes = {}; }

    uint32_t m_filter;
    EventCallback m_eventCallback;
    SysExCallback m_sysExCallback;
    MIDI::Event m_event;
    uint32_t m_position = 0;
    uint32_t m_remaining = 0;
    MIDI::SysEx m_sysEx;
};

} // namespace OV::QHL2
