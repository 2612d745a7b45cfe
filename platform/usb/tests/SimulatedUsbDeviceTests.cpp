#include "platform/usb/SimulatedUsbDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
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
    EXPECT_EQ(usbStatusOf(device->startContinuousReader(0x01, 64, [](std::span<const uint8_t>, uint64_t) {})),
              UsbStatus::InvalidParameter)
        << "an output endpoint has no reader";
    ASSERT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64,
                                            [&](std::span<const uint8_t> data, uint64_t stamp) {
                                                reads.emplace_back(std::vector<uint8_t>(data.begin(), data.end()),
                                                                   stamp);
                                            })),
              UsbStatus::Success);
    EXPECT_TRUE(device->pushInput(0x81, kBytes, 77));
    EXPECT_TRUE(device->pushInput(0x81, kBytes));
    EXPECT_FALSE(device->pushInput(0x82, kBytes)) << "no reader on that endpoint";
    EXPECT_FALSE(device->pushInput(0x01, kBytes));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].first, kBytes);
    EXPECT_EQ(reads[0].second, 77u);
    EXPECT_EQ(reads[1].second, 0u);
}

// stop() returns only once the read that runs has ended; the readers it stopped stay stopped after start(), and a
// reader set up while stopped runs from start() on.
TEST(SimulatedUsbDevice, StopWaitsForTheRunningReadAndEndsTheReaders) {
    auto device = makeDevice();
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64,
                                            [&](std::span<const uint8_t>, uint64_t) {
                                                entered.set_value();
                                                released.wait();
                                            })),
              UsbStatus::Success);
    std::thread feeder([&] { device->pushInput(0x81, kBytes); });
    entered.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { device->stop(); });
    EXPECT_EQ(stopped.wait_for(50ms), std::future_status::timeout) << "stop returned during a read";
    EXPECT_FALSE(device->pushInput(0x81, kBytes)) << "no new read starts while stopping";
    release.set_value();
    stopped.get();
    feeder.join();

    device->start();
    EXPECT_FALSE(device->pushInput(0x81, kBytes)) << "start does not bring a stopped reader back";
    device->stop();
    int count = 0;
    ASSERT_EQ(usbStatusOf(device->startContinuousReader(0x82, 64, [&](std::span<const uint8_t>, uint64_t) { ++count; })),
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
    EXPECT_TRUE(device->pushInput(0x81, kBytes));
    EXPECT_FALSE(device->pushInput(0x81, kBytes));
    EXPECT_EQ(usbStatusOf(device->startContinuousReader(0x81, 64, [](std::span<const uint8_t>, uint64_t) {})),
              UsbStatus::NotConnected);
    device->stop();
    device->start();
    EXPECT_FALSE(device->pushInput(0x81, kBytes));
    EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace OV::Platform
