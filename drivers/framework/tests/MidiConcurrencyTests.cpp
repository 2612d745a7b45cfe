// The MIDI paths at once: MIDI IN delivery and injection while the client is set and cleared, and two callers
// packing MIDI OUT together. Also built under ThreadSanitizer.

#include "OV/TestSupport/DriverTestSupport.h"
#include "OV/TestSupport/WaitTestSupport.h"

#include <atomic>
#include <thread>

namespace OV::Drivers::Testing {
namespace {

using namespace std::chrono_literals;

// Counts the bytes and keeps none of them. The counter is atomic because the MIDI IN thread and
// the injecting thread can both be inside receiveMidi.
class CountingClient : public MidiClient {
public:
    void receiveMidi(uint8_t, const uint8_t*, size_t count) override { m_bytes += count; }
    bool processAudio(const int32_t*, int32_t*, uint32_t, uint32_t) override { return true; }
    size_t bytes() const { return m_bytes.load(); }

private:
    std::atomic<size_t> m_bytes{0};
};

TEST_F(KeyboardFixture, MidiDeliveryInjectionClientChangesAndTwoSendersAtOnce) {
    plug(ovpdbdusbBuild());
    USBAudioClassDevice& device = *m_device->keyboard();
    auto injector = m_device->open();
    CountingClient client;
    device.setClient(&client);
    constexpr int kRounds = 300;
    std::atomic<bool> stop{false};

    std::thread midiIn([&] {
        const std::vector<uint8_t> packets = {0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00};
        for (int i = 0; i < kRounds; ++i) {
            m_usb->pushInput(0x81, packets);
        }
    });
    std::thread inject([&] {
        for (int i = 0; i < kRounds; ++i) {
            const NTSTATUS status = injector->ioControl(0x80892040, std::vector<uint8_t>{2, 1, 0xF8}).status;
            // Both answers are right: the toggler may have cleared the client at that moment, and
            // injection without a client is refused. A cable that is not the build's would show up
            // as a third status.
            EXPECT_TRUE(status == NtStatus::kSuccess || status == NtStatus::kInvalidDeviceRequest)
                << std::hex << status;
        }
    });
    std::thread toggler([&] {
        while (!stop.load()) {
            device.clearClient();
            device.setClient(&client);
            std::this_thread::yield();
        }
    });
    std::atomic<size_t> accepted{0};
    const auto sender = [&](uint8_t note) {
        // Each sender keeps its own system-exclusive state, as separate callers would; sharing one
        // between the threads would itself be a data race.
        uint8_t sysEx = 0;
        const uint8_t message[] = {0x90, note, 0x40};
        for (int i = 0; i < kRounds; ++i) {
            size_t consumed = 0;
            const NTSTATUS status = device.sendMidiDataToDevice(0, message, sizeof message, &sysEx, &consumed);
            if (status == NtStatus::kSuccess) {
                EXPECT_EQ(consumed, 3u);
                ++accepted;
            } else {
                // Too many writes in flight refuse the message as a whole: nothing is consumed,
                // and the write is not counted as accepted.
                EXPECT_EQ(status, NtStatus::kTimeout);
                EXPECT_EQ(consumed, 0u);
            }
        }
    };
    std::thread first(sender, 0x3C);
    std::thread second(sender, 0x40);
    midiIn.join();
    inject.join();
    first.join();
    second.join();
    // Set only after the other threads are done, so the client keeps changing during their whole
    // run.
    stop = true;
    toggler.join();

    // Success from the send means that the write was started, not finished, so the pipe is counted
    // only when none is left in flight.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return device.writesInFlight() == 0; }, 20s));
    EXPECT_EQ(m_usb->bulkWrites(0x01).size(), accepted.load()) << "every accepted write reached the pipe";
    // No exact number can be expected, since whatever arrives while the client is cleared is lost.
    EXPECT_GT(client.bytes(), 0u);
    // The client is a local object, so its registration must end before it goes out of scope.
    device.clearClient();
}

// The keyboard leaves while its MIDI IN reader delivers: releasing the hardware stops the reader, which waits for
// the read that runs, so no read reaches the device after it released its pipes.
TEST_F(KeyboardFixture, MidiInDeliveryEndsBeforeTheKeyboardIsReleased) {
    plug(ovpdbdusbBuild());
    CountingClient client;
    m_device->keyboard()->setClient(&client);
    std::atomic<bool> delivered{false};
    std::atomic<bool> refused{false};
    std::thread midiIn([&] {
        const std::vector<uint8_t> packets = {0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00};
        // The loop has no count: it ends when pushInput returns false, which it does once the
        // reader is stopped. If that never came, the join below would hang.
        while (m_usb->pushInput(0x81, packets)) {
            delivered = true;
        }
        refused = true;
    });
    // Makes sure that the unplug falls into running delivery and not before the first packet.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return delivered.load(); }, 20s));
    m_host->unplug(m_device);
    // Read before the join on purpose: the other thread may still be pushing, and none of that may
    // raise the count.
    const size_t after = client.bytes();
    midiIn.join();
    EXPECT_TRUE(refused.load());
    EXPECT_EQ(client.bytes(), after) << "nothing reached the client once the keyboard was released";
}

} // namespace
} // namespace OV::Drivers::Testing
