#pragma once

// The process-wide index of the byte blocks compiled into a program (fonts, pictures, pixel fonts, style sheets).
// Every block is registered once at start-up under a name and under a pair of type and number; the storages find it
// again by either key. The registry only refers to the constant data: it neither copies nor frees it.

#include "OV/GP/InternedString.h"

#include <cstdint>
#include <unordered_map>

namespace OV::GP {

// A block of constant bytes inside the program.
struct ByteRange {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
};

// The key of the by-number map: a number unique within its type.
struct ResourceId {
    std::int32_t id;
    InternedString type;

    friend bool operator==(const ResourceId& a, const ResourceId& b) { return a.id == b.id && a.type == b.type; }
};

// FNV-1a over the id's four bytes (least significant first), plus the type's stored hash times 0x9E3779B97F4A8000.
struct ResourceIdHash {
    std::size_t operator()(const ResourceId& key) const;
};

using ResourceMapByName = std::unordered_map<InternedString, ByteRange, InternedStringHash>;
using ResourceMapById = std::unordered_map<ResourceId, ByteRange, ResourceIdHash>;

// The two maps, built on first call (thread-safe) and destroyed at exit.
ResourceMapByName& resourceMapByName();
ResourceMapById& resourceMapById();

namespace ResourceRegistry {

// Registers one resource in both maps. Throws std::runtime_error("resource already registered") when the name (of
// any type) or the pair of type and id is taken; in the second case the name stays registered.
// Registration happens before main; afterwards the maps are only read, so no lock is taken.
ResourceMapById::value_type& add(InternedString type, InternedString name, std::int32_t id, ByteRange bytes);

// Throw std::runtime_error("resource not found") when the key is not registered.
ByteRange findByName(InternedString name);
ByteRange findById(InternedString type, std::int32_t id);

} // namespace ResourceRegistry

} // namespace OV::GP
