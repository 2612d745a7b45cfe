#pragma once

// What a controller remembers of its controls between two reports, and the conditioning objects of its analog
// controls, made once from the model's counts. Everything here belongs to the input side: the controller's input
// mutex keeps decoding, polling, the input reset and the calibration commands from running at the same time.

#include "OV/QHL2/SERVER/conditioning/ERPDecoder.h"
#include "OV/QHL2/SERVER/conditioning/JogPushCalibrator.h"
#include "OV/QHL2/SERVER/conditioning/PedalInput.h"
#include "OV/QHL2/SERVER/conditioning/PotiCalibrator.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::QHL2::SERVER {

inline constexpr int32_t kUnknownPosition = -999;

struct InputCounts {
    uint32_t buttons = 0;
    uint32_t encoders = 0; // 4-bit encoders (or the position slots of a model that shares them)
    uint32_t potis = 0;    // potentiometer channels
    uint32_t erps = 0;     // endless potentiometers
    uint32_t jogwheels = 0;
    uint32_t touchstrips = 0;
    uint32_t pedals = 0;
    uint32_t pads = 0;
    uint32_t jogTops = 0;      // pressure-sensing jog tops
    uint32_t potiBase = 0;     // first 'eN' index of the potentiometers
    uint32_t erpBase = 0;      // first 'eN' index of the endless potentiometers
    bool dualByteERPs = false; // the endless potentiometers are read as two wiper bytes
};

class InputState {
public:
    static constexpr std::size_t kSwitchSlots = 8;

    // The owner answers the dual-wiper decoders' noise tolerance; it must outlive the state.
    InputState(const InputCounts& counts, const ERPNoiseToleranceSource& owner);
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    const InputCounts& counts() const { return m_counts; }

    bool button(uint32_t index) const;
    void toggleButton(uint32_t index);
    void setButton(uint32_t index, bool pressed);

    int32_t& encoderPosition(std::size_t index) { return m_encoderPositions[index]; }
    int32_t& jogPosition(std::size_t index) { return m_jogPositions[index]; }
    std::array<uint16_t, 2>& touchValues(std::size_t index) { return m_touchValues[index]; }
    // The switch bytes are written under the input mutex only, but read without it too: the LED output of a model
    // whose LEDs follow its switches runs under locks that the input thread takes while it holds the input mutex.
    uint8_t switchByte(std::size_t slot) const { return m_switchBytes[slot].load(std::memory_order_relaxed); }
    void setSwitchByte(std::size_t slot, uint8_t value) { m_switchBytes[slot].store(value, std::memory_order_relaxed); }
    uint32_t& deckModeFlags() { return m_deckModeFlags; }

    std::vector<PotiCalibrator>& potis() { return m_potis; }
    std::vector<ERPDecoder>& erps() { return m_erps; }
    std::vector<DualByteERPDecoder>& dualByteERPs() { return m_dualByteERPs; }
    std::vector<PedalInput>& pedals() { return m_pedals; }
    std::vector<JogPushCalibrator>& jogTops() { return m_jogTops; }

    // The input reset: buttons released, positions unknown, touch strips at zero, every conditioning object
    // reset as its own rules say. The switch states stay (notifications follow differences from them).
    void reset();

private:
    InputCounts m_counts;
    std::vector<uint32_t> m_buttonWords;
    std::vector<int32_t> m_encoderPositions;
    std::vector<int32_t> m_jogPositions;
    std::vector<std::array<uint16_t, 2>> m_touchValues;
    std::array<std::atomic<uint8_t>, kSwitchSlots> m_switchBytes{};
    uint32_t m_deckModeFlags = 0;
    std::vector<PotiCalibrator> m_potis;
    std::vector<ERPDecoder> m_erps;
    std::vector<DualByteERPDecoder> m_dualByteERPs;
    std::vector<PedalInput> m_pedals;
    std::vector<JogPushCalibrator> m_jogTops;
};

} // namespace OV::QHL2::SERVER
