#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/OVUCDevice.h"

#include <atomic>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::SimulatedEventFormat;

class OVUCDeviceTest : public SimulatedBusFixture {
protected:
    std::shared_ptr<SimulatedDevice>
    plugAndOpen(OVUCDevice& device, SimulatedDeviceDescription d = driverDevice(SimulatedEventFormat::ClassDriver)) {
        auto simulated = plug(d);
        EXPECT_TRUE(device.open(simulated->description().path));
        return simulated;
    }
};

// A class-driver record: time stamp, type, declared payload length, then the payload bytes given.
std::vector<uint8_t> record(uint8_t type, uint16_t declared, std::vector<uint8_t> payload) {
    std::vector<uint8_t> bytes(12 + payload.size(), 0);
    Platform::storeLE64(bytes.data(), 1234);
    bytes[8] = type;
    Platform::storeLE16(&bytes[10], declared);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 12);
    return bytes;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts) {
        for (const uint8_t b : part) {
            bytes.push_back(b);
        }
    }
    return bytes;
}

TEST_F(OVUCDeviceTest, RecordsGoToTheirCallbacksAndOneRunningPastTheReplyIsDeliveredOnceClipped) {
    OVUCDevice device;
    auto simulated = plugAndOpen(device);
    // The last four bytes are less than a header: they belong to the lying record before them.
    const std::vector<uint8_t> reply =
        concat({record(6, 3, {0, 1, 0xF8}), record(0xBD, 2, {7, 7}), record(7, 500, {1, 2, 3}), {9, 9, 9, 9}});

    std::mutex mutex;
    std::vector<std::vector<uint8_t>> general;
    std::vector<std::vector<uint8_t>> displayed;
    device.setDriverEventCallback([&](const WinDriverEvent& event) {
        std::lock_guard lock(mutex);
        general.emplace_back(event.payload().begin(), event.payload().end());
        EXPECT_EQ(event.timestamp(), 1234u);
    });
    ASSERT_TRUE(device.startEventReading(OVUCDevice::kDisplayEvents, [&](const uint8_t* payload, size_t length) {
        std::lock_guard lock(mutex);
        displayed.emplace_back(payload, payload + length);
    }));
    // The event thread waits for queued events meanwhile; the walk is the same for any reply.
    device.dispatchEvents(reply);
    device.close();
    std::lock_guard lock(mutex);
    ASSERT_EQ(general.size(), 2u);
    EXPECT_EQ(general[0], (std::vector<uint8_t>{0, 1, 0xF8}));
    EXPECT_EQ(general[1], (std::vector<uint8_t>{1, 2, 3, 9, 9, 9, 9})) << "clipped to the reply, then the walk ends";
    ASSERT_EQ(displayed.size(), 1u);
    EXPECT_EQ(displayed[0], (std::vector<uint8_t>{7, 7}));
}

TEST_F(OVUCDeviceTest, EventThreadDeliversQueuedEventsAndAbortsReadsOnItsWayOut) {
    OVUCDevice device;
    auto simulated = plugAndOpen(device);
    std::atomic<int> aborts{0};
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kAbortEventReads) {
            ++aborts;
        }
        return Decision::passOn();
    });
    std::mutex mutex;
    std::vector<uint8_t> types;
    device.setDriverEventCallback([&](const WinDriverEvent& event) {
        std::lock_guard lock(mutex);
        types.push_back(event.type());
    });
    ASSERT_TRUE(device.startEventReading());
    simulated->queueEvent(std::vector<uint8_t>{6, 0, 1, 0xF8});
    simulated->queueEvent(std::vector<uint8_t>{7});
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return types.size() == 2;
    }));
    device.stopEventReading();
    EXPECT_EQ(types, (std::vector<uint8_t>{6, 7}));
    EXPECT_EQ(aborts.load(), 1);
}

TEST_F(OVUCDeviceTest, StartEventReadingWithAnUnknownKindFailsAndKeepsNoCallback) {
    OVUCDevice device;
    auto simulated = plugAndOpen(device);
    std::atomic<int> calls{0};
    EXPECT_FALSE(device.startEventReading(2, [&](const uint8_t*, size_t) { ++calls; }));
    EXPECT_FALSE(device.osImpl()->isWorkerRunning());
    EXPECT_FALSE(device.startEventReading(OVUCDevice::kDisplayEvents, nullptr));
    device.dispatchEvents(record(0xBD, 1, {1}));
    EXPECT_EQ(calls.load(), 0);

    OVUCDevice closed;
    EXPECT_FALSE(closed.startEventReading(OVUCDevice::kDisplayEvents, [](const uint8_t*, size_t) {}));
}

struct ModeCase {
    std::string name;
    uint16_t product;
    std::optional<uint32_t> mode;
    std::vector<uint8_t> reply; // when not empty, the driver answers these bytes
    uint32_t expectedMode;
    bool supports;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceModeTest : public OVUCDeviceTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DeviceModeTest, ModeAndDisplaySupport) {
    const ModeCase& c = GetParam();
    SimulatedDeviceDescription d = driverDevice(SimulatedEventFormat::ClassDriver, "M", c.product);
    d.deviceMode = c.mode;
    OVUCDevice device;
    auto simulated = plugAndOpen(device, d);
    if (!c.reply.empty()) {
        simulated->setRequestHandler(answerCode(DriverCode::kDeviceMode, 0, c.reply));
    }
    EXPECT_EQ(device.getDeviceMode(), c.expectedMode);
    EXPECT_EQ(queryDeviceMode(device.path()), c.expectedMode);
    EXPECT_EQ(device.supportsInterface(OVUCDevice::kDisplayInterface, 2), c.supports);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DeviceModeTest,
    ::testing::Values(
        ModeCase{"DisplayMode", DeviceIds::Product::kBrakkaMK1, 3u, {}, 3, true},
        ModeCase{"MidiMode", DeviceIds::Product::kBrakkaMK1, 0u, {}, 0, false},
        ModeCase{"QueryRejectedReadsZero", DeviceIds::Product::kBrakkaMK1, std::nullopt, {}, 0, false},
        ModeCase{"FiveByteReplyReadsZero", DeviceIds::Product::kBrakkaMK1, 3u, {3, 0, 0, 0, 0}, 0, false},
        ModeCase{"BulkDisplayProductNeedsNoQuery", DeviceIds::kBulkDisplayProductId, std::nullopt, {}, 0, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(OVUCDeviceTest, QueryDeviceModeOfAPathThatDoesNotOpenIs255) {
    EXPECT_EQ(queryDeviceMode("sim#vid_0001&pid_0002&rev_0003#gone"), 255u);
}

TEST_F(OVUCDeviceTest, BulkWritesRetryOnceAfterADriverTimeout) {
    OVUCDevice device;
    auto simulated = plugAndOpen(device);
    std::atomic<int> timeouts{1};
    std::atomic<int> sent{0};
    simulated->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code != DriverCode::kBulkDisplayData) {
            return Decision::passOn();
        }
        ++sent;
        if (timeouts.load() > 0) {
            --timeouts;
            return Decision::answer(DeviceStatus::kSemTimeout);
        }
        return Decision::answer(0);
    });
    const uint8_t data[4] = {1, 2, 3, 4};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(device.writeBulk(2, data, sizeof data));
    EXPECT_GE(elapsedMs(start), 95);
    EXPECT_EQ(sent.load(), 2);
    timeouts.store(2);
    EXPECT_FALSE(device.writeBulk(2, data, sizeof data));
    EXPECT_EQ(sent.load(), 4);
    EXPECT_FALSE(device.writeBulk(1, data, sizeof data)) << "only interface kind 2";
    EXPECT_EQ(sent.load(), 4);
}

TEST_F(OVUCDeviceTest, FirmwareUpdateStatusIsReadWhenItOpens) {
    SimulatedDeviceDescription d = driverDevice(SimulatedEventFormat::None);
    d.firmwareUpdateStatus = std::array<uint8_t, 7>{1, 2, 0x34, 0x12, 0x78, 0x56, 3};
    auto simulated = plug(d);
    DFUDevice dfu;
    ASSERT_TRUE(dfu.open(simulated->description().path));
    EXPECT_EQ(dfu.kind(), USBDevice::kGenericKind);
    EXPECT_EQ(dfu.status().valid, 1);
    EXPECT_EQ(dfu.status().first16, 0x1234);
    EXPECT_EQ(dfu.status().second16, 0x5678);
    EXPECT_EQ(dfu.status().state, 3);
    dfu.close();

    simulated->setRequestHandler(answerCode(DriverCode::kFirmwareUpdateStatus, 0, {5, 0, 0, 0, 0}));
    DFUDevice shortReply;
    ASSERT_TRUE(shortReply.open(simulated->description().path));
    EXPECT_EQ(shortReply.status().state, 5) << "without byte 6 the state is byte 0";

    simulated->setRequestHandler(answerCode(DriverCode::kFirmwareUpdateStatus, DeviceStatus::kGenFailure));
    DFUDevice failed;
    ASSERT_TRUE(failed.open(simulated->description().path));
    EXPECT_EQ(failed.status().valid, 0);
}

} // namespace
} // namespace OV::QHL2::Testing
