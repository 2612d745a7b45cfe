#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/FX2Device.h"

#include <atomic>
#include <ostream>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::SimulatedEventFormat;
using Platform::SimulatedHostWrite;

class FX2DeviceTest : public SimulatedBusFixture {
protected:
    std::shared_ptr<SimulatedDevice> plugAndOpen(FX2Device& fx2,
                                                 SimulatedEventFormat format = SimulatedEventFormat::FX2Current) {
        auto device = plug(driverDevice(format));
        EXPECT_TRUE(fx2.open(device->description().path));
        return device;
    }
};

std::vector<SimulatedHostWrite> vendorWrites(const SimulatedDevice& device) {
    std::vector<SimulatedHostWrite> writes;
    for (const auto& write : device.hostWrites()) {
        if (write.code == DriverCode::kVendorCommand) {
            writes.push_back(write);
        }
    }
    return writes;
}

TEST_F(FX2DeviceTest, OpenReadsTheInformationRecord) {
    FX2Device fx2;
    plugAndOpen(fx2);
    EXPECT_EQ(fx2.kind(), USBDevice::kFX2Kind);
    EXPECT_EQ(fx2.revision(), 7);
    EXPECT_TRUE(fx2.supportsParameterA());
    EXPECT_TRUE(fx2.supportsParameterB());
}

struct BlockCase {
    std::string name;
    bool write;
    uint8_t first;
    size_t size;
    bool ok;
    std::vector<uint8_t> blocksSent; // block indexes of the write commands
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class FX2BlockTest : public FX2DeviceTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(FX2BlockTest, Blocks) {
    const BlockCase& c = GetParam();
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    std::atomic<int> reads{0};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kVendorCommand && !request.input.empty() && request.input[0] == 20) {
            ++reads;
        }
        return Decision::passOn();
    });
    std::vector<uint8_t> buffer(c.size + 1, 0xAB);
    const bool ok =
        c.write ? fx2.writeBlock(c.first, buffer.data(), c.size) : fx2.readBlock(c.first, buffer.data(), c.size);
    EXPECT_EQ(ok, c.ok);
    std::vector<uint8_t> sent;
    for (const auto& write : vendorWrites(*device)) {
        ASSERT_EQ(write.bytes.size(), 34u);
        EXPECT_EQ(write.bytes[0], 19);
        sent.push_back(write.bytes[1]);
    }
    EXPECT_EQ(sent, c.blocksSent);
    if (!c.write) {
        EXPECT_EQ(size_t(reads.load()), c.ok ? c.size / 32 : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, FX2BlockTest,
                         ::testing::Values(BlockCase{"ReadZeroSucceedsWithoutARequest", false, 0, 0, true, {}},
                                           BlockCase{"ReadFortyFailsWithoutARequest", false, 0, 40, false, {}},
                                           BlockCase{"ReadTwoBlocks", false, 3, 64, true, {}},
                                           BlockCase{"WriteFrom254SendsTwoBlocks", true, 254, 64, true, {254, 255}},
                                           BlockCase{
                                               "WriteFrom255WouldWrapAndIsRefusedUnsent", true, 255, 64, false, {}},
                                           BlockCase{"ReadFrom255WouldWrapAndIsRefused", false, 255, 64, false, {}}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST_F(FX2DeviceTest, WrittenBlocksReadBackAndAShortReplyFails) {
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = uint8_t(i);
    }
    ASSERT_TRUE(fx2.writeBlock(10, data.data(), data.size()));
    std::vector<uint8_t> back(64);
    ASSERT_TRUE(fx2.readBlock(10, back.data(), back.size()));
    EXPECT_EQ(back, data);

    device->setRequestHandler(answerCode(DriverCode::kVendorCommand, 0, std::vector<uint8_t>(33, 0)));
    EXPECT_FALSE(fx2.readBlock(10, back.data(), 32)) << "exactly 34 bytes are needed";
}

struct MidiCase {
    std::string name;
    MIDI::PortType port;
    uint8_t count;
    bool ok;
    uint32_t code;
    size_t sent;
};

void PrintTo(const MidiCase& c, std::ostream* out) {
    *out << c.name;
}

class FX2MidiTest : public FX2DeviceTest, public ::testing::WithParamInterface<MidiCase> {};

TEST_P(FX2MidiTest, Sends) {
    const MidiCase& c = GetParam();
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    std::vector<uint8_t> bytes(2 + 64, 0x90);
    bytes[0] = 0;
    bytes[1] = c.count;
    EXPECT_EQ(fx2.sendMIDI(c.port, USBMidiBuffer(bytes)), c.ok);
    const auto writes = device->hostWrites();
    if (c.sent == 0) {
        EXPECT_TRUE(writes.empty());
        return;
    }
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].code, c.code);
    EXPECT_EQ(writes[0].bytes.size(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Midi, FX2MidiTest,
                         ::testing::Values(MidiCase{"SixtyOneBytesSend63", MIDI::kFirstPort, 61, true,
                                                    DriverCode::kMidiOut, 63},
                                           MidiCase{"SixtyTwoSendNothing", MIDI::kFirstPort, 62, false, 0, 0},
                                           MidiCase{"SecondPortUsesTheSecondCode", MIDI::kSecondPort, 3, true,
                                                    DriverCode::kMidiOutSecond, 5}),
                         [](const ::testing::TestParamInfo<MidiCase>& info) { return info.param.name; });

TEST_F(FX2DeviceTest, VendorCommandsAndTheirLimits) {
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    std::vector<uint8_t> data(513, 1);
    EXPECT_FALSE(fx2.vendorCommand(data.data(), data.size())) << "more than 512 bytes are not sent";
    EXPECT_TRUE(fx2.vendorCommand(data.data(), 512));
    EXPECT_TRUE(fx2.vendorCommand5(data.data(), 8));
    EXPECT_TRUE(fx2.vendorCommand14(0x33));
    EXPECT_TRUE(fx2.vendorCommand15(data.data()));
    const auto writes = vendorWrites(*device);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].bytes.size(), 513u);
    EXPECT_EQ(writes[0].bytes[0], 12);
    EXPECT_EQ(writes[1].bytes[0], 5);
    EXPECT_EQ(writes[2].bytes, (std::vector<uint8_t>{14, 0x33}));
    EXPECT_EQ(writes[3].bytes.size(), 33u);
}

// ---------------------------------------------------------------------------------------------------------------
// Events

struct EventLog {
    std::mutex mutex;
    std::vector<std::pair<int, std::vector<uint8_t>>> events; // callback type, data
    std::vector<int64_t> times;

    FX2Device::EventCallback callback(int type) {
        return [this, type](const uint8_t* data, size_t length, int64_t time) {
            std::lock_guard lock(mutex);
            events.emplace_back(type, std::vector<uint8_t>(data, data + length));
            times.push_back(time);
        };
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return events.size();
    }
};

void connect(FX2Device& fx2, EventLog& log) {
    fx2.setEventCallback2(log.callback(2));
    fx2.setEventCallback3(log.callback(3));
    fx2.setEventCallback4(log.callback(4));
    fx2.setEventCallbackE0(log.callback(0xE0));
    fx2.setMIDIInputCallback([&log](MIDI::PortType port, const USBMidiBuffer& buffer, int64_t, bool flag) {
        std::lock_guard lock(log.mutex);
        const auto midi = buffer.midi();
        log.events.emplace_back(port == MIDI::kFirstPort ? 6 : 7, std::vector<uint8_t>(midi.begin(), midi.end()));
        EXPECT_TRUE(flag);
    });
}

TEST_F(FX2DeviceTest, EventsReachTheirCallbacks) {
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    EventLog log;
    connect(fx2, log);
    ASSERT_TRUE(fx2.subscribeToEvents());
    const auto enable = vendorWrites(*device);
    ASSERT_FALSE(enable.empty());
    EXPECT_EQ(enable.back().bytes, (std::vector<uint8_t>{0x0B, 0xFF, 2, 5}));

    device->queueEvent(std::vector<uint8_t>{3, 10, 11}, 1'500'000'123);
    device->queueEvent(std::vector<uint8_t>{2, 20});
    device->queueEvent(std::vector<uint8_t>{4});
    std::vector<uint8_t> e0(69, 0xE0);
    device->queueEvent(e0);
    device->queueEvent(std::vector<uint8_t>(68, 0xE0)); // 68 bytes: ignored
    device->queueEvent(std::vector<uint8_t>{6, 1, 3, 0x90, 60, 100});
    device->queueEvent(std::vector<uint8_t>{7, 1, 200, 0xF8}); // a count past the payload is bounded by it
    device->queueEvent(std::vector<uint8_t>{0x55, 1});         // an unknown type: ignored
    ASSERT_TRUE(waitUntil([&] { return log.count() == 6; }));
    std::this_thread::sleep_for(20ms);
    fx2.close();
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.events.size(), 6u);
    EXPECT_EQ(log.events[0], (std::pair<int, std::vector<uint8_t>>{3, {10, 11}}));
    EXPECT_EQ(log.times[0], 1'500'000'123);
    EXPECT_EQ(log.events[1], (std::pair<int, std::vector<uint8_t>>{2, {20}}));
    EXPECT_EQ(log.events[2], (std::pair<int, std::vector<uint8_t>>{4, {}}));
    EXPECT_EQ(log.events[3].first, 0xE0);
    EXPECT_EQ(log.events[3].second.size(), 68u);
    EXPECT_EQ(log.events[4], (std::pair<int, std::vector<uint8_t>>{6, {0x90, 60, 100}}));
    EXPECT_EQ(log.events[5], (std::pair<int, std::vector<uint8_t>>{7, {0xF8}}));
}

TEST_F(FX2DeviceTest, RecordsThatLieAboutTheirLengthAreClippedToTheReply) {
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    EventLog log;
    connect(fx2, log);
    std::atomic<int> reads{0};
    // First reply: a huge count, one good record, then one whose length runs far past the reply.
    std::vector<uint8_t> reply(4 + 12 + 2 + 12 + 3, 0);
    Platform::storeLE32(&reply[0], 0xFFFFFFFF);
    Platform::storeLE32(&reply[4], 2);
    reply[16] = 2;
    reply[17] = 1;
    Platform::storeLE32(&reply[18], 0x7FFFFFFF);
    reply[30] = 3;
    reply[31] = 8;
    reply[32] = 9;
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code != DriverCode::kReadEvents) {
            return Decision::passOn();
        }
        return ++reads == 1 ? Decision::answer(0, reply) : Decision::hold();
    });
    ASSERT_TRUE(fx2.subscribeToEvents());
    ASSERT_TRUE(waitUntil([&] { return reads.load() >= 2; }));
    fx2.close();
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], (std::pair<int, std::vector<uint8_t>>{2, {1}}));
    EXPECT_EQ(log.events[1], (std::pair<int, std::vector<uint8_t>>{3, {8, 9}})) << "delivered once, clipped";
}

TEST_F(FX2DeviceTest, OlderDriverMakesTheThreadFallBackForGood) {
    FX2Device fx2;
    auto device = plugAndOpen(fx2, SimulatedEventFormat::FX2Older);
    EventLog log;
    connect(fx2, log);
    std::atomic<int> currentReads{0};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kReadEvents) {
            ++currentReads;
        }
        return Decision::passOn();
    });
    ASSERT_TRUE(fx2.subscribeToEvents());
    device->queueEvent(std::vector<uint8_t>{3, 1});
    device->queueEvent(std::vector<uint8_t>{3, 2});
    ASSERT_TRUE(waitUntil([&] { return log.count() == 2; }));
    fx2.close();
    EXPECT_EQ(currentReads.load(), 1);
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.events[1].second, std::vector<uint8_t>{2});
}

TEST_F(FX2DeviceTest, RefusedReadsAreRetriedEvery500Ms) {
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    std::atomic<int> reads{0};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.code == DriverCode::kReadEvents) {
            ++reads;
            return Decision::answer(DeviceStatus::kBadCommand);
        }
        return Decision::passOn();
    });
    ASSERT_TRUE(fx2.subscribeToEvents());
    std::this_thread::sleep_for(700ms);
    const auto start = std::chrono::steady_clock::now();
    fx2.close();
    EXPECT_LT(elapsedMs(start), 250);
    EXPECT_GE(reads.load(), 2);
    EXPECT_LE(reads.load(), 3);
}

TEST_F(FX2DeviceTest, SubscribingNeedsAnOpenDeviceAndTheQueueLimit) {
    FX2Device closed;
    EXPECT_FALSE(closed.subscribeToEvents());
    FX2Device fx2;
    auto device = plugAndOpen(fx2);
    device->setRequestHandler(answerCode(DriverCode::kSetEventQueueLimit, DeviceStatus::kGenFailure));
    EXPECT_FALSE(fx2.subscribeToEvents());
    EXPECT_FALSE(fx2.osImpl()->isWorkerRunning());
}

} // namespace
} // namespace OV::QHL2::Testing
