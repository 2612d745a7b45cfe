#pragma once

// A node of an owning tree: the node is the vector of its children (owned, deleted with it, in order) and knows its
// parent and its depth (0 for a root). T is the concrete node class, which derives from TreeNodeImpl<T>;
// createChild makes a node of that class below this one without appending it, so the caller decides where the
// child goes. A tree belongs to one thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::GP {

// How a tree makes its nodes.
template <class T> struct TreeNodeAllocator {
    static std::unique_ptr<T> allocate() { return std::make_unique<T>(); }
};

template <class T, class Allocator = TreeNodeAllocator<T>> class TreeNodeImpl : public std::vector<std::unique_ptr<T>> {
public:
    TreeNodeImpl() = default;
    virtual ~TreeNodeImpl() = default;
    TreeNodeImpl(const TreeNodeImpl&) = delete;
    TreeNodeImpl& operator=(const TreeNodeImpl&) = delete;

    // A node with this one as parent, one level deeper; not yet a child.
    virtual std::unique_ptr<T> createChild() {
        std::unique_ptr<T> child = Allocator::allocate();
        child->m_parent = static_cast<T*>(this);
        child->m_depth = m_depth + 1;
        return child;
    }

    T* getParent() const { return m_parent; }
    std::int32_t getDepth() const { return m_depth; }

private:
    T* m_parent = nullptr;
    std::int32_t m_depth = 0;
};

} // namespace OV::GP
