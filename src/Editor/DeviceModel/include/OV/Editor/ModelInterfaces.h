#pragma once

// The interfaces through which the main window, the inspector, the device pictures and the automation server reach a
// device model. They form one chain (event notifier, assignments, pages, templates, device binding) beside small
// side interfaces (sections, units, device properties, device arrival and removal); OV::Model implements them all.

#include "OV/Editor/AsynchronousEvents.h"
#include "OV/Editor/Selection.h"
#include "OV/GP/Signal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OV::QHL2 {
class Controller;
class MapHandler;

// A receiver of device arrival and removal, by the name under which the service announces the device.
class SubscriptionCallback {
public:
    virtual ~SubscriptionCallback() = default;
    virtual void onDeviceAdded(const std::string& deviceName) = 0;
    virtual void onDeviceRemoved(const std::string& deviceName) = 0;
};
} // namespace OV::QHL2

namespace OV {

class IControllerManager;

// What changed in the selected assignments: their own settings (0) or the template's properties (1). The editing
// notification counts the two apart.
enum class SelectionContentUpdateScope : uint8_t { Assignments = 0, Templates = 1 };

class ISelectionChangeNotifier {
public:
    virtual ~ISelectionChangeNotifier() = default;

    GP::Signal<void()> selectionChanged;
    GP::Signal<void(SelectionContentUpdateScope)> selectionContentUpdated;
};

class IEditingChangeNotifier : public ISelectionChangeNotifier {
public:
    // The first edit of a scope after the counters were armed: (model, scope is Templates).
    GP::Signal<void(const Model*, bool)> editingChanged;
    // Mutes the editing notification while true (a template file being loaded). UI thread only.
    bool editingSuspended = false;

    // What the selection holds: assignments (0) or key zones (1, keyboards with key zones).
    virtual uint32_t getEditingTarget() const { return 0; }
};

// Assignments and the selection. The selection holds, per device section, copies of the selected controls'
// assignments (SelectionEntry); the inspector reads and edits the copies and writes them back in one commit. Every
// operation runs on the UI thread; the selection has no lock of its own.
class IAssignmentSupport : public IAsynchronousEventNotifier, public IEditingChangeNotifier {
public:
    // The map handler's copy of the assignment with this id (or bound to this device control id) in the current
    // template; false when there is none. The copy holds no LED children.
    virtual bool getAssignment(const std::string& id, QHL2::Assignment& out) const;
    virtual bool getAssignmentByControlId(uint32_t controlId, QHL2::Assignment& out) const;
    // Names every selected control with this id and writes it into the map handler.
    virtual void renameAssignment(const std::string& id, const std::string& name) = 0;
    // Family hooks of the inspector's action panels.
    virtual bool isActionAvailable(uint8_t) const { return true; }
    virtual bool isActionEditable(uint8_t) const { return true; }
    // A hint shown under the action's panel; false: none.
    virtual bool getActionHint(uint8_t, std::string&) const { return false; }
    // A click on a control of the device picture.
    virtual void selectControlMode(const std::string& id, AssignmentSelectionMode mode) = 0;
    // Replaces the selection by the biggest group of one kind among the ids; false when none has an assignment.
    virtual bool selectControls(const std::vector<std::string>& ids) = 0;
    // The family selects its default control (the groove boxes "Pad1"); nothing by default.
    virtual void selectDefaultControl() {}
    // The selected controls' common id without the family's prefix, or mixed.
    virtual SelectionState<std::string> getSelectionName() const = 0;
    // What the current entry's action does ("Turn", "Push", "Touch", ...); empty without a current entry.
    virtual std::string getActionName(uint8_t action) const = 0;
    // Links one or two controls to a main control: the inspector edits them as its actions 1 and 2.
    virtual void addLinkedControl(const std::string& mainControl, const std::string& linkedControl,
                                  const std::string& secondLinkedControl = std::string());
    virtual void clearLinkedControls();
    // Copies of the main control's linked assignments that exist, in link order; false when the control is no main
    // control (out untouched) or none of its links has an assignment.
    virtual bool getLinkedAssignments(const std::string& mainControl, std::vector<QHL2::Assignment>& out) const;
    // The 1-based position of id in the first link list that holds it, with that list's main control; 0 when id is
    // linked to no control (mainControl untouched).
    virtual uint8_t findLinkedGroup(const std::string& id, std::string& mainControl) const;

    virtual QHL2::MapHandler& getMapHandler() = 0;
    virtual const QHL2::MapHandler& getMapHandler() const = 0;

    // Counts edits of each scope; connected to selectionContentUpdated. See Model.cpp.
    void onSelectionContentChanged(SelectionContentUpdateScope scope);

    // Per device section (all four lists have one element per section): the selection, the selection saved before
    // a template or page change, the current entry (any value outside the selection means none; it may hold a
    // touched control id until the touch selects), and a touched control id that is ignored.
    std::vector<SelectionList> currentSelection{1};
    std::vector<SelectionList> previousSelection{1};
    std::vector<int64_t> currentEntryIndex{-1};
    std::vector<uint32_t> ignoredTouchId{0xFFFFFFFFu};
    // The id of the last single selection, and a control touched on the device whose selection waits for the next
    // UI tick (0: none).
    std::string lastSelectedControl;
    uint32_t pendingControlId = 0;
    // main control -> its linked controls, in the order linked.
    std::map<std::string, std::vector<std::string>> linkedControls;
    // Per scope: edits counted since arming (0); all ones once the scope reported (disarmed).
    std::array<uint64_t, 2> editingCountdown{0, 0};

protected:
    explicit IAssignmentSupport(Model* source);

private:
    GP::ScopedConnection m_editingCounter;
};

// The page sets of the current template as the main window, the device pictures and the automation server see
// them. Families replace the defaults.
class IPagesSupport : public IAssignmentSupport {
public:
    // "Page".
    virtual std::string getPageSetName(uint32_t pageSet) const;
    // The page-set name and the 1-based page number: "Page 1".
    virtual std::string getPageName(uint32_t pageSet, uint32_t index) const;
    // "Group" for kind 1, else "Page".
    virtual std::string getPageSetKindName(uint32_t kind) const;
    virtual bool isPageSetVisible(uint32_t pageSet) const { return pageSet == 0; }
    virtual bool isPageSetEnabled(uint32_t pageSet) const { return pageSet == 0; }
    virtual void setPageSetEnabled(uint32_t, bool, uint64_t) {}
    virtual uint32_t getPageSetCount() const { return 1; }
    // kUnlimitedPages (which never limits, compared unsigned), or 2 for page set 0 of a template with 'MpSm'.
    virtual int64_t getMaxPageCount(uint32_t pageSet) const;
    // False for a template with 'MpSm'.
    virtual bool isPageCountEditable() const;
    virtual bool canDeletePage(int32_t count) const { return count > 0; }
    // The map handler's current device section.
    virtual uint32_t getCurrentSection() const;
    virtual bool hasFamilyOption() const { return false; }

    static constexpr int64_t kUnlimitedPages = -1;
    // The template property that limits page set 0 to two pages.
    static constexpr uint32_t kSmallPageSetProperty = 0x4D70536D; // 'MpSm'

    GP::Signal<void(bool)> sectionChanged;
    GP::Signal<void(uint32_t pageSet, bool fromDevice)> pageListChanged;
    GP::Signal<void(uint32_t pageSet, bool fromDevice)> currentPageChanged;
    // A family's setPageSetEnabled switched a page set on or off.
    GP::Signal<void(uint32_t pageSet, bool enabled)> pageSetEnabledChanged;

protected:
    using IAssignmentSupport::IAssignmentSupport;
};

class ITemplateSupport : public IPagesSupport {
public:
    GP::Signal<void(bool fromDevice)> templateChanged;
    GP::Signal<void()> templateListChanged;

protected:
    using IPagesSupport::IPagesSupport;
};

class IMultiSectionSupport {
public:
    virtual uint32_t getSectionCount() const = 0;

protected:
    ~IMultiSectionSupport() = default;
};

// The units of a family that a device can be moved to, as the family keeps them.
class UnitRegistry {
public:
    virtual ~UnitRegistry() = default;
    // Adds the indices of the units that the family reports.
    virtual void collectUnits(std::set<uint32_t>& units) = 0;
};

// Units of a family of which several can be attached at once. The model's defaults describe a family of one unit
// without a master; masters and instances replace them.
class IMultiControllerSupport {
public:
    using InstancesChangedCallback = std::function<void()>;
    using InstanceCallback = std::function<void(uint32_t unit)>;

    virtual ~IMultiControllerSupport() = default;
    // How many units of the family can be attached at once.
    virtual uint32_t getMaxUnitCount() const { return 1; }
    // How many units the model's family has: as many as can be attached unless a family says otherwise.
    virtual uint32_t getUnitCount() const { return getMaxUnitCount(); }
    // The family's unit registry; none unless a family keeps one.
    virtual UnitRegistry* getUnitRegistry() { return nullptr; }
    virtual uint32_t getUnitIndex() const = 0;
    virtual void setUnitIndex(uint32_t unit) = 0;
    // Adds the units of the family that no device holds; nothing for a model without units.
    virtual void getFreeUnits(std::set<uint32_t>&) {}
    virtual IMultiControllerSupport* getMaster() { return nullptr; }
    virtual void setManager(IControllerManager*) {}
    virtual void releaseManager() {}
    virtual IControllerManager* getManager() const { return nullptr; }
    // The main port of the service that announced the family's next arrival: the master attaches the device through
    // a connection of its own to that port (empty: the proxy's own port). A model without units ignores it.
    virtual void setServicePortName(std::string) {}
    // A model without units drops the callables.
    virtual void setInstancesChangedCallback(InstancesChangedCallback) {}
    virtual void setInstanceCallback(InstanceCallback) {}
};

// Properties of the device itself (not of a template) that some families expose.
class IModelDevicePropertiesSupport {
public:
    virtual ~IModelDevicePropertiesSupport() = default;
    virtual void setDeviceProperty(const PropertyRecord&) {}
    // Fills the value and answers true when the family handles the key.
    virtual bool getDeviceProperty(PropertyRecord&) { return false; }
    virtual bool hasDeviceProperty(uint32_t) const { return false; }
    // Sets the property when the family handles its key; nothing otherwise.
    virtual void updateDeviceProperty(const PropertyRecord& property) {
        if (hasDeviceProperty(property.key))
            setDeviceProperty(property);
    }
    // Sets an integer property of that key; the preference panels' rows write through it.
    void setIntDeviceProperty(uint32_t key, uint32_t value) {
        setDeviceProperty(PropertyRecord::ofUnsigned(key, value));
    }
};

// The model of one family (or one unit of a family): the assignment, page and template chain, and the binding to a
// device through the family's device proxy.
class IModel : public ITemplateSupport,
               public IMultiSectionSupport,
               public IMultiControllerSupport,
               public IModelDevicePropertiesSupport,
               public QHL2::SubscriptionCallback {
public:
    // The family's USB product id.
    virtual uint16_t getProductId() const = 0;
    // Whether a device of this product belongs to the family: its own product unless the family has several sizes.
    virtual bool handlesProduct(uint32_t productId) const { return productId == getProductId(); }
    // The device proxy, or null; the pointer is not kept alive by the call (take getControllerShared for that).
    virtual QHL2::Controller* getController() = 0;
    virtual const QHL2::Controller* getController() const = 0;
    virtual std::shared_ptr<QHL2::Controller> getControllerShared() const { return {}; }
    // Adopts the proxy as its sole owner when it is of the family's class; otherwise destroys it and keeps none. The
    // proxy stored before is released either way.
    virtual void setController(std::unique_ptr<QHL2::Controller>) {}
    virtual void releaseController() = 0;
    virtual std::string getDisplayName() const = 0;
    // The client mode ("strt" or "inst") through the proxy; false without a proxy or connection.
    virtual bool sendToController(uint32_t mode);
    // False while a detach of the proxy runs.
    virtual bool isConnected() const;
    // Emits connectedSignal on a change, on the calling thread.
    virtual void setConnected(bool on);
    virtual bool isFocused() const { return focused.load(); }
    virtual void setFocused(bool on);
    virtual bool isEnabled() const { return true; }
    // The family's device description file name; none by default.
    virtual std::string getDeviceFileName() const { return {}; }
    // Looked up once: whether the device description file is installed.
    virtual bool isDeviceDescriptionInstalled();
    virtual bool getMapUpdateMode() const;
    // Whether the device can keep the current template as the one it uses without the editor, and the request to
    // store it there; neither by default.
    virtual bool supportsStandaloneDefault() const { return false; }
    virtual void storeStandaloneDefault() {}
    // Whether the main window shows this model's MIDI activity.
    virtual bool showsMidiActivity() const { return true; }
    // Whether the templates bar offers the choice of the MIDI port ('MpMp'); only a family with two MIDI ports does.
    virtual bool offersMidiPortChoice() const { return false; }

    uint32_t getSectionCount() const override { return 1; }
    uint32_t getUnitIndex() const override { return unitIndex.load(); }
    void setUnitIndex(uint32_t unit) override { unitIndex.store(unit); }
    void onDeviceAdded(const std::string&) override {}
    void onDeviceRemoved(const std::string&) override {}

    std::atomic<uint32_t> unitIndex{0};
    // Menu group of the device menu: 1 groove box, 2 DJ controller, 0 other.
    uint32_t controllerGroup = 0;
    // Family index: the family's row of the registered file types.
    const uint32_t kind;
    std::atomic<bool> connected{false};
    std::atomic<bool> focused{false};
    std::atomic<bool> deviceDescriptionChecked{false};
    std::atomic<bool> deviceDescriptionInstalled{false};
    GP::Signal<void(Model*, bool)> connectedSignal;
    GP::Signal<void(Model*, bool)> focusedSignal;

protected:
    IModel(Model* source, uint32_t familyIndex) : ITemplateSupport(source), kind(familyIndex) {}
    // False while a detach of the device proxy runs.
    virtual bool isDetaching() const = 0;
    // Whether a device description file of that name is installed.
    virtual bool findDeviceDescriptionFile(const std::string& fileName) const;
};

} // namespace OV
