/*
 * Checks digests, UUIDs and Base64 against fixed vectors, and compares digests and Base64 with the
 * openssl and base64 command-line tools as well. In the comparison tests, random bytes go into a
 * file in a scratch folder, a shell command runs the tool on that file, and the printed text must
 * equal the library's result for the same bytes in memory. Both tools must therefore be found by
 * the shell. The generators have fixed seeds, so a failing input comes back on the next run.
 */
#include "OV/GP/Digest.h"

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

using namespace OV::GP;
using OV::TestSupport::ScratchFolder;
using OV::TestSupport::writeTextFile;

namespace {

// Gives the command's standard output with line ends cut off at the end only. A pipe that cannot
// be opened gives an empty string and the exit status is dropped, so a missing tool shows up as a
// mismatch in the caller's comparison.
std::string runAndRead(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    return output;
}

// Each byte is the low eight bits of one draw, so zeros and line ends occur too. The generator is
// passed by reference and moves on: adding or reordering sizes in a test changes the data of the
// sizes after it.
std::string randomBytes(std::mt19937& random, size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

} // namespace

TEST(Digest, KnownVectors) {
    const struct {
        std::string text;
        int32_t kind;
        const char* hex;
    } cases[] = {
        {"abc", kDigestMD5, "900150983cd24fb0d6963f7d28e17f72"},
        {"abc", kDigestSHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abc", kDigestSHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", kDigestSHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", 4, ""},
        {"abc", 0, ""},
        {"abc", -1, ""},
    };
    // The kinds 4, 0 and -1 name no digest and must give an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(digestHex(c.text, c.kind), c.hex) << c.text << " kind " << c.kind;

    EXPECT_EQ(digest(nullptr, 100, kDigestSHA1).size(), 20u); // a null pointer digests zero bytes
    // The length of 100 must be ignored along with the null pointer, otherwise the digest would
    // read from address zero.
    EXPECT_EQ(digest(nullptr, 100, kDigestSHA1), digest("", 0, kDigestSHA1));
    EXPECT_EQ(digest("abc", 3, kDigestMD5).size(), 16u);
    EXPECT_EQ(digest("abc", 3, kDigestSHA256).size(), 32u);
    EXPECT_TRUE(digest("abc", 3, 7).empty());
}

TEST(Digest, MatchesOpensslOnRandomInputs) {
    ScratchFolder scratch;
    std::mt19937 random(20240611);
    const struct {
        int32_t kind;
        const char* name;
    } kinds[] = {{kDigestMD5, "md5"}, {kDigestSHA1, "sha1"}, {kDigestSHA256, "sha256"}};
    // The sizes lie around the 64-byte block of all three digests. With 55 bytes the padding byte
    // and the 8-byte length just fit (55 + 1 + 8 = 64), while 64 bytes fill a block and push the
    // padding into a second one.
    for (size_t size : {size_t(1), size_t(55), size_t(64), size_t(1000), size_t(100003)}) {
        const std::string data = randomBytes(random, size);
        const auto file = scratch.path() / ("in" + std::to_string(size));
        writeTextFile(file, data);
        for (const auto& k : kinds) {
            // With -r the tool prints the hex digest first, then a space and the file name, so the
            // text before the first space is compared.
            const std::string peer = runAndRead("openssl dgst -" + std::string(k.name) + " -r '" + file.string() + "'");
            EXPECT_EQ(digestHex(data, k.kind), peer.substr(0, peer.find(' '))) << k.name << " size " << size;
        }
    }
}

TEST(Digest, UuidText) {
    Uuid bytes;
    // Bytes counting from 0 to 15 show that the text follows the array order, with no byte
    // swapping in the first three groups.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    EXPECT_EQ(uuidToString(bytes), "00010203-0405-0607-0809-0a0b0c0d0e0f");
    bytes.fill(0xFF);
    EXPECT_EQ(uuidToString(bytes), "ffffffff-ffff-ffff-ffff-ffffffffffff");
}

TEST(Digest, RandomUuidsAreVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const Uuid uuid = randomUuid();
        EXPECT_EQ(uuid[6] >> 4, 4);      // version 4
        EXPECT_EQ(uuid[8] & 0xC0, 0x80); // RFC 4122 variant
        seen.insert(uuidToString(uuid));
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Base64, Rfc4648Vectors) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"hi", "aGk="},
    };
    for (const auto& c : cases) {
        const std::string plain = c.plain;
        EXPECT_EQ(base64Encode(plain.data(), plain.size()), c.encoded);
        const auto decoded = base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value()) << c.encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    EXPECT_EQ(base64Encode(nullptr, 10), "");
    // The 24 bits split into the values 62, 63, 62, 63, which covers the last two characters of
    // the alphabet.
    const uint8_t high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(base64Encode(high, 3), "+/+/");
}

TEST(Base64, DecodeRefusesMalformedText) {
    // Besides wrong lengths, misplaced padding and foreign characters, "Zh==" and "Zm9=" are
    // refused because their last character carries bits that no byte uses: 'h' is 33, binary
    // 100001, and its low four bits must be zero.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v=g==", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", "====", "Zm-_"})
        EXPECT_FALSE(base64Decode(text).has_value()) << text;
}

TEST(Base64, MatchesCoreutilsOnRandomInputs) {
    ScratchFolder scratch;
    std::mt19937 random(7);
    // Sizes 1, 2 and 3 cover each padding length. From 58 bytes on, the encoded text passes 76
    // characters, where the tool would break lines without -w0.
    for (size_t size : {size_t(1), size_t(2), size_t(3), size_t(57), size_t(4096), size_t(65537)}) {
        const std::string data = randomBytes(random, size);
        const auto file = scratch.path() / "in";
        writeTextFile(file, data);
        const std::string encoded = base64Encode(data.data(), data.size());
        EXPECT_EQ(encoded, runAndRead("base64 -w0 '" + file.string() + "'")) << size;
        const auto decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), data);
    }
}
