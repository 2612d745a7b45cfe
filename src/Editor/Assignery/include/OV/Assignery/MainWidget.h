#pragma once

// The whole content of the editor's main window: on the left the controller panel (device header over the stack of
// device pictures, one per family controller), on the right the inspector (inspector header over the tabs
// "Templates", "Pages" and "Assign" and their stack). Over them float the "Show all labels" switch, the picture's
// scroll bar, the about panel and the error overlay. The main widget sizes the window to the selected picture,
// scrolls a picture taller than the room, frames the selected controls on the picture and owns the scrolling of the
// page-set list (IListSupport).
//
// The main window creates it, adds it to its root stack as "MainWidget" and calls the builders once, in the order
// buildControllerAndInspectorPanels, buildInspector, buildShowLabelsBar, buildControllerScrollBar, buildAboutPanel.
// The handlers are what the window connects to the controller manager, the pictures and the models. UI thread only.

#include "OV/Assignery/ListSupport.h"
#include "OV/Editor/ModelInterfaces.h"
#include "OV/GP/Signal.h"
#include "OV/QWL/Bar.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class Button;
class Label;
class Scrollbar;
class Stack;
class Switcher;
} // namespace OV::QWL

namespace OV {

class AssigneryWindow;
class ControllerWidget;
class InspectorHeader;
class LargeHeader;
class MidiAssignmentPanel;
class TemplatesAndPages;

class MainWidget : public QWL::Bar, public IListSupport {
public:
    enum Tab : std::int32_t { kTemplatesTab = 0, kPagesTab = 1, kAssignTab = 2 };

    static constexpr const char* kVersionText = "2.8.2";
    static constexpr const char* kCopyrightText = "\xC2\xA9 2026 Orvanta. All rights reserved.";
    static constexpr std::int32_t kVersionWidth = 250;
    // The least client width the window keeps on a narrower work area.
    static constexpr std::int32_t kMinimumClientWidth = 1266;
    // Positions per wheel notch of the picture's scroll bar.
    static constexpr std::int32_t kControllerScrollStep = 8;
    // The frame around a selected control's label reaches this far beyond it.
    static constexpr std::int32_t kSelectionFrameGrowth = 2;
    // Host ticks of the widget timer: it fires at every tick.
    static constexpr std::int32_t kTimerTicks = 2;

    // owner may be null (a main widget outside a window): nothing is fitted then.
    explicit MainWidget(AssigneryWindow* owner);
    ~MainWidget() override;

    // ---- builders ----
    void buildControllerAndInspectorPanels();
    // The templates bar, the page-set list with its scroll bar and the assignment panel; "Templates" is selected.
    void buildInspector();
    void buildTemplatesBar();
    void buildPagesPanel();
    void buildShowLabelsBar();
    void buildControllerScrollBar();
    void buildAboutPanel();

    // ---- tabs ----
    // Shows stack child i, selects button i only; "Templates" focuses the template list, "Pages" the first page
    // list. An index out of range does nothing.
    void showTab(std::int32_t index);
    // Requests of the pictures and the automation keywords: the tab, as a click on its button selects it, when that
    // button is active and enabled; otherwise nothing changes.
    void showTemplatesTab();
    void showPagesTab();
    void showAssignTab();
    std::int32_t currentTab() const;

    // ---- application operations ----
    void showAbout();
    void applyShowAllLabels();
    // Ignored under the about panel.
    void selectControllerByIndex(std::int32_t index);
    // Lays the overlay over the whole main widget; nothing for empty content or while one is shown.
    void showErrorOverlay(std::shared_ptr<QWL::Widget> overlay);
    void hideErrorOverlay();
    bool isErrorOverlayShown() const;
    void requestFitToController();

    // ---- handlers ----
    void onSelectedControllerChanged(std::int32_t index);
    void onControllerLayout(bool force);
    void onSectionChanged(bool keepSelection);
    void refreshAll(bool keepSelection);
    void refreshControllerWidget();
    // Frames the selected controls of the current section; unless keepPanel, the assignment panel re-reads them.
    void refreshAssignmentSelection(bool keepPanel);
    // A model's editing notification: the assignment panel rebuilds (scope 1) or refreshes its name field, and for
    // selected controls the picture's labels take their assignments' names.
    void onSelectionContentUpdated(SelectionContentUpdateScope scope);
    // "Pages" enabled only while page set 0 is visible ("Templates" shown in its place).
    void refreshTemplateOptions();
    // The views of the template list, the page sets and the template properties; nothing while the tab stack's
    // pages are empty bars.
    void syncTemplateListSelection(bool guarded);
    void showTemplateProperties();
    void rebuildPageSetPanels(bool keepSelection);
    void showFactoryTemplateCount();
    // Frames the named controls on the shown picture.
    void showSelection(const std::vector<std::string>& controlNames);

    // ---- fitting and scrolling ----
    void fitWindowToController();
    // Places the shown picture in the middle of the controller stack when the stack is wider than the picture.
    void centreControllerPicture();
    // The "Show all labels" switch at the right end of the device header.
    void placeShowLabelsBar();
    void updateControllerScrollBar(std::int32_t availableHeight);
    void placeControllerScrollBar();
    void onControllerScroll();

    // ---- the page-set panels, filled by the lists of the "Templates" and "Pages" tabs (TemplatesAndPages) ----
    void setupPageRow(PageList& list, ListBar& row, std::uint64_t index) override;
    void refreshPageSetPanel(std::uint32_t pageSet, bool guarded) override;
    void refreshPageSet(std::uint32_t pageSet, bool guarded, bool keepMarks) override;
    void dropPageRow(UIA::DragDropReceiveEventData* drop, std::int32_t draggedRow, PageList& list) override;
    void fillPageEditMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) override;
    void fillShiftModeMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) override;
    // The template list, the page-set panels, the template properties and the list commands; null before
    // buildTemplatesBar.
    TemplatesAndPages* lists() const { return m_lists.get(); }

    // ---- widget slots ----
    void onWheel(UIA::MouseWheelEventData* data) override;
    void onTimer() override;
    void afterLayout() override;

    // The version as the about panel shows it: cut to 250 pixels of the label's font with a trailing "...".
    static std::string fitVersionText(const QWL::Label& label, const std::string& text);

    // The picture the controller stack shows, or null.
    ControllerWidget* shownControllerWidget() const;
    AssigneryWindow* owner() const { return m_owner; }

    // The widgets, empty before their builder ran.
    std::shared_ptr<QWL::Bar> controllerPanel;
    std::shared_ptr<QWL::Bar> inspectorPanel;
    std::shared_ptr<QWL::Stack> controllerStack;
    std::shared_ptr<QWL::Scrollbar> controllerScrollBar;
    // Along the foot of the shown picture while it is wider than the controller panel shows it.
    std::shared_ptr<QWL::Scrollbar> controllerHorizontalScrollBar;
    std::shared_ptr<QWL::Stack> inspectorHeaderStack;
    std::shared_ptr<InspectorHeader> inspectorHeader;
    std::shared_ptr<LargeHeader> header;
    std::shared_ptr<QWL::Bar> inspectorTabPanel;
    std::shared_ptr<QWL::Bar> inspectorTabs;
    std::shared_ptr<QWL::Stack> inspectorTabStack;
    std::array<std::shared_ptr<QWL::Button>, 3> tabButtons;
    std::shared_ptr<QWL::Bar> templatesBar;
    std::shared_ptr<QWL::Bar> pagesPanelBackground;
    std::shared_ptr<QWL::Bar> pagesPanelLeft;
    std::shared_ptr<MidiAssignmentPanel> midiAssignmentPanel;
    std::shared_ptr<QWL::Widget> templatesFactoryIndicator;
    std::shared_ptr<QWL::Widget> templatesMenuPanel;
    std::shared_ptr<QWL::Widget> templateFactoryMenu;
    std::shared_ptr<QWL::Button> aboutPanel;
    std::shared_ptr<QWL::Label> aboutLabel;
    std::shared_ptr<QWL::Label> aboutCopyright;
    std::shared_ptr<QWL::Bar> showLabelsBar;
    std::shared_ptr<QWL::Switcher> showLabelsSwitcher;
    std::shared_ptr<QWL::Bar> errorOverlay;
    // The frames of the last showSelection, reused by the next.
    std::vector<std::shared_ptr<QWL::Label>> selectionFrames;

    bool fitPending = true;
    bool assignmentRefreshPending = true;
    bool scrollBarCheckPending = false;

private:
    static bool isShown(const QWL::Widget* widget);
    void showTabIfAvailable(Tab tab);
    // Whether the controller panel shows one of the picture's scroll bars.
    bool controllerScrollBarShown() const;
    // The part of the controller stack the window shows, in the coordinates of the main widget's children.
    QWL::Rect shownStackArea() const;
    // Whether the shown picture is wider than the controller panel's inside.
    bool pictureWiderThanPanel() const;

    AssigneryWindow* m_owner;
    // The shown picture's width with its outer margins, as the last fit found it; 0 before.
    std::int32_t m_pictureBreadth = 0;
    GP::ScopedConnection m_errorOverlayClose;
    std::unique_ptr<TemplatesAndPages> m_lists;
};

} // namespace OV
