#pragma once

#include "OV/GP/Storage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace OV::GP {

class MemoryStorage;
struct ModuleHandle;

// A read-only storage over a resource compiled into the program, found by type and number or by name. Writes are
// refused with the error state.
class ResourceStorage : public IStorage {
public:
    ResourceStorage();
    ~ResourceStorage() override;

    // The resource of that number and type among the module's own resources, else in the embedded registry.
    bool openPEResource(const ModuleHandle& module, std::int32_t id, std::string_view type);
    // The resource of that name and type among the module's own resources (registered under the name in capitals,
    // so found without regard to case), else in the embedded registry by name.
    bool openNamedResource(const ModuleHandle& module, std::string_view name, std::string_view type);
    // The resource of that name in the embedded registry. When it is not there, writes
    // "cannot resolve resource: <name>" to standard error and answers false.
    bool openEmbedded(std::string_view name);
    // The resource of that type and number in the embedded registry. When it is not there, writes
    // "cannot resolve resource: <type> <id>" to standard error and answers false.
    bool openRegisteredById(std::string_view type, std::int32_t id);

    std::size_t read(void* destination, std::size_t count) override;
    std::size_t write(const void* source, std::size_t count) override;
    std::int64_t position() override;
    void seek(std::int64_t offset, int origin) override;
    std::int64_t bytesRemaining() override;

    // The whole resource the storage was opened on, where it is compiled into the program (constant data that
    // outlives every reader, so a reader may use it in place of a copy); empty before an open succeeded.
    std::span<const std::uint8_t> registeredBytes() const { return m_bytes; }

private:
    bool openBytes(const void* data, std::uint64_t size);

    std::unique_ptr<MemoryStorage> m_inner;
    std::span<const std::uint8_t> m_bytes;
};

} // namespace OV::GP
