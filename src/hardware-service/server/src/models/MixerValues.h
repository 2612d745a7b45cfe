#pragma once

// The mixer values the Z2 keeps in the controller: the user byte, whose bits 0-2 the device values 'ULA ', 'ULB '
// and 'ULCD' report and which the mixer mode byte carries while an application holds the focus, and the state byte
// sent beside the mode byte, whose bit 6 'MxAx' reports. Both are atomics: the LED output reads them under its
// output mutex while client threads change them.

#include <atomic>
#include <cstdint>
#include <optional>

namespace OV::QHL2::SERVER {

class MixerValues {
public:
    static constexpr uint8_t kStateAtStart = 0x40; // 'MxAx' set

    // The value of one of the four ids; nothing for another id.
    std::optional<uint32_t> get(uint32_t valueId) const;
    enum class SetResult : uint8_t {
        NotMine,       // another id
        Stored,        // a user bit set or cleared
        SendMixerMode, // the state bit set or cleared: the mode report goes out again
    };
    SetResult set(uint32_t valueId, uint32_t value);

    uint8_t modeBits() const { return uint8_t(m_userByte.load() & 0x07); }
    uint8_t stateByte() const { return m_stateByte.load(); }
    // A new arrival: user byte 0, state byte 0x40.
    void reset();

private:
    std::atomic<uint8_t> m_userByte{0};
    std::atomic<uint8_t> m_stateByte{kStateAtStart};
};

} // namespace OV::QHL2::SERVER
