#pragma once

// The interfaces through which the main window, the inspector, the device pictures and the automation server reach a
// device model. They form one chain (event notifier, assignments, pages, templates, device binding) beside small
// side interfaces (sections, units, device properties, device arrival and removal); OV::Model implements them all.

#include "OV/Editor/AsynchronousEvents.h"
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

class ControllerManager;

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
};

// Assignments and selection. The selection itself comes with the inspector's operations; here are the parts the
// rest of the model needs: the map handler, the linked controls and the editing counters.
class IAssignmentSupport : public IAsynchronousEventNotifier, public IEditingChangeNotifier {
public:
    // The family selects its default control (the groove boxes "Pad1"); nothing by default.
    virtual void selectDefaultControl() {}
    // Links a control to a main control: the inspector edits them together.
    virtual void addLinkedControl(const std::string& mainControl, const std::string& linkedControl);
    virtual void clearLinkedControls();

    virtual QHL2::MapHandler& getMapHandler() = 0;
    virtual const QHL2::MapHandler& getMapHandler() const = 0;

    // Counts edits of each scope; connected to selectionContentUpdated. See Model.cpp.
    void onSelectionContentChanged(SelectionContentUpdateScope scope);

    // main control -> its linked controls, in the order linked.
    std::map<std::string, std::vector<std::string>> linkedControls;
    // Per scope: edits counted since arming (0); all ones once the scope reported (disarmed).
    std::array<uint64_t, 2> editingCountdown{0, 0};

protected:
    explicit IAssignmentSupport(Model* source);

private:
    GP::ScopedConnection m_editingCounter;
};

class IPagesSupport : public IAssignmentSupport {
public:
    GP::Signal<void(bool)> sectionChanged;
    GP::Signal<void(uint32_t pageSet, bool)> pageListChanged;
    GP::Signal<void(uint32_t pageSet, bool)> currentPageChanged;

protected:
    using IAssignmentSupport::IAssignmentSupport;
};

class ITemplateSupport : public IPagesSupport {
public:
    GP::Signal<void(bool)> templateChanged;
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

// Units of a family of which several can be attached at once. The model's defaults describe a family of one unit
// without a master; masters and instances replace them.
class IMultiControllerSupport {
public:
    using InstancesChangedCallback = std::function<void()>;
    using InstanceCallback = std::function<void(uint32_t unit)>;

    virtual ~IMultiControllerSupport() = default;
    // How many units of the family can be attached at once.
    virtual uint32_t getMaxUnitCount() const { return 1; }
    virtual uint32_t getUnitIndex() const = 0;
    virtual void setUnitIndex(uint32_t unit) = 0;
    virtual void collectFreeUnits(std::set<uint32_t>&) {}
    virtual IMultiControllerSupport* getMaster() { return nullptr; }
    virtual void setManager(ControllerManager*) {}
    virtual void releaseManager() {}
    virtual ControllerManager* getManager() const { return nullptr; }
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
