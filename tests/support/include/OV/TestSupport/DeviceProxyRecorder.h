/*
 * Turns controller callbacks into lines of text that a test can compare, and builds the messages
 * that lead to such callbacks. Each override of the recorder formats its arguments with the small
 * text helpers and hands one line to a shared list, guarded by a mutex so that callbacks may come
 * from another thread than the test's. A test typically waits for a number of lines, reads a copy
 * of them and clears the list before its next step. On the sending side, payload bytes are
 * gathered little-endian and then wrapped with a header as a received message.
 */
#pragma once

// Test helpers for the device proxy: a callback that writes down every call it gets as one line, and builders of
// the messages a server sends, framed as a receive port frames them (requestSize = bytes received from the id on).

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/Message.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

// Two uppercase digits a byte with nothing between them: the bytes 0x0A, 0xFF give "0AFF", and an
// empty span gives an empty text.
inline std::string hexBytes(std::span<const uint8_t> bytes) {
    std::string text;
    char buffer[4];
    for (uint8_t b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        text += buffer;
    }
    return text;
}

// Takes the highest byte first, so 0x41424344 reads "ABCD". A zero byte stays in the text as a NUL
// character rather than ending it.
inline std::string fourCCText(uint32_t word) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((word >> shift) & 0xFF);
    return text;
}

// %g keeps six significant digits and drops trailing zeros: 1.0f gives "1" and 0.5f gives "0.5".
// Expected lines must be written that way, and values that differ only beyond the sixth digit read
// alike.
inline std::string number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

// Keeps the defaults of the event operations, so that the library's own entry walk and MIDI parsing run.
class RecordingCallback : public ControllerCallback {
public:
    void onMidiMessages(uint8_t port, const std::vector<uint32_t>& words) override {
        std::string line = "midi " + std::to_string(port) + " [";
        char buffer[16];
        for (size_t i = 0; i < words.size(); ++i) {
            // The separator goes before each word but the first, so that no words at all give
            // "[]".
            std::snprintf(buffer, sizeof buffer, "%s%08X", i ? " " : "", words[i]);
            line += buffer;
        }
        add(line + "]");
    }
    void onSysEx(uint8_t port, const SysExRecord& sysex) override {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%06X", sysex.manufacturerId);
        add("sysex " + std::to_string(port) + " " + buffer + " " + hexBytes(sysex.data));
    }
    void onButton(uint32_t index, uint8_t state) override {
        add("button " + std::to_string(index) + " " + std::to_string(state));
    }
    void onPedal(uint32_t index, float value) override { add("pedal " + std::to_string(index) + " " + number(value)); }
    void onEncoder(uint32_t index, float value) override {
        add("encoder " + std::to_string(index) + " " + number(value));
    }
    void onWheel(uint32_t index, uint32_t value) override {
        add("wheel " + std::to_string(index) + " " + std::to_string(value));
    }
    void onJogwheel(uint32_t index, std::span<const uint8_t, EventFrame::kJogwheelEntrySize> entry) override {
        add("jog " + std::to_string(index) + " " + hexBytes(entry));
    }
    void onPad(uint32_t index, uint32_t value, float pressure) override {
        add("pad " + std::to_string(index) + " " + std::to_string(value) + " " + number(pressure));
    }
    void onTouchstrip(uint32_t index, std::span<const uint8_t, EventFrame::kTouchstripEntrySize> entry) override {
        add("touch " + std::to_string(index) + " " + hexBytes(entry));
    }
    void onRNMessage(uint8_t value, const Message&) override { add("rn " + std::to_string(value)); }
    void onValueChangedU(uint32_t valueId, uint32_t value) override {
        add("valueU " + fourCCText(valueId) + " " + std::to_string(value));
    }
    void onValueChangedF(uint32_t valueId, float value) override {
        add("valueF " + fourCCText(valueId) + " " + number(value));
    }
    void onDeviceStateChanged(bool running) override { add(std::string("device ") + (running ? "on" : "off")); }
    void onConnectionStateChanged(bool focused) override { add(std::string("focus ") + (focused ? "on" : "off")); }

    // Returns a copy made under the lock, so a test can walk through it while further calls are
    // being recorded.
    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // The count is the total since the last clear(), not the number of calls still to come: with
    // two lines recorded, waiting for two returns at once. False when the timeout passes first.
    bool waitForCalls(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_calls.size() >= count; });
    }

private:
    void add(std::string line) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(line));
        m_changed.notify_all();
    }

    // Mutable because calls() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_calls;
};

// Little-endian bytes of values, for payloads.
class Bytes {
public:
    Bytes() = default;
    Bytes& u32(uint32_t value) {
        // Lowest byte first whatever the host's byte order: 0x1234 becomes 34 12 00 00.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    Bytes& f32(float value) {
        // Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and goes out
        // as 00 00 80 3F.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return u32(bits);
    }
    Bytes& u8(std::initializer_list<uint8_t> values) {
        m_bytes.insert(m_bytes.end(), values);
        return *this;
    }
    Bytes& fill(size_t count, uint8_t value) {
        m_bytes.insert(m_bytes.end(), count, value);
        return *this;
    }
    // A reference into the builder, valid only while the builder lives.
    const std::vector<uint8_t>& get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A message as received: `payload` are the bytes from offset 16 on; requestSize counts them and the id.
inline Message received(uint32_t code, const std::vector<uint8_t>& payload, uint8_t version = kProtocolVersion) {
    Message message(code, Message::kPayloadOffset + payload.size());
    message.setVersion(version);
    std::copy(payload.begin(), payload.end(), message.data() + Message::kPayloadOffset);
    // The 4 is the id's size; the header bytes before the id are not counted. A payload of 12
    // bytes gives 16.
    message.setRequestSize(static_cast<uint32_t>(4 + payload.size()));
    message.setReply(0, 0);
    return message;
}

// An event message: stamp, entry count, entries.
inline Message eventMessage(uint32_t code, uint32_t count, const Bytes& entries, int64_t stamp = 0) {
    Bytes payload;
    // The stamp's high half goes first, though each half is little-endian in itself: 0x100000002
    // becomes 01 00 00 00 02 00 00 00. The count is written as given and not compared with the
    // entries, so a test can announce more or fewer than follow.
    payload.u32(uint32_t(uint64_t(stamp) >> 32)).u32(uint32_t(uint64_t(stamp))).u32(count);
    std::vector<uint8_t> bytes = payload.get();
    bytes.insert(bytes.end(), entries.get().begin(), entries.get().end());
    return received(code, bytes);
}

// An 'MS' message: stamp 0, port, selector, word count, words.
inline Message midiMessage(uint8_t port, uint32_t count, const std::vector<uint32_t>& words) {
    Bytes payload;
    // Here too the word count is the caller's and independent of words.size().
    payload.u32(0).u32(0).u32(port).u32(0x5E1EC7).u32(count);
    for (uint32_t w : words)
        payload.u32(w);
    return received(Codes::Midi, payload.get());
}

// A proxy of a test model whose main port is a name of the test's choosing.
class TestController : public Controller {
public:
    explicit TestController(std::string mainPort, uint32_t deviceId = 0x1234)
        : Controller(ModelDescription{4, 8, 1, 2, 2, 8, 16, 2}, deviceId) {
        setMainPortName(std::move(mainPort));
    }
};

} // namespace OV::QHL2::Testing
