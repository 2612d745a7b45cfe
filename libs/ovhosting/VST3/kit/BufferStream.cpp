/*
 * Keeps a growable block of bytes in memory and offers it as a VST3 stream. Reading, writing and
 * seeking share one position, which each successful call moves. Reads stop at the end of the data,
 * while writes and seeks beyond it enlarge the block.
 */
#include "BufferStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Steinberg::Vst {

// Copies the bytes, so the caller's buffer is not needed afterwards.
BufferStream::BufferStream(const void* data, std::size_t size)
    : m_bytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

tresult PLUGIN_API BufferStream::queryInterface(const TUID queried, void** object) {
    if (FUnknownPrivate::iidEqual(queried, IBStream::iid)) {
        // The returned pointer carries a reference that the caller must release.
        addRef();
        *object = static_cast<IBStream*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(queried, object);
}

tresult PLUGIN_API BufferStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // A read near the end is shortened and still succeeds: at position 8 of 10, asking for 4 gives
    // 2. Callers recognise the end by the count, not by the result code.
    const std::int64_t available = std::max<std::int64_t>(0, std::int64_t(m_bytes.size()) - m_position);
    const auto count = static_cast<int32>(std::min<std::int64_t>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, std::size_t(count));
    m_position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult PLUGIN_API BufferStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // Bytes are overwritten in place and the block grows only for the part past its end: 4 bytes
    // at position 8 of 10 make it 12 long. Growing may move the data, so it comes before the copy.
    const auto end = std::size_t(m_position) + std::size_t(numBytes);
    if (end > m_bytes.size())
        m_bytes.resize(end);
    if (numBytes > 0)
        std::memcpy(m_bytes.data() + m_position, buffer, std::size_t(numBytes));
    m_position = std::int64_t(end);
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API BufferStream::seek(int64 pos, int32 mode, int64* result) {
    std::int64_t base = 0;
    switch (mode) {
    case kIBSeekSet:
        break;
    case kIBSeekCur:
        base = m_position;
        break;
    case kIBSeekEnd:
        base = std::int64_t(m_bytes.size());
        break;
    default:
        return kInvalidArgument;
    }
    // Positions are limited to 0 through the largest 32-bit integer. Subtracting pos from that
    // limit avoids overflow in the sum, and a refused seek leaves the position unchanged.
    if ((pos > 0 && base > std::numeric_limits<std::int32_t>::max() - pos) || base + pos < 0)
        return kInvalidArgument;
    m_position = base + pos;
    // Seeking past the end fills the gap with zeros and lengthens the stream: 5 past the end of 10
    // bytes gives 15, which later end-relative seeks count from.
    if (std::size_t(m_position) > m_bytes.size())
        m_bytes.resize(std::size_t(m_position));
    if (result != nullptr)
        *result = m_position;
    return kResultOk;
}

tresult PLUGIN_API BufferStream::tell(int64* pos) {
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = m_position;
    return kResultOk;
}

} // namespace Steinberg::Vst
