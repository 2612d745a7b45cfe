#pragma once

// The receiver of everything a hardware server tells a device proxy: control events, MIDI, value changes, the
// device state and the focus. The map handlers implement it; the proxy calls it on its connection's receive
// thread, one message at a time.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::QHL2 {

class ControllerCallback {
public:
    virtual ~ControllerCallback() = default;

    // Event messages; each default calls the single-entry operation once per received entry.
    virtual void onButtonEvents(const Message& message);
    virtual void onPedalEvents(const Message& message);
    virtual void onEncoderEvents(const Message& message);
    virtual void onWheelEvents(const Message& message);
    virtual void onJogwheelEvents(const Message& message);
    virtual void onPadEvents(const Message& message);
    virtual void onTouchstripEvents(const Message& message);

    // Short MIDI messages as the sender packed them (status byte in the low byte).
    virtual void onMidiMessages(uint8_t port, const std::vector<uint32_t>& words);
    // Splits an 'MS' message into runs of short messages and system-exclusive blocks, in order.
    virtual void onMidiIn(const Message& message);
    virtual void onSysEx(uint8_t port, const SysExRecord& sysex);

    virtual void onButton(uint32_t index, uint8_t state);
    virtual void onPedal(uint32_t index, float value);
    virtual void onEncoder(uint32_t index, float value);
    virtual void onWheel(uint32_t index, uint32_t value);
    virtual void onJogwheel(uint32_t index, std::span<const uint8_t, EventFrame::kJogwheelEntrySize> entry);
    virtual void onPad(uint32_t index, uint32_t value, float pressure);
    virtual void onTouchstrip(uint32_t index, std::span<const uint8_t, EventFrame::kTouchstripEntrySize> entry);

    virtual void onRNMessage(uint8_t value, const Message& message);

    virtual void onValueChangedU(uint32_t valueId, uint32_t value) = 0;
    virtual void onValueChangedF(uint32_t valueId, float value) = 0;

    // True while the server has the device open and runs it; false also when the proxy detaches.
    virtual void onDeviceStateChanged(bool running) = 0;
    // True while this client holds the device's focus.
    virtual void onConnectionStateChanged(bool focused) = 0;
};

} // namespace OV::QHL2
