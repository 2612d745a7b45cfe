#pragma once

// The input side of one controller: its layout, input state and event messages, and the input mutex that keeps
// decoding to one thread at a time. The input thread, a poll (at start, on a focus change, on resume), the input
// reset and the calibration commands all go through it; it is taken before any of the controller's leveled locks
// (the decoders hand their messages on while holding it). The mutex is recursive: a client served directly on the
// input thread may reach the controller's settings, which take it again.

#include "input/EventMessages.h"
#include "input/FX2InputDecoders.h"
#include "input/InputDecoders.h"
#include "input/InputLayouts.h"
#include "input/InputState.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

namespace OV::QHL2::SERVER {

class HIDReportInput {
public:
    static constexpr std::size_t kMaxReportLength = 256;
    // Reads the current state of the report whose id byte 0 holds; true on success.
    using ReportReader = std::function<bool(std::span<uint8_t> report)>;

    // The owner answers the dual-wiper tolerance, the sink takes the messages; both outlive this object.
    HIDReportInput(const ModelInputLayout& layout, const ERPNoiseToleranceSource& owner, InputEventSink& sink);

    const ModelInputLayout& layout() const { return m_layout; }

    // A report from the input thread (byte 0 the id).
    void decode(std::span<const uint8_t> report, uint64_t stamp);
    // Reads every report of the layout with one time stamp and decodes those that were read.
    void poll(const ReportReader& read, uint64_t stamp);
    // The same, only when no thread is decoding: for a caller that holds one of the controller's leveled locks,
    // which the input thread may be waiting for while it holds the input mutex, or that runs inside a decode on
    // the input thread (whose messages are still being handed on). Answers whether it polled.
    bool tryPoll(const ReportReader& read, uint64_t stamp);
    // The input reset.
    void reset();
    // Runs f with the input state under the input mutex (calibration commands, device values of the controls).
    template <typename F> decltype(auto) withInput(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_state);
    }
    // A switch byte as the last decoded report left it, read without the input mutex (for the LED output, which
    // runs under locks that the input thread takes while it holds the mutex).
    uint8_t switchByte(std::size_t slot) const { return m_state.switchByte(slot); }

private:
    void pollLocked(const ReportReader& read, uint64_t stamp);

    std::recursive_mutex m_mutex;
    bool m_decoding = false; // under the mutex: a decode or poll is under way
    const ModelInputLayout& m_layout;
    InputState m_state;
    EventMessages m_messages;
    InputEventSink& m_sink;
};

class FX2EventInput {
public:
    FX2EventInput(const FX2InputLayout& layout, const ERPNoiseToleranceSource& owner, InputEventSink& sink,
                  S4MK1Controls* s4Controls = nullptr);

    const FX2InputLayout& layout() const { return m_layout; }

    void onControls(std::span<const uint8_t> payload, uint64_t stamp);
    void onAnalog(std::span<const uint8_t> payload, uint64_t stamp);
    void onERPs(std::span<const uint8_t> payload, uint64_t stamp);
    void onPads(std::span<const uint8_t> payload, uint64_t stamp);
    // The device started with this hardware revision (the S4 MK1's press suppression).
    void start(uint32_t hardwareRevision);
    void reset();
    // The S4 MK1 runs from its power supply (its last control event said so).
    bool onMainsPower() const { return m_s4.onMainsPower(); }
    template <typename F> decltype(auto) withInput(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(m_state);
    }

private:
    InputContext context() { return {m_state, m_messages, m_sink}; }

    std::recursive_mutex m_mutex;
    const FX2InputLayout& m_layout;
    InputState m_state;
    EventMessages m_messages;
    InputEventSink& m_sink;
    S4MK1InputState m_s4;
    S4MK1Controls* m_s4Controls;
};

// The 32 data bytes of output report 0xF4 for a device command: byte 1 the command code, byte 2 the value, byte 3
// the flag. False (nothing to send) for a kind without a command code.
bool deviceCommandData(uint8_t kind, uint8_t value, uint8_t flag, std::span<uint8_t, 32> data);

} // namespace OV::QHL2::SERVER
