#include "OV/GP/ResourceStorage.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/MemoryStorage.h"
#include "OV/GP/ResourceRegistry.h"

#include <cstdio>
#include <exception>
#include <string>

namespace OV::GP {

namespace {

// One whole line to standard error, so that lines of several threads never interleave.
void reportUnresolved(const std::string& what) {
    const std::string line = "cannot resolve resource: " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// A program's own resources carry their names in capitals, and a name finds them without regard to case.
std::string moduleResourceName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

} // namespace

ResourceStorage::ResourceStorage() = default;

ResourceStorage::~ResourceStorage() = default;

// The programs keep every compiled-in block in the embedded registry. A module's own resources are those
// registered under a name in capitals (the agent's display sheets, fonts and pictures): a name finds them in any
// case. Otherwise the registry answers by the name as given.
bool ResourceStorage::openPEResource(const ModuleHandle& /*module*/, std::int32_t id, std::string_view type) {
    return openRegisteredById(type, id);
}

bool ResourceStorage::openNamedResource(const ModuleHandle& /*module*/, std::string_view name,
                                        std::string_view /*type*/) {
    const std::string moduleName = moduleResourceName(name);
    if (moduleName != name) {
        try {
            const ByteRange bytes = ResourceRegistry::findByName(InternedString::fromString(moduleName));
            return openBytes(bytes.data, bytes.size);
        } catch (const std::exception&) {
            // not a resource of the module: the registry by the name as given
        }
    }
    return openEmbedded(name);
}

bool ResourceStorage::openEmbedded(std::string_view name) {
    ByteRange bytes;
    try {
        bytes = ResourceRegistry::findByName(InternedString::fromText(name.data(), name.size()));
    } catch (const std::exception&) {
        reportUnresolved(std::string(name));
        return false;
    }
    return openBytes(bytes.data, bytes.size);
}

bool ResourceStorage::openRegisteredById(std::string_view type, std::int32_t id) {
    ByteRange bytes;
    try {
        bytes = ResourceRegistry::findById(InternedString::fromText(type.data(), type.size()), id);
    } catch (const std::exception&) {
        reportUnresolved(std::string(type) + " " + std::to_string(id));
        return false;
    }
    return openBytes(bytes.data, bytes.size);
}

bool ResourceStorage::openBytes(const void* data, std::uint64_t size) {
    if (data == nullptr) {
        return false;
    }
    auto inner = std::make_unique<MemoryStorage>();
    inner->open(data, size);
    m_inner = std::move(inner);
    m_bytes = {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
    setOpenMode(kStorageRead);
    setState(m_inner->state());
    return canTransfer();
}

std::size_t ResourceStorage::read(void* destination, std::size_t count) {
    if (!canTransfer()) {
        return 0;
    }
    const std::size_t done = m_inner->read(destination, count);
    setState(m_inner->state());
    return done;
}

std::size_t ResourceStorage::write(const void* /*source*/, std::size_t /*count*/) {
    if (canTransfer()) {
        setState(kStorageError);
    }
    return 0;
}

std::int64_t ResourceStorage::position() {
    return m_inner ? m_inner->position() : -1;
}

void ResourceStorage::seek(std::int64_t offset, int origin) {
    if (!m_inner || state() == kStorageClosed || (origin == kSeekFromCurrent && !canTransfer())) {
        return;
    }
    m_inner->seek(offset, origin);
    setState(m_inner->state());
}

std::int64_t ResourceStorage::bytesRemaining() {
    return m_inner ? m_inner->bytesRemaining() : -1;
}

} // namespace OV::GP
