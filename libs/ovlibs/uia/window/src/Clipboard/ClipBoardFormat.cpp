#include "OV/UIA/ClipBoardFormat.h"

#include "OV/GP/StringUtils.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace OV::UIA {
namespace {

class FormatNameTable {
public:
    uint16_t idOf(const std::string& name) {
        std::lock_guard lock(m_mutex);
        auto found = m_ids.find(name);
        if (found != m_ids.end())
            return found->second;
        const uint16_t id = uint16_t(kFirstRegisteredFormatId + m_names.size());
        m_ids.emplace(name, id);
        m_names.push_back(name);
        return id;
    }

    std::string nameOf(uint16_t id) {
        std::lock_guard lock(m_mutex);
        const size_t index = size_t(id) - kFirstRegisteredFormatId;
        if (id < kFirstRegisteredFormatId || index >= m_names.size())
            return {};
        return m_names[index];
    }

private:
    std::mutex m_mutex;
    std::map<std::string, uint16_t> m_ids;
    std::vector<std::string> m_names;
};

FormatNameTable& formatNameTable() {
    static FormatNameTable table;
    return table;
}

uint32_t readBlockU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeBlockU32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
}

void writeBlockUnits(uint8_t* destination, std::u16string_view units) {
    for (char16_t unit : units) {
        *destination++ = uint8_t(unit);
        *destination++ = uint8_t(unit >> 8);
    }
}

// Makes block size bytes of zeros; false when the memory cannot be had.
bool allocateZeroedBlock(ClipBoardBlock& block, size_t size) {
    try {
        ClipBoardBlock fresh(size, 0);
        block.swap(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

uint16_t registerClipBoardFormat(const std::string& name) {
    return formatNameTable().idOf(name);
}

std::string clipBoardFormatName(uint16_t id) {
    if (id == kUnicodeTextFormatId)
        return kTextFormatName;
    if (id == kFileListFormatId)
        return kFileListFormatName;
    return formatNameTable().nameOf(id);
}

ClipBoardFormatHandle::ClipBoardFormatHandle(const std::string& name) : m_name(name) {
    if (name == kTextFormatName)
        m_id = std::make_unique<uint16_t>(kUnicodeTextFormatId);
    else if (name == kFileListFormatName)
        m_id = std::make_unique<uint16_t>(kFileListFormatId);
    else
        m_id = std::make_unique<uint16_t>(registerClipBoardFormat(name));
}

const ClipBoardFormatHandle& textFormatHandle() {
    static const ClipBoardFormatHandle handle(kTextFormatName);
    return handle;
}

const ClipBoardFormatHandle& fileListFormatHandle() {
    static const ClipBoardFormatHandle handle(kFileListFormatName);
    return handle;
}

const ClipBoardFormatHandle& internalFormatHandle() {
    static const ClipBoardFormatHandle handle("orvanta." + OV::GP::uuidToString(OV::GP::randomUuid()));
    return handle;
}

// The handles are made during static initialisation, before any thread starts, and only read afterwards.
namespace {
[[maybe_unused]] const bool g_handlesMade = (textFormatHandle(), fileListFormatHandle(), internalFormatHandle(), true);
}

bool RawDataClipBoardFormat::decode(const ClipBoardBlock& block) {
    return fromBytes(block.data(), block.size());
}

bool RawDataClipBoardFormat::encode(ClipBoardBlock& block) const {
    if (!allocateZeroedBlock(block, byteSize()))
        return false;
    toBytes(block.data());
    return true;
}

TextClipBoardFormat::TextClipBoardFormat() : RawDataClipBoardFormat(textFormatHandle()) {}

void TextClipBoardFormat::setText(const std::string& text) {
    m_text = OV::GP::toWide(text);
}

std::string TextClipBoardFormat::text() const {
    return OV::GP::wideToUtf8(m_text);
}

size_t TextClipBoardFormat::byteSize() const {
    return (m_text.size() + 1) * 2;
}

void TextClipBoardFormat::toBytes(uint8_t* destination) const {
    std::memset(destination, 0, byteSize());
    writeBlockUnits(destination, m_text);
}

bool TextClipBoardFormat::fromBytes(const uint8_t* bytes, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    m_text = std::move(text);
    return true;
}

FileListClipBoardFormat::FileListClipBoardFormat() : ClipBoardFormat(fileListFormatHandle()) {}

bool FileListClipBoardFormat::encode(ClipBoardBlock& block) const {
    size_t size = FileListHeader::kSize + 2;
    for (const auto& path : paths)
        size += 2 * path.size() + 2;
    if (!allocateZeroedBlock(block, size))
        return false;
    writeBlockU32(block.data() + FileListHeader::kFirstNameOffset, FileListHeader::kSize);
    writeBlockU32(block.data() + FileListHeader::kWideOffset, 1);
    uint8_t* cursor = block.data() + FileListHeader::kSize;
    for (const auto& path : paths) {
        writeBlockUnits(cursor, path);
        cursor += 2 * path.size() + 2;
    }
    return true;
}

// Reads names only inside the block: an offset past it, or a name without its terminator inside it, ends the
// list. 8-bit names are UTF-8.
bool FileListClipBoardFormat::decode(const ClipBoardBlock& block) {
    if (block.size() < FileListHeader::kSize)
        return false;
    std::vector<std::u16string> decoded;
    const size_t size = block.size();
    size_t offset = readBlockU32(block.data() + FileListHeader::kFirstNameOffset);
    const bool wide = readBlockU32(block.data() + FileListHeader::kWideOffset) != 0;
    while (offset < size) {
        if (wide) {
            std::u16string name;
            size_t i = offset;
            bool terminated = false;
            for (; i + 1 < size; i += 2) {
                const char16_t unit = char16_t(block[i] | block[i + 1] << 8);
                if (unit == 0) {
                    terminated = true;
                    break;
                }
                name.push_back(unit);
            }
            if (!terminated || name.empty())
                break;
            decoded.push_back(std::move(name));
            offset = i + 2;
        } else {
            const uint8_t* start = block.data() + offset;
            const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, size - offset));
            if (end == nullptr || end == start)
                break;
            decoded.push_back(
                OV::GP::toWide(std::string_view(reinterpret_cast<const char*>(start), size_t(end - start))));
            offset += size_t(end - start) + 1;
        }
    }
    paths = std::move(decoded);
    return true;
}

InternalClipBoardFormat::InternalClipBoardFormat() : RawDataClipBoardFormat(internalFormatHandle()) {}

bool InternalClipBoardFormat::fromBytes(const uint8_t* bytes, size_t size) {
    if (size < token.size())
        return false;
    std::copy_n(bytes, token.size(), token.begin());
    return true;
}

void InternalClipBoardFormat::toBytes(uint8_t* destination) const {
    std::copy(token.begin(), token.end(), destination);
}

bool copyToClipboard(const ClipBoardFormat& format) {
    ClipBoardBlock block;
    if (!format.encode(block))
        return false;
    Platform::ClipboardContent content;
    content.emplace_back(format.handle().name(), std::move(block));
    return Platform::windowSystem().setClipboard(std::move(content));
}

bool readClipboard(ClipBoardFormat& format) {
    const auto block = Platform::windowSystem().clipboardData(format.handle().name());
    return block && format.decode(*block);
}

} // namespace OV::UIA
