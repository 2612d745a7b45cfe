/*
 * Pins down the byte format of the portable binary archive: integers, header, texts, class names
 * and counts, and the errors for malformed or truncated data. Most tests compare written bytes
 * with hex literals, or feed such literals to a reader and check the loaded value or the error
 * text. Small stream buffers at the end stand in for a target that runs full and a source that
 * cannot seek.
 */
#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace test;
using boost::archive::archive_exception;

TEST(PortableBinaryArchiveTests, IntegersAreASizeByteAndTheMagnitudeBytes) {
    struct Case {
        std::int64_t value;
        const char* encoded;
    };
    // The size byte is signed: its absolute value counts the magnitude bytes and its sign is the
    // sign of the number. The magnitude follows with the lowest byte first and no leading zeros.
    // So 300 (0x12C) is 02 2C 01, -300 has size -2 (FE) and the same magnitude, and zero has no
    // magnitude at all.
    const Case cases[] = {
        {0, "00"},
        {5, "01 05"},
        {255, "01 FF"},
        {256, "02 00 01"},
        {300, "02 2C 01"},
        {-1, "FF 01"},
        {-300, "FE 2C 01"},
        {4294967295, "04 FF FF FF FF"},
        {std::numeric_limits<std::int64_t>::max(), "08 FF FF FF FF FF FF FF 7F"},
        {std::numeric_limits<std::int64_t>::min(), "F8 00 00 00 00 00 00 00 80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(written([&](auto& a) { a.save(c.value); })), hex(bytes(c.encoded))) << c.value;
        Reader reader(bytes(c.encoded));
        // 4294967295 is the one value in the table that does not come back: its four FF bytes load
        // as -1 into a signed 64-bit field.
        EXPECT_EQ(reader.archive.load<std::int64_t>(), c.value == 4294967295 ? -1 : c.value) << c.value;
    }
    // Writers widen by the value's own signedness: an unsigned value of 2^63 or more counts as negative.
    EXPECT_EQ(hex(written([](auto& a) { a.save(std::uint32_t(0xFFFFFFFF)); })), "04 FF FF FF FF");
    EXPECT_EQ(hex(written([](auto& a) { a.save(std::int16_t(-1)); })), "FF 01");
    EXPECT_EQ(hex(written([](auto& a) { a.save(std::uint64_t(0xFFFFFFFFFFFFFFFF)); })), "FF 01");
    EXPECT_EQ(hex(written([](auto& a) { a.save(true); })), "01 01");
}

TEST(PortableBinaryArchiveTests, ReadingNarrowsToTheFieldsWidth) {
    EXPECT_EQ(Reader(bytes("FF 01")).archive.load<std::int16_t>(), -1);
    EXPECT_EQ(Reader(bytes("04 FF FF FF FF")).archive.load<std::int64_t>(), -1);
    // The same bytes that load as -1 above give the full value in an unsigned 32-bit field, so the
    // field's type decides and not the bytes alone.
    EXPECT_EQ(Reader(bytes("04 FF FF FF FF")).archive.load<std::uint32_t>(), 4294967295u);
    EXPECT_EQ(Reader(bytes("02 2C 01")).archive.load<std::uint16_t>(), 300);
    // A stored number other than 1 still reads as true.
    EXPECT_TRUE(Reader(bytes("01 07")).archive.load<bool>());
    EXPECT_FALSE(Reader(bytes("00")).archive.load<bool>());
    // A flags byte of 0x40 reverses the magnitude bytes of every integer.
    EXPECT_EQ(Reader(bytes("02 01 2C"), 0x40).archive.load<std::int32_t>(), 300);
    // The flags byte appears in the second byte of flags(): 0x40 becomes 0x4000.
    EXPECT_EQ(Reader(bytes("02 01 2C"), 0x40).archive.flags(), 0x4000u);
}

TEST(PortableBinaryArchiveTests, SizeBytesLongerThanTheFieldFail) {
    const std::string text = "integer cannot be represented";
    // The value would fit, since the magnitude is just 1. The number of bytes is what is checked,
    // so padded zeros fail as well.
    expectArchiveError([] { Reader(bytes("03 01 00 00")).archive.load<bool>(); }, text);
    expectArchiveError([] { Reader(bytes("03 01 00 00")).archive.load<std::int16_t>(); }, text);
    // FB is -5, so five magnitude bytes for a field of four.
    expectArchiveError([] { Reader(bytes("FB 01 00 00 00 00")).archive.load<std::uint32_t>(); }, text);
    for (const char* type : {"bool", "int64"}) {
        SCOPED_TRACE(type);
        expectArchiveError(
            [&] {
                // As a signed byte 80 is -128, whose absolute value does not fit in a signed byte.
                // It has to be refused even for the widest field, and no magnitude byte follows
                // that could cause a different error first.
                Reader reader(bytes("80"));
                if (std::string(type) == "bool")
                    reader.archive.load<bool>();
                else
                    reader.archive.load<std::int64_t>();
            },
            text);
    }
    // The loop above has already required this load to throw; here just the codes carried by the
    // exception are compared.
    try {
        Reader(bytes("80")).archive.load<std::int64_t>();
    } catch (const portable_binary_iarchive_exception& error) {
        EXPECT_EQ(error.code, archive_exception::other_exception);
        EXPECT_EQ(error.m_exceptionCode, 0);
    }
}

TEST(PortableBinaryArchiveTests, HeaderIsTheSignatureTheVersionAndTheFlagsByte) {
    // The result of written() lacks the first byte of the full header, hence substr(1); the raw
    // buffer below is compared with all of it.
    EXPECT_EQ(hex(written([](auto&) {}, kArchiveNoCodecvt)), hex(header().substr(1)).substr(0));
    std::stringbuf buffer(std::ios_base::out);
    portable_binary_oarchive archive(buffer, kArchiveNoCodecvt);
    // Nothing has been saved yet, so the constructor itself writes the header. Its 27 bytes are
    // two for the signature's length, 22 for the signature, two for the version and one for the
    // flags.
    EXPECT_EQ(hex(buffer.str()), hex(header()));
    EXPECT_EQ(header().size(), 27u);

    std::stringbuf big(std::ios_base::out);
    portable_binary_oarchive bigArchive(big, kArchiveBigEndian | kArchiveNoHeader);
    bigArchive.save(300);
    // Leaving out the header still writes the flags byte, 40 here, which the reader needs to know
    // the byte order. The 300 then has its high byte first: 01 2C.
    EXPECT_EQ(hex(big.str()), "40 02 01 2C");

    std::stringbuf little(std::ios_base::out);
    portable_binary_oarchive littleArchive(little, kArchiveLittleEndian | kArchiveNoHeader | kArchiveNoCodecvt);
    EXPECT_EQ(hex(little.str()), "80");

    expectArchiveError(
        [] {
            std::stringbuf both;
            portable_binary_oarchive bad(both, kArchiveBigEndian | kArchiveLittleEndian);
        },
        "cannot be both big and little endian");
}

TEST(PortableBinaryArchiveTests, HeaderChecksOnReading) {
    struct Case {
        std::string data;
        const char* error; // nullptr: accepted
    };
    // Versions up to 19 (hex 13) are accepted, including 0, and 20 is refused. The truncated cases
    // lack the flags byte, or announce a signature of 48 characters (hex 30) when 25 bytes are
    // left. A version of three bytes is too wide for its field, which is reported before its value
    // is looked at.
    const Case cases[] = {
        {header(), nullptr},
        {bytes("01 16 'serialization::archive' 01 12 00"), nullptr},
        {bytes("01 16 'serialization::archive' 00 00"), nullptr},
        {bytes("01 16 'serialization::archive' 01 14 00"), "unsupported version"},
        {bytes("01 16 'serialization::archivf' 01 13 00"), "invalid signature"},
        {bytes("01 05 'seria' 01 13 00"), "invalid signature"},
        {bytes("01 16 'serialization::archive' 01 13"), "input stream error"},
        {bytes("01 30 'serialization::archive' 01 13 00"), "input stream error"},
        {bytes("01 16 'serialization::archive' 03 13 00 00 00"), "integer cannot be represented"},
        {"", "input stream error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.data));
        // The archive is constructed inside the lambda because the header is read in the
        // constructor, and that is where the error is thrown.
        auto open = [&] {
            std::stringbuf source(c.data, std::ios_base::in);
            portable_binary_iarchive archive(source, kArchiveNoCodecvt);
        };
        if (c.error)
            expectArchiveError(open, c.error);
        else
            EXPECT_NO_THROW(open());
    }
    // With no header, the archive is the flags byte and then the records.
    std::stringbuf source(bytes("80 01 05"), std::ios_base::in);
    portable_binary_iarchive archive(source, kArchiveNoHeader);
    EXPECT_EQ(archive.flags(), 0x8000u);
    EXPECT_EQ(archive.load<int>(), 5);
}

TEST(PortableBinaryArchiveTests, TextsAndClassNames) {
    // A text is its length as an integer followed by its bytes, with no terminator; an empty one
    // is therefore the single byte of a zero.
    EXPECT_EQ(hex(written([](auto& a) { a.portableBinarySaveText("AB"); })), "01 02 41 42");
    EXPECT_EQ(hex(written([](auto& a) { a.portableBinarySaveText(""); })), "00");
    EXPECT_EQ(Reader(bytes("01 02 'AB'")).archive.portableBinaryLoadText(), "AB");

    const std::string name127(127, 'n');
    EXPECT_EQ(Reader(bytes("01 7F") + name127).archive.portableBinaryLoadClassName(), name127);
    // All 128 characters are present, so the length limit is what fails here and not the end of
    // the input.
    expectArchiveError([&] { Reader(bytes("01 80") + name127 + "n").archive.portableBinaryLoadClassName(); },
                       "class name too long");

    // An input that ends inside a text, and lengths the input cannot hold.
    expectArchiveError([] { Reader(bytes("01 05 'abc'")).archive.portableBinaryLoadText(); }, "input stream error");
    // The length claims 2^63 - 1 characters with three left. The expected stream error means that
    // a length from the data must not lead to an allocation of that size. The next case does the
    // same with a length of -1.
    expectArchiveError([] { Reader(bytes("08 FF FF FF FF FF FF FF 7F 'abc'")).archive.portableBinaryLoadText(); },
                       "input stream error");
    expectArchiveError([] { Reader(bytes("FF 01 'abc'")).archive.portableBinaryLoadText(); }, "input stream error");
    // A count of 64 with two bytes left is refused, and a count of 2 that just uses them up is
    // accepted.
    expectArchiveError([] { Reader(bytes("01 40 'ab'")).archive.loadCount(1); }, "input stream error");
    EXPECT_EQ(Reader(bytes("01 02 'ab'")).archive.loadCount(1), 2u);
}

// A stream buffer that takes only limit bytes.
class ShortBuffer : public std::streambuf {
public:
    explicit ShortBuffer(std::size_t limit) : m_limit(limit) {}

protected:
    // Returning fewer than the requested bytes is how a stream buffer reports that it cannot take
    // more. The limit shrinks with each call, so it holds for the sum of the writes.
    std::streamsize xsputn(const char*, std::streamsize count) override {
        const auto taken = std::min<std::streamsize>(count, std::streamsize(m_limit));
        m_limit -= std::size_t(taken);
        return taken;
    }

private:
    std::size_t m_limit;
};

TEST(PortableBinaryArchiveTests, AStreamThatRefusesBytesFailsTheWrite) {
    expectArchiveError(
        [] {
            // Ten bytes are fewer than the header needs, so the constructor already fails.
            ShortBuffer target(10);
            portable_binary_oarchive archive(target, 0);
        },
        "output stream error");
}

// An input stream buffer that cannot seek, like a pipe.
class PipeBuffer : public std::streambuf {
public:
    explicit PipeBuffer(std::string data) : m_data(std::move(data)) {
        // The whole text is the read area. The base class answers a seek with failure and a read
        // past the area with end of file, so nothing needs overriding. The pointers refer to
        // m_data, which must not change afterwards.
        setg(m_data.data(), m_data.data(), m_data.data() + m_data.size());
    }

private:
    std::string m_data;
};

TEST(PortableBinaryArchiveTests, UnseekableInputIsReadAndChecked) {
    // The second text announces nine characters with three left. As the remaining size cannot be
    // found by seeking, the shortage has to be noticed while reading.
    PipeBuffer pipe(header() + bytes("01 03 'abc' 01 09 'abc'"));
    portable_binary_iarchive archive(pipe, 0);
    EXPECT_EQ(archive.portableBinaryLoadText(), "abc");
    expectArchiveError([&] { archive.portableBinaryLoadText(); }, "input stream error");
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING
