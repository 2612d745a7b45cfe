/*
 * Pins cityHash64 to fixed results, so that a change to any length branch shows up as a different
 * value. Generated byte patterns cover the branches and their edges, short texts add readable
 * inputs, and the last test moves the same bytes around in memory to show that the content and
 * length alone decide the hash.
 */
#include "OV/GP/CityHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte i is (i * 37 + 11) % 251, so the data begins 11, 48, 85 and repeats after 251 bytes, out of
// step with the 64-byte rounds. The hashes below belong to exactly these bytes; a changed formula
// makes all but the one for length 0 meaningless.
std::string patternBytes(std::size_t length) {
    std::string data(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<char>((i * 37 + 11) % 251);
    }
    return data;
}

struct KnownHash {
    std::size_t length;
    std::uint64_t hash;
};

// Values from an independent transcription of the algorithm, one or more per length branch: 0, 1-3, 4-7, 8-16,
// 17-32, 33-64, and longer inputs with one, two and several 64-byte rounds.
const KnownHash kPatternHashes[] = {
    {0, 0x9ae16a3b2f90404fULL},   {1, 0x4271b80e2915c76aULL},    {2, 0xae88b935147a3473ULL},
    {3, 0x373a2b2a12e0c581ULL},   {4, 0xcc1e778137ae6d69ULL},    {5, 0x23b0f79675bd1c16ULL},
    {7, 0x960838fbc6d9c975ULL},   {8, 0x0f022f9dc9f7f71dULL},    {9, 0x08c112c710527bb2ULL},
    {15, 0x2607f36f090a7f46ULL},  {16, 0x1e00081f6307c757ULL},   {17, 0x65d46668df2796aeULL},
    {24, 0x1fd6c61d33031c0bULL},  {31, 0x933909db73c0448fULL},   {32, 0x6b0ef89cf34f246fULL},
    {33, 0xf8362e68aa54790bULL},  {48, 0x7e7cdf4a29745c68ULL},   {63, 0x6f9668f7c1ef24cfULL},
    {64, 0x31a3a09489286f89ULL},  {65, 0x49dda36a2d420a73ULL},   {96, 0xe11eb3c7d91eb2f6ULL},
    {127, 0xf5264850cf33c894ULL}, {128, 0x3c50e9d772a1e8ddULL},  {129, 0x9e5b729463562e11ULL},
    {200, 0xea288104fc38a343ULL}, {1000, 0x7c1ec4be680aa3f0ULL},
};

TEST(CityHash, MatchesKnownValuesForEveryLengthBranch) {
    for (const KnownHash& known : kPatternHashes) {
        const std::string data = patternBytes(known.length);
        EXPECT_EQ(OV::GP::cityHash64(data.data(), data.size()), known.hash) << "length " << known.length;
    }
}

// The empty text must give the same hash as the pattern of length 0.
TEST(CityHash, MatchesKnownValuesForTexts) {
    const struct {
        const char* text;
        std::uint64_t hash;
    } cases[] = {
        {"", 0x9ae16a3b2f90404fULL},
        {"a", 0xb3454265b6df75e3ULL},
        {"abc", 0x24a5b3a074e7f369ULL},
        {"selected", 0xc2358a64d38d2c26ULL},
        {"hello world", 0x588fb7478bd6b01bULL},
        {"The quick brown fox jumps over the lazy dog", 0xc268724928feca7dULL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OV::GP::cityHash64(c.text, std::strlen(c.text)), c.hash) << '"' << c.text << '"';
    }
}

TEST(CityHash, DoesNotDependOnAlignmentOrOnBytesOutsideTheInput) {
    const std::string data = patternBytes(300);
    // 3, 12, 20 and 40 fall into short-input branches, while 70, 130 and 300 go through the
    // 64-byte rounds.
    for (std::size_t length : {3u, 12u, 20u, 40u, 70u, 130u, 300u}) {
        const std::uint64_t expected = OV::GP::cityHash64(data.data(), length);
        // Shifts 1 to 7 cover the other offsets within an 8-byte word, and the 16 spare bytes
        // leave filler on both sides of the input.
        for (std::size_t shift = 1; shift < 8; ++shift) {
            // The same bytes at another alignment, with different bytes around them.
            std::vector<char> moved(length + 16, '\x5a');
            std::memcpy(moved.data() + shift, data.data(), length);
            EXPECT_EQ(OV::GP::cityHash64(moved.data() + shift, length), expected) << length << " at " << shift;
        }
    }
}

} // namespace
