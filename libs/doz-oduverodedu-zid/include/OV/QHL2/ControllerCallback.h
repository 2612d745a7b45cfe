#pragma once

// The receiver of everything a hardware server tells a device proxy: control events, MIDI, value changes, the
// device state and the focus. The map handlers implement it; the proxy calls it on its connection's receive
// thread, one message at a time.

#include "OV/QHL2/Message.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::QHL2 {

// The frame of a device event message: timestamp at 16/20, the entry count at 24, the entries from 28.
struct EventFrame {
    static constexpr std::size_t kCountOffset = 24;
    static constexpr std::size_t kEntriesOffset = 28;

    static constexpr std::size_t kButtonEntrySize = 8;      // u32 index, state byte, 3 padding bytes
    static constexpr std::size_t kPedalEntrySize = 8;       // u32 index, f32 value
    static constexpr std::size_t kEncoderEntrySize = 8;     // u32 index, f32 value
    static constexpr std::size_t kWheelEntrySize = 8;       // u32 index, u32 value
    static constexpr std::size_t kJogwheelEntrySize = 16;   // u32 index, 12 bytes for the handler
    static constexpr std::size_t kPadEntrySize = 12;        // u32 index, u32 value, f32 pressure
    static constexpr std::size_t kTouchstripEntrySize = 32; // u32 index, 28 bytes for the handler

    // The entry size of an event code, 0 for any other code.
    static std::size_t entrySize(uint32_t code);
    // How many whole entries the received bytes (requestSize from the id on) hold behind the frame.
    static std::size_t entriesReceived(const Message& message, std::size_t entrySize);
    // The announced entry count, limited to the entries actually received.
    static std::size_t usableCount(const Message& message, std::size_t entrySize);
};

// The frame of an 'MS' message: timestamp at 16/20, port byte at 24, selector at 28, word count at 32, words
// from 36.
struct MidiFrame {
    static constexpr std::size_t kPortOffset = 24;
    static constexpr std::size_t kSelectorOffset = 28;
    static constexpr std::size_t kCountOffset = 32;
    static constexpr std::size_t kWordsOffset = 36;

    // How many whole words the received bytes hold behind the frame.
    static std::size_t wordsReceived(const Message& message);
    // The announced word count, limited to the words actually received.
    static std::size_t usableCount(const Message& message);
};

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
