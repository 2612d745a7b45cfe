#include "OV/Drivers/AudioBuffer.h"

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/Pool.h"

#include <algorithm>
#include <cstring>

namespace OV::Drivers {

uint64_t SharedAudioBuffer::totalSize(uint64_t bufferSize, uint64_t inputChannels, uint64_t outputChannels) {
    return bufferSize * (inputChannels + outputChannels) * 4 * kPeriods + kPeriodsOffset;
}

SharedAudioBuffer::SharedAudioBuffer(std::span<uint8_t> memory, uint32_t bufferSize, uint32_t inputChannels,
                                     uint32_t outputChannels)
    : m_memory(memory), m_bufferSize(bufferSize), m_inputChannels(inputChannels), m_outputChannels(outputChannels) {}

uint32_t SharedAudioBuffer::readHeader(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, m_memory.data() + offset, sizeof value);
    return value;
}

void SharedAudioBuffer::writeHeader(size_t offset, uint32_t value) {
    std::memcpy(m_memory.data() + offset, &value, sizeof value);
}

uint32_t SharedAudioBuffer::loadCounter(size_t offset) const {
    auto* word = reinterpret_cast<uint32_t*>(m_memory.data() + offset);
    return std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire);
}

void SharedAudioBuffer::storeCounter(size_t offset, uint32_t value) {
    auto* word = reinterpret_cast<uint32_t*>(m_memory.data() + offset);
    std::atomic_ref<uint32_t>(*word).store(value, std::memory_order_release);
}

int32_t* SharedAudioBuffer::inputBlock(uint32_t period, uint32_t channel) const {
    const uint64_t block = uint64_t(period % kPeriods) * (m_inputChannels + m_outputChannels) + channel;
    return reinterpret_cast<int32_t*>(m_memory.data() + kPeriodsOffset + block * m_bufferSize * 4);
}

const int32_t* SharedAudioBuffer::outputBlock(uint32_t period, uint32_t channel) const {
    return inputBlock(period, m_inputChannels + channel);
}

AudioBuffer::~AudioBuffer() {
    free();
}

bool AudioBuffer::init(uint32_t channels, uint32_t frames) {
    if (channels > kMaxChannels || frames < kMinFrames) {
        return false;
    }
    m_read = 0;
    m_write = 0;
    if (channels == m_channels && frames == m_capacity) {
        return true;
    }
    free();
    for (uint32_t i = 0; i < channels; ++i) {
        m_samples[i] = static_cast<int32_t*>(poolAllocate(size_t(frames) * 4));
        if (m_samples[i] == nullptr) {
            free();
            return false;
        }
        std::memset(m_samples[i], 0, size_t(frames) * 4);
    }
    m_channels = channels;
    m_capacity = channels == 0 ? 0 : frames;
    return true;
}

void AudioBuffer::free() {
    for (int32_t*& samples : m_samples) {
        poolFree(samples);
        samples = nullptr;
    }
    m_channels = 0;
    m_capacity = 0;
    m_read = 0;
    m_write = 0;
}

void AudioBuffer::silence(uint32_t prefill) {
    for (uint32_t i = 0; i < m_channels; ++i) {
        std::memset(m_samples[i], 0, size_t(m_capacity) * 4);
    }
    m_read = 0;
    if (prefill < m_capacity) {
        m_write = prefill;
    }
}

void AudioBuffer::silenceNumWriteSamples(uint32_t frames) {
    if (m_capacity == 0) {
        return;
    }
    const uint32_t count = std::min(frames, freeFrames());
    const uint32_t first = std::min(count, m_capacity - m_write);
    const uint32_t wrapped = count - first;
    if (wrapped != 0 && wrapped >= m_read) {
        driverPrint("AudioBuffer::silenceNumWriteSamples: output buffer overrun! (capacity: %d, available: %d, "
                    "needed: %d)\n",
                    int(m_capacity), int(available()), int(frames));
        return;
    }
    for (uint32_t i = 0; i < m_channels; ++i) {
        std::memset(m_samples[i] + m_write, 0, size_t(first) * 4);
        std::memset(m_samples[i], 0, size_t(wrapped) * 4);
    }
    advanceWrite(count);
}

void AudioBuffer::copyFromOutput(const SharedAudioBuffer& shared, uint32_t period, bool advance) {
    const uint32_t frames = shared.bufferSize();
    if (frames >= m_capacity) {
        driverPrint("AudioBuffer::copyFromOutput: output buffer too large! (capacity: %d, needed: %d)\n",
                    int(m_capacity) - 1, int(frames));
        return;
    }
    if (freeFrames() < frames) {
        driverPrint("AudioBuffer::copyFromOutput: output buffer overrun! (capacity: %d, available: %d, needed: %d)\n",
                    int(m_capacity), int(freeFrames()), int(frames));
        return;
    }
    const uint32_t mask = shared.readHeader(SharedAudioBuffer::kOutputMaskOffset);
    const uint32_t channels = std::min(m_channels, shared.outputChannels());
    const uint32_t first = std::min(frames, m_capacity - m_write);
    for (uint32_t i = 0; i < channels; ++i) {
        int32_t* ring = m_samples[i];
        if ((mask & (1u << i)) == 0) {
            std::memset(ring + m_write, 0, size_t(first) * 4);
            std::memset(ring, 0, size_t(frames - first) * 4);
            continue;
        }
        const int32_t* block = shared.outputBlock(period, i);
        std::memcpy(ring + m_write, block, size_t(first) * 4);
        std::memcpy(ring, block + first, size_t(frames - first) * 4);
    }
    if (advance) {
        advanceWrite(frames);
    }
}

void AudioBuffer::copyToInput(SharedAudioBuffer& shared, uint32_t period, uint32_t& fill, bool advance) {
    if (fill >= shared.bufferSize() || m_capacity == 0) {
        return;
    }
    const uint32_t frames = std::min(available(), shared.bufferSize() - fill);
    const uint32_t mask = shared.readHeader(SharedAudioBuffer::kInputMaskOffset);
    const uint32_t channels = std::min(m_channels, shared.inputChannels());
    const uint32_t first = std::min(frames, m_capacity - m_read);
    for (uint32_t i = 0; i < channels; ++i) {
        if ((mask & (1u << i)) == 0) {
            continue;
        }
        int32_t* block = shared.inputBlock(period, i) + fill;
        std::memcpy(block, m_samples[i] + m_read, size_t(first) * 4);
        std::memcpy(block + first, m_samples[i], size_t(frames - first) * 4);
    }
    fill += frames;
    if (advance) {
        advanceRead(frames);
    }
}

void AudioBuffer::mix(AudioBuffer& mixBuffer, AudioBuffer& client, uint32_t frames, uint32_t clientIndex,
                      uint32_t clientCount) {
    if (frames >= mixBuffer.m_capacity) {
        driverPrint("AudioBuffer::mix: mix buffer too small! (capacity: %d, needed: %d)\n",
                    int(mixBuffer.m_capacity) - 1, int(frames));
        return;
    }
    const bool last = clientIndex + 1 == clientCount;
    if (client.available() < frames) {
        driverPrint("AudioBuffer::mix: output buffer underrun! (needed: %d, available: %d)\n", int(frames),
                    int(client.available()));
        if (last) {
            mixBuffer.advanceWrite(frames);
        }
        return;
    }
    const uint32_t capacity = mixBuffer.m_capacity;
    if (clientIndex == 0) {
        // The mix's unread frames move to its start.
        const uint32_t unread = mixBuffer.available();
        for (uint32_t c = 0; c < mixBuffer.m_channels; ++c) {
            int32_t* samples = mixBuffer.m_samples[c];
            if (mixBuffer.m_read + unread <= capacity) {
                std::memmove(samples, samples + mixBuffer.m_read, size_t(unread) * 4);
            } else {
                std::rotate(samples, samples + mixBuffer.m_read, samples + capacity);
            }
        }
        mixBuffer.m_read = 0;
        mixBuffer.m_write = unread;
    }
    const uint32_t channels = std::min(mixBuffer.m_channels, client.m_channels);
    for (uint32_t c = 0; c < channels; ++c) {
        int32_t* mix = mixBuffer.m_samples[c];
        const int32_t* from = client.m_samples[c];
        uint32_t at = mixBuffer.m_write;
        uint32_t read = client.m_read;
        for (uint32_t f = 0; f < frames; ++f) {
            int32_t sample = clientIndex == 0 ? from[read] : mix[at] + from[read];
            if (last) {
                sample = std::clamp(sample, kSampleMin, kSampleMax);
            }
            mix[at] = sample;
            at = at + 1 == capacity ? 0 : at + 1;
            read = read + 1 == client.m_capacity ? 0 : read + 1;
        }
    }
    client.advanceRead(frames);
    if (last) {
        mixBuffer.advanceWrite(frames);
    }
}

} // namespace OV::Drivers
