#pragma once

// Control handlers: each reads one block of controls of one kind out of an input report payload (the bytes after
// the report id), keeps the last state of every control, and sends a DeviceEvent for every control that changed.
// They never read or write the device and never allocate while handling a report. Not safe for two threads at
// once: the device dispatches one report at a time.

#include "OV/QHL2/SERVER/devices/DeviceEvent.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace OV::QHL2 {

using ReportPayload = std::span<const uint8_t>;

class ControlHandler {
public:
    // blockSize: the bytes the handler reads from its payload offset on; the device skips the handler for a
    // payload that does not hold the whole block.
    explicit ControlHandler(size_t blockSize, DeviceEventCallback callback = {})
        : m_callback(std::move(callback)), m_blockSize(blockSize) {}
    virtual ~ControlHandler() = default;
    ControlHandler(const ControlHandler&) = delete;
    ControlHandler& operator=(const ControlHandler&) = delete;

    virtual void resetState() = 0;
    virtual void begin() = 0;
    virtual void handle(ReportPayload payload, uint32_t offset) = 0;
    virtual void end() = 0;

    void setEventCallback(const DeviceEventCallback& callback) { m_callback = callback; }
    size_t blockSize() const { return m_blockSize; }

protected:
    bool hasCallback() const { return static_cast<bool>(m_callback); }
    void send(const DeviceEvent& event) const {
        if (m_callback) {
            m_callback(event);
        }
    }

private:
    DeviceEventCallback m_callback;
    size_t m_blockSize;
};

// States of one block of controls, all set to the initial state at construction and by resetState. bool states
// are packed bits; the pair state takes the low 16 bits of the initial state as first, the high 16 as second.
template <class T> class ControlHandlerWithState : public ControlHandler {
public:
    ControlHandlerWithState(uint32_t count, uint32_t initialState, uint32_t firstIndex, uint32_t kind, size_t blockSize,
                            DeviceEventCallback callback)
        : ControlHandler(blockSize, std::move(callback)), m_count(count), m_initialState(initialState),
          m_firstIndex(firstIndex), m_kind(kind) {
        if constexpr (std::is_same_v<T, bool>) {
            m_bits.assign((count + 31) / 32, 0);
        } else {
            m_states.resize(count);
        }
        resetState();
    }

    void resetState() override {
        if constexpr (std::is_same_v<T, bool>) {
            std::fill(m_bits.begin(), m_bits.end(), m_initialState != 0 ? ~0u : 0u);
            if (m_count % 32 != 0 && !m_bits.empty()) {
                m_bits.back() &= (1u << (m_count % 32)) - 1; // bits beyond the count stay 0
            }
        } else if constexpr (std::is_same_v<T, std::pair<unsigned short, unsigned short>>) {
            std::fill(m_states.begin(), m_states.end(),
                      T(static_cast<unsigned short>(m_initialState & 0xFFFF),
                        static_cast<unsigned short>(m_initialState >> 16)));
        } else {
            std::fill(m_states.begin(), m_states.end(), static_cast<T>(m_initialState));
        }
    }
    void begin() override { send(DeviceEvent{kBeginEvent, 0, m_kind}); }
    void end() override { send(DeviceEvent{kEndEvent, 0, m_kind}); }

    uint32_t count() const { return m_count; }
    uint32_t firstIndex() const { return m_firstIndex; }
    uint32_t kind() const { return m_kind; }
    T state(uint32_t i) const {
        if constexpr (std::is_same_v<T, bool>) {
            return (m_bits[i / 32] >> (i % 32)) & 1u;
        } else {
            return m_states[i];
        }
    }

protected:
    void setState(uint32_t i, T value) {
        if constexpr (std::is_same_v<T, bool>) {
            if (value) {
                m_bits[i / 32] |= 1u << (i % 32);
            } else {
                m_bits[i / 32] &= ~(1u << (i % 32));
            }
        } else {
            m_states[i] = value;
        }
    }

private:
    uint32_t m_count;
    uint32_t m_initialState;
    uint32_t m_firstIndex;
    uint32_t m_kind;
    std::vector<T> m_states;      // every state type but bool
    std::vector<uint32_t> m_bits; // bool
};

class ButtonHandler : public ControlHandlerWithState<bool> {
public:
    ButtonHandler(uint32_t count, DeviceEventCallback callback = {}, uint32_t firstIndex = 0);
    void handle(ReportPayload payload, uint32_t offset) override;
    uint32_t bitCount() const { return count(); }
};

// 4-bit counters, two per byte (low nibble first); steps of -7..8 per report.
class EncoderHandler : public ControlHandlerWithState<int> {
public:
    static constexpr int kUnread = -999;
    EncoderHandler(uint32_t count, DeviceEventCallback callback = {}, uint32_t firstIndex = 0);
    void handle(ReportPayload payload, uint32_t offset) override;
};

// Endless potentiometers: 16-bit positions that wrap at 1000.
class ERPHandler : public ControlHandlerWithState<int> {
public:
    static constexpr int kUnread = -999;
    ERPHandler(uint32_t count, DeviceEventCallback callback = {}, uint32_t firstIndex = 0);
    void handle(ReportPayload payload, uint32_t offset) override;
};

// Potentiometers, faders and pedals: 16-bit values limited to range - 1, sent as value / (range - 1).
class AnalogControlHandler : public ControlHandlerWithState<unsigned int> {
public:
    static constexpr unsigned int kUnread = 0xFFFFFFFF;
    AnalogControlHandler(uint32_t count, uint32_t range, uint32_t kind, DeviceEventCallback callback = {},
                         uint32_t firstIndex = 0);
    void handle(ReportPayload payload, uint32_t offset) override;
    // Sends every stored value again between a handler begin and end; controls never read are skipped.
    void resendValues();
    uint32_t range() const { return m_range; }

private:
    float scaled(unsigned int value) const;

    uint32_t m_range;
    const char* m_dataCategory;
    const char* m_eventCategory;
};

class PotiHandler : public AnalogControlHandler {
public:
    PotiHandler(uint32_t count, uint32_t range, DeviceEventCallback callback = {}, uint32_t firstIndex = 0);
};

// Jog wheels: 10-bit positions with a 22-bit time stamp, four bytes per wheel.
class JogwheelHandler : public ControlHandlerWithState<int> {
public:
    static constexpr int kUnread = -999;
    JogwheelHandler(uint32_t count, DeviceEventCallback callback = {});
    void handle(ReportPayload payload, uint32_t offset) override;

private:
    uint8_t m_tag = 0;
    uint32_t m_range = 1024;
};

// Touch strips: three 16-bit words per strip; the last two are the state, the first goes along as aux.
class TouchstripHandler : public ControlHandlerWithState<std::pair<unsigned short, unsigned short>> {
public:
    TouchstripHandler(uint32_t count, DeviceEventCallback callback = {}, uint32_t firstIndex = 0);
    void handle(ReportPayload payload, uint32_t offset) override;
};

} // namespace OV::QHL2
