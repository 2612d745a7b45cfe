#pragma once

// The models' own control handlers and the bar meters of the DJ models.
//
// A flag handler watches single bits of one payload byte, a selector handler two-bit fields of a little-endian
// word; each change is traced and sent as a value-changed event (type 16, index = the value id, value = the new
// bits). Their states live in the device (atomics, so that value requests on other threads read them) and they
// send no begin and end events.

#include "devices/ControlHandlers.h"

#include "OV/QHL2/Interfaces.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace OV::QHL2 {

struct SwitchField {
    uint8_t shift = 0; // the field's lowest bit
    uint32_t valueId = 0;
    const char* format = ""; // "%s: ... changed to %d\n"
    const char* category = "";
};

class FlagBitsHandler : public ControlHandler {
public:
    // Single bits of the byte at the payload offset; reset also clears clearedWord when given.
    FlagBitsHandler(std::span<const SwitchField> bits, std::atomic<uint8_t>& state,
                    std::atomic<uint16_t>* clearedWord = nullptr);
    void resetState() override;
    void begin() override {}
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override {}

private:
    std::span<const SwitchField> m_bits;
    std::atomic<uint8_t>& m_state;
    std::atomic<uint16_t>* m_clearedWord;
};

class SelectorBitsHandler : public ControlHandler {
public:
    // Two-bit fields of the little-endian word at the payload offset. Its reset does nothing (the flag handler of
    // the same report clears the word).
    SelectorBitsHandler(std::span<const SwitchField> fields, std::atomic<uint16_t>& state);
    void resetState() override {}
    void begin() override {}
    void handle(ReportPayload payload, uint32_t offset) override;
    void end() override {}

private:
    std::span<const SwitchField> m_fields;
    std::atomic<uint16_t>& m_state;
};

// Bar meters of c LEDs: the first trunc((c - 1) x level + 0.5) LEDs (at most c - 1) take brightness step 2, the
// rest of the bar is cleared; a level above 1.0 or the peak flag lights the last LED too. Levels below 0.0 and
// NaN count as 0.0.
struct BarLayout {
    uint16_t firstLED = 0;
    uint8_t length = 0;
};

class BarMeter : public Interfaces::LevelMeter {
public:
    BarMeter(Interfaces::LEDs& leds, std::span<const BarLayout> bars, uint32_t meterCount)
        : m_leds(leds), m_bars(bars), m_meterCount(meterCount) {}
    uint32_t getMeterCount() const override { return m_meterCount; }
    bool setLevel(uint32_t meter, float level, bool peak) override;

private:
    Interfaces::LEDs& m_leds;
    std::span<const BarLayout> m_bars;
    uint32_t m_meterCount;
};

} // namespace OV::QHL2
