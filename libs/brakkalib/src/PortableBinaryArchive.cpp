/*
 * Writes and reads a compact binary archive over a stream buffer. An integer is stored as a signed
 * size byte and only as many magnitude bytes as it needs; a text is its length followed by its
 * bytes. An archive starts with an optional signature and version, then a byte that records the
 * byte order, and the reader must take these in the order the writer put them. The reader keeps
 * track of its input's size, so that lengths and counts can be checked before memory is reserved
 * for them.
 */
#include "OV/BRKCOMMON/HOSTING/PortableBinaryArchive.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace OV::BRKCOMMON::HOSTING {

using boost::archive::archive_exception;

const char* portable_binary_iarchive_exception::what() const noexcept {
    switch (m_exceptionCode) {
    case incompatible_integer_size:
        return "integer cannot be represented";
    }
    return archive_exception::what();
}

const char* portable_binary_oarchive_exception::what() const noexcept {
    switch (m_exceptionCode) {
    case invalid_flags:
        return "cannot be both big and little endian";
    }
    return "programmer error";
}

archive_version_exception::archive_version_exception(unsigned fileVersion, unsigned codeVersion)
    : archive_exception(other_exception) {
    std::snprintf(m_text, sizeof m_text, "File version (%u) is newer than code version (%u)", fileVersion, codeVersion);
}

// ---- writing

portable_binary_oarchive::portable_binary_oarchive(std::streambuf& target, unsigned flags)
    : m_target(target), m_flags(flags & kArchiveEndianMask) {
    if (m_flags == kArchiveEndianMask)
        throw portable_binary_oarchive_exception();
    // The unmasked flags are passed on because m_flags keeps only the endian bits, while the
    // header choice is read from the full set.
    portableBinaryOarchiveInit(flags);
}

portable_binary_oarchive::portable_binary_oarchive(std::ostream& target, unsigned flags)
    : portable_binary_oarchive(*target.rdbuf(), flags) {}

void portable_binary_oarchive::portableBinaryOarchiveInit(unsigned flags) {
    if (!(flags & kArchiveNoHeader)) {
        portableBinarySaveText(kArchiveSignature);
        save(kArchiveLibraryVersion);
    }
    // Written even when the header is left out, since the reader takes its byte order from here.
    saveByte(std::uint8_t(m_flags >> 8));
}

// The sign of the size byte is the sign of the value. In little-endian order 300 (0x012C) becomes
// 02 2C 01 and -300 becomes FE 2C 01; in big-endian order 300 becomes 02 01 2C. Zero is the single
// byte 00.
void portable_binary_oarchive::portableBinarySaveInteger(std::int64_t value) {
    if (value == 0) {
        saveByte(0);
        return;
    }
    // The magnitude keeps its bit pattern for the most negative value (2^63), which then takes eight bytes.
    const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
    // Rounds the bits up to whole bytes: 255 has 8 bits and takes one byte, 256 has 9 and takes
    // two.
    const unsigned count = unsigned(std::bit_width(magnitude) + 7) / 8;
    std::uint8_t bytes[9];
    bytes[0] = std::uint8_t(value < 0 ? -int(count) : int(count));
    for (unsigned i = 0; i < count; ++i)
        bytes[1 + i] = std::uint8_t(magnitude >> (8 * i));
    // Only the magnitude is reversed; the size byte stays in front, as the reader needs it first.
    if (m_flags & kArchiveBigEndian)
        std::reverse(bytes + 1, bytes + 1 + count);
    saveBytes(bytes, 1 + count);
}

void portable_binary_oarchive::portableBinarySaveText(std::string_view text) {
    save(std::uint64_t(text.size()));
    saveBytes(text.data(), text.size());
}

void portable_binary_oarchive::saveBytes(const void* bytes, std::size_t count) {
    if (count == 0)
        return;
    const auto written = m_target.sputn(static_cast<const char*>(bytes), std::streamsize(count));
    if (written != std::streamsize(count))
        throw archive_exception(archive_exception::output_stream_error);
}

// ---- reading

namespace {

// The number of bytes from the current position to the end, when the stream can tell.
std::optional<std::uint64_t> remainingBytes(std::streambuf& source) {
    const auto here = source.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1))
        return std::nullopt;
    const auto end = source.pubseekoff(0, std::ios_base::end, std::ios_base::in);
    // The position has to be back where it was before the size counts as known, since reading goes
    // on from there.
    if (end == std::streampos(-1) || source.pubseekpos(here, std::ios_base::in) != here || end < here)
        return std::nullopt;
    return std::uint64_t(end - here);
}

} // namespace

portable_binary_iarchive::portable_binary_iarchive(std::streambuf& source, unsigned flags) : m_source(&source) {
    if (const auto size = remainingBytes(source)) {
        m_size = *size;
    } else {
        // A source that cannot seek, such as a pipe, is read to its end into memory, which gives a
        // size to check against. m_buffered owns that copy and m_source then points into it.
        std::ostringstream rest;
        rest << &source;
        auto buffered = std::make_unique<std::stringbuf>(std::move(rest).str(), std::ios_base::in);
        m_size = std::uint64_t(buffered->in_avail());
        m_buffered = std::move(buffered);
        m_source = m_buffered.get();
    }
    portableBinaryIarchiveInit(flags);
}

portable_binary_iarchive::portable_binary_iarchive(std::istream& source, unsigned flags)
    : portable_binary_iarchive(*source.rdbuf(), flags) {}

portable_binary_iarchive::~portable_binary_iarchive() = default;

void portable_binary_iarchive::portableBinaryIarchiveInit(unsigned flags) {
    if (!(flags & kArchiveNoHeader)) {
        if (portableBinaryLoadText() != kArchiveSignature)
            throw archive_exception(archive_exception::invalid_signature);
        m_libraryVersion = load<std::uint16_t>();
        // Archives of an older or equal version are accepted.
        if (m_libraryVersion > kArchiveLibraryVersion)
            throw archive_exception(archive_exception::unsupported_version);
    }
    // Undoes the writer's shift by 8. Integers loaded from here on follow the archive's own byte
    // order.
    m_flags = unsigned(loadByte()) << 8;
}

std::int64_t portable_binary_iarchive::portableBinaryLoadInteger(unsigned width) {
    const auto size = std::int8_t(loadByte());
    if (size == 0)
        return 0;
    // Negated as an int, so that a size byte of -128 gives 128 and is refused by the width check
    // instead of overflowing.
    const unsigned count = size < 0 ? unsigned(-int(size)) : unsigned(size);
    // Refuses a value wider than the caller's type. This check also keeps the count within the
    // eight-byte buffer, so width must not exceed 8.
    if (count > width)
        throw portable_binary_iarchive_exception();
    std::uint8_t bytes[8];
    loadBytes(bytes, count);
    if (m_flags & kArchiveBigEndian)
        std::reverse(bytes, bytes + count);
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i)
        value |= std::uint64_t(bytes[i]) << (8 * i);
    // Negating the unsigned value is defined for every magnitude, including 2^63.
    if (size < 0)
        value = 0 - value;
    // Size 4 followed by four FF bytes reads as -1, which has the same low 32 bits as 4294967295.
    if (count == 4 && value == 0xFFFFFFFFu)
        return -1;
    return std::int64_t(value);
}

std::string portable_binary_iarchive::portableBinaryLoadText() {
    const auto length = std::uint64_t(load<std::int64_t>());
    // A negative length turns into a huge unsigned one and fails here too, before the string is
    // allocated.
    if (length > bytesLeft())
        throw archive_exception(archive_exception::input_stream_error);
    std::string text(std::size_t(length), '\0');
    loadBytes(text.data(), text.size());
    return text;
}

std::string portable_binary_iarchive::portableBinaryLoadClassName() {
    const auto length = std::uint64_t(load<std::int64_t>());
    // The fixed cap bounds the allocation; a name that runs past the end of the input is caught by
    // loadBytes.
    if (length > kMaxClassNameBytes)
        throw archive_exception(archive_exception::invalid_class_name);
    std::string name(std::size_t(length), '\0');
    loadBytes(name.data(), name.size());
    return name;
}

// Loads an element count and refuses one that the rest of the input cannot hold. With 10 bytes
// left and at least 4 bytes for each element, a count of 2 passes and 3 throws.
std::uint64_t portable_binary_iarchive::loadCount(std::uint64_t minBytesEach) {
    const auto count = std::uint64_t(load<std::int64_t>());
    // Avoids a division by zero below.
    if (minBytesEach == 0)
        minBytesEach = 1;
    // Dividing the bytes left, instead of multiplying the count, cannot overflow.
    if (count > bytesLeft() / minBytesEach)
        throw archive_exception(archive_exception::input_stream_error);
    return count;
}

std::uint8_t portable_binary_iarchive::loadByte() {
    std::uint8_t byte = 0;
    loadBytes(&byte, 1);
    return byte;
}

void portable_binary_iarchive::loadBytes(void* bytes, std::size_t count) {
    if (count == 0)
        return;
    if (count > bytesLeft())
        throw archive_exception(archive_exception::input_stream_error);
    const auto got = m_source->sgetn(static_cast<char*>(bytes), std::streamsize(count));
    // Bytes taken by a short read are counted as well, before the error is thrown.
    m_consumed += std::uint64_t(std::max<std::streamsize>(got, 0));
    if (got != std::streamsize(count))
        throw archive_exception(archive_exception::input_stream_error);
}

} // namespace OV::BRKCOMMON::HOSTING
