#pragma once

// Feeds arbitrary bytes to the message dispatch of a device proxy and of a device subscription, as a notification
// pipe would deliver them. Shared by the fuzz target and by the regular tests that replay its interesting inputs.
//
// The record holds exactly the bytes received behind its 12-byte header (a receive port's buffer is larger), so a
// read past the received bytes lands outside the allocation, where AddressSanitizer sees it.

#include "OV/TestSupport/DeviceProxyRecorder.h"

#include "OV/QHL2/DeviceSubscription.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace OV::QHL2::Testing {

// Counts the calls instead of writing them down, so a long run does not grow.
class CountingCallback : public ControllerCallback {
public:
    void onMidiMessages(uint8_t, const std::vector<uint32_t>& words) override { calls += words.size(); }
    void onSysEx(uint8_t, const SysExRecord& sysex) override { calls += sysex.data.size(); }
    void onButton(uint32_t, uint8_t) override { ++calls; }
    void onPedal(uint32_t, float) override { ++calls; }
    void onEncoder(uint32_t, float) override { ++calls; }
    void onWheel(uint32_t, uint32_t) override { ++calls; }
    void onJogwheel(uint32_t, std::span<const uint8_t, EventFrame::kJogwheelEntrySize> entry) override {
        calls += entry[15];
    }
    void onPad(uint32_t, uint32_t, float) override { ++calls; }
    void onTouchstrip(uint32_t, std::span<const uint8_t, EventFrame::kTouchstripEntrySize> entry) override {
        calls += entry[31];
    }
    void onRNMessage(uint8_t, const Message&) override { ++calls; }
    void onValueChangedU(uint32_t, uint32_t) override { ++calls; }
    void onValueChangedF(uint32_t, float) override { ++calls; }
    void onDeviceStateChanged(bool) override { ++calls; }
    void onConnectionStateChanged(bool) override { ++calls; }

    uint64_t calls = 0;
};

class DispatchHarness {
public:
    // Needs OV_PIPE_DIR to name a folder where nothing listens at the harness's port.
    DispatchHarness() : m_proxy("FuzzNoServer"), m_subscription(std::string("FuzzNoServer")) {
        // The attach fails (nothing listens) but leaves the callback set, which is all the dispatcher needs.
        m_proxy.attach("Fuzz", FourCC::EditorApplication, FourCC::MidiClient, &m_callback);
        auto count = [this](const DeviceRecord&, const std::string& name) { m_callback.calls += name.size(); };
        m_subscription.subscribe(0xFFFF, FourCC::EditorApplication, FourCC::MidiClient, count, count);
    }

    // Dispatches one received message of `size` bytes (from the id on). Aborts when a handler names a reply that
    // lies outside the record.
    void feed(const uint8_t* data, size_t size) {
        Message forProxy = exactRecord(data, size);
        checkReply(forProxy, m_proxy.handleMessage(0, forProxy));
        Message forSubscription = exactRecord(data, size);
        checkReply(forSubscription, m_subscription.handleMessage(0, forSubscription));
    }

    TestController& proxy() { return m_proxy; }
    uint64_t calls() const { return m_callback.calls; }

private:
    static Message exactRecord(const uint8_t* data, size_t size) {
        Message message(0, Message::kHeaderSize + size);
        if (size > 0)
            std::memcpy(message.data() + Message::kHeaderSize, data, size);
        message.setRequestSize(static_cast<uint32_t>(size));
        message.setReply(0, 0);
        return message;
    }

    static void checkReply(const Message& message, bool) {
        if (message.replySize() == 0)
            return;
        if (uint64_t(message.replyOffset()) + message.replySize() > message.recordSize())
            std::abort();
    }

    CountingCallback m_callback;
    TestController m_proxy;
    AllFamiliesSubscription m_subscription;
};

} // namespace OV::QHL2::Testing
