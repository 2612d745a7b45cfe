#pragma once

// Audio as the streaming engine keeps it: per-channel rings of 32-bit samples holding 24-bit values
// (sign-extended), and the shared buffer of a user-mode streaming client that periods are copied to and from.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace OV::Drivers {

// The shared buffer of a user-mode streaming client, over memory it mapped. The sizes are the ones checked when the
// buffer was locked: the client may write the header at any time, so no size is read from it again; only the
// channel masks and the two period counters are.
class SharedAudioBuffer {
public:
    static constexpr size_t kTotalSizeOffset = 0;
    static constexpr size_t kBufferSizeOffset = 4;
    static constexpr size_t kInputChannelsOffset = 8;
    static constexpr size_t kOutputChannelsOffset = 12;
    static constexpr size_t kInputMaskOffset = 16;
    static constexpr size_t kInputMaskHighOffset = 20;
    static constexpr size_t kOutputMaskOffset = 24;
    static constexpr size_t kOutputMaskHighOffset = 28;
    static constexpr size_t kInputCounterOffset = 32;
    static constexpr size_t kOutputCounterOffset = 36;
    static constexpr size_t kPeriodsOffset = 40;
    static constexpr uint32_t kPeriods = 4;

    // The total size of a buffer of these dimensions, in 64 bits.
    static uint64_t totalSize(uint64_t bufferSize, uint64_t inputChannels, uint64_t outputChannels);

    SharedAudioBuffer() = default;
    // memory must hold totalSize(bufferSize, inputChannels, outputChannels) bytes.
    SharedAudioBuffer(std::span<uint8_t> memory, uint32_t bufferSize, uint32_t inputChannels, uint32_t outputChannels);

    bool isValid() const { return !m_memory.empty(); }
    uint32_t bufferSize() const { return m_bufferSize; }
    uint32_t inputChannels() const { return m_inputChannels; }
    uint32_t outputChannels() const { return m_outputChannels; }

    uint32_t readHeader(size_t offset) const;
    void writeHeader(size_t offset, uint32_t value);
    // A period counter, read after (acquire) and written after (release) the periods it counts: the client on the
    // other side of the memory sees the samples before the counter that names them.
    uint32_t loadCounter(size_t offset) const;
    void storeCounter(size_t offset, uint32_t value);
    // Channel i's block of period p (modulo 4).
    int32_t* inputBlock(uint32_t period, uint32_t channel) const;
    const int32_t* outputBlock(uint32_t period, uint32_t channel) const;

private:
    std::span<uint8_t> m_memory;
    uint32_t m_bufferSize = 0;
    uint32_t m_inputChannels = 0;
    uint32_t m_outputChannels = 0;
};

class AudioBuffer {
public:
    static constexpr uint32_t kMaxChannels = 16;
    static constexpr uint32_t kMinFrames = 3;
    static constexpr int32_t kSampleMax = 0x7FFFFF;
    static constexpr int32_t kSampleMin = -0x800000;

    AudioBuffer() = default;
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // False for more than 16 channels, fewer than 3 frames, or when memory runs out (all freed then).
    bool init(uint32_t channels, uint32_t frames);
    void free();
    // Zeroes every channel; read 0, and write = prefill when below the capacity.
    void silence(uint32_t prefill);
    void silenceNumWriteSamples(uint32_t frames);
    void copyFromOutput(const SharedAudioBuffer& shared, uint32_t period, bool advance);
    void copyToInput(SharedAudioBuffer& shared, uint32_t period, uint32_t& fill, bool advance);
    static void mix(AudioBuffer& mixBuffer, AudioBuffer& client, uint32_t frames, uint32_t clientIndex,
                    uint32_t clientCount);

    uint32_t channels() const { return m_channels; }
    uint32_t capacity() const { return m_capacity; }
    uint32_t readPosition() const { return m_read; }
    uint32_t writePosition() const { return m_write; }
    uint32_t available() const { return m_capacity == 0 ? 0 : (m_write + m_capacity - m_read) % m_capacity; }
    uint32_t freeFrames() const { return m_capacity == 0 ? 0 : m_capacity - 1 - available(); }
    bool isFull() const { return m_capacity != 0 && (m_write + 1) % m_capacity == m_read; }
    int32_t* channel(uint32_t index) const { return m_samples[index]; }

    void advanceWrite(uint32_t frames) { m_write = (m_write + frames) % m_capacity; }
    void advanceRead(uint32_t frames) { m_read = (m_read + frames) % m_capacity; }

private:
    uint32_t m_channels = 0;
    uint32_t m_capacity = 0;
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    std::array<int32_t*, kMaxChannels> m_samples{};
};

} // namespace OV::Drivers
