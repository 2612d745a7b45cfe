/*
 * Drives a simulated USB device through its public calls and checks what its readers and transfer
 * completions see. Each test builds its own device with makeDevice, so a device that one test
 * stops or disconnects has no effect on another. The reader tests count on a read having ended
 * when pushInput returns, so they look at its results without a lock. The isochronous test makes
 * no such assumption: it collects statuses under a mutex and waits for them with a condition
 * variable.
 */
#include "platform/usb/SimulatedUsbDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace OV::Platform {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<SimulatedUsbDevice> makeDevice() {
    SimulatedUsbDescription description;
    description.deviceDescriptor = makeUsbDeviceDescriptor(0x1234, 0x5678, 0x0100, 0, 0, 0);
    description.configurationDescriptor = {9, 2, 9, 0, 1, 1, 0, 0x80, 50};
    return std::make_shared<SimulatedUsbDevice>(std::move(description));
}

const std::vector<uint8_t> kBytes = {0x09, 0x90, 0x3C, 0x40};

TEST(SimulatedUsbDevice, ReadsReachTheirEndpointsReaderWithTheFeedersStamp) {
    auto device = makeDevice();
    std::vector<std::pair<std::vector<uint8_t>, uint64_t>> reads;
    // Bit 7 of a USB endpoint address gives the direction, so 0x01 and 0x81 are the output and
    // input side of the same endpoint number. That bit alone separates the refused call here from
    // the accepted one below.
    EXPECT_EQ(usbStatusOf(device->startContinuousReader(0x01, 64, [](std::span<const uint8_t>, uint64_t) {})),
              UsbStatus::InvalidParameter)
        << "an output endpoint has no reader";
    ASSERT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64,
                                                        [&](std::span<const uint8_t> data, uint64_t stamp) {
                                                            // The span is only a view of the pushed bytes, so
                                                            // the reader copies them; the vector is compared
                                                            // after the push has returned.
                                                            reads.emplace_back(
                                                                std::vector<uint8_t>(data.begin(), data.end()), stamp);
                                                        })),
              UsbStatus::Success);
    EXPECT_TRUE(device->pushInput(0x81, kBytes, 77));
    EXPECT_TRUE(device->pushInput(0x81, kBytes));
    EXPECT_FALSE(device->pushInput(0x82, kBytes)) << "no reader on that endpoint";
    EXPECT_FALSE(device->pushInput(0x01, kBytes));
    // Four pushes were made and two delivered, so the refused ones must not have reached the
    // reader of 0x81. The push without a stamp argument shows up with stamp 0.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].first, kBytes);
    EXPECT_EQ(reads[0].second, 77u);
    EXPECT_EQ(reads[1].second, 0u);
}

// stop() returns only once the read that runs has ended; the readers it stopped stay stopped after start(), and a
// reader set up while stopped runs from start() on.
TEST(SimulatedUsbDevice, StopWaitsForTheRunningReadAndEndsTheReaders) {
    auto device = makeDevice();
    // entered tells the test that the read is running, and release lets that read end, so stop()
    // is sure to meet a read in progress.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64,
                                                        [&](std::span<const uint8_t>, uint64_t) {
                                                            // A promise takes one value only, so a second read
                                                            // through this reader would throw here.
                                                            entered.set_value();
                                                            released.wait();
                                                        })),
              UsbStatus::Success);
    // The reader blocks until release is set, so this push needs a thread of its own; on the
    // test's thread it would never come back.
    std::thread feeder([&] { device->pushInput(0x81, kBytes); });
    entered.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { device->stop(); });
    // The timeout is the expected result. The 50 ms also give stop() time to begin before the next
    // push checks that new reads are refused.
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout) << "stop returned during a read";
    EXPECT_FALSE(device->pushInput(0x81, kBytes)) << "no new read starts while stopping";
    // This has to come before get() and join(), because both wait for the read that is blocked on
    // it.
    release.set_value();
    stopped.get();
    feeder.join();

    device->start();
    EXPECT_FALSE(device->pushInput(0x81, kBytes)) << "start does not bring a stopped reader back";
    // Stops the device again so that the reader for 0x82 is set up in the stopped state; its first
    // push is refused and the one after start() is delivered.
    device->stop();
    int count = 0;
    ASSERT_EQ(
        usbStatusOf(device->startContinuousReader(0x82, 64, [&](std::span<const uint8_t>, uint64_t) { ++count; })),
        UsbStatus::Success);
    EXPECT_FALSE(device->pushInput(0x82, kBytes));
    device->start();
    EXPECT_TRUE(device->pushInput(0x82, kBytes));
    EXPECT_EQ(count, 1);
}

// A read that makes the device leave (a reader that disconnects it) ends without waiting for itself; the device
// takes no reads and no readers afterwards, and stop() still returns.
TEST(SimulatedUsbDevice, LeavingFromInsideARead) {
    auto device = makeDevice();
    int reads = 0;
    ASSERT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64,
                                                        [&](std::span<const uint8_t>, uint64_t) {
                                                            ++reads;
                                                            device->disconnect();
                                                        })),
              UsbStatus::Success);
    // The push still counts as delivered, although the device left while its reader ran.
    EXPECT_TRUE(device->pushInput(0x81, kBytes));
    EXPECT_FALSE(device->pushInput(0x81, kBytes));
    EXPECT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64, [](std::span<const uint8_t>, uint64_t) {})),
              UsbStatus::NotConnected);
    device->stop();
    // A restart does not undo the disconnect, so the last push is refused as well and the count
    // stays at 1.
    device->start();
    EXPECT_FALSE(device->pushInput(0x81, kBytes));
    EXPECT_EQ(reads, 1);
}

// Isochronous transfers on the bus clock: a transfer for a frame that has passed completes BadStartFrame, a held
// one stays in flight until its pipe is reset, and the reset returns once its completion ran.
TEST(SimulatedUsbDevice, IsochronousTransfersKeepToTheirFrames) {
    auto device = makeDevice();
    std::vector<uint8_t> data(64);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<UsbStatus> results;
    // Builds a transfer of 8 packets of 8 bytes, which together cover the 64 bytes of data. The
    // completion refers to the test's locals, so it may run only while they exist.
    const auto transfer = [&](uint8_t endpoint) {
        auto made = device->allocateIsoTransfer(endpoint, 8);
        made->data = data;
        made->packetCount = 8;
        for (UsbIsoPacket& packet : made->packets()) {
            packet.length = 8;
        }
        made->completion = [&](UsbIsoTransfer& done) {
            std::lock_guard lock(mutex);
            results.push_back(done.status);
            changed.notify_all();
        };
        return made;
    };
    // The condition is checked under the mutex before waiting, so a completion that ran earlier is
    // not missed. The 10 s only bound a failing run.
    const auto waitFor = [&](size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return results.size() >= count; });
    };

    auto late = transfer(0x02);
    // Submitting succeeds even for a passed frame; the error arrives through the completion, and
    // the late counter goes up by one.
    late->startFrame = *device->currentFrameNumber() - 1;
    ASSERT_TRUE(device->submitIsoTransfer(*late));
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(results[0], UsbStatus::BadStartFrame);
    EXPECT_EQ(device->isoCounters(0x02).late, 1u);

    auto onTime = transfer(0x02);
    // Two frames ahead leaves room for the clock to advance between reading the frame number and
    // submitting.
    onTime->startFrame = *device->currentFrameNumber() + 2;
    ASSERT_TRUE(device->submitIsoTransfer(*onTime));
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(results[1], UsbStatus::Success);
    EXPECT_EQ(device->isoOutput(0x02).packetLengths, std::vector<uint32_t>(8, 8));

    device->holdIsoTransfers(0x02, true);
    // The same transfer object is used again, which is possible here because its earlier
    // completion has already been waited for.
    onTime->startFrame = *device->currentFrameNumber() + 1;
    ASSERT_TRUE(device->submitIsoTransfer(*onTime));
    EXPECT_EQ(device->isoInFlight(0x02), 1u);
    EXPECT_TRUE(device->resetPipe(0x02));
    {
        // No waitFor here: the third status must already be present when resetPipe returns, and
        // waiting would hide a reset that returns too early.
        std::lock_guard lock(mutex);
        ASSERT_EQ(results.size(), 3u) << "the reset returns after the completion";
        EXPECT_EQ(results[2], UsbStatus::Cancelled);
    }
    device->stop();
    // After stop() the refusal comes back from the submit call itself, not through a completion.
    EXPECT_EQ(usbStatusOf(device->submitIsoTransfer(*onTime)), UsbStatus::Cancelled);
}

} // namespace
} // namespace OV::Platform
