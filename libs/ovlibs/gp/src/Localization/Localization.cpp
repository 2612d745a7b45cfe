#include "OV/GP/Localization.h"

#include "OV/GP/Init.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/ResourceRegistry.h"
#include "OV/GP/ResourceStream.h"
#include "OV/GP/Storage.h"
#include "OV/GP/Stream.h"

#include <cstdint>
#include <cstring>

namespace OV::GP {

namespace {

constexpr std::uint32_t kMoMagic = 0x950412de;
constexpr std::uint32_t kMoMagicSwapped = 0xde120495;
// The language the texts are written in.
constexpr std::string_view kSourceLocale = "ENG";

// Reads the catalogue's fields through the stream and its strings through the storage, refusing any count or
// offset that reaches past the catalogue's end before it is used.
class CatalogueReader {
public:
    CatalogueReader(Stream& stream, IStorage& storage, std::int64_t start, std::uint64_t size)
        : m_stream(stream), m_storage(storage), m_start(start), m_size(size) {}

    bool failed() const { return m_storage.state() == kStorageError; }

    std::uint32_t u32() { return static_cast<std::uint32_t>(m_stream.readI32()); }

    bool seek(std::uint64_t offset) {
        if (offset > m_size) {
            m_storage.markError();
            return false;
        }
        m_storage.seek(m_start + static_cast<std::int64_t>(offset), kSeekFromStart);
        return !failed();
    }

    // True when a table of count entries of 8 bytes lies inside the catalogue.
    bool tableFits(std::uint64_t offset, std::uint64_t count) const {
        return offset <= m_size && count <= (m_size - offset) / 8;
    }

    // The string of the given length at the given offset, cut at its first zero byte.
    bool text(std::uint64_t length, std::uint64_t offset, std::string& out) {
        if (offset > m_size || length > m_size - offset) {
            m_storage.markError();
            return false;
        }
        if (!seek(offset))
            return false;
        out.assign(static_cast<std::size_t>(length), '\0');
        if (length > 0)
            m_storage.read(out.data(), out.size());
        if (failed())
            return false;
        out.resize(std::strlen(out.c_str()));
        return true;
    }

private:
    Stream& m_stream;
    IStorage& m_storage;
    std::int64_t m_start;
    std::uint64_t m_size;
};

// The catalogue of that table and locale, looked up without reporting a miss.
bool hasCatalogue(std::string_view tableName, std::string_view localeName) {
    const std::string name = std::string(tableName) + "_" + std::string(localeName);
    const auto& byName = resourceMapByName();
    return byName.find(InternedString::fromText(name.data(), name.size())) != byName.end();
}

} // namespace

LocalizationTable::LocalizationTable(std::string_view tableName) {
    const char* locale = currentLocaleName();
    if (locale == nullptr || *locale == '\0')
        return;
    // The source texts are English: an English start needs no catalogue and does not report a missing one, but
    // takes one that the program holds.
    if (std::string_view(locale) == kSourceLocale && !hasCatalogue(tableName, locale))
        return;
    load(tableName, locale);
}

void LocalizationTable::load(std::string_view tableName, std::string_view localeName) {
    m_entries.clear();
    std::string resourceName(tableName);
    if (!localeName.empty()) {
        resourceName += '_';
        resourceName += localeName;
    }
    // The program's own module resources first, then the embedded registry by name.
    ResourceStream stream;
    if (stream.openNamedResource(moduleHandle(), resourceName, "LOCA"))
        parseCatalogue(stream);
}

void LocalizationTable::parseCatalogue(Stream& stream) {
    IStorage* storage = stream.storage();
    if (storage == nullptr || !storage->isOpen())
        return;
    const std::int64_t start = storage->position();
    if (start < 0)
        return;
    std::int64_t remaining = storage->bytesRemaining();
    if (remaining < 0) {
        storage->seek(0, kSeekFromEnd);
        remaining = storage->position() - start;
        storage->seek(start, kSeekFromStart);
        if (remaining < 0 || storage->state() == kStorageError)
            return;
    }
    CatalogueReader reader(stream, *storage, start, static_cast<std::uint64_t>(remaining));

    stream.setByteOrder(kNativeByteOrder);
    const std::uint32_t magic = reader.u32();
    if (reader.failed())
        return;
    if (magic == kMoMagicSwapped)
        stream.setByteOrder(kSwappedByteOrder);
    else if (magic != kMoMagic)
        return;
    const std::uint32_t revision = reader.u32();
    if (reader.failed() || revision != 0)
        return;
    const std::uint32_t count = reader.u32();
    const std::uint32_t sourceTable = reader.u32();
    const std::uint32_t translationTable = reader.u32();
    if (reader.failed() || count == 0)
        return;
    if (!reader.tableFits(sourceTable, count) || !reader.tableFits(translationTable, count)) {
        storage->markError();
        return;
    }

    std::string key;
    std::string translation;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.seek(sourceTable + 8 * i))
            return;
        const std::uint32_t keyLength = reader.u32();
        const std::uint32_t keyOffset = reader.u32();
        if (reader.failed())
            return;
        if (keyLength == 0)
            continue; // the catalogue's header entry
        if (!reader.text(keyLength, keyOffset, key))
            return;
        if (!reader.seek(translationTable + 8 * i))
            return;
        const std::uint32_t translationLength = reader.u32();
        const std::uint32_t translationOffset = reader.u32();
        if (reader.failed() || !reader.text(translationLength, translationOffset, translation))
            return;
        // A source text that starts with a zero byte would be an empty key: like the header, it is no key.
        if (key.empty())
            continue;
        m_entries.insert_or_assign(key, translation);
    }
}

std::string_view LocalizationTable::lookup(const char* key) const {
    if (key == nullptr)
        return {};
    const std::string_view wanted(key);
    const auto found = m_entries.find(wanted);
    return found != m_entries.end() ? std::string_view(found->second) : wanted;
}

} // namespace OV::GP
