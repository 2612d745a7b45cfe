#pragma once

// The process-wide index of the byte blocks compiled into a program (fonts, pictures, pixel fonts, style sheets).
// Every block is registered once under a name and under a pair of type and number; the storages find it again by
// either key. The registry only refers to the constant data: it neither copies nor frees it.
//
// A program may leave its registration to the registry's first use (registerOnFirstUse): a start that looks up no
// resource then spends nothing on them, and every lookup still answers as if they had been registered before main.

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

// The two maps, built on first call (thread-safe) and destroyed at exit. Asking for either is a use of the registry:
// a registration left to the first use has run when they are answered.
ResourceMapByName& resourceMapByName();
ResourceMapById& resourceMapById();

namespace ResourceRegistry {

// Registers one resource in both maps. Throws std::runtime_error("resource already registered") when the name (of
// any type) or the pair of type and id is taken; in the second case the name stays registered.
// Registration happens before main or within the registration left to the first use; afterwards the maps are only
// read, so no lock is taken.
ResourceMapById::value_type& add(InternedString type, InternedString name, std::int32_t id, ByteRange bytes);

// Leaves a registration to the registry's first use: the first add, find or map asked for, from any thread, runs it
// once, and a use from another thread meanwhile waits until it is done; the registration's own adds go straight in.
// A program's start-up sets it before main. A second call before the first use replaces the registration.
void registerOnFirstUse(void (*registration)());

// Runs the registration left to the first use now, if one waits (a use of the registry that registers nothing).
void runPendingRegistration();

// Throw std::runtime_error("resource not found") when the key is not registered.
ByteRange findByName(InternedString name);
ByteRange findById(InternedString type, std::int32_t id);

} // namespace ResourceRegistry

} // namespace OV::GP
