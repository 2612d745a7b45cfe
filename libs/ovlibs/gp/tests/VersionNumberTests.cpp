/*
 * Checks how a version number is written as text, how it is split out of one packed integer, and
 * when it counts as unset. The helper version fills in the fields so that each case fits on one
 * line.
 */
#include "OV/GP/VersionNumber.h"

#include <gtest/gtest.h>

namespace {

using OV::GP::VersionNumber;

VersionNumber version(uint32_t major, uint32_t minor, uint32_t patch, uint32_t build,
                      std::vector<std::string> preRelease = {}, std::string metadata = {}) {
    VersionNumber v;
    v.major = major;
    v.minor = minor;
    v.patch = patch;
    v.build = build;
    v.preRelease = std::move(preRelease);
    v.buildMetadata = std::move(metadata);
    return v;
}

// Up to three parts give plain numbers. The fourth is the pre-release if there is one, its pieces
// joined with dots, and otherwise the build number, which is left out when metadata is present.
// The fifth adds the metadata after a plus.
TEST(VersionNumber, TextOfOneToFiveParts) {
    struct Case {
        VersionNumber version;
        int parts;
        const char* text;
    };
    const Case cases[] = {
        {version(1, 2, 3, 4), 1, "1"},
        {version(1, 2, 3, 4), 2, "1.2"},
        {version(1, 2, 3, 4), 3, "1.2.3"},
        {version(1, 2, 3, 4), 4, "1.2.3.4"},
        {version(1, 2, 3, 4), 5, "1.2.3.4"},
        {version(1, 2, 3, 4, {"rc1"}, "b7"), 5, "1.2.3-rc1+b7"},
        {version(1, 2, 3, 4, {"rc1"}, "b7"), 4, "1.2.3-rc1"},
        {version(1, 2, 3, 4, {"rc1"}, "b7"), 3, "1.2.3"},
        {version(1, 2, 3, 4, {"alpha", "2", "x"}), 4, "1.2.3-alpha.2.x"},
        {version(1, 2, 3, 4, {"alpha"}), 5, "1.2.3-alpha"}, // no dangling "+" without metadata
        {version(1, 2, 3, 4, {}, "b7"), 5, "1.2.3+b7"},
        {version(1, 2, 3, 4, {}, "b7"), 4, "1.2.3"},
        {version(4294967295u, 0, 0, 4294967295u), 4, "4294967295.0.0.4294967295"},
    };
    for (const auto& [v, parts, text] : cases)
        EXPECT_EQ(v.toText(parts), text) << text;
}

// The decimal digits are split from the right: five for patch, two for minor, the rest for major.
// So 4294967295 gives 67295, then 49, then 429. Build stays 0.
TEST(VersionNumber, FromInteger) {
    struct Case {
        uint32_t n;
        uint32_t major, minor, patch;
    };
    const Case cases[] = {
        {12345678, 1, 23, 45678}, {0, 0, 0, 0},        {99999, 0, 0, 99999},
        {100000, 0, 1, 0},        {10000000, 1, 0, 0}, {4294967295u, 429, 49, 67295},
    };
    for (const auto& [n, major, minor, patch] : cases) {
        const VersionNumber v = VersionNumber::fromInteger(n);
        EXPECT_EQ(v, version(major, minor, patch, 0)) << n;
    }
    EXPECT_EQ(VersionNumber::fromInteger(12345678).toText(3), "1.23.45678");
}

TEST(VersionNumber, UnsetOnlyWhenAllNumbersAreZero) {
    EXPECT_TRUE(VersionNumber{}.isUnset());
    // Pre-release and metadata do not count; only the four numbers decide.
    EXPECT_TRUE(version(0, 0, 0, 0, {"rc1"}, "b7").isUnset());
    EXPECT_FALSE(version(0, 0, 0, 1).isUnset());
    EXPECT_FALSE(version(0, 0, 1, 0).isUnset());
    // The 32-bit sum of these wraps to 0, yet the version is set.
    EXPECT_FALSE(version(0x80000000u, 0x80000000u, 0, 0).isUnset());
    EXPECT_FALSE(version(1, 0xFFFFFFFFu, 0, 0).isUnset());
}

} // namespace
