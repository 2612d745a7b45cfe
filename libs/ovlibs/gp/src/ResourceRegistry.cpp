#include "OV/GP/ResourceRegistry.h"

#include <stdexcept>

namespace OV::GP {

std::size_t ResourceIdHash::operator()(const ResourceId& key) const {
    constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
    constexpr std::uint64_t kTypeFactor = 0x9E3779B97F4A8000ULL;

    std::uint64_t h = kFnvOffset;
    const auto id = static_cast<std::uint32_t>(key.id);
    for (int shift = 0; shift < 32; shift += 8) {
        h = (h ^ ((id >> shift) & 0xffU)) * kFnvPrime;
    }
    return static_cast<std::size_t>(h + key.type.hash() * kTypeFactor);
}

ResourceMapByName& resourceMapByName() {
    static ResourceMapByName map;
    return map;
}

ResourceMapById& resourceMapById() {
    static ResourceMapById map;
    return map;
}

namespace ResourceRegistry {

ResourceMapById::value_type& add(InternedString type, InternedString name, std::int32_t id, ByteRange bytes) {
    ResourceMapByName& byName = resourceMapByName();
    if (byName.contains(name)) {
        throw std::runtime_error("resource already registered");
    }
    byName.emplace(name, bytes);

    ResourceMapById& byId = resourceMapById();
    const ResourceId key{id, type};
    if (byId.contains(key)) {
        throw std::runtime_error("resource already registered");
    }
    return *byId.emplace(key, bytes).first;
}

ByteRange findByName(InternedString name) {
    const ResourceMapByName& byName = resourceMapByName();
    const auto found = byName.find(name);
    if (found == byName.end()) {
        throw std::runtime_error("resource not found");
    }
    return found->second;
}

ByteRange findById(InternedString type, std::int32_t id) {
    const ResourceMapById& byId = resourceMapById();
    const auto found = byId.find(ResourceId{id, type});
    if (found == byId.end()) {
        throw std::runtime_error("resource not found");
    }
    return found->second;
}

} // namespace ResourceRegistry

} // namespace OV::GP
