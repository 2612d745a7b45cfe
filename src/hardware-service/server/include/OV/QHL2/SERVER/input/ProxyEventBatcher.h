#pragma once

// Turns the control-handler events of a newer controller device into event messages: the device announces each
// batch of one kind with a begin and an end event; the changes between them collect in that kind's pending
// message, which the end hands on when it holds entries. Value events go to every client at once.
//
// Runs on the device's event thread; the pending messages are allocated once.

#include "OV/QHL2/SERVER/input/EventMessages.h"
#include "OV/QHL2/SERVER/input/InputDecoders.h"

#include <array>
#include <cstdint>
#include <optional>

namespace OV::QHL2 {
struct DeviceEvent;
}

namespace OV::QHL2::SERVER {

class ProxyEventBatcher {
public:
    // Event types as the device numbers them.
    enum Type : uint32_t {
        kBegin = 1,
        kEnd = 2,
        kButton = 3,
        kEncoder = 4,
        kFirstAnalog = 5, // 5-7
        kLastAnalog = 7,
        kPedal = 8,
        kFirstPad = 9, // 9-13: pad event kinds 0-4
        kLastPad = 13,
        kJogwheel = 14,
        kTouchstrip = 15,
        kValueU = 16,
        kValueF = 17,
    };
    static constexpr uint8_t kMotorJogTag = 'M';

    explicit ProxyEventBatcher(InputEventSink& sink);
    ProxyEventBatcher(const ProxyEventBatcher&) = delete;
    ProxyEventBatcher& operator=(const ProxyEventBatcher&) = delete;

    void onDeviceEvent(const DeviceEvent& event);

    // The message kind of a batch or event type; none for types that carry no entries.
    static std::optional<EventKind> kindOf(uint32_t type);
    // The kind of the batch last begun.
    uint32_t lastBegunKind() const { return m_lastBegun; }
    uint32_t pendingCount(EventKind kind) const { return writer(kind).count(); }

private:
    EventListWriter& writer(EventKind kind) { return m_writers[static_cast<std::size_t>(kind)]; }
    const EventListWriter& writer(EventKind kind) const { return m_writers[static_cast<std::size_t>(kind)]; }
    void append(EventKind kind, const DeviceEvent& event);

    InputEventSink& m_sink;
    EventMessages m_messages;
    std::array<EventListWriter, kEventKindCount> m_writers;
    uint32_t m_lastBegun = 0;
};

} // namespace OV::QHL2::SERVER
