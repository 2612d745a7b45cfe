/*
 * Collects single device events into one list message per event kind and hands each list to the
 * sink when its batch ends. A begin event stamps the list of its kind, the control events that
 * follow are appended to it, and the end event sends it. Value events skip the lists and go to all
 * clients at once, so one that arrives in the middle of a batch reaches the sink before that batch
 * does.
 */
#include "input/ProxyEventBatcher.h"

#include "devices/DeviceEvent.h"

#include "OV/QHL2/Timestamp.h"

namespace OV::QHL2::SERVER {

ProxyEventBatcher::ProxyEventBatcher(InputEventSink& sink)
    : m_sink(sink), m_writers{EventListWriter(m_messages.message(EventKind::Buttons), EventKind::Buttons),
                              EventListWriter(m_messages.message(EventKind::Pedals), EventKind::Pedals),
                              EventListWriter(m_messages.message(EventKind::Values), EventKind::Values),
                              EventListWriter(m_messages.message(EventKind::Encoders), EventKind::Encoders),
                              EventListWriter(m_messages.message(EventKind::Jogwheels), EventKind::Jogwheels),
                              EventListWriter(m_messages.message(EventKind::Pads), EventKind::Pads),
                              EventListWriter(m_messages.message(EventKind::Touchstrips), EventKind::Touchstrips)} {
    // Each list is begun with stamp 0, so events that arrive before the first begin event have a
    // list to go to.
    for (EventListWriter& pending : m_writers) {
        pending.begin(0);
    }
}

// Several analog types share one kind, and so do the pad types; a type outside these ranges and
// constants gives nothing, and callers then skip the event.
std::optional<EventKind> ProxyEventBatcher::kindOf(uint32_t type) {
    if (type == kButton) {
        return EventKind::Buttons;
    }
    if (type == kEncoder) {
        return EventKind::Encoders;
    }
    if (type >= kFirstAnalog && type <= kLastAnalog) {
        return EventKind::Values;
    }
    if (type == kPedal) {
        return EventKind::Pedals;
    }
    if (type >= kFirstPad && type <= kLastPad) {
        return EventKind::Pads;
    }
    if (type == kJogwheel) {
        return EventKind::Jogwheels;
    }
    if (type == kTouchstrip) {
        return EventKind::Touchstrips;
    }
    return std::nullopt;
}

void ProxyEventBatcher::onDeviceEvent(const DeviceEvent& event) {
    switch (event.type) {
    case kBegin: {
        // Kept even when the type belongs to no kind and no list is begun.
        m_lastBegun = event.value;
        if (const auto kind = kindOf(event.value)) {
            writer(*kind).begin(static_cast<uint64_t>(Timestamp::now()));
        }
        return;
    }
    case kEnd: {
        // The kind comes from the end event's own value, not from the last begin, so batches of
        // different kinds may overlap.
        const auto kind = kindOf(event.value);
        if (!kind) {
            return;
        }
        EventListWriter& pending = writer(*kind);
        if (pending.count() == 0) {
            return;
        }
        if (*kind == EventKind::Buttons) {
            m_sink.handleButtons(pending.message());
        } else {
            m_sink.handleEvents(*kind, pending.message());
        }
        // Ready for events outside a batch; the next begin stamps it again.
        const EventListReader sent(pending.message());
        // The stamp is read from the message before begin() writes to it again, so late events
        // carry the time of the batch just sent.
        pending.begin(sent.stamp());
        return;
    }
    case kValueU: {
        Message& message = m_messages.notification();
        setValueNotification(message, event.index, event.value);
        m_sink.sendToAllClients(message);
        return;
    }
    case kValueF: {
        Message& message = m_messages.notification();
        setValueNotificationF(message, event.index, event.floatValue());
        m_sink.sendToAllClients(message);
        return;
    }
    default:
        // Here the event's type names the control, while begin and end events carry that type in
        // their value.
        if (const auto kind = kindOf(event.type)) {
            append(*kind, event);
        }
        return;
    }
}

void ProxyEventBatcher::append(EventKind kind, const DeviceEvent& event) {
    EventListWriter& pending = writer(kind);
    switch (kind) {
    case EventKind::Buttons:
        pending.appendButton(event.index, event.boolValue());
        break;
    case EventKind::Encoders:
        pending.appendSteps(event.index, event.intValue());
        break;
    case EventKind::Values:
    case EventKind::Pedals:
        pending.appendFloat(event.index, event.floatValue());
        break;
    case EventKind::Pads:
        // Pads send their type as an offset from the first one: kFirstPad + 2 is passed as 2.
        pending.appendPad(event.index, event.type - kFirstPad, event.floatValue());
        break;
    case EventKind::Jogwheels:
        // The flag counts for the motor jog tag alone and is reduced to 0 or 1; other tags pass 0.
        pending.appendJog(event.index, event.aux, event.intValue(), event.tag,
                          event.tag == kMotorJogTag ? (event.flag != 0 ? 1 : 0) : 0);
        break;
    case EventKind::Touchstrips: {
        const auto [first, second] = event.pairValue();
        pending.appendTouch(event.index, event.aux, event.tag, first, second);
        break;
    }
    }
}

} // namespace OV::QHL2::SERVER
