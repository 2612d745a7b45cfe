// The map handler follows the device and connection state, passes device values on to the editor, and gives the
// editor copies of assignments and takes changed ones back.

#include "OV/QHL2/MapHandler.h"

#include "OV/QHL2/Controller.h"

#include <chrono>
#include <optional>
#include <thread>

namespace OV::QHL2 {

namespace {

// The editor's pause before it takes a connection change on.
constexpr auto kEditorConnectionPause = std::chrono::milliseconds(200);

// Sets a flag for the lifetime of the scope, and wakes whoever waits for it to clear at the end.
class FlagScope {
public:
    // The flag is up as soon as the object exists, so everything after the declaration in the
    // owning scope runs with it set.
    explicit FlagScope(std::atomic<bool>& flag) : m_flag(flag) { m_flag.store(true); }
    // The destructor also runs on an early return, so no path can leave the flag up. The store
    // comes before the wake-up, because an atomic wait that still finds the old value goes back to
    // sleep.
    ~FlagScope() {
        m_flag.store(false);
        m_flag.notify_all();
    }
    // A copy would clear the flag when it ends, while the first scope still runs.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace

// --- device values ---

void MapHandler::onValueChangedU(uint32_t key, uint32_t value) {
    // A value goes on only while the handler is not detaching, the device is on and a callback is
    // set. Key 0 and keys outside deviceValueKeys() are dropped without a report.
    if (detaching.load() || !deviceState.load() || !propertyChangedCallback || key == 0 ||
        deviceValueKeys().count(key) == 0)
        return;
    propertyChangedCallback(TemplateProperty{value, key, PropertyUnsigned, 0});
}

void MapHandler::onValueChangedF(uint32_t key, float value) {
    if (detaching.load() || !deviceState.load() || !propertyChangedCallback || key == 0 ||
        deviceValueKeys().count(key) == 0)
        return;
    propertyChangedCallback(TemplateProperty::ofFloat(key, value, 0));
}

// --- device and connection state ---

void MapHandler::setController(ControllerBase* proxy) {
    // The connection is dropped before the new proxy becomes visible, so the old proxy's
    // connection is not taken for the new one's. The device state stays as it was.
    connected.store(false);
    controller.store(proxy);
}

// The proxy has to be in place first, because the state change talks to it through the controller
// member. The connection is down after setController, so the templates and the full refresh wait
// for a later connection event.
void MapHandler::attachController(ControllerBase* proxy, bool on) {
    setController(proxy);
    onDeviceStateChanged(on);
}

void MapHandler::onDeviceStateChanged(bool on) {
    // A connection change that runs goes first; this one goes on as soon as that has ended.
    while (connectionChanging.load())
        connectionChanging.wait(true);
    // A repeated state ends here, without saving, reloading or calling back.
    if (on == deviceState.load())
        return;
    deviceState.store(on);
    // This runs on the proxy's receive thread, which delivers every device event: it never waits for the lock file.
    if (!inService.load()) {
        // Outside service, losing a connected device saves the templates and its return loads
        // nothing. In service it is the other way round: the return reloads and the loss saves
        // nothing.
        if (!on && connected.load())
            saveTemplatesWithoutWaiting();
    } else if (on && connected.load()) {
        reloadTemplatesWithoutWaiting();
    }
    updateTransportState(deviceState.load(), connected.load());
    if (deviceChangedCallback)
        deviceChangedCallback(on);
    // Both states are read again here and both must be up, since the refresh writes to the device.
    if (deviceState.load() && connected.load())
        refreshAll();
}

void MapHandler::onConnectionStateChanged(bool state) {
    // From here until the return, a device state change waits in onDeviceStateChanged, so the two
    // sequences of saving, reloading and refreshing do not mix.
    FlagScope changing(connectionChanging);
    // Repeats are dropped only when the option is set. Otherwise a repeated state runs the whole
    // sequence again, including the save or reload.
    if (ignoreRepeatedConnectionState.load() && connected.load() == state)
        return;
    // The pause is taken with the flag up but without the handler's lock, so it holds back device
    // state changes and not the readers of the template.
    if (!inService.load())
        std::this_thread::sleep_for(kEditorConnectionPause);
    connected.store(state);
    // On the proxy's receive thread, like the device state: no wait for the lock file.
    if (state)
        reloadTemplatesWithoutWaiting();
    else
        saveTemplatesWithoutWaiting();
    updateTransportState(deviceState.load(), connected.load());
    if (deviceState.load() && connected.load())
        refreshAll();
    if (focusChangedCallback)
        focusChangedCallback(state);
}

// Applies the current template's transport and shift settings to the proxy. It does nothing while
// templates reload or the device is off.
void MapHandler::updateTransportState(bool on, bool isConnected) {
    if (reloading.load() || !on)
        return;
    // Empty means that the template has no such property; the proxy's setting is then left alone,
    // which differs from a property with the value 0.
    std::optional<bool> hostTransport;
    {
        // The lock covers only the look at the template and is released before the proxy is
        // called.
        ReadLockGuard guard(lock);
        if (currentTemplate != nullptr && currentTemplate->hasProperty(PropertyKey::HandleTransport, 0))
            hostTransport = currentTemplate->getIntProperty(PropertyKey::HandleTransport, 0) != 0;
    }
    ControllerBase* proxy = controller.load();
    if (proxy == nullptr)
        return;
    if (hostTransport.has_value())
        proxy->setHostTransportControl(*hostTransport);
    applyShiftModeProperty();
    // Each flag lets one message past the navigation: the next encoder or wheel message finds it
    // set, clears it and goes straight to the assignments.
    skipEncoderNavigation.store(true);
    skipWheelNavigation.store(true);
    if (isConnected) {
        WriteLockGuard guard(lock);
        reportChange(ChangeRefresh);
    }
}

void MapHandler::refreshAll() {
    if (!mayUpdateDevice())
        return;
    // The change is reported before the flush and under the same lock, so no event can alter the
    // template between the two.
    WriteLockGuard guard(lock);
    reportChange(ChangeTemplateList);
    if (ControllerBase* proxy = controller.load())
        if (Interfaces::LEDs* leds = proxy->getLEDs())
            leds->flush(true);
}

// --- editor access ---

Assignment* MapHandler::findAssignmentInCurrentTemplate(const std::string& id) const {
    // Takes no lock itself: the caller must hold it, and must not use the pointer after letting it
    // go. The result is not const although the method is, because setAssignment writes through it.
    const ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return nullptr;
    // The template's own store comes first, so an id that also occurs on a page resolves to the
    // template's assignment. The pages searched after it are the current ones of the current
    // section only.
    if (Assignment* own = map->IMapAssignmentStorage::findAssignmentById(id))
        return own;
    const uint32_t section = currentSection.load();
    for (uint32_t c = 0; c < map->getPageCollectionCount(); ++c)
        if (const AssignmentMap* page = map->getCurrentPage(c, section))
            if (Assignment* found = page->findAssignmentById(id))
                return found;
    return nullptr;
}

// Looks up many ids in one pass over the same places as the single search: the template's store,
// then each collection's current page. Without a template, the entries of found stay as the caller
// set them.
void MapHandler::findEachInCurrentTemplate(const IdsInStoreOrder& ids, std::span<Assignment*> found) const {
    const ControllerMap* map = currentTemplate;
    if (map == nullptr)
        return;
    map->findEachInStoreById(ids, found);
    const uint32_t section = currentSection.load();
    for (uint32_t c = 0; c < map->getPageCollectionCount(); ++c)
        if (const AssignmentMap* page = map->getCurrentPage(c, section))
            page->findEachInStoreById(ids, found);
}

bool MapHandler::getAssignmentCopyById(const std::string& id, Assignment& out) const {
    ReadLockGuard guard(lock);
    const Assignment* found = findAssignmentInCurrentTemplate(id);
    if (found == nullptr)
        return false;
    // The copy is made under the lock, so the editor gets a consistent assignment that it can keep
    // afterwards. When nothing is found, out stays untouched.
    out.copyFrom(*found);
    return true;
}

bool MapHandler::getAssignmentKindById(const std::string& id, int32_t& kind) const {
    ReadLockGuard guard(lock);
    const Assignment* found = findAssignmentInCurrentTemplate(id);
    if (found == nullptr)
        return false;
    kind = found->kind;
    return true;
}

bool MapHandler::getAssignmentControlById(const std::string& id, int32_t& kind, uint32_t& controlId) const {
    ReadLockGuard guard(lock);
    const Assignment* found = findAssignmentInCurrentTemplate(id);
    if (found == nullptr)
        return false;
    kind = found->kind;
    controlId = found->controlId;
    return true;
}

bool MapHandler::getAssignmentCopyByControlId(uint32_t controlId, Assignment& out) const {
    ReadLockGuard guard(lock);
    const Assignment* found =
        currentTemplate == nullptr ? nullptr : currentTemplate->findAssignmentByControlId(controlId);
    if (found == nullptr)
        return false;
    out.copyFrom(*found);
    return true;
}

std::string MapHandler::getAssignmentIdOfControl(uint32_t controlId) const {
    ReadLockGuard guard(lock);
    const Assignment* found =
        currentTemplate == nullptr ? nullptr : currentTemplate->findAssignmentByControlId(controlId);
    // An empty string stands for both no template and no assignment on this control.
    return found == nullptr ? std::string() : found->id;
}

bool MapHandler::hasAssignmentForControl(uint32_t controlId) const {
    ReadLockGuard guard(lock);
    return currentTemplate != nullptr &&
           currentTemplate->findAssignment(controlId, static_cast<int32_t>(currentSection.load()));
}

bool MapHandler::hasAssignmentWithId(const std::string& id) const {
    ReadLockGuard guard(lock);
    return findAssignmentInCurrentTemplate(id) != nullptr;
}

void MapHandler::forEachAssignment(AssignmentModifier& visitor) {
    {
        // The visitor runs with the writer lock held. The block ends before saving and notifying,
        // so neither runs under this lock.
        WriteLockGuard guard(lock);
        if (currentTemplate != nullptr)
            currentTemplate->forEachAssignment(visitor);
    }
    saveTemplates();
    notifyTemplateChanged(false);
}

bool MapHandler::stripControlNamePrefix(std::string& name) const {
    ReadLockGuard guard(lock);
    return currentTemplate != nullptr && currentTemplate->stripControlNamePrefix(name);
}

void MapHandler::setLastPressedControl(uint32_t controlId) {
    WriteLockGuard guard(lock);
    // This is the value reportTouchedControl compares with, so a following press of the same
    // control does not call controlTouchedCallback.
    lastPressedControl = controlId;
}

// Writes the editor's copy back to the assignment with the same id. The settings go over each
// time, the current values only on request; an unknown id changes nothing and reports nothing.
void MapHandler::setAssignment(const Assignment& assignment, bool copyValues) {
    WriteLockGuard guard(lock);
    Assignment* target = findAssignmentInCurrentTemplate(assignment.id);
    if (target == nullptr)
        return;
    target->assignSettingsFrom(assignment, true);
    if (copyValues)
        target->copyValuesFrom(assignment);
    reportChange(ChangeValues);
}

void MapHandler::setAssignments(std::span<const Assignment> assignments) {
    // One lock and at most one report serve the whole batch, so readers see all the changes or
    // none. Ids that are not found are skipped, and current values are not copied.
    WriteLockGuard guard(lock);
    bool found = false;
    for (const Assignment& assignment : assignments) {
        Assignment* target = findAssignmentInCurrentTemplate(assignment.id);
        if (target == nullptr)
            continue;
        target->assignSettingsFrom(assignment, true);
        found = true;
    }
    if (found)
        reportChange(ChangeValues);
}

} // namespace OV::QHL2
