#pragma once

// The live design tool: a vertical bar that a host makes the root of a pane of its own, beside the user interface
// it inspects. It shows the widget tree of an inspected pane ("next Pane" steps through the living panes), picks a
// widget in the running interface ("Show"), shows the selected widget's style-rule entries, its states and
// properties, finds widgets by selector, re-reads the style sheets ("Reload"), writes the resource manifest and its
// copy batch file ("Create YAML"), and opens a style sheet at a rule's line in the external editor that the
// "Settings" page names (kept per user as "EditorPath" in the product key "QWL").
//
// The look comes entirely from the host's style sheet: style name "Design" and the ids of the parts. The pane
// cursor of "next Pane" and the first-layout refresh of the tree are shared by every tool of the process. UI
// thread only.

#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/StyleSheet.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {

class Button;
class Stack;
class TextEdit;

namespace DETAIL {
class DesignWidgetTree;
class DesignWidgetStyleInspector;
class DesignWidgetStateInspector;
class DesignWidgetSelectorSearch;
} // namespace DETAIL

class DesignWidget : public Bar {
public:
    // Builds the tool over the root widget of the pane to inspect.
    explicit DesignWidget(const std::shared_ptr<Widget>& root);
    ~DesignWidget() override;

    // The tree's first fill, once per process, as soon as the inspected root is in a pane; then the bar's layout.
    void layoutChildren() override;

    // Stores the widget (empty allowed) and tells the tree and the inspectors.
    void selectWidget(std::shared_ptr<Widget> widget);
    // Marks the tab button at the index selected (the others not) and shows that page.
    void selectTab(std::int32_t index);
    void showInStateInspector(std::shared_ptr<Widget> widget);
    // The next living pane (after the last, the first) becomes the inspected one.
    void nextPane();
    // The inspected pane takes the focus from a text edit in progress and reads its style sheets again.
    void reload();
    // Asks where to write the manifest, proposing resources/RZT.yaml two folders above the program's folder.
    void createManifest();
    // The manifest at the path and copy_skin.bat beside it; each file is replaced only when written whole.
    void writeManifestFiles(const std::filesystem::path& path);
    // Starts the editor on the style sheet of the entry's rule at its line; a sheet that is not in the skin
    // folder does nothing; an editor that cannot be started is said in a message box.
    void launchEditor(const std::vector<StyleSheet::tRuleEntry>& entries, std::size_t index);
    // Keeps the path and stores it per user; a store that cannot be written leaves it in memory only.
    void setEditorPath(const std::string& path);

    const std::string& getEditorPath() const { return m_editorPath; }
    // The selected widget while it lives. The tool does not keep it alive: it may be the tool itself or one of the
    // tool's ancestors, which own the tool.
    std::shared_ptr<Widget> getSelectedWidget() const { return m_selectedWidget.lock(); }
    Button& getShowButton() const { return *m_showButton; }
    DETAIL::DesignWidgetTree& getTree() const { return *m_tree; }
    DETAIL::DesignWidgetStyleInspector& getStyleInspector() const { return *m_styleInspector; }
    DETAIL::DesignWidgetStateInspector& getStateInspector() const { return *m_stateInspector; }
    DETAIL::DesignWidgetSelectorSearch& getSelectorSearch() const { return *m_selectorSearch; }
    Bar& getTabBar() const { return *m_tabBar; }
    Stack& getPages() const { return *m_pages; }

    // The pane cursor of "next Pane", shared by the process.
    static std::size_t paneCursor();
    // No tool of the process has had its first-layout refresh yet.
    static bool firstLayoutPending();
    // Where "Create YAML" proposes the manifest for a program file.
    static std::filesystem::path proposedManifestPath(const std::filesystem::path& moduleFile);

    // Fired by selectWidget; the tree, the style inspector and the state inspector listen, in this order.
    GP::Signal<void()> selectionChanged;

private:
    std::weak_ptr<Widget> m_selectedWidget;
    std::shared_ptr<Button> m_showButton;
    std::shared_ptr<DETAIL::DesignWidgetTree> m_tree;
    std::shared_ptr<DETAIL::DesignWidgetStateInspector> m_stateInspector;
    std::shared_ptr<DETAIL::DesignWidgetStyleInspector> m_styleInspector;
    std::shared_ptr<DETAIL::DesignWidgetSelectorSearch> m_selectorSearch;
    std::shared_ptr<Bar> m_lowerBar;
    std::shared_ptr<Bar> m_tabBar;
    std::shared_ptr<Stack> m_pages;
    std::string m_editorPath;
    std::vector<GP::ScopedConnection> m_connections;
};

namespace DETAIL {

// The "Settings" page: the editor's path in a text field; a committed change becomes the tool's editor path.
class DesignWidgetSettings : public Bar {
public:
    explicit DesignWidgetSettings(DesignWidget& tool);
    ~DesignWidgetSettings() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    TextEdit& getPathField() const { return *m_pathField; }

private:
    DesignWidget* m_tool;
    std::shared_ptr<TextEdit> m_pathField;
    GP::ScopedConnection m_committed;
};

} // namespace DETAIL

} // namespace OV::QWL
