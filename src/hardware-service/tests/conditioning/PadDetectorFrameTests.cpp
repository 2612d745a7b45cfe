#include "PadTestSupport.h"

#include "OV/TestSupport/IPCTestSupport.h"
#include "conditioning/PadDetector.h"
#include "core/ServerTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace OV::QHL2;

namespace {

// --- two reference streams: frame rate 1500, defaults, pad 5 held for frames 0-99 ---

struct ExampleCase {
    std::string name;
    uint16_t reading;
    std::vector<FramedPadEvent> expected;
};

void PrintTo(const ExampleCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<ExampleCase> kExamples = {
    {"Strike",
     2048,
     {{6, 5, PadEventKind::HitOn, 0.215147f},
      {38, 5, PadEventKind::Pressure, 0.30065f},
      {76, 5, PadEventKind::Pressure, 0.30113f},
      {114, 5, PadEventKind::Pressure, 0.004265f},
      {115, 5, PadEventKind::HitOff, 0.0f}}},
    {"SoftTouch",
     600,
     {{14, 5, PadEventKind::SwitchOn, 0.009127f},
      {38, 5, PadEventKind::Pressure, 0.04257f},
      {108, 5, PadEventKind::SwitchOff, 0.0f},
      {114, 5, PadEventKind::Pressure, 0.0f}}},
};

constexpr int kExampleCalls = 60; // frames 0-119

class PadDetectorExampleTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(PadDetectorExampleTest, EventsFrameByFrame) {
    const ExampleCase& c = GetParam();
    PadDetector detector(1500.0f);
    const auto events = framedEvents(detector, singlePad(5, c.reading, 0, 100), kExampleCalls);
    ASSERT_EQ(events.size(), c.expected.size()) << ::testing::PrintToString(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, c.expected[i].frame) << i;
        EXPECT_EQ(events[i].pad, c.expected[i].pad) << i;
        EXPECT_EQ(events[i].kind, c.expected[i].kind) << i;
        EXPECT_NEAR(events[i].value, c.expected[i].value, 1e-5) << i;
    }
}

// processFrame gives each call the events of its two frames, in order, through every frame routine build this
// processor runs; the builds agree bit for bit.
TEST_P(PadDetectorExampleTest, EveryFrameRoutineBuildGivesTheSameEventsPerCall) {
    const ExampleCase& c = GetParam();
    const auto script = singlePad(5, c.reading, 0, 100);
    PadDetector reference(1500.0f);
    const auto framed = framedEvents(reference, script, kExampleCalls);

    PadDetector dispatched(1500.0f);
    const auto perCall = callEvents(dispatched, script, kExampleCalls);
    std::vector<FramedPadEvent> flattened;
    for (int call = 0; call < kExampleCalls; ++call) {
        for (const PadEvent& event : perCall[call]) {
            flattened.push_back({call * 2, event.pad, event.kind, event.value});
        }
    }
    ASSERT_EQ(flattened.size(), framed.size());
    for (std::size_t i = 0; i < framed.size(); ++i) {
        EXPECT_EQ(flattened[i].frame, framed[i].frame / 2 * 2) << i;
        EXPECT_EQ(flattened[i].kind, framed[i].kind) << i;
        EXPECT_EQ(flattened[i].value, framed[i].value) << i;
    }

    for (const auto& build : PadDetector::frameRoutineBuilds()) {
        if (!build.supported) {
            continue;
        }
        PadDetector detector(1500.0f);
        const auto buildEvents = callEvents(detector, script, kExampleCalls, build.routine);
        ASSERT_EQ(buildEvents.size(), perCall.size());
        for (int call = 0; call < kExampleCalls; ++call) {
            ASSERT_EQ(buildEvents[call].size(), perCall[call].size()) << build.instructionSet << " call " << call;
            for (std::size_t i = 0; i < perCall[call].size(); ++i) {
                EXPECT_EQ(buildEvents[call][i].kind, perCall[call][i].kind) << build.instructionSet;
                EXPECT_EQ(buildEvents[call][i].value, perCall[call][i].value) << build.instructionSet;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReferenceStreams, PadDetectorExampleTest, ::testing::ValuesIn(kExamples),
                         [](const auto& info) { return info.param.name; });

TEST(PadDetectorTest, AfterTheLiftAPadReportsOneLastPressureOfZero) {
    PadDetector detector(1500.0f);
    const auto events = framedEvents(detector, singlePad(5, 2048, 0, 100), 100);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[5].frame, 152);
    EXPECT_EQ(events[5].kind, PadEventKind::Pressure);
    EXPECT_EQ(events[5].value, 0.0f);
}

// --- log lines ---

class PadDetectorLogTest : public ::testing::Test {
protected:
    PadDetectorLogTest() {
        settings().reset();
        settings().setDestination(1, OV::QHL2::SERVER::TraceDestination::LogFile);
        settings().setDestination(2, OV::QHL2::SERVER::TraceDestination::LogFile);
        EXPECT_TRUE(settings().openLogFile(logPath()));
    }
    ~PadDetectorLogTest() override { settings().reset(); }

    static OV::QHL2::SERVER::TraceSettings& settings() { return OV::QHL2::SERVER::TraceSettings::instance(); }
    std::string logPath() const { return m_folder.path() + "/pads.log"; }
    std::string log() const {
        std::ifstream file(logPath());
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void runBothExamples() {
        for (const auto& example : kExamples) {
            PadDetector detector(1500.0f);
            framedEvents(detector, singlePad(5, example.reading, 0, 100), kExampleCalls);
        }
    }

private:
    OV::QHL2::IPCTesting::TempFolder m_folder;
};

TEST_F(PadDetectorLogTest, EachEnabledChannelLogsItsEvents) {
    settings().setTraceReportLevel(1);
    settings().addTraceCategory("Pad.Hit.Event");
    settings().addTraceCategory("Pad.Switch.Event");
    settings().addTraceCategory("Pad.Pressure.Event");
    runBothExamples();
    EXPECT_EQ(log(), "Pad.Hit.Event:   5 (r1 c1) ON: 0.215147\n"
                     "Pad.Pressure.Event:  5 (r1 c1): 0.300652\n"
                     "Pad.Pressure.Event:  5 (r1 c1): 0.301133\n"
                     "Pad.Pressure.Event:  5 (r1 c1): 0.004265\n"
                     "Pad.Hit.Event:   5 (r1 c1) OFF\n"
                     "Pad.Switch.Event:    5 (r1 c1) ON: 0.009127\n"
                     "Pad.Pressure.Event:  5 (r1 c1): 0.042570\n"
                     "Pad.Switch.Event:    5 (r1 c1) OFF\n"
                     "Pad.Pressure.Event:  5 (r1 c1): 0.000000\n");
}

TEST_F(PadDetectorLogTest, PadsOfTwoDigitsAndOtherRowsKeepTheColumns) {
    settings().setTraceReportLevel(1);
    settings().addTraceCategory("Pad.Hit.Event");
    PadDetector detector(1500.0f);
    framedEvents(detector, singlePad(14, 2048, 0, 20), 40);
    EXPECT_EQ(log(), "Pad.Hit.Event:  14 (r3 c2) ON: 0.215147\n"
                     "Pad.Hit.Event:  14 (r3 c2) OFF\n");
}

TEST_F(PadDetectorLogTest, NothingIsLoggedForADisabledChannelOrAboveReportLevelOne) {
    settings().setTraceReportLevel(1);
    settings().addTraceCategory("Pad.Switch.Event");
    settings().addTraceCategory("Pad.Event");
    runBothExamples();
    EXPECT_EQ(log(), "Pad.Switch.Event:    5 (r1 c1) ON: 0.009127\n"
                     "Pad.Switch.Event:    5 (r1 c1) OFF\n");

    settings().setTraceReportLevel(2);
    settings().addTraceCategory("Pad.Hit.Event");
    runBothExamples();
    EXPECT_EQ(log(), "Pad.Switch.Event:    5 (r1 c1) ON: 0.009127\n"
                     "Pad.Switch.Event:    5 (r1 c1) OFF\n");
}

// --- many pads: event order and the event array's capacity ---

// Every pad reads 1229 (0.3) from frame 31: the crosstalk leaves each about 0.27, the levels cross the onset
// threshold together on frame 37, and frame 38, a pressure frame, reports all sixteen pressures, frame 39 all
// sixteen strikes: 32 events in the call of frames 38 and 39.
const PadScript kAllPads = [](int frame) {
    std::array<uint16_t, PadDetector::kPadCount> readings{};
    readings.fill(frame >= 31 ? 1229 : 0);
    return readings;
};

TEST(PadDetectorCapacityTest, SixteenPressuresAndSixteenStrikesFillOneCall) {
    PadDetector detector(1500.0f);
    const auto framed = framedEvents(detector, kAllPads, 20);
    ASSERT_EQ(framed.size(), 32u) << ::testing::PrintToString(framed);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(framed[i].frame, 38);
        EXPECT_EQ(framed[i].kind, PadEventKind::Pressure);
        EXPECT_EQ(framed[i].pad, i);
        EXPECT_EQ(framed[16 + i].frame, 39);
        EXPECT_EQ(framed[16 + i].kind, PadEventKind::HitOn);
        EXPECT_EQ(framed[16 + i].pad, i);
    }
}

TEST(PadDetectorCapacityTest, AppendingStopsWhenTheArrayIsFull) {
    for (uint32_t start : {0u, 30u, 32u, 40u}) {
        PadDetector detector(1500.0f);
        std::array<PadEvent, PadDetector::kEventCapacity> events{};
        const PadEvent sentinel{99, PadEventKind::SwitchOff, -1.0f};
        uint32_t count = 0;
        for (int call = 0; call <= 19; ++call) {
            events.fill(sentinel);
            count = start;
            detector.processFrame(callWords(kAllPads, call), count, events);
        }
        EXPECT_EQ(count, std::max(start, 32u)) << "start " << start;
        for (uint32_t i = 0; i < std::min(start, 32u); ++i) {
            EXPECT_EQ(events[i].pad, 99u) << "start " << start << " entry " << i;
        }
        if (start < 32) {
            EXPECT_EQ(events[start].kind, PadEventKind::Pressure) << "start " << start;
            EXPECT_EQ(events[start].pad, 0u) << "start " << start;
        }
    }
}

// Strikes, soft touches and held pads on all four rows with overlapping timing: in every frame the events come
// row by row, and within a row pressures, then on events, then off events, each in column order.
TEST(PadDetectorOrderTest, EventsOfAFrameComeRowByRowPressureOnOff) {
    const PadScript script = [](int frame) {
        std::array<uint16_t, PadDetector::kPadCount> readings{};
        for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
            const int period = 24 + int(pad % 5) * 7;
            const int phase = (frame + int(pad) * 5) % period;
            const uint16_t strength = uint16_t(pad % 3 == 0 ? 650 : 1400 + 150 * (pad % 4));
            readings[pad] = phase < period / 2 ? strength : 0;
        }
        return readings;
    };
    PadDetector detector(1500.0f);
    const auto events = framedEvents(detector, script, 400);
    auto rank = [](const FramedPadEvent& event) {
        const int kind = event.kind == PadEventKind::Pressure                                        ? 0
                         : event.kind == PadEventKind::HitOn || event.kind == PadEventKind::SwitchOn ? 1
                                                                                                     : 2;
        return std::make_tuple(event.frame, int(event.pad / 4), kind, int(event.pad % 4));
    };
    int mixedRows = 0;
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_LT(rank(events[i - 1]), rank(events[i])) << events[i - 1] << " then " << events[i];
        if (events[i].frame == events[i - 1].frame && events[i].pad / 4 == events[i - 1].pad / 4 &&
            std::get<2>(rank(events[i])) != std::get<2>(rank(events[i - 1]))) {
            ++mixedRows;
        }
    }
    EXPECT_GT(mixedRows, 0) << "the script should put two kinds of event in one row of one frame";
    EXPECT_GT(events.size(), 100u);
}

} // namespace
