#pragma once

// The design tool's view of the inspected widget tree: one row per shown widget (collapser and label), indented by
// depth, filled from the widget tree only when a node is first expanded or the tree is rebuilt. It marks the
// selected widget's row, frames the widget in the inspected interface with a free-positioned button
// ("show-frame"), follows the tool's selection (expanding exactly the path to the widget) and has a pick mode in
// which the next pointer press in the inspected pane selects the widget under the pointer and nothing else in that
// pane sees pointer input. UI thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/Tree.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::UIA {
struct MouseEventData;
}

namespace OV::QWL {

class DesignWidget;

namespace DETAIL {

// "Type#id; pos:x,y; z:z; size:w,h" and "; style name" when the widget has a style name.
std::string describeWidget(const Widget& widget);

// The text of a row whose widget is gone or has left its pane.
inline constexpr const char* kDeletedWidgetText = "(deleted - please refresh DesignWidgetTree)";
// Pixels of indent per level below the top rows.
inline constexpr std::int32_t kTreeIndent = 18;

// One row: a horizontal bar of the collapser ("collapser") and the label ("text", the flexible child).
class DesignWidgetTreeNode : public Bar {
public:
    DesignWidgetTreeNode();
    ~DesignWidgetTreeNode() override;

    Button& getCollapser() const { return *m_collapser; }
    Button& getLabel() const { return *m_label; }

private:
    std::shared_ptr<Button> m_collapser;
    std::shared_ptr<Button> m_label;
};

class DesignWidgetTree : public Tree<DesignWidgetTreeNode, std::weak_ptr<Widget>> {
public:
    using TreeBase = Tree<DesignWidgetTreeNode, std::weak_ptr<Widget>>;

    DesignWidgetTree(const std::shared_ptr<Widget>& root, DesignWidget& tool);
    // Takes the frame out of the inspected tree and gives the inspected pane its pointer filter back.
    ~DesignWidgetTree() override;

    // The list's rows, then the measures of the first row and the pending scroll to the selected row.
    void layoutChildren() override;

    void setRootWidget(const std::shared_ptr<Widget>& root);
    // Fills the root node (keeping what it holds) and lists the rows again.
    void refresh();
    // Drops every node, fills the root node again and lists the rows; expansion is lost.
    void rebuild();
    // Follows the tool's selection: frame, path expanded to the widget, row marked and scrolled into view.
    void showSelection();
    // "Show": starts or ends pick mode while the inspected root is in a pane.
    void togglePickMode();
    // The widest shown row in pixels, for the horizontal scroller.
    std::int32_t contentWidth() const;
    // The frame, made in the inspected root when it is missing; null without an inspected root.
    std::shared_ptr<Button> highlightFrame();
    // A node's children: the widget's children, or for the root node the inspected root widget.
    void populateNode(NodeType& node);
    // Expands the path from the node down to the widget and answers its node; null when it is not below.
    NodeType* findNode(const Widget* target, NodeType& node);

    static void updateRow(TreeBase& tree, NodeType* node, DesignWidgetTreeNode& row);
    void onRowToggle(NodeType* node);
    void onRowClick(NodeType* node, Button::tSignalData* data);
    void onRowContext(NodeType* node);
    // The inspected pane's pointer filter in pick mode: a press selects the hit widget; every event is taken.
    bool onPickPointer(Widget* hit, unsigned code, UIA::MouseEventData* data);

    std::shared_ptr<Widget> getRootWidget() const { return m_rootWidget.lock(); }
    bool isPickMode() const { return m_pickMode; }
    NodeType* getSelectedNode() const { return m_selectedNode; }

private:
    // The inspected root when it is alive and in a pane.
    std::shared_ptr<Widget> attachedRoot() const;
    void requestLayoutWithParent();

    std::weak_ptr<Button> m_highlightFrame;
    NodeType* m_selectedNode = nullptr;
    DesignWidget* m_tool;
    bool m_pickMode = false;
    Pane::PointerFilter m_savedPointerFilter;
    Widget* m_savedPointerFilterOwner = nullptr;
    Pane* m_pickPane = nullptr;
    std::int32_t m_collapserWidth = 0;
    Button* m_measuringWidget = nullptr;
    bool m_scrollPending = false;
    std::int32_t m_scrollAttempts = 0;
    std::weak_ptr<Widget> m_rootWidget;
    // Counts the rebuilds: the nodes a row's buttons were bound to live only as long as their generation.
    std::uint64_t m_generation = 0;
    GP::ScopedConnection m_selectionConnection;
};

} // namespace DETAIL
} // namespace OV::QWL
