#pragma once

#include "OV/GP/ResourceStorage.h"
#include "OV/GP/Stream.h"

namespace OV::GP {

// A stream over its own resource storage; the opening operations are the storage's.
class ResourceStream : public Stream {
public:
    ResourceStream() : Stream(&resource_) {}

    bool openPEResource(const ModuleHandle& module, std::int32_t id, std::string_view type) {
        return resource_.openPEResource(module, id, type);
    }
    bool openNamedResource(const ModuleHandle& module, std::string_view name, std::string_view type) {
        return resource_.openNamedResource(module, name, type);
    }
    bool openEmbedded(std::string_view name) { return resource_.openEmbedded(name); }
    bool openRegisteredById(std::string_view type, std::int32_t id) { return resource_.openRegisteredById(type, id); }

    ResourceStorage& resourceStorage() { return resource_; }

private:
    ResourceStorage resource_;
};

} // namespace OV::GP
