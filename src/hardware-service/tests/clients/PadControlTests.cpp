#include "clients/PadControlImplementation.h"

#include "conditioning/PadTestSupport.h"
#include "core/ServerTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace OV::QHL2::SERVER {
namespace {

constexpr float kFrameRate = 1500.0f;
constexpr uint32_t kSleepType = makeFourCC('S', 'l', 'e', 'p');
constexpr uint32_t kMidiMappingType = makeFourCC('S', 'M', 'a', 'p');

class FakePadController : public PadController {
public:
    std::string productName() const override { return product; }
    bool focusClientType(uint32_t& type) const override {
        type = focusType;
        return hasFocusClient;
    }
    void sendEventToFocusClient(Message& message) override { sent.push_back(message); }
    bool readFeatureReport(uint8_t reportId, std::span<uint8_t, kFeatureReportDataSize> data) override {
        const auto found = reports.find(reportId);
        if (found == reports.end()) {
            return false;
        }
        std::copy(found->second.begin(), found->second.end(), data.begin());
        return true;
    }

    std::string product = "Brakka Studio Controller";
    bool hasFocusClient = true;
    uint32_t focusType = kMidiMappingType;
    std::map<uint8_t, std::array<uint8_t, kFeatureReportDataSize>> reports;
    std::vector<Message> sent;
};

// Collects the pad compensation trace lines of one test.
class TraceCapture {
public:
    TraceCapture() : m_path(::testing::TempDir() + "/padcontrol-trace-" + std::to_string(::getpid()) + ".log") {
        auto& trace = TraceSettings::instance();
        trace.reset();
        EXPECT_TRUE(trace.openLogFile(m_path));
        for (size_t i = 1; i < 4; ++i) {
            trace.setDestination(i, TraceDestination::LogFile);
        }
        trace.setTraceReportLevel(1);
        trace.addTraceCategory("Pad.Compensation");
    }
    ~TraceCapture() {
        TraceSettings::instance().reset();
        std::remove(m_path.c_str());
    }
    std::string text() {
        TraceSettings::instance().closeLogFile();
        std::ifstream file(m_path);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

private:
    std::string m_path;
};

TEST(PadControlTest, ThresholdKeysAreTheDetectorsParametersInOrder) {
    FakePadController controller;
    PadControlImplementation pads(controller, kFrameRate);
    const char* keys[] = {"Prs0", "Prs1", "SwL0", "SwL1", "SwH0", "SwH1", "Hit0", "Hit1"};
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t key = makeFourCC(keys[i][0], keys[i][1], keys[i][2], keys[i][3]);
        ASSERT_TRUE(pads.setProperty(key, 100 + i)) << keys[i];
        EXPECT_EQ(pads.detector().getParameter(i), 100 + i) << keys[i];
        uint32_t value = 0;
        ASSERT_TRUE(pads.getProperty(key, value));
        EXPECT_EQ(value, 100 + i);
    }
    pads.applyDefaultThreshold();
    EXPECT_EQ(pads.detector().getParameter(5), 300u);
    uint32_t value = 0;
    float number = 0;
    EXPECT_FALSE(pads.getProperty(makeFourCC('P', 'a', 'd', 'S'), value)) << "a float key";
    EXPECT_FALSE(pads.setProperty(makeFourCC('X', 'x', 'x', 'x'), 1));
    EXPECT_FALSE(pads.getPropertyF(makeFourCC('P', 'a', 'd', 'V'), number));
    EXPECT_FALSE(pads.setPropertyF(makeFourCC('P', 'r', 's', '0'), 1.0f));
}

TEST(PadControlTest, VelocityCurveAcceptsZeroToSixAndReportsLargerValuesAsHandled) {
    FakePadController controller;
    PadControlImplementation pads(controller, kFrameRate);
    const uint32_t key = makeFourCC('P', 'a', 'd', 'V');
    EXPECT_EQ(pads.getVelocityCurve(), 3);
    EXPECT_TRUE(pads.setProperty(key, 6));
    EXPECT_TRUE(pads.setProperty(key, 7));
    uint32_t value = 0;
    ASSERT_TRUE(pads.getProperty(key, value));
    EXPECT_EQ(value, 6u) << "7 leaves the curve unchanged";
    pads.setVelocityCurve(0);
    pads.setVelocityCurve(200);
    EXPECT_EQ(pads.getVelocityCurve(), 0);
    pads.resetPads(false);
    EXPECT_EQ(pads.getVelocityCurve(), 3);
}

struct SensitivityCase {
    const char* name;
    uint16_t applied;
    float expected;
    uint32_t stored;
};

class PadSensitivityTest : public ::testing::TestWithParam<SensitivityCase> {};

TEST_P(PadSensitivityTest, TheSettingsFormMapsToTheDetectorsSensitivity) {
    const SensitivityCase& c = GetParam();
    FakePadController controller;
    PadControlImplementation pads(controller, kFrameRate);
    pads.applyPadSensitivity(c.applied);
    EXPECT_EQ(pads.detector().getSensitivity(), c.expected);
    EXPECT_EQ(pads.getPadSensitivity(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Values, PadSensitivityTest,
                         ::testing::Values(SensitivityCase{"Zero", 0, 0.0f, 0}, SensitivityCase{"Half", 500, 0.5f, 500},
                                           SensitivityCase{"Full", 1000, 1.0f, 1000},
                                           SensitivityCase{"AboveIsIgnored", 1001, 0.75f, 750},
                                           SensitivityCase{"FarAboveIsIgnored", 65535, 0.75f, 750}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PadControlTest, FloatSensitivityIsClampedAndResetRestoresTheDefault) {
    FakePadController controller;
    PadControlImplementation pads(controller, kFrameRate);
    const uint32_t key = makeFourCC('P', 'a', 'd', 'S');
    float value = 0;
    for (const auto& [given, expected] :
         std::vector<std::pair<float, float>>{{1.5f, 1.0f}, {-0.25f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.3f}}) {
        EXPECT_TRUE(pads.setPropertyF(key, given));
        ASSERT_TRUE(pads.getPropertyF(key, value));
        EXPECT_EQ(value, expected) << given;
    }
    pads.resetPads(true);
    EXPECT_EQ(pads.detector().getSensitivity(), 0.75f);
}

// ---------------------------------------------------------------------------------------------------------------

std::array<uint8_t, 32> reportOf(uint16_t fill) {
    std::array<uint8_t, 32> bytes{};
    for (size_t i = 0; i < 16; ++i) {
        bytes[2 * i] = uint8_t(fill + i);
        bytes[2 * i + 1] = uint8_t((fill + i) >> 8);
    }
    return bytes;
}

struct CompensationCase {
    const char* name;
    std::string product;
    bool readable;
    bool zeros;
    bool enable;
    bool dataApplied;      // the detector got data (its own or the built-in)
    uint16_t firstReading; // pad 0's calibration reading of the data applied
    std::string log;
};

class PadCompensationTest : public ::testing::TestWithParam<CompensationCase> {};

TEST_P(PadCompensationTest, DeviceDataIsUsedAllZeroDataIsRepairedWhereBuiltInDataExists) {
    const CompensationCase& c = GetParam();
    FakePadController controller;
    controller.product = c.product;
    if (c.readable) {
        controller.reports[218] = c.zeros ? std::array<uint8_t, 32>{} : reportOf(0x0500);
        controller.reports[219] = c.zeros ? std::array<uint8_t, 32>{} : reportOf(0x0900);
    }
    TraceCapture trace;
    PadControlImplementation pads(controller, kFrameRate);
    pads.loadPadCompensation(c.enable);
    EXPECT_EQ(trace.text(), c.log);

    // Enabling shows whether data is present: without it compensation stays off.
    pads.detector().setCompensation(true);
    EXPECT_EQ(pads.detector().isCompensationEnabled(), c.dataApplied);
    if (c.dataApplied) {
        // A reading at pad 0's lower calibration point is moved (to the mean of all pads').
        const float reading = float(c.firstReading) / 4095.0f;
        EXPECT_NE(pads.detector().compensate(0, reading), reading);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, PadCompensationTest,
    ::testing::Values(
        CompensationCase{"DeviceData", "Brakka Studio Controller", true, false, true, true, 0x0500, ""},
        CompensationCase{"RepairedStudio", "Brakka Studio Controller", true, true, true, true, 0x0593,
                         "Pad.Compensation: Repairing invalid pad compensation data (Brakka Studio Controller)\n"},
        CompensationCase{"RepairedQuill", "Brakka Quill MK2", true, true, false, true, 0x054A,
                         "Pad.Compensation: Repairing invalid pad compensation data (Brakka Quill MK2)\n"},
        CompensationCase{"IgnoredElsewhere", "Brakka MK3", true, true, true, false, 0,
                         "Pad.Compensation: Ignoring invalid pad compensation data\n"},
        CompensationCase{"Unreadable", "Brakka Studio Controller", false, false, true, false, 0,
                         "Pad.Compensation: Error reading pad compensation data from device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PadControlTest, CompensationFollowsTheAskedStateAndThePadCKey) {
    FakePadController controller;
    controller.reports[218] = reportOf(0x0500);
    controller.reports[219] = reportOf(0x0900);
    PadControlImplementation pads(controller, kFrameRate);
    pads.loadPadCompensation(false);
    EXPECT_FALSE(pads.detector().isCompensationEnabled());
    const uint32_t key = makeFourCC('P', 'a', 'd', 'C');
    EXPECT_TRUE(pads.setProperty(key, 2));
    uint32_t value = 0;
    ASSERT_TRUE(pads.getProperty(key, value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(pads.setProperty(key, 0));
    ASSERT_TRUE(pads.getProperty(key, value));
    EXPECT_EQ(value, 0u);
}

// ---------------------------------------------------------------------------------------------------------------

struct SentEvent {
    uint32_t pad;
    PadEventKind kind;
    float value;
};

// Feeds a strike of pad 5 (frames 10 to 200 of 600) and collects what was sent.
std::vector<SentEvent> strike(PadControlImplementation& pads, FakePadController& controller) {
    const PadScript script = singlePad(5, 3000, 10, 200);
    std::vector<SentEvent> events;
    for (int call = 0; call < 300; ++call) {
        const auto words = callWords(script, call);
        const size_t before = controller.sent.size();
        pads.processPadData(words, 0x0000000100000000ull + uint64_t(call));
        for (size_t m = before; m < controller.sent.size(); ++m) {
            const Message& message = controller.sent[m];
            EXPECT_EQ(message.code(), Codes::PadEvents);
            EXPECT_EQ(message.version(), kProtocolVersion);
            EXPECT_EQ(message.replyOffset(), 16u);
            EXPECT_EQ(message.word(16), 1u) << "the time stamp's high word first";
            EXPECT_EQ(message.word(20), uint32_t(call));
            const uint32_t count = message.word(24);
            EXPECT_GE(count, 1u);
            EXPECT_LE(count, 32u);
            EXPECT_EQ(message.requestSize(), count * 12 + 16);
            for (uint32_t i = 0; i < count; ++i) {
                events.push_back(
                    {message.word(28 + 12 * i), PadEventKind(message.word(32 + 12 * i)), message.floatAt(36 + 12 * i)});
            }
        }
    }
    return events;
}

TEST(PadControlTest, AStrikeSendsOneHitOnWithItsVelocityAndLaterItsHitOff) {
    FakePadController controller;
    PadControlImplementation pads(controller, kFrameRate);
    const std::vector<SentEvent> events = strike(pads, controller);
    std::vector<PadEventKind> onsAndOffs;
    for (const SentEvent& event : events) {
        EXPECT_EQ(event.pad, 5u);
        if (event.kind != PadEventKind::Pressure) {
            onsAndOffs.push_back(event.kind);
        }
        if (event.kind == PadEventKind::HitOn) {
            EXPECT_GT(event.value, 0.0f);
            EXPECT_LE(event.value, 1.0f);
        }
    }
    EXPECT_EQ(onsAndOffs, (std::vector<PadEventKind>{PadEventKind::HitOn, PadEventKind::HitOff}));
    EXPECT_LT(controller.sent.size(), 300u) << "frames without events send nothing";
}

TEST(PadControlTest, NothingIsSentWhileTheSleepClientOrNobodyHasTheFocus) {
    for (const bool sleeping : {true, false}) {
        FakePadController controller;
        controller.focusType = kSleepType;
        controller.hasFocusClient = !sleeping ? false : true;
        PadControlImplementation pads(controller, kFrameRate);
        EXPECT_TRUE(strike(pads, controller).empty());
        EXPECT_TRUE(controller.sent.empty());
    }
}

// A pad struck hard just as the device falls asleep, its strike still undecided; frames while asleep are not looked
// at. The reset the wake asks for makes the first frames after it judge the pad as it is then, never the hard
// strike from before the sleep: held softly, it strikes softly; let go, it does not strike at all.
struct WakeCase {
    const char* name;
    uint16_t heldLevel; // after the two hard frames; 0: let go
    bool hitAfterWake;
};

void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class PadWakeTest : public ::testing::TestWithParam<WakeCase> {};

TEST_P(PadWakeTest, TheWakeResetForgetsTheStrikeBeforeTheSleep) {
    const WakeCase& c = GetParam();
    FakePadController controller;
    PadControlImplementation pads(controller, kFrameRate);
    const PadScript pad = [&c](int frame) {
        std::array<uint16_t, PadDetector::kPadCount> readings{};
        readings[5] = frame < 2 ? 4000 : c.heldLevel;
        return readings;
    };
    pads.processPadData(callWords(pad, 0), 0);
    ASSERT_TRUE(controller.sent.empty()) << "the strike is still undecided";
    controller.focusType = kSleepType;
    for (int call = 1; call < 100; ++call)
        pads.processPadData(callWords(pad, call), 0);
    controller.focusType = kMidiMappingType;
    pads.requestDetectorReset();
    EXPECT_TRUE(pads.isDetectorResetPending());
    for (int call = 100; call < 140; ++call)
        pads.processPadData(callWords(pad, call), 0);
    EXPECT_FALSE(pads.isDetectorResetPending()) << "done by the first frame";

    std::vector<float> hits;
    for (const Message& message : controller.sent)
        for (uint32_t i = 0; i < message.word(24); ++i)
            if (PadEventKind(message.word(32 + 12 * i)) == PadEventKind::HitOn)
                hits.push_back(message.floatAt(36 + 12 * i));
    if (c.hitAfterWake) {
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_LT(hits[0], 0.3f) << "the soft hold's velocity";
    } else {
        EXPECT_TRUE(hits.empty()) << "no strike for a pad let go while asleep";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PadWakeTest,
                         ::testing::Values(WakeCase{"HeldSoftly", 1200, true}, WakeCase{"LetGo", 0, false}),
                         [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace OV::QHL2::SERVER
