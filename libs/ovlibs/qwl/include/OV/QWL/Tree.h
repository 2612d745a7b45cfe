#pragma once

// A list view of a tree: the typed list of Row widgets showing the nodes of the expanded paths of a tree of
// Node<P>, one row per shown node, depth first. The tree's own root node is never shown; its children are the top
// rows. Nodes are filled on demand by `populate` (the first time a childless node is expanded) and the rows are
// filled from their nodes by `onUpdateRow`. The visible list holds plain pointers into the nodes and is rebuilt
// whenever the nodes change (relist). UI thread only.

#include "OV/GP/TreeNode.h"
#include "OV/QWL/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {

// A tree node with an expanded flag and a payload.
template <class P> class Node : public GP::TreeNodeImpl<Node<P>> {
public:
    static constexpr std::uint32_t kExpanded = 0x1;

    bool isExpanded() const { return (flags & kExpanded) != 0; }
    void setExpanded(bool expanded) { flags = expanded ? (flags | kExpanded) : (flags & ~kExpanded); }

    // The node, then each child's subtree in order.
    template <class F> void forEach(F&& function) {
        function(*this);
        for (const auto& child : *this)
            child->forEach(function);
    }

    std::uint32_t flags = 0;
    P payload{};
};

template <class Row, class P> class Tree : public Vector<Row> {
public:
    using NodeType = Node<P>;

    Tree() {
        this->rowCount = [this] { return std::uint64_t(m_visible.size()); };
        this->rowCreated = [this](Row& row) {
            if (onCreateRow)
                onCreateRow(row);
        };
        this->bindRow = [this](Row& row, std::uint64_t item) {
            if (onUpdateRow)
                onUpdateRow(*this, item < m_visible.size() ? m_visible[item] : nullptr, row);
        };
    }

    static GP::InternedString classSymbol() {
        static const GP::InternedString symbol =
            GP::InternedString::fromString("tree<" + std::string(Row::classSymbol().view()) + ">");
        return symbol;
    }
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // A childless collapsed node is populated first; then the node opens or closes and the rows are listed again.
    void toggleNode(NodeType& node) {
        if (node.empty() && !node.isExpanded() && populate)
            populate(node);
        node.setExpanded(!node.isExpanded());
        relist();
    }

    // The node's children in order, each followed by its own shown descendants when it is expanded.
    void listVisible(NodeType& node) {
        for (const auto& child : node) {
            m_visible.push_back(child.get());
            if (child->isExpanded())
                listVisible(*child);
        }
    }

    // The visible list from the root node again, and a layout.
    void relist() {
        m_visible.clear();
        listVisible(m_root);
        this->requestLayout();
    }

    NodeType& rootNode() { return m_root; }
    const std::vector<NodeType*>& visibleNodes() const { return m_visible; }

    // Fills a node's children; empty leaves nodes empty.
    std::function<void(NodeType&)> populate;
    // Called with every row widget the list makes; may be empty.
    std::function<void(Row&)> onCreateRow;
    // Fills a row from its node (null for a row past the visible list).
    std::function<void(Tree&, NodeType*, Row&)> onUpdateRow;

protected:
    std::vector<NodeType*> m_visible;
    NodeType m_root;
};

} // namespace OV::QWL
