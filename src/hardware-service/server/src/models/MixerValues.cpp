#include "models/MixerValues.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kMixerAux = makeFourCC('M', 'x', 'A', 'x');
constexpr uint8_t kMixerAuxBit = 0x40;

// The bit of the user byte that a user id stands for; 0 for another id.
uint8_t userBit(uint32_t valueId) {
    switch (valueId) {
    case makeFourCC('U', 'L', 'A', ' '):
        return 0x01;
    case makeFourCC('U', 'L', 'B', ' '):
        return 0x02;
    case makeFourCC('U', 'L', 'C', 'D'):
        return 0x04;
    default:
        return 0;
    }
}

void setBit(std::atomic<uint8_t>& byte, uint8_t bit, bool on) {
    if (on)
        byte.fetch_or(bit);
    else
        byte.fetch_and(uint8_t(~bit));
}

} // namespace

std::optional<uint32_t> MixerValues::get(uint32_t valueId) const {
    if (valueId == kMixerAux)
        return (m_stateByte.load() & kMixerAuxBit) != 0 ? 1u : 0u;
    if (const uint8_t bit = userBit(valueId))
        return (m_userByte.load() & bit) != 0 ? 1u : 0u;
    return std::nullopt;
}

MixerValues::SetResult MixerValues::set(uint32_t valueId, uint32_t value) {
    if (valueId == kMixerAux) {
        setBit(m_stateByte, kMixerAuxBit, value != 0);
        return SetResult::SendMixerMode;
    }
    if (const uint8_t bit = userBit(valueId)) {
        setBit(m_userByte, bit, value != 0);
        return SetResult::Stored;
    }
    return SetResult::NotMine;
}

void MixerValues::reset() {
    m_userByte.store(0);
    m_stateByte.store(kStateAtStart);
}

} // namespace OV::QHL2::SERVER
