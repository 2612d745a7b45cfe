// Random reports and driver events of random ids and lengths through every model's decoders, for a bounded time
// (OV_HOSTILE_SECONDS, default 2). Built also into its own program under AddressSanitizer and
// UndefinedBehaviorSanitizer, where a read past a buffer ends the run.

#include "input/ControllerInput.h"
#include "input/ProxyEventBatcher.h"

#include "devices/DeviceEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

namespace {

class Tolerance : public ERPNoiseToleranceSource {
public:
    uint8_t getNoiseTolerance() const override { return 5; }
};

class S4Controls : public S4MK1Controls {
public:
    uint32_t footswitchMode() const override { return 1; }
    void switchMode() override { ++switches; }
    int switches = 0;
};

// Reads every entry of every message it is handed, so a wrong size shows as a read past the message.
class CheckingSink : public InputEventSink {
public:
    void handleButtons(Message& message) override { check(message); }
    void handleEvents(EventKind, Message& message) override { check(message); }
    void sendToAllClients(Message& message) override { check(message); }
    // The frame's length is part of its type, so there is no size to check and reading each word
    // is enough. Frames do not add to the message count.
    void processPadData(std::span<const uint16_t, kPadFrameWords> frame, uint64_t) override {
        for (uint16_t word : frame) {
            sum += word;
        }
    }
    // Lets Studio pad reports through to the unpacking code.
    bool hasActiveFocusClient() const override { return true; }

    uint64_t sum = 0;
    uint64_t messages = 0;

private:
    // The ASSERT macros need a void function and leave only this one: a wrong message is recorded
    // as a failure and the run goes on.
    void check(Message& message) {
        ++messages;
        // The request size counts from the id field, so that field's offset is added before
        // comparing with the record.
        ASSERT_LE(std::size_t(message.requestSize()) + RecordFrame::kIdOffset, message.recordSize());
        // Zero means the code has no entry list, hence no count word to compare.
        const std::size_t entrySize = EventFrame::entrySize(message.code());
        if (entrySize == 0) {
            return;
        }
        ASSERT_EQ(message.word(EventFrame::kCountOffset), EventFrame::entriesReceived(message, entrySize));
        const uint8_t* bytes = message.data();
        for (std::size_t at = EventFrame::kEntriesOffset; at < RecordFrame::kIdOffset + message.requestSize(); ++at) {
            sum += bytes[at];
        }
    }
};

double hostileSeconds() {
    const char* text = std::getenv("OV_HOSTILE_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 2.0;
    // atof returns 0 for text that is not a number, so "abc", "0" and "-1" all fall back to 2
    // seconds, while "0.5" is used as it is.
    return seconds > 0 ? seconds : 2.0;
}

// A report of random length (0-140) whose id is, most of the time, one the model knows.
std::vector<uint8_t> randomReport(std::mt19937& random, const ModelInputLayout& layout) {
    // Drawn as int because the standard does not define this distribution for 8-bit types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> report(std::uniform_int_distribution<std::size_t>(0, 140)(random));
    for (uint8_t& b : report) {
        b = uint8_t(byte(random));
    }
    // 200 of 256 draws, about 78 percent, get a known id; purely random ids would seldom reach a
    // field decoder. The empty check must come first, as byte 0 may not exist.
    if (!report.empty() && byte(random) < 200) {
        report[0] = layout.reports[std::size_t(byte(random)) % layout.reports.size()].id;
    }
    return report;
}

TEST(InputHostileTest, RandomReportsAndEventsDecodeSafely) {
    // The constant seed repeats the same inputs in the same order, so a failure can be reproduced;
    // only the number of rounds depends on the machine's speed.
    std::mt19937 random(20261217);
    // The tolerance, the sink and the S4 controls are declared ahead of the inputs that refer to
    // them, so they are destroyed after them.
    Tolerance tolerance;
    CheckingSink sink;
    S4Controls s4Controls;
    std::vector<std::unique_ptr<HIDReportInput>> hid;
    for (const ModelInputLayout& layout : inputLayouts()) {
        hid.push_back(std::make_unique<HIDReportInput>(layout, tolerance, sink));
    }
    std::vector<std::unique_ptr<FX2EventInput>> fx2;
    for (const FX2InputLayout& layout : fx2InputLayouts()) {
        fx2.push_back(std::make_unique<FX2EventInput>(layout, tolerance, sink, &s4Controls));
        fx2.back()->start(3);
    }
    ProxyEventBatcher batcher(sink);
    std::uniform_int_distribution<int> byte(0, 255);

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(hostileSeconds());
    uint64_t rounds = 0;
    while (std::chrono::steady_clock::now() < end) {
        // The clock is read once per 100 rounds, so the run may overshoot its time by one such
        // batch.
        for (int n = 0; n < 100; ++n, ++rounds) {
            HIDReportInput& input = *hid[rounds % hid.size()];
            input.decode(randomReport(random, input.layout()), rounds);
            FX2EventInput& events = *fx2[rounds % fx2.size()];
            std::vector<uint8_t> payload(std::uniform_int_distribution<std::size_t>(0, 100)(random));
            for (uint8_t& b : payload) {
                b = uint8_t(byte(random));
            }
            switch (rounds % 4) {
            case 0:
                events.onControls(payload, rounds);
                break;
            case 1:
                events.onAnalog(payload, rounds);
                break;
            case 2:
                events.onERPs(payload, rounds);
                break;
            default:
                events.onPads(payload, rounds);
                break;
            }
            DeviceEvent event;
            event.type = uint32_t(byte(random) % 20);
            event.index = uint32_t(byte(random));
            event.value = uint32_t(random());
            event.aux = uint32_t(random());
            event.tag = uint8_t(byte(random));
            event.flag = uint8_t(byte(random));
            // A full 32-bit value falls below 18 about once in 240 million draws, so for types 0
            // to 2 it is reduced to 0 to 17.
            if (event.type <= 2) {
                event.value %= 18;
            }
            batcher.onDeviceEvent(event);
            // Round 0 resets too. As 997 is prime, successive resets move on to other inputs
            // instead of hitting the same ones.
            if (rounds % 997 == 0) {
                input.reset();
                events.reset();
            }
        }
    }
    EXPECT_GT(rounds, 1000u);
    // Shows that reports got as far as messages and were not all dropped early.
    EXPECT_GT(sink.messages, 100u);
}

} // namespace
