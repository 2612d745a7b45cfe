// The pad list and the pedal input of the groove boxes: entries by type, the end of the list, the entry limit,
// short reports, the trace before each event, nothing allocated; the pedal's limit and its silent first reading.

#include "OV/Dawlink/GrooveBoxHandlers.h"

#include "OV/TestSupport/AllocationCounter.h"
#include "OV/TestSupport/Devices/DeviceEventLog.h"
#include "OV/TestSupport/Devices/TraceCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2::Testing {
namespace {

// Drives the pad and pedal handlers directly with raw payloads, without a device around them. The
// helper run wraps one payload in begin, handle and end and returns the events logged, and inner
// checks the pad handler's frame and strips it. Handlers keep state between runs, which the pedal
// test relies on. The constant is 1/4095 as a float, the factor from a 12-bit value to 0 to 1;
// expected values use the same product, so they can be compared exactly.
constexpr float kScale = 0.00024420026f;

std::vector<EventKey> run(ControlHandler& handler, EventLog& log, const std::vector<uint8_t>& payload,
                          uint32_t offset = 0) {
    // Leftovers from an earlier run are dropped, so the result holds this payload's events alone.
    log.take();
    handler.begin();
    handler.handle(payload, offset);
    handler.end();
    return keys(log.take());
}

// The events between the handler's begin and end.
std::vector<EventKey> inner(std::vector<EventKey> events) {
    // Even an empty list has a begin and an end, so two events are the minimum; 13 is the kind of
    // the pad handler.
    EXPECT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), (EventKey{kBeginEvent, 0, 13}));
    EXPECT_EQ(events.back(), (EventKey{kEndEvent, 0, 13}));
    return std::vector<EventKey>(events.begin() + 1, events.end() - 1);
}

// One payload without a report id, and the events expected between begin and end; the name labels
// a failure.
struct PadCase {
    const char* name;
    std::vector<uint8_t> payload;
    std::vector<EventKey> events;
};

TEST(PadHandler, EntriesByType) {
    // An entry is three bytes: pad, type and high value bits, low value bits. 0x11, 0x23 is type 1
    // with value 0x123. Types 0 and 1 are switch and hit on, 2 and 3 the matching offs, which
    // report 0.0 whatever the value, and 4 is pressure. An entry ends the list when its three
    // bytes are all zero, so pad 0 with a value is still an event.
    const PadCase cases[] = {
        {"the list ends at an all-zero first entry", {0, 0, 0, 5, 0x1F, 0xFF}, {}},
        {"hit on", {5, 0x1F, 0xFF}, {{kPadHitOnEvent, 5, fl(1.0f)}}},
        {"switch off ignores the value bits", {5, 0x2F, 0xFF}, {{kPadSwitchOffEvent, 5, fl(0.0f)}}},
        {"pressure", {7, 0x40, 0x00}, {{kPadPressureEvent, 7, fl(0.0f)}}},
        {"type 5 is nothing", {7, 0x50, 0x10}, {}},
        {"switch on", {3, 0x08, 0x00}, {{kPadSwitchOnEvent, 3, fl(float(0x800) * kScale)}}},
        {"hit off", {9, 0x3A, 0x01}, {{kPadHitOffEvent, 9, fl(0.0f)}}},
        {"an unknown type is skipped, the next entry read",
         {7, 0xF0, 0x10, 2, 0x11, 0x23},
         {{kPadHitOnEvent, 2, fl(float(0x123) * kScale)}}},
        {"pad numbers as sent", {200, 0x10, 0x01}, {{kPadHitOnEvent, 200, fl(kScale)}}},
        {"the list ends inside the report",
         {1, 0x10, 0x10, 0, 0, 0, 2, 0x10, 0x10},
         {{kPadHitOnEvent, 1, fl(float(0x10) * kScale)}}},
        {"a pad 0 entry with a value is no end", {0, 0x00, 0x01}, {{kPadSwitchOnEvent, 0, fl(kScale)}}},
        {"trailing bytes of no whole entry", {4, 0x40, 0x20, 6, 0x10}, {{kPadPressureEvent, 4, fl(32 * kScale)}}},
        {"one incomplete entry", {6, 0x10}, {}},
    };
    EventLog log;
    PadHandler handler(log.callback());
    for (const PadCase& c : cases) {
        EXPECT_EQ(inner(run(handler, log, c.payload)), c.events) << c.name;
    }
}

// Twenty-one entries of three bytes are 63 bytes, which with the id fill a 64-byte report.
TEST(PadHandler, ReadsAtMostTwentyOneEntriesFromTheOffset) {
    EventLog log;
    PadHandler handler(log.callback());
    std::vector<uint8_t> payload = {0xEE, 0xEE};
    // Four entries more than the limit: pads 0 to 20 are read, and 21 to 24 must be ignored
    // although their bytes are there.
    for (uint8_t pad = 0; pad < 25; ++pad) {
        payload.insert(payload.end(), {pad, 0x4F, 0xFF});
    }
    const auto events = inner(run(handler, log, payload, 2));
    ASSERT_EQ(events.size(), 21u);
    EXPECT_EQ(events.back(), (EventKey{kPadPressureEvent, 20, fl(1.0f)}));

    // Two bytes remain after the offset, one short of an entry, so nothing may be read.
    EXPECT_TRUE(inner(run(handler, log, {0, 0, 0x05, 0x1F}, 2)).empty()) << "offset + 3 bytes with the id";
    EXPECT_TRUE(inner(run(handler, log, {5, 0x1F, 0xFF}, 3)).empty()) << "an offset at the end";
    EXPECT_TRUE(inner(run(handler, log, {5, 0x1F, 0xFF}, 9)).empty()) << "an offset past the end";
}

TEST(PadHandler, WithoutACallbackItSendsNothingAndItAllocatesNothing) {
    std::vector<uint8_t> payload;
    for (uint8_t pad = 0; pad < 21; ++pad) {
        // Cycles through types 0 to 4 with the value 0x180. The nonzero value keeps the first
        // entry, pad 0 of type 0, from ending the list.
        payload.insert(payload.end(), {pad, uint8_t(0x10 * (pad % 5) + 1), 0x80});
    }
    PadHandler silent;
    silent.begin();
    silent.handle(payload, 0);
    silent.end();

    size_t events = 0;
    PadHandler handler([&](const DeviceEvent&) { ++events; });
    // Counting starts after the payload and the handler exist, because building them may allocate.
    TestSupport::AllocationCounter allocations;
    handler.begin();
    handler.handle(payload, 0);
    handler.end();
    EXPECT_EQ(allocations.count(), 0u);
    // 21 entries plus begin and end.
    EXPECT_EQ(events, 23u);
}

TEST(PadHandler, TracesEachEntryBeforeItsEvent) {
    TraceCapture trace({"Pad.Switch.Event", "Pad.Hit.Event", "Pad.Pressure.Event"});
    std::vector<std::string> seenAtEvent;
    PadHandler handler([&](const DeviceEvent& event) {
        if (event.type >= kPadSwitchOnEvent) {
            // Copies the trace as it stands when the event arrives. If a line were written after
            // its event, it would be missing from this copy.
            seenAtEvent.push_back(trace.text());
        }
    });
    handler.handle(std::vector<uint8_t>{3, 0x0F, 0xFF, 4, 0x1F, 0xFF, 5, 0x20, 0, 6, 0x30, 0, 7, 0x48, 0}, 0);
    const std::vector<std::string> lines = {"Pad.Switch.Event:  3 ON: 1.000000\n",
                                            "Pad.Hit.Event:     4 ON: 1.000000\n", "Pad.Switch.Event:  5 OFF\n",
                                            "Pad.Hit.Event:     6 OFF\n", "Pad.Pressure.Event:  7: 0.500122\n"};
    ASSERT_EQ(seenAtEvent.size(), lines.size());
    std::string expected;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The trace accumulates, so the text at entry i is the first i + 1 lines joined. The last
        // value is 0x800: 2048 / 4095 = 0.500122.
        expected += lines[i];
        EXPECT_EQ(seenAtEvent[i], expected) << "entry " << i;
    }
}

TEST(PedalHandler, LimitsToItsResolutionAndStaysSilentOnItsFirstReading) {
    EventLog log;
    // A resolution of 4096 makes 4095 the highest reading, so 5000 is cut to 4095 and reported as
    // 1.0.
    PedalHandler pedal(1, 4096, log.callback());
    const std::vector<uint8_t> low = {0x64, 0x00};    // 100
    const std::vector<uint8_t> beyond = {0x88, 0x13}; // 5000
    const std::vector<uint8_t> middle = {0x00, 0x08}; // 2048
    // The first reading just sets the reference; without that, an untouched pedal would send an
    // event when the device starts.
    EXPECT_EQ(run(pedal, log, low), (std::vector<EventKey>{{kBeginEvent, 0, 8}, {kEndEvent, 0, 8}}));
    EXPECT_EQ(run(pedal, log, beyond),
              (std::vector<EventKey>{{kBeginEvent, 0, 8}, {kPedalEvent, 0, fl(1.0f)}, {kEndEvent, 0, 8}}));
    EXPECT_EQ(run(pedal, log, beyond).size(), 2u) << "unchanged";
    // The reset forgets the reference, so 2048 is silent although it differs from the 4095 before
    // it. It becomes the new reference, and the following 100 is reported again.
    pedal.resetState();
    EXPECT_EQ(run(pedal, log, middle).size(), 2u) << "the first reading after a reset";
    EXPECT_EQ(run(pedal, log, low)[1], (EventKey{kPedalEvent, 0, fl(100.0f / 4095.0f)}));
}

} // namespace
} // namespace OV::QHL2::Testing
