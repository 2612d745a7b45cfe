#pragma once

// The LED outputs of the driver-device models, each sent with the model's vendor command at every update:
// - the audio interface: command 5, one bit per lit LED;
// - the pedal boards: command 5, the LEDs packed with the four seven-segment positions, in one of two layouts;
// - the Zeffa models: command 12 with the 32 stored bytes unconverted, LED 30 first set to the screen backlight;
// - the first X1: command 12 with 31 converted bytes, the last one lit only in MIDI mode;
// - the first groove box: command 12 in two frames of 32, scaled down when the estimated current is too high;
// - the first S4: only the changed LEDs, as (index, byte) pairs 16 to a frame of command 12; the LEDs of a frame
//   whose write failed go out again at the next update.

#include "OV/QHL2/SERVER/outputs/LEDWriter.h"

#include "OV/QHL2/Interfaces.h"

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <optional>
#include <vector>

namespace OV::QHL2::SERVER::Outputs {

class AudioInterfaceLEDs : public LEDWriter {
public:
    static constexpr uint32_t kLEDCount = 4;
    static std::array<uint8_t, 8> build(const Interfaces::LEDsV1& store);
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;
};

// The four seven-segment positions of a pedal board, one segment byte each (bit 0 a ... bit 6 g), kept as one
// word whose byte k is position 3 - k. Changing a position marks the LED store dirty through onChange.
class SegmentDigits : public Interfaces::LEDDisplay {
public:
    static constexpr uint8_t kDigitSegments[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};

    explicit SegmentDigits(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}

    uint32_t getDigitCount() const override { return 4; }
    // False for a position above 3 or a byte equal to the stored one.
    bool setSegments(uint32_t position, uint32_t segments) override;
    // False for a position above 3 or a digit above 9; the extra bits are not used.
    bool setDigit(uint32_t position, uint32_t digit, uint32_t extraBits) override;

    uint8_t position(uint32_t p) const { return p > 3 ? 0 : uint8_t(word() >> (8 * (3 - p))); }
    uint32_t word() const { return m_word.load(std::memory_order_acquire); }
    // The whole buffer at once (the pedal board's display word).
    void setWord(uint32_t word) { m_word.store(word, std::memory_order_release); }
    // Positions 1-3 cleared, position 0 kept.
    void clearPositionsAfterFirst() { m_word.fetch_and(0xFF000000u, std::memory_order_acq_rel); }

private:
    std::atomic<uint32_t> m_word{0};
    std::function<void()> m_onChange;
};

class PedalBoardLEDs : public LEDWriter {
public:
    enum class Layout { Four, Three }; // all four positions, or positions 1-3 packed into two bytes
    static constexpr uint32_t kLEDCount = 9;

    PedalBoardLEDs(Layout layout, const SegmentDigits& digits) : m_layout(layout), m_digits(digits) {}
    std::array<uint8_t, 8> build(const Interfaces::LEDsV1& store) const;
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;

private:
    Layout m_layout;
    const SegmentDigits& m_digits;
};

class ZeffaLEDs : public LEDWriter {
public:
    static constexpr uint32_t kLEDCount = 32;
    static constexpr uint32_t kBacklightLED = 30;

    explicit ZeffaLEDs(std::function<uint8_t()> backlight) : m_backlight(std::move(backlight)) {}
    void prepare(Interfaces::LEDsV1& store) override;
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;

private:
    std::function<uint8_t()> m_backlight;
};

class FirstX1LEDs : public LEDWriter {
public:
    static constexpr uint32_t kLEDCount = 32; // kept; 31 are sent
    static constexpr uint32_t kSentCount = 31;

    explicit FirstX1LEDs(std::function<bool()> inMIDIMode) : m_inMIDIMode(std::move(inMIDIMode)) {}
    std::array<uint8_t, kSentCount> build(const Interfaces::LEDsV1& store) const;
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;

private:
    std::function<bool()> m_inMIDIMode;
};

class FirstGrooveBoxLEDs : public LEDWriter {
public:
    static constexpr uint32_t kLEDCount = 58; // 57 and the screen backlight
    static constexpr uint32_t kBacklightLED = 57;
    static constexpr double kPowerBudget = 350.0; // mA

    // The estimated current in mA of showing the bytes.
    static double estimateCurrent(std::span<const uint8_t, kLEDCount> values);
    // The two frames sent: each byte scaled down by budget / current when the current is above the budget.
    static std::array<std::array<uint8_t, 32>, 2> build(const Interfaces::LEDsV1& store);
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;
};

class FirstS4LEDs : public LEDWriter {
public:
    static constexpr uint32_t kLEDCount = 192;
    static constexpr uint8_t kFiller[2] = {0xFF, 0xAA};

    // onMainsPower: the device runs from its power supply (some LEDs are then dimmed).
    explicit FirstS4LEDs(std::function<bool()> onMainsPower) : m_onMainsPower(std::move(onMainsPower)) {}
    // The device byte of one LED, or nothing for an LED that is never sent.
    static std::optional<uint8_t> deviceByte(const Interfaces::LEDsV1& store, uint32_t led,
                                             const Interfaces::LEDsV1::Levels& levels, bool mainsPower);
    bool write(const Interfaces::LEDsV1& store, OutputPort& port, bool force) override;
    // The shadow back to zero, as after an input-state reset.
    void forgetShadow() override {
        m_shadow.fill(0);
        m_unsent.reset();
    }
    const std::array<uint8_t, kLEDCount>& shadow() const { return m_shadow; }

private:
    std::function<bool()> m_onMainsPower;
    std::array<uint8_t, kLEDCount> m_shadow{};
    std::bitset<kLEDCount> m_unsent; // LEDs of a frame whose write failed: sent again at the next update
};

} // namespace OV::QHL2::SERVER::Outputs
