/*
 * Builds a three-level tree to check parent links, depths and that destroying the root destroys
 * its descendants.
 */
#include "OV/GP/TreeNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LabelledNode : OV::GP::TreeNodeImpl<LabelledNode> {
    std::string label;
    ~LabelledNode() override { ++destroyed; }
    static inline int destroyed = 0;
};

} // namespace

TEST(TreeNode, ChildrenKnowTheirParentAndDepthAndGoWithTheirRoot) {
    LabelledNode::destroyed = 0;
    {
        LabelledNode root;
        EXPECT_EQ(root.getParent(), nullptr);
        EXPECT_EQ(root.getDepth(), 0);

        auto child = root.createChild();
        EXPECT_TRUE(root.empty()) << "createChild does not append";
        child->label = "a";
        // Taken before the move empties child; the pointer stays usable because the node itself
        // lives on in root.
        LabelledNode* a = child.get();
        root.push_back(std::move(child));
        auto grandChild = a->createChild();
        grandChild->label = "a1";
        a->push_back(std::move(grandChild));

        EXPECT_EQ(a->getParent(), &root);
        EXPECT_EQ(a->getDepth(), 1);
        EXPECT_EQ(a->front()->getParent(), a);
        EXPECT_EQ(a->front()->getDepth(), 2);
        EXPECT_EQ(a->front()->label, "a1");
    }
    // Leaving the block destroys root, which takes "a" and "a1" with it: three destructor calls.
    EXPECT_EQ(LabelledNode::destroyed, 3);
}
