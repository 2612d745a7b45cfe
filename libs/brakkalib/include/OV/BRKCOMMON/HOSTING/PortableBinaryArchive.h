#pragma once

// The portable binary archive: how every value of a plug-in results archive becomes bytes. Integers are a size byte
// and the magnitude's low-order bytes (no fixed width, no byte-order dependence), texts are a length and their bytes,
// single characters are raw bytes. Every archive begins with a header: the signature text, the library version and a
// flags byte. The object layer above (class preambles, object numbers, pointers) is in PluginArchive.
//
// Every failure throws boost::archive::archive_exception or one of the two portable exceptions derived from it; an
// archive object is unusable after a failure.

#include <boost/archive/archive_exception.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace OV::BRKCOMMON::HOSTING {

// Construction flags. The framework's: no header (only the flags byte is written), no character conversion. The
// archive's own: integers stored most significant byte first, or least significant first.
inline constexpr unsigned kArchiveNoHeader = 1;
inline constexpr unsigned kArchiveNoCodecvt = 2;
inline constexpr unsigned kArchiveBigEndian = 0x4000;
inline constexpr unsigned kArchiveLittleEndian = 0x8000;
inline constexpr unsigned kArchiveEndianMask = kArchiveBigEndian | kArchiveLittleEndian;

// The signature text and the library version every archive carries.
inline constexpr std::string_view kArchiveSignature = "serialization::archive";
inline constexpr std::uint16_t kArchiveLibraryVersion = 19;
// The longest class name a reader accepts, in bytes.
inline constexpr std::size_t kMaxClassNameBytes = 127;

class portable_binary_iarchive_exception : public boost::archive::archive_exception {
public:
    enum exception_code { incompatible_integer_size };

    explicit portable_binary_iarchive_exception(exception_code c = incompatible_integer_size)
        : boost::archive::archive_exception(other_exception), m_exceptionCode(c) {}
    const char* what() const noexcept override;

    exception_code m_exceptionCode;
};

class portable_binary_oarchive_exception : public boost::archive::archive_exception {
public:
    enum exception_code { invalid_flags };

    explicit portable_binary_oarchive_exception(exception_code c = invalid_flags)
        : boost::archive::archive_exception(other_exception), m_exceptionCode(c) {}
    const char* what() const noexcept override;

    exception_code m_exceptionCode;
};

// A class version in an archive that is newer than the code reading it. Its text is
// "File version (F) is newer than code version (C)".
class archive_version_exception : public boost::archive::archive_exception {
public:
    archive_version_exception(unsigned fileVersion, unsigned codeVersion);
    const char* what() const noexcept override { return m_text; }

private:
    char m_text[96];
};

class portable_binary_oarchive {
public:
    // Writes the header unless flags hold kArchiveNoHeader. Both endian bits fail with
    // portable_binary_oarchive_exception.
    portable_binary_oarchive(std::streambuf& target, unsigned flags);
    portable_binary_oarchive(std::ostream& target, unsigned flags);
    portable_binary_oarchive(const portable_binary_oarchive&) = delete;
    portable_binary_oarchive& operator=(const portable_binary_oarchive&) = delete;

    unsigned flags() const { return m_flags; }

    // Any integral value, widened by its own signedness (an unsigned 64-bit value of 2^63 or more counts as
    // negative). A bool is 0 or 1.
    void portableBinarySaveInteger(std::int64_t value);
    template <class T> void save(T value) {
        static_assert(std::is_integral_v<T>);
        portableBinarySaveInteger(static_cast<std::int64_t>(value));
    }
    // The length as an integer, then the bytes.
    void portableBinarySaveText(std::string_view text);
    void saveByte(std::uint8_t byte) { saveBytes(&byte, 1); }
    void saveBytes(const void* bytes, std::size_t count);

private:
    void portableBinaryOarchiveInit(unsigned flags);

    std::streambuf& m_target;
    unsigned m_flags;
};

class portable_binary_iarchive {
public:
    // Reads and checks the header unless flags hold kArchiveNoHeader. Over a stream that cannot tell its size (a
    // pipe), the rest of the stream is read into memory first, so that every length and count can be checked
    // against the bytes that are really there.
    portable_binary_iarchive(std::streambuf& source, unsigned flags);
    portable_binary_iarchive(std::istream& source, unsigned flags);
    ~portable_binary_iarchive();
    portable_binary_iarchive(const portable_binary_iarchive&) = delete;
    portable_binary_iarchive& operator=(const portable_binary_iarchive&) = delete;

    unsigned flags() const { return m_flags; }
    // The library version of the header (19 without a header).
    std::uint16_t libraryVersion() const { return m_libraryVersion; }
    // Bytes not yet read.
    std::uint64_t bytesLeft() const { return m_size - m_consumed; }

    // An integer of at most width bytes, before narrowing: a longer one fails with
    // portable_binary_iarchive_exception; four bytes of 0xFF give -1.
    std::int64_t portableBinaryLoadInteger(unsigned width);
    // An integer narrowed to T (width sizeof(T); a bool is true for any value but 0).
    template <class T> T load() {
        static_assert(std::is_integral_v<T>);
        const std::int64_t value = portableBinaryLoadInteger(std::is_same_v<T, bool> ? 1 : unsigned(sizeof(T)));
        if constexpr (std::is_same_v<T, bool>)
            return value != 0;
        else
            return static_cast<T>(value);
    }
    // A text: its length (width 8), checked against the bytes left, then the bytes.
    std::string portableBinaryLoadText();
    // A class name: a text of at most kMaxClassNameBytes bytes ("class name too long").
    std::string portableBinaryLoadClassName();
    // An element count (width 8) of elements that take at least minBytesEach bytes each: more than the bytes left
    // can hold fails as an input stream error.
    std::uint64_t loadCount(std::uint64_t minBytesEach);
    std::uint8_t loadByte();
    void loadBytes(void* bytes, std::size_t count);

private:
    void portableBinaryIarchiveInit(unsigned flags);

    std::unique_ptr<std::streambuf> m_buffered; // the rest of an unseekable stream
    std::streambuf* m_source;
    std::uint64_t m_size = 0;
    std::uint64_t m_consumed = 0;
    unsigned m_flags = 0;
    std::uint16_t m_libraryVersion = kArchiveLibraryVersion;
};

} // namespace OV::BRKCOMMON::HOSTING
