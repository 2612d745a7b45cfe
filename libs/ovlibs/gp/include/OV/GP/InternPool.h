#pragma once

// The process-wide pool behind InternedString: a fixed table of buckets of nodes, one mutex for every intern call,
// and a monotonic memory resource that nodes and long texts come from and that gives nothing back before exit.

#include "OV/GP/InternedString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <mutex>

namespace OV::GP {

// One pooled text. Immutable once linked into its bucket.
struct InternNode {
    static constexpr std::size_t kInlineCapacity = 22;

    InternNode* next = nullptr; // next node of the same bucket
    const char* text = nullptr; // inlineText, a block of the pool's memory, or the caller's text
    std::size_t length = 0;
    std::uint8_t external = 0; // 1 when text is the caller's, 0 when the node owns a copy
    std::uint64_t hash = 0;    // CityHash64 of the text
    char inlineText[kInlineCapacity + 1] = {};
};

class InternPool {
public:
    static constexpr std::size_t kBucketCount = 4096;
    static constexpr std::size_t kBucketMask = kBucketCount - 1;

    explicit InternPool(std::pmr::memory_resource& memory);
    ~InternPool();
    InternPool(const InternPool&) = delete;
    InternPool& operator=(const InternPool&) = delete;

    // Finds the text or inserts a copy of it. Texts of up to 22 bytes live inside the node, longer ones in a
    // terminated block of the pool's memory. An allocation failure propagates and leaves the table unchanged.
    const InternNode* intern(const char* text, std::size_t length);
    // Finds the text or inserts a node that refers to the caller's text, which must live until process exit.
    // A text interned earlier in either form answers the existing node.
    const InternNode* internExternal(const char* text, std::size_t length);
    // The node holding the text, or nullptr when it was never interned.
    const InternNode* find(const char* text, std::size_t length) const;

private:
    using Table = std::array<InternNode*, kBucketCount>;

    static InternNode* findInBucket(InternNode* head, const char* text, std::size_t length, std::uint64_t hash);
    const InternNode* insert(const char* text, std::size_t length, bool external);

    std::pmr::memory_resource& m_memory;
    Table m_buckets{};
    mutable std::mutex m_mutex;
};

// The pool's memory: a monotonic buffer that starts with a static block of 0x12000 bytes and then takes further
// blocks from the default memory resource. Built on first call; outlives the pool.
std::pmr::memory_resource& internPoolMemory();
// The process-wide pool, built on first call.
InternPool& internPool();

} // namespace OV::GP
