#pragma once

// The map handler owns the templates of one connected controller and everything that is current about them: the
// active template, the page of each page collection, the device section and the sections' shift and deck states.
// The device proxy, the editor and the map update thread reach the mapping model only through it, serialised by
// one reader/writer lock. Control events become MIDI through the current template; MIDI from the host updates it;
// LED operations turn its state into LED data. Device families derive their handlers from it.

#include "OV/QHL2/ControllerCallback.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/ReadWriteLock.h"
#include "OV/QHL2/TemplateProperties.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2 {

class ControllerBase;

enum MapChangeKind : uint32_t {
    ChangeRefresh = 0,         // the device or connection came up, or the list-wrap property changed
    ChangeTemplateList = 1,    // the template list changed, or a template other than the current one
    ChangeCurrentTemplate = 2, // the current template changed or was switched
    ChangePageList = 3,        // the page list of a collection changed
    ChangeCurrentPage = 4,     // the current page of a collection changed
    ChangeValues = 5,          // assignment values changed
    ChangeRedrawAll = 6,       // everything must be redrawn
};

struct MapChange {
    uint32_t changeKind = ChangeRefresh;
    uint32_t collection = 0; // the page collection concerned, 0 when not applicable
    // With ChangeValues: control events moved assignment values only; names, settings, pages and templates are
    // unchanged.
    bool valuesOnly = false;
};

enum NavigationAction : uint32_t {
    NavigationNone = 0,
    NavigationSelectPage = 1,
    NavigationNextPage = 2,
    NavigationPreviousPage = 3,
    NavigationNextTemplate = 5,
    NavigationPreviousTemplate = 6,
};

// What a family handler reports for a navigating button.
struct NavigationControl {
    uint32_t reserved = 0;
    uint32_t collection = 0; // also the template option that enables the navigation
    uint32_t page = 0;       // for NavigationSelectPage
    uint32_t action = NavigationNone;
    uint8_t ledColor = 0; // colour index the button's LED shows while the option is on
};

// A shift or deck state of a section and the button (control index without class) that operates it.
struct SectionStateEntry {
    SectionStateEntry(int32_t index) : controlIndex(index) {}
    int32_t controlIndex;
    std::atomic<uint32_t> state{0}; // 0 or 1; read by other threads without the lock
};

// The change callbacks of a handler; the editor's device model binds them before a device proxy is attached. An
// empty callable is not called, and the handler never waits on one.
class IMapNotifier {
public:
    using DeviceChangedCallback = std::function<void(bool on)>;
    using FocusChangedCallback = std::function<void(bool connected)>;
    using TemplateChangedCallback = std::function<void(bool fromDevice)>;
    using PageChangedCallback = std::function<void(uint32_t collection, bool fromDevice)>;
    using ControlTouchedCallback = std::function<void(uint32_t controlId, bool enabled, bool pressed)>;
    using MidiActivityCallback = std::function<void(uint8_t inActivity, uint8_t outActivity)>;
    using PropertyChangedCallback = std::function<void(const TemplateProperty& property)>;
    using AnyTouchChangedCallback = std::function<void(bool touched)>;
    // A save of the template collection that failed, with its reason: called once when saves begin to fail (again
    // after one succeeded, or for another reason), on the saving thread.
    using TemplatesNotSavedCallback = std::function<void(const std::string& reason)>;

    virtual ~IMapNotifier() = default;

    void setDeviceChangedCallback(DeviceChangedCallback callback) { deviceChangedCallback = std::move(callback); }
    void setFocusChangedCallback(FocusChangedCallback callback) { focusChangedCallback = std::move(callback); }
    void setTemplateChangedCallback(TemplateChangedCallback callback) { templateChangedCallback = std::move(callback); }
    void setPageChangedCallback(PageChangedCallback callback) { pageChangedCallback = std::move(callback); }
    void setControlTouchedCallback(ControlTouchedCallback callback) { controlTouchedCallback = std::move(callback); }
    void setMidiActivityCallback(MidiActivityCallback callback) { midiActivityCallback = std::move(callback); }
    void setPropertyChangedCallback(PropertyChangedCallback callback) { propertyChangedCallback = std::move(callback); }
    void setAnyTouchChangedCallback(AnyTouchChangedCallback callback) { anyTouchChangedCallback = std::move(callback); }
    void setTemplatesNotSavedCallback(TemplatesNotSavedCallback callback) {
        templatesNotSavedCallback = std::move(callback);
    }

    virtual void notifyPageChanged(uint32_t collection, bool fromDevice);
    virtual void notifyTemplateChanged(bool fromDevice);
    virtual void notifyAnyTouchChanged(bool touched);

protected:
    DeviceChangedCallback deviceChangedCallback;
    FocusChangedCallback focusChangedCallback;
    TemplateChangedCallback templateChangedCallback;
    PageChangedCallback pageChangedCallback;
    ControlTouchedCallback controlTouchedCallback;
    MidiActivityCallback midiActivityCallback;
    PropertyChangedCallback propertyChangedCallback;
    AnyTouchChangedCallback anyTouchChangedCallback;
    TemplatesNotSavedCallback templatesNotSavedCallback;
};

class MapHandler : public ControllerCallback, public IMapNotifier, public IMapTemplatePropertiesSupport {
public:
    // No control pressed since the last reset of the press filter.
    static constexpr uint32_t kNoPressedControl = 0x09999999u;
    static constexpr uint16_t kDefaultTouchstripRange = 1024;

    // The initial template (made by the family) becomes the only template and the current one.
    MapHandler(std::string deviceName, std::unique_ptr<ControllerMap> initialTemplate, ControllerBase* controller);
    ~MapHandler() override;
    MapHandler(const MapHandler&) = delete;
    MapHandler& operator=(const MapHandler&) = delete;

    // ---- device proxy side (the proxy's receive thread, one message at a time) ----
    void onButtonEvents(const Message& message) override;
    void onPedalEvents(const Message& message) override;
    void onEncoderEvents(const Message& message) override;
    void onWheelEvents(const Message& message) override;
    void onJogwheelEvents(const Message& message) override;
    void onPadEvents(const Message& message) override;
    void onTouchstripEvents(const Message& message) override;
    void onMidiIn(const Message& message) override;
    void onValueChangedU(uint32_t key, uint32_t value) override;
    void onValueChangedF(uint32_t key, float value) override;
    void onDeviceStateChanged(bool on) override;
    void onConnectionStateChanged(bool connected) override;

    // ---- device state and proxy ----
    virtual void reportTouchedControl(uint32_t controlId, bool enabled, bool pressed);
    virtual void updateTransportState(bool on, bool connected);
    virtual void refreshAll();
    // Sends the release messages of what the map's controls hold (no change kind). Runs inside the writer lock.
    virtual void deactivateTemplate(AssignmentMap* map);
    virtual void setController(ControllerBase* controller);
    virtual void attachController(ControllerBase* controller, bool on);
    // Stops (and joins) the threads of the handler that use the proxy, before its owner lets the proxy go; the
    // next connection starts them again. The base handler has none.
    virtual void stopThreads() {}
    virtual void setUnitIndex(uint32_t) {}
    virtual uint32_t getUnitIndex() const { return 0; }
    // Sends words produced by a family operation exactly as the event operations send theirs. Runs inside the
    // writer lock.
    void sendMidiOutput(std::span<const uint32_t> words);
    bool isHostTransportControlled() const;
    void setHostTransportControl(bool on);
    void notifyTemplateChanged(bool fromDevice) override;

    // ---- change reports ----
    // Called inside the writer lock for every change; the base does nothing.
    virtual void onMapChanged(const MapChange& change);
    virtual bool isModified() const;
    // Answers isModified and clears the mark.
    virtual bool takeModifiedFlag();
    virtual bool getMapUpdateMode() const { return true; }

    // ---- template collection file (TemplateCollectionFile.h) ----
    // Each waits a bounded time for the lock file; none may be called while the caller holds the handler's lock.
    // Reads the file, or falls back to the default templates when there is none or it holds no template list.
    virtual bool loadTemplates();
    // Writes the file when the templates were changed since the last save.
    virtual bool saveTemplates();
    // Loads the file again when another writer replaced it since it was last loaded or saved.
    virtual bool reloadTemplatesIfChanged();

    // ---- template list ----
    // A new template at the end of the list, made current when select; false, and nothing added, when the list
    // holds kMaxTemplatesPerController already (TemplateFileLimits.h).
    bool addTemplate(const std::string& name, bool select);
    void deleteTemplate(size_t index);
    void moveTemplate(size_t from, size_t to);
    bool resetTemplates();
    void setTemplateName(size_t index, const std::string& name);
    bool getTemplateName(size_t index, std::string& name) const;
    size_t getTemplateCount() const;
    ControllerMap* getCurrentTemplate() const { return currentTemplate; }
    size_t getCurrentTemplateIndex() const;
    size_t getCurrentTemplateIndexLocked() const;
    // A new template of the family's class.
    virtual std::unique_ptr<ControllerMap> createTemplate() = 0;
    // A new template that a template element is read into next: a family may leave out the default pages that the
    // reading replaces. Reading into it must give the same template as reading into createTemplate()'s.
    virtual std::unique_ptr<ControllerMap> createTemplateForReading() { return createTemplate(); }

    // ---- page collections of the current template ----
    void addPageToCollection(uint32_t collection, const std::string& name, bool select);
    void removeCurrentPageLocked(uint32_t collection);
    void moveCollectionPage(uint32_t collection, uint32_t from, uint32_t to);
    void setPageName(uint32_t collection, uint32_t index, const std::string& name);
    // One entry per page of the collection in the current section; answers the current page's index.
    uint32_t getCollectionPageNames(uint32_t collection, std::vector<std::string>& names) const;
    uint32_t getPageCollectionCount() const;
    uint32_t getCollectionPageCount(uint32_t collection) const;
    int32_t getCurrentPageIndexOfCollection(uint32_t collection) const;
    // The two above under the reader lock, for callers on another thread than the one that switches templates.
    uint32_t getCollectionPageCountLocked(uint32_t collection) const;
    int32_t getCurrentPageIndexOfCollectionLocked(uint32_t collection) const;
    bool findAssignmentPage(const std::string& id, std::string& pageName, uint32_t& collection, uint32_t& page) const;
    // findAssignmentPage for each id of ids under one reader lock: use(index, collection, page, pageName) for every
    // id that lies on a current page, in the order of ids (index counts every id, found or not; pageName is the
    // page's own name, empty when it has none).
    template <class Ids, class Use> void findAssignmentPagesOfEach(const Ids& ids, Use&& use) const {
        const std::vector<std::string_view> wanted = viewsOf(ids);
        const IdsInStoreOrder batch(wanted);
        std::vector<PagePlace> places(wanted.size());
        ReadLockGuard guard(lock);
        findCurrentPagesHoldingEach(batch, places);
        for (std::size_t index = 0; index < places.size(); ++index)
            if (const PagePlace& place = places[index]; place.page != nullptr)
                use(index, place.collection, place.index, place.page->displayName());
    }
    virtual bool isTemplateOptionEnabled(uint32_t collection) const;
    virtual void setTemplateOptionEnabled(uint32_t collection, bool on);

    // ---- navigation ----
    virtual void selectTemplate(size_t index, bool fromDevice);
    virtual void nextTemplate(bool fromDevice);
    virtual void previousTemplate(bool fromDevice);
    virtual void nextPage(uint32_t collection, bool fromDevice);
    virtual void previousPage(uint32_t collection, bool fromDevice);
    virtual bool selectPage(uint32_t collection, uint32_t page);
    virtual void selectSectionPage(uint32_t collection, uint32_t page, bool fromDevice);
    // True: the button event is consumed and no assignment sees it.
    virtual bool handleNavigationButton(uint32_t controlId, bool pressed);
    virtual bool handleNavigationEncoder(uint32_t, float) { return false; }
    virtual bool handleNavigationWheel(uint32_t, int32_t) { return false; }
    virtual bool handlePadNavigation(uint32_t, uint32_t) { return false; }
    virtual bool isTouchControl(uint32_t) const { return false; }
    virtual bool getNavigationControl(uint8_t kind, uint32_t buttonIndex, NavigationControl& navigation) const;

    // ---- sections and section states ----
    virtual uint32_t getCurrentSection() const;
    virtual void setCurrentSection(uint32_t section);
    virtual uint32_t getSectionCount() const { return 1; }
    virtual void setPendingUpdate(bool pending) { pendingUpdate.store(pending); }
    virtual bool getPendingUpdate() const { return pendingUpdate.load(); }
    void registerSectionState(uint32_t section, int32_t controlIndex, uint32_t key);
    virtual bool getShiftMode(uint32_t section) const;
    virtual void setShiftMode(uint32_t section, bool on);
    virtual void resetShiftModes();
    virtual bool getDeckState(uint32_t section) const;
    virtual void setDeckState(uint32_t section, bool on);
    virtual void resetDeckStates();
    virtual void storeDeckStates();
    virtual void applyShiftModeProperty();
    virtual uint32_t getSectionState(uint32_t section) const;
    virtual void setSectionState(uint32_t section, uint32_t state);
    virtual void selectPageBySectionState(ControllerMap* map, uint32_t section, uint32_t collection);
    virtual bool requestDeviceUpdate();
    virtual bool applyDeviceUpdate(bool notify);

    // ---- LED feedback (no lock of their own; callers hold the writer lock) ----
    virtual bool updateLEDs(const ControllerMap* map, Interfaces::LEDs& leds, uint32_t count);
    virtual bool updateKnobLEDRing(const ControllerMap* map, Interfaces::LEDs& leds, uint32_t controlId,
                                   uint32_t number, bool reversed);
    virtual bool updateKnobLEDRingV1(const ControllerMap* map, Interfaces::LEDs& leds, uint32_t controlId,
                                     uint32_t number, bool reversed);
    virtual bool updateKnobLEDRings(const ControllerMap* map, Interfaces::LEDs& leds, uint32_t count, bool reversed);
    virtual bool updateSegmentDisplay(const ControllerMap* map, Interfaces::LEDDisplay& display, uint32_t controlId,
                                      uint32_t firstDigit);
    virtual bool updateLEDValue(const ControllerMap* map, uint32_t controlId, Interfaces::LevelMeter& meter,
                                uint32_t channel);
    virtual bool updateLEDsFromAssignment(const Assignment* assignment, Interfaces::LevelMeter& meter, uint32_t count);
    virtual bool updateLEDRange(const Assignment* assignment, uint32_t meterA, uint32_t meterB, uint32_t firstLedA,
                                uint32_t firstLedB, uint32_t count, bool interleaved);
    // Colour and brightness of a control whose LED is driven through LED children; hsb is hue, saturation,
    // brightness and the rgb flag.
    virtual bool getLEDColor(const Assignment* assignment, uint32_t& colour, uint32_t& brightness, uint8_t hsb[4],
                             const Assignment* other) const;
    virtual bool updatePageLEDs() { return false; }
    virtual bool updateMappedLEDs() { return false; }
    virtual bool updateNavigationLEDs() { return false; }

    // ---- editor access (works on copies) ----
    virtual bool getAssignmentCopyById(const std::string& id, Assignment& out) const;
    virtual bool getAssignmentCopyByControlId(uint32_t controlId, Assignment& out) const;
    virtual std::string getAssignmentIdOfControl(uint32_t controlId) const;
    // The kind of the current template's assignment with this id, without copying it; false when there is none.
    bool getAssignmentKindById(const std::string& id, int32_t& kind) const;
    // The kind and control id of the current template's assignment with this id, without copying it; false when
    // there is none.
    virtual bool getAssignmentControlById(const std::string& id, int32_t& kind, uint32_t& controlId) const;
    virtual bool hasAssignmentForControl(uint32_t controlId) const;
    virtual bool hasAssignmentWithId(const std::string& id) const;
    virtual void forEachAssignment(AssignmentModifier& visitor);
    virtual bool stripControlNamePrefix(std::string& name) const;
    void setAssignment(const Assignment& assignment, bool copyValues);
    void setAssignments(std::span<const Assignment> assignments);
    // The current template's own store first, then the current page of every collection in the current section.
    Assignment* findAssignmentInCurrentTemplate(const std::string& id) const;
    // The LED children of the assignment with this id (found as findAssignmentInCurrentTemplate finds it), handed to
    // use(std::span<const Assignment* const>) under the reader lock, or to edit(std::span<Assignment* const>) under
    // the writer lock. The children are the template's own LED assignments: a caller never keeps them past the call,
    // so a template replaced meanwhile leaves nothing dangling. False, and nothing called, without such an
    // assignment. Nothing is reported: an edit is followed by the caller's own setAssignment.
    template <class Use> bool readLedChildren(const std::string& id, Use&& use) const {
        ReadLockGuard guard(lock);
        const Assignment* found = findAssignmentInCurrentTemplate(id);
        if (found == nullptr)
            return false;
        use(std::span<const Assignment* const>(found->ledChildren.data(), found->ledChildren.size()));
        return true;
    }
    // readLedChildren for each id of ids under one reader lock: use(index, children) for every id that has an
    // assignment, in the order of ids (index counts every id, found or not).
    template <class Ids, class Use> void readLedChildrenOfEach(const Ids& ids, Use&& use) const {
        const std::vector<std::string_view> wanted = viewsOf(ids);
        const IdsInStoreOrder batch(wanted);
        std::vector<Assignment*> found(wanted.size());
        ReadLockGuard guard(lock);
        findEachInCurrentTemplate(batch, found);
        for (std::size_t index = 0; index < found.size(); ++index)
            if (const Assignment* a = found[index])
                use(index, std::span<const Assignment* const>(a->ledChildren.data(), a->ledChildren.size()));
    }
    template <class Edit> bool editLedChildren(const std::string& id, Edit&& edit) {
        WriteLockGuard guard(lock);
        Assignment* found = findAssignmentInCurrentTemplate(id);
        if (found == nullptr)
            return false;
        edit(std::span<Assignment* const>(found->ledChildren.data(), found->ledChildren.size()));
        return true;
    }
    // The control last reported to the touched-control callback; the editor writes kNoPressedControl after its own
    // selection changes, so that touching the same control again is reported again. Under the writer lock.
    void setLastPressedControl(uint32_t controlId);

    // ---- template properties: a window onto the current template, limited to six keys ----
    void setProperty(const TemplateProperty& property) override { onTemplatePropertyChanged(property); }
    bool getProperty(TemplateProperty& property) const override { return getTemplateProperty(property); }
    bool hasProperty(uint32_t key, uint32_t flags) const override { return hasTemplateProperty(key, flags); }
    virtual void onTemplatePropertyChanged(const TemplateProperty& property);
    virtual bool getTemplateProperty(TemplateProperty& property) const;
    virtual bool hasTemplateProperty(uint32_t key, uint32_t flags) const;
    virtual void setPropertyInAllTemplates(const TemplateProperty& property);

    // ---- process ----
    static uint32_t getProcessId();
    static bool isProcessRunning(uint32_t processId);

    // ---- state the families and the service set ----
    void setDetaching(bool on) { detaching.store(on); }
    bool isDetaching() const { return detaching.load(); }
    void setReloading(bool on) { reloading.store(on); }
    void setInService(bool on) { inService.store(on); }
    void setIgnoreRepeatedConnectionState(bool on) { ignoreRepeatedConnectionState.store(on); }
    void setTouchstripRange(uint16_t range) { touchstripRange.store(range); }
    bool getDeviceState() const { return deviceState.load(); }
    bool isConnected() const { return connected.load(); }
    ControllerBase* getController() const { return controller.load(); }
    uint32_t getLastTouchedControl() const { return lastTouchedControl; }
    const std::string& getDeviceName() const { return deviceName; }

protected:
    friend class TemplateStore;

    // The save and reload of the device-state operations, which run on the thread that delivers device events and
    // so never wait for the lock file: a save goes on without it (the file is replaced whole either way); a reload
    // that finds another writer at work reads nothing and answers false, leaving the file to the next reload.
    bool saveTemplatesWithoutWaiting();
    bool reloadTemplatesWithoutWaiting();

    // The switching steps: remembers the current pages, deactivates the old template (when asked), makes target
    // current, applies its MIDI port, carries page values over and reports kind 2. Inside the writer lock.
    void switchTemplate(ControllerMap* target, bool deactivateOld);
    // Tells the proxy the MIDI usage the current template's port selects.
    void applyTemplateMidiPort();
    // Keeps the first change kind 1-5 as the modified mark.
    void keepModifiedMark(const MapChange& change);
    // The device is present and the handler is neither detaching nor reloading: its outputs may be sent.
    bool mayUpdateDevice() const { return !detaching.load() && !reloading.load() && deviceState.load(); }
    // The common tail of the event operations: sends the words, feeds them back into the template and reports MIDI
    // activity. Inside the writer lock.
    void sendCollected(std::span<const uint32_t> words);
    void reportChange(uint32_t kind, uint32_t collection = 0) { onMapChanged(MapChange{kind, collection}); }
    // ChangeValues from control events: only assignment values moved.
    void reportValueChange() { onMapChanged(MapChange{ChangeValues, 0, true}); }
    int32_t indexOfTemplate(const ControllerMap* map) const;
    // The LED of one button as updateLEDs computes it (navigation colours, LED children, lit state); true when it
    // changed. No lock of its own.
    bool updateButtonLED(const ControllerMap& map, Interfaces::LEDs& leds, uint32_t button, const Assignment& a,
                         uint32_t led) const;
    bool sectionHasMoreThanOneState() const { return sectionStates.size() > 1; }
    const SectionStateEntry* findSectionState(uint32_t section, uint32_t key) const;
    // Makes page deck × 2 + shift of collection 0 current in a section; true when the page changed.
    bool applySectionPage(uint32_t section);
    bool navigationWraps() const;
    // Moves the current page of the collection (current section) to index, with deactivation, value carry-over,
    // kind 4; false when nothing changed. Inside the writer lock.
    bool changeCollectionPage(uint32_t collection, uint32_t index);

    std::atomic<ControllerBase*> controller;
    std::atomic<bool> detaching{false};
    std::atomic<bool> connectionChanging{false};
    std::atomic<bool> deviceState{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> inService{false};
    std::atomic<bool> ignoreRepeatedConnectionState{false};
    std::atomic<uint32_t> pendingChangeKind{0};
    std::atomic<uint32_t> currentSection{0};
    std::atomic<bool> pendingUpdate{false};
    mutable ReadWriteLock lock;
    std::map<uint32_t, std::map<uint32_t, SectionStateEntry>> sectionStates;
    uint32_t lastTouchedControl = 0;
    uint32_t lastPressedControl = kNoPressedControl;
    ControllerMap* currentTemplate = nullptr;
    std::string deviceName;
    std::atomic<uint64_t> templateFileTime{0}; // the template file's version stamp when last loaded or saved
    std::vector<std::unique_ptr<ControllerMap>> templates;
    std::atomic<bool> reloading{false};
    std::atomic<bool> skipEncoderNavigation{false};
    std::atomic<bool> skipWheelNavigation{false};
    std::atomic<uint16_t> touchstripRange{kDefaultTouchstripRange};

private:
    // Says a failed save of the template collection once (a log line and the callback), and forgets what it said
    // once a save succeeds; answers saved.
    bool reportedSave(bool saved, const std::string& failure);

    std::mutex saveFailureMutex;
    std::string saidSaveFailure; // the failure last said, until a save succeeds

    SectionStateEntry* findSectionState(uint32_t section, uint32_t key);
    void storeSectionState(uint32_t section, uint32_t key, bool on);
    void clearSectionStates(uint32_t key);
    // Next (forward) or previous template or page by the wrap rule.
    void stepTemplate(bool forward, bool fromDevice);
    void stepPage(uint32_t collection, bool forward, bool fromDevice);
    // The frame of the plain event operations: under the writer lock, every entry whose control (class | index)
    // has an assignment is reported as touched and, when the assignment is enabled, handed to act; then sending
    // and the kind-5 report.
    template <class Entries, class Act> void dispatchEntries(const Entries& entries, uint32_t controlClass, Act act);
    // The current page of section 0 that holds the id, with its collection and index; null when none does. No lock
    // of its own.
    const AssignmentMap* findCurrentPageHolding(const std::string& id, uint32_t& collection, uint32_t& page) const;
    // What findCurrentPageHolding answers for one id.
    struct PagePlace {
        const AssignmentMap* page = nullptr;
        uint32_t collection = 0;
        uint32_t index = 0;
    };
    // findCurrentPageHolding and findAssignmentInCurrentTemplate for each of ids, into the same place of places or
    // found: the same answers, each store walked once for all the ids (the pages' lookups are their stores', as for
    // every kind of page). No lock of their own.
    void findCurrentPagesHoldingEach(const IdsInStoreOrder& ids, std::span<PagePlace> places) const;
    void findEachInCurrentTemplate(const IdsInStoreOrder& ids, std::span<Assignment*> found) const;
    template <class Ids> static std::vector<std::string_view> viewsOf(const Ids& ids) {
        std::vector<std::string_view> views;
        for (const std::string& id : ids)
            views.emplace_back(id);
        return views;
    }

    // MIDI words collected by the event operation that holds the writer lock.
    MidiWords m_eventWords;
};

// What the template-file, template-XML and screen code does with a handler's templates beyond its public interface:
// read them under the reader lock, install templates built apart under the writer lock, and keep the file's state.
// Each operation takes the lock it needs, so none may be called while the caller holds the handler's lock, except
// those marked for callers that hold it.
class TemplateStore {
public:
    using TemplateList = std::vector<std::unique_ptr<ControllerMap>>;
    // A page index that stands for the collection's current page.
    static constexpr uint32_t kCurrentPage = 0xFFFFFFFFu;
    // A template index outside every list, for reading the current template.
    static constexpr size_t kCurrentTemplate = SIZE_MAX;
    // What a template index outside the list addresses.
    enum class OutsideList { Nothing, CurrentTemplate };

    explicit TemplateStore(MapHandler& handler) : m_handler(handler) {}

    // ---- under the reader lock ----
    // Calls use with the template at index, or, for an index outside the list, with the current template or null.
    void readTemplate(size_t index, OutsideList outside, const std::function<void(const ControllerMap*)>& use) const;
    // Calls use with the whole list and the position of the current template (0 when it is not in the list).
    void readTemplates(const std::function<void(const TemplateList&, size_t currentIndex)>& use) const;
    // The page the page operations address: collection `collection` of the current template in the current section,
    // the page at pageIndex or the current page for kCurrentPage. False, and use not called, when there is none.
    bool readPage(uint32_t collection, uint32_t pageIndex, const std::function<void(const AssignmentMap&)>& use) const;

    // ---- under the writer lock ----
    // The same page, for editing; answers edit's result, or false when there is no such page.
    bool editPage(uint32_t collection, uint32_t pageIndex, const std::function<bool(AssignmentMap&)>& edit);
    // A new page appended to the collection of the current section, made current and filled by fill, then moved to
    // position when that is a page index; the page that was current is deactivated. A fill that answers false
    // removes the page again and keeps the current page. Reported as a page-list change; false when nothing was
    // added.
    bool insertPage(uint32_t collection, size_t position, const std::function<bool(AssignmentMap&)>& fill);
    // A template list read from a file (not empty): added after the templates there are (append) or in their place. The
    // template at currentIndex of the whole list becomes current (the first when there is none), the handler's own
    // list-wrap property takes listWrap and the current template's MIDI port is applied. Replaced templates are
    // destroyed after the lock is released.
    void installTemplates(TemplateList read, bool append, size_t currentIndex, uint32_t listWrap);
    // A template read from XML for the one that stood at index (null: none): it takes that template's place when it
    // is still there (and becomes current when that one was); otherwise it is added at the end and becomes current.
    // The press and touch filters are reset, the MIDI port applied and the template list reported changed.
    // False, and nothing changed, when the read template would be added to a full list.
    bool installReadTemplate(const ControllerMap* replaced, size_t index, std::unique_ptr<ControllerMap> read);
    // An imported template in place of `replaced` wherever that one now is; it becomes current when that one was.
    // Reported as a change of the current template. False when `replaced` is no longer in the list.
    bool replaceTemplate(const ControllerMap* replaced, std::unique_ptr<ControllerMap> imported);
    // A copy inserted at position (at most the list's size), made current when asked; reported as a list change.
    // False, and nothing inserted, when the list is full (kMaxTemplatesPerController).
    bool insertTemplate(std::unique_ptr<ControllerMap> copy, size_t position, bool makeCurrent);
    // Applies the current template's MIDI port again.
    void reapplyMidiPort();
    // Reports a refresh of everything shown (change kind ChangeRefresh); resetTouchFilter also forgets the last touched
    // control, so that the next touch shows its page again.
    void reportRefresh(bool resetTouchFilter);

    // ---- for callers that hold the handler's lock already ----
    const TemplateList& templatesHeld() const { return m_handler.templates; }

    // ---- the template file's state (no lock) ----
    uint64_t templateFileTime() const { return m_handler.templateFileTime.load(); }
    void setTemplateFileTime(uint64_t stamp) { m_handler.templateFileTime.store(stamp); }
    // Takes the modified mark (the first change kind 1-5 since it was last taken, or 0) and clears it.
    uint32_t takeModifiedMark() { return m_handler.pendingChangeKind.exchange(0); }
    // Puts a taken mark back after a failed save, unless an edit made meanwhile has set its own.
    void restoreModifiedMark(uint32_t mark);

private:
    MapHandler& m_handler;
};

} // namespace OV::QHL2
