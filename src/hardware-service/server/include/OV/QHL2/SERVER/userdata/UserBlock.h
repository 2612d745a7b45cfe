#pragma once

// A model's user block: the values it carries (decoded from the block's bytes, or overlaid onto the kept copy
// before a write), and the store that reads the block from the open device, keeps the copy of what it last read
// or wrote, and writes back only the parts that changed. The store's mutex is the controller's user-data mutex:
// every read and write of the block holds it, so two writers never lose one another's change.

#include "OV/QHL2/SERVER/outputs/OutputPort.h"
#include "OV/QHL2/SERVER/userdata/UserBlockLayouts.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace OV::QHL2::SERVER::UserData {

using Outputs::OutputPort;

// Calibration values at or above this are absent (0xFFFF in an erased block).
inline constexpr uint16_t kCalibrationLimit = 4096;

struct PotFields {
    std::optional<uint16_t> minimum, centre, maximum; // a pair has no centre
};

struct JogThresholds {
    uint16_t baseline = 0;
    uint16_t top = 0;
    uint8_t marker = 0;
    friend bool operator==(const JogThresholds&, const JogThresholds&) = default;
};

// What a block holds. After a read: the values found valid (a field out of range stays empty). Before a write: the
// live values to put in (an empty one keeps what the copy holds).
struct UserDataValues {
    std::optional<uint8_t> unitNumber;
    std::optional<uint8_t> ledOn, ledOff; // the device bytes of the LED levels
    std::optional<uint8_t> deckMode;
    std::optional<uint8_t> backlight;
    std::optional<bool> padCompensation; // read only
    std::optional<uint8_t> padCurve;
    std::optional<uint16_t> padSensitivity;
    std::optional<uint8_t> etsn;
    // Written only.
    std::optional<uint8_t> contrast1, contrast2, screenBacklight;
    std::optional<std::array<uint8_t, 6>> displayCalibration;
    std::map<uint8_t, PotFields> pots; // by potentiometer index
    std::array<std::optional<JogThresholds>, 2> jog;
};

enum class BlockCheck { Valid, Empty, ForeignId, BadHeader };
BlockCheck checkBlock(const UserBlockLayout& layout, std::span<const uint8_t> block);
// The values of a valid block.
UserDataValues decodeBlock(const UserBlockLayout& layout, std::span<const uint8_t> block);
// The block to write: the kept copy (or 0xFF), the id or header, then the live values.
std::vector<uint8_t> encodeBlock(const UserBlockLayout& layout, std::span<const uint8_t> copy,
                                 const UserDataValues& values);

class UserBlockStore {
public:
    // category: the model's trace category (its class name).
    explicit UserBlockStore(const UserBlockLayout& layout);

    // Reads the block. A valid block replaces the copy and its values are answered; a failed read, an empty
    // block, a foreign id or a bad header leave the copy as it was and answer nothing (logged as the model does).
    std::optional<UserDataValues> read(OutputPort& port);
    // Writes the parts of the new block that differ from the copy; the copy takes the block only when every
    // needed write succeeded. Does nothing while the device is closed, and nothing until a read of this arrival
    // succeeded (a valid block, an empty one or one of another model, which the write then replaces): a device
    // that could not be read keeps what it holds. True when the device holds the block.
    bool write(OutputPort& port, const UserDataValues& live);
    // Back to "nothing read yet" (every byte 0xFF): until a read or a write succeeds, a write sends every part.
    void forget();

    std::vector<uint8_t> copy() const;
    const UserBlockLayout& layout() const { return m_layout; }
    std::mutex& mutex() { return m_mutex; }

private:
    bool readBlock(OutputPort& port, std::vector<uint8_t>& block);
    bool writePart(OutputPort& port, size_t part, std::span<const uint8_t> bytes);
    const char* category() const { return m_category.c_str(); }

    const UserBlockLayout& m_layout;
    const std::string m_category;
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_copy;
    bool m_known = false;    // the copy is what the device holds
    bool m_readable = false; // a read of this arrival succeeded
};

// Factory jog-push data (32 bytes): deck d's baseline and top at 8 + 4d and 10 + 4d (big-endian), the form byte
// at 16: 0x2A the top to use is the midpoint, 0xFF the top as stored. Nothing when the values are not below 4096;
// formInvalid is set for another form byte.
std::optional<JogThresholds> factoryJogThresholds(std::span<const uint8_t, 32> block, uint32_t deck, bool& formInvalid);

} // namespace OV::QHL2::SERVER::UserData
