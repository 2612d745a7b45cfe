/*
 * Stores each distinct text once and hands out a node that stands for it. A text's hash picks a
 * bucket, whose linked list is searched before a new node is put at its head; one mutex guards all
 * buckets. Nodes are never removed while the pool lives, so their pointers stay valid until its
 * destructor.
 */
#include "OV/GP/InternPool.h"

#include "OV/GP/CityHash.h"

#include <cstring>
#include <memory>

namespace OV::GP {

namespace {

bool sameText(const InternNode& node, const char* text, std::size_t length) {
    // The zero-length case skips memcmp, which must not be given a null pointer even for zero
    // bytes.
    return node.length == length && (length == 0 || std::memcmp(node.text, text, length) == 0);
}

} // namespace

InternPool::InternPool(std::pmr::memory_resource& memory) : m_memory(memory) {}

InternPool::~InternPool() {
    for (InternNode*& head : m_buckets) {
        InternNode* node = head;
        while (node != nullptr) {
            InternNode* next = node->next;
            // Only a text in a block of its own is freed: external text belongs to the caller, and
            // inline text goes with the node. Size and alignment must repeat those used in insert.
            if (node->external == 0 && node->text != node->inlineText) {
                m_memory.deallocate(const_cast<char*>(node->text), node->length + 1, 1);
            }
            std::destroy_at(node);
            m_memory.deallocate(node, sizeof(InternNode), alignof(InternNode));
            node = next;
        }
        head = nullptr;
    }
}

// Callers hold the mutex. Comparing the full hash first avoids most text comparisons within a
// bucket.
InternNode* InternPool::findInBucket(InternNode* head, const char* text, std::size_t length, std::uint64_t hash) {
    for (InternNode* node = head; node != nullptr; node = node->next) {
        if (node->hash == hash && sameText(*node, text, length)) {
            return node;
        }
    }
    return nullptr;
}

const InternNode* InternPool::find(const char* text, std::size_t length) const {
    const std::uint64_t hash = cityHash64(text, length);
    std::lock_guard lock(m_mutex);
    return findInBucket(m_buckets[hash & kBucketMask], text, length, hash);
}

const InternNode* InternPool::intern(const char* text, std::size_t length) {
    return insert(text, length, false);
}

// Keeps the caller's pointer without copying, so the text must outlive the pool. If an equal text
// is already stored, that node is returned and the pointer is not kept.
const InternNode* InternPool::internExternal(const char* text, std::size_t length) {
    return insert(text, length, true);
}

const InternNode* InternPool::insert(const char* text, std::size_t length, bool external) {
    const std::uint64_t hash = cityHash64(text, length);
    std::lock_guard lock(m_mutex);
    InternNode*& head = m_buckets[hash & kBucketMask];
    if (InternNode* existing = findInBucket(head, text, length, hash)) {
        return existing;
    }

    // Everything that can fail happens before the node is linked, so a failure leaves the table as it was.
    void* nodeMemory = m_memory.allocate(sizeof(InternNode), alignof(InternNode));
    char* block = nullptr;
    if (!external && length > InternNode::kInlineCapacity) {
        try {
            block = static_cast<char*>(m_memory.allocate(length + 1, 1));
        } catch (...) {
            // The node's memory is not linked anywhere yet, so it would be lost if it were not
            // given back here.
            m_memory.deallocate(nodeMemory, sizeof(InternNode), alignof(InternNode));
            throw;
        }
    }

    InternNode* node = std::construct_at(static_cast<InternNode*>(nodeMemory));
    node->length = length;
    node->hash = hash;
    if (external) {
        node->external = 1;
        node->text = text;
    } else {
        // A text of exactly kInlineCapacity characters still goes inline, so inlineText needs one
        // more byte for the terminator.
        char* target = block != nullptr ? block : node->inlineText;
        if (length > 0) {
            std::memcpy(target, text, length);
        }
        target[length] = '\0';
        node->text = target;
    }
    node->next = head;
    head = node;
    return node;
}

namespace {

constexpr std::size_t kStaticPoolBytes = 0x12000;

// The static first block of the pool's memory and the resource that hands it out.
struct PoolMemory {
    alignas(std::max_align_t) std::byte buffer[kStaticPoolBytes];
    // Hands out the 73728 bytes of the buffer first, then turns to the default resource.
    // Deallocating gives nothing back before the resource itself is destroyed, and it has no
    // locking of its own.
    std::pmr::monotonic_buffer_resource resource{buffer, kStaticPoolBytes, std::pmr::get_default_resource()};
};

} // namespace

std::pmr::memory_resource& internPoolMemory() {
    static PoolMemory memory;
    return memory.resource;
}

InternPool& internPool() {
    // The memory is built first so that it is destroyed after the pool.
    static InternPool pool(internPoolMemory());
    return pool;
}

} // namespace OV::GP
