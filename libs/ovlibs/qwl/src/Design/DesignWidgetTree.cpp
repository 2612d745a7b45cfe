// The design tool's tree view of the inspected widgets: rows, their labels, the selection, the frame and pick mode.

#include "OV/QWL/DesignWidgetTree.h"

#include "OV/QWL/DesignWidget.h"
#include "OV/QWL/DesignWidgetInspectors.h"
#include "OV/QWL/ScrollbarExt.h"
#include "OV/UIA/Font.h"
#include "OV/UIA/WindowEvents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace OV::QWL::DETAIL {

namespace {

constexpr std::uint32_t kAltModifier = 0x40000000;
const char* const kRowStyle = "Design";
// Layouts that may follow a scroll to the selected row before it counts as shown.
constexpr std::int32_t kScrollAttempts = 4;

GP::InternedString rowPropertyName(const char* name) {
    return GP::InternedString::fromString(name);
}

// The widget of a node when it is alive and still in a pane.
std::shared_ptr<Widget> attachedWidget(const DesignWidgetTree::NodeType& node) {
    std::shared_ptr<Widget> widget = node.payload.lock();
    return widget && widget->getPane() != nullptr ? widget : nullptr;
}

bool isActiveWidget(const Widget& widget) {
    return widget.isEffectivelyActive();
}

void setRowText(Button& button, const std::string& text) {
    if (button.getText() != text)
        button.setText(text);
}

} // namespace

// A Button with id "ok" at 4,8, sized 60 by 20 with z-index 2, gives "Button#ok; pos:4,8; z:2;
// size:60,20". The format numbers its arguments because z stands before the size but is passed
// last. The style part is added when the name is not empty.
std::string describeWidget(const Widget& widget) {
    std::string text(widget.getTypeName().view());
    text += fmt::format("#{0}; pos:{1},{2}; z:{5}; size:{3},{4}", widget.getId().view(), widget.getPosition().x,
                        widget.getPosition().y, widget.getSize().width, widget.getSize().height, widget.getZIndex());
    if (!widget.getStyleName().view().empty())
        text += fmt::format("; style {0}", widget.getStyleName().view());
    return text;
}

// ---------------------------------------------------------------------------------------------------------------
// Rows

DesignWidgetTreeNode::DesignWidgetTreeNode()
    : m_collapser(std::make_shared<Button>()), m_label(std::make_shared<Button>()) {
    initBar(kDirectionLeftToRight, kRowStyle);
    m_collapser->initTextPanel("", kRowStyle);
    addChild(m_collapser, "collapser");
    m_label->initTextPanel("", kRowStyle);
    addChild(m_label, "text");
    setFlexChild(m_label.get());
}

DesignWidgetTreeNode::~DesignWidgetTreeNode() = default;

// ---------------------------------------------------------------------------------------------------------------
// Tree

DesignWidgetTree::DesignWidgetTree(const std::shared_ptr<Widget>& root, DesignWidget& tool) : m_tool(&tool) {
    initVector(false, kRowStyle);
    ScrollbarExt& scrollbar = getScrollbar();
    for (auto [button, text] : {std::pair{&scrollbar.getIncButton(), "+"}, std::pair{&scrollbar.getDecButton(), "-"}}) {
        setRowText(*button, text);
        button->sizeToText();
    }
    // m_root stands for no widget: populateNode() recognises it by its empty payload and puts the
    // inspected root below it as the first visible row.
    m_root.payload.reset();
    m_root.setExpanded(true);
    // The populate callback is not set yet, so this rebuild and the one in setRootWidget() leave
    // m_root without children.
    rebuild();
    onCreateRow = nullptr;
    onUpdateRow = &DesignWidgetTree::updateRow;
    setRootWidget(root);
    m_selectionConnection = tool.selectionChanged.connect([this] { showSelection(); });
}

DesignWidgetTree::~DesignWidgetTree() {
    // m_pickPane is a raw pointer and may outlive its pane, so it is used just when the still
    // attached root reports the same pane. Otherwise the filter stays in place and answers through
    // its expired weak pointer.
    if (m_pickMode && m_pickPane != nullptr && attachedRoot() && attachedRoot()->getPane() == m_pickPane)
        m_pickPane->setPointerFilter(std::move(m_savedPointerFilter), m_savedPointerFilterOwner);
    // The frame is a child of the inspected root and would stay visible there after the tool has
    // closed.
    const std::shared_ptr<Widget> root = m_rootWidget.lock();
    const std::shared_ptr<Button> frame = m_highlightFrame.lock();
    if (root && frame)
        root->removeChild(frame);
}

std::shared_ptr<Widget> DesignWidgetTree::attachedRoot() const {
    std::shared_ptr<Widget> root = m_rootWidget.lock();
    return root && root->getPane() != nullptr ? root : nullptr;
}

// The parent is laid out too because the surrounding scroll view takes its content length from
// contentWidth(), which changes with the visible rows.
void DesignWidgetTree::requestLayoutWithParent() {
    requestLayout();
    if (getParent() != nullptr)
        getParent()->requestLayout();
}

// The frame leaves the old root here. The tree holds it weakly, so it can go away with that, and
// highlightFrame() makes a new one under the new root when it is next needed.
void DesignWidgetTree::setRootWidget(const std::shared_ptr<Widget>& root) {
    m_rootWidget = root;
    if (const std::shared_ptr<Button> frame = m_highlightFrame.lock())
        frame->removeFromParent();
    requestLayout();
    rebuild();
}

void DesignWidgetTree::rebuild() {
    m_root.clear();
    // The nodes are gone, the selected one with them; rows still bound to them ignore their buttons until bound
    // again.
    m_selectedNode = nullptr;
    // Row handlers hold raw node pointers that are dangling after the clear. A row bound at
    // generation 7 compares with 8 and ignores the click instead of following its pointer.
    ++m_generation;
    if (populate)
        populate(m_root);
    relist();
}

// Adds nodes without clearing the old ones, so existing node pointers and the generation stay
// valid. It is meant for a tree that has not been filled yet.
void DesignWidgetTree::refresh() {
    if (populate)
        populate(m_root);
    relist();
}

// Appends one node per child of the node's widget, or the inspected root when the payload is
// empty. A node whose widget has died looks the same as the empty one, which is why onRowToggle()
// and findNode() check the widget before they toggle a node.
void DesignWidgetTree::populateNode(NodeType& node) {
    if (const std::shared_ptr<Widget> widget = node.payload.lock()) {
        for (const std::shared_ptr<Widget>& child : widget->getChildren()) {
            std::unique_ptr<NodeType> childNode = node.createChild();
            childNode->payload = child;
            node.push_back(std::move(childNode));
        }
        return;
    }
    std::unique_ptr<NodeType> rootNode = node.createChild();
    rootNode->payload = m_rootWidget;
    node.push_back(std::move(rootNode));
}

// Walks down to the target and opens the nodes on the way: a node is toggled before its children
// are read, and the search goes on in the child that is an ancestor of the target. It expects
// collapsed nodes, since a toggle would close an open one. A null target, or one outside the root,
// gives null after at least the starting node was toggled.
DesignWidgetTree::NodeType* DesignWidgetTree::findNode(const Widget* target, NodeType& node) {
    toggleNode(node);
    for (const auto& child : node) {
        const std::shared_ptr<Widget> widget = child->payload.lock();
        if (!widget || target == nullptr)
            continue;
        if (widget.get() == target)
            return child.get();
        if (target->hasAncestor(widget.get()))
            return findNode(target, *child);
    }
    return nullptr;
}

std::shared_ptr<Button> DesignWidgetTree::highlightFrame() {
    // The frame is created on first need and owned by the inspected root; the weak pointer expires
    // with it, and the next call makes another.
    if (std::shared_ptr<Button> frame = m_highlightFrame.lock())
        return frame;
    const std::shared_ptr<Widget> root = m_rootWidget.lock();
    if (!root)
        return nullptr;
    auto frame = std::make_shared<Button>();
    m_highlightFrame = frame;
    root->addChild(frame, "show-frame");
    frame->initTextPanel("", kRowStyle);
    frame->setFreePosition(true);
    return frame;
}

// Reacts to a new selection: it leaves pick mode, lays the frame over the widget, reopens the tree
// along the path to it, and leaves the scrolling to the layouts that follow.
void DesignWidgetTree::showSelection() {
    const std::shared_ptr<Widget> keepRoot = m_rootWidget.lock();
    const std::shared_ptr<Widget> selected = m_tool->getSelectedWidget();
    const std::shared_ptr<Button> frame = highlightFrame();
    // Must come before the frame is set up, because leaving pick mode sets the frame inactive. It
    // also clears m_selectedNode, which is found again below.
    if (m_pickMode)
        togglePickMode();
    if (frame && selected) {
        frame->setActive(true);
        frame->setPopupLayer(true);
        frame->setEnabled(false);
        // The frame is a child of the inspected root: the selected widget's place relative to that root.
        const Point origin = frame->getParent() != nullptr ? frame->getParent()->getAbsolutePosition() : Point{};
        const Point& at = selected->getAbsolutePosition();
        // With the root at 100,50 and the widget at 130,90 the frame goes to 30,40.
        frame->setPosition({at.x - origin.x, at.y - origin.y});
        frame->setSize(selected->getSize());
    }
    // Closes all nodes so that findNode() starts from a collapsed tree and opens the one path to
    // the selection.
    m_root.forEach([](NodeType& node) { node.setExpanded(false); });
    rebuild();
    // The lookup follows the rebuild, which destroys the nodes and resets m_selectedNode.
    m_selectedNode = findNode(selected.get(), m_root);
    m_scrollPending = true;
    m_scrollAttempts = 0;
    requestLayoutWithParent();
}

// Switches pick mode by swapping the pane's pointer filter. Without an attached root nothing
// changes, the mode flag included.
void DesignWidgetTree::togglePickMode() {
    const std::shared_ptr<Widget> root = attachedRoot();
    if (!root)
        return;
    Pane& pane = *root->getPane();
    if (!m_pickMode) {
        // Filter and owner are saved as a pair, so that leaving the mode gives the pane back what
        // it had before.
        m_savedPointerFilter = pane.getPointerFilter();
        m_savedPointerFilterOwner = pane.getPointerFilterOwner();
        m_pickPane = &pane;
        // The pane can keep the filter longer than the tree lives, so the filter locks a weak
        // pointer for each event and answers true when the tree is gone.
        const std::weak_ptr<Widget> self = weak_from_this();
        pane.setPointerFilter(
            [self](Widget* hit, unsigned code, UIA::MouseEventData* data) {
                const std::shared_ptr<Widget> tree = self.lock();
                return tree == nullptr || static_cast<DesignWidgetTree&>(*tree).onPickPointer(hit, code, data);
            },
            this);
    } else {
        // When the root has moved to another pane meanwhile, the saved filter does not belong to
        // that pane and is dropped.
        if (m_pickPane == &pane)
            pane.setPointerFilter(std::move(m_savedPointerFilter), m_savedPointerFilterOwner);
        m_savedPointerFilter = nullptr;
        m_savedPointerFilterOwner = nullptr;
        m_pickPane = nullptr;
        m_selectedNode = nullptr;
        requestLayoutWithParent();
    }
    m_pickMode = !m_pickMode;
    if (const std::shared_ptr<Button> frame = highlightFrame())
        frame->setActive(m_pickMode);
}

bool DesignWidgetTree::onPickPointer(Widget* hit, unsigned code, UIA::MouseEventData* data) {
    // Missing event data counts as a press; with data, a release is left out, so one click selects
    // once.
    const bool press = code == UIA::kPointerButtonEventCode && (data == nullptr || data->kind != UIA::kMouseRelease);
    if (press && hit != nullptr) {
        // Selecting fires selectionChanged, and showSelection() then leaves pick mode, so a single
        // press ends the picking. A widget not held by a shared pointer gives null and is ignored.
        if (std::shared_ptr<Widget> widget = hit->weak_from_this().lock())
            m_tool->selectWidget(std::move(widget));
    }
    return true;
}

// Binds a row to a node: handlers first, then the collapser, the indent, the label and the width.
// Rows are used again for other nodes, so everything that depends on the node is set each time.
void DesignWidgetTree::updateRow(TreeBase& base, NodeType* node, DesignWidgetTreeNode& row) {
    if (node == nullptr)
        return;
    auto& tree = static_cast<DesignWidgetTree&>(base);
    Button& collapser = row.getCollapser();
    Button& label = row.getLabel();
    // Handlers of the earlier node must go, or one click would act on both nodes.
    collapser.clicked.disconnectAll();
    label.doubleClicked.disconnectAll();
    label.clicked.disconnectAll();
    label.secondClicked.disconnectAll();
    const std::uint64_t generation = tree.m_generation;
    const auto current = [&tree, generation] { return tree.m_generation == generation; };
    collapser.clicked.connect([&tree, node, current](Button::tSignalData*) {
        if (current())
            tree.onRowToggle(node);
    });
    label.setSeparateDoubleClick(true);
    label.doubleClicked.connect([&tree, node, current](Button::tSignalData*) {
        if (current())
            tree.onRowToggle(node);
    });
    label.clicked.connect([&tree, node, current](Button::tSignalData* data) {
        if (current())
            tree.onRowClick(node, data);
    });
    label.secondClicked.connect([&tree, node, current](UIA::MouseEventData*) {
        if (current())
            tree.onRowContext(node);
    });
    label.autoSize = true;

    const std::shared_ptr<Widget> widget = node->payload.lock();
    static const GP::InternedString state = rowPropertyName("state");
    static const GP::InternedString isActive = rowPropertyName("isActive");
    // Only a living widget without children is shown as a leaf. A dead one keeps its plus or minus
    // sign, and clicking it makes onRowToggle() rebuild the tree.
    if (widget && widget->getChildren().empty()) {
        setRowText(collapser, "");
        collapser.setProperty(state, "empty");
    } else {
        collapser.setProperty(state, node->isExpanded() ? "expanded" : "collapsed");
        setRowText(collapser, node->isExpanded() ? "-" : "+");
    }
    collapser.sizeToText();

    // The inspected root sits at depth 1 and gets no indent; depth 3 gets two steps. The clamp
    // keeps depth 0 from going negative.
    row.setSpacing(std::max(kTreeIndent * node->getDepth() - kTreeIndent, 0));
    const bool attached = widget && widget->getPane() != nullptr;
    setRowText(label, attached ? describeWidget(*widget) : std::string(kDeletedWidgetText));
    label.setProperty(isActive, widget && isActiveWidget(*widget) ? "true" : "false");
    label.setSelected(node == tree.m_selectedNode);

    row.computeLengthFromChildren();
    // The minimum width follows the content just measured, so a long description is not squeezed;
    // the minimum height is kept.
    row.setMinimumSize({row.getSize().width, row.getMinimumSize().height});
}

// A widget that is gone or has left its pane means the nodes are out of date, so the whole tree is
// rebuilt. A leaf ignores the toggle.
void DesignWidgetTree::onRowToggle(NodeType* node) {
    const std::shared_ptr<Widget> widget = attachedWidget(*node);
    if (!widget)
        rebuild();
    else if (!widget->getChildren().empty())
        toggleNode(*node);
}

void DesignWidgetTree::onRowClick(NodeType* node, Button::tSignalData* data) {
    // The shared pointer is taken before anything else, since selecting rebuilds the tree and
    // destroys this node; node must not be used after that.
    std::shared_ptr<Widget> widget = node->payload.lock();
    if (data == nullptr || !widget) {
        rebuild();
        return;
    }
    // Set before the selection, because the style inspector reads the flag while it handles the
    // selection signal.
    m_tool->getStyleInspector().showAll = (data->modifiers & kAltModifier) != 0;
    m_tool->selectWidget(std::move(widget));
    m_tool->selectTab(0);
}

void DesignWidgetTree::onRowContext(NodeType* node) {
    if (std::shared_ptr<Widget> widget = node->payload.lock())
        m_tool->showInStateInspector(std::move(widget));
    else
        rebuild();
}

// Returns the width of the widest visible row, or 0 when no visible node has an attached widget.
// The texts are composed and measured here, since rows exist just for the part on show.
std::int32_t DesignWidgetTree::contentWidth() const {
    std::int32_t widest = 0;
    bool any = false;
    for (const NodeType* node : m_visible) {
        const std::shared_ptr<Widget> widget = attachedWidget(*node);
        if (!widget)
            continue;
        any = true;
        std::int32_t textWidth = 0;
        if (m_measuringWidget != nullptr) {
            if (UIA::Font* font = m_measuringWidget->getFont()) {
                const float scale = m_measuringWidget->getScaleFactor();
                font->setScale(scale);
                const std::string text = describeWidget(*widget);
                const Margins& margin = m_measuringWidget->getMargin();
                // The font measures at the display scale and the layout counts unscaled units: 150
                // at scale 1.5 gives 100, to which the margins are added.
                textWidth = std::int32_t(std::lround(double(font->textWidth(text.data(), text.size())) / scale)) +
                            margin.left + margin.right;
            }
        }
        // Uses the same indent as updateRow(), so a change to one has to be made in the other.
        widest = std::max(widest, textWidth + m_collapserWidth + kTreeIndent * node->getDepth() - kTreeIndent);
    }
    return any ? widest : 0;
}

// The base class goes first, as the measurements below read the first row after it has been laid
// out.
void DesignWidgetTree::layoutChildren() {
    TreeBase::layoutChildren();
    if (getUsedRows() > 0 && !getRows().getChildren().empty()) {
        auto& first = static_cast<DesignWidgetTreeNode&>(*getRows().getChildren().front());
        m_collapserWidth = first.getCollapser().getSize().width;
        // A raw pointer into the first row, taken anew at each layout and reset when there are no
        // rows, so that contentWidth() always measures with a current label.
        m_measuringWidget = &first.getLabel();
    } else {
        m_measuringWidget = nullptr;
    }
    if (m_scrollPending) {
        // The list's page depends on the rows it shows from its position: the row is checked again after the next
        // layout, a few times at most, until the page that holds it is the one shown.
        const auto found = std::find(m_visible.begin(), m_visible.end(), m_selectedNode);
        // -1 stands for a selection without a visible row. It counts as shown, which ends the
        // pending scroll.
        const std::int32_t index =
            m_selectedNode != nullptr && found != m_visible.end() ? std::int32_t(found - m_visible.begin()) : -1;
        ScrollbarExt& scrollbar = getScrollbar();
        // At position 10 with a page of 5, rows 10 to 14 are shown and row 15 is not. The sum is
        // made in 64 bits so that it cannot overflow.
        const bool shown =
            index < 0 || (index >= scrollbar.getPosition() &&
                          std::int64_t(index) < std::int64_t(scrollbar.getPosition()) + scrollbar.getPage());
        // Up to four scrolls are tried. The fifth layout gives up even if the row is still out of
        // view, which keeps the layout requests from going on forever.
        if (shown || m_scrollAttempts >= kScrollAttempts) {
            m_scrollPending = false;
            m_scrollAttempts = 0;
        } else {
            ++m_scrollAttempts;
            scrollbar.ensureVisible(index);
            requestLayout();
        }
    }
}

} // namespace OV::QWL::DETAIL
