#pragma once

#include "OV/GP/ResourceStorage.h"
#include "OV/GP/Stream.h"

namespace OV::GP {

// A stream over its own resource storage; the opening operations are the storage's.
class ResourceStream : public Stream {
public:
    ResourceStream() : Stream(&m_resource) {}

    bool openPEResource(const ModuleHandle& module, std::int32_t id, std::string_view type) {
        return m_resource.openPEResource(module, id, type);
    }
    bool openNamedResource(const ModuleHandle& module, std::string_view name, std::string_view type) {
        return m_resource.openNamedResource(module, name, type);
    }
    bool openEmbedded(std::string_view name) { return m_resource.openEmbedded(name); }
    bool openRegisteredById(std::string_view type, std::int32_t id) { return m_resource.openRegisteredById(type, id); }

    ResourceStorage& resourceStorage() { return m_resource; }

private:
    ResourceStorage m_resource;
};

} // namespace OV::GP
