#pragma once

// A controller's input side for tests: the input state of a model, its messages and a sink that records what the
// decoders hand on, each message described in one line:
//   "sN 39:1 0:1"            buttons (index:state)
//   "wN 0:+1"                encoders (index:steps)
//   "eN 2:0.0200"            values (index:value)
//   "pN 1:1.0000"            pedals
//   "jN 0 t=291 c=+8 k=1 f=0"  jog wheels (index, aux, change, kind, flag)
//   "PN 5/1/1.0000"          pads (pad/kind/value)
//   "tN 0 a=7 (0102,0304)"   touch strips (index, aux, the two values)
//   "VNf FS01=1"             unsigned value notifications, "VNu FS01=0.5000" float ones

#include "input/EventMessages.h"
#include "input/InputDecoders.h"
#include "input/InputState.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

inline std::string fourCC(uint32_t key) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += static_cast<char>((key >> shift) & 0xFF);
    }
    return text;
}

inline std::string describe(const Message& message) {
    using namespace SERVER;
    char buffer[96];
    const uint32_t code = message.code();
    if (code == Codes::ValueChangedU || code == Codes::ValueChangedF) {
        const std::string key = fourCC(message.word(ValueNotificationFrame::kKeyOffset));
        if (code == Codes::ValueChangedU) {
            std::snprintf(buffer, sizeof buffer, "VNf %s=%u", key.c_str(),
                          message.word(ValueNotificationFrame::kValueOffset));
        } else {
            std::snprintf(buffer, sizeof buffer, "VNu %s=%.4f", key.c_str(),
                          double(message.floatAt(ValueNotificationFrame::kValueOffset)));
        }
        return buffer;
    }
    const EventListReader list(message);
    std::string text;
    text += char((code >> 16) & 0xFF);
    text += char((code >> 8) & 0xFF);
    for (std::size_t i = 0; i < list.count(); ++i) {
        const uint32_t index = list.index(i);
        switch (code) {
        case Codes::ButtonEvents:
            std::snprintf(buffer, sizeof buffer, " %u:%u", index, list.byte(i, EventEntry::kStateOffset));
            break;
        case Codes::WheelEvents:
            std::snprintf(buffer, sizeof buffer, " %u:%+d", index, int32_t(list.word(i, EventEntry::kValueOffset)));
            break;
        case Codes::EncoderEvents:
        case Codes::PedalEvents:
            std::snprintf(buffer, sizeof buffer, " %u:%.4f", index, double(list.floatAt(i, EventEntry::kValueOffset)));
            break;
        case Codes::JogwheelEvents:
            std::snprintf(buffer, sizeof buffer, " %u t=%u c=%+d k=%u f=%u", index,
                          list.word(i, EventEntry::kJogAuxOffset), int32_t(list.word(i, EventEntry::kJogChangeOffset)),
                          list.byte(i, EventEntry::kJogKindOffset), list.byte(i, EventEntry::kJogFlagOffset));
            break;
        case Codes::PadEvents:
            std::snprintf(buffer, sizeof buffer, " %u/%u/%.4f", index, list.word(i, EventEntry::kPadKindOffset),
                          double(list.floatAt(i, EventEntry::kPadValueOffset)));
            break;
        case Codes::TouchstripEvents:
            std::snprintf(buffer, sizeof buffer, " %u a=%u (%04x,%04x)", index,
                          list.word(i, EventEntry::kTouchAuxOffset), list.touchValue(i, 0), list.touchValue(i, 1));
            break;
        default:
            std::snprintf(buffer, sizeof buffer, " ?");
            break;
        }
        text += buffer;
    }
    return text;
}

class RecordingSink : public SERVER::InputEventSink {
public:
    void handleButtons(Message& message) override { record(message, true); }
    void handleEvents(SERVER::EventKind, Message& message) override { record(message, false); }
    void sendToAllClients(Message& message) override { record(message, false); }
    void processPadData(std::span<const uint16_t, SERVER::kPadFrameWords> frame, uint64_t stamp) override {
        std::array<uint16_t, SERVER::kPadFrameWords> copy{};
        std::copy(frame.begin(), frame.end(), copy.begin());
        padFrames.push_back(copy);
        padStamps.push_back(stamp);
    }
    bool hasActiveFocusClient() const override { return focusActive; }

    std::vector<std::string> lines;
    std::vector<Message> messages;
    std::vector<bool> viaButtons;
    std::vector<std::array<uint16_t, SERVER::kPadFrameWords>> padFrames;
    std::vector<uint64_t> padStamps;
    bool focusActive = true;
    bool keepMessages = false;

private:
    void record(Message& message, bool buttons) {
        lines.push_back(describe(message));
        viaButtons.push_back(buttons);
        if (keepMessages) {
            messages.push_back(message);
        }
    }
};

class FixedNoiseTolerance : public ERPNoiseToleranceSource {
public:
    explicit FixedNoiseTolerance(uint8_t tolerance = 0) : m_tolerance(tolerance) {}
    uint8_t getNoiseTolerance() const override { return m_tolerance; }

private:
    uint8_t m_tolerance;
};

// The input side of one controller.
struct InputFixture {
    explicit InputFixture(const SERVER::InputCounts& counts, uint8_t tolerance = 0)
        : tolerance(tolerance), state(counts, this->tolerance) {}

    SERVER::InputContext context() { return {state, messages, sink}; }

    FixedNoiseTolerance tolerance;
    SERVER::InputState state;
    SERVER::EventMessages messages;
    RecordingSink sink;
};

// A report of `length` zero bytes with the id in byte 0, filled by the setters.
struct Bytes {
    Bytes(std::size_t length, uint8_t id = 0) : bytes(length, 0) {
        if (length > 0) {
            bytes[0] = id;
        }
    }
    Bytes& set(std::size_t at, uint8_t value) {
        bytes.at(at) = value;
        return *this;
    }
    Bytes& bit(std::size_t at, unsigned bitNumber, bool on = true) {
        if (on) {
            bytes.at(at) |= uint8_t(1u << bitNumber);
        } else {
            bytes.at(at) &= uint8_t(~(1u << bitNumber));
        }
        return *this;
    }
    Bytes& le16(std::size_t at, uint16_t value) {
        bytes.at(at) = uint8_t(value);
        bytes.at(at + 1) = uint8_t(value >> 8);
        return *this;
    }
    Bytes& be16(std::size_t at, uint16_t value) {
        bytes.at(at) = uint8_t(value >> 8);
        bytes.at(at + 1) = uint8_t(value);
        return *this;
    }
    std::span<const uint8_t> span() const { return bytes; }
    std::vector<uint8_t> bytes;
};

} // namespace OV::QHL2::Testing
