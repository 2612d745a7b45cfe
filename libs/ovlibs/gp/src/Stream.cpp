#include "OV/GP/Stream.h"

#include "OV/GP/Storage.h"
#include "OV/GP/StringUtils.h"

#include <array>
#include <bit>
#include <cstring>

namespace OV::GP {

namespace {

std::uint16_t swap16(std::uint16_t value) {
    return __builtin_bswap16(value);
}

std::uint32_t swap32(std::uint32_t value) {
    return __builtin_bswap32(value);
}

// Texts are read in chunks of this many units when the storage cannot tell how many bytes it holds.
constexpr std::size_t kUnitsPerChunk = 1024;

} // namespace

Stream::~Stream() = default;

std::size_t Stream::readRaw(void* destination, std::size_t count) {
    return m_storage != nullptr ? m_storage->read(destination, count) : 0;
}

std::uint8_t Stream::readU8() {
    std::uint8_t value = 0;
    readRaw(&value, sizeof value);
    return value;
}

std::uint16_t Stream::readU16() {
    std::array<std::uint8_t, 2> bytes{};
    readRaw(bytes.data(), bytes.size());
    std::uint16_t value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return swaps() ? swap16(value) : value;
}

std::int32_t Stream::readI32() {
    std::array<std::uint8_t, 4> bytes{};
    readRaw(bytes.data(), bytes.size());
    std::uint32_t value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return static_cast<std::int32_t>(swaps() ? swap32(value) : value);
}

float Stream::readF32() {
    return std::bit_cast<float>(readI32());
}

std::string Stream::readString() {
    const auto count = static_cast<std::uint32_t>(readI32());
    if (count == 0 || m_storage == nullptr) {
        return {};
    }
    // The count comes from the data: check it against what the storage holds before allocating for it.
    const std::uint64_t bytes = std::uint64_t{count} * 2;
    const std::int64_t remaining = m_storage->bytesRemaining();
    if (remaining >= 0 && bytes > static_cast<std::uint64_t>(remaining)) {
        m_storage->markError();
        return {};
    }

    // With the size known the whole text is read at once; otherwise chunk by chunk, so that the memory taken stays
    // in proportion to the bytes actually delivered.
    const std::size_t chunk = remaining >= 0 ? count : kUnitsPerChunk;
    std::u16string units;
    std::size_t unitsLeft = count;
    while (unitsLeft > 0) {
        const std::size_t take = unitsLeft < chunk ? unitsLeft : chunk;
        const std::size_t start = units.size();
        units.resize(start + take, u'\0');
        const std::size_t got = readRaw(units.data() + start, take * 2);
        unitsLeft -= take;
        if (got < take * 2) {
            // Missing units read as 0; the storage is in the error state and the caller discards the text.
            std::memset(reinterpret_cast<std::uint8_t*>(units.data() + start) + got, 0, take * 2 - got);
            break;
        }
    }
    if (swaps()) {
        for (char16_t& unit : units) {
            unit = static_cast<char16_t>(swap16(static_cast<std::uint16_t>(unit)));
        }
    }
    return wideToUtf8(units.data(), units.size());
}

std::size_t Stream::writeU8(std::uint8_t value) {
    return writeBytes(&value, sizeof value);
}

std::size_t Stream::writeU16(std::uint16_t value) {
    const std::uint16_t stored = swaps() ? swap16(value) : value;
    return writeBytes(&stored, sizeof stored);
}

std::size_t Stream::writeI32(std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    const std::uint32_t stored = swaps() ? swap32(raw) : raw;
    return writeBytes(&stored, sizeof stored);
}

std::size_t Stream::writeF32(float value) {
    return writeI32(std::bit_cast<std::int32_t>(value));
}

std::size_t Stream::writeBytes(const void* data, std::size_t count) {
    return m_storage != nullptr ? m_storage->write(data, count) : 0;
}

} // namespace OV::GP
