// The design tool's shell: its rows and pages, the tabs, "next Pane", "Reload", the manifest files, the external
// editor and its stored path.

#include "OV/QWL/DesignWidget.h"

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/MemoryStream.h"
#include "OV/GP/MessageBox.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/ProductRegistryKey.h"
#include "OV/GP/Trace.h"
#include "OV/QWL/Button.h"
#include "OV/QWL/DesignWidgetInspectors.h"
#include "OV/QWL/DesignWidgetTree.h"
#include "OV/QWL/Label.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/Pane.h"
#include "OV/QWL/ScrollableWidget.h"
#include "OV/QWL/Splitter.h"
#include "OV/QWL/Stack.h"
#include "OV/QWL/TextEdit.h"
#include "OV/QWL/WidgetLibrary.h"

#include "platform/shellopen/ShellOpen.h"

#include <fstream>
#include <system_error>

namespace OV::QWL {

namespace {

const char* const kToolStyle = "Design";
const char* const kProductKey = "QWL";
const char* const kEditorPathValue = "EditorPath";
const char* const kBatchFileName = "copy_skin.bat";

// Shared by every tool of the process, as the tool's behaviour asks: "next Pane" continues where any tool left
// the cursor, and only the first tool's first layout fills its tree. UI thread only.
struct ProcessDesignState {
    // Index into registeredPanes(), raised before it is used: from the initial 0, the first "next
    // Pane" shows pane 1 when there are two or more, and pane 0 when there is one.
    std::size_t paneCursor = 0;
    // Stays true until a layout finds the inspected root in a pane, so a tool laid out too early
    // does not use it up.
    bool firstLayout = true;
};

ProcessDesignState& processState() {
    static ProcessDesignState state;
    return state;
}

std::shared_ptr<Bar> makeToolBar(std::int32_t direction) {
    auto bar = std::make_shared<Bar>();
    bar->initBar(direction, nullptr);
    return bar;
}

std::shared_ptr<Button> makeToolButton(const std::string& text, bool autoSize) {
    auto button = std::make_shared<Button>();
    button->autoSize = autoSize;
    button->initTextPanel(text, nullptr);
    return button;
}

// The stream must have a memory storage and must have been written front to back, since a position
// moved back would cut the text short.
std::string writtenBytes(const GP::MemoryStream& stream) {
    GP::MemoryStorage& storage = *stream.memoryStorage();
    // The owned buffer holds more than was written: the position tells the length.
    return std::string(reinterpret_cast<const char*>(storage.data()), std::size_t(storage.position()));
}

// Writes the bytes to a file beside the target and renames it into place; false (the target untouched) on failure.
bool replaceFile(const std::filesystem::path& target, const std::string& bytes) {
    // "RZT.yaml" becomes "RZT.yaml.partial" in the same folder, so the rename stays within one
    // directory and does not have to copy across drives.
    std::filesystem::path partial = target;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes what is still buffered, so the check after it also catches a write that
        // fails late, such as on a full disk. The file also has to be closed before it can be
        // renamed on Windows.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    // The rename result is already known here, so the cleanup may overwrite the error code with
    // its own result.
    if (error) {
        std::filesystem::remove(partial, error);
        return false;
    }
    return true;
}

} // namespace

// Builds the shell from top to bottom: the button row, the tree in its scroll view, a splitter,
// and the lower bar with tabs above pages. The order of the steps matters in several places, since
// the pages read the tool's state while they are constructed.
DesignWidget::DesignWidget(const std::shared_ptr<Widget>& root) {
    // The tree first: its selection listener is the first one.
    m_tree = std::make_shared<DETAIL::DesignWidgetTree>(root, *this);
    auto debugTree = ScrollableWidget<DETAIL::DesignWidgetTree>::create(m_tree, nullptr);

    initBar(kDirectionTopToBottom, kToolStyle);
    setPosition({200, 10});
    setSize({128, 256});

    // Read before the pages are built, because the settings page fills its field from the editor
    // path in its constructor. Without a key or a value the path keeps its initial content.
    GP::RegistryKey key;
    if (GP::openProductRegistryKey(key, kProductKey, GP::kProductKeyUserRead)) {
        std::string stored;
        if (key.getString(kEditorPathValue, stored))
            m_editorPath = stored;
    }

    auto background = makeToolBar(kDirectionTopToBottom);
    addChild(background, "dotted_background");

    auto top = makeToolBar(kDirectionLeftToRight);
    background->addChild(top, "top");
    auto rescan = makeToolButton("next Pane", false);
    m_connections.emplace_back(rescan->clicked.connect([this](Button::tSignalData*) { nextPane(); }));
    top->addChild(rescan, "rescan");
    auto refresh = makeToolButton("Reload", false);
    m_connections.emplace_back(refresh->clicked.connect([this](Button::tSignalData*) { reload(); }));
    top->addChild(refresh, "refresh");
    m_showButton = makeToolButton("Show", false);
    m_connections.emplace_back(
        m_showButton->clicked.connect([this](Button::tSignalData*) { m_tree->togglePickMode(); }));
    top->addChild(m_showButton, "show");
    auto create = makeToolButton("Create YAML", false);
    m_connections.emplace_back(create->clicked.connect([this](Button::tSignalData*) { createManifest(); }));
    top->addChild(create, "create");
    auto spacer = std::make_shared<Label>();
    const ManagerContainer* resources = ManagerContainer::instance();
    // Without a ManagerContainer the label ends after "Skin from:".
    spacer->initLabel("Skin from:" + (resources != nullptr ? resources->skinSourceName() : std::string()), nullptr);
    top->addChild(spacer, "spacer");
    top->setFlexChild(spacer.get());

    auto middle = makeToolBar(kDirectionLeftToRight);
    background->addChild(middle, "middle");
    debugTree->initBar(kDirectionTopToBottom, kToolStyle);
    debugTree->setFocusable(true);
    ScrollbarExt& scroller = debugTree->getScrollbar();
    scroller.initScrollbar(true, 0, 0, kToolStyle);
    scroller.setHideWhenFull(true);
    debugTree->setMinimumSize(scroller.getSize());
    // The scroll view's content length is the widest row of the tree, measured anew at each call.
    // The raw pointer keeps the callback from becoming another owner of the tree.
    debugTree->contentLength = [tree = m_tree.get()] { return tree->contentWidth(); };
    middle->addChild(debugTree, "debugtree");
    middle->setFlexChild(debugTree.get());
    background->setFlexChild(middle.get());

    auto splitter = std::make_shared<Splitter>();
    splitter->initSplitter(nullptr);
    background->addChild(splitter, "splitter");

    m_lowerBar = makeToolBar(kDirectionTopToBottom);
    m_lowerBar->setMinimumSize({128, 64});
    background->addChild(m_lowerBar, "lower");
    m_tabBar = makeToolBar(kDirectionLeftToRight);
    m_tabBar->setBreadthFromChildren();
    m_lowerBar->addChild(m_tabBar, "tabs");
    const char* const tabTexts[] = {"Style Inspector", "State Inspector", "Search by Selector", "Settings"};
    // The index is captured by value and serves both the tab and its page, so the texts above and
    // the pages added below must keep the same order: 0 style, 1 state, 2 search, 3 settings.
    for (std::int32_t index = 0; index < 4; ++index) {
        auto tab = makeToolButton(tabTexts[index], true);
        m_connections.emplace_back(tab->clicked.connect([this, index](Button::tSignalData*) { selectTab(index); }));
        m_tabBar->addChild(tab, index < 3 ? "tabButton" : "tab3");
    }
    m_pages = std::make_shared<Stack>();
    m_pages->initPanel(nullptr);
    m_lowerBar->addChild(m_pages, "m_pTabs");
    m_lowerBar->setFlexChild(m_pages.get());

    // Set after the tree's constructor has run, so the rebuilds in there find no callback and
    // leave the tree empty. The first filling comes from layoutChildren() or from a later rebuild.
    m_tree->populate = [this](DETAIL::DesignWidgetTree::NodeType& node) { m_tree->populateNode(node); };

    // The inspectors connect to selectionChanged in their constructors, thus after the tree. On a
    // selection the tree has already left pick mode and rebuilt its nodes when they run.
    m_styleInspector = std::make_shared<DETAIL::DesignWidgetStyleInspector>(*this);
    m_styleInspector->initBar(kDirectionTopToBottom, nullptr);
    m_pages->addChild(m_styleInspector, "tab0");
    m_stateInspector = std::make_shared<DETAIL::DesignWidgetStateInspector>(*this);
    m_stateInspector->initBar(kDirectionTopToBottom, nullptr);
    m_pages->addChild(m_stateInspector, "tab1");
    m_selectorSearch = std::make_shared<DETAIL::DesignWidgetSelectorSearch>(*this);
    m_selectorSearch->initBar(kDirectionTopToBottom, nullptr);
    m_pages->addChild(m_selectorSearch, "tab2");
    auto settings = std::make_shared<DETAIL::DesignWidgetSettings>(*this);
    settings->initBar(kDirectionTopToBottom, nullptr);
    m_pages->addChild(settings, "tab3");

    // Has to follow the last page, since selectTab() looks the page up among the children already
    // added.
    selectTab(0);
    // The minimum height is the sum of the children's lengths; the minimum width stays as it was.
    setMinimumSize({getMinimumSize().width, sumChildLengths(false)});
    setFlexChild(background.get());
}

DesignWidget::~DesignWidget() = default;

// The value can lie past the last pane after panes have closed; nextPane() corrects it at its next
// call.
std::size_t DesignWidget::paneCursor() {
    return processState().paneCursor;
}

bool DesignWidget::firstLayoutPending() {
    return processState().firstLayout;
}

// Fills the tree once per process, before the base class lays out the children, so that the new
// rows take part in the same pass.
void DesignWidget::layoutChildren() {
    ProcessDesignState& state = processState();
    if (state.firstLayout) {
        const std::shared_ptr<Widget> root = m_tree->getRootWidget();
        if (root && root->getPane() != nullptr) {
            // Cleared before the refresh, which appends nodes without removing old ones and so
            // should not be entered a second time from here.
            state.firstLayout = false;
            m_tree->refresh();
        }
    }
    Bar::layoutChildren();
}

// The member is set before the signal because the listeners take no argument and ask the tool for
// the selection. The signal also goes out when the same widget is selected again, which refreshes
// the inspectors. A null widget clears the selection.
void DesignWidget::selectWidget(std::shared_ptr<Widget> widget) {
    m_selectedWidget = std::move(widget);
    selectionChanged();
}

// Marks the tab on every call but switches the page when the index differs from the current one.
// An index outside the pages deselects all tabs and shows no page.
void DesignWidget::selectTab(std::int32_t index) {
    const ChildList& tabs = m_tabBar->getChildren();
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setSelected(std::int32_t(i) == index);
    if (m_pages->getCurrentIndex() != index) {
        const ChildList& pages = m_pages->getChildren();
        const bool inRange = index >= 0 && std::size_t(index) < pages.size();
        m_pages->setCurrentWidget(inRange ? pages[std::size_t(index)].get() : nullptr);
        m_pages->requestLayout();
    }
}

// The inspectors follow the selection even while their page is hidden, so the state page already
// has its new text when the tab switches.
void DesignWidget::showInStateInspector(std::shared_ptr<Widget> widget) {
    selectWidget(std::move(widget));
    selectTab(1);
}

void DesignWidget::nextPane() {
    const std::vector<Pane*>& panes = registeredPanes();
    std::size_t& cursor = processState().paneCursor;
    // Closed panes may have left the cursor past the end: it wraps as soon as it reaches or passes the count.
    if (++cursor >= panes.size())
        cursor = 0;
    // Checked after the wrap, so the cursor is back at 0 when there are no panes, and the tree
    // keeps its current root.
    if (panes.empty())
        return;
    m_tree->setRootWidget(panes[cursor]->getRootWidget());
}

// Does nothing once the inspected root is gone. A root outside a pane gets the focus call but has
// no styles to reload.
void DesignWidget::reload() {
    const std::shared_ptr<Widget> root = m_tree->getRootWidget();
    if (!root)
        return;
    root->setFocus();
    if (Pane* pane = root->getPane())
        pane->reloadStyles();
}

// Drops the file name and two folders: "app/bin/x64/tool.dll" gives "app", and the proposal is
// "app/resources/RZT.yaml". The path is composed as text, without checking that the folder exists.
std::filesystem::path DesignWidget::proposedManifestPath(const std::filesystem::path& moduleFile) {
    return moduleFile.parent_path().parent_path().parent_path() / "resources" / "RZT.yaml";
}

void DesignWidget::createManifest() {
    Pane* pane = getPane();
    if (pane == nullptr)
        return;
    // The dialog may answer after the tool is gone. The callback therefore holds a weak pointer
    // and drops the answer when the lock fails, where a captured this would dangle.
    const std::weak_ptr<Widget> self = weak_from_this();
    pane->openFileDialog(true, "Select RZT.yaml location", proposedManifestPath(GP::moduleHandle().path).string(),
                         [self](const std::string& chosen) {
                             if (const std::shared_ptr<Widget> tool = self.lock())
                                 static_cast<DesignWidget&>(*tool).writeManifestFiles(chosen);
                         });
}

// Both texts come from a single dump into memory, and the disk is touched after it has finished.
// The storages have to be open for writing before the dump.
void DesignWidget::writeManifestFiles(const std::filesystem::path& path) {
    const ManagerContainer* resources = ManagerContainer::instance();
    if (resources == nullptr)
        return;
    GP::MemoryStream manifest;
    GP::MemoryStream batch;
    manifest.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    batch.memoryStorage()->open(GP::kStorageWrite, 0, 2.0f);
    resources->dumpResourceIndex(manifest, batch);
    // Each file is replaced whole or not at all; a failure is not reported, as a file that cannot be opened is not.
    replaceFile(path, writtenBytes(manifest));
    // Goes into the folder of the chosen file, whatever the result of the first replacement.
    replaceFile(path.parent_path() / kBatchFileName, writtenBytes(batch));
}

// Starts the stored editor on the sheet that holds the rule. The path is the skin source, then
// "stylesheets", then the rule's source name.
void DesignWidget::launchEditor(const std::vector<StyleSheet::tRuleEntry>& entries, std::size_t index) {
    const ManagerContainer* resources = ManagerContainer::instance();
    // The index was fixed when a row was bound and the list may have become shorter since, so it
    // is checked here rather than by the callers.
    if (index >= entries.size() || resources == nullptr)
        return;
    const StyleRule& rule = entries[index].rule;
    const std::filesystem::path sheet =
        std::filesystem::path(resources->skinSourceName()) / "stylesheets" / std::string(rule.sourceName().view());
    std::error_code error;
    // A missing file is reported as not_found rather than thrown. A rule whose sheet is not on
    // disk, for instance because the skin source is not a folder, ends here without a message.
    const std::filesystem::file_status status = std::filesystem::status(sheet, error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return;
    std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::absolute(sheet, error), error);
    if (error)
        canonical.clear();

    // The editor gets the path and the line as one argument, exactly; the texts shown quote it.
    const std::string argument = canonical.string() + ":" + std::to_string(rule.line());
    const std::string quoted = "\"" + argument + "\"";
    const std::string traceLine = "launch text editor with argument: " + quoted;
    GP::trace("", traceLine.data(), traceLine.size());
    // An empty path skips the start and goes straight to the message box, the same way as a
    // program that could not be started.
    if (!m_editorPath.empty() && Platform::startProgram(m_editorPath, {argument}))
        return;
    const std::string message =
        "Can't launch application \"" + m_editorPath + "\n" + "\" with arguments\"" + quoted + "\"\n";
    GP::showMessageBox(message.data(), message.size(), GP::kMessageBoxButtonsOk, GP::kMessageBoxResultOk, 0, nullptr);
}

// The member changes first, so the new path holds for this tool even when the registry key cannot
// be opened.
void DesignWidget::setEditorPath(const std::string& path) {
    m_editorPath = path;
    GP::RegistryKey key;
    if (GP::openProductRegistryKey(key, kProductKey, GP::kProductKeyUserWrite))
        key.setString(kEditorPathValue, path);
}

namespace DETAIL {

DesignWidgetSettings::DesignWidgetSettings(DesignWidget& tool)
    : m_tool(&tool), m_pathField(std::make_shared<TextEdit>()) {
    auto label = std::make_shared<Label>();
    label->initLabel("Full path to editor for stylesheets:", nullptr);
    addChild(label, "label");
    // The field gets its text before the connection below is made, so filling it does not write
    // the path back to the registry.
    m_pathField->initTextEdit(tool.getEditorPath(), nullptr, false);
    // Bound to the commit and not to every change, so a half-typed path is never stored.
    m_committed = m_pathField->textCommitted.connect([this](const std::string& text) { m_tool->setEditorPath(text); });
    addChild(m_pathField, "pTextEditorPath");
}

DesignWidgetSettings::~DesignWidgetSettings() = default;

GP::InternedString DesignWidgetSettings::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("DesignWidgetSettings");
    return symbol;
}

} // namespace DETAIL
} // namespace OV::QWL
