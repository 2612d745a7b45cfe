/*
 * Writes and reads presets made of a header, state chunks and a closing list that says where each
 * chunk lies, and separately wraps a state in a VST2 bank. Saving writes the chunks behind the
 * header and then goes back to fill in the list's offset, so the stream must be able to seek.
 * Loading reads header, list and then chunks, each copied into a stream of its own. Stored offsets
 * count from where the preset starts, so it may sit inside a larger stream. Preset numbers are
 * little-endian, the bank's big-endian.
 */
#include "PresetFile.h"

#include "BufferStream.h"
#include "pluginterfaces/base/smartpointer.h"

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace Steinberg::Vst {

namespace {

constexpr int32 kFormatVersion = 1;
// The format mark is at 0, the version at 4, the class id text at 8 and the list offset at 40, 48
// bytes in all.
constexpr std::size_t kHeaderSize = 4 + 4 + 32 + 8;
// Bounds the count read from a preset before memory is reserved for it; savePreset writes at most
// two chunks.
constexpr std::size_t kMaxChunks = 16;

struct Chunk {
    std::array<char, 4> id{};
    // A position in the whole stream while in memory; the stored form is relative to the preset's
    // start.
    int64 offset = 0;
    int64 size = 0;
};

bool writeBytes(IBStream* stream, const void* data, std::size_t size) {
    int32 written = 0;
    // The stream counts in int32, so size must fit one. A partial write counts as a failure.
    return stream->write(const_cast<void*>(data), int32(size), &written) == kResultOk && written == int32(size);
}

bool readBytes(IBStream* stream, void* data, std::size_t size) {
    int32 read = 0;
    return stream->read(data, int32(size), &read) == kResultOk && read == int32(size);
}

template <class Number> bool writeLittle(IBStream* stream, Number value) {
    std::array<std::uint8_t, sizeof(Number)> bytes{};
    // Shifting makes the result independent of the machine's byte order: an int32 of 1 becomes 01
    // 00 00 00.
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        bytes[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
    return writeBytes(stream, bytes.data(), bytes.size());
}

template <class Number> bool readLittle(IBStream* stream, Number& value) {
    std::array<std::uint8_t, sizeof(Number)> bytes{};
    if (!readBytes(stream, bytes.data(), bytes.size()))
        return false;
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        result |= std::uint64_t(bytes[i]) << (8 * i);
    value = Number(result);
    return true;
}

bool position(IBStream* stream, int64& at) {
    return stream->tell(&at) == kResultOk;
}

// Writes one chunk by the writer and records where it went.
template <class Writer>
bool writeChunk(IBStream* stream, const char (&id)[5], std::vector<Chunk>& chunks, Writer&& writer) {
    Chunk chunk;
    std::memcpy(chunk.id.data(), id, 4);
    if (!position(stream, chunk.offset) || writer() != kResultOk)
        return false;
    int64 end = 0;
    if (!position(stream, end))
        return false;
    // The writer does not report a length, so the size is the distance the stream position moved.
    chunk.size = end - chunk.offset;
    chunks.push_back(chunk);
    return true;
}

// A copy of one chunk's bytes as a stream of its own.
IPtr<BufferStream> chunkStream(IBStream* stream, const Chunk& chunk) {
    // readBytes narrows the size to int32, so a larger one has to be refused before the buffer is
    // made.
    if (chunk.offset < 0 || chunk.size < 0 || chunk.size > std::numeric_limits<int32>::max() ||
        stream->seek(chunk.offset, IBStream::kIBSeekSet, nullptr) != kResultOk)
        return nullptr;
    std::vector<std::uint8_t> bytes(std::size_t(chunk.size));
    if (!readBytes(stream, bytes.data(), bytes.size()))
        return nullptr;
    // The new object already counts one reference, which owned takes over.
    return owned(new BufferStream(bytes.data(), bytes.size()));
}

} // namespace

bool PresetFile::savePreset(IBStream* stream, const VST3::ClassId& classId, IComponent* component,
                            IEditController* controller) {
    if (stream == nullptr || component == nullptr)
        return false;
    int64 start = 0;
    if (!position(stream, start))
        return false;
    const std::string idText = VST3::classIdText(classId);
    // The list's offset is not known yet, so eight zero bytes hold its place.
    if (!writeBytes(stream, "VST3", 4) || !writeLittle(stream, kFormatVersion) ||
        !writeBytes(stream, idText.data(), idText.size()) || !writeLittle<int64>(stream, 0))
        return false;
    std::vector<Chunk> chunks;
    if (!writeChunk(stream, "Comp", chunks, [&] { return component->getState(stream); }))
        return false;
    // A controller that fails to give its state does not fail the preset: no chunk is recorded,
    // and no list entry points at bytes it may have written.
    if (controller != nullptr)
        writeChunk(stream, "Cont", chunks, [&] { return controller->getState(stream); });
    // With a component state of 100 bytes at 48 and a controller state of 20 at 148, the list's
    // offset is 168.
    int64 listOffset = 0;
    if (!position(stream, listOffset) || !writeBytes(stream, "List", 4) || !writeLittle(stream, int32(chunks.size())))
        return false;
    for (const Chunk& chunk : chunks) {
        if (!writeBytes(stream, chunk.id.data(), 4) || !writeLittle(stream, chunk.offset - start) ||
            !writeLittle(stream, chunk.size))
            return false;
    }
    int64 end = 0;
    // Fills in the offset at byte 40, then returns to the end so that a caller can go on writing
    // behind the preset.
    return position(stream, end) && stream->seek(start + 40, IBStream::kIBSeekSet, nullptr) == kResultOk &&
           writeLittle(stream, listOffset - start) && stream->seek(end, IBStream::kIBSeekSet, nullptr) == kResultOk;
}

bool PresetFile::loadPreset(IBStream* stream, const VST3::ClassId& classId, IComponent* component,
                            IEditController* controller) {
    if (stream == nullptr || component == nullptr)
        return false;
    int64 start = 0;
    std::array<char, kHeaderSize> header{};
    if (!position(stream, start) || !readBytes(stream, header.data(), header.size()) ||
        std::memcmp(header.data(), "VST3", 4) != 0)
        return false;
    const auto storedId = VST3::classIdFromText(std::string_view(header.data() + 8, 32));
    // A preset of another class is refused before any state is set.
    if (!storedId || *storedId != classId)
        return false;
    int64 listOffset = 0;
    // The cast to an unsigned byte keeps a char above 127 from spreading its sign over the higher
    // bytes.
    for (std::size_t i = 0; i < 8; ++i)
        listOffset |= int64(std::uint8_t(header[40 + i])) << (8 * i);
    std::array<char, 4> listId{};
    int32 count = 0;
    if (listOffset < int64(kHeaderSize) ||
        stream->seek(start + listOffset, IBStream::kIBSeekSet, nullptr) != kResultOk ||
        !readBytes(stream, listId.data(), 4) || std::memcmp(listId.data(), "List", 4) != 0 ||
        !readLittle(stream, count) || count < 0 || std::size_t(count) > kMaxChunks)
        return false;
    std::vector<Chunk> chunks(static_cast<std::size_t>(count));
    // The whole list is read before any chunk, because chunkStream moves the stream position.
    for (Chunk& chunk : chunks) {
        if (!readBytes(stream, chunk.id.data(), 4) || !readLittle(stream, chunk.offset) ||
            !readLittle(stream, chunk.size))
            return false;
        chunk.offset += start;
    }
    bool componentLoaded = false;
    for (const Chunk& chunk : chunks) {
        if (std::memcmp(chunk.id.data(), "Comp", 4) != 0)
            continue;
        IPtr<BufferStream> state = chunkStream(stream, chunk);
        if (!state)
            return false;
        const tresult answer = component->setState(state);
        // A component that does not implement setState still counts as loaded.
        if (answer != kResultOk && answer != kNotImplemented)
            return false;
        componentLoaded = true;
        if (controller != nullptr) {
            // The component's reading moved the position, and the controller needs the same bytes
            // from the start.
            state->rewind();
            controller->setComponentState(state);
        }
    }
    // A second pass, so that the controller's own state comes after the component's whatever their
    // order in the list.
    for (const Chunk& chunk : chunks) {
        if (controller == nullptr || std::memcmp(chunk.id.data(), "Cont", 4) != 0)
            continue;
        if (IPtr<BufferStream> state = chunkStream(stream, chunk))
            controller->setState(state);
    }
    // False when the list has no "Comp" chunk; the controller's answers do not change the result.
    return componentLoaded;
}

namespace {

bool writeBig(IBStream* stream, std::uint32_t value) {
    const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                   std::uint8_t(value)};
    return writeBytes(stream, bytes, 4);
}

// "VstW" becomes 0x56737457, which writeBig puts out as the same four letters in order.
constexpr std::uint32_t fourLetters(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
           std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint8_t(text[3]);
}

} // namespace

// Puts out 176 bytes and then the state; for size 0 chunk is not read and may be null.
bool VST2StateWriter::write(IBStream* stream, const void* chunk, std::size_t size) {
    constexpr std::size_t kBankHeader = 4 * 6 + 124 + 4; // after the size field: fxMagic to the chunk size
    // kBankHeader is 152, so a state of 10 bytes gives a bank size of 162. The limit keeps that
    // sum within int32.
    if (stream == nullptr || size > std::size_t(std::numeric_limits<int32>::max()) - kBankHeader)
        return false;
    static const std::array<std::uint8_t, 124> future{};
    return writeBig(stream, fourLetters("VstW")) && writeBig(stream, 8) && writeBig(stream, 1) &&
           writeBig(stream, 0) && // not bypassed
           writeBig(stream, fourLetters("CcnK")) && writeBig(stream, std::uint32_t(kBankHeader + size)) &&
           writeBig(stream, fourLetters("FBCh")) && writeBig(stream, 2) && writeBig(stream, 0) && // effect id
           writeBig(stream, 0) && writeBig(stream, 1) && writeBig(stream, 0) && // version, programs, current
           writeBytes(stream, future.data(), future.size()) && writeBig(stream, std::uint32_t(size)) &&
           (size == 0 || writeBytes(stream, chunk, size));
}

} // namespace Steinberg::Vst
