#pragma once

// The device data blocks beside the user block: the groove boxes' factory block (report 0xD8: a state word and
// whether the device carries pad compensation), the first S2's factory jog-top thresholds (report 0xD7) that stand
// in for a deck never calibrated, and the touch-threshold block of the D2, S5 and S8 (report 0xF0), kept whole and
// written back whole.

#include "OV/QHL2/SERVER/outputs/OutputPort.h"
#include "OV/QHL2/SERVER/userdata/UserBlock.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER::UserData {

struct GrooveFactoryData {
    uint8_t stateWord = 0;             // byte 16, kept by the pad control
    bool padCompensationValid = false; // byte 17 is 1: load the compensation from 0xDA and 0xDB
};
// Reads report 0xD8 and checks its id (kind 1). Nothing on a failed read or a foreign id (both logged: the read
// failure as an error, or as a note when failureAsNote).
std::optional<GrooveFactoryData> readGrooveFactoryData(Outputs::OutputPort& port, uint16_t productId,
                                                       const char* category, bool failureAsNote);

// The first S2: a deck whose stored jog-top pair is 0xFFFF/0xFFFF takes its thresholds from factory report 0xD7,
// read at most once (a failed read leaves the second deck without them too). Fills values.jog of such decks.
void applyFactoryJogThresholds(Outputs::OutputPort& port, std::span<const uint8_t> block, const UserBlockLayout& layout,
                               UserDataValues& values, const char* category);

// The first X1 keeps its unit number in device block 0: the block is read (preset to 0xFF), the change logged
// under "Device", bytes 0-1 set to the 16-bit value 1, byte 2 to the number and bytes 3-5 to 0, and the block
// written back, but only when the read succeeded, so a block that could not be read is never overwritten. Answers
// whether it was written.
bool storeFirstX1UnitNumber(Outputs::OutputPort& port, const std::string& serial, uint8_t oldNumber, uint8_t newNumber);

// The touch-threshold block: read whole when it comes back with its exact length, written back whole unless its
// guard byte is 0xFF (an unread block). The caller holds the user-data mutex.
class ThresholdBlock {
public:
    static constexpr uint8_t kReportId = 0xF0;
    ThresholdBlock(size_t size, size_t guard, const char* category);

    bool read(Outputs::OutputPort& port);
    bool write(Outputs::OutputPort& port);
    // Value requests change single bytes.
    bool setByte(size_t index, uint8_t value);
    std::optional<uint8_t> byteAt(size_t index) const;
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_guard;
    const char* m_category;
};

} // namespace OV::QHL2::SERVER::UserData
