#pragma once

// A MIDI port that another program offers on the loopback bus, for tests of what this program sends into such ports:
// every message that arrives in its input direction is kept. A held port's owner stops reading until it is released,
// as an owner that does not read would.

#include "platform/midi/MidiLoopback.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace OV::TestSupport {

class LoopbackPortOwner {
public:
    explicit LoopbackPortOwner(const std::string& name, bool held = false) : m_held(held) {
        const auto index = m_bus.addPort("ovtest", name, name);
        if (!index)
            return;
        m_index = *index;
        const auto handle = m_bus.connect("ovtest", m_index, 0, [this](const uint8_t* bytes, size_t length) {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return !m_held; });
            m_received.emplace_back(bytes, bytes + length);
        });
        if (handle)
            m_handle = *handle;
    }
    ~LoopbackPortOwner() {
        release();
        if (m_handle != 0)
            (void)m_bus.disconnect(m_handle, 0);
        if (m_index >= 0)
            (void)m_bus.removePort("ovtest", m_index);
    }
    bool ready() const { return m_handle != 0; }
    std::vector<std::vector<uint8_t>> received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    void remove() {
        (void)m_bus.disconnect(m_handle, 0);
        (void)m_bus.removePort("ovtest", m_index);
        m_handle = 0;
        m_index = -1;
    }

private:
    Platform::LoopbackMidiBus m_bus;
    int m_index = -1;
    Platform::MidiBus::Handle m_handle = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    std::vector<std::vector<uint8_t>> m_received;
};

} // namespace OV::TestSupport
