#pragma once

// The main widget's half for the "Templates" and "Pages" tabs: it builds the templates bar (the template list with
// its "Edit" and "Factory Templates" menus, the badge of new factory templates and the rows of the current
// template's properties) and the four page-set panels, fills and wires their rows from the selected model, and runs
// the list commands: New, Open, Export, Duplicate, Copy, Copy To, Paste, Delete, renaming, row drags and dropped
// template files.
//
// Everything acts on the model of the controller that the controller manager has selected at the moment of the
// action; without one every operation does nothing. While a list command runs (Export, Duplicate, Copy, Copy To,
// Paste, Delete) the command-in-progress flag is raised, so that the resets of the marks that the model's
// notifications cause (syncTemplateListSelection and refreshPageSet called as guarded) leave the command's own
// marking alone; it is lowered when the command ends, also by an exception.
//
// What lies outside these tabs reaches it through Hooks: the application's template dialogs, the standalone
// question, the assignment panel, the controller picture and the wheel of the pages area. The widget given as host
// (the main widget) takes the right-click popups as its child "pContextMenu" and lays out again when a page set
// changed. UI thread only.

#include "OV/Assignery/EditingLists.h"
#include "OV/Assignery/ListSupport.h"
#include "OV/Assignery/SimplePagePanel.h"
#include "OV/GP/Signal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace OV::UIA {
struct DragDropRequestEventData;
struct MouseWheelEventData;
} // namespace OV::UIA

namespace OV::QWL {
class Bar;
class ButtonMenu;
class Label;
class MenuBar;
class Switcher;
class VectorBase;
class Widget;
} // namespace OV::QWL

namespace OV {

class ControllerManager;
class IController;
class Model;

// The texts of the template properties: velocity curves 0-6, "<Invalid>", MIDI ports 1-2, shift modes 0-1. A
// value that names no entry gives "<Invalid>".
const char* velocityCurveName(std::uint32_t value);
const char* midiPortName(std::uint32_t value);
const char* shiftModeName(std::uint32_t value);

// The document "Copy To" hands to another unit: the root "ov-controller-midi-map" (version 3) holding the
// template as the model writes it (one "midi-map").
void writeTemplateCopy(Model& model, std::uint64_t index, pugi::xml_document& document);

class TemplatesAndPages : public IListSupport {
public:
    struct Hooks {
        // The application's template dialogs: open into a new template, save one template.
        std::function<void(bool intoNewTemplate)> openTemplate;
        std::function<void(std::uint64_t templateIndex)> saveTemplate;
        // The "Standalone Mode" question; Yes stores the current template as the device's standalone default.
        std::function<void(Model&)> askStandaloneDefault;
        // Whether the assignment panel exists (page sets are refreshed only then), and its re-read.
        std::function<bool()> hasAssignmentPanel;
        std::function<void()> refreshAssignmentPanel;
        // The controller picture: a page set's state (enabled, page set, current page name), and a redraw.
        std::function<void(std::uint32_t pageSet, bool enabled, const std::string& pageName)> showPageState;
        std::function<void()> refreshPicture;
        // The wheel over a page list or a page row (the main widget scrolls the area of the page-set panels).
        std::function<void(UIA::MouseWheelEventData*)> pageWheel;
    };

    // manager answers the controller manager whose selection the lists act on (null: none).
    TemplatesAndPages(std::function<ControllerManager*()> manager, QWL::Widget& host, Hooks hooks);
    ~TemplatesAndPages() override;
    TemplatesAndPages(const TemplatesAndPages&) = delete;
    TemplatesAndPages& operator=(const TemplatesAndPages&) = delete;

    // ---- building ----
    // "TemplatesBar" and everything in it, added to the area.
    void buildTemplatesBar(QWL::Widget& area);
    // The four page-set panels ("PagesPanel"), inactive, added to the area in page-set order.
    void buildPagePanels(QWL::Widget& area);
    // Connects the model's template and page notifications to the refreshes below (the connections of an
    // earlier model go).
    void watchModel(Model* model);

    // ---- template rows ----
    std::uint64_t templateRowCount() const;
    void setupTemplateRow(ListBar& row, std::uint64_t index);
    void markTemplateRowByClick(std::uint64_t row, bool extend);
    void markPageRowByClick(const std::weak_ptr<PageList>& list, std::uint64_t row, bool extend);

    // ---- drags ----
    // The row a row dragged from source lands on (-1: none, and the drop effect becomes none).
    std::int64_t dropTargetRow(UIA::DragDropReceiveEventData* drop, std::int32_t source, QWL::VectorBase& list);
    void dropTemplateRow(UIA::DragDropReceiveEventData* drop, std::int32_t source);
    bool acceptTemplateFileDrag(UIA::DragDropRequestEventData* request);
    bool dropTemplateFiles(UIA::DragDropReceiveEventData* drop, const std::vector<std::string>& paths);
    void endTemplateFileDrag();

    // ---- menus ----
    void fillTemplateEditMenu(QWL::ButtonMenu& menu);
    void fillTemplateListMenu(QWL::MenuBar& menu);
    void fillPageListMenu(QWL::MenuBar& menu, std::uint32_t pageSet);
    void showTemplateContextMenu();
    void showPageContextMenu(const std::weak_ptr<PageList>& list, std::uint64_t row);

    // ---- commands ----
    void newTemplate();
    void newPage(std::uint32_t pageSet, std::uint64_t pageCount);
    static void showRefusal(const std::string& message);
    // Export: one save dialog per marked template.
    void onTemplateListMenuCommand(const std::weak_ptr<EditingRowList>& list);
    void duplicateMarked(const std::weak_ptr<EditingRowList>& list);
    void copyMarked(const std::weak_ptr<EditingRowList>& list, IController* target);
    void pastePages(const std::weak_ptr<EditingRowList>& list, IController* controller);
    void deleteMarked(const std::weak_ptr<EditingRowList>& list);
    bool isCommandInProgress() const { return m_commandInProgress; }

    // ---- refreshes ----
    // Marks exactly the model's template and brings it into view; nothing when guarded while a command runs.
    void syncTemplateListSelection(bool guarded);
    // Which property rows are shown.
    void refreshTemplateOptions();
    void showTemplateProperties();
    void showFactoryTemplateCount();
    void rebuildPageSetPanels(bool guarded);
    void refreshPageSetShiftMode(std::uint32_t pageSet);

    // ---- the property rows and the factory menu ----
    void fillVelocityCurveMenu(QWL::ButtonMenu& menu);
    void setVelocityCurve(std::uint32_t value);
    void fillMidiPortMenu(QWL::ButtonMenu& menu);
    void setMidiPort(std::uint32_t port);
    void setHostTransport(std::int32_t on);
    void fillFactoryTemplatesMenu(QWL::ButtonMenu& menu);

    // ---- IListSupport ----
    void setupPageRow(PageList& list, ListBar& row, std::uint64_t index) override;
    void refreshPageSetPanel(std::uint32_t pageSet, bool guarded) override;
    void refreshPageSet(std::uint32_t pageSet, bool guarded, bool keepMarks) override;
    void dropPageRow(UIA::DragDropReceiveEventData* drop, std::int32_t draggedRow, PageList& list) override;
    void fillPageEditMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) override;
    void fillShiftModeMenu(QWL::ButtonMenu& menu, std::uint32_t pageSet) override;

    // The page list among the panels that is this list, or null.
    std::shared_ptr<PageList> findPageList(const QWL::VectorBase* list) const;
    std::shared_ptr<TemplateList> getTemplateList() const { return m_templates.lock(); }

    // The widgets of the templates bar, by their ids.
    struct TemplatesBarWidgets {
        std::shared_ptr<QWL::Bar> templatesBar, templatesPanel, templatesMenuPanel, templateProperties;
        std::shared_ptr<QWL::ButtonMenu> templateEditMenu, templateFactoryMenu;
        std::shared_ptr<QWL::Label> factoryIndicator;
        std::shared_ptr<QWL::Bar> veloCurveBar, midiPortBar, transportModeBar;
        std::shared_ptr<QWL::Label> veloCurveLabel, midiPortLabel, transportModeLabel;
        std::shared_ptr<QWL::ButtonMenu> veloCurveEditMenu, midiPortMenu;
        std::shared_ptr<QWL::Switcher> transSwitch;
    };
    const TemplatesBarWidgets& templatesBarWidgets() const { return m_bar; }

private:
    // Raises the command-in-progress flag for one command.
    class CommandScope;

    Model* selectedModel() const;
    IController* selectedController() const;
    bool isTemplateList(const EditingRowList* list) const;
    void showTransportState(bool on);
    void popUp(const std::shared_ptr<QWL::MenuBar>& filled, QWL::VectorBase& list);

    std::function<ControllerManager*()> m_manager;
    std::weak_ptr<TemplateList> m_templates;
    QWL::Widget& m_host;
    Hooks m_hooks;
    bool m_commandInProgress = false;
    // Whether the files of the drag over the template list include a template file; none between drags.
    std::optional<bool> m_fileDragMatches;
    TemplatesBarWidgets m_bar;
    std::vector<std::shared_ptr<SimplePagePanel>> m_panels;
    std::vector<GP::ScopedConnection> m_modelConnections;
    // The model's page-list notification to each panel's refresh.
    std::vector<GP::ScopedConnection> m_pageListConnections;
    std::array<GP::ScopedConnection, kPageSetCount> m_panelSizeConnections;
    std::array<GP::ScopedConnection, kPageSetCount> m_enableConnections;
};

} // namespace OV
