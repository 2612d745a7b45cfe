/*
 * Checks what parseHidReportLengths makes of HID report descriptors given as raw bytes. The table
 * pairs each descriptor with the lengths it should yield, or with nullopt when it must not parse,
 * and one parameterised test body runs over the table. A separate test covers pushes nested too
 * deep. No device is involved, so a new case is just another table row.
 */
#include "platform/devices/HidReportDescriptor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace OV::Platform;

namespace {

struct DescriptorCase {
    std::string name;
    std::vector<uint8_t> descriptor;
    std::optional<HidReportLengths> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints a case by its name in failure
// messages, instead of dumping the members of the struct.
void PrintTo(const DescriptorCase& c, std::ostream* out) {
    *out << c.name;
}

// Items used below.
constexpr uint8_t kReportId = 0x85, kReportSize = 0x75, kReportCount = 0x95, kReportCount32 = 0x97;
// In the arrays below kInput, kOutput and kFeature are followed by one data byte, while kPush,
// kPop and kEndCollection have none and kReportCount32 needs four.
constexpr uint8_t kInput = 0x81, kOutput = 0x91, kFeature = 0xB1, kPush = 0xA4, kPop = 0xB4;
constexpr uint8_t kCollection = 0xA1, kEndCollection = 0xC0;

HidReportLengths lengths(uint32_t input, uint32_t output, uint32_t feature, bool ids) {
    return HidReportLengths{input, output, feature, ids};
}

class HidReportDescriptorTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(HidReportDescriptorTest, Lengths) {
    const DescriptorCase& c = GetParam();
    const auto parsed = parseHidReportLengths(c.descriptor);
    // Ends the test on a mismatch, so the comparisons below read c.expected only when it holds a
    // value.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
        EXPECT_EQ(parsed->input, c.expected->input);
        EXPECT_EQ(parsed->output, c.expected->output);
        EXPECT_EQ(parsed->feature, c.expected->feature);
        EXPECT_EQ(parsed->usesReportIds, c.expected->usesReportIds);
    }
}

// In LongestReportAndRounding, report 1 has 3 bits, or 1 byte, and report 2 has 2 * 8 + 1 = 17
// bits, or 3 bytes; the longer one plus its id byte gives 4. The leading byte is counted without
// report ids too (64 becomes 65), but a kind without reports stays at 0. The case names become
// part of the test names, so they must be unique and valid there.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, HidReportDescriptorTest,
    ::testing::Values(
        // Report 1: 8 bytes in; report 0x80: 63 bytes out; report 0xD0: 32 bytes feature. Lengths add the id byte.
        DescriptorCase{"NumberedReports",
                       {kCollection, 1,    kReportId,    1,    kReportSize,  8,  kReportCount,  8,
                        kInput,      2,    kReportId,    0x80, kReportCount, 63, kOutput,       2,
                        kReportId,   0xD0, kReportCount, 32,   kFeature,     2,  kEndCollection},
                       lengths(9, 64, 33, true)},
        // The longest report of a kind wins; bits round up to bytes.
        DescriptorCase{"LongestReportAndRounding",
                       {kReportId,    1, kReportSize, 1, kReportCount, 3, kInput,       2, kReportId, 2, kReportSize, 8,
                        kReportCount, 2, kInput,      2, kReportSize,  1, kReportCount, 1, kInput,    2},
                       lengths(4, 0, 0, true)},
        DescriptorCase{
            "UnnumberedReports", {kReportSize, 8, kReportCount, 64, kInput, 2, kOutput, 2}, lengths(65, 65, 0, false)},
        DescriptorCase{"EmptyDescriptor", {}, lengths(0, 0, 0, false)},
        // Push keeps the size and count; pop brings them back.
        DescriptorCase{"PushAndPop",
                       {kReportSize, 8, kReportCount, 4, kPush, kReportCount, 100, kPop, kInput, 2},
                       lengths(5, 0, 0, false)},
        // Counts that lie: 32-bit size times 32-bit count is capped at 4096 bytes, never wraps.
        DescriptorCase{"HugeCountsCapped",
                       {0x77, 0xFF, 0xFF, 0xFF, 0xFF, kReportCount32, 0xFF, 0xFF, 0xFF, 0xFF, kInput, 2, kInput, 2},
                       lengths(4096, 0, 0, false)},
        // A long item is skipped whole.
        DescriptorCase{"LongItemSkipped",
                       {0xFE, 2, 0x10, 0xAA, 0xBB, kReportSize, 8, kReportCount, 2, kInput, 2},
                       lengths(3, 0, 0, false)},
        DescriptorCase{"TruncatedShortItem", {kReportSize, 8, kReportCount}, std::nullopt},
        DescriptorCase{"TruncatedFourByteItem", {kReportCount32, 1, 2}, std::nullopt},
        DescriptorCase{"TruncatedLongItem", {0xFE, 10, 0x10, 1, 2}, std::nullopt},
        DescriptorCase{"ReportIdZero", {kReportId, 0, kReportSize, 8, kReportCount, 1, kInput, 2}, std::nullopt},
        DescriptorCase{"PopWithoutPush", {kPop}, std::nullopt}),
    [](const ::testing::TestParamInfo<DescriptorCase>& info) { return info.param.name; });

// The pushes are well-formed items, 64 of them without a pop, and the parser must give up on them.
TEST(HidReportDescriptorDepthTest, PushBeyondTheStackDoesNotParse) {
    std::vector<uint8_t> descriptor(64, kPush);
    EXPECT_FALSE(parseHidReportLengths(descriptor).has_value());
}

} // namespace
