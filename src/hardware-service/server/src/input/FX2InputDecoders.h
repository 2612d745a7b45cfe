#pragma once

// The input of the models on the maker's USB driver: per driver event type (controls, analog inputs, endless
// potentiometers, pads) the decoder each model uses, and the decoders only one model has (the Zeffa encoder
// counter, the Tolvo 2's active-low buttons, the S4 MK1's controls with their press suppression and its analog
// block with the jog tops).
//
// A payload shorter than what its model's decoder reads is dropped with a "Device" error line.

#include "input/InputDecoders.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace OV::QHL2::SERVER {

enum class FX2ControlDecoder : uint8_t { None, Buttons, Zeffa, Tolvo2, S4MK1, X1MK1 };
enum class FX2AnalogDecoder : uint8_t { None, PedalsBigEndian, S4MK1, X1MK1 };

struct FX2InputLayout {
    std::string_view model; // the model's class name
    InputCounts counts;
    FX2ControlDecoder controls;
    FX2AnalogDecoder analog;
    std::span<const WiperChannels> erpChannels; // event type 2
    bool pads = false;                          // event 0xE0: 32 pad words from payload byte 4
};

const FX2InputLayout* findFX2InputLayout(std::string_view model);
std::span<const FX2InputLayout> fx2InputLayouts();

// What the S4 MK1's control decoder keeps besides the shared input state.
class S4MK1InputState {
public:
    static constexpr std::size_t kButtons = 96;
    static constexpr uint32_t kSuppressionRevision = 9; // devices below it bounce
    static constexpr uint64_t kSuppressionNs = 50'000'000;

    // The device started: devices of a hardware revision below 9 get the press-suppression table.
    void start(uint32_t hardwareRevision);
    // The input reset: no suppression table, both mode-combination flags clear.
    void reset();
    bool suppressesPresses() const { return m_lastPress.has_value(); }

    // Status bit 0 of the last control event: the unit runs from its power supply. Read by the LED output without
    // the input mutex; kept across an input reset like the detector bits it mirrors.
    bool onMainsPower() const { return m_onMainsPower.load(std::memory_order_relaxed); }

    std::optional<std::array<uint64_t, kButtons>> m_lastPress;
    bool m_firstCombination = false;
    bool m_secondCombination = false;
    std::atomic<bool> m_onMainsPower{false};
};

// What the S4 MK1 asks of its controller beyond the event operations.
class S4MK1Controls {
public:
    // "Spindra Dirix S4 FootSwitchMode": non-zero reads the footswitch from bit 1, zero from bit 2.
    virtual uint32_t footswitchMode() const = 0;
    // Both mode-combination buttons are held: switch the device mode.
    virtual void switchMode() = 0;

protected:
    ~S4MK1Controls() = default;
};

// Driver event type 4 (controls), 3 (analog), 2 (endless potentiometers) and 0xE0 (pads) of a model. Each answers
// whether the payload was decoded.
bool decodeFX2Controls(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                       uint64_t stamp, S4MK1InputState* s4 = nullptr, S4MK1Controls* s4Controls = nullptr);
bool decodeFX2Analog(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                     uint64_t stamp);
bool decodeFX2ERPs(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                   uint64_t stamp);
bool decodeFX2Pads(const FX2InputLayout& layout, InputContext& context, std::span<const uint8_t> payload,
                   uint64_t stamp);

// The single-model decoders.
void decodeZeffaControls(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp);
void decodeTolvo2Buttons(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp);
void decodeS4MK1Controls(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp, S4MK1InputState& s4,
                         S4MK1Controls& controls);
void decodeS4MK1Analog(InputContext& context, std::span<const uint8_t> payload, uint64_t stamp);

// The payload bytes each decoder reads.
inline constexpr std::size_t kZeffaControlsLength = 5;
inline constexpr std::size_t kS4MK1ControlsLength = 32;
inline constexpr std::size_t kS4MK1AnalogLength = 92; // 40 big-endian channels and six 2-byte group headers
inline constexpr std::size_t kX1MK1ControlsLength = 7;
inline constexpr std::size_t kFX2PadOffset = 4;
inline constexpr std::size_t kFX2PadPayloadLength = kFX2PadOffset + 2 * kPadFrameWords;

} // namespace OV::QHL2::SERVER
