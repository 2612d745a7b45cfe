/*
 * Implements the records that hold pointers: a pin's channel pointers, and a saved state that
 * either refers to outside bytes or owns a buffer. While a state owns bytes, its data pointer is
 * the start of that buffer.
 */
#include "OV/HOSTING/PluginRecords.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace OV::HOSTING {

void VSTAudioPin::setBuffers(std::uint32_t frameCount, float* const* channels) {
    m_frameCount = frameCount;
    // A null array changes the frame count and keeps the old pointers. Otherwise it must hold at
    // least as many entries as the pin has channels.
    if (channels != nullptr) {
        std::copy_n(channels, m_channels.size(), m_channels.begin());
    }
}

// Moving the buffer's owner does not move the buffer, so the copied data pointer stays valid. The
// source ends up empty, with kind 0.
PluginState::PluginState(PluginState&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_owned(std::move(other.m_owned)), m_kind(std::exchange(other.m_kind, kStateNone)) {}

PluginState& PluginState::operator=(PluginState&& other) noexcept {
    if (this != &other) {
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_owned = std::move(other.m_owned);
        m_kind = std::exchange(other.m_kind, kStateNone);
    }
    return *this;
}

bool PluginState::assign(const void* data, std::uint64_t size, bool copy, std::int32_t kind) {
    m_owned.reset();
    m_data = nullptr;
    m_size = size;
    m_kind = kind >= 8 ? kStateNone : kind;
    if (!copy) {
        m_data = data;
    } else if (size > 0) {
        m_owned = std::make_unique<std::uint8_t[]>(size);
        // Null data with a size gives an owned buffer of zeros, since make_unique clears it.
        if (data != nullptr) {
            std::memcpy(m_owned.get(), data, size);
        }
        m_data = m_owned.get();
    }
    return true;
}

void PluginState::adopt(std::unique_ptr<std::uint8_t[]> data, std::uint64_t size, std::int32_t kind) {
    m_owned = std::move(data);
    // Taken from the member, because the parameter is already empty after the move.
    m_data = m_owned.get();
    m_size = size;
    m_kind = kind >= 8 ? kStateNone : kind;
}

} // namespace OV::HOSTING
