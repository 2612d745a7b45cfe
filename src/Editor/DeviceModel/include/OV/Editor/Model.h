#pragma once

// OV::Model: the editor's document model of one attached controller family, or of one unit of a family. The family
// template (IModelWithControllerAndMap) adds the map handler and the device proxy; this class holds what every
// family shares: events and signals, the editing notification, the device flags and the detach of the device proxy,
// the factory template files, the family's control sets and the forwarding of template properties.

#include "OV/Editor/ModelInterfaces.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}

namespace OV::QHL2 {
class ControllerMap;
class TemplateReadBudget;
} // namespace OV::QHL2

namespace OV::GP {
struct FileType;
}

namespace OV::Platform {
class TaskThread;
}

namespace OV {

// The factory templates found now (total), found but not yet shown (added: the "new" count) and shown but no
// longer found (removed), cached per model.
struct FactoryContentCounts {
    uint64_t total = 0;
    uint64_t added = 0;
    uint64_t removed = 0;
};

class Model;
class ContentFolderScan;

// The template properties of the current template as the editor edits them: every access goes through the map
// handler's own interface under its template lock (flags | 2), and a change counts as an edit of the templates.
class ModelTemplateProperties : public QHL2::IMapTemplatePropertiesSupport {
public:
    explicit ModelTemplateProperties(Model& model) : m_model(model) {}

    void setIntProperty(uint32_t key, uint32_t value, uint32_t flags) override;
    void setFloatProperty(uint32_t key, float value, uint32_t flags) override;
    uint32_t getIntProperty(uint32_t key, uint32_t flags) const override;
    float getFloatProperty(uint32_t key, uint32_t flags) const override;
    // Records are not set or read one by one here.
    void setProperty(const PropertyRecord&) override {}
    bool getProperty(PropertyRecord&) const override { return false; }
    // The caller's flags are not passed on: the handler is always asked under its lock.
    bool hasProperty(uint32_t key, uint32_t flags) const override;

private:
    Model& m_model;
};

class Model : public IModel {
public:
    // The longest a synchronous detach waits for one that runs elsewhere: about one second.
    static constexpr std::chrono::milliseconds kDetachWaitLimit{1000};
    // The pause of the caller after it started an asynchronous detach.
    static constexpr std::chrono::milliseconds kAsynchronousDetachPause{200};

    ~Model() override;

    // Fills the family's linked controls, control groups and excluded control names; false when that failed.
    virtual bool initLinkedControls() { return false; }
    // Binds the map handler's notifications and a device proxy; masters and instances.
    virtual void attachMapHandler() {}
    // Saves the templates, detaches the device proxy (waiting for a detach that runs) and clears the links.
    virtual void shutdown();
    // Writes the property into every template of the map handler, under its template lock; an edit of the templates.
    virtual void setFloatProperty(uint32_t key, float value, uint32_t flags);
    virtual void setIntProperty(uint32_t key, uint32_t value, uint32_t flags);
    virtual void setCurrentGroupColor(uint32_t) { notifyAssignmentChange(); }
    virtual uint32_t getCurrentGroupColor() const { return 0; }
    // Collects the factory template files of this model from the installed templates folder and brings the
    // factory-content record up to date (ContentFolders.h).
    virtual void loadTemplates();
    // The same, with the content folders as a pass over several models found them.
    void loadTemplates(ContentFolderScan& folders);

    uint32_t getSectionCount() const override;
    bool getMapUpdateMode() const override;

    // The template-properties side of the model (see ModelTemplateProperties).
    QHL2::IMapTemplatePropertiesSupport& templateProperties() { return m_templateProperties; }

    // Detaches the device proxy when it is connected and no detach runs: synchronously on the calling thread, or
    // on the model's detach worker ("OvModelDetach", started by the first such detach) after which the caller
    // pauses 200 ms. A synchronous call that finds a detach running waits for its end at most about one second; an
    // asynchronous one returns at once.
    void detachController(bool synchronous);

    // One factory template file found by the folder scan. For a family of several units, a name ending in "Unit "
    // and one digit belongs to that unit alone.
    void collectTemplateFile(const std::filesystem::path& path);
    // The model's content history file (ContentFolders.h); false when the folder or the file does not exist.
    bool getContentHistoryFile(ContentFolderScan& folders, std::filesystem::path& file) const;
    // The counts of new and removed factory templates, computed on the first call and cached.
    const FactoryContentCounts& getFactoryContentCounts();
    // When the cached counts hold new or removed templates: stores the current templates as shown and caches
    // (their count, 0, 0).
    void acknowledgeFactoryContent();
    // The registered file type of the model's family, or null.
    const GP::FileType* getFileType() const;

    // Appends a group of controls (the argument is left empty).
    void addControlGroup(std::vector<std::string>&& group);

    // ---- selection (ModelSelection.cpp) ----
    // Written into the map handler's last reported control after every selection change, so that touching the
    // same control on the device reports it again.
    static constexpr uint32_t TOUCH_NONE = 0x9999999u;

    void renameAssignment(const std::string& id, const std::string& name) override;
    void selectControlMode(const std::string& id, AssignmentSelectionMode mode) override;
    bool selectControls(const std::vector<std::string>& ids) override;
    // Replaces the current section's selection by the named controls that have an assignment, each once, in control
    // order (the assignments' control ids), and rewrites the list as the resulting selection's ids. The selection
    // signal follows only when the selection changed: a selection band asks on every pointer move.
    void selectControlList(std::vector<std::string>& ids);
    SelectionState<std::string> getSelectionName() const override;
    std::string getActionName(uint8_t action) const override;

    // A control touched on the device (event type 6): knob-like classes wait for the UI tick, others select now.
    virtual void selectByControlId(uint32_t controlId);
    // The UI tick: selects the control touched last, if any.
    virtual void applyPendingControlSelection();
    // The device switched the template (event type 5): every section is rebuilt, then templateChanged (true).
    virtual void restoreSelection();
    // The device switched a page (event type 4): the current section is rebuilt, then currentPageChanged (true).
    virtual void onPageChanged(uint32_t pageSet);

    // Grows the per-section lists to count sections; never shrinks them.
    void setSectionCount(uint32_t count);
    void selectControl(const std::string& id) { selectSingleControl(id, true); }
    void selectSingleControl(const std::string& id, bool resetTouched);
    void selectControlInSection(uint32_t section, const std::string& id);
    void selectTouchedControl(uint32_t controlId);
    bool removeFromSelection(const std::string& id);
    void clearSelection();
    // Rebuilds the section's selection from saved entries by their action-0 ids; entries without an assignment in
    // the current template and pages drop out.
    void reselectByName(const SelectionList& saved, uint32_t section);
    // A new entry at the end of the list: the assignment in action 0, its linked assignments in actions 1 and 2.
    void appendEntry(const QHL2::Assignment& assignment, SelectionList& list) const;
    // Entries of the ids that have an assignment, by kind; the biggest list (the smallest kind on ties), or null.
    SelectionList* groupByKind(const std::vector<std::string>& ids, std::map<int32_t, SelectionList>& byKind) const;
    // Keeps the ids of the biggest same-kind group, in order; the selection is not changed.
    void filterByDominantKind(std::vector<std::string>& ids) const;
    // Selects the group's controls of the first entry's kind from position to towards from (from excluded).
    bool extendAlongGroup(const std::vector<std::string>& group, uint64_t from, uint64_t to);
    uint64_t getSelectionCount() const;
    // The action of entry n, or null.
    QHL2::Assignment* getSelectedAssignment(uint32_t n, uint8_t action);
    // The action of the current entry, or null.
    QHL2::Assignment* getCurrentSelectedAssignment(uint8_t action);
    const QHL2::Assignment* getCurrentSelectedAssignment(uint8_t action) const;
    // Copies the live values of the template's assignment into the copy; false when it has none any more.
    bool refreshSelectedAssignment(QHL2::Assignment& assignment) const;

    // ---- inspector queries and setters over the current section's selection (ModelInspector.cpp) ----
    SelectionState<std::string> getSelectedNameState() const;
    SelectionState<int32_t> getSelectedMessageTypeState(uint8_t action) const;
    SelectionState<uint8_t> getSelectedNumberState(uint8_t action) const;
    SelectionState<uint8_t> getSelectedChannelState(uint8_t action) const;
    SelectionState<int32_t> getSelectedControllerModeState(uint8_t action) const;
    SelectionState<int32_t> getSelectedReactionState(uint8_t action) const;
    SelectionState<uint8_t> getSelectedEnabledState(uint8_t action) const;
    SelectionState<int32_t> getSelectedPressureOnThresholdState(uint8_t action) const;
    SelectionState<int32_t> getSelectedPressureOffThresholdState(uint8_t action) const;
    SelectionState<int32_t> getSelectedColorOnIndexState() const;
    SelectionState<int32_t> getSelectedColorOffIndexState() const;
    SelectionState<int32_t> getSelectedLedPatternState(bool& bit2) const;
    SelectionState<bool> getSelectedLinkedButtonState(uint8_t action) const;
    bool canEditSelectedResolution(uint8_t action) const;

    // Writes the action of every entry back into the map handler (one entry: setAssignment; more: one
    // setAssignments in selection order), then posts the assignment-change event.
    void commitSelectedAssignments(uint8_t action);

    void setSelectedAssignmentName(const std::string& name);
    void setSelectedMessageType(int32_t type, uint8_t action);
    void setSelectedNumber(uint8_t number, uint8_t action);
    void setSelectedChannel(uint8_t channel, uint8_t action);
    void setSelectedControllerMode(int32_t mode, uint8_t action);
    void setSelectedMinimum(int32_t value, uint8_t action);
    void setSelectedMaximum(int32_t value, uint8_t action);
    void setSelectedIncrement(int32_t value, uint8_t action);
    void setSelectedDecrement(int32_t value, uint8_t action);
    void setSelectedBipolar(uint8_t flag, uint8_t action);
    void setSelectedVertical(uint8_t flag, uint8_t action);
    void setSelectedRange(int32_t degrees, uint8_t action);
    void setSelectedSteps(int32_t value, uint8_t action);
    void setSelectedTicks(int32_t value, uint8_t action);
    void setSelectedWrap(bool flag, uint8_t action);
    void setSelectedReaction(int32_t value, uint8_t action);
    void setSelectedBehavior(int32_t value, uint8_t action);
    void setSelectedLedMode(int32_t mode, uint8_t action);
    void setSelectedLedStyle(int32_t style, uint8_t action, bool flag);
    void setSelectedLedColorMode(int32_t mode, uint8_t action);
    void setSelectedColorOnIndex(int32_t index);
    void setSelectedColorOffIndex(int32_t index);
    void setSelectedPressureOnThreshold(int32_t percent, uint8_t action);
    void setSelectedPressureOffThreshold(int32_t percent, uint8_t action);
    void setSelectedTouchstripMode(uint16_t value, uint8_t action);
    void setSelectedTouchstripWalls(uint16_t value, uint8_t action);
    void setSelectedTouchstripGravity(uint16_t value, uint8_t action);
    void setSelectedTouchstripFriction(uint16_t value, uint8_t action);
    void setSelectedTouchstripSpringStrength(uint16_t value, uint8_t action);
    void setSelectedTouchstripLedMode(uint16_t value, uint8_t action);
    void setSelectedTouchstripSteps(uint16_t value, uint8_t action);
    void setSelectedTouchstripDisplay(uint8_t value, uint8_t action);
    void setSelectedTouchstripRelative(uint8_t value, uint8_t action);
    void setSelectedActionEnabled(bool flag, uint8_t action, bool notify);

    // ---- LED and knob queries of the inspector (ModelLedQueries.cpp) ----
    virtual SelectionState<int32_t> getSelectedLedModeState(uint8_t action) const;
    virtual SelectionState<int32_t> getSelectedLedTypeState(uint8_t action) const;
    virtual SelectionState<int32_t> getSelectedLedColorModeState(uint8_t action) const;
    virtual SelectionState<bool> getSelectedLedEditableState(uint8_t action) const;
    virtual SelectionState<bool> getSelectedLedDrivenState(uint8_t action) const;
    virtual SelectionState<bool> getSelectedKnobLedState(uint8_t action) const;
    virtual SelectionState<int32_t> getSelectedFamilyColorState() const;
    virtual bool canEditSelectedKnobDisplay(uint8_t action) const;
    SelectionState<int32_t> getSelectedMainLedModeState() const { return getSelectedLedModeState(0); }
    SelectionState<int32_t> getSelectedMainLedTypeState() const { return getSelectedLedTypeState(0); }
    // While one lives, the LED queries read the selected entries' LED children (in the template, under the map
    // handler's lock) once per action and answer from that reading, for a caller that asks many of them in a row
    // with nothing edited in between: a panel's rebuild. The selection and the template stay as they are meanwhile.
    class LedChildrenReadingScope {
    public:
        explicit LedChildrenReadingScope(const Model& model);
        ~LedChildrenReadingScope();
        LedChildrenReadingScope(const LedChildrenReadingScope&) = delete;
        LedChildrenReadingScope& operator=(const LedChildrenReadingScope&) = delete;

    private:
        const Model& m_model;
        bool m_outermost;
    };
    // What the LED queries read of an action's LED children.
    struct LedChildrenFacts {
        size_t count = 0;
        bool firstIsColourLed = false; // an LED of the colour unit with colours by index
        int32_t firstColorMode = 0;
        bool hasFirst = false; // the first child is there (not null)
        int32_t firstColorOnIndex = 0;
        int32_t firstColorOffIndex = 0;
    };

    // ---- selection summaries ----
    // The page name shared by the selected controls that lie on a page; false when they lie on different pages or
    // on none (name then unchanged, or empty when none lay on a page).
    bool getSelectionPageName(std::string& name, std::string& pageOwnName) const;
    SelectionState<int32_t> getSelectedBehaviorState(uint8_t action) const;
    // The kind of the first entry's action; KindUnset (9) for an empty selection.
    int32_t getFirstSelectedControlKind(uint8_t action) const;
    bool allSelectedHaveLedChildren(uint8_t action) const;
    // Whether every selected control has a first (special) or second (extra) linked control; true when empty.
    bool allSelectedHaveSpecialAction() const;
    bool allSelectedHaveExtraAction() const;

    // ---- capabilities of the assignment panel (families override) ----
    // The action whose tab the inspector shows (0 default, 1 special, 2 extra).
    uint8_t currentAction = 0;
    virtual bool supportsMcu() const { return true; }
    // Whether the assignment inspector shows its "ValueEditWidget" for the family.
    virtual bool showsValueEditWidget() const { return true; }
    virtual bool supportsColorValue(uint8_t) const { return false; }
    virtual bool supportsDisplayDirection(uint8_t) const { return false; }
    virtual SelectionState<int32_t> getSelectedColorValueState() const { return {0, SelectionState<int32_t>::kOne}; }
    virtual void setSelectedColorValue(int32_t) {}
    // The MCU mode of the current page set's page.
    virtual bool getPageMcuMode() const { return false; }
    virtual void setPageMcuMode(bool) {}

    // ---- templates (ModelTemplates.cpp) ----
    uint64_t getTemplateCount() const;
    std::string getTemplateName(uint64_t index) const;
    std::string getTemplateDisplayName(uint64_t index) const;
    uint64_t getSelectedTemplateIndex() const;
    std::string getSelectedTemplateName() const;
    void selectTemplate(uint64_t index);
    void selectNextTemplate();
    void selectPreviousTemplate();
    // Adds a template and selects it; false, and nothing changed, when the list is full
    // (QHL2::kMaxTemplatesPerController) or the check of an added template refuses it, with the message in refusal
    // when given.
    bool addTemplate(const std::string& name, std::string* refusal = nullptr);
    // Asks the file that holds every controller's templates whether it takes a further template like map besides
    // this model's list (none: the list as it is): the refusal's message, or empty (the controller manager sets it;
    // without one, only the list's own limit holds).
    using AddedTemplateCheck = std::function<std::string(const Model&, const QHL2::ControllerMap*)>;
    void setAddedTemplateCheck(AddedTemplateCheck check) { m_addedTemplateCheck = std::move(check); }
    void deleteSelectedTemplate(const std::set<uint64_t>& indices);
    // Each copy is checked as an add is; false when one was refused (with the message in refusal when given): the
    // copies made before it stay.
    bool duplicateTemplates(const std::set<uint64_t>& indices, std::string* refusal = nullptr);
    void moveTemplate(uint64_t from, uint64_t to);
    void setTemplateName(uint64_t index, const std::string& name);
    // A file opened as a new template is checked as an add is, once read: refused, it goes again, with the message
    // in refusal when given.
    bool openTemplateFile(const std::filesystem::path& path, bool asNewTemplate, bool flag,
                          std::string* refusal = nullptr);
    bool saveTemplateFile(uint64_t index, const std::filesystem::path& path);
    void readTemplateXml(pugi::xml_node element, uint32_t index);
    void writeTemplateXml(pugi::xml_node element, uint32_t index);
    // The whole template list as a configuration file's element holds it. Reading replaces the templates, rebuilds
    // every section's selection by control name and, when the templates changed, emits templateChanged (false).
    bool readTemplatesXml(pugi::xml_node element);
    // The same, the templates charged to the budget of the file they come from (TemplateFileLimits.h).
    bool readTemplatesXml(pugi::xml_node element, QHL2::TemplateReadBudget& budget);
    void writeTemplatesXml(pugi::xml_node element);

    // ---- pages (ModelPages.cpp) ----
    uint64_t getPageCount(uint32_t pageSet) const;
    void getPageNames(uint32_t pageSet, std::vector<std::string>& out) const;
    uint64_t getSelectedPageIndex(uint32_t pageSet) const;
    void selectPage(uint32_t pageSet, uint64_t index);
    void selectNextPage(uint32_t pageSet);
    void selectPreviousPage(uint32_t pageSet);
    // The page adds keep to the configuration file's budget as template adds do: a page the file cannot hold goes
    // again, false, with the check's message in refusal when given.
    bool addPage(uint32_t pageSet, const std::string& name, std::string* refusal = nullptr);
    void deletePage(uint32_t pageSet);
    void deletePages(uint32_t pageSet, const std::set<uint64_t>& indices);
    bool duplicatePages(uint32_t pageSet, const std::set<uint64_t>& indices, std::string* refusal = nullptr);
    void movePage(uint32_t pageSet, uint64_t from, uint64_t to);
    void setPageName(uint32_t pageSet, uint32_t index, const std::string& name);
    void copyPages(uint32_t pageSet, const std::set<uint64_t>& indices);
    bool pastePages(uint32_t pageSet, uint64_t position, std::string* refusal = nullptr);
    bool canPastePages(uint32_t pageSet) const;
    std::string getPageSetClipboardKey(uint32_t pageSet) const;
    // Shows another device section (a section below the map handler's count; others change nothing), then
    // sectionChanged (false).
    void setCurrentSection(uint32_t section);

    std::vector<std::vector<std::string>> controlGroups;
    std::set<std::string> excludedKnobNames;
    std::set<std::string> excludedControlNames;
    // Template name -> file.
    std::map<std::string, std::filesystem::path> templateFiles;
    FactoryContentCounts factoryContentCounts;
    bool unitTemplatesFound = false;
    bool factoryContentCountsValid = false;

protected:
    explicit Model(uint32_t familyIndex);

    bool isDetaching() const override { return m_detaching.load(); }
    // Waits (bounded) for a running detach, then lets the detach worker finish what it was given and joins it; the
    // family template calls it before the proxy and the map handler go.
    void finishDetach();
    // Waits until no detach runs, at most kDetachWaitLimit.
    void waitForDetach();
    // A failed save of the templates, told to the listener unless the model is shutting down (the listener may be
    // gone by then; the map handler's log line says it).
    void notifyTemplatesNotSavedUnlessShuttingDown(const std::string& reason) {
        if (!m_shuttingDown.load())
            notifyTemplatesNotSaved(reason);
    }

private:
    std::atomic<bool> m_shuttingDown{false};
    AddedTemplateCheck m_addedTemplateCheck;
    // The LED children facts of the current selection's action: the scope's reading while a LedChildrenReadingScope
    // lives, else read afresh into unscoped.
    const std::vector<LedChildrenFacts>& selectedLedChildren(uint8_t action,
                                                             std::vector<LedChildrenFacts>& unscoped) const;
    mutable bool m_ledReadingScoped = false;
    mutable std::array<std::optional<std::vector<LedChildrenFacts>>, 3> m_ledChildrenReadings;
    // The current section, with per-section lists grown to hold it.
    uint32_t selectionSection();
    // The current section's selection, or an empty one when the section has none.
    const SelectionList& currentList() const;
    // The current section's current entry, or null (the index may hold a touched control id).
    const SelectionEntry* currentEntry() const;
    // Moves the section's selection into previousSelection when it is not empty.
    void saveSection(uint32_t section);
    // Keeps the list's entries as spares for the next rebuild; the list is left empty.
    void recycleEntries(SelectionList& list);
    // Fills an entry that may hold an earlier control with the current template's assignment with this id; false
    // (the entry unchanged) when there is none.
    bool refillEntry(const std::string& id, SelectionEntry& entry) const;
    // Moves every section's selection out, leaving them empty.
    std::vector<SelectionList> takeAllSelections();
    void rebuildEverySection(const std::vector<SelectionList>& taken);
    // After a change of the current template: the section from previousSelection, every other one from taken.
    void rebuildAfterTemplateChange(uint32_t section, const std::vector<SelectionList>& taken);
    void resetTouchedControl();
    // appendEntry of the current template's assignment with this id; false when it has none.
    bool appendEntryById(const std::string& id, SelectionList& list) const;
    void fillLinkedActions(SelectionEntry& entry) const;
    // The section's selection becomes the control with this id alone (or nothing).
    void selectOnly(uint32_t section, const std::string& id, bool resetTouched);
    // Shift click: extends from the nearest selected control of the clicked control's group; false when there is
    // no such group or control.
    bool extendFromNearest(uint32_t section, const std::string& id);
    // The selection of the map handler's current section (or an empty one).
    const SelectionList& handlerSectionList() const;
    // Saves the current section and moves every other one out, runs change (which makes another template current
    // or replaces its content), then rebuilds them.
    template <class Change> void changeCurrentTemplate(Change&& change);
    // Saves the current section, runs change (which makes another page current), then rebuilds the section.
    template <class Change> void changeCurrentPage(Change&& change);
    bool isValidPageSet(uint32_t pageSet) const;
    // Inserts the pages nextPage yields (elements whose first child is a page; an empty node ends) from position on,
    // while the page set has room, and takes them out again when the configuration file's budget refuses them
    // (false, the message in refusal). The current section, saved before the first insertion, is rebuilt; the page
    // signals follow when a page was added.
    template <class NextPage>
    bool insertPages(uint32_t pageSet, uint64_t position, NextPage&& nextPage, std::string* refusal);
    // The added-template check's message for the lists as they are; empty when the file holds them or no check is set.
    std::string budgetRefusal() const;
    // The page set holds as many pages as its maximum allows.
    bool pageSetIsFull(uint32_t pageSet) const;
    // The colour-on or colour-off index of the first LED child of every entry's action 0 (entries without skipped).
    SelectionState<int32_t> colorIndexState(bool on) const;
    // Runs change(entry, assignment of the action) on every entry, commits the action, then emits the scope.
    template <class Change>
    void editSelected(uint8_t action, std::optional<SelectionContentUpdateScope> scope, Change&& change);

    // The copies a commit of several entries hands the map handler; kept to reuse their storage.
    std::vector<QHL2::Assignment> m_commitBatch;
    // Entries that left the selection lists, reused by the next rebuild (at most as many as the lists once held).
    SelectionList m_spareEntries;

    // Detaches the proxy and then ends the detach begun by the caller. Touches nothing of the model but the
    // detach's own state: on the worker it may run while the family template is being destroyed.
    void detachControllerBody(const std::shared_ptr<QHL2::Controller>& proxy, QHL2::MapHandler& handler);
    ModelTemplateProperties m_templateProperties{*this};
    // Claimed by the detach that runs; mirrored into the map handler's detaching flag. Cleared under m_detachMutex,
    // with m_detachEnded notified, so that a waiting detach wakes at its end.
    std::atomic<bool> m_detaching{false};
    std::mutex m_detachMutex;
    std::condition_variable m_detachEnded;
    std::mutex m_detachWorkerMutex;
    std::unique_ptr<Platform::TaskThread> m_detachWorker;
};

// Whether the model's device can be talked to: no detach runs, a proxy is held and its connection is up.
bool hasConnectedController(IModel& model);

} // namespace OV
