/*
 * Drives a HIDDevice against a simulated bus and checks both ends: what its calls return and what
 * the simulated device was sent. The usual test plugs in a described device, opens the HIDDevice
 * by that device's path, then plays the host through one object and the hardware through the
 * other. Input reports arrive on a reading thread, so the tests that read set a ReportLog's
 * callback before startReading, and stop or close the device before they look into the log's
 * reports. Tests of refused or hanging writes install a request handler that answers, holds or
 * passes on what the host asks.
 */
#include "OV/TestSupport/Devices/DeviceTestSupport.h"

#include "devices/HIDDevice.h"

#include <atomic>

namespace OV::QHL2::Testing {
namespace {

using namespace std::chrono_literals;

// Collects what the reading thread hands on.
struct ReportLog {
    // Guards both vectors: the reading thread appends to them while the test thread polls count().
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> reports; // whole buffers, id first
    // Runs parallel to reports: times[i] belongs to reports[i], as both grow under one lock.
    std::vector<int64_t> times;

    // The returned lambda holds a pointer to this log, so the log must neither move nor go away
    // while the reading thread can still call it.
    HIDDevice::ReportCallback callback() {
        return [this](const HIDReport& report, int64_t time) {
            std::lock_guard lock(mutex);
            // bufferSize() counts the id byte too, so the copy begins with the report id and owns
            // its bytes once the callback has returned.
            reports.emplace_back(report.buffer(), report.buffer() + report.bufferSize());
            times.push_back(time);
        };
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return reports.size();
    }
};

class HIDDeviceTest : public SimulatedBusFixture {
protected:
    // Returns the simulated device so that the test can act as the hardware. The open is checked
    // with EXPECT because GoogleTest's ASSERT macros work only in functions that return void; a
    // failed open is recorded and the test runs on.
    std::shared_ptr<SimulatedDevice> plugAndOpen(HIDDevice& hid, const SimulatedDeviceDescription& d = hidDevice()) {
        auto device = plug(d);
        EXPECT_TRUE(hid.open(device->description().path));
        return device;
    }
};

TEST_F(HIDDeviceTest, OpenReadsAttributesStringsAndReportLengths) {
    HIDDevice hid;
    plugAndOpen(hid);
    EXPECT_EQ(hid.kind(), USBDevice::kHIDKind);
    EXPECT_EQ(hid.info().productId, DeviceIds::Product::kBrakkaMK3);
    EXPECT_EQ(hid.info().revision, 0x0102);
    EXPECT_EQ(hid.info().product, "Brakka MK3");
    EXPECT_EQ(hid.info().serialNumber, "HID1");
    ASSERT_TRUE(hid.hidImpl()->capabilities().has_value());
    // Lengths include the id byte: 9 is the id plus eight data bytes, and the 64 below is counted
    // the same way.
    EXPECT_EQ(hid.hidImpl()->capabilities()->input, 9u);
    EXPECT_EQ(hid.hidImpl()->outputReportLength(), 64u);
    std::string version;
    EXPECT_FALSE(hid.getDriverVersionString(version)) << "HID devices have no driver information";
}

TEST_F(HIDDeviceTest, ShortOutputReportIsPaddedToTheOutputLength) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(hid.writeOutputReport(HIDReport(0x80, data, sizeof data)));
    const auto writes = device->hostWrites();
    ASSERT_EQ(writes.size(), 1u);
    // The size is asserted before the bytes are looked at, since the index 63 below needs a full
    // buffer. Byte 0 is the id, 1 to 8 the data, and the zeros start at 9.
    ASSERT_EQ(writes[0].bytes.size(), 64u) << "9 bytes written as 64";
    EXPECT_EQ(writes[0].bytes[0], 0x80);
    EXPECT_EQ(writes[0].bytes[8], 8);
    EXPECT_EQ(writes[0].bytes[9], 0);
    EXPECT_EQ(writes[0].bytes[63], 0);
}

// Reports laid back to back go out in their order, each as one write: padded to the output length when shorter,
// as they are when not. A batch that is not whole reports writes nothing; a report the device refuses fails the
// batch while the reports after it still go out.
TEST_F(HIDDeviceTest, ABatchOfReportsGoesOutInOrderOneWriteEach) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    std::vector<uint8_t> shortReports, longReports;
    // The first data byte tells the short reports apart: 16 * report + 1 gives 1, 17 and 33. The
    // long reports have 70 bytes, more than the output length of 64, so they must go out without
    // padding.
    for (uint8_t report = 0; report < 3; ++report) {
        for (uint8_t i = 0; i < 9; ++i)
            shortReports.push_back(i == 0 ? uint8_t(0x80) : uint8_t(16 * report + i));
        for (uint8_t i = 0; i < 70; ++i)
            longReports.push_back(i == 0 ? uint8_t(0x81) : uint8_t(report + i));
    }
    ASSERT_TRUE(hid.writeOutputReports(shortReports, 9));
    ASSERT_TRUE(hid.writeOutputReports(longReports, 70));
    auto writes = device->hostWrites();
    ASSERT_EQ(writes.size(), 6u);
    for (std::size_t report = 0; report < 3; ++report) {
        // The expected bytes are cut from the same batch: report 1 is bytes 9 to 17, grown with
        // zeros to 64.
        std::vector<uint8_t> padded(shortReports.begin() + 9 * report, shortReports.begin() + 9 * (report + 1));
        padded.resize(64, 0);
        EXPECT_EQ(writes[report].bytes, padded) << "short report " << report;
        EXPECT_EQ(writes[3 + report].bytes,
                  std::vector<uint8_t>(longReports.begin() + 70 * report, longReports.begin() + 70 * (report + 1)))
            << "long report " << report;
    }

    struct Refused {
        const char* what;
        std::size_t bytes;
        std::size_t reportSize;
    };
    // 27 bytes are three whole reports of 9, so only the stated size makes the first two cases
    // wrong: 27 leaves a rest of 7 over 10, and a size of zero cannot divide anything.
    for (const Refused& c : {Refused{"a size that does not divide the bytes", 27, 10}, Refused{"a size of zero", 27, 0},
                             Refused{"no bytes", 0, 9}}) {
        EXPECT_FALSE(hid.writeOutputReports(std::span<const uint8_t>(shortReports.data(), c.bytes), c.reportSize))
            << c.what;
    }
    EXPECT_EQ(device->hostWrites().size(), 6u) << "a refused batch writes nothing";

    std::atomic<int> tried{0};
    // Only report writes are counted and judged; other requests pass through untouched, so the
    // device keeps working as before.
    device->setRequestHandler([&](const SimulatedRequest& request) {
        if (request.op != Platform::SimulatedRequestOp::WriteReport)
            return Decision::passOn();
        ++tried;
        // Byte 0 is the id, so byte 1 is the first data byte; 17 occurs there only in the second
        // report. The call must return false although the third write succeeds.
        return request.input.at(1) == 17 ? Decision::answer(Platform::DeviceStatus::kGenFailure) : Decision::passOn();
    });
    EXPECT_FALSE(hid.writeOutputReports(shortReports, 9)) << "the second report is refused";
    EXPECT_EQ(tried.load(), 3) << "the reports after a refused one still go out";
}

TEST_F(HIDDeviceTest, UnreadableCapabilitiesOpenWithOutputLengthZeroAndWriteReportsAsTheyAre) {
    SimulatedDeviceDescription d = hidDevice();
    d.reportDescriptor = {0x75, 8, 0x95}; // cut short: does not parse
    HIDDevice hid;
    // The open itself must succeed even though the descriptor cannot be parsed; only the lengths
    // are missing afterwards.
    auto device = plugAndOpen(hid, d);
    EXPECT_FALSE(hid.hidImpl()->capabilities().has_value());
    EXPECT_EQ(hid.hidImpl()->outputReportLength(), 0u);
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_TRUE(hid.writeOutputReport(HIDReport(0x80, data, sizeof data)));
    // With an output length of zero there is nothing to pad to: the id and three data bytes go out
    // as 4 bytes.
    EXPECT_EQ(device->hostWrites().at(0).bytes.size(), 4u);
    // Without an input length the reading thread ends at once.
    ReportLog log;
    hid.setReportCallback(log.callback());
    // Starting still reports success; that the thread has no work shows only in the empty log.
    EXPECT_NE(hid.startReading(), 0u);
    const uint8_t report[2] = {1, 9};
    device->sendInputReport(report);
    // That nothing arrives cannot be waited for as a condition, so a fixed pause gives a wrongly
    // delivered report time to show up.
    std::this_thread::sleep_for(30ms);
    hid.stopReading();
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(HIDDeviceTest, ReadingDeliversReportsInOrderWithTheirTimesAndHandlesOddLengths) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    ReportLog log;
    hid.setReportCallback(log.callback());
    ASSERT_NE(hid.startReading(), 0u);
    const std::vector<std::vector<uint8_t>> sent = {
        {1, 1, 2, 3, 4, 5, 6, 7, 8},           // a whole report
        {1},                                   // id only: no data bytes
        {},                                    // nothing at all: dropped
        {0x42, 7},                             // an id the descriptor does not name: delivered as it came
        {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} // too long: cut to the input length
    };
    for (const auto& report : sent) {
        device->sendInputReport(report);
    }
    // Five reports are sent and four expected, as the empty one is dropped. The wait also covers
    // the last one sent, so the log is complete when reading stops.
    ASSERT_TRUE(waitUntil([&] { return log.count() == 4; }));
    // Reading stops before the log is locked; with the lock held, a late callback would block on
    // the mutex while the thread is meant to end.
    hid.stopReading();
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.reports[0], sent[0]);
    EXPECT_EQ(log.reports[1], std::vector<uint8_t>{1});
    EXPECT_EQ(log.reports[2], sent[3]);
    // The 12 bytes sent are cut to 9, which makes them equal to the first report.
    EXPECT_EQ(log.reports[3], sent[0]);
    // Two reports may carry the same time, so only a step backwards would be wrong.
    EXPECT_LE(log.times[0], log.times[3]);
    EXPECT_GT(log.times[0], 0);
}

TEST_F(HIDDeviceTest, DeviceVanishingDuringAReadKeepsTheThreadWaitingUntilClose) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    ReportLog log;
    hid.setReportCallback(log.callback());
    ASSERT_NE(hid.startReading(), 0u);
    // The first pause lets the thread get into its read before the device goes; the second, after
    // the unplugging, lets that read fail and the thread enter its wait.
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(m_bus->unplug(device->description().path));
    std::this_thread::sleep_for(50ms);
    const uint8_t data[1] = {1};
    EXPECT_FALSE(hid.writeOutputReport(HIDReport(0x80, data, 1)));
    EXPECT_FALSE(hid.setFeature(HIDReport(0xD0, data, 1)));
    const auto start = std::chrono::steady_clock::now();
    hid.close();
    // A close that sat out the whole pause would take close to 500 ms, so a limit of 250 tells the
    // two apart.
    EXPECT_LT(elapsedMs(start), 250) << "the 500 ms pause ends with the stop event";
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(HIDDeviceTest, OutputReportToADeviceThatNeverAnswersGivesUpAfter500MsAndTheNextWriteWorks) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    // Lets the test end the hanging between the two writes without replacing the handler.
    std::atomic<bool> hang{true};
    device->setRequestHandler([&](const SimulatedRequest& request) {
        return request.op == Platform::SimulatedRequestOp::WriteReport && hang.load() ? Decision::hold()
                                                                                      : Decision::passOn();
    });
    const uint8_t data[2] = {1, 2};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hid.writeOutputReport(HIDReport(0x80, data, sizeof data)));
    // The lower limit allows 10 ms for clock and timer grain; the upper one is wide so that a busy
    // machine does not fail the test.
    EXPECT_GE(elapsedMs(start), 490);
    EXPECT_LT(elapsedMs(start), 2000);
    EXPECT_TRUE(device->heldRequests().empty()) << "the write was cancelled";
    hang.store(false);
    // The cancelled write must leave nothing behind that spoils the next one on the same open
    // device.
    EXPECT_TRUE(hid.writeOutputReport(HIDReport(0x80, data, sizeof data)));
}

TEST_F(HIDDeviceTest, DeviceVanishingDuringAWriteEndsTheWriteAtOnce) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    device->setRequestHandler([](const SimulatedRequest& request) {
        return request.op == Platform::SimulatedRequestOp::WriteReport ? Decision::hold() : Decision::passOn();
    });
    // The write blocks the test's own thread, so a second one pulls the device out. It waits until
    // the request is held, which makes sure the removal hits a write under way and not one still
    // to come.
    std::thread unplugger([&] {
        ASSERT_TRUE(waitUntil([&] { return !device->heldRequests().empty(); }));
        m_bus->unplug(device->description().path);
    });
    const uint8_t data[2] = {1, 2};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hid.writeOutputReport(HIDReport(0x80, data, sizeof data)));
    EXPECT_LT(elapsedMs(start), 400) << "ended by the removal, not by the time-out";
    // Joined before the device and the HIDDevice leave scope, since the lambda uses the device by
    // reference and a joinable std::thread must not be destroyed.
    unplugger.join();
}

TEST_F(HIDDeviceTest, DescriptorWithHugeCountsReadsReportsOfAtMost4096Bytes) {
    SimulatedDeviceDescription d = hidDevice();
    d.reportDescriptor = {0x85, 1, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 2};
    HIDDevice hid;
    auto device = plugAndOpen(hid, d);
    ASSERT_TRUE(hid.hidImpl()->capabilities().has_value());
    // The stated size is held to 4096 bytes, id included; the 5000 bytes sent below are cut to
    // that length.
    EXPECT_EQ(hid.hidImpl()->capabilities()->input, 4096u);
    ReportLog log;
    hid.setReportCallback(log.callback());
    ASSERT_NE(hid.startReading(), 0u);
    std::vector<uint8_t> big(5000, 7);
    big[0] = 1;
    device->sendInputReport(big);
    ASSERT_TRUE(waitUntil([&] { return log.count() == 1; }));
    hid.close();
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.reports[0].size(), 4096u);
}

TEST_F(HIDDeviceTest, FeatureAndInputReportCalls) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    const uint8_t stored[5] = {0xD0, 0x11, 0x20, 0, 3};
    device->setFeatureReport(stored);
    // This constructor takes the size first and the id second, while the one with data takes the
    // id first. Room for 32 data bytes is more than the 4 stored ones, and getFeature accepts
    // that.
    HIDReport feature(32, 0xD0);
    ASSERT_TRUE(hid.getFeature(feature));
    EXPECT_EQ(feature.data()[0], 0x11);
    // No report was stored under this id, so the device has nothing to answer with.
    HIDReport unknown(32, 0xD7);
    EXPECT_FALSE(hid.getFeature(unknown));
    const uint8_t data[2] = {5, 6};
    ASSERT_TRUE(hid.setFeature(HIDReport(0xD1, data, 2)));
    HIDReport readBack(2, 0xD1);
    ASSERT_TRUE(hid.getFeature(readBack));
    // The write under 0xD1 comes back in full: data() starts after the id, so index 1 is the
    // second byte sent.
    EXPECT_EQ(readBack.data()[1], 6);

    const uint8_t input[3] = {1, 7, 7};
    device->setInputReportForGet(input);
    HIDReport got(8, 1);
    ASSERT_TRUE(hid.getInputReport(got));
    EXPECT_EQ(got.data()[0], 7);

    hid.close();
    EXPECT_FALSE(hid.getFeature(feature)) << "no handle";
    EXPECT_FALSE(hid.getInputReport(got));
}

// A device that answers fewer data bytes than the report holds: readFeature tells how many came, the plain read takes
// the answer, the whole-report read refuses it.
TEST_F(HIDDeviceTest, AShortFeatureAnswerIsToldAndRefusedAsAWholeReport) {
    HIDDevice hid;
    auto device = plugAndOpen(hid);
    const uint8_t stored[4] = {0xD0, 0x11, 0x22, 0x33};
    device->setFeatureReport(stored);
    HIDReport report(8, 0xD0);
    // A value no answer here can produce, so a call that left it alone would show.
    size_t received = 99;
    ASSERT_TRUE(hid.readFeature(report, received));
    // Four bytes are stored, of which the id is not counted.
    EXPECT_EQ(received, 3u);
    EXPECT_EQ(report.data()[2], 0x33);
    EXPECT_EQ(report.data()[3], 0) << "bytes past the answer keep what they held";
    EXPECT_TRUE(hid.getFeature(report));
    EXPECT_FALSE(hid.getWholeFeature(report));
    // Room for exactly the three bytes that come, so the whole-report read now accepts the same
    // answer.
    HIDReport exact(3, 0xD0);
    EXPECT_TRUE(hid.getWholeFeature(exact));
    hid.close();
    EXPECT_FALSE(hid.readFeature(report, received));
    // A failed read sets the count to zero and does not leave the 3 of the earlier call standing.
    EXPECT_EQ(received, 0u);
}

TEST_F(HIDDeviceTest, StopReadingWithoutAThreadAndReportBasics) {
    HIDDevice hid;
    hid.stopReading();
    // Stopping with no thread running must not leave a stop request behind for a thread started
    // later.
    EXPECT_FALSE(hid.hidImpl()->stopRequested());

    HIDReport report(4, 9);
    EXPECT_EQ(report.bufferSize(), 5u);
    EXPECT_EQ(report.reportId(), 9);
    report.data()[3] = 1;
    // Shrinking and growing again must not bring back the 1 written at index 3, and the id must
    // survive both steps.
    report.resize(1);
    report.resize(4);
    EXPECT_EQ(report.reportId(), 9);
    EXPECT_EQ(report.data()[3], 0) << "new bytes are zero";
}

} // namespace
} // namespace OV::QHL2::Testing
