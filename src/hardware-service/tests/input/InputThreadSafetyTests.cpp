// The input side of one controller used from several threads at once, as a controller uses it: the input thread
// decodes reports while a focus change polls, the input reset runs and a calibration command reaches the same
// potentiometer. Built into its own program under ThreadSanitizer.

#include "input/ControllerInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace OV::QHL2;
using namespace OV::QHL2::SERVER;

namespace {

class NoTolerance : public ERPNoiseToleranceSource {
public:
    uint8_t getNoiseTolerance() const override { return 0; }
};

// Reads every message it is handed, as a focus client's connection would copy it.
class ReadingSink : public InputEventSink {
public:
    void handleButtons(Message& message) override { read(message); }
    void handleEvents(EventKind, Message& message) override { read(message); }
    void sendToAllClients(Message& message) override { read(message); }
    void processPadData(std::span<const uint16_t, kPadFrameWords> frame, uint64_t) override { m_sum += frame[0]; }
    bool hasActiveFocusClient() const override { return true; }

    std::atomic<std::size_t> messages{0};

private:
    void read(Message& message) {
        const EventListReader list(message);
        for (std::size_t i = 0; i < list.count(); ++i) {
            m_sum += list.index(i);
        }
        ++messages;
    }
    uint64_t m_sum = 0; // written only under the input mutex
};

TEST(InputThreadSafetyTest, DecodingPollingResetAndCalibrationTakeTurns) {
    NoTolerance tolerance;
    ReadingSink sink;
    const ModelInputLayout* layout = findInputLayout("SpindraDirixD2");
    ASSERT_NE(layout, nullptr);
    HIDReportInput input(*layout, tolerance, sink);
    std::atomic<bool> stop{false};

    std::thread reader([&] {
        std::vector<uint8_t> one(17, 0);
        std::vector<uint8_t> two(25, 0);
        one[0] = 0x01;
        two[0] = 0x02;
        for (uint32_t n = 0; n < 20000; ++n) {
            one[1] = uint8_t(n);
            one[2 + n % 9] ^= uint8_t(1u << (n % 8));
            two[9 + 2 * (n % 8)] = uint8_t(n * 7);
            input.decode(one, n);
            input.decode(two, n);
        }
        stop = true;
    });
    std::thread focus([&] {
        uint32_t n = 0;
        while (!stop) {
            input.poll(
                [&](std::span<uint8_t> report) {
                    report[report.size() - 1] = uint8_t(++n);
                    return true;
                },
                n);
        }
    });
    std::thread commands([&] {
        uint32_t n = 0;
        while (!stop) {
            input.withInput([&](InputState& state) {
                state.potis()[n % 8].setState(n % 2 == 0 ? PotiCalibrator::kBackUp : PotiCalibrator::kRestore);
            });
            if (++n % 64 == 0) {
                input.reset();
            }
        }
    });
    reader.join();
    focus.join();
    commands.join();
    EXPECT_GT(sink.messages.load(), 1000u);
}

} // namespace
