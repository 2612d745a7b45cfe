/*
 * Turns a key's list of values into the bytes of its values file and back. The encoder writes what
 * it is given without checking it; the decoder checks every length against the bytes that remain
 * before it reads them. One bad entry makes the whole decode fail, so callers never get part of a
 * list.
 */
#include "platform/settings/SettingsValuesFile.h"

#include "platform/settings/SettingsStore.h"

#include <cstring>

namespace OV::Platform {

namespace {

// Four separate characters rather than a string literal, so no terminating zero gets into the
// file.
constexpr char magic[4] = {'O', 'V', 'S', 'V'};
constexpr std::size_t headerSize = 12;
constexpr std::size_t entryHeaderSize = 12;

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t readU32(const std::uint8_t* bytes) {
    // Put together byte by byte, because entries start at any offset and the host's byte order
    // must not matter.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace

std::vector<std::uint8_t> SettingsValuesFile::encode(const std::vector<NamedSettingsValue>& values) {
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    appendU32(out, version);
    appendU32(out, static_cast<std::uint32_t>(values.size()));
    for (const auto& entry : values) {
        appendU32(out, static_cast<std::uint32_t>(entry.value.type));
        appendU32(out, static_cast<std::uint32_t>(entry.name.size()));
        appendU32(out, static_cast<std::uint32_t>(entry.value.data.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.insert(out.end(), entry.value.data.begin(), entry.value.data.end());
    }
    return out;
}

GP::Expected<std::vector<NamedSettingsValue>> SettingsValuesFile::decode(const std::uint8_t* bytes, std::size_t size) {
    const auto malformed = [](const char* what) { return GP::unexpected(std::errc::bad_message, what); };
    // The size test comes first: it keeps the comparison and the version read inside the buffer
    // for short or empty input.
    if (size < headerSize || std::memcmp(bytes, magic, sizeof(magic)) != 0 || readU32(bytes + 4) != version) {
        return malformed("no values file of this version");
    }
    const std::uint64_t count = readU32(bytes + 8);
    // Every value takes at least its own header, so a count beyond that is refused before anything is reserved.
    if (count > (size - headerSize) / entryHeaderSize) {
        return malformed("more values than the file holds");
    }
    std::vector<NamedSettingsValue> decoded;
    decoded.reserve(static_cast<std::size_t>(count));
    std::uint64_t pos = headerSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        // pos never passes size, so the subtraction cannot wrap around.
        if (size - pos < entryHeaderSize) {
            return malformed("a value's header is cut off");
        }
        const std::uint32_t type = readU32(bytes + pos);
        const std::uint64_t nameLength = readU32(bytes + pos + 4);
        const std::uint64_t dataLength = readU32(bytes + pos + 8);
        pos += entryHeaderSize;
        // Both lengths are 32-bit numbers held in 64 bits, so their sum cannot overflow and slip
        // under the limit. A name of 1 byte with 4 bytes of data needs 5 bytes after the header.
        if (!isKnownSettingsValueType(type) || nameLength > SettingsStore::maxValueNameLength ||
            nameLength + dataLength > size - pos) {
            return malformed("a value of an unknown type, an over-long name or cut off");
        }
        NamedSettingsValue entry;
        entry.name.assign(reinterpret_cast<const char*>(bytes + pos), static_cast<std::size_t>(nameLength));
        pos += nameLength;
        entry.value.type = static_cast<SettingsValueType>(type);
        entry.value.data.assign(bytes + pos, bytes + pos + dataLength);
        pos += dataLength;
        // Lookups ignore ASCII letter case, so "A" and "a" in one file would leave it open which
        // one is meant.
        for (const auto& earlier : decoded) {
            if (SettingsStore::namesEqual(earlier.name, entry.name)) {
                return malformed("two values of one name");
            }
        }
        decoded.push_back(std::move(entry));
    }
    // The count has to account for every byte; a single extra one at the end refuses the file.
    if (pos != size) {
        return malformed("bytes after the last value");
    }
    return decoded;
}

} // namespace OV::Platform
