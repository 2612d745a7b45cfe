#pragma once

// The records that cross the parts of a hosted plug-in: host identity, bus layout, audio pins, transport, parameter
// information, preset locations and saved state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::HOSTING {

// What the host tells a plug-in about itself.
struct HostIdentity {
    std::string productText;
    std::int32_t vendorVersion = 0;
};

struct BusEntry {
    std::int32_t channelCount = 0;
    bool active = false;
    std::int32_t busType = 0; // 0 main, 1 auxiliary

    bool operator==(const BusEntry&) const = default;
};

struct BusArrangement {
    std::vector<BusEntry> inputs;
    std::vector<BusEntry> outputs;

    bool operator==(const BusArrangement&) const = default;
};

// Pin directions.
inline constexpr std::int32_t kPinInputs = 0;
inline constexpr std::int32_t kPinOutputs = 1;

// The channel buffers of one bus for one block.
class AudioPin {
public:
    virtual ~AudioPin() = default;
    // Stores the frame count and as many channel pointers as the pin has channels.
    virtual void setBuffers(std::uint32_t frameCount, float* const* channels) = 0;
    virtual std::int32_t channelCount() const = 0;
    virtual std::uint32_t frameCount() const = 0;

    bool flag = false; // copied, never interpreted

protected:
    AudioPin() = default;
    AudioPin(const AudioPin&) = default;
    AudioPin& operator=(const AudioPin&) = default;
};

class VSTAudioPin final : public AudioPin {
public:
    explicit VSTAudioPin(std::int32_t channels) : m_channels(channels > 0 ? std::size_t(channels) : 0, nullptr) {}

    void setBuffers(std::uint32_t frameCount, float* const* channels) override;
    std::int32_t channelCount() const override { return static_cast<std::int32_t>(m_channels.size()); }
    std::uint32_t frameCount() const override { return m_frameCount; }
    float* channel(std::size_t index) const { return m_channels[index]; }
    // The channel pointers as one array, for hosts that hand the plug-in the array itself.
    float** channelPointers() { return m_channels.data(); }

private:
    std::vector<float*> m_channels;
    std::uint32_t m_frameCount = 0;
};

// The transport of one block.
struct ProcessContext {
    float tempo = 120.0f; // beats per minute
    std::int32_t timeSigNumerator = 4;
    std::int32_t timeSigDenominator = 4;
    bool playing = false;
    bool cycleActive = false;
    double musicalPosition = 0.0; // quarter notes
    double cycleStart = 0.0;      // quarter notes
    double cycleEnd = 0.0;        // quarter notes
};

// Parameter kinds.
inline constexpr std::int32_t kParameterContinuous = 0;
inline constexpr std::int32_t kParameterSwitch = 2;
// Extra flag of a parameter flagged by an integration-standard plug-in.
inline constexpr std::int32_t kParameterODSFlagged = 0x1000;

struct ParameterInfo {
    // Input of VST2 info(): negative = the whole text, 0 = no text, n > 0 = cut to n + 1 characters.
    std::int32_t textLength = -1;
    std::string name;
    std::string shortName;
    std::int32_t kind = kParameterContinuous;
    bool automatable = false;
    bool readOnly = false;
    bool bypass = false;
    bool fourthFlag = false; // copied, never interpreted
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    std::int32_t stepCount = 0;
    std::int32_t flags = 0;
    std::int32_t extraFlags = 0;
};

struct PresetLocation {
    std::int64_t bank = 0; // always 0 for VST2
    std::int32_t index = 0;
};

// State kinds.
inline constexpr std::int32_t kStateNone = 0;
inline constexpr std::int32_t kStateChunk = 1;
inline constexpr std::int32_t kStateParameterBank = 2;
inline constexpr std::int32_t kStateReadAsChunk = 4;
inline constexpr std::int32_t kStateODS = 6;
inline constexpr std::int32_t kStateOVSound = 7;

// A plug-in's saved state: bytes it owns or refers to, and their kind. Before a save the kind says which state is
// asked for; afterwards it says which one was given.
class PluginState {
public:
    PluginState() = default;
    explicit PluginState(std::int32_t kind) : m_kind(kind) {}
    PluginState(PluginState&& other) noexcept;
    PluginState& operator=(PluginState&& other) noexcept;
    PluginState(const PluginState&) = delete;
    PluginState& operator=(const PluginState&) = delete;
    ~PluginState() = default;

    // Forgets the current bytes (freeing owned ones), then keeps data (copy false: referred to, not owned) or a copy
    // of it (copy true and size above 0: owned). A kind of 8 or more is stored as 0. Returns true.
    bool assign(const void* data, std::uint64_t size, bool copy, std::int32_t kind);
    // Takes over bytes that are already the state's own.
    void adopt(std::unique_ptr<std::uint8_t[]> data, std::uint64_t size, std::int32_t kind);

    const void* data() const { return m_data; }
    std::uint64_t size() const { return m_size; }
    bool owned() const { return m_owned != nullptr; }
    std::int32_t kind() const { return m_kind; }
    void setKind(std::int32_t kind) { m_kind = kind; }

private:
    const void* m_data = nullptr;
    std::uint64_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_owned;
    std::int32_t m_kind = kStateNone;
};

} // namespace OV::HOSTING
