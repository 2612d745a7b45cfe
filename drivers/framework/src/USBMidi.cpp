#include "OV/Drivers/USBMidi.h"

#include <algorithm>

namespace OV::Drivers::USBMidi {

namespace {

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kFirstRealTime = 0xF8;
constexpr uint8_t kSingleByteCin = 0x0F;

// Where the conversion resumes when the write carrying a packet is refused: the input offset and the
// system-exclusive state before the message (or system-exclusive packet) that the packet belongs to.
struct Mark {
    size_t offset = 0;
    bool sysExOpen = false;
};

// Packets waiting to be written, and the mark of each.
class PendingWrite {
public:
    PendingWrite(size_t packetsPerWrite, const MidiOutPacker::Writer& writer)
        : m_packetsPerWrite(std::clamp<size_t>(packetsPerWrite, 1, MidiOutPacker::kMaxPacketsPerWrite)),
          m_writer(writer) {}

    // False when a full group was refused (refusedMark() tells where to resume).
    bool add(uint8_t byte0, uint8_t b1, uint8_t b2, uint8_t b3, const Mark& mark) {
        uint8_t* packet = &m_bytes[m_count * kPacketSize];
        packet[0] = byte0;
        packet[1] = b1;
        packet[2] = b2;
        packet[3] = b3;
        m_marks[m_count++] = mark;
        return m_count < m_packetsPerWrite || flush();
    }

    bool flush() {
        if (m_count == 0) {
            return true;
        }
        if (!m_writer(std::span<const uint8_t>(m_bytes.data(), m_count * kPacketSize))) {
            m_refused = m_marks[0];
            m_count = 0;
            return false;
        }
        m_count = 0;
        return true;
    }

    const Mark& refusedMark() const { return m_refused; }

private:
    const size_t m_packetsPerWrite;
    const MidiOutPacker::Writer& m_writer;
    std::array<uint8_t, MidiOutPacker::kMaxPacketsPerWrite * kPacketSize> m_bytes{};
    std::array<Mark, MidiOutPacker::kMaxPacketsPerWrite> m_marks{};
    size_t m_count = 0;
    Mark m_refused;
};

// Bytes of a message by its status byte (0xF0 and real-time bytes are handled before); 0 for a status that is
// dropped (0xF7 outside a system-exclusive message).
size_t messageLength(uint8_t status) {
    if (status < 0xF0) {
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    case kSysExEnd:
        return 0;
    default: // 0xF4-0xF6
        return 1;
    }
}

uint8_t messageCin(uint8_t status) {
    if (status < 0xF0) {
        return uint8_t(status >> 4);
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return kSingleByteCin;
    }
}

} // namespace

MidiOutPacker::Result MidiOutPacker::convert(uint8_t cable, std::span<const uint8_t> bytes, bool& sysExOpen,
                                             size_t packetsPerWrite, const Writer& writer) {
    const uint8_t cableBits = uint8_t(cable << 4);
    PendingWrite pending(packetsPerWrite, writer);
    Result result;
    size_t pos = 0;
    const size_t n = bytes.size();
    const auto refused = [&] {
        result.consumed = pending.refusedMark().offset;
        sysExOpen = pending.refusedMark().sysExOpen;
        result.stop = Stop::WriteRefused;
        return result;
    };
    while (pos < n) {
        const uint8_t status = bytes[pos];
        const Mark mark{pos, sysExOpen};
        if (status >= kFirstRealTime) {
            if (!pending.add(cableBits | kSingleByteCin, status, 0, 0, mark)) {
                return refused();
            }
            ++pos;
            continue;
        }
        if (sysExOpen || status == kSysExStart) {
            // The next three bytes of the message, or fewer up to 0xF7; real-time bytes among them go first.
            uint8_t chunk[3] = {};
            size_t taken = 0;
            size_t end = pos;
            while (end < n && taken < 3) {
                const uint8_t byte = bytes[end++];
                if (byte >= kFirstRealTime) {
                    continue;
                }
                chunk[taken++] = byte;
                if (byte == kSysExEnd) {
                    break;
                }
            }
            const bool closes = taken > 0 && chunk[taken - 1] == kSysExEnd;
            if (taken < 3 && !closes) {
                break; // the packet is not whole yet: the bytes wait for the next call
            }
            for (size_t at = pos; at < end; ++at) {
                if (bytes[at] >= kFirstRealTime && !pending.add(cableBits | kSingleByteCin, bytes[at], 0, 0, mark)) {
                    return refused();
                }
            }
            const uint8_t cin = taken == 3 ? (closes ? 7 : 4) : (taken == 2 ? 6 : 5);
            if (!pending.add(uint8_t(cableBits | cin), chunk[0], chunk[1], chunk[2], mark)) {
                return refused();
            }
            sysExOpen = !closes;
            pos = end;
            continue;
        }
        if (status < 0x80) {
            while (pos < n && bytes[pos] < 0x80) {
                ++pos;
            }
            result.stop = Stop::RunningStatus;
            break;
        }
        const size_t length = messageLength(status);
        if (length == 0) {
            ++pos; // 0xF7 without a system-exclusive message
            continue;
        }
        if (n - pos < length) {
            break; // the data bytes are not all there yet
        }
        if (!pending.add(uint8_t(cableBits | messageCin(status)), status, length > 1 ? bytes[pos + 1] : 0,
                         length > 2 ? bytes[pos + 2] : 0, mark)) {
            return refused();
        }
        pos += length;
    }
    if (!pending.flush()) {
        return refused();
    }
    result.consumed = pos;
    return result;
}

} // namespace OV::Drivers::USBMidi
