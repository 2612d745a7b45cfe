/*
 * Holds the current state of a device's controls, sized once from the counts given at
 * construction. Buttons are packed 32 to a word and reached through a bounds check, so an index
 * past the count reads as released and a write to it is dropped. A reset goes through every
 * control but keeps the number of controls.
 */
#include "input/InputState.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

// The word count rounds up: 33 buttons give (33 + 31) / 32 = 2 words, 0 buttons give none.
InputState::InputState(const InputCounts& counts, const ERPNoiseToleranceSource& owner)
    : m_counts(counts), m_buttonWords((counts.buttons + 31) / 32, 0),
      m_encoderPositions(counts.encoders, kUnknownPosition), m_jogPositions(counts.jogwheels, kUnknownPosition),
      m_touchValues(counts.touchstrips, {0, 0}) {
    m_potis.reserve(counts.potis);
    for (uint32_t i = 0; i < counts.potis; ++i) {
        m_potis.emplace_back(i);
    }
    // One of the two ERP lists is filled and the other stays empty, so reset() can loop over both.
    if (counts.dualByteERPs) {
        m_dualByteERPs.reserve(counts.erps);
        for (uint32_t i = 0; i < counts.erps; ++i) {
            m_dualByteERPs.emplace_back(owner, i);
        }
    } else {
        m_erps.reserve(counts.erps);
        for (uint32_t i = 0; i < counts.erps; ++i) {
            m_erps.emplace_back(i);
        }
    }
    m_pedals.reserve(counts.pedals);
    for (uint32_t i = 0; i < counts.pedals; ++i) {
        m_pedals.emplace_back(i);
    }
    m_jogTops.resize(counts.jogTops);
    for (uint32_t i = 0; i < counts.jogTops; ++i) {
        m_jogTops[i].setIndex(i);
    }
}

bool InputState::button(uint32_t index) const {
    // The range test comes first because it guards the word access; index 37 is bit 5 of word 1.
    return index < m_counts.buttons && ((m_buttonWords[index / 32] >> (index % 32)) & 1u) != 0;
}

void InputState::toggleButton(uint32_t index) {
    if (index < m_counts.buttons) {
        m_buttonWords[index / 32] ^= 1u << (index % 32);
    }
}

void InputState::setButton(uint32_t index, bool pressed) {
    if (button(index) != pressed) {
        toggleButton(index);
    }
}

void InputState::reset() {
    std::fill(m_buttonWords.begin(), m_buttonWords.end(), 0);
    std::fill(m_encoderPositions.begin(), m_encoderPositions.end(), kUnknownPosition);
    std::fill(m_jogPositions.begin(), m_jogPositions.end(), kUnknownPosition);
    std::fill(m_touchValues.begin(), m_touchValues.end(), std::array<uint16_t, 2>{0, 0});
    for (auto& poti : m_potis) {
        poti.reset();
    }
    for (auto& erp : m_erps) {
        erp.reset();
    }
    for (auto& erp : m_dualByteERPs) {
        erp.reset();
    }
    for (auto& pedal : m_pedals) {
        pedal.clear();
    }
    for (auto& top : m_jogTops) {
        top.reset();
    }
}

} // namespace OV::QHL2::SERVER
